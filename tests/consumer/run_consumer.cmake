# Installs the build into a fresh prefix, then configures, builds and runs the
# consumer project against it.
file(REMOVE_RECURSE ${ZV_WORK_DIR})
set(prefix ${ZV_WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
run(${CMAKE_COMMAND} --install ${ZV_BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${ZV_CONSUMER_SOURCE} -B ${ZV_WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${ZV_CXX_COMPILER}
    -DCMAKE_BUILD_RPATH=${prefix}/lib)
run(${CMAKE_COMMAND} --build ${ZV_WORK_DIR}/build)
run(${ZV_WORK_DIR}/build/app)
