# Configures a project and checks how that went. ZV_PROJECT is "probe" (a
# consumer asking for the installed package, tests/package/probe) or "own"
# (this source tree itself, libraries only); ZV_ARGS are the probe's
# find_package arguments or the tree's configure arguments, "," between them;
# ZV_HIDE is the dependency the search must not see (none, driver, lua, boost
# or json); ZV_EXPECT is "ok" or "fails" (with one error), and the output must
# match ZV_OUTPUT.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(REMOVE_RECURSE ${ZV_WORK_DIR})

if(ZV_PROJECT STREQUAL "probe")
  set(source ${CMAKE_CURRENT_LIST_DIR}/probe)
  string(REPLACE "," " " request "${ZV_ARGS}")
  set(args "-DZV_REQUEST_ARGS=${request}" -DCMAKE_PREFIX_PATH=${ZV_PREFIX})
elseif(ZV_PROJECT STREQUAL "own")
  set(source ${ZV_SOURCE_DIR})
  # Libraries only, unless the arguments, which follow, ask for more.
  string(REPLACE "," ";" args "${ZV_ARGS}")
  list(PREPEND args -DZV_BUILD_TESTS=OFF -DZV_BUILD_HOST=OFF)
else()
  message(FATAL_ERROR "ZV_PROJECT: probe or own, not '${ZV_PROJECT}'")
endif()

# The dependency stays installed; only the folders its files were found in
# are hidden from the search.
if(ZV_HIDE MATCHES "^(driver|lua|json)$")
  string(TOUPPER ${ZV_HIDE} hide)
  string(REPLACE ";" "\\;" dirs "${ZV_${hide}_DIRS}")
  list(APPEND args "-DCMAKE_IGNORE_PATH=${dirs}")
elseif(ZV_HIDE STREQUAL "boost")
  list(APPEND args -DCMAKE_DISABLE_FIND_PACKAGE_Boost=TRUE)
elseif(NOT ZV_HIDE STREQUAL "none")
  message(FATAL_ERROR "ZV_HIDE: none, driver, lua, boost or json, not '${ZV_HIDE}'")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${ZV_WORK_DIR} -G ${ZV_GENERATOR}
    -DCMAKE_CXX_COMPILER=${ZV_CXX} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(ZV_EXPECT STREQUAL "ok" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "the configure failed (${rc}):\n${out}")
elseif(ZV_EXPECT STREQUAL "fails")
  # At once, with one error: the missing dependency, not what follows from it.
  string(REGEX MATCHALL "CMake Error" errors "${out}")
  list(LENGTH errors errors)
  if(rc EQUAL 0 OR NOT errors EQUAL 1)
    message(FATAL_ERROR "the configure did not fail with one error (${rc}):\n${out}")
  endif()
  # The error itself names the package.
  string(REGEX REPLACE ".*(CMake Error.*)" "\\1" out "${out}")
endif()
if(NOT out MATCHES "${ZV_OUTPUT}")
  message(FATAL_ERROR "the configure's output does not match '${ZV_OUTPUT}':\n${out}")
endif()
file(REMOVE_RECURSE ${ZV_WORK_DIR})
