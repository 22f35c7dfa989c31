// The demo's card scene as a child sees it: while a card is tracked most of the screen is the
// camera picture, the controls are a few big buttons in one bar, and everything else waits
// behind the panel's button; the bar's first button says the card's name again, in a language
// picked in the panel from that moment on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/music_manger.h"
#include "host/tracking/tracker.h"
#include "host/world/world.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Runs the demo's own card scene on a test host and checks what is shown, pressed, spoken and
// logged as cards come and go. The fixture loads the scene, steps once, then queues a Found event
// for catTarget and steps twice, so its tests begin with that card in view. Tests that need
// another card, or a language pack installed before the scene loads, build a new host for each
// case instead. Buttons are clicked through their components, and a step after the click lets the
// scene react before the checks.
class CardSceneLayout : public ::testing::Test {
 protected:
  CardSceneLayout() {
    t.loadScene("Cards");
    t.step();
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "test");
    t.step(2);
  }
  template <class T>
  std::vector<T*> shown() {
    // Being active in the hierarchy is the test, so a control inside the closed panel is left out
    // even if its own flag is set. The pointers are borrowed from the world.
    std::vector<T*> out;
    for (Component* c : t.host().world().components())
      if (auto* typed = dynamic_cast<T*>(c); typed && c->gameObject().activeInHierarchy()) out.push_back(typed);
    return out;
  }
  // The share of the screen that shown, enabled image controls cover.
  double covered() {
    const int width = 1080, height = 1920;
    // One flag per screen pixel, so overlapping images count once: two on the same 100 by 100 spot
    // cover 10,000 of the 2,073,600 pixels, not 20,000.
    std::vector<bool> cover(std::size_t(width) * height);
    for (ImageControl* image : shown<ImageControl>()) {
      if (!image->enabled()) continue;
      const Rect& r = image->rect();
      // Each rectangle is cut to the screen before it indexes the grid: x = -50 with width 200
      // marks columns 0 to 149.
      for (int y = std::max(0, int(r.y)); y < std::min(height, int(r.y + r.height)); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(width, int(r.x + r.width)); ++x)
          cover[std::size_t(y) * width + x] = true;
    }
    return double(std::count(cover.begin(), cover.end(), true)) / double(cover.size());
  }

  testing::TestHost t{{FLASHCARDS_ASSETS_DIR, {}}};
};

TEST_F(CardSceneLayout, WhileACardIsTrackedThreeQuartersOfTheScreenAreCameraAndTheButtonsAreOneBarOfBigOnes) {
  EXPECT_LT(covered(), 0.25);
  const std::vector<Button*> buttons = shown<Button>();
  EXPECT_LE(buttons.size(), 5u);
  for (Button* b : buttons) {
    SCOPED_TRACE(b->gameObject().name());
    EXPECT_GE(b->rect().width, 200);
    EXPECT_GE(b->rect().height, 200);
    EXPECT_EQ(b->rect().y, buttons.front()->rect().y) << "one bar";
    // The limit is 288 pixels, counted from the bottom edge; with a height of at least 200, a
    // button's y must stay below 88.
    EXPECT_LT(b->rect().y + b->rect().height, 1920 * 0.15) << "at the bottom";
  }
  EXPECT_FALSE(t.object("Canvas/StandBy").activeSelf()) << "no hint while a card is tracked";
}

TEST_F(CardSceneLayout, ThePanelsButtonShowsTheRestAndItsCloseButtonPutsItAway) {
  // The panel has to start closed, or the check after the click would prove nothing about the
  // button.
  ASSERT_FALSE(t.object("Canvas/Controls/Panel").activeSelf());
  t.object("Canvas/Controls/More").getComponent<Button>()->Click();
  EXPECT_TRUE(t.object("Canvas/Controls/Panel").activeSelf());
  // These are checked in the hierarchy, so every parent up to the panel must be shown too, not
  // just the control's own flag.
  for (const char* control : {"Xue", "Yu", "Qing", "SnapUp", "SnapHome", "NextPage", "PreviousPage",
                              "Languages/Russian", "Languages/French", "CardScene"})
    EXPECT_TRUE(t.object(std::string("Canvas/Controls/Panel/") + control).activeInHierarchy()) << control;
  t.object("Canvas/Controls/Panel/Close").getComponent<Button>()->Click();
  EXPECT_FALSE(t.object("Canvas/Controls/Panel").activeSelf());
  // The log is read from the start of the host, so an error while loading the scene fails this as
  // well.
  for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
}

TEST_F(CardSceneLayout, TheHearItAgainButtonSpeaksTheFoundCardsNameAgainOnTheMainPlayer) {
  ASSERT_TRUE(MusicManger::player.get());
  EXPECT_EQ(MusicManger::player->clip()->name(), "english/cat") << "said as the card was found";
  // Stopped first, so that the playing state checked at the end can only come from the button.
  MusicManger::player->Stop();
  t.object("Canvas/Controls/Again").getComponent<Button>()->Click();
  t.step(2);
  ASSERT_TRUE(MusicManger::player->clip());
  EXPECT_EQ(MusicManger::player->clip()->name(), "english/cat");
  EXPECT_TRUE(MusicManger::player->isPlaying());
}

