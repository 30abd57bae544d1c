# cpack -G DEB: one package with the three programs and their data.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonvar)
set(CPACK_PACKAGE_VENDOR "Tonvar developers")
set(CPACK_PACKAGE_CONTACT "Tonvar developers <tonvar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workshop for one-bit music")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tonvar composes music that is a single stream of bits, every bit one short\n"
  "or long pulse. The tracker arranges patterns of bit-text samples and compiles\n"
  "them to a packed binary, the note finder searches analysed bit loops for\n"
  "in-tune notes, and tonvar is the same engine on the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)

# The dependencies come from dpkg-shlibdeps, run by TonvarPackageDepends.cmake on the three
# programs alone: CPack's own SHLIBDEPS runs `file` on each of the 5000 files of the
# analysis database first, which takes minutes.
set(programs $<TARGET_FILE:tonvar>)
set(CPACK_TONVAR_EXTRA_DEPENDS "")
if(TONVAR_BUILD_UI)
  list(APPEND programs $<TARGET_FILE:tracker> $<TARGET_FILE:notefinder>)
  # Loaded by Qt at run time, so dpkg-shlibdeps cannot see them: the X11 platform plugin and
  # the sound server the previews play through.
  set(CPACK_TONVAR_EXTRA_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
endif()
set(CPACK_TONVAR_PROGRAMS_FILE ${PROJECT_BINARY_DIR}/package-programs.txt)
file(GENERATE OUTPUT ${CPACK_TONVAR_PROGRAMS_FILE} CONTENT "$<JOIN:${programs},\n>\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TonvarPackageDepends.cmake)
include(CPack)
