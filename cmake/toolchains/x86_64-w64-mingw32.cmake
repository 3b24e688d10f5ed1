# Cross build for 64-bit Windows with mingw-w64 (Debian's x86_64-w64-mingw32 packages).
#
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The compilers of the posix thread model are required: the win32 model lacks std::thread and
# std::recursive_mutex. Programs built here run under Wine through scripts/windows/wine-run,
# which CMake and CTest use as the emulator (tests, test discovery).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORUN_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUORUN_MINGW_SYSROOT /usr/${QUORUN_MINGW_TRIPLE})

find_program(CMAKE_C_COMPILER ${QUORUN_MINGW_TRIPLE}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${QUORUN_MINGW_TRIPLE}-g++-posix)
find_program(CMAKE_RC_COMPILER ${QUORUN_MINGW_TRIPLE}-windres)
if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER)
  message(FATAL_ERROR "${QUORUN_MINGW_TRIPLE}-g++-posix not found: install g++-mingw-w64-x86-64-posix")
endif()

# Libraries, headers and packages come from the mingw-w64 tree only, never from the host system,
# and from the prefixes the caller names, which hold Windows builds too (an installed package).
set(CMAKE_FIND_ROOT_PATH ${QUORUN_MINGW_SYSROOT} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

get_filename_component(QUORUN_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORUN_WINE_RUN})

# Boost is used header-only, from the system's headers. They are reached through a folder of the
# build tree that holds nothing but a link to them, so that no other header of the build system
# can take the place of a mingw-w64 one.
set(QUORUN_BOOST_HEADERS /usr/include/boost)
get_property(quorun_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(EXISTS ${QUORUN_BOOST_HEADERS}/version.hpp AND NOT DEFINED Boost_INCLUDE_DIR
   AND NOT quorun_in_try_compile)
  set(quorun_boost_folder ${CMAKE_BINARY_DIR}/mingw-boost)
  if(NOT IS_DIRECTORY ${quorun_boost_folder}/boost)
    file(MAKE_DIRECTORY ${quorun_boost_folder})
    file(CREATE_LINK ${QUORUN_BOOST_HEADERS} ${quorun_boost_folder}/boost SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR ${quorun_boost_folder} CACHE PATH "Boost headers (a folder linking only boost/)")
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "Header-only Boost: no package files")
  set(Boost_NO_SYSTEM_PATHS ON CACHE BOOL "Header-only Boost: only Boost_INCLUDE_DIR")
endif()
