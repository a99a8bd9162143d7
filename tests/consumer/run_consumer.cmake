# Installs the build into a fresh prefix, checks what was installed, then
# configures, builds and runs the consumer project against it.
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${ZV_WORK_DIR})
set(prefix ${ZV_WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${prefix})

# One include root, holding zelvane/ alone, so no header of the package can
# collide with one of the consumer's.
file(GLOB top RELATIVE ${prefix}/include ${prefix}/include/*)
if(NOT top STREQUAL "zelvane")
  message(FATAL_ERROR "the include root holds more than zelvane/: ${top}")
endif()
# Nothing a host cannot use: parser declarations, key and codec helpers and
# registration internals stay in the source tree.
file(GLOB_RECURSE installed RELATIVE ${prefix}/include/zelvane ${prefix}/include/zelvane/*)
foreach(internal
    messages/hgt/hgt_parsers.h messages/sgt/sgt_parsers.h messages/pattern/declare_parsers.inc
    messages/pattern/define_messages.inc messages/pattern/register_types.inc
    messages/pattern/message_keys.h messages/pattern/field_codec.h
    messages/pattern/field_parser.h messages/pattern/type_registrar.h)
  if(internal IN_LIST installed)
    message(FATAL_ERROR "an implementation header is installed: ${internal}")
  endif()
endforeach()

# A dictionary change is an ABI change: the library's name carries the
# package's major and minor version.
find_program(readelf readelf REQUIRED)
foreach(lib framework common connect)
  execute_process(COMMAND ${readelf} -d ${prefix}/lib/libzelvane_${lib}.so OUTPUT_VARIABLE dynamic)
  if(NOT dynamic MATCHES "Library soname: \\[libzelvane_${lib}\\.so\\.${ZV_SOVERSION}\\]")
    message(FATAL_ERROR "libzelvane_${lib}.so: no SONAME libzelvane_${lib}.so.${ZV_SOVERSION}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${ZV_CONSUMER_SOURCE} -B ${ZV_WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${ZV_CXX_COMPILER}
    -DCMAKE_BUILD_RPATH=${prefix}/lib)
run(${CMAKE_COMMAND} --build ${ZV_WORK_DIR}/build)
run(${ZV_WORK_DIR}/build/app)
