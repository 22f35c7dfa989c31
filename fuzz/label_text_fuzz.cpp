// Arbitrary bytes as a label's text, shaped, laid out and drawn. The first byte picks the size and
// the second the alignment, wrapping and overflow; the third sets the box's width; the rest is
// the text. What must hold besides not crashing: decoding gives only Unicode scalar values and
// is stable (decoding its own UTF-8 again gives the same); a clipped block keeps its size and a
// shrunk one never grows; a block shrunk to fit lies in its box; a second layout of the same
// text finds the same block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/draw/raster.h"
#include "host/text/text_engine.h"
#include "host/text/utf8.h"

namespace {

using namespace fc::host;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "label_text_fuzz: %s\n", why.c_str());
  std::abort();
}

std::string encodeUtf8(const std::u32string& chars) {
  std::string out;
  for (char32_t c : chars) {
    if (c < 0x80)
      out += char(c);
    else if (c < 0x800)
      out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    else
      out +=
          {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
  }
  return out;
}

void checkDecoding(std::string_view bytes) {
  const std::u32string chars = text::decodeUtf8(bytes);
  for (char32_t c : chars)
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Fail("decoded a value that is not a Unicode scalar value");
  if (text::decodeUtf8(encodeUtf8(chars)) != chars) Fail("decoding is not stable");
}

text::TextStyle styleOf(std::uint8_t sizeByte, std::uint8_t flags) {
  text::TextStyle style;
  style.size = 6 + sizeByte % 90;
  style.align = static_cast<text::HAlign>(flags % 3);
  style.verticalAlign = static_cast<text::VAlign>(flags / 3 % 3);
  style.wrap = flags & 0x10;
  style.overflow = flags & 0x20 ? text::Overflow::Clip : text::Overflow::Shrink;
  style.weight = flags & 0x40 ? text::Weight::Bold : text::Weight::Regular;
  return style;
}

// One engine for the run, made before the first input: its fonts and caches outlive inputs.
text::TextEngine& theEngine() {
  static text::TextEngine engine([](std::string_view) { return std::nullopt; }, [](std::string_view) {});
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  theEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  text::TextEngine& engine = theEngine();
  static Raster raster(320, 240);
  const text::TextStyle style = styleOf(data[0], data[1]);
  const int width = 8 + data[2] * 2, height = 120;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  checkDecoding(bytes);

  const text::TextBlock& block = engine.layout(bytes, style, width, height);
  if (block.size > style.size) Fail("the block grew past its style's size");
  if (style.overflow == text::Overflow::Clip && !block.glyphs.empty() && block.size != style.size)
    Fail("a clipped block changed size");
  // A block shrunk above the smallest size fits its box: its glyphs stay within a size of it.
  if (style.overflow == text::Overflow::Shrink && block.size > 6)
    for (const text::PlacedGlyph& g : block.glyphs)
      if (g.x + g.image->width < -block.size || g.x > width + block.size || g.y + g.image->height < -block.size ||
          g.y > height + block.size)
        Fail("a glyph of a block that fits lies outside its box");
  raster.clear(Rgb{255, 255, 255});
  for (const text::PlacedGlyph& g : block.glyphs)
    raster.blendCoverage(g.x, g.y, g.image->width, g.image->height, g.image->coverage.data(), Rgb{0, 0, 0}, 200,
                         ScreenRect{0, 0, 320, 240});
  const std::size_t glyphs = block.glyphs.size();
  if (engine.layout(bytes, style, width, height).glyphs.size() != glyphs) Fail("a second layout differs");
  return 0;
}
