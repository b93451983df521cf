# The Debian package (cpack -G DEB in a Release build folder): torvex, torvex-cli, the desktop
# entry and icon as the install rules place them, the licence, and a man page for torvex-cli made
# from its own --help. Windows releases are zipped by scripts/dist.sh instead.
if(NOT UNIX OR APPLE)
  return()
endif()

include(GNUInstallDirs)

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
        RENAME copyright)

# The man page follows the program: help2man runs the torvex-cli just built. Sanitizer builds are
# never packaged, and their instrumented program is not run while building.
if(TARGET torvex-cli AND NOT TORVEX_SANITIZE)
  find_program(TORVEX_HELP2MAN help2man)
  find_program(TORVEX_GZIP gzip)
  if(TORVEX_HELP2MAN AND TORVEX_GZIP)
    set(man_page "${PROJECT_BINARY_DIR}/packaging/torvex-cli.1")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
    add_custom_command(
      OUTPUT "${man_page}.gz"
      COMMAND "${TORVEX_HELP2MAN}" --no-info --section=1
              "--name=browse and merge Oblivion plugin files without a window"
              "--output=${man_page}" "$<TARGET_FILE:torvex-cli>"
      COMMAND "${TORVEX_GZIP}" -9nf "${man_page}"
      DEPENDS torvex-cli
      COMMENT "Man page for torvex-cli from its --help"
      VERBATIM)
    add_custom_target(torvex-cli-man ALL DEPENDS "${man_page}.gz")
    install(FILES "${man_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  else()
    message(WARNING "help2man or gzip not found: the package gets no man page for torvex-cli")
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvex)
set(CPACK_PACKAGE_VENDOR "The Torvex developers")
set(CPACK_PACKAGE_CONTACT "The Torvex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse and merge Oblivion plugin and master files")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary above becomes the first line of the package's description.
set(CPACK_PACKAGE_DESCRIPTION "Torvex opens the .esp and .esm files of Oblivion, shows their
groups and records in a tree, gathers whole groups from one or several
files into a merge list, and writes a new merged plugin whose records are
byte for byte what was read. torvex is the window; torvex-cli does the
same from the command line, for scripts and batch merges.")

include(CPack)
