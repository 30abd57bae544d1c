# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's hardening flags, as dpkg-buildflags gives them to a package built with
# hardening=+all (fortified functions, stack protector, read-only relocations bound at start).
# The build type keeps its own optimisation and debug settings.
option(TONVAR_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(TONVAR_DPKG_BUILDFLAGS dpkg-buildflags)
# The sanitizer and fuzzer builds instrument the same functions that fortification replaces,
# and fortification needs an optimised build.
if(NOT TONVAR_HARDENING OR NOT TONVAR_DPKG_BUILDFLAGS OR TONVAR_FUZZ
   OR CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  return()
endif()

function(tonvar_buildflags kind out_var)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${TONVAR_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
  set(${out_var} ${flags} PARENT_SCOPE)
endfunction()

tonvar_buildflags(CPPFLAGS preprocessor)
tonvar_buildflags(CXXFLAGS compiler)
tonvar_buildflags(LDFLAGS linker)
add_compile_options(${preprocessor} ${compiler})
add_link_options(${linker})
message(STATUS "Hardening: ${preprocessor} ${compiler} ${linker}")
