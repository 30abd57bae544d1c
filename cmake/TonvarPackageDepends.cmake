# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack: sets the programs package's Depends from dpkg-shlibdeps on the built programs.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(STRINGS ${CPACK_TONVAR_PROGRAMS_FILE} programs)
set(arguments)
foreach(program ${programs})
  list(APPEND arguments -e${program})
endforeach()
# dpkg-shlibdeps wants a debian/control, which an empty one satisfies.
set(work ${CPACK_PACKAGE_DIRECTORY}/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(COMMAND dpkg-shlibdeps -O ${arguments} WORKING_DIRECTORY ${work}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
endif()
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_TONVAR_EXTRA_DEPENDS}")
