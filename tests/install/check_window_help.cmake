# SPDX-License-Identifier: GPL-3.0-or-later
# The windows programs answer --help and --version on stdout without a window (the test runs
# them with a platform that does not exist) and refuse unknown arguments with exit code 2, with
# a display or without one; a failed write of the help is said and exits 1.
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
# Qt's own options are taken, with their values, before a display is needed.
expect(${PROGRAM} "-style;Fusion;--reverse;-platform;xcb;--version" 0 "^${NAME} ${VERSION}\n$" "^$")
foreach(platform none offscreen)
  set(PLATFORM ${platform})
  expect(${PROGRAM} --bogus 2 "^$" "${NAME}: unknown option .--bogus.\nusage: ${NAME} ")
  expect(${PROGRAM} "-style;Fusion;-bogus" 2 "^$" "${NAME}: unknown option .-bogus.\nusage: ")
  expect(${PROGRAM} "a.tnv;b.tnv" 2 "^$" "${NAME}: unexpected argument ")
endforeach()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_FILE /dev/full RESULT_VARIABLE result
                ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err STREQUAL "Disk full\nWriting to standard output.\n")
  fail("${NAME} --help > /dev/full: exit ${result}, stderr: ${err}")
endif()
