# Builds the user guide as one HTML file: the Markdown text turned into HTML by Debian's
# `markdown` (discount), its pictures embedded, in a page with its own style.
#   cmake -DMARKDOWN=<markdown> -DSOURCE=<guide.md> -DOUTPUT=<guide.html> -P BuildGuide.cmake

get_filename_component(folder "${SOURCE}" DIRECTORY)
execute_process(COMMAND "${MARKDOWN}" "${SOURCE}" OUTPUT_VARIABLE body RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "markdown failed on ${SOURCE}")
endif()

# Each picture goes into the page itself, so that the guide is one file.
string(REGEX MATCHALL "src=\"[^\":]+\\.png\"" pictures "${body}")
list(REMOVE_DUPLICATES pictures)
foreach(picture IN LISTS pictures)
  string(REGEX REPLACE "^src=\"(.*)\"$" "\\1" file "${picture}")
  execute_process(COMMAND base64 -w0 "${folder}/${file}"
    OUTPUT_VARIABLE data RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read the picture ${folder}/${file}")
  endif()
  string(REPLACE "${picture}" "src=\"data:image/png;base64,${data}\"" body "${body}")
endforeach()

string(REGEX MATCH "<h1[^>]*>([^<]*)</h1>" heading "${body}")
set(title "${CMAKE_MATCH_1}")
file(WRITE "${OUTPUT}" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; color: #222; }
h1, h2, h3 { color: #1d4f7a; }
code, kbd { font-family: monospace; background: #f1f3f5; padding: 0 0.2em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccd; padding: 0.25em 0.5em; text-align: left; vertical-align: top; }
img { max-width: 100%; border: 1px solid #ccd; }
</style>
</head>
<body>
${body}
</body>
</html>
")
