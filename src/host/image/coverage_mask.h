#pragma once
// A coverage mask (how much of each pixel a shape such as a glyph covers, 0 to 255) laid out for
// blending into RGB pixels: each value three times, once for each colour channel, rows a whole
// number of vectors apart and zero past their width, with the pixels of each row that hold its
// ink. Made once and kept (a glyph's), it spares every blend spreading values and seeking ink.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fc::host {

struct CoverageMask {
  static constexpr std::size_t kVector = 16;  // a row's bytes are a multiple of this
  struct Ink {
    int from = 0, to = 0;  // the row's pixels [from, to) hold all its ink; empty when from == to
  };
  int width = 0, height = 0;
  std::size_t stride = 0;              // bytes a row
  std::vector<std::uint8_t> channels;  // height rows of stride bytes, top down
  std::vector<Ink> ink;                // each row's

  // `coverage` holds width x height values, rows top down.
  static CoverageMask of(const std::uint8_t* coverage, int width, int height);
};

}  // namespace fc::host
