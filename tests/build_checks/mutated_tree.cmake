# A copy of the library's sources with one slip made in one file: its own
# configure (and, with ZV_BUILD_TARGET, the build of that target) must fail,
# and what it prints must name the cause (ZV_EXPECT, a regular expression).
#   ZV_SOURCE_DIR, ZV_WORK_DIR, ZV_GENERATOR
#   ZV_FILE, ZV_FROM, ZV_TO   the slip: ZV_FROM replaced by ZV_TO in ZV_FILE
#   ZV_EXPECT                 matched with white space folded to one space
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${ZV_WORK_DIR})
set(src ${ZV_WORK_DIR}/src)
file(MAKE_DIRECTORY ${src})
foreach(part zelvane tools cmake CMakeLists.txt)
  file(COPY ${ZV_SOURCE_DIR}/${part} DESTINATION ${src})
endforeach()
file(READ ${src}/${ZV_FILE} text)
string(FIND "${text}" "${ZV_FROM}" at)
if(at LESS 0)
  message(FATAL_ERROR "${ZV_FILE} holds no \"${ZV_FROM}\" to change: the test is out of date")
endif()
string(REPLACE "${ZV_FROM}" "${ZV_TO}" text "${text}")
file(WRITE ${src}/${ZV_FILE} "${text}")

# The libraries alone, unoptimised: the quickest build that links them.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${ZV_WORK_DIR}/build -G ${ZV_GENERATOR}
    -DZV_BUILD_TESTS=OFF -DZV_BUILD_HOST=OFF -DZV_REGISTRATION_UNITS=2
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 AND ZV_BUILD_TARGET)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${ZV_WORK_DIR}/build --target ${ZV_BUILD_TARGET}
      -j 4
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "the slip in ${ZV_FILE} went through")
endif()
# CMake wraps its messages: white space of any length is one space.
string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
if(NOT said MATCHES "${ZV_EXPECT}")
  message(FATAL_ERROR "the build failed without naming the cause (${ZV_EXPECT}):\n${out}${err}")
endif()
message(STATUS "failed as it should: ${CMAKE_MATCH_0}")
file(REMOVE_RECURSE ${ZV_WORK_DIR})
