// The pinned font families and font files (see font_set.h).
#include "host/text/font_set.h"

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include FT_SIZES_H

#include <array>
#include <stdexcept>

namespace fc::host::text {
namespace {

// Tried in this order for each character: Latin, Greek, Cyrillic and Vietnamese first, then the
// scripts of the app's twenty languages, then symbols. The CJK face holds Han, kana and Hangul.
constexpr std::array<const char*, 8> kFamilies{
    "Noto Sans",      "Noto Sans Arabic", "Noto Sans Hebrew",  "Noto Sans Devanagari",
    "Noto Sans Thai", "Noto Sans CJK SC", "Noto Sans Symbols", "Noto Sans Symbols2"};

// The file and face index of exactly `family` at `weight`; empty when fontconfig would only offer
// a substitute, which would make the drawn pixels depend on what else is installed.
std::pair<std::string, int> locate(FcConfig* config, const std::string& family, Weight weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight == Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::pair<std::string, int> found{"", 0};
  FcChar8 *name = nullptr, *file = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
      family == reinterpret_cast<char*>(name) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found.first = reinterpret_cast<char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.second);
  }
  if (match) FcPatternDestroy(match);
  return found;
}

}  // namespace

// The look-ups use a configuration of their own, let go once they are done: fontconfig's shared
// default one is never freed, and some of it leaks.
FontSet::FontSet() {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (Weight weight : {Weight::Regular, Weight::Bold})
    for (const char* family : kFamilies)
      if (FT_Face face = openPinned(config, family, weight))
        chains_[weight == Weight::Bold].push_back(face);
      else if (weight == Weight::Regular)
        missing_.push_back(family);
  if (config) FcConfigDestroy(config);
}

FontSet::~FontSet() {
  for (auto& [face, shaping] : shaping_) hb_font_destroy(shaping.font);
  for (FT_Face face : owned_) FT_Done_Face(face);
  FT_Done_FreeType(library_);
}

FT_Face FontSet::openPinned(FcConfig* config, const std::string& family, Weight weight) {
  auto [file, index] = locate(config, family, weight);
  FT_Face face = nullptr;
  if (file.empty() || FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
  owned_.push_back(face);
  return face;
}

FT_Face FontSet::fileFace(const std::filesystem::path& file, std::string& why) {
  auto it = files_.find(file);
  if (it == files_.end()) {
    FT_Face face = nullptr;
    std::string error;
    if (FT_Error e = FT_New_Face(library_, file.c_str(), 0, &face); e != 0) {
      const char* text = FT_Error_String(e);
      error = text ? text : "FreeType error " + std::to_string(e);
      face = nullptr;
    } else if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      face = nullptr;
      error = "not a scalable font";
    } else {
      owned_.push_back(face);
    }
    it = files_.emplace(file, std::pair{face, error}).first;
  }
  why = it->second.second;
  return it->second.first;
}

void FontSet::useSize(FT_Face face, int pixels) {
  auto [it, made] = sizes_.try_emplace({face, pixels}, nullptr);
  if (made) {
    FT_New_Size(face, &it->second);
    FT_Activate_Size(it->second);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  } else {
    FT_Activate_Size(it->second);
  }
}

// Unhinted, as the glyphs are rendered. HarfBuzz takes a face's scale when its font is made or
// told that the size changed, and keeps advances until then.
hb_font_t* FontSet::shapingFont(FT_Face face) {
  Shaping& shaping = shaping_[face];
  if (!shaping.font) {
    shaping.font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(shaping.font, FT_LOAD_NO_HINTING);
  } else if (shaping.scaledFor != face->size) {
    hb_ft_font_changed(shaping.font);
  }
  shaping.scaledFor = face->size;
  return shaping.font;
}

}  // namespace fc::host::text
