// Instruction pages: both buttons flip between the first two pages, whatever the list's length;
// later pages are hidden by every turn.
#include <gtest/gtest.h>

#include <string>

#include "screens/instruce_contronal.h"
#include "support/test_host.h"

namespace fc {
namespace {

class InstruceContronalTest : public ::testing::Test {
 protected:
  // `pages` pages, only the first shown, as a scene would start them.
  InstruceContronal* build(int pages) {
    std::string list, objects;
    for (int p = 0; p < pages; ++p) {
      const std::string name = "Page" + std::to_string(p);
      list += (p ? ",\"Pages/" : "\"Pages/") + name + "\"";
      objects += (p ? "," : "") + std::string(R"({"name":")") + name + "\",\"active\":" + (p ? "false" : "true") + "}";
    }
    t.writeScene("Help", R"({"objects":[{"name":"Help","components":[{"type":"InstruceContronal","instruceGame":[)" +
                             list + R"(]}]},{"name":"Pages","children":[)" + objects + "]}]}");
    t.loadScene("Help");
    return t.object("Help").getComponent<InstruceContronal>();
  }
  // The own flags of the pages, "100" for the first alone.
  std::string shown(int pages) {
    std::string flags;
    for (int p = 0; p < pages; ++p) flags += t.object("Pages/Page" + std::to_string(p)).activeSelf() ? '1' : '0';
    return flags;
  }

  testing::TestHost t;
};

TEST_F(InstruceContronalTest, ThreePagesTurnBetweenTheFirstTwoOnly) {
  InstruceContronal* help = build(3);
  t.object("Pages/Page2").setActive(true);  // shown by hand: the next turn hides it
  t.step();
  EXPECT_EQ(shown(3), "101") << "nothing is switched at start";
  const struct {
    void (InstruceContronal::*turn)();
    const char* pages;
    int i;
  } turns[] = {
      {&InstruceContronal::LiftMove, "010", 1},  {&InstruceContronal::LiftMove, "100", 0},
      {&InstruceContronal::RightMove, "010", 1}, {&InstruceContronal::RightMove, "100", 0},
      {&InstruceContronal::LiftMove, "010", 1},  {&InstruceContronal::RightMove, "100", 0},
  };
  for (const auto& turn : turns) {
    (help->*turn.turn)();
    EXPECT_EQ(shown(3), turn.pages);
    EXPECT_EQ(help->i, turn.i);
  }
}

TEST_F(InstruceContronalTest, FromTheStartEitherButtonShowsTheSecondOfTwoPages) {
  for (auto turn : {&InstruceContronal::LiftMove, &InstruceContronal::RightMove}) {
    InstruceContronal* help = build(2);
    (help->*turn)();
    EXPECT_EQ(shown(2), "01");
  }
}

TEST_F(InstruceContronalTest, WithOnePageTheFirstTurnHidesItAndTheNextShowsItAgain) {
  InstruceContronal* help = build(1);
  help->LiftMove();
  EXPECT_EQ(shown(1), "0");
  help->LiftMove();
  EXPECT_EQ(shown(1), "1");
}

}  // namespace
}  // namespace fc
