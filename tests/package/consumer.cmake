# Builds and runs tests/consumer/app.cpp against the installed prefix, as a
# user would: through find_package(zelvane) (ZV_KIND cmake) or through
# pkg-config and a plain compiler command (ZV_KIND pkgconfig). ZV_STD is
# "default" (the compiler's own) or a standard the consumer asks for: 17, 20,
# or "20-first", -std=c++20 before pkg-config's flags; ZV_SANITIZE "on" builds
# the consumer with AddressSanitizer and UndefinedBehaviorSanitizer; ZV_WHERE
# "moved" uses a copy of the installed prefix in another folder.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)
set(work ${ZV_WORK_DIR})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# The CMake package raises an older default to C++17; a standard asked for is
# kept, wherever it stands among the flags.
if(ZV_STD STREQUAL "default" OR ZV_STD STREQUAL "17")
  set(least 201703)
elseif(ZV_STD MATCHES "^20(-first)?$")
  set(least 202002)
else()
  message(FATAL_ERROR "ZV_STD: default, 17, 20 or 20-first, not '${ZV_STD}'")
endif()
string(REGEX REPLACE "-first$" "" std "${ZV_STD}")

set(prefix ${ZV_PREFIX})
if(ZV_WHERE STREQUAL "moved")
  # An install works from wherever it is moved to: nothing is left where it
  # was installed.
  zv_run(${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${work}/installed)
  file(RENAME ${work}/installed ${work}/moved)
  set(prefix ${work}/moved)
elseif(NOT ZV_WHERE STREQUAL "installed")
  message(FATAL_ERROR "ZV_WHERE: installed or moved, not '${ZV_WHERE}'")
endif()

set(flags -Wall -Wextra -Wpedantic -Werror)
if(ZV_SANITIZE STREQUAL "on")
  list(APPEND flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

if(ZV_KIND STREQUAL "cmake")
  set(std_args "")
  if(NOT std STREQUAL "default")
    set(std_args -DCMAKE_CXX_STANDARD=${std})
  endif()
  list(JOIN flags " " flags)
  zv_run(${CMAKE_COMMAND} -S ${ZV_SOURCE_DIR}/tests/consumer -B ${work}/build -G ${ZV_GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${ZV_CXX} ${std_args}
    "-DCMAKE_CXX_FLAGS=${flags}" -DCMAKE_BUILD_RPATH=${prefix}/${ZV_LIBDIR})
  zv_run(${CMAKE_COMMAND} --build ${work}/build)
  set(app ${work}/build/app)
elseif(ZV_KIND STREQUAL "pkgconfig")
  # Only the prefix's own folder: the package must not be found anywhere
  # else, and nothing of the system's is needed (Lua's lua5.1.pc among them:
  # a user of the headers needs no Lua).
  set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${ZV_LIBDIR}/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  foreach(query cflags libs modversion libdir)
    set(option --${query})
    if(query STREQUAL "libdir")
      set(option --variable=libdir)
    endif()
    execute_process(COMMAND ${ZV_PKG_CONFIG} ${option} zelvane-connect
      RESULT_VARIABLE rc OUTPUT_VARIABLE ${query} ERROR_VARIABLE error
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "pkg-config ${option} zelvane-connect failed:\n${error}")
    endif()
  endforeach()
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  # A standard of the consumer's own, after the package's flags or before.
  if(ZV_STD MATCHES "-first$")
    list(INSERT cflags 0 -std=c++${std})
  elseif(NOT std STREQUAL "default")
    list(APPEND cflags -std=c++${std})
  endif()
  set(app ${work}/app)
  zv_run(${ZV_CXX} ${flags} ${cflags} -DZV_PACKAGE_VERSION="${modversion}"
    ${ZV_SOURCE_DIR}/tests/consumer/app.cpp -o ${app} ${libs}
    -Wl,-rpath,${libdir})
else()
  message(FATAL_ERROR "ZV_KIND: cmake or pkgconfig, not '${ZV_KIND}'")
endif()

execute_process(COMMAND ${app} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer failed (${rc}):\n${out}")
endif()
string(REGEX MATCH "__cplusplus ([0-9]+)" _ "${out}")
if(NOT CMAKE_MATCH_1 GREATER_EQUAL least)
  message(FATAL_ERROR "compiled at __cplusplus ${CMAKE_MATCH_1}, not at least ${least}")
endif()
