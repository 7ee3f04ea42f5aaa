# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, posix threading variant
# (std::thread and std::mutex, which Qt 6 uses, need it). Chain-loaded by the cross Qt's own
# toolchain file, which adds the Qt prefix to the search roots:
#
#   cmake -S . -B build-windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=QT/prefix/lib/cmake/Qt6/qt.toolchain.cmake \
#       -DQT_CHAINLOAD_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#       -DKV4100_WINDOWS_DEPS=QT/deps -DQT_HOST_PATH=/usr
#
# KV4100_WINDOWS_DEPS is the folder of the libraries built beside that Qt (GoogleTest). The
# moc, uic, rcc and Linguist tools are the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KV4100_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER /usr/bin/${KV4100_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${KV4100_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${KV4100_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${KV4100_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${KV4100_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again and need the same roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KV4100_WINDOWS_DEPS)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KV4100_MINGW_TRIPLE} ${KV4100_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
