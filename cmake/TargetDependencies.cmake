# libjpeg-turbo and libpng for the Windows target, built once per build tree from Debian's source
# packages (tools/build-target-deps.sh); zlib from libz-mingw-w64-dev.
set(QUENBREL_DEPS_DIR ${CMAKE_BINARY_DIR}/deps)
set(QUENBREL_DEPS_INSTALL ${QUENBREL_DEPS_DIR}/install)
if(NOT EXISTS ${QUENBREL_DEPS_INSTALL}/.quenbrel-deps-v1)
  message(STATUS "Building libjpeg-turbo and libpng for the target (once per build tree)")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-target-deps.sh ${QUENBREL_DEPS_DIR}
                  RESULT_VARIABLE deps_result)
  if(NOT deps_result EQUAL 0)
    message(FATAL_ERROR "Building the target's libjpeg-turbo and libpng failed")
  endif()
endif()

add_library(Quenbrel::zlib STATIC IMPORTED)
set_target_properties(Quenbrel::zlib PROPERTIES
  IMPORTED_LOCATION /usr/i686-w64-mingw32/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES /usr/i686-w64-mingw32/include)
add_library(Quenbrel::jpeg STATIC IMPORTED)
set_target_properties(Quenbrel::jpeg PROPERTIES
  IMPORTED_LOCATION ${QUENBREL_DEPS_INSTALL}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${QUENBREL_DEPS_INSTALL}/include)
add_library(Quenbrel::png STATIC IMPORTED)
set_target_properties(Quenbrel::png PROPERTIES
  IMPORTED_LOCATION ${QUENBREL_DEPS_INSTALL}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${QUENBREL_DEPS_INSTALL}/include
  INTERFACE_LINK_LIBRARIES Quenbrel::zlib)
