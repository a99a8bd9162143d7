# Fails naming every C++ file of the tree that is not formatted as
# .clang-format says (the style the tree is written in), with the first of
# its differences.
cmake_minimum_required(VERSION 3.20)
set(files "")
foreach(dir zelvane tools host tests bench fuzz)
  file(GLOB_RECURSE found ${ZV_SOURCE_DIR}/${dir}/*.h ${ZV_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ files under ${ZV_SOURCE_DIR}: is this the tree?")
endif()
set(unformatted "")
foreach(file ${files})
  execute_process(COMMAND ${ZV_CLANG_FORMAT} --dry-run --Werror --style=file ${file}
    WORKING_DIRECTORY ${ZV_SOURCE_DIR}
    RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    string(REGEX MATCH "[^\n]*\n[^\n]*\n" first "${said}")
    list(APPEND unformatted "${first}")
  endif()
endforeach()
if(unformatted)
  list(JOIN unformatted "\n" text)
  message(FATAL_ERROR "not formatted (clang-format -i FILE mends it):\n${text}")
endif()
message(STATUS "${count} files, all formatted")
