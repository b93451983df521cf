# Cross build for 64-bit Windows with Debian's MinGW-w64 (packages g++-mingw-w64-x86-64-posix,
# libz-mingw-w64-dev, wine, wine64). The posix threads variant of the compiler is needed for
# std::thread and std::mutex (GoogleTest uses them). Programs are linked statically, so they need
# no MinGW DLLs beside them.
#
#   cmake -C cmake/windows-cli.cmake -S . -B build-windows    (this file, the window left out)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVEX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVEX_MINGW_TRIPLE}-windres)

# Libraries and packages come from the MinGW sysroot only, never from the host; programs run on
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TORVEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GCC 12 takes std::string concatenations, once inlined, for overlapping copies (GCC bug 105651,
# a false positive fixed in GCC 13); it would stop a build with warnings as errors.
# An inline function (a template's member, say) is compiled into every object that uses it, and
# the linker keeps one of the copies. On PE-COFF GCC still lets a caller rely on how the copy it
# compiled itself uses registers and the stack (-fipa-ra, -fipa-stack-alignment), so a copy built
# otherwise (the tests' own code at -O1, a file seeing other inlines) may overwrite a register the
# caller kept a value in across the call: the merge's random temporary names read their generator
# through such a register and crashed. ELF makes these copies weak, where GCC never relies on them.
set(TORVEX_MINGW_CALL_FLAGS "-fno-ipa-ra -fno-ipa-stack-alignment")
set(CMAKE_C_FLAGS_INIT "${TORVEX_MINGW_CALL_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict ${TORVEX_MINGW_CALL_FLAGS}")
# zlib from the sysroot (libz-mingw-w64-dev): its static library, not the import library of
# zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# The header-only libraries (CLI11, nlohmann-json) are the host's Debian packages. /usr/include
# itself must not reach the cross compiler (its C library headers are glibc's), so the two are
# offered through a folder of links that holds nothing else.
set(TORVEX_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
if(NOT CMAKE_IN_TRY_COMPILE)
  foreach(link include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
    if(EXISTS "/usr/${link}" AND NOT EXISTS "${TORVEX_HOST_HEADERS}/${link}")
      get_filename_component(parent "${TORVEX_HOST_HEADERS}/${link}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "/usr/${link}" "${TORVEX_HOST_HEADERS}/${link}" SYMBOLIC)
    endif()
  endforeach()
  set(CLI11_DIR "${TORVEX_HOST_HEADERS}/share/cmake/CLI11" CACHE PATH "CLI11 for the cross build")
  set(nlohmann_json_DIR "${TORVEX_HOST_HEADERS}/share/cmake/nlohmann_json"
      CACHE PATH "nlohmann-json for the cross build")
endif()
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${TORVEX_HOST_HEADERS}/include")

# Tests and other built programs run under Wine. The caller sets WINEPREFIX and WINEDEBUG.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TORVEX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(TORVEX_WINE NAMES wine64 wine)
  if(TORVEX_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${TORVEX_WINE}")
  endif()
endif()
