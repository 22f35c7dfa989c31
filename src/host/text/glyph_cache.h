#pragma once
// Glyphs rasterised once: anti-aliased coverage bitmaps by face, size and glyph, rendered by
// FreeType without hinting (so they match the shaper's advances).
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "host/image/coverage_mask.h"
#include "host/text/font_set.h"

namespace fc::host::text {

struct GlyphImage {
  int left = 0, top = 0;  // the bitmap's top-left from the glyph's origin, x right, y up
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;  // rows top down, 0 (none) to 255 (full)
  CoverageMask mask;                   // the same, laid out for blending
};

class GlyphCache {
 public:
  explicit GlyphCache(FontSet& fonts) : fonts_(fonts) {}
  // Stays valid until clear().
  const GlyphImage& get(FT_Face face, int pixels, unsigned index);
  std::size_t size() const { return images_.size(); }
  void clear() { images_.clear(); }

 private:
  FontSet& fonts_;
  std::map<std::tuple<FT_Face, int, unsigned>, GlyphImage> images_;
};

}  // namespace fc::host::text
