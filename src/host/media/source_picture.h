#pragma once
// One picture of a camera source: its place in the source (index from 0, and its time on the
// source's own clock) and its pixels as 8-bit RGB, mirrored already when the source is.
#include <cstdint>
#include <vector>

#include "host/draw/png.h"

namespace fc::host {

struct SourcePicture {
  std::uint64_t index = 0;  // 0 for the source's first picture
  double seconds = 0;       // from the source's first picture
  RgbImage image;           // rows from the top, R, G, B

  // One byte a pixel, rows from the top: the luma of each pixel (ITU-R BT.601 weights).
  std::vector<std::uint8_t> gray() const;
};

}  // namespace fc::host
