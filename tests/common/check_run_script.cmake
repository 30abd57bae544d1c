# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scripts/run.sh in a copy of the source tree whose build is up to date, with stand-ins
# for ninja and the programs that record how they were started: the tracker opens the demo
# song in run/, and the note finder starts with nothing named.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/scripts ${WORK}/data ${WORK}/fakes ${WORK}/run/freqs ${WORK}/run/fft)
file(COPY ${SOURCE}/scripts/run.sh ${SOURCE}/scripts/install-deps.sh DESTINATION ${WORK}/scripts)
file(COPY ${SOURCE}/data/samples DESTINATION ${WORK}/data)
file(COPY ${SOURCE}/examples DESTINATION ${WORK} FILES_MATCHING PATTERN "*.tnv")

# A build that needs nothing: ninja has nothing to do, and the packages were checked after
# install-deps.sh last changed.
file(WRITE ${WORK}/build/build.ninja "")
execute_process(COMMAND touch -d "2000-01-01" ${WORK}/scripts/install-deps.sh)
file(TOUCH ${WORK}/build/install-deps.stamp)
file(WRITE ${WORK}/fakes/ninja "#!/bin/sh\nexit 0\n")
foreach(program tracker/ui/tracker notefinder/ui/notefinder)
  get_filename_component(name ${program} NAME)
  get_filename_component(folder ${WORK}/build/src/${program} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(WRITE ${WORK}/build/src/${program}
       "#!/bin/sh\nprintf '%s|%s\\n' \"$(pwd)\" \"$*\" > ${WORK}/${name}.started\n")
endforeach()
file(CHMOD ${WORK}/fakes/ninja ${WORK}/build/src/tracker/ui/tracker
     ${WORK}/build/src/notefinder/ui/notefinder
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(run_script what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK}/fakes:$ENV{PATH}"
                          bash ${WORK}/scripts/run.sh ${what}
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/run.sh ${what} failed (${result}): ${output}${error}")
  endif()
endfunction()

run_script("")
file(READ ${WORK}/tracker.started started)
if(NOT started STREQUAL "${WORK}/run|demo.tnv\n")
  message(FATAL_ERROR "the tracker was started as '${started}', not in run/ with demo.tnv")
endif()
if(NOT EXISTS ${WORK}/run/demo.tnv)
  message(FATAL_ERROR "run/ holds no demo.tnv for the tracker to open")
endif()

run_script(notefinder)
file(READ ${WORK}/notefinder.started started)
if(NOT started STREQUAL "${WORK}/run|\n")
  message(FATAL_ERROR "the note finder was started as '${started}'")
endif()
