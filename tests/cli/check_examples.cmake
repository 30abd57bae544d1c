# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the example modules and the MIDI melody into WORK, compares them with the shipped
# ones, renders each module and imports the melody with the shipped bank.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GENERATOR} ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example generator failed")
endif()
file(GLOB made RELATIVE ${WORK} ${WORK}/*.tnv)
if(NOT made)
  message(FATAL_ERROR "the example generator wrote no module")
endif()
foreach(midi melody.mid)
  file(SHA256 ${WORK}/${midi} fresh)
  file(SHA256 ${SOURCE}/examples/${midi} shipped)
  if(NOT fresh STREQUAL shipped)
    message(FATAL_ERROR "examples/${midi} differs from what the generator writes")
  endif()
  execute_process(COMMAND ${TONVAR} import-midi ${WORK}/${midi} --out ${WORK}/${midi}.tnv
                          --samples ${SOURCE}/data/samples
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "importing ${midi} failed: ${error}")
  endif()
endforeach()
foreach(module ${made})
  file(SHA256 ${WORK}/${module} fresh)
  file(SHA256 ${SOURCE}/examples/${module} shipped)
  if(NOT fresh STREQUAL shipped)
    message(FATAL_ERROR "examples/${module} differs from what the generator writes")
  endif()
  execute_process(COMMAND ${TONVAR} render ${WORK}/${module} --samples ${SOURCE}/data/samples
                          --wav ${WORK}/${module}.wav --bin ${WORK}/${module}.bin
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "rendering ${module} failed: ${error}")
  endif()
endforeach()
