# Configures tests/package/subproject, which adds this source tree to a
# project of its own, with ZV_ARGS ("," between them). The tree's folders it
# added must be ZV_FOLDERS, sorted, "," between them: its libraries' alone
# unless the parent asked for more. The parent's install installs nothing of
# the package. With ZV_BUILD "on", builds the parent's program and runs it,
# and with ZV_INSTALL on the parent's install installs the package.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
file(REMOVE_RECURSE ${ZV_WORK_DIR})
string(REPLACE "," ";" args "${ZV_ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/subproject -B ${ZV_WORK_DIR}
    -G ${ZV_GENERATOR} -DCMAKE_CXX_COMPILER=${ZV_CXX} -DZV_SOURCE_DIR=${ZV_SOURCE_DIR} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the parent's configure failed (${rc}):\n${out}")
endif()
string(REGEX MATCH "zelvane folders: \\[([^]\n]*)\\]" _ "${out}")
if(NOT CMAKE_MATCH_1 STREQUAL ZV_FOLDERS)
  message(FATAL_ERROR "the parent added the folders [${CMAKE_MATCH_1}], not [${ZV_FOLDERS}]")
endif()
# The files installed into a fresh prefix, relative to it.
function(zv_install_parent out)
  set(prefix ${ZV_WORK_DIR}/prefix)
  file(REMOVE_RECURSE ${prefix})
  zv_run(${CMAKE_COMMAND} --install ${ZV_WORK_DIR} --prefix ${prefix})
  file(GLOB_RECURSE files RELATIVE ${prefix} ${prefix}/*)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()
zv_install_parent(installed)
if(installed)
  message(FATAL_ERROR "the parent's install installed the package's files: ${installed}")
endif()

if(ZV_BUILD STREQUAL "on")
  zv_run(${CMAKE_COMMAND} --build ${ZV_WORK_DIR} --target parent_app --parallel 6)
  execute_process(COMMAND ${ZV_WORK_DIR}/parent_app RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer ok")
    message(FATAL_ERROR "the parent's program failed (${rc}):\n${out}")
  endif()
  # Built again: libraries to be installed are linked with room for their
  # runtime path.
  zv_run(${CMAKE_COMMAND} -DZV_INSTALL=ON ${ZV_WORK_DIR})
  zv_run(${CMAKE_COMMAND} --build ${ZV_WORK_DIR} --target parent_app --parallel 6)
  zv_install_parent(installed)
  foreach(file include/zelvane/connect.h lib/libzelvane_connect.so)
    if(NOT file IN_LIST installed)
      message(FATAL_ERROR "asked to, the parent's install did not install ${file}: ${installed}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${ZV_WORK_DIR})
