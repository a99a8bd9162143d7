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

# What pkg-config says of an install: each folder it names must hold the
# package's own files there, and the URL must name the installed README.
function(zv_check_pc_paths root)
  set(ENV{PKG_CONFIG_LIBDIR} ${root}/${ZV_LIBDIR}/pkgconfig)
  set(expected_includedir zelvane/connect.h)
  set(expected_libdir libzelvane_connect.so)
  set(expected_docdir README.md)
  foreach(variable includedir libdir docdir)
    execute_process(COMMAND ${ZV_PKG_CONFIG} --variable=${variable} zelvane-connect
      RESULT_VARIABLE rc OUTPUT_VARIABLE ${variable} ERROR_VARIABLE error
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${${variable}}/${expected_${variable}})
      message(FATAL_ERROR "installed in ${root}, pkg-config's ${variable} is '${${variable}}', "
        "with no ${expected_${variable}}: ${error}")
    endif()
  endforeach()
  file(STRINGS ${root}/${ZV_LIBDIR}/pkgconfig/zelvane-connect.pc url REGEX "^URL: ")
  string(REGEX REPLACE "^URL: file://" "" url "${url}")
  string(REPLACE "\${docdir}" "${docdir}" url "${url}")
  if(NOT EXISTS "${url}")
    message(FATAL_ERROR "installed in ${root}, the pkg-config file's URL names no file: ${url}")
  endif()
endfunction()

# The runtime path of each library and of the host, "none" where there is
# none, as "<file> <runpath>" lines.
function(zv_runpaths root out)
  set(lines "")
  file(GLOB files ${root}/${ZV_LIBDIR}/libzelvane_*.so ${root}/bin/zelvane-host)
  foreach(file ${files})
    execute_process(COMMAND ${readelf} -d ${file} OUTPUT_VARIABLE dynamic)
    set(runpath none)
    if(dynamic MATCHES "Library (runpath|rpath): \\[([^]]*)\\]")
      set(runpath "${CMAKE_MATCH_2}")
    endif()
    get_filename_component(name ${file} NAME)
    string(APPEND lines "${name} ${runpath}\n")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

zv_check_pc_paths(${prefix})

# Staged installs, as a distribution's package is built: in a folder of its
# own, the libraries find each other next to themselves and the host finds
# them from its own folder; in /usr, where the loader looks by itself, nothing
# carries a runtime path. The pkg-config file names the staged files, wherever
# the stage lies.
#   prefix        runpath of a library  runpath of the host
set(zv_stages
  "/opt/zelvane  $ORIGIN                $ORIGIN/../${ZV_LIBDIR}"
  "/usr          none                   none")
foreach(row ${zv_stages})
  separate_arguments(row UNIX_COMMAND "${row}")
  list(GET row 0 final)
  list(GET row 1 library_runpath)
  list(GET row 2 host_runpath)
  set(stage ${ZV_WORK_DIR}/stage)
  file(REMOVE_RECURSE ${stage})
  zv_run(${CMAKE_COMMAND} -E env DESTDIR=${stage}
    ${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${final})
  zv_runpaths(${stage}${final} runpaths)
  set(expected "")
  foreach(lib common connect framework)
    string(APPEND expected "libzelvane_${lib}.so ${library_runpath}\n")
  endforeach()
  if(EXISTS ${stage}${final}/bin/zelvane-host)
    set(expected "zelvane-host ${host_runpath}\n${expected}")
  endif()
  if(NOT runpaths STREQUAL expected)
    message(FATAL_ERROR "installed in ${final}, runtime paths:\n${runpaths}not:\n${expected}")
  endif()
  zv_check_pc_paths(${stage}${final})
  file(REMOVE_RECURSE ${stage})
endforeach()
