// Line shaping: FriBiDi's levels cut the line into runs in visual order, each run is cut again
// where the script or the face changes, and HarfBuzz shapes every piece with the face's kept
// font (see shaper.h).
#include "host/text/shaper.h"

#include <fribidi.h>
#include <hb-ft.h>

#include <algorithm>
#include <array>
#include <memory>

namespace fc::host::text {
namespace {

struct Run {
  std::size_t begin = 0, end = 0;  // characters of the line
  FriBidiLevel level = 0;          // odd for right to left
  bool rtl() const { return FRIBIDI_LEVEL_IS_RTL(level) != 0; }
};

// FriBiDi's embedding levels of the line, the trailing white space at the paragraph's level (rule
// L1), as runs of one level in the line's order. Empty when FriBiDi fails.
std::vector<Run> levelRuns(std::u32string_view text, bool rtl) {
  static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  fribidi_get_bidi_types(chars, length, types.data());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  FriBidiParType direction = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0)
    return {};
  for (std::size_t i = text.size(); i > 0 && FRIBIDI_IS_EXPLICIT_OR_BN_OR_WS(types[i - 1]); --i)
    levels[i - 1] = FRIBIDI_DIR_TO_LEVEL(direction);
  std::vector<Run> runs;
  for (std::size_t begin = 0, end = 0; begin < text.size(); begin = end) {
    while (end < text.size() && levels[end] == levels[begin]) ++end;
    runs.push_back({begin, end, levels[begin]});
  }
  return runs;
}

// The runs in visual order (rule L2): from the highest level down to 1, every stretch of runs at
// that level or above reverses.
void reorder(std::vector<Run>& runs) {
  const auto atOrAbove = [](FriBidiLevel level) { return [level](const Run& r) { return r.level >= level; }; };
  FriBidiLevel highest = 0;
  for (const Run& r : runs) highest = std::max(highest, r.level);
  for (FriBidiLevel level = highest; level > 0; --level)
    for (auto first = runs.begin(); (first = std::find_if(first, runs.end(), atOrAbove(level))) != runs.end();) {
      const auto last = std::find_if_not(first, runs.end(), atOrAbove(level));
      std::reverse(first, last);
      first = last;
    }
}

// Brackets whose two halves take one script: each opening one, then its closing one.
constexpr std::array<char32_t, 34> kPairedBrackets{
    0x0028, 0x0029, 0x003c, 0x003e, 0x005b, 0x005d, 0x007b, 0x007d, 0x00ab, 0x00bb, 0x2018, 0x2019,
    0x201c, 0x201d, 0x2039, 0x203a, 0x3008, 0x3009, 0x300a, 0x300b, 0x300c, 0x300d, 0x300e, 0x300f,
    0x3010, 0x3011, 0x3014, 0x3015, 0x3016, 0x3017, 0x3018, 0x3019, 0x301a, 0x301b};

int bracketIndex(char32_t c) {
  const auto* it = std::lower_bound(kPairedBrackets.begin(), kPairedBrackets.end(), c);
  return it != kPairedBrackets.end() && *it == c ? static_cast<int>(it - kPairedBrackets.begin()) : -1;
}

bool isNeutral(hb_script_t script) { return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED; }

// Each character's script for shaping. Common and inherited characters (spaces, punctuation,
// marks) take the script before them, a closing bracket that of its opening one; those at the
// start of the line take the script after them.
std::vector<hb_script_t> resolvedScripts(std::u32string_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(text.size());
  struct Opening {
    int bracket;
    hb_script_t script;
  };
  std::vector<Opening> open;
  hb_script_t last = HB_SCRIPT_INVALID;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t own = hb_unicode_script(unicode, text[i]);
    scripts[i] = own;
    if (i == 0 || !isNeutral(own)) {
      last = own;
      continue;
    }
    scripts[i] = last;
    const int bracket = own == HB_SCRIPT_COMMON ? bracketIndex(text[i]) : -1;
    if (bracket < 0) continue;
    if (bracket % 2 == 0) {
      open.push_back({bracket, last});
      continue;
    }
    while (!open.empty() && open.back().bracket != bracket - 1) open.pop_back();
    if (!open.empty()) scripts[i] = last = open.back().script;
  }
  for (std::size_t i = text.size() - 1; i-- > 0;)
    if (isNeutral(scripts[i])) scripts[i] = scripts[i + 1];
  return scripts;
}

// The run cut where the face or the script changes, the pieces in visual order.
std::vector<Run> pieces(const Run& run, std::span<const FT_Face> faces, const std::vector<hb_script_t>& scripts) {
  std::vector<Run> out;
  for (std::size_t begin = run.begin, end = run.begin; begin < run.end; begin = end) {
    while (end < run.end && faces[end] == faces[begin] && scripts[end] == scripts[begin]) ++end;
    out.push_back({begin, end, run.level});
  }
  if (run.rtl()) std::reverse(out.begin(), out.end());
  return out;
}

// Appends the piece's glyphs, shaped with the line around it as context.
void shapePiece(std::u32string_view text, const Run& piece, FT_Face face, hb_script_t script, FontSet& fonts,
                hb_buffer_t* buffer, ShapedLine& line) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(piece.begin), static_cast<int>(piece.end - piece.begin));
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  hb_buffer_set_direction(buffer, piece.rtl() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_shape(fonts.shapingFont(face), buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  for (unsigned i = 0; i < count; ++i) {
    const hb_glyph_position_t& p = positions[i];
    line.glyphs.push_back(
        {face, infos[i].codepoint, line.width + p.x_offset, p.y_offset, p.x_advance, infos[i].cluster});
    line.width += p.x_advance;
  }
}

}  // namespace

ShapedLine shapeLine(std::u32string_view text, std::span<const FT_Face> faces, bool rtl, FontSet& fonts) {
  ShapedLine line;
  if (text.empty()) return line;
  const std::vector<hb_script_t> scripts = resolvedScripts(text);
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), &hb_buffer_destroy);
  line.glyphs.reserve(text.size());
  std::vector<Run> runs = levelRuns(text, rtl);
  reorder(runs);
  for (const Run& run : runs)
    for (const Run& piece : pieces(run, faces, scripts))
      shapePiece(text, piece, faces[piece.begin], scripts[piece.begin], fonts, buffer.get(), line);
  return line;
}

}  // namespace fc::host::text
