# Run by the build (cmake -P): fails when a source or header under FOLDER includes a project
# header from one of the folders FORBIDDEN names ("store|db"), naming each such include, and
# otherwise touches STAMP.
file(GLOB_RECURSE files "${FOLDER}/*.cpp" "${FOLDER}/*.h")
set(found "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${FORBIDDEN})/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    file(RELATIVE_PATH name "${FOLDER}" "${file}")
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "${FOLDER} reaches the library through the application layer only; "
                      "these includes go below it:${found}")
endif()
file(TOUCH "${STAMP}")
