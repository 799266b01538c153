# Third-party libraries, all from Debian packages (scripts/packages.txt).
find_package(fmt REQUIRED)
find_package(double-conversion REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(tsl-hopscotch-map REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# OpenCV core, imgproc and objdetect, without the CMake config that only libopencv-dev brings:
# hvn_opencv is the one place that names them.
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(hvn_opencv INTERFACE)
foreach(module core imgproc objdetect)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  target_link_libraries(hvn_opencv INTERFACE ${OPENCV_${module}_LIBRARY})
endforeach()
target_include_directories(hvn_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
