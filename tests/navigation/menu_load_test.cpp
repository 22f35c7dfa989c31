// The menu screen: its music, the loading read-out and its hold, the panel and link buttons.
#include <gtest/gtest.h>

#include "audio/music_manger.h"
#include "navigation/menu_load.h"
#include "support/audio_assets.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Drives one MenuLoad component through a small "Menu" scene, with "Cards" as the scene to load.
// Each test starts with the menu already loaded, calls the component directly, then steps frames
// and reads the label, the log and the scene objects. The menu pointer belongs to the "Menu"
// scene, so it must not be used once "Cards" has taken over.
class MenuLoadTest : public ::testing::Test {
 protected:
  MenuLoadTest() {
    testing::AddTestClips(t);
    t.writeScene("Menu", R"({"objects":[
      {"name":"Menu","components":[{"type":"MenuLoad","UILoadGame":["Canvas/Panel0","Canvas/Panel1"],
        "loadImage":"Canvas/LoadImage","backMusic":"test/music","jinduText":"Canvas/Label"}]},
      {"name":"Canvas","children":[{"name":"Panel0"},{"name":"Panel1","active":false},
        {"name":"LoadImage","active":false},{"name":"Label","components":[{"type":"TextLabel","text":"-"}]}]}]})");
    t.writeScene("Cards", R"({"objects":[{"name":"cards"}]})");
    t.loadScene("Menu");
    menu = t.object("Menu").getComponent<MenuLoad>();
  }
  // Lifts a progress hold that a test set, even when a failed ASSERT left that test early.
  ~MenuLoadTest() override { t.host().scenes().holdProgressAt(std::nullopt); }
  std::string label() { return t.object("Canvas/Label").getComponent<TextLabel>()->text(); }
  void loading(const std::string& scene) {
    // Queued so that Loading runs inside the stepped frame; on return one frame of the read-out
    // has already been shown, "0%" for a known scene.
    t.host().queueAction([this, scene] { menu->Loading(scene); });
    t.step();
  }

  testing::TestHost t;
  MenuLoad* menu = nullptr;
};

TEST_F(MenuLoadTest, TheMusicStartsAtCreationAndNothingIsShownBeforeLoading) {
  ASSERT_TRUE(MusicManger::player2);
  EXPECT_TRUE(MusicManger::player2->isPlaying());
  EXPECT_TRUE(MusicManger::player2->loop());
  t.step(5);
  EXPECT_EQ(label(), "-");
  EXPECT_TRUE(t.log().empty());
}

TEST_F(MenuLoadTest, AFastLoadCountsUpOnePercentAFrameAndTakesOverAfterTheHundredPercentFrame) {
  loading("Cards");
  EXPECT_EQ(label(), "0%");
  EXPECT_EQ(t.log().back().text, "0");
  EXPECT_TRUE(t.object("Canvas/LoadImage").activeSelf());
  EXPECT_TRUE(t.object("Canvas/Panel1").activeSelf());
  // One step per percent: 99 steps go from 1% to 99% although the log already reports 90, so the
  // count lags behind the load.
  for (int percent = 1; percent < 100; ++percent) {
    t.step();
    ASSERT_EQ(label(), std::to_string(percent) + "%");
    ASSERT_EQ(t.log().back().text, "90");
  }
  EXPECT_TRUE(FindObject("Menu"));
  t.step();  // shows 100% and releases the hold: the scene switches at the end of this frame
  EXPECT_FALSE(FindObject("Menu"));
  EXPECT_TRUE(FindObject("cards"));
  EXPECT_FALSE(MusicManger::player2) << "the menu music ends with the menu scene";
}

TEST_F(MenuLoadTest, TheReadOutFollowsTheLoadsProgressAndWaitsForIt) {
  // Below 0.9 the percentage is cut, not rounded: 0.899 gives 89. A load at 0.9 counts as complete
  // and shows 100%.
  const std::pair<float, const char*> holds[] = {{0.45f, "45%"}, {0.899f, "89%"}, {0.9f, "100%"}};
  t.host().scenes().holdProgressAt(holds[0].first);
  loading("Cards");
  for (const auto& [fraction, shown] : holds) {
    t.host().scenes().holdProgressAt(fraction);
    // More frames than any stage needs at one percent a frame (45, 44, then 11), so the label has
    // settled on its limit.
    t.step(150);
    EXPECT_EQ(label(), shown) << fraction;
  }
  // The read-out is at 100%, yet the held load keeps the menu in place until the hold is lifted.
  EXPECT_TRUE(FindObject("Menu"));
  t.host().scenes().holdProgressAt(std::nullopt);
  t.step();
  EXPECT_TRUE(FindObject("cards"));
}

TEST_F(MenuLoadTest, AnUnknownSceneStartsNoLoadAndTheReadOutNeverMoves) {
  loading("Nowhere");
  t.step(10);
  EXPECT_EQ(label(), "-");
  EXPECT_TRUE(t.object("Canvas/LoadImage").activeSelf());
  EXPECT_TRUE(FindObject("Menu"));
}

TEST_F(MenuLoadTest, StopMusicStopsThenStartsTheMusicAgainFromItsBeginning) {
  // Moves playback off zero, so that resuming instead of restarting would fail the time check
  // below.
  t.step(60);
  menu->StopMusic();
  EXPECT_FALSE(MusicManger::player2->isPlaying());
  t.step(10);
  menu->StopMusic();
  EXPECT_TRUE(MusicManger::player2->isPlaying());
  EXPECT_TRUE(MusicManger::player2->loop());
  EXPECT_NEAR(MusicManger::player2->time(), 0.0, 1e-9);
}

TEST_F(MenuLoadTest, ActiveTogglesAndLoadUrlOpensTheProductPage) {
  GameObject panel = t.object("Canvas/Panel0");
  menu->Active(panel);
  EXPECT_FALSE(panel.activeSelf());
  menu->Active(panel);
  EXPECT_TRUE(panel.activeSelf());
  menu->LoadUrl();
  ASSERT_EQ(t.host().openedUrls().size(), 1u);
  EXPECT_EQ(t.host().openedUrls()[0].rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace fc
