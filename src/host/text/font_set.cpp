// The pinned font families and font files (see font_set.h).
#include "host/text/font_set.h"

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

}  // namespace

FontSet::FontSet() {
  if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
  const auto files = LocatePinnedFonts(kFamilies);
  for (Weight weight : {Weight::Regular, Weight::Bold})
    for (std::size_t i = 0; i < kFamilies.size(); ++i)
      if (FT_Face face = openPinned(files[weight == Weight::Bold][i]))
        chains_[weight == Weight::Bold].push_back(face);
      else if (weight == Weight::Regular)
        missing_.push_back(kFamilies[i]);
}

FontSet::~FontSet() {
  for (auto& [face, shaping] : shaping_) hb_font_destroy(shaping.font);
  for (FT_Face face : owned_) FT_Done_Face(face);
  FT_Done_FreeType(library_);
}

FT_Face FontSet::openPinned(const FontFile& file) {
  FT_Face face = nullptr;
  if (file.path.empty() || FT_New_Face(library_, file.path.c_str(), file.index, &face) != 0) return nullptr;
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
