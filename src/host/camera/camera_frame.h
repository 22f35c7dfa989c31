#pragma once
// One picture of a camera: its place in its source (index from 0, and its time on the source's
// own clock), its pixels as shown behind the app, and the same picture in grey as the card
// recogniser reads it, made once when the picture came in. A mirrored camera flips only the
// shown pixels: a printed card is never mirrored in front of a lens, so the recogniser reads the
// camera's own picture and what it finds is flipped to the shown one.
#include <cstdint>

#include "host/image/image.h"

namespace fc::host {

struct CameraFrame {
  std::uint64_t index = 0;  // 0 for the source's first picture
  double seconds = 0;       // from the source's first picture
  RgbImage image;
  GreyImage grey;
  bool mirrored = false;  // `image` is flipped left to right from `grey`
};

}  // namespace fc::host
