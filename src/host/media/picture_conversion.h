#pragma once
// A decoded camera picture made into the camera's frame (picture_conversion.cpp): scaled down
// to fit, its shown RGB pixels and its grey made once each from the decoder's own pixels, the
// shown ones mirrored when asked. The camera sources and `flashcards track` convert through it alike, so
// the recogniser sees the same picture from both.
#include <memory>

#include <opencv2/core/mat.hpp>

#include "host/camera/camera_feed.h"

namespace fc::host {

struct PictureConversion {
  bool mirror = false;                  // shown flipped left to right, as a front camera shows its user
  int largestSide = kLargestShownSide;  // larger pictures are scaled down to fit, keeping their shape
};

// `picture`: 8-bit BGR, BGRA or grey, as the picture readers give it. Throws cv::Exception when
// OpenCV cannot work on it.
std::shared_ptr<CameraFrame> ConvertPicture(const cv::Mat& picture, const PictureConversion& conversion);

}  // namespace fc::host
