# The release a Windows user downloads, made by CPack's archive generator from this build:
#   cmake --workflow --preset release   ->   build/windows/Quenbrel-<version>.zip (+ .sha256)
# The archive holds the build's own Quenbrel.scr, README.txt for the user and
# THIRD-PARTY-NOTICES.txt; the version is the project's, as everywhere else.
set(QUENBREL_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)
set(QUENBREL_RELEASE_NAME Quenbrel-${PROJECT_VERSION})

# The link map names every archive and object the program takes code from; the release test
# holds them against the notices.
target_link_options(Quenbrel PRIVATE LINKER:-Map=${QUENBREL_RELEASE_DIR}/Quenbrel.map)
file(MAKE_DIRECTORY ${QUENBREL_RELEASE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/release/README.txt.in ${QUENBREL_RELEASE_DIR}/README.txt
               @ONLY NEWLINE_STYLE CRLF)

# The notices are read from the sources the build used (tools/build-target-deps.sh unpacked
# libjpeg-turbo's and libpng's) and from the toolchain packages' copyright files.
set(QUENBREL_SYSTEM_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's Python")
set(notices ${QUENBREL_RELEASE_DIR}/THIRD-PARTY-NOTICES.txt)
add_custom_command(
  OUTPUT ${notices}
  COMMAND ${QUENBREL_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/release/notices.py ${PROJECT_VERSION}
          ${QUENBREL_DEPS_DIR} ${notices}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/release/notices.py ${QUENBREL_DEPS_INSTALL}/.quenbrel-deps-v1
          /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/mingw-w64-i686-dev/copyright
          /usr/share/doc/gcc-mingw-w64-base/copyright
  COMMENT "Collecting the third-party notices"
  VERBATIM)
add_custom_target(release_files ALL DEPENDS ${notices})

install(TARGETS Quenbrel RUNTIME DESTINATION .)
install(FILES ${QUENBREL_RELEASE_DIR}/README.txt ${notices} DESTINATION .)
# Packing needs only what the archive holds, not every test program.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quenbrel)
set(CPACK_PACKAGE_VENDOR Tavimora)
set(CPACK_PACKAGE_FILE_NAME ${QUENBREL_RELEASE_NAME})
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
