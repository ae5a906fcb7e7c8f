# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: POSIX threads,
# so std::thread and the mixing thread work as on Linux). The libraries (SDL2, libxmp, libpng,
# zlib) are Debian's sources built for Windows by scripts/win64-libraries.sh into one folder,
# MORVANE_WIN64_LIBRARIES, and linked statically with the compiler's own runtime (libgcc,
# libstdc++, winpthreads): the programs need no DLL beside them. The data is a native build's.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-win64.cmake \
#     -DMORVANE_WIN64_LIBRARIES=$PWD/build-win64/libraries -DMORVANE_DATA_FROM=$PWD/build -DMORVANE_TESTS=OFF
# scripts/build-win64.sh does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(MORVANE_WIN64_LIBRARIES "" CACHE PATH "The folder scripts/win64-libraries.sh built the Windows libraries into")
if(NOT MORVANE_WIN64_LIBRARIES STREQUAL "" AND NOT EXISTS ${MORVANE_WIN64_LIBRARIES}/lib/pkgconfig/sdl2.pc)
  message(FATAL_ERROR "MORVANE_WIN64_LIBRARIES: ${MORVANE_WIN64_LIBRARIES} holds no SDL2 for Windows; "
    "scripts/win64-libraries.sh builds the libraries there")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MORVANE_WIN64_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the Windows libraries' .pc files, and gives what a static link needs (their
# private libraries: SDL2's Windows system libraries): scripts/win64-libraries.sh writes a
# pkg-config for them beside them.
set(PKG_CONFIG_EXECUTABLE ${MORVANE_WIN64_LIBRARIES}/bin/pkg-config CACHE FILEPATH "pkg-config for the Windows libraries")
# Everything static: libgcc, libstdc++ and winpthreads go into the programs. The linker leaves the
# time of the link out of the programs' headers, so the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
