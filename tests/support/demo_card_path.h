#pragma once
// Where the demo's camera video has the cat card (scripts/make_demo_camera.sh writes the true
// corners beside the video), and where a frame shows a prop: for tests that hold what is drawn
// to the printed card.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include <glm/glm.hpp>

#include "host/scenes/scene_file.h"
#include "host/draw/png.h"

namespace fc::testing {

// The card image's top left, top right, bottom right and bottom left, in video pixels (y down).
struct CardCorners {
  std::array<glm::vec2, 4> at;
  glm::vec2 centre() const { return (at[0] + at[1] + at[2] + at[3]) / 4.0f; }
  // The mean of the top and bottom edges: the card's drawn width.
  float width() const { return (glm::distance(at[0], at[1]) + glm::distance(at[3], at[2])) / 2; }
  CardCorners scaled(float factor) const {
    CardCorners c = *this;
    for (auto& p : c.at) p *= factor;
    return c;
  }
  // The box around the corners, grown by `margin` on every side.
  std::array<glm::vec2, 2> box(float margin) const {
    glm::vec2 low = at[0], high = at[0];
    for (const auto& p : at) low = glm::min(low, p), high = glm::max(high, p);
    return {low - margin, high + margin};
  }
};

// Picture number -> corners, for every picture of the video that shows the card.
inline std::map<int, CardCorners> DemoCardCorners() {
  std::map<int, CardCorners> corners;
  std::istringstream in(
      host::ReadTextFile(std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "camera/cat-held-up.corners.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int picture = 0;
    words >> picture;
    CardCorners c;
    char comma = 0;
    for (auto& p : c.at) words >> p.x >> comma >> p.y;
    corners[picture] = c;
  }
  return corners;
}

// The pixels of a frame that `is` picks, inside `box` (the whole frame by default): how many,
// their middle and their box.
struct Blob {
  int pixels = 0;
  glm::vec2 centre{0, 0};
  float width = 0;
  glm::vec2 low{0, 0}, high{0, 0};  // the box's corners (y down)
};
inline Blob FindBlob(const host::RgbImage& image, const std::function<bool(const std::uint8_t*)>& is,
                     std::array<glm::vec2, 2> box = {glm::vec2(0), glm::vec2(1e9f)}) {
  Blob blob;
  int left = image.width, right = -1, top = image.height, bottom = -1;
  glm::dvec2 sum{0, 0};
  const int x0 = std::max(0, int(box[0].x)), x1 = std::min(image.width - 1, int(box[1].x));
  const int y0 = std::max(0, int(box[0].y)), y1 = std::min(image.height - 1, int(box[1].y));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      if (!is(image.at(x, y))) continue;
      ++blob.pixels;
      sum += glm::dvec2(x, y);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (blob.pixels == 0) return blob;
  blob.centre = glm::vec2(sum / double(blob.pixels));
  blob.width = float(right - left + 1);
  blob.low = glm::vec2(left, top);
  blob.high = glm::vec2(right, bottom);
  return blob;
}

}  // namespace fc::testing
