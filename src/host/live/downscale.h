#pragma once
// A drawn frame as the window's texture takes it (see downscale.cpp).
#include <cstdint>
#include <vector>

#include "host/draw/png.h"

namespace fc::host {

// Fills `to` with `from` as width x height pixels of 0x00RRGGBB, rows from the top. At the
// frame's own size the pixels are copied; smaller, each is the mean of the 2 x 2 source pixels
// around its centre. Neither size may exceed the frame's.
void ToWindowPixels(const RgbImage& from, int width, int height, std::vector<std::uint32_t>& to);

}  // namespace fc::host
