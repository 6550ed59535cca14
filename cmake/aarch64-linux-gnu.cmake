# Cross-building kestrel for 64-bit ARM Linux (Raspberry Pi OS, ARM servers) on a Debian amd64 host:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Clang targets aarch64 against Debian's cross libraries (libc6-dev-arm64-cross, libstdc++-12-dev-arm64-cross);
# Debian 12's own g++-aarch64-linux-gnu is not used: gcc-12-aarch64-linux-gnu and gcc-multilib conflict, so it
# cannot share a machine with the DOS build's g++-multilib.
# The C++ runtime is linked in as on amd64, so the program needs only the C library. The tests run under
# qemu-user, with the ARM C library from the cross packages.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTREL_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${KESTREL_TRIPLE})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${KESTREL_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${KESTREL_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${KESTREL_TRIPLE})
