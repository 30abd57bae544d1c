# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB: tonvar (the three programs, their manual pages and desktop integration) and
# tonvar-data (Architecture: all: the sample bank, the example songs and the analysis
# database), which tonvar depends on at the same version.
set(TONVAR_MAINTAINER "Tonvar developers <developers@tonvar.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tonvar)
set(CPACK_PACKAGE_VENDOR "Tonvar developers")
set(CPACK_PACKAGE_CONTACT "${TONVAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TONVAR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tonvar.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs data)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME tonvar)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME tonvar-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION sound)
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "workshop for one-bit music\n"
  "Tonvar composes music that is a single stream of bits, every bit one short\n"
  "or long pulse. The tracker arranges patterns of bit-text samples and compiles\n"
  "them to a packed binary, the note finder searches analysed bit loops for\n"
  "in-tune notes, and tonvar is the same engine on the command line.")
string(CONCAT CPACK_DEBIAN_DATA_DESCRIPTION
  "workshop for one-bit music - shipped data\n"
  "Tonvar composes music that is a single stream of bits, every bit one short\n"
  "or long pulse.\n"
  ".\n"
  "This package holds what the programs read and do not depend on the machine:\n"
  "the tuned sample bank, the example songs and the note finder's analysis\n"
  "database of 2538 bit loops.")

# The dependencies come from dpkg-shlibdeps, run by TonvarPackageDepends.cmake on the three
# programs alone: CPack's own SHLIBDEPS runs `file` on each of the 5000 files of the
# analysis database first, which takes minutes.
set(programs $<TARGET_FILE:tonvar>)
set(CPACK_TONVAR_EXTRA_DEPENDS "tonvar-data (= ${PROJECT_VERSION})")
if(TONVAR_BUILD_UI)
  list(APPEND programs $<TARGET_FILE:tracker> $<TARGET_FILE:notefinder>)
  # Loaded by Qt at run time, so dpkg-shlibdeps cannot see them: the X11 platform plugin and
  # the sound server the previews play through.
  string(APPEND CPACK_TONVAR_EXTRA_DEPENDS ", qt6-qpa-plugins")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
endif()
set(CPACK_TONVAR_PROGRAMS_FILE ${PROJECT_BINARY_DIR}/package-programs.txt)
file(GENERATE OUTPUT ${CPACK_TONVAR_PROGRAMS_FILE} CONTENT "$<JOIN:${programs},\n>\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TonvarPackageDepends.cmake)
include(CPack)
