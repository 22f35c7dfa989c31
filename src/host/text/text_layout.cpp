// Line breaking, shrinking to fit and glyph placing (see text_layout.h).
#include "host/text/text_layout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "host/text/shaper.h"

namespace fc::host::text {
namespace {

constexpr int kSmallestSize = 6;

struct Range {
  std::size_t begin = 0, end = 0;  // characters, trailing white space left out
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

// The text shaped once a paragraph at one size; lines for any box width, and at any other size,
// come from its advances (unhinted advances grow in proportion to the size), so shrinking to fit
// shapes again only the lines finally drawn.
class Paragraphs {
 public:
  Paragraphs(std::u32string_view chars, const std::vector<FT_Face>& faces, bool rtl, std::vector<BreakKind> breaks,
             FontSet& fonts)
      : chars_(chars),
        faces_(faces),
        rtl_(rtl),
        breaks_(std::move(breaks)),
        fonts_(fonts),
        before_(chars.size() + 1, 0) {
    std::size_t start = 0;
    for (std::size_t at = 1; at <= chars_.size(); ++at)
      if (breaks_[at] == BreakKind::Mandatory) {
        measure(start, at);
        start = at;
      }
  }

  // Greedy: each line takes as many break-delimited pieces as fit in `maxWidth` (26.6, at the
  // measured size); a piece wider than that makes a line of its own.
  std::vector<Range> wrap(long maxWidth) const {
    std::vector<Range> lines;
    for (std::size_t p = 0; p + 1 < starts_.size(); ++p) {
      const std::size_t begin = starts_[p], end = starts_[p + 1];
      std::size_t lineStart = begin, fits = begin;
      auto emit = [&](std::size_t to) {
        lines.push_back({lineStart, trimmed(lineStart, to)});
        lineStart = fits = to;
      };
      for (std::size_t at = begin + 1; at <= end; ++at) {
        if (breaks_[at] == BreakKind::None && at != end) continue;
        if (width({lineStart, trimmed(lineStart, at)}) <= maxWidth) {
          fits = at;
          continue;
        }
        if (fits > lineStart) emit(fits);
        if (width({lineStart, trimmed(lineStart, at)}) <= maxWidth)
          fits = at;
        else
          emit(at);
      }
      if (lineStart < end) emit(end);
    }
    return lines;
  }

  long width(Range r) const { return before_[r.end] - before_[r.begin]; }

  ShapedLine shape(Range r) const {
    if (auto it = std::find(shapedRanges_.begin(), shapedRanges_.end(), std::pair{r.begin, r.end});
        it != shapedRanges_.end())
      return shaped_[static_cast<std::size_t>(it - shapedRanges_.begin())];
    return shapeLine(chars_.substr(r.begin, r.end - r.begin), std::span(faces_).subspan(r.begin, r.end - r.begin), rtl_,
                     fonts_);
  }

  void forgetShapes() {
    shaped_.clear();
    shapedRanges_.clear();
  }

 private:
  std::size_t trimmed(std::size_t begin, std::size_t end) const {
    while (end > begin && u_isUWhiteSpace(static_cast<UChar32>(chars_[end - 1]))) --end;
    return end;
  }

  void measure(std::size_t begin, std::size_t end) {
    starts_.push_back(end);
    const Range text{begin, trimmed(begin, end)};
    ShapedLine line = shapeLine(chars_.substr(text.begin, text.end - text.begin),
                                std::span(faces_).subspan(text.begin, text.end - text.begin), rtl_, fonts_);
    for (const ShapedGlyph& g : line.glyphs) before_[begin + g.cluster + 1] += g.advance;
    for (std::size_t i = begin + 1; i <= end; ++i) before_[i] += before_[i - 1];
    shapedRanges_.emplace_back(text.begin, text.end);
    shaped_.push_back(std::move(line));
  }

