# Cross build for arm64 (aarch64) Debian and its relatives, such as a Raspberry Pi 4 or 5 with a
# 64-bit system, on an amd64 Debian 12 with its multiarch packages: crossbuild-essential-arm64 and
# the :arm64 dev packages of the libraries the programs link (scripts/check-arm64.sh installs them).
# The data tools are not built for arm64: the data is the native build's (MORVANE_DATA_FROM), as it
# is the same on every architecture.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake \
#     -DMORVANE_DATA_FROM=$PWD/build -DMORVANE_TESTS=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The compilers know the multiarch folders (/usr/lib/aarch64-linux-gnu); pkg-config is told them by
# Debian's wrapper for the target, which reads only the arm64 packages' .pc files.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
# The Debian package: its Architecture field and file name (dpkg-shlibdeps finds the arm64
# libraries from the programs' ELF class and machine, in the multiarch folders).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
