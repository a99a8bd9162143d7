# A translation unit that includes <zelvane/connect.h> at C++14 fails with
# the header's one error, which names C++17, instead of a page of errors from
# deep inside the headers.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(MAKE_DIRECTORY ${ZV_WORK_DIR})
file(WRITE ${ZV_WORK_DIR}/old_standard.cpp "#include <zelvane/connect.h>\nint main() {}\n")
execute_process(COMMAND ${ZV_CXX} -std=c++14 -fsyntax-only -I${ZV_SOURCE_DIR}
    ${ZV_WORK_DIR}/old_standard.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${out}")
list(LENGTH errors count)
if(rc EQUAL 0 OR NOT count EQUAL 1 OR NOT errors MATCHES "C\\+\\+17")
  message(FATAL_ERROR "at C++14: not the one error naming C++17 (${rc}):\n${out}")
endif()
