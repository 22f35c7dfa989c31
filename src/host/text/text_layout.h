#pragma once
// Breaking shaped text into lines that fit a box and placing their glyphs (see text_engine.h).
#include <string_view>
#include <vector>

#include "host/text/line_breaks.h"
#include "host/text/text_engine.h"

namespace fc::host::text {

// `faces` holds one face per character; `primary` sets the line height and baseline.
TextBlock arrange(std::u32string_view chars, const std::vector<FT_Face>& faces, FT_Face primary, const TextStyle& style,
                  int width, int height, FontSet& fonts, GlyphCache& glyphs, LineBreaker& breaker);

}  // namespace fc::host::text
