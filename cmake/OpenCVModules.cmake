# Debian's per-module OpenCV packages (libopencv-core-dev, ...) ship headers and libraries but no
# CMake or pkg-config files (those come with the libopencv-dev metapackage, which pulls in every
# module). This finds the modules named in OPENCV_MODULES and makes OpenCV::MODULE targets.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
foreach(module IN LISTS OPENCV_MODULES)
  if(TARGET OpenCV::${module})
    continue()
  endif()
  find_library(OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(OpenCV::${module} UNKNOWN IMPORTED)
  set_target_properties(OpenCV::${module} PROPERTIES IMPORTED_LOCATION "${OPENCV_${module}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OPENCV_INCLUDE_DIR}")
endforeach()
