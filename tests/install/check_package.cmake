# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages, checks their file lists and their dependencies, runs lintian on
# them, and runs the programs extracted from them on the demo song.
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(out cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(programs ${WORK}/tonvar_${VERSION}_${arch}.deb)
set(data ${WORK}/tonvar-data_${VERSION}_all.deb)
file(GLOB packages ${WORK}/*.deb)
list(SORT packages)
if(NOT packages STREQUAL "${data};${programs}")
  fail("cpack made ${packages}, not tonvar and tonvar-data")
endif()

# Together the packages' files are the installed tree under /usr; the data package holds
# everything under share/tonvar and nothing that depends on the machine.
set(root ${WORK}/root)
foreach(package ${packages})
  run(out dpkg-deb -x ${package} ${root})
endforeach()
check_tree(${root}/usr ${CMAKE_CURRENT_LIST_DIR}/installed_files.txt ${SOURCE})
run(listing dpkg-deb -c ${data})
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" data_files "${listing}")
list(FILTER data_files EXCLUDE REGEX "^\\./usr/share/(tonvar|doc/tonvar-data)/")
if(data_files)
  fail("tonvar-data holds files outside share/tonvar: ${data_files}")
endif()
run(architecture dpkg-deb -f ${data} Architecture)
if(NOT architecture STREQUAL "all\n")
  fail("tonvar-data is for architecture ${architecture}")
endif()

# dpkg-shlibdeps found the libraries the programs link; Qt's plugins and the data are named
# by hand.
run(depends dpkg-deb -f ${programs} Depends)
string(STRIP "${depends}" depends)
foreach(package libc6 libstdc\\+\\+6 libqt6core6 libqt6widgets6 libqt6multimedia6
                qt6-qpa-plugins "tonvar-data \\(= ${VERSION}\\)")
  if(NOT depends MATCHES "(^|, )${package}( |,|$)")
    fail("the package does not depend on ${package}: ${depends}")
  endif()
endforeach()

# lintian, pedantic: no error, no warning, no pedantic remark. Info tags are allowed; the ones
# it gives are listed in the test's output.
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --pedantic --display-info --fail-on error,warning,pedantic
                          ${packages}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "lintian:\n${out}${err}")
  if(NOT result EQUAL 0)
    fail("lintian exited with ${result}:\n${out}${err}")
  endif()
else()
  message(STATUS "lintian is not installed: the packages were not checked by it")
endif()

set(bin ${root}/usr/bin)
foreach(program tonvar tonvar-tracker tonvar-notefinder)
  run(version ${bin}/${program} --version)
  if(NOT version STREQUAL "${program} ${VERSION}\n")
    fail("${program} --version printed '${version}'")
  endif()
endforeach()

# The packaged tonvar renders the packaged demo exactly as the build tree's tonvar does.
set(data ${root}/usr/share/tonvar)
foreach(build packaged reference)
  set(program ${bin}/tonvar)
  if(build STREQUAL reference)
    set(program ${TONVAR})
  endif()
  run(out ${program} render ${data}/demo.tnv --samples ${data}/samples
      --wav ${WORK}/${build}.wav --bin ${WORK}/${build}.bin)
endforeach()
foreach(kind wav bin)
  file(SHA256 ${WORK}/packaged.${kind} packaged)
  file(SHA256 ${WORK}/reference.${kind} reference)
  if(NOT packaged STREQUAL reference)
    fail("the packaged tonvar rendered another demo.${kind}")
  endif()
endforeach()
