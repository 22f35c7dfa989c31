#pragma once
// The host's pictures in memory: 8-bit pixels, rows from the top, no padding. Every room that
// hands pictures on (the camera, drawing, files, recognition) speaks in these, so none of them
// needs another's library to read the others' pictures.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fc::host {

// 3 bytes (R, G, B) per pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h);  // black
  std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
  const std::uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
  bool operator==(const RgbImage&) const = default;
};

// One byte of brightness per pixel.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  GreyImage() = default;
  GreyImage(int w, int h);  // black
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const GreyImage&) const = default;
};

// The brightness of a pixel from its red, green and blue (ITU-R BT.601 weights in 15-bit fixed
// point, rounded), the same value the recogniser's library gives, so a picture made grey here
// and one made grey there are the same bytes.
inline std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((r * 9798u + g * 19235u + b * 3735u + (1u << 14)) >> 15);
}

// The picture in grey, pixel by pixel (Luma).
GreyImage GreyOf(const RgbImage& image);

}  // namespace fc::host
