# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and Qt need). Used for Orvane itself and for the Qt that scripts/windows-deps builds.
# ORVANE_WINDOWS_DEPS (a folder made by scripts/windows-deps) puts its Qt, liblhasa and GoogleTest
# first in every search.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW}-windres)
set(CMAKE_AR ${ORVANE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVANE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{ORVANE_WINDOWS_DEPS} AND NOT ORVANE_WINDOWS_DEPS)
  set(ORVANE_WINDOWS_DEPS $ENV{ORVANE_WINDOWS_DEPS})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW})
if(ORVANE_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ORVANE_WINDOWS_DEPS}/qt ${ORVANE_WINDOWS_DEPS}/lhasa
       ${ORVANE_WINDOWS_DEPS}/gtest)
  # pkg-config looks for liblhasa.pc only in the cache, never among the Linux libraries.
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVANE_WINDOWS_DEPS}/lhasa/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Programs (moc, rcc, uic) come from the Linux host; libraries and headers only from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine; ctest and gtest_discover_tests go through it.
find_program(ORVANE_WINE NAMES wine wine64)
if(ORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE})
endif()
