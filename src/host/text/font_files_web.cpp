// The web build's pinned font files (font_files.h): the fixed table, as there is no fontconfig.
#include "host/text/font_files.h"

namespace fc::host::text {

std::array<std::vector<FontFile>, 2> LocatePinnedFonts(std::span<const char* const> families) {
  return TablePinnedFonts(families);
}

}  // namespace fc::host::text
