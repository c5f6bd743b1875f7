# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads). The libraries come
# from the folder that scripts/build-windows fills (~/.cache/vornix-windows/prefix) and from
# mingw-w64's own tree; nothing of the build machine's own libraries may be found. The programs run under Wine, which ctest uses for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(VORNIX_WINDOWS_DEPS "$ENV{HOME}/.cache/vornix-windows/prefix")

set(CMAKE_FIND_ROOT_PATH "${VORNIX_WINDOWS_DEPS}" /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: the program is one file that needs no DLL beside it. (Only the prefix
# holds nothing but static ones; mingw-w64's zlib comes in both kinds.)
set(ZLIB_USE_STATIC_LIBS ON)

set(ENV{PKG_CONFIG_LIBDIR} "${VORNIX_WINDOWS_DEPS}/lib/pkgconfig:/usr/${mingw}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
