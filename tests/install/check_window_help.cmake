# The windows programs answer --help and --version on stdout without a window (the test runs
# them with a platform that does not exist) and refuse unknown arguments with exit code 2.
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)

function(expect program args code out_regex err_regex)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=${PLATFORM} ${program} ${args}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL code OR NOT out MATCHES "${out_regex}" OR NOT err MATCHES "${err_regex}")
    fail("${NAME} ${args}: exit ${result} (expected ${code})\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

set(PLATFORM none)
expect(${PROGRAM} --help 0 "usage: ${NAME} .*Folder: works in the current folder" "^$")
expect(${PROGRAM} -h 0 "usage: ${NAME} " "^$")
expect(${PROGRAM} --version 0 "^${NAME} ${VERSION}\n$" "^$")
# Refusals come once the platform has taken its own options.
set(PLATFORM offscreen)
expect(${PROGRAM} --bogus 2 "^$" "${NAME}: unknown option .--bogus.\nusage: ${NAME} ")
expect(${PROGRAM} "a.tnv;b.tnv" 2 "^$" "${NAME}: unexpected argument ")
