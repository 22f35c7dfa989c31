#pragma once
// The fonts labels are drawn with. Stands in for a phone's system fonts: Debian's Noto families,
// pinned by name and found through fontconfig or a fixed table (font_files.h), so two machines with the same packages
// draw the same pixels; they are tried in a fixed order for each character. A font file of the assets may go in front
// of them. Limits: regular and bold only, no italics, no colour fonts; a family that is not installed is left out
// (missingFamilies() names it). Depends on FreeType and HarfBuzz (each face's shaping font).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/text/font_files.h"

struct hb_font_t;

namespace fc::host::text {

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The pinned faces of a weight, in the order they are tried.
  const std::vector<FT_Face>& chain(Weight weight) const { return chains_[weight == Weight::Bold]; }
  const std::vector<std::string>& missingFamilies() const { return missing_; }

  // A font file's first face, opened once per path; null when it does not load, with why.
  FT_Face fileFace(const std::filesystem::path& file, std::string& why);

  // Makes `pixels` the face's size (an em of that many pixels), kept per face and size.
  void useSize(FT_Face face, int pixels);

  // HarfBuzz's font of the face, made at its first use and kept with the face, so its tables and
  // shaping plans are read once; scaled to the face's active size.
  hb_font_t* shapingFont(FT_Face face);

 private:
  FT_Face openPinned(const FontFile& file);

  FT_Library library_ = nullptr;
  std::vector<FT_Face> chains_[2];
  std::vector<std::string> missing_;
  std::map<std::filesystem::path, std::pair<FT_Face, std::string>> files_;
  std::map<std::pair<FT_Face, int>, FT_Size> sizes_;
  struct Shaping {
    hb_font_t* font = nullptr;
    FT_Size scaledFor = nullptr;  // the size its scale was taken from
  };
  std::map<FT_Face, Shaping> shaping_;
  std::vector<FT_Face> owned_;
};

}  // namespace fc::host::text
