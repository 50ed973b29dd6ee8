# Shared part of the mingw-w64 toolchains; LUNAFER_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LUNAFER_MINGW_TRIPLE})

# The posix thread model: its libstdc++ has the complete C++20 library.
set(CMAKE_C_COMPILER ${LUNAFER_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUNAFER_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUNAFER_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUNAFER_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns of overlapping copies inside libstdc++'s own string code at -O2 and above, a false
# alarm (GCC bug 105329); an explicit -Wno- holds against the -Wall that comes later.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Static runtime, so the executables run on a bare Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under 64-bit Wine; 32-bit ones are built but not run.
if(LUNAFER_MINGW_TRIPLE STREQUAL "x86_64-w64-mingw32")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)
endif()
