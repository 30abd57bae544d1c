# SPDX-License-Identifier: GPL-3.0-or-later
# Generates the analysis database into WORK, rebuilds the bank from it and compares the bank
# with data/samples and its table with docs/samples.md.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TONVAR} analyze --out ${WORK}/db RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tonvar analyze failed")
endif()
execute_process(COMMAND ${TONVAR} make-bank --db ${WORK}/db --out ${WORK}/samples -v
                RESULT_VARIABLE result ERROR_VARIABLE table)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tonvar make-bank failed: ${table}")
endif()
file(SHA256 ${WORK}/samples fresh)
file(SHA256 ${SOURCE}/data/samples shipped)
if(NOT fresh STREQUAL shipped)
  message(FATAL_ERROR "data/samples differs from what make-bank builds")
endif()
file(READ ${SOURCE}/docs/samples.md documented)
string(FIND "${documented}" "${table}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "docs/samples.md does not hold the table that make-bank prints:\n${table}")
endif()
