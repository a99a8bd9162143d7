# The account record's library stands for one delivered on its own: its
# sources include the framework and themselves, nothing of the messages.
cmake_minimum_required(VERSION 3.20)
file(GLOB sources ${ZV_SOURCE_DIR}/zelvane/common/*)
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]zelvane/")
  foreach(line ${includes})
    if(NOT line MATCHES "zelvane/(framework|common)/")
      message(FATAL_ERROR "${source}: includes outside the framework and common: ${line}")
    endif()
  endforeach()
endforeach()
