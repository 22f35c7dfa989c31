// Line breaking, shrinking to fit and glyph placing (see text_layout.h).
#include "host/text/text_layout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "host/text/line_breaks.h"
#include "host/text/shaper.h"

namespace fc::host::text {
namespace {

constexpr int kSmallestSize = 6;

struct Line {
  std::size_t begin = 0, end = 0;  // characters, trailing white space left out
  ShapedLine shaped;
};

// The direction of the first strong character: a Hebrew label with an English word stays right
// to left on every line.
bool paragraphIsRtl(std::u32string_view chars) {
  for (char32_t c : chars) {
    const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
    if (d == U_LEFT_TO_RIGHT) return false;
    if (d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

class Breaker {
 public:
  Breaker(std::u32string_view chars, const std::vector<FT_Face>& faces, bool rtl)
      : chars_(chars), faces_(faces), rtl_(rtl), breaks_(lineBreaks(chars)) {}

  std::vector<Line> lines(long maxWidth) {
    std::vector<Line> out;
    std::size_t start = 0;
    for (std::size_t at = 1; at <= chars_.size(); ++at)
      if (breaks_[at] == BreakKind::Mandatory) {
        wrapParagraph(start, at, maxWidth, out);
        start = at;
      }
    return out;
  }

 private:
  std::size_t trimmed(std::size_t begin, std::size_t end) const {
    while (end > begin && u_isUWhiteSpace(static_cast<UChar32>(chars_[end - 1]))) --end;
    return end;
  }
  ShapedLine shape(std::size_t begin, std::size_t end) const {
    return shapeLine(chars_.substr(begin, end - begin), std::span(faces_).subspan(begin, end - begin), rtl_);
  }

  // Greedy: each line takes as many break-delimited pieces as fit, measured by the advances the
  // whole paragraph shaped with; a piece wider than the box makes a line of its own.
  void wrapParagraph(std::size_t begin, std::size_t end, long maxWidth, std::vector<Line>& out) const {
    const std::size_t textEnd = trimmed(begin, end);
    ShapedLine whole = shape(begin, textEnd);
    if (whole.width <= maxWidth) {
      out.push_back({begin, textEnd, std::move(whole)});
      return;
    }
    std::vector<long> before(end - begin + 1, 0);  // advance of the characters before each one
    for (const ShapedGlyph& g : whole.glyphs) before[g.cluster + 1] += g.advance;
    for (std::size_t i = 1; i < before.size(); ++i) before[i] += before[i - 1];
    auto width = [&](std::size_t from, std::size_t to) { return before[trimmed(from, to) - begin] - before[from - begin]; };
    std::size_t lineStart = begin, fits = begin;
    auto emit = [&](std::size_t to) {
      const std::size_t lineEnd = trimmed(lineStart, to);
      out.push_back({lineStart, lineEnd, shape(lineStart, lineEnd)});
      lineStart = fits = to;
    };
    for (std::size_t at = begin + 1; at <= end; ++at) {
      if (breaks_[at] == BreakKind::None && at != end) continue;
      if (width(lineStart, at) <= maxWidth) {
        fits = at;
        continue;
      }
      if (fits > lineStart) emit(fits);
      if (width(lineStart, at) <= maxWidth) fits = at;
      else emit(at);
    }
    if (lineStart < end) emit(end);
  }

  std::u32string_view chars_;
  const std::vector<FT_Face>& faces_;
  bool rtl_;
  std::vector<BreakKind> breaks_;
};

long rounded(long fixed) { return (fixed + 32) >> 6; }

void useSize(const std::vector<FT_Face>& faces, FT_Face primary, int size, FontSet& fonts) {
  fonts.useSize(primary, size);
  FT_Face last = primary;
  for (FT_Face face : faces)
    if (face != last) fonts.useSize(last = face, size);
}

TextBlock place(const std::vector<Line>& lines, FT_Face primary, const TextStyle& style, int width, int height, int size,
                GlyphCache& glyphs) {
  TextBlock block;
  block.size = size;
  block.lines = static_cast<int>(lines.size());
  block.clip = style.overflow == Overflow::Clip;
  const FT_Size_Metrics& m = primary->size->metrics;
  const long lineHeight = m.height, blockHeight = (m.ascender - m.descender) + (block.lines - 1) * lineHeight;
  const long room = static_cast<long>(height) * 64 - blockHeight;
  const long top = style.verticalAlign == VAlign::Top ? 0 : style.verticalAlign == VAlign::Middle ? room / 2 : room;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ShapedLine& line = lines[k].shaped;
    const long spare = static_cast<long>(width) * 64 - line.width;
    const long left = style.align == HAlign::Left ? 0 : style.align == HAlign::Centre ? spare / 2 : spare;
    const long baseline = top + m.ascender + static_cast<long>(k) * lineHeight;
    for (const ShapedGlyph& g : line.glyphs) {
      const GlyphImage& image = glyphs.get(g.face, size, g.index);
      if (image.coverage.empty()) continue;
      block.glyphs.push_back({static_cast<int>(rounded(left + g.x) + image.left),
                              static_cast<int>(rounded(baseline - g.y) - image.top), &image});
    }
  }
  return block;
}

}  // namespace

TextBlock arrange(std::u32string_view chars, const std::vector<FT_Face>& faces, FT_Face primary, const TextStyle& style,
                  int width, int height, FontSet& fonts, GlyphCache& glyphs) {
  Breaker breaker(chars, faces, paragraphIsRtl(chars));
  int size = std::max(style.size, 1);
  for (;;) {
    useSize(faces, primary, size, fonts);
    std::vector<Line> lines = breaker.lines(style.wrap ? static_cast<long>(width) * 64 : LONG_MAX);
    long widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.shaped.width);
    const FT_Size_Metrics& m = primary->size->metrics;
    const long tall = (m.ascender - m.descender) + static_cast<long>(lines.size() - 1) * m.height;
    const bool fits = widest <= static_cast<long>(width) * 64 && tall <= static_cast<long>(height) * 64;
    if (fits || style.overflow != Overflow::Shrink || size <= kSmallestSize)
      return place(lines, primary, style, width, height, size, glyphs);
    // Wrapped text trades width for lines, so its area, not its width, scales with the size.
    double ratio = std::min(width * 64.0 / std::max(widest, 1L), height * 64.0 / std::max(tall, 1L));
    if (style.wrap) ratio = std::sqrt(ratio);
    size = std::max(kSmallestSize, std::min(size - 1, static_cast<int>(std::floor(size * ratio))));
  }
}

}  // namespace fc::host::text
