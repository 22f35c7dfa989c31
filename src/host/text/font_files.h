#pragma once
// Where the pinned font families' files are. The desktop build asks fontconfig
// (font_files_fontconfig.cpp); the web build has no fontconfig and reads a fixed table of
// Debian's Noto files (font_files_table.cpp, font_files_web.cpp), which its page carries at the
// same paths. A test holds the table to what fontconfig finds.
#include <array>
#include <span>
#include <string>
#include <vector>

namespace fc::host::text {

enum class Weight { Regular, Bold };

struct FontFile {
  std::string path;  // empty: the family is not installed at that weight
  int index = 0;     // the face within a collection file
};

// The file of exactly each of `families` at both weights ([0] regular, [1] bold), in their order.
// A family that would only be met by a substitute is left empty, so the drawn pixels never
// depend on what else is installed.
std::array<std::vector<FontFile>, 2> LocatePinnedFonts(std::span<const char* const> families);

// The same from the fixed table: a file is given only when it is there.
std::array<std::vector<FontFile>, 2> TablePinnedFonts(std::span<const char* const> families);

}  // namespace fc::host::text
