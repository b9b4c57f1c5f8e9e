# Cross build for 64-bit ARM Linux with Debian's cross compiler (crossbuild-essential-arm64) and
# the :arm64 library packages installed next to the amd64 ones (multiarch). The binaries run on
# this machine through qemu-user, which is also how test discovery and the build's own tools run.
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Only the arm64 libraries' .pc files; the architecture-free ones live in /usr/share/pkgconfig.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

find_program(BOAT_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BOAT_QEMU_AARCH64} -L /)

# A phone has OpenGL ES 3 and nothing else.
set(BOAT_GLES_ONLY ON CACHE BOOL "Renderer on its OpenGL ES 3 path only")
