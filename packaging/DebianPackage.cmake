# The Debian package that `cpack -G DEB` in the build folder writes: kv4100_<version>_<arch>.deb.
# Its version is the project's; the changelog's newest entry and the AppStream release must name
# the same version, so a version raised without saying what changed stops the configure step.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/changelog changelog_head LIMIT_COUNT 1)
string(REGEX MATCH "^kv4100 \\(([^)]+)\\)" _ "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog: the newest entry is for version "
        "'${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}; add an entry for it")
endif()
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/de.wendolux.kv4100.metainfo.xml.in metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" _ "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/de.wendolux.kv4100.metainfo.xml.in: the newest release is "
        "'${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}; add a <release> for it")
endif()
# The package's maintainer is the one who signs the changelog's newest entry.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX MATCH "^ -- ([^>]+>)" _ "${changelog_trailer}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv4100)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV4100_WEB_URL})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "service tool for the Kestrivon4100 on its CAN bus
The window (kv4100) shows the machine's main board, display, heater and gas
sensor live, reads and changes the 64 device parameters, keeps them in
parameter files, sets the device clock and downloads the daily records and
the castration records for viewing, CSV export and a local machine archive.
kv4100-cli does the same work from the command line; kv4100-sim is a
simulated machine on a Qt CAN bus for trying the tool without hardware.
It talks to a PEAK PCAN-USB adapter through SocketCAN (the kernel's peak_usb
driver), through PEAK's PCAN-Basic library or through any Qt CAN bus plugin.")

# dpkg-shlibdeps finds the libraries the programs link; Qt loads its plugins at run time, so
# what it cannot see is named here. In Debian 12 the xcb platform plugin is part of libqt6gui6
# (qt6-qpa-plugins holds only the VNC and TUIO ones) and the socketcan, peakcan and virtualcan
# plugins are part of libqt6serialbus6; the programs link both libraries, so dpkg-shlibdeps
# names them. libqt6svg6 brings the SVG image and icon plugins, libqt6sql6-sqlite the archive's
# database driver, and qt6-translations-l10n the German texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libqt6sql6-sqlite, qt6-translations-l10n")

set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
