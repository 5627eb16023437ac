# Cross builds for Windows with Debian's mingw-w64. TAPIR_MINGW_TRIPLET picks the target:
# i686-w64-mingw32 (the default: CurlyTapir.dll for 32-bit hosts, the product) or x86_64-w64-mingw32.
# Usage: cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw.cmake
#        cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw.cmake -DTAPIR_MINGW_TRIPLET=x86_64-w64-mingw32
#
# The posix thread model of the compiler gives std::thread and std::mutex (the default win32 model
# has neither); -static links libgcc, libstdc++ and winpthread in, so that the DLL and the programs
# import nothing but Windows' own DLLs. Test programs run under wine through the emulator below.
if(NOT TAPIR_MINGW_TRIPLET)
  set(TAPIR_MINGW_TRIPLET i686-w64-mingw32)
endif()
set(TAPIR_MINGW_TRIPLET ${TAPIR_MINGW_TRIPLET} CACHE STRING "mingw-w64 target: i686-w64-mingw32 or x86_64-w64-mingw32")
# CMake's own test compilations read this file again: they need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPIR_MINGW_TRIPLET)

if(TAPIR_MINGW_TRIPLET STREQUAL "i686-w64-mingw32")
  set(CMAKE_SYSTEM_PROCESSOR i686)
  # wine's 32-bit loader (which runs under qemu on these machines).
  set(tapir_wine /usr/bin/wine)
elseif(TAPIR_MINGW_TRIPLET STREQUAL "x86_64-w64-mingw32")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(tapir_wine /usr/lib/wine/wine64)
else()
  message(FATAL_ERROR "TAPIR_MINGW_TRIPLET: '${TAPIR_MINGW_TRIPLET}' is not i686-w64-mingw32 or x86_64-w64-mingw32")
endif()
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TAPIR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAPIR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAPIR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAPIR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# One wine process per test program; wine's own messages off, no Mono or Gecko prompts.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${tapir_wine})
