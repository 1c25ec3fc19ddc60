# Installs the build into a scratch prefix, builds the consumer against it with
# find_package, and runs it on the sample archive.
# -DBUILD=<build dir> -DSOURCE=<consumer source> -DWORK=<scratch> -DMAKE_SAMPLES=<program> -DFLAGS=<cxx flags>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/samples)
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()
step(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
step(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${WORK}/prefix
     "-DCMAKE_CXX_FLAGS=${FLAGS}")
step(${CMAKE_COMMAND} --build ${WORK}/build)
step(${MAKE_SAMPLES} ${WORK}/samples)
step(${WORK}/build/list_archive ${WORK}/samples/sample.dat)
set(expected "Table 1
  title.tim: 2 sectors at byte 4096
  menu.tim: 1 sectors at byte 8192
Table 2
  field01.map: 3 sectors at byte 18432
Table -1
  readme.txt: 1 sectors at byte 34816
")
if(NOT step_output STREQUAL expected)
  message(FATAL_ERROR "list_archive printed:\n${step_output}\nexpected:\n${expected}")
endif()
