# Cross build for 32-bit Windows (the product: CurlyTapir.dll for 32-bit hosts) with Debian's mingw-w64.
# Usage: cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#
# The posix thread model of the compiler gives std::thread and std::mutex (the default win32 model
# has neither); -static links libgcc, libstdc++ and winpthread in, so that the DLL and the programs
# import nothing but Windows' own DLLs. Test programs run under wine through the emulator below.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAPIR_MINGW_TRIPLET i686-w64-mingw32)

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
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= /usr/bin/wine)
