// The pinned families' files from a fixed table (font_files.h), for the web build: the files of
// Debian's fonts-noto-core and fonts-noto-cjk, at the paths fontconfig finds them on a desktop,
// so both builds draw with the same faces. The page carries the files at these paths; a family
// whose file is absent is left out, as a desktop without it would.
#include <sys/stat.h>

#include <string_view>

#include "host/text/font_files.h"

namespace fc::host::text {
namespace {

struct TableEntry {
  std::string_view family, regular, bold;
  int index;
};

// Symbols2 has no bold: fontconfig gives its regular file for both weights.
constexpr TableEntry kTable[] = {
    {"Noto Sans", "truetype/noto/NotoSans-Regular.ttf", "truetype/noto/NotoSans-Bold.ttf", 0},
    {"Noto Sans Arabic", "truetype/noto/NotoSansArabic-Regular.ttf", "truetype/noto/NotoSansArabic-Bold.ttf", 0},
    {"Noto Sans Hebrew", "truetype/noto/NotoSansHebrew-Regular.ttf", "truetype/noto/NotoSansHebrew-Bold.ttf", 0},
    {"Noto Sans Devanagari", "truetype/noto/NotoSansDevanagari-Regular.ttf",
     "truetype/noto/NotoSansDevanagari-Bold.ttf", 0},
    {"Noto Sans Thai", "truetype/noto/NotoSansThai-Regular.ttf", "truetype/noto/NotoSansThai-Bold.ttf", 0},
    {"Noto Sans CJK SC", "opentype/noto/NotoSansCJK-Regular.ttc", "opentype/noto/NotoSansCJK-Bold.ttc", 2},
    {"Noto Sans Symbols", "truetype/noto/NotoSansSymbols-Regular.ttf", "truetype/noto/NotoSansSymbols-Bold.ttf", 0},
    {"Noto Sans Symbols2", "truetype/noto/NotoSansSymbols2-Regular.ttf", "truetype/noto/NotoSansSymbols2-Regular.ttf",
     0},
};

constexpr std::string_view kFontRoot = "/usr/share/fonts/";

FontFile present(std::string_view relative, int index) {
  std::string path = std::string(kFontRoot) + std::string(relative);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {std::move(path), index};
}

}  // namespace

std::array<std::vector<FontFile>, 2> TablePinnedFonts(std::span<const char* const> families) {
  std::array<std::vector<FontFile>, 2> files;
  for (const char* family : families) {
    const TableEntry* entry = nullptr;
    for (const TableEntry& e : kTable)
      if (e.family == family) entry = &e;
    files[0].push_back(entry ? present(entry->regular, entry->index) : FontFile{});
    files[1].push_back(entry ? present(entry->bold, entry->index) : FontFile{});
  }
  return files;
}

}  // namespace fc::host::text
