# libjpeg, libpng and zlib for the native build: Debian's -dev packages, under the same target
# names as the Windows build uses.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
add_library(Quenbrel::jpeg INTERFACE IMPORTED)
target_link_libraries(Quenbrel::jpeg INTERFACE JPEG::JPEG)
add_library(Quenbrel::png INTERFACE IMPORTED)
target_link_libraries(Quenbrel::png INTERFACE PNG::PNG)
add_library(Quenbrel::zlib INTERFACE IMPORTED)
target_link_libraries(Quenbrel::zlib INTERFACE ZLIB::ZLIB)