  std::u32string_view chars_;
  const std::vector<FT_Face>& faces_;
  bool rtl_;
  std::vector<BreakKind> breaks_;
  FontSet& fonts_;
  std::vector<long> before_;            // advance of the characters before each position
  std::vector<std::size_t> starts_{0};  // paragraph boundaries
  std::vector<std::pair<std::size_t, std::size_t>> shapedRanges_;
  std::vector<ShapedLine> shaped_;  // the paragraphs as measured, reused when drawn whole
};

long rounded(long fixed) { return (fixed + 32) >> 6; }

void useSize(const std::vector<FT_Face>& faces, FT_Face primary, int size, FontSet& fonts) {
  fonts.useSize(primary, size);
  FT_Face last = primary;
  for (FT_Face face : faces)
    if (face != last) fonts.useSize(last = face, size);
}

TextBlock place(const std::vector<ShapedLine>& lines, FT_Face primary, const TextStyle& style, int width, int height,
                int size, GlyphCache& glyphs) {
  TextBlock block;
  block.size = size;
  block.lines = static_cast<int>(lines.size());
  block.clip = style.overflow == Overflow::Clip;
  const FT_Size_Metrics& m = primary->size->metrics;
  const long lineHeight = m.height, blockHeight = (m.ascender - m.descender) + (block.lines - 1) * lineHeight;
  const long room = static_cast<long>(height) * 64 - blockHeight;
  const long top = style.verticalAlign == VAlign::Top ? 0 : style.verticalAlign == VAlign::Middle ? room / 2 : room;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const long spare = static_cast<long>(width) * 64 - lines[k].width;
    const long left = style.align == HAlign::Left ? 0 : style.align == HAlign::Centre ? spare / 2 : spare;
    const long baseline = top + m.ascender + static_cast<long>(k) * lineHeight;
    for (const ShapedGlyph& g : lines[k].glyphs) {
      const GlyphImage& image = glyphs.get(g.face, size, g.index);
      if (image.coverage.empty()) continue;
      block.glyphs.push_back({static_cast<int>(rounded(left + g.x) + image.left),
                              static_cast<int>(rounded(baseline - g.y) - image.top), &image});
    }
  }
  return block;
}

// The size the text is drawn at and its lines: the style's size, or for text that must shrink
// the largest size at which it fits, found from the measured advances alone.
int fittingSize(const Paragraphs& text, FT_Face primary, const TextStyle& style, int width, int height, FontSet& fonts,
                std::vector<Range>& lines) {
  const int base = std::max(style.size, 1);
  fonts.useSize(primary, base);
  const FT_Size_Metrics m = primary->size->metrics;
  for (int size = base;;) {
    const double scale = double(size) / base;
    lines = text.wrap(style.wrap ? static_cast<long>(width * 64 / scale) : LONG_MAX);
    long widest = 0;
    for (const Range& line : lines) widest = std::max(widest, text.width(line));
    const double tall = ((m.ascender - m.descender) + static_cast<double>(lines.size() - 1) * m.height) * scale;
    const double wide = widest * scale;
    if ((wide <= width * 64.0 && tall <= height * 64.0) || style.overflow != Overflow::Shrink || size <= kSmallestSize)
      return size;
    // Wrapped text trades width for lines, so its area, not its width, scales with the size.
    double ratio = std::min(width * 64.0 / std::max(wide, 1.0), height * 64.0 / std::max(tall, 1.0));
    if (style.wrap) ratio = std::sqrt(ratio);
    size = std::max(kSmallestSize, std::min(size - 1, static_cast<int>(std::floor(size * ratio))));
  }
}

}  // namespace

TextBlock arrange(std::u32string_view chars, const std::vector<FT_Face>& faces, FT_Face primary, const TextStyle& style,
                  int width, int height, FontSet& fonts, GlyphCache& glyphs, LineBreaker& breaker) {
  const int base = std::max(style.size, 1);
  useSize(faces, primary, base, fonts);
  Paragraphs text(chars, faces, paragraphIsRtl(chars), breaker.breaks(chars), fonts);
  std::vector<Range> ranges;
  const int size = fittingSize(text, primary, style, width, height, fonts, ranges);
  if (size != base) {
    text.forgetShapes();
    useSize(faces, primary, size, fonts);
  }
  std::vector<ShapedLine> lines;
  lines.reserve(ranges.size());
  for (const Range& r : ranges) lines.push_back(text.shape(r));
  return place(lines, primary, style, width, height, size, glyphs);
}

}  // namespace fc::host::text
