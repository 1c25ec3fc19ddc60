# Installs the build into a scratch prefix, builds the consumer against it with
# find_package, using the build's own compiler, toolchain and flags, and runs it on the
# sample archive (through the build's emulator, if it has one).
# -DBUILD=<build dir> -DSOURCE=<consumer source> -DWORK=<scratch> -DMAKE_SAMPLES=<program>
# -DCOMPILER=<c++ compiler> -DTOOLCHAIN=<toolchain file or empty> -DFLAGS=<cxx flags>
# -DBUILD_TYPE=<build type> -DEMULATOR=<emulator words joined by "|", or empty>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/samples)
string(REPLACE "|" ";" emulator "${EMULATOR}")
# What the user's environment may set for installs and builds is not this check's.
unset(ENV{DESTDIR})
unset(ENV{CMAKE_TOOLCHAIN_FILE})
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()
step(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
# Found by its folder: a cross toolchain confines package searches to its own root.
file(GLOB_RECURSE config ${WORK}/prefix/*/quorvane-tools-config.cmake)
get_filename_component(config_folder "${config}" DIRECTORY)
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
step(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build "-DCMAKE_CXX_COMPILER=${COMPILER}" ${toolchain}
     "-Dquorvane-tools_DIR=${config_folder}" "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}")
step(${CMAKE_COMMAND} --build ${WORK}/build)
step(${emulator} ${MAKE_SAMPLES} ${WORK}/samples)
file(GLOB consumer ${WORK}/build/list_archive ${WORK}/build/list_archive.exe)
step(${emulator} ${consumer} ${WORK}/samples/sample.dat)
string(REPLACE "\r\n" "\n" step_output "${step_output}")
set(expected "Table 1
  title.tim: 2 sectors at byte 4096
  menu.tim: 1 sectors at byte 8192
Table 2
  field01.map: 3 sectors at byte 18432
  event.bin: 1 sectors at byte 24576
Table -1
  readme.txt: 1 sectors at byte 34816
")
if(NOT step_output STREQUAL expected)
  message(FATAL_ERROR "list_archive printed:\n${step_output}\nexpected:\n${expected}")
endif()
