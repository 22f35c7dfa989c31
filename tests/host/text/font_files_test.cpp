// The web build's fixed table of font files names the files fontconfig finds on this machine,
// so the page draws with the faces the desktop does; a family missing from both is absent.
#include "host/text/font_files.h"

#include <gtest/gtest.h>

#include <array>

namespace fc::host::text {
namespace {

TEST(FontFilesTest, TheWebTableNamesWhatFontconfigFinds) {
  constexpr std::array<const char*, 9> families{
      "Noto Sans",        "Noto Sans Arabic",  "Noto Sans Hebrew",   "Noto Sans Devanagari", "Noto Sans Thai",
      "Noto Sans CJK SC", "Noto Sans Symbols", "Noto Sans Symbols2", "No Such Family"};
  const auto found = LocatePinnedFonts(families);
  const auto table = TablePinnedFonts(families);
  for (int weight : {0, 1}) {
    ASSERT_EQ(found[weight].size(), families.size());
    ASSERT_EQ(table[weight].size(), families.size());
    for (std::size_t i = 0; i < families.size(); ++i) {
      EXPECT_EQ(table[weight][i].path, found[weight][i].path) << families[i] << " weight " << weight;
      EXPECT_EQ(table[weight][i].index, found[weight][i].index) << families[i] << " weight " << weight;
    }
  }
  EXPECT_FALSE(table[0][0].path.empty()) << "Noto Sans is installed by scripts/setup.sh";
  EXPECT_TRUE(table[0].back().path.empty());
}

}  // namespace
}  // namespace fc::host::text
