# Initial cache for the Windows build (torvex.exe with native Win32 controls, torvex-cli, the
# libraries and the unit tests), cross-compiled with MinGW-w64 on Debian:
#
#   cmake -C cmake/windows-cli.cmake -S . -B build-windows && cmake --build build-windows
set(CMAKE_TOOLCHAIN_FILE "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake"
    CACHE FILEPATH "MinGW-w64 toolchain")
set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type")
# The window of this build is the native one; Qt for Windows is not available to it.
set(TORVEX_WITH_QT OFF CACHE BOOL "Build the window with Qt")
set(TORVEX_WITH_WIN32 ON CACHE BOOL "Build the window with Win32")
set(TORVEX_WITH_CLI ON CACHE BOOL "Build torvex-cli")
set(TORVEX_BENCH OFF CACHE BOOL "Build the benchmark programs")
set(TORVEX_FUZZ OFF CACHE BOOL "Build the fuzz targets")
