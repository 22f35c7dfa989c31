// The text engine's layout: alignment puts the ink where it says, long lines wrap inside their
// box (English at spaces, Thai between words), right-to-left text reads from the right, one
// label mixes scripts from their fonts, and bad input (invalid UTF-8, a font that does not load,
// a script no font has) draws without a crash and is reported once.
#include "host/text/text_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "host/text/font_set.h"
#include "host/text/shaper.h"
#include "host/text/utf8.h"
#include "support/test_host.h"

namespace fc::host::text {
namespace {

struct Ink {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right and bottom excluded
  bool empty() const { return right < left; }
};

Ink inkOf(const TextBlock& block) {
  Ink ink;
  for (const PlacedGlyph& g : block.glyphs)
    for (int y = 0; y < g.image->height; ++y)
      for (int x = 0; x < g.image->width; ++x)
        if (g.image->coverage[static_cast<std::size_t>(y) * g.image->width + x] > 64) {
          ink.left = std::min(ink.left, g.x + x);
          ink.right = std::max(ink.right, g.x + x + 1);
          ink.top = std::min(ink.top, g.y + y);
          ink.bottom = std::max(ink.bottom, g.y + y + 1);
        }
  return ink;
}

std::set<const GlyphImage*> imagesOf(const TextBlock& block) {
  std::set<const GlyphImage*> images;
  for (const PlacedGlyph& g : block.glyphs) images.insert(g.image);
  return images;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  TextEngine engine{[this](std::string_view name) -> std::optional<std::filesystem::path> {
                      if (name == "fonts/broken") return dir / "broken.ttf";
                      return std::nullopt;
                    },
                    [this](std::string_view line) { errors.emplace_back(line); }};
  TextStyle style(int size, HAlign align = HAlign::Centre, VAlign vertical = VAlign::Middle) {
    TextStyle s;
    s.size = size;
    s.align = align;
    s.verticalAlign = vertical;
    return s;
  }
  testing::TempDir dir;
  std::vector<std::string> errors;
};

TEST_F(TextLayoutTest, EachAlignmentPutsTheInkWhereItSays) {
  constexpr int kW = 600, kH = 300;
  for (HAlign h : {HAlign::Left, HAlign::Centre, HAlign::Right})
    for (VAlign v : {VAlign::Top, VAlign::Middle, VAlign::Bottom}) {
      SCOPED_TRACE(std::to_string(int(h)) + "," + std::to_string(int(v)));
      const Ink ink = inkOf(engine.layout("Hello", style(60, h, v), kW, kH));
      ASSERT_FALSE(ink.empty());
      const int spareX = kW - (ink.right - ink.left), spareY = kH - (ink.bottom - ink.top);
      // Side bearings keep ink a few pixels inside a line's advance; the line's height holds room
      // for accents above and descenders below.
      EXPECT_NEAR(ink.left, (std::array{0, spareX / 2, spareX})[int(h)], 8);
      EXPECT_NEAR(ink.top, (std::array{0, spareY / 2, spareY})[int(v)], v == VAlign::Middle ? 12 : 25);
      EXPECT_GE(ink.left, 0);
      EXPECT_LE(ink.right, kW);
    }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextLayoutTest, LongLinesWrapInsideTheirBoxEnglishAtSpacesThaiBetweenWords) {
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& c :
       {Case{"English", "The quick brown fox jumps over the lazy dog and runs far away into the green woods"},
        Case{"Thai", "ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำในประโยคเดียวกัน"}}) {
    SCOPED_TRACE(c.what);
    TextStyle s = style(40, HAlign::Left, VAlign::Top);
    s.overflow = Overflow::Clip;
    const TextBlock& one = engine.layout(
        c.text,
        [&] {
          auto n = s;
          n.wrap = false;
          return n;
        }(),
        5000, 400);
    ASSERT_EQ(one.lines, 1);
    const int singleWidth = inkOf(one).right;
    ASSERT_GT(singleWidth, 900);
    const TextBlock& wrapped = engine.layout(c.text, s, 400, 1000);
    const Ink ink = inkOf(wrapped);
    EXPECT_GE(wrapped.lines, singleWidth / 400 + 1);
    EXPECT_EQ(wrapped.size, 40);
    EXPECT_GE(ink.left, -3);  // a Thai vowel may reach a little past its advance
    EXPECT_LE(ink.right, 400);
    EXPECT_GT(ink.right, 250) << "lines are filled before they break";
  }
}

TEST_F(TextLayoutTest, TextTooBigShrinksToFitOrIsClippedAtItsSize) {
  const std::string text = "A rather long caption for a small box";
  TextStyle s = style(80);
  const TextBlock& shrunk = engine.layout(text, s, 300, 120);
  EXPECT_LT(shrunk.size, 80);
  EXPECT_FALSE(shrunk.clip);
  const Ink ink = inkOf(shrunk);
  EXPECT_GE(ink.left, 0);
  EXPECT_LE(ink.right, 300);
  EXPECT_GE(ink.top, 0);
  EXPECT_LE(ink.bottom, 120);
  s.overflow = Overflow::Clip;
  const TextBlock& clipped = engine.layout(text, s, 300, 120);
  EXPECT_EQ(clipped.size, 80);
  EXPECT_TRUE(clipped.clip);
}

TEST_F(TextLayoutTest, RightToLeftWordsStartAtTheRightAndKeepAnEnglishWordLeftToRight) {
  FontSet fonts;
  const std::vector<FT_Face>& chain = fonts.chain(Weight::Regular);
  ASSERT_GE(chain.size(), 3u);
  fonts.useSize(chain[1], 40);
  fonts.useSize(chain[2], 40);
  fonts.useSize(chain[0], 40);
  auto xOfCluster = [](const ShapedLine& line, std::uint32_t cluster) {
    for (const ShapedGlyph& g : line.glyphs)
      if (g.cluster == cluster) return g.x;
    ADD_FAILURE() << "no glyph for character " << cluster;
    return 0L;
  };
  const std::u32string arabic = U"مرحبا";
  const ShapedLine a = shapeLine(arabic, std::vector<FT_Face>(arabic.size(), chain[1]), true, fonts);
  for (std::uint32_t i = 1; i < arabic.size(); ++i) EXPECT_GT(xOfCluster(a, 0), xOfCluster(a, i));
  // "שלום cat עולם": the Hebrew runs right to left, "cat" inside it left to right.
  const std::u32string mixed = U"שלום cat עולם";
  std::vector<FT_Face> faces(mixed.size(), chain[2]);
  for (std::size_t i = 4; i < 9; ++i) faces[i] = chain[0];
  const ShapedLine m = shapeLine(mixed, faces, true, fonts);
  EXPECT_GT(xOfCluster(m, 0), xOfCluster(m, 5));                                             // ש right of "cat"
  EXPECT_LT(xOfCluster(m, 5), xOfCluster(m, 6));                                             // c left of a
  EXPECT_LT(xOfCluster(m, 6), xOfCluster(m, 7));                                             // a left of t
  EXPECT_GT(xOfCluster(m, 5), xOfCluster(m, static_cast<std::uint32_t>(mixed.size() - 1)));  // the last word leftmost
}

std::vector<unsigned> glyphIndices(const ShapedLine& line) {
  std::vector<unsigned> indices;
  for (const ShapedGlyph& g : line.glyphs) indices.push_back(g.index);
  return indices;
}

// Each piece of a line is shaped as its script, with the rest of the line as context: Devanagari
// after digits and a bracket reorders its vowel sign and forms its conjunct as it does alone, an
// Arabic word split between two faces still joins, and brackets in right-to-left text mirror.
TEST_F(TextLayoutTest, EachPieceOfALineIsShapedInItsScriptWithTheLineAsContext) {
  FontSet fonts;
  const std::vector<FT_Face>& regular = fonts.chain(Weight::Regular);
  const std::vector<FT_Face>& bold = fonts.chain(Weight::Bold);
  ASSERT_GE(regular.size(), 4u);
  ASSERT_GE(bold.size(), 2u);
  const FT_Face arabic = regular[1], devanagari = regular[3], boldArabic = bold[1];
  for (FT_Face face : {arabic, devanagari, boldArabic}) fonts.useSize(face, 40);
  auto oneFace = [&](std::u32string_view text, FT_Face face, bool rtl) {
    return shapeLine(text, std::vector<FT_Face>(text.size(), face), rtl, fonts);
  };

  const std::u32string hindi = U"हिन्दी";
  const ShapedLine alone = oneFace(hindi, devanagari, false),
                   inLine = oneFace(U"12 (" + hindi + U")", devanagari, false);
  ASSERT_LT(alone.glyphs.size(), hindi.size()) << "the conjunct and the vowel signs are not shaped";
  ASSERT_EQ(inLine.glyphs.size(), alone.glyphs.size() + 5);
  const std::vector<unsigned> all = glyphIndices(inLine);
  EXPECT_EQ(std::vector<unsigned>(all.begin() + 4, all.end() - 1), glyphIndices(alone));

  // قطة: ق and ط from the regular face, ة from the bold one, which must still take its final form.
  const std::u32string cat = U"قطة";
  const ShapedLine split = shapeLine(cat, std::vector<FT_Face>{arabic, arabic, boldArabic}, true, fonts);
  ASSERT_EQ(split.glyphs.size(), 3u);
  EXPECT_EQ(split.glyphs.front().face, boldArabic);  // the word's end is drawn leftmost
  EXPECT_EQ(split.glyphs.front().index, oneFace(cat, boldArabic, true).glyphs.front().index);
  EXPECT_NE(split.glyphs.front().index, oneFace(U"ة", boldArabic, true).glyphs.front().index);
  EXPECT_EQ(split.glyphs[1].index, oneFace(cat, arabic, true).glyphs[1].index);

  // «قطة» right to left: the leftmost glyph is the closing guillemet, drawn as an opening one.
  const FT_UInt opening = FT_Get_Char_Index(arabic, U'«'), closing = FT_Get_Char_Index(arabic, U'»');
  ASSERT_NE(opening, 0u);
  ASSERT_NE(closing, 0u);
  const ShapedLine quoted = oneFace(U"«" + cat + U"»", arabic, true);
  ASSERT_EQ(quoted.glyphs.size(), 5u);
  EXPECT_EQ(quoted.glyphs.front().cluster, 4u);
  EXPECT_EQ(quoted.glyphs.front().index, opening);
  EXPECT_EQ(quoted.glyphs.back().index, closing);
  EXPECT_EQ(oneFace(U"«123»", arabic, false).glyphs.front().index, opening);
}

// A face's shaping font is kept while its size changes: advances follow the size in use, and a
// size shaped again gives what it gave before.
TEST_F(TextLayoutTest, ShapingFollowsTheSizeInUseOfEachFace) {
  FontSet fonts;
  const FT_Face latin = fonts.chain(Weight::Regular).front();
  const std::u32string text = U"AVATAR Wave";
  const std::vector<FT_Face> faces(text.size(), latin);
  auto widthAt = [&](int size) {
    fonts.useSize(latin, size);
    return shapeLine(text, faces, false, fonts).width;
  };
  const long small = widthAt(40), large = widthAt(80), again = widthAt(40);
  EXPECT_EQ(again, small);
  EXPECT_NEAR(static_cast<double>(large), 2.0 * small, 2.0 * text.size());  // rounding of each advance
  EXPECT_GT(small, 40 * 64 * 3);
}

TEST_F(TextLayoutTest, OneLabelMixesLatinCjkAndArabicEachFromItsFont) {
  const TextStyle s = style(40);
  const std::set<const GlyphImage*> mixed = imagesOf(engine.layout("Cat 猫 قطة", s, 1000, 200));
  for (const char* word : {"Cat", "猫", "قطة"}) {
    SCOPED_TRACE(word);
    const std::set<const GlyphImage*> alone = imagesOf(engine.layout(word, s, 1000, 200));
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(std::includes(mixed.begin(), mixed.end(), alone.begin(), alone.end()));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextLayoutTest, InvalidUtf8DrawsTheReplacementCharacterForEachBadSequence) {
  const TextStyle s = style(40);
  const std::set<const GlyphImage*> replacement = imagesOf(engine.layout("\xEF\xBF\xBD", s, 1000, 200));
  ASSERT_EQ(replacement.size(), 1u);
  for (const char* bad : {"\xFF", "ab\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF"})
    EXPECT_TRUE(imagesOf(engine.layout(bad, s, 1000, 200)).contains(*replacement.begin())) << bad;
  // Control characters draw nothing.
  EXPECT_EQ(imagesOf(engine.layout(std::string("a\0\x01"
                                               "b",
                                               4),
                                   s, 1000, 200)),
            imagesOf(engine.layout("ab", s, 1000, 200)));
  EXPECT_EQ(decodeUtf8("a\xE2\x82z\xF0\x9F\x98\x80"), std::u32string(U"a\uFFFDz\U0001F600"));
  EXPECT_EQ(decodeUtf8("\xE0\x80\x80"), std::u32string(U"\uFFFD\uFFFD\uFFFD"));  // overlong: no lead can take it
  EXPECT_TRUE(errors.empty());
}

TEST_F(TextLayoutTest, AFontThatDoesNotLoadIsOneErrorLineAndTheDefaultFontDraws) {
  testing::WriteFile(dir / "broken.ttf", "not a font at all");
  TextStyle s = style(40);
  const std::set<const GlyphImage*> plain = imagesOf(engine.layout("Hello", s, 600, 200));
  for (const char* name : {"fonts/broken", "fonts/none"}) {
    s.font = name;
    EXPECT_EQ(imagesOf(engine.layout("Hello", s, 600, 200)), plain);
    EXPECT_EQ(imagesOf(engine.layout("Hello again", s, 600, 200)).size(), 8u);  // H e l o a g i n
  }
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("cannot load the font fonts/broken: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("; the default font is used"), std::string::npos);
  EXPECT_EQ(errors[1], "cannot load the font fonts/none: no such font file; the default font is used");
}

TEST_F(TextLayoutTest, AScriptNoFontDrawsIsReportedOnceAndDrawnAsBoxes) {
  const TextBlock& block = engine.layout("ཀ ཁ", style(40), 600, 200);
  EXPECT_EQ(block.glyphs.size(), 2u);
  engine.layout("ཀཁག", style(30), 600, 200);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "no font draws the script Tibt (U+0F40): its characters are drawn as boxes");
}

}  // namespace
}  // namespace fc::host::text
