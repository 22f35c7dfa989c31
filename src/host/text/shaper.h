#pragma once
// One line of text shaped into positioned glyphs: bidirectional runs by FriBiDi, cut where the
// script or the face changes, each piece shaped by HarfBuzz (joining, marks, mirrored brackets in
// right-to-left runs) in the face chosen for its characters. Positions are FreeType's 26.6 fixed
// point at the faces' active size.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/text/font_set.h"

namespace fc::host::text {

struct ShapedGlyph {
  FT_Face face = nullptr;
  unsigned index = 0;  // the glyph in its face; 0 is the face's missing-glyph box
  long x = 0, y = 0;   // its origin from the line's start, y up
  long advance = 0;
  std::uint32_t cluster = 0;  // the first character it draws, as an index into the line
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;  // left to right as drawn
  long width = 0;
};

// `faces` holds one face per character of `text`, each a face of `fonts`; `rtl` is the
// paragraph's direction.
ShapedLine shapeLine(std::u32string_view text, std::span<const FT_Face> faces, bool rtl, FontSet& fonts);

}  // namespace fc::host::text
