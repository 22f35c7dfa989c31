// The pinned families' files as fontconfig finds them (font_files.h). The look-ups use a
// configuration of their own, let go once they are done: fontconfig's shared default one is
// never freed, and some of it leaks.
#include <fontconfig/fontconfig.h>

#include "host/text/font_files.h"

namespace fc::host::text {
namespace {

FontFile locate(FcConfig* config, const char* family, Weight weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight == Weight::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  FontFile found;
  FcChar8 *name = nullptr, *file = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
      std::string(family) == reinterpret_cast<char*>(name) &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    found.path = reinterpret_cast<char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
  }
  if (match) FcPatternDestroy(match);
  return found;
}

}  // namespace

std::array<std::vector<FontFile>, 2> LocatePinnedFonts(std::span<const char* const> families) {
  std::array<std::vector<FontFile>, 2> files;
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (Weight weight : {Weight::Regular, Weight::Bold})
    for (const char* family : families) files[weight == Weight::Bold].push_back(locate(config, family, weight));
  if (config) FcConfigDestroy(config);
  return files;
}

}  // namespace fc::host::text
