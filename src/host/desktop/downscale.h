#pragma once
// A drawn frame scaled into the window's pixels (see downscale.cpp).
#include <cstddef>
#include <cstdint>

#include "host/image/image.h"

namespace fc::host {

// A rectangle of 32-bit pixels in memory, such as the part of a window's framebuffer that shows
// the screen: `pitch` pixels from the start of one row to the next, rows from the top.
struct WindowPixels {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t pitch = 0;
};

// Fills `to` with `from` scaled to its size, as 0x00RRGGBB. At the frame's own size the pixels are
// copied; elsewhere each is the bilinear blend of the four source pixels around its centre, which
// at half size is the mean of each 2 x 2 block.
void ToWindowPixels(const RgbImage& from, const WindowPixels& to);

}  // namespace fc::host
