# Builds the Debian package, checks its file list and its dependencies, and runs the programs
# extracted from it on the demo song.
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(out cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
file(GLOB packages ${WORK}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  fail("cpack made ${count} packages: ${packages}")
endif()

# The package's files are the installed tree under /usr.
set(root ${WORK}/root)
run(out dpkg-deb -x ${packages} ${root})
check_tree(${root}/usr ${CMAKE_CURRENT_LIST_DIR}/installed_files.txt ${SOURCE})

# dpkg-shlibdeps found the libraries the programs link; Qt's plugins are named by hand.
run(depends dpkg-deb -f ${packages} Depends)
string(STRIP "${depends}" depends)
foreach(package libc6 libstdc\\+\\+6 libqt6core6 libqt6widgets6 libqt6multimedia6
                qt6-qpa-plugins)
  if(NOT depends MATCHES "(^|, )${package}( |,|$)")
    fail("the package does not depend on ${package}: ${depends}")
  endif()
endforeach()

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
