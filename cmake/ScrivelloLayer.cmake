# Helpers shared by the layer and test CMakeLists.

# scrivello_layer(<name> [RECURSE] DEPS <libs...>): a static library of every .cpp in the
# calling folder (and its subfolders with RECURSE), with the src folder on the include path
# (includes read "db/Variant.h").
function(scrivello_layer name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A layer that so far holds only headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# scrivello_tests(<name> [RECURSE] DEPS <libs...> [ENV <VAR=value...>]
#                 [PRECOMPILE <headers...>]): one GoogleTest executable of every .cpp in the
# calling folder (and its subfolders but child/ with RECURSE), each test registered with CTest; the
# headers most of its files include can be precompiled once for all of them.
function(scrivello_tests name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;ENV;PRECOMPILE" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A child/ folder holds the programs the tests start, each built on its own.
  list(FILTER sources EXCLUDE REGEX "/child/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE SCRIVELLO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
endfunction()

# Walks the link libraries of each target and fails the configure step when
# any of them, directly or through another target, is a Qt library.
function(_scrivello_collect_links target out)
  set(found "")
  if(TARGET ${target})
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND NOT lib MATCHES "-NOTFOUND$")
        list(APPEND found ${lib})
        if(TARGET ${lib} AND NOT lib MATCHES "^(ICU|GTest)::")
          _scrivello_collect_links(${lib} sub)
          list(APPEND found ${sub})
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(scrivello_forbid_qt)
  foreach(target IN LISTS ARGN)
    _scrivello_collect_links(${target} links)
    foreach(lib IN LISTS links)
      if(lib MATCHES "Qt")
        message(FATAL_ERROR "${target} must not link Qt, but it links ${lib}")
      endif()
    endforeach()
  endforeach()
endfunction()

# scrivello_forbid_includes(<target> <folders>): the build of target, a layer built from its
# calling folder, fails when one of the folder's files includes a project header from one of
# folders (a "|"-separated list such as "store|db"), so that the layer keeps to the one
# below it.
function(scrivello_forbid_includes target folders)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}-includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_CURRENT_SOURCE_DIR} -DFORBIDDEN=${folders}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking that ${target} includes nothing from ${folders}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
