// The host's pictures in memory (image.h).
#include "host/image/image.h"

#include <algorithm>

namespace fc::host {
namespace {

// Sizes the pixel buffers of both picture types and makes grey pictures from RGB ones. A negative
// side counts as zero, so the buffer is empty. Widening before multiplying keeps large pictures
// from overflowing int.
std::size_t pixelCount(int w, int h) {
  return static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0));
}

}  // namespace

// The bytes `resize` adds are zero, hence black.
RgbImage::RgbImage(int w, int h) : width(w), height(h) { pixels.resize(pixelCount(w, h) * 3); }

GreyImage::GreyImage(int w, int h) : width(w), height(h) { pixels.resize(pixelCount(w, h)); }

GreyImage GreyOf(const RgbImage& image) {
  GreyImage grey(image.width, image.height);
  for (std::size_t i = 0; i < grey.pixels.size(); ++i) {
    const std::uint8_t* p = image.pixels.data() + i * 3;
    grey.pixels[i] = Luma(p[0], p[1], p[2]);
  }
  return grey;
}

}  // namespace fc::host
