# SPDX-License-Identifier: GPL-3.0-or-later
# QtTest executables: one per window or widget library, registered in CTest and run headless.
include_guard(GLOBAL)

# A sanitized build runs the windows several times slower and raises this.
set(TONVAR_QTEST_TIMEOUT 120 CACHE STRING "Seconds a window test may take unless it sets its own")

# The screen a test's windows are shown on (the offscreen platform's own is 800 x 800): one with
# room for every zoom, unless SCREEN names another description in this folder.
function(tonvar_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TONVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${TONVAR_QTEST_TIMEOUT})
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN screen_2560x1440.json)
  endif()
  set(screen "${PROJECT_SOURCE_DIR}/tests/desktop/ui/${ARG_SCREEN}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${screen}"
                                          TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
