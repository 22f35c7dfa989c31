// Text layout with cached blocks and glyphs, font choice per character (see text_engine.h).
#include "host/text/text_engine.h"

#include <hb.h>
#include <unicode/uchar.h>

#include <cstdio>

#include "host/text/text_layout.h"
#include "host/text/utf8.h"

namespace fc::host::text {
namespace {

// Past these, both caches start again: a label whose text changes every frame cannot grow them
// without bound.
constexpr std::size_t kMaxBlocks = 4096, kMaxGlyphs = 16384;

// Tabs become spaces and every line ending one line feed; other control characters draw nothing.
std::u32string cleaned(std::u32string chars) {
  std::u32string out;
  out.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    // A carriage return before a line feed becomes a zero placeholder and the line feed stays, so
    // "a\r\nb" ends as "a\nb"; a lone one becomes a line feed itself.
    if (c == U'\t')
      out.push_back(U' ');
    else if (c == U'\r')
      out.push_back(i + 1 < chars.size() && chars[i + 1] == U'\n' ? U'\0' : U'\n');
    else if (c == U'\n' || u_charType(static_cast<UChar32>(c)) != U_CONTROL_CHAR)
      out.push_back(c);
  }
  std::erase(out, U'\0');
  return out;
}

// Marks, joiners, spaces and punctuation stay in their neighbour's face when it has them, so a
// run is not split where a script does not change.
bool followsNeighbour(char32_t c) {
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
}

// Characters that need no glyph, so a font lacking them is not worth an error line.
bool drawsNothing(char32_t c) {
  return u_isUWhiteSpace(static_cast<UChar32>(c)) ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Every input that changes the layout must be in the key, or two styles would share one block. The
// commas keep numbers apart: 12 by 3 gives "12,3" and 1 by 23 gives "1,23".
std::string key(std::string_view text, const TextStyle& s, int width, int height) {
  std::string k(text);
  k += '\0';
  k += std::to_string(s.size) + ',' + std::to_string(int(s.weight)) + ',' + std::to_string(int(s.align)) + ',' +
       std::to_string(int(s.verticalAlign)) + ',' + std::to_string(s.wrap) + ',' + std::to_string(int(s.overflow)) +
       ',' + std::to_string(width) + ',' + std::to_string(height) + ',' + s.font;
  return k;
}

}  // namespace

TextEngine::TextEngine(FontFinder findFont, Reporter reportError)
    : findFont_(std::move(findFont)), report_(std::move(reportError)) {
  // Uses the member report_, since the parameter has been moved from; the reporter must therefore
  // be ready to be called during construction.
  for (const std::string& family : fonts_.missingFamilies())
    report_("the font family " + family + " is not installed (Debian's fonts-noto-core and fonts-noto-cjk)");
}

const TextBlock& TextEngine::layout(std::string_view utf8, const TextStyle& style, int width, int height) {
  std::string k = key(utf8, style, width, height);
  if (auto it = blocks_.find(k); it != blocks_.end()) return it->second;
  // Both caches go together because the blocks' glyphs point at images held in glyphs_. A hit
  // returns before this test, so only new text can empty them, which ends the life of blocks
  // returned earlier.
  if (blocks_.size() >= kMaxBlocks || glyphs_.size() >= kMaxGlyphs) {
    blocks_.clear();
    glyphs_.clear();
  }
  TextBlock block;
  const std::u32string chars = cleaned(decodeUtf8(utf8));
  const std::vector<FT_Face> chain = chainFor(style);
  // Empty text or a box without area is cached as a block with no glyphs; facesFor also relies on
  // the chain not being empty.
  if (!chars.empty() && !chain.empty() && width > 0 && height > 0)
    block = arrange(chars, facesFor(chars, chain), chain.front(), style, width, height, fonts_, glyphs_, breaker_);
  return blocks_.emplace(std::move(k), std::move(block)).first->second;
}

std::vector<FT_Face> TextEngine::chainFor(const TextStyle& style) {
  std::vector<FT_Face> chain;
  if (!style.font.empty()) {
    const std::optional<std::filesystem::path> file = findFont_(style.font);
    // Stays as the reason when findFont_ returns no path, since fileFace is then not called.
    std::string why = "no such font file";
    FT_Face face = file ? fonts_.fileFace(*file, why) : nullptr;
    if (face)
      chain.push_back(face);
    else if (reported_.insert("font " + style.font).second)
      report_("cannot load the font " + style.font + ": " + why + "; the default font is used");
  }
  // The pinned faces follow the named font even when it loads, so characters it lacks fall through
  // to them.
  const std::vector<FT_Face>& pinned = fonts_.chain(style.weight);
  chain.insert(chain.end(), pinned.begin(), pinned.end());
  return chain;
}

std::vector<FT_Face> TextEngine::facesFor(const std::u32string& chars, const std::vector<FT_Face>& chain) {
  std::vector<FT_Face> faces(chars.size(), chain.front());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    // Tests the previous character's face before the chain: a comma after a word drawn in a
    // fallback face stays there even if an earlier face has a comma.
    if (i > 0 && followsNeighbour(c) && FT_Get_Char_Index(faces[i - 1], c) != 0) {
      faces[i] = faces[i - 1];
      continue;
    }
    bool found = false;
    for (FT_Face face : chain)
      if (FT_Get_Char_Index(face, c) != 0) {
        faces[i] = face;
        found = true;
        break;
      }
    // An invisible character found in no face keeps the chain's first one, unreported.
    if (found || drawsNothing(c)) continue;
    // The missing-glyph box comes from the previous character's face, which avoids cutting the run
    // here.
    if (i > 0) faces[i] = faces[i - 1];
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(hb_unicode_script(hb_unicode_funcs_get_default(), c)), tag);
    // The set also holds font names; the prefixes "font " and "script " keep the two kinds apart.
    // insert tells whether the script is new, so later characters of it add no line.
    if (reported_.insert(std::string("script ") + tag).second) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      report_(std::string("no font draws the script ") + tag + " (" + code + "): its characters are drawn as boxes");
    }
  }
  return faces;
}

}  // namespace fc::host::text
