# Installs the build into a fresh prefix, for the consumers that follow, and
# checks what was installed.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
set(prefix ${ZV_PREFIX})
file(REMOVE_RECURSE ${prefix})
zv_run(${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${prefix})

# One include root, holding zelvane/ alone, so no header of the package can
# collide with one of the consumer's.
file(GLOB top RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT top STREQUAL "zelvane")
  message(FATAL_ERROR "the include root holds more than zelvane/: ${top}")
endif()

# The headers installed are those a host compiles: what <zelvane/connect.h>,
# the list of links and the links' own headers include, as the compiler finds
# them in the prefix, and the framework's headers, all of them its interface.
file(GLOB_RECURSE installed RELATIVE ${prefix}/include ${prefix}/include/zelvane/*)
set(roots "#include <zelvane/connect.h>\n#include <zelvane/messages/links.def>\n")
file(GLOB link_headers RELATIVE ${prefix}/include ${prefix}/include/zelvane/messages/*/*_common.h)
foreach(header ${link_headers})
  string(APPEND roots "#include <${header}>\n")
endforeach()
file(WRITE ${ZV_WORK_DIR}/roots.cpp "${roots}")
execute_process(COMMAND ${ZV_CXX} -std=c++17 -MM -I${prefix}/include ${ZV_WORK_DIR}/roots.cpp
  RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE deps)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed headers do not preprocess on their own:\n${deps}")
endif()
string(REGEX REPLACE "[ \t\r\n\\\\]+" ";" deps "${deps}")
set(reached "")
foreach(path ${deps})
  string(FIND "${path}" "${prefix}/include/" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH path ${prefix}/include ${path})
    list(APPEND reached ${path})
  endif()
endforeach()
file(GLOB framework RELATIVE ${ZV_SOURCE_DIR} ${ZV_SOURCE_DIR}/zelvane/framework/*.h)
set(expected ${reached} ${framework})
foreach(file ${installed})
  if(NOT file IN_LIST expected)
    message(FATAL_ERROR "installed, but no host header includes it: ${file}")
  endif()
endforeach()
foreach(file ${framework})
  if(NOT file IN_LIST installed)
    message(FATAL_ERROR "a header of the framework is not installed: ${file}")
  endif()
endforeach()

# Nothing a host cannot use: the headers under internal/ folders (parsers,
# codecs, registration, key helpers, the build's dictionary checks) stay in the
# source tree, even if a public header came to include one.
file(GLOB_RECURSE internals RELATIVE ${ZV_SOURCE_DIR} ${ZV_SOURCE_DIR}/zelvane/*/internal/*)
if(NOT internals)
  message(FATAL_ERROR "no internal headers found in ${ZV_SOURCE_DIR}/zelvane: is this the tree?")
endif()
foreach(internal ${internals})
  if(internal IN_LIST installed)
    message(FATAL_ERROR "an implementation header is installed: ${internal}")
  endif()
endforeach()

# A dictionary change is an ABI change: the library's name carries the
# package's major and minor version.
find_program(readelf readelf REQUIRED)
foreach(lib framework common connect)
  execute_process(COMMAND ${readelf} -d ${prefix}/${ZV_LIBDIR}/libzelvane_${lib}.so
    OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "Library soname: \\[libzelvane_${lib}\\.so\\.${ZV_SOVERSION}\\]")
    message(FATAL_ERROR "libzelvane_${lib}.so: no SONAME libzelvane_${lib}.so.${ZV_SOVERSION}")
  endif()
endforeach()

# A staged install, as a distribution's package is built: the pkg-config
# file names the final prefix, not the staging folder.
set(stage ${ZV_WORK_DIR}/stage)
file(REMOVE_RECURSE ${stage})
zv_run(${CMAKE_COMMAND} -E env DESTDIR=${stage}
  ${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix /opt/zelvane)
file(STRINGS ${stage}/opt/zelvane/${ZV_LIBDIR}/pkgconfig/zelvane-connect.pc prefix_line
  REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=/opt/zelvane")
  message(FATAL_ERROR "staged in ${stage}, the pkg-config file says ${prefix_line}")
endif()
file(REMOVE_RECURSE ${stage})
