#pragma once
// The text engine: lays a label's UTF-8 text out in its box, ready to blend, and keeps what it
// made, so an unchanged label costs one look-up a frame. Stands in for the engine's text
// renderer. Text is shaped and reordered per line (right-to-left scripts, joined letters, marks
// on their letters), each character drawn from the first font that has it (an assets font, then
// the pinned Noto families); a character no font has is the missing-glyph box, reported once per
// script. Limits: horizontal text only; no kerning across fonts; a block is at most a few
// thousand characters of one size. Depends on the font set, ICU (breaks, character properties),
// FriBiDi, HarfBuzz and FreeType.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/text/font_set.h"
#include "host/text/glyph_cache.h"
#include "host/text/line_breaks.h"

namespace fc::host::text {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };
enum class Overflow { Shrink, Clip };

struct TextStyle {
  int size = 48;  // pixels per em
  Weight weight = Weight::Regular;
  HAlign align = HAlign::Centre;          // of each line in the box, whatever the script's direction
  VAlign verticalAlign = VAlign::Middle;  // of the block of lines
  bool wrap = true;                       // lines end where the box does, at break opportunities
  Overflow overflow = Overflow::Shrink;
  std::string font;  // an assets font's name; empty for the pinned families
  bool operator==(const TextStyle&) const = default;
};

struct PlacedGlyph {
  int x = 0, y = 0;  // the bitmap's top-left in the box, x right, y down
  const GlyphImage* image = nullptr;
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  int size = 0;  // the size drawn at: below the style's when shrunk
  int lines = 0;
  bool clip = false;  // ink past the box must be cut off
};

class TextEngine {
 public:
  using FontFinder = std::function<std::optional<std::filesystem::path>(std::string_view name)>;
  using Reporter = std::function<void(std::string_view line)>;
  TextEngine(FontFinder findFont, Reporter reportError);

  // The text in a box of width x height pixels; valid until the next call.
  const TextBlock& layout(std::string_view utf8, const TextStyle& style, int width, int height);

 private:
  std::vector<FT_Face> chainFor(const TextStyle& style);
  std::vector<FT_Face> facesFor(const std::u32string& chars, const std::vector<FT_Face>& chain);

  FontFinder findFont_;
  Reporter report_;
  FontSet fonts_;
  GlyphCache glyphs_{fonts_};
  LineBreaker breaker_;
  std::unordered_map<std::string, TextBlock> blocks_;
  std::set<std::string> reported_;  // fonts and scripts already named in an error line
};

}  // namespace fc::host::text
