# Packages with CPack: a .deb for Debian 12 from a Linux build with the prefix /usr (preset
# linux-package, scripts/package). The Windows zips are made by scripts/package from the install
# rules of a Windows build, which put the programs, the README and the LICENSE at the top.
if(WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
    return()
endif()
set(CPACK_PACKAGE_NAME "lunafer")
set(CPACK_PACKAGE_VENDOR "The Lunafer authors")
set(CPACK_PACKAGE_CONTACT "The Lunafer authors <lunafer@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pair a USB receiver dongle with its wireless keyboard")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Lunafer talks to the pairing interface of a USB receiver dongle\n"
    "(1fc9:e8d8): it shows whether the dongle and the keyboard are paired,\n"
    "with the pairing addresses of both, puts the dongle into pairing mode\n"
    "and changes the pairing address. The package holds the window (lunafer),\n"
    "the command-line tool (lunaferctl) and a udev rule that lets the user at\n"
    "the seat open the dongle's pairing interface and none of its keyboard\n"
    "interfaces.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Chinese texts and full-width colons: the smallest Debian font that has them all.
# lunaferctl loads libpq (the station's database) when it first uses it, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libpq5")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/res/linux/debian/postinst;${PROJECT_SOURCE_DIR}/res/linux/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
