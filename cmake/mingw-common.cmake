# Shared part of the mingw-w64 toolchain files. The suffixed -posix compilers
# are named explicitly: the unsuffixed names follow whichever thread model
# the machine selected last.
set(CMAKE_C_COMPILER ${TORVA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVA_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${TORVA_MINGW_TRIPLET}-dlltool)
set(CMAKE_FIND_ROOT_PATH /usr/${TORVA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here (the tests among them) run under Wine on the build machine.
# The 64-bit loader is taken directly where it exists: Debian's wine script
# prefers the 32-bit one when both are installed.
if(TORVA_MINGW_TRIPLET MATCHES "^x86_64")
  find_program(TORVA_WINE NAMES wine64 wine HINTS /usr/lib/wine)
else()
  find_program(TORVA_WINE NAMES wine)
endif()
if(TORVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVA_WINE})
endif()
