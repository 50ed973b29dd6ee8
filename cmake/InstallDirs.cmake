include(GNUInstallDirs)
# Where the programs go: bin/ on Linux; beside the README at the top of the Windows zip.
if(WIN32)
    set(LUNAFER_INSTALL_BINDIR ".")
else()
    set(LUNAFER_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}")
endif()
