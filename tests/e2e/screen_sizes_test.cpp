// The card scene on phones and tablets of other sizes than the 1080x1920 its controls are laid
// out for: the whole layout is scaled by one factor and centred, so every button of the bar is
// on the screen, a press where it is drawn fires it, and the word at the top is read whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/dump_json.h"
#include "support/flashcards_command.h"
#include "support/ocr.h"
#include "support/test_host.h"

namespace fc {
namespace {

struct Screen {
  int width, height;
  // A point of the 1080x1920 design on this screen: one scale, the layout centred.
  double scale() const { return std::min(width / 1080.0, height / 1920.0); }
  int x(double designX) const { return int(designX * scale() + (width - 1080 * scale()) / 2); }
  int y(double designY) const { return int(designY * scale() + (height - 1920 * scale()) / 2); }
};

TEST(ScreenSizes, TheCardScenesBarAndWordAreWholeAndItsButtonsAnswerWhereTheyAreDrawn) {
  for (const Screen& s : {Screen{720, 1280}, Screen{1536, 2048}, Screen{1080, 2340}}) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    SCOPED_TRACE(size);
    testing::TempDir dir;
    // "More" (design rectangle 820, 30, 220, 220) is pressed where it is drawn: its panel opens.
    testing::WriteFile(dir / "session.txt", "wait 2\nfound catTarget\nwait 2\nframe shown.png\npress " +
                                                std::to_string(s.x(930)) + " " + std::to_string(s.y(140)) +
                                                "\nwait 1\nrelease\nwait 1\ndump pressed.json\n");
    const testing::CommandOutcome o = testing::RunFlashcards(dir, "run session.txt --scene Cards --screen " + size);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    const host::RgbImage frame = host::readPngFile(dir / "shown.png");
    ASSERT_EQ(frame.width, s.width);
    // Each button of the bar shows its colour beside its icon, inside the screen.
    for (double left : {40, 300, 560, 820}) {
      const int x = s.x(left + 12), y = s.y(140);
      ASSERT_TRUE(x >= 0 && x < s.width && y >= 0 && y < s.height) << left;
      const std::uint8_t* p = frame.at(x, s.height - 1 - y);
      EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{58, 95, 138})) << "the button at " << left;
    }
    // The word's label (design 160, 1640, 760, 180), read back from where it is drawn.
    const int wx = s.x(160), wy = s.height - s.y(1640 + 180), ww = int(760 * s.scale()), wh = int(180 * s.scale());
    ASSERT_TRUE(wx >= 0 && wy >= 0 && wx + ww <= s.width && wy + wh <= s.height);
    host::RgbImage word(ww, wh);
    for (int y = 0; y < wh; ++y)
      for (int x = 0; x < ww; ++x)
        for (int c = 0; c < 3; ++c) word.pixels[(y * ww + x) * 3 + c] = frame.at(wx + x, wy + y)[c];
    std::string read = testing::Ocr(word, dir, 7);
    std::transform(read.begin(), read.end(), read.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(read, "cat");
    const nlohmann::json dump = nlohmann::json::parse(host::ReadTextFile(dir / "pressed.json"));
    const nlohmann::json* panel = testing::FindInDump(dump, "Canvas/Controls/Panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE((*panel)["active"].get<bool>()) << "the press where More is drawn opened its panel";
  }
}

}  // namespace
}  // namespace fc
