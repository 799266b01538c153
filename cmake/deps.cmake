# Third-party libraries, all from Debian packages (scripts/packages.txt).
find_package(fmt REQUIRED)
find_package(double-conversion REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(tsl-hopscotch-map REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
