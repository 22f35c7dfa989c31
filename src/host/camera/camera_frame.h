#pragma once
// One picture of a camera: its place in its source (index from 0, and its time on the source's
// own clock), its pixels as shown behind the app, and the same picture in grey as the card
// recogniser reads it, made once when the picture came in. Both are mirrored already when the
// camera is.
#include <cstdint>

#include "host/image/image.h"

namespace fc::host {

struct CameraFrame {
  std::uint64_t index = 0;  // 0 for the source's first picture
  double seconds = 0;       // from the source's first picture
  RgbImage image;
  GreyImage grey;
};

}  // namespace fc::host