TEST_F(CardSceneLayout, TheHearItAgainButtonShowsOnlyWhileACardIsInView) {
  EXPECT_TRUE(t.object("Canvas/Controls/Again").activeInHierarchy());
  t.host().service<host::Tracker>().queue(host::TrackingEvent::Lost, "catTarget", "test");
  // One step must both hide the button and bring the stand-by hint back.
  t.step();
  EXPECT_FALSE(t.object("Canvas/Controls/Again").activeInHierarchy()) << "no card: nothing to hear again";
  EXPECT_TRUE(t.object("Canvas/StandBy").activeInHierarchy());
}

TEST(CardScenePanel, ALanguagePickedInThePanelSpeaksAndShowsTheCardInThatLanguageAtOnce) {
  struct Case {
    const char* button;  // under Canvas/Controls/Panel/Languages
    const char* folder;  // its pack, installed before, or none for a shipped language
    std::string clip;    // what "Again" plays, from the found card's next frame on
    const char* word;
  };
  // The two cases differ in where the voice comes from: Russian needs no pack, while French plays
  // a file from the pack copied below.
  const Case cases[] = {
      {"Russian", "", "eyu/cat", "кошка"},
      {"French", "fayu", "/Language/fayu/cat.wav", "chat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    testing::TestHost t{{FLASHCARDS_ASSETS_DIR, {}}};
    // An empty folder name means that there is nothing to install.
    if (*c.folder) {
      const std::filesystem::path language = t.deviceDir() / ("data/data/" + t.config().appId + "/files/Language");
      // The parent folders must exist first, since the copy creates only the last one, the pack's
      // own folder.
      std::filesystem::create_directories(language);
      std::filesystem::copy(t.assets() / "packs" / c.folder, language / c.folder);
    }
    t.loadScene("Cards");
    t.step();
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "test");
    t.step(2);
    MusicManger::Stop1();  // the meow
    t.object("Canvas/Controls/More").getComponent<Button>()->Click();
    t.object(std::string("Canvas/Controls/Panel/Languages/") + c.button).getComponent<Button>()->Click();
    // A single step after the choice, with no new Found event, must be enough to change the word.
    t.step();
    EXPECT_EQ(t.object("Canvas/Word").getComponent<TextLabel>()->text(), c.word) << "the word on screen";
    t.object("Canvas/Controls/Again").getComponent<Button>()->Click();
    t.step(2);
    ASSERT_TRUE(MusicManger::player->clip());
    const std::string clip = MusicManger::player->clip()->name();
    // Only the end of the name is compared, so a device folder in front of a pack file's path does
    // not matter.
    EXPECT_TRUE(clip.ends_with(c.clip)) << clip << ": the name is heard in the language picked, without starting again";
    EXPECT_TRUE(MusicManger::player->isPlaying());
    for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
  }
}

// The weather and animals cards place nothing of their own: while one is in view, a tip at the
// top names the bar's button that brings its weather or animals.
TEST(CardSceneTips, TheWeatherAndAnimalsCardsSayWhichButtonBringsThemWhileInView) {
  struct Case {
    const char* card;
    const char* tip;
    const char* other;
    const char* button;  // under Canvas/Controls
  };
  // The cases mirror each other: each card's own tip is the one that must stay hidden for the
  // other card.
  for (const Case& c : {Case{"tianqi", "Canvas/WeatherTip", "Canvas/AnimalsTip", "More"},
                        Case{"wuqiAnimal", "Canvas/AnimalsTip", "Canvas/WeatherTip", "AnimalScene"}}) {
    SCOPED_TRACE(c.card);
    testing::TestHost t{{FLASHCARDS_ASSETS_DIR, {}}};
    t.loadScene("Cards");
    t.step();
    ASSERT_TRUE(t.object(c.tip)) << "the scene has the tip";
    EXPECT_FALSE(t.object(c.tip).activeInHierarchy());
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Found, c.card, "test");
    t.step();
    EXPECT_TRUE(t.object(c.tip).activeInHierarchy()) << "the card in view";
    EXPECT_FALSE(t.object(c.other).activeInHierarchy());
    EXPECT_FALSE(t.object("Canvas/StandBy").activeInHierarchy()) << "no 'point the camera' beside it";
    const std::string said = t.object(c.tip).getComponent<TextLabel>()->text();
    const std::string named = t.object(std::string("Canvas/Controls/") + c.button).getComponent<TextLabel>()->text();
    // Both texts are read from the scene, so relabelling the button without rewording its tip
    // fails here. A button labelled "X" needs "press X" somewhere in the tip.
    EXPECT_NE(said.find("press " + named), std::string::npos) << said << " names the button " << named;
    EXPECT_TRUE(t.object(std::string("Canvas/Controls/") + c.button).activeInHierarchy());
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Lost, c.card, "test");
    t.step();
    EXPECT_FALSE(t.object(c.tip).activeInHierarchy()) << "gone with the card";
    for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
  }
}

}  // namespace
}  // namespace fc
