// Coverage laid out for blending (see coverage_mask.h).
#include "host/image/coverage_mask.h"

#include <algorithm>

namespace fc::host {

// Spreads a one-byte-per-pixel mask into padded three-channel rows, noting each row's inked span
// in the same pass. A width or height of zero or less gives an empty mask, and `coverage` is then
// not read.
CoverageMask CoverageMask::of(const std::uint8_t* coverage, int width, int height) {
  CoverageMask mask;
  if (width <= 0 || height <= 0) return mask;
  mask.width = width, mask.height = height;
  const auto columns = static_cast<std::size_t>(width);
  // Rounds up to whole vectors: 5 pixels need 15 bytes and get 16, 6 need 18 and get 32.
  mask.stride = (columns * 3 + kVector - 1) / kVector * kVector;
  mask.channels.assign(mask.stride * static_cast<std::size_t>(height), 0);
  mask.ink.resize(static_cast<std::size_t>(height));
  for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
    const std::uint8_t* values = coverage + row * columns;
    std::uint8_t* out = mask.channels.data() + row * mask.stride;
    Ink& ink = mask.ink[row];
    ink.from = width, ink.to = 0;
    for (std::size_t x = 0; x < columns; ++x) {
      out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = values[x];
      if (values[x] != 0) ink.from = std::min(ink.from, static_cast<int>(x)), ink.to = static_cast<int>(x) + 1;
    }
    // A blank row still has `from` at the width here; this makes its range empty.
    if (ink.to == 0) ink.from = 0;
  }
  return mask;
}

}  // namespace fc::host
