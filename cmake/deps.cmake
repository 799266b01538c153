# Third-party libraries, all from Debian packages (scripts/packages.txt).
find_package(fmt REQUIRED)
find_package(double-conversion REQUIRED)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(tsl-hopscotch-map REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# OpenCV core, imgproc and objdetect, without the CMake config that only libopencv-dev brings:
# hvn_opencv (core and imgproc) and hvn_opencv_objdetect are the one place that names them.
# objdetect goes only into the module that sys/objdetect loads on first use.
find_path(OPENCV_INCLUDE_DIR opencv2/objdetect.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(hvn_opencv INTERFACE)
add_library(hvn_opencv_objdetect INTERFACE)
foreach(module core imgproc objdetect)
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
endforeach()
target_link_libraries(hvn_opencv INTERFACE ${OPENCV_core_LIBRARY} ${OPENCV_imgproc_LIBRARY})
target_include_directories(hvn_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(hvn_opencv_objdetect INTERFACE hvn_opencv ${OPENCV_objdetect_LIBRARY})
# Modules that programs load at run time: in the build as in the install, <libdir>/halvern, which
# the player finds beside its own folder (bin/../lib/halvern).
set(HVN_MODULE_DIR ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/halvern)
