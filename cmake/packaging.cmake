# Installation and the Debian package. `cmake --install` puts the program, its manual page, the copyright
# file and the bash completion under the prefix; `cpack -G DEB` builds kestrel_<version>_<arch>.deb with the
# manual page and the changelog compressed, as Debian keeps them, and the dependencies that dpkg-shlibdeps
# finds in the program (named by hand for a cross build).
include(GNUInstallDirs)

set(KESTREL_MANUAL_PAGE ${PROJECT_SOURCE_DIR}/man/kestrel.1)
set(KESTREL_MANUAL_DIR ${CMAKE_INSTALL_MANDIR}/man1)
# The modes Debian ships, whatever the modes of the checkout and the umask of the build.
set(KESTREL_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(KESTREL_PROGRAM_MODE ${KESTREL_FILE_MODE} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

install(TARGETS kestrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program
        PERMISSIONS ${KESTREL_PROGRAM_MODE})
install(FILES ${KESTREL_MANUAL_PAGE} DESTINATION ${KESTREL_MANUAL_DIR} COMPONENT manual
        PERMISSIONS ${KESTREL_FILE_MODE})
# The licence's terms in Debian's machine-readable form, and the completion where bash-completion looks.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT copyright
        PERMISSIONS ${KESTREL_FILE_MODE})
install(FILES ${PROJECT_SOURCE_DIR}/completion/kestrel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT completion
        PERMISSIONS ${KESTREL_FILE_MODE})

# The package's compressed copies: gzip -9n, so the same text always gives the same bytes (no name, no time).
find_program(KESTREL_GZIP gzip REQUIRED)
function(kestrel_compressed source output target)
  cmake_path(REMOVE_EXTENSION output LAST_ONLY OUTPUT_VARIABLE plain)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${KESTREL_GZIP} -9nf ${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
set(KESTREL_MANUAL_GZ ${CMAKE_CURRENT_BINARY_DIR}/man/kestrel.1.gz)
kestrel_compressed(${KESTREL_MANUAL_PAGE} ${KESTREL_MANUAL_GZ} kestrel_manual_gz)
install(FILES ${KESTREL_MANUAL_GZ} DESTINATION ${KESTREL_MANUAL_DIR} COMPONENT manual_gz EXCLUDE_FROM_ALL
        PERMISSIONS ${KESTREL_FILE_MODE})
# A native package's changelog, its first entry this release.
set(KESTREL_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
kestrel_compressed(${PROJECT_SOURCE_DIR}/debian/changelog ${KESTREL_CHANGELOG_GZ} kestrel_changelog_gz)
install(FILES ${KESTREL_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT changelog_gz EXCLUDE_FROM_ALL
        PERMISSIONS ${KESTREL_FILE_MODE})

# KESTREL.COM, for a sysop to copy onto a DOS drive, when the build-dos tree has made it (scripts/build-dos):
# the same file in the package of every architecture.
if(KESTREL_DOS_BUILD)
  install(FILES ${KESTREL_DOS_BUILD}/KESTREL.COM DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrel COMPONENT dos
          PERMISSIONS ${KESTREL_FILE_MODE})
endif()

set(KESTREL_PACKAGE_MAINTAINER "KESTREL developers <kestrel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KESTREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show and replace the saver line of a TriBBS 3.xx board")
# Wrapped as Debian wants the long description: lines shorter than 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "While a TriBBS 3.xx bulletin board idles it shows a one-line message, the"
  "saver line, whose 27 bytes lie at offset 112693 inside the board's BBS.EXE."
  "kestrel shows the stored line in a text dialogue on the terminal and, after"
  "the sysop confirms, replaces it in place; nothing else of the file is read"
  "or written. From scripts, --show prints the stored line and --set replaces"
  "it with no dialogue; the dialogue itself also takes its answers on standard"
  "input.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL Linux)
  # dpkg-shlibdeps cannot look through a cross-built program; the architecture and the C library it needs
  # are named here instead (the C++ runtime is linked in).
  if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
    message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  find_program(KESTREL_READELF readelf REQUIRED)
  set(CPACK_KESTREL_READELF ${KESTREL_READELF})
  set(CPACK_KESTREL_PROGRAM ${CMAKE_BINARY_DIR}/kestrel)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/libc6-dependency.cmake)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The same files give the same package: the compression named, not left to the CMake release's default;
# the entries' times are SOURCE_DATE_EPOCH's when it is set (scripts/release sets it).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# The package holds the program, the compressed page (not the plain one that `cmake --install` puts), the
# copyright file, the compressed changelog and the completion: a component not named here stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} program /
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} manual_gz /
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} copyright /
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} changelog_gz /
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} completion /)
if(KESTREL_DOS_BUILD)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CMAKE_BINARY_DIR} ${PROJECT_NAME} dos /)
endif()
# Directories as Debian ships them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
