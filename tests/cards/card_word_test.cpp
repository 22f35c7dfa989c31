// The found card's word on screen: the chosen language's entry of the catalogue, the English one
// where that section lacks the card, shown while the card whose word it is stays tracked; and in
// the demo's card scene, drawn large enough for OCR to read it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include <nlohmann/json.hpp>

#include "cards/card_word.h"
#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "host/tracking/tracker.h"
#include "language/load.h"
#include "platform/ui.h"
#include "support/dump_json.h"
#include "support/flashcards_command.h"
#include "support/ocr.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Checks which word the label shows for a found card, first with a small catalogue and scene
// written by the fixture, then with the demo scene run through the command. The fixture writes
// both files before it loads the scene, and its tests then set the process-wide language choice
// and send tracking events. The catalogue has gaps on purpose: Riyu lacks the dog, Hanyu has no
// section, and the owl has no entry at all, which leads to the English word or to no word. The
// last test reads the word back from the saved frames.
class CardWordTest : public ::testing::Test {
 protected:
  CardWordTest() {
    testing::WriteFile(t.assets() / "streaming/LanguagePeizhi.xml", R"(<languageCards>
      <English key="English"><cat>cat</cat><dog>dog</dog></English>
      <Deyu key="Deyu"><cat>Katze</cat><dog>Hund</dog></Deyu>
      <Riyu key="Riyu"><cat>ねこ</cat></Riyu>
    </languageCards>)");
    t.writeScene("Cards", R"({"objects":[
      {"name":"Word","components":[{"type":"TextLabel"},{"type":"CardWord","targets":["catTarget","dog2Target","owlTarget"]}]},
      {"name":"catTarget","components":[{"type":"CardTarget","imageName":"cat"}]},
      {"name":"dog2Target","components":[{"type":"CardTarget","imageName":"dog"}]},
      {"name":"owlTarget","components":[{"type":"CardTarget","imageName":"owl"}]}]})");
    t.loadScene("Cards");
    t.step();
  }
  void event(host::TrackingEvent e, const std::string& name) {
    t.host().service<host::Tracker>().queue(e, name, "test");
    t.step();
  }
  std::string word() { return t.object("Word").getComponent<TextLabel>()->text(); }
  bool shown() { return t.object("Word").activeSelf(); }

  testing::TestHost t;
};

TEST_F(CardWordTest, TheWordIsTheChosenLanguagesEntryOrTheEnglishOne) {
  struct Case {
    load::Direction language;
    const char* card;
    const char* word;
    const char* error;  // "" when none
  };
  // The last two rows take the fallback for different reasons: the Riyu section exists but has no
  // dog, while the whole Hanyu section is absent. Both must log the same kind of line.
  const Case cases[] = {
      {load::Direction::English, "catTarget", "cat", ""},
      {load::Direction::Deyu, "dog2Target", "Hund", ""},  // the base name, as spoken
      {load::Direction::Japan, "catTarget", "ねこ", ""},
      {load::Direction::Japan, "dog2Target", "dog", "LanguagePeizhi.xml: no dog in the section Riyu; the English word is shown"},
      {load::Direction::Hanyu, "catTarget", "cat", "LanguagePeizhi.xml: no cat in the section Hanyu; the English word is shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    load::LanguageSel = c.language;
    // Counted before the event, so the check below allows exactly one new line for a fallback and
    // none for a direct hit.
    const std::size_t before = t.log().size();
    event(host::TrackingEvent::Found, c.card);
    EXPECT_TRUE(shown());
    EXPECT_EQ(word(), c.word);
    EXPECT_EQ(t.log().size(), before + (*c.error ? 1 : 0));
    if (*c.error) {
      EXPECT_TRUE(t.logged(c.error));
    }
    // Losing the card hides the word again, so the next case starts from a hidden label.
    event(host::TrackingEvent::Lost, c.card);
    EXPECT_FALSE(shown());
  }
}

TEST_F(CardWordTest, ItShowsTheCardFoundLastUntilThatCardIsLostAndNothingForACardWithoutAWord) {
  EXPECT_FALSE(shown()) << "hidden until a card is found";
  load::LanguageSel = load::Direction::English;
  event(host::TrackingEvent::Found, "catTarget");
  event(host::TrackingEvent::Found, "dog2Target");
  // The cat was found first and the dog has replaced it, so this event concerns a card whose word
  // is no longer on screen.
  event(host::TrackingEvent::Lost, "catTarget");
  EXPECT_TRUE(shown()) << "another card's lost leaves the dog's word";
  EXPECT_EQ(word(), "dog");
  // The owl becomes the latest card although it has no word, so the label is hidden rather than
  // left on "dog", even while the dog is still tracked.
  event(host::TrackingEvent::Found, "owlTarget");
  EXPECT_FALSE(shown()) << "the dog's word would name the wrong card";
  EXPECT_TRUE(t.logged("LanguagePeizhi.xml: no owl in the section English; no word is shown"));
  event(host::TrackingEvent::Lost, "dog2Target");
  event(host::TrackingEvent::Lost, "owlTarget");
  EXPECT_FALSE(shown());
}

TEST_F(CardWordTest, ALanguageChosenWhileTheCardIsInViewShowsItsWordAtTheNextFrameAndNotForALostCard) {
  load::LanguageSel = load::Direction::English;
  event(host::TrackingEvent::Found, "catTarget");
  load::LanguageSel = load::Direction::Deyu;
  // No tracking event is sent here; the plain frame alone has to pick up the new language.
  t.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(word(), "Katze");
  event(host::TrackingEvent::Lost, "catTarget");
  load::LanguageSel = load::Direction::Japan;
  t.step();
  EXPECT_FALSE(shown()) << "a lost card's word does not come back with a new language";
  // Finding the card again uses the language chosen while it was out of view.
  event(host::TrackingEvent::Found, "catTarget");
  EXPECT_EQ(word(), "ねこ");
}

// The demo's card scene through the built command: the word drawn in the frame is what OCR reads.
TEST(CardWordDemo, TheFoundCardsWordIsDrawnLargeAtTheTopInTheChosenLanguage) {
  testing::TempDir dir;
  // The language is switched between the two sightings, while no card is tracked, so each frame
  // shows the word of a fresh find. The first dump is taken with the card in view, the second
  // after it is lost.
  testing::WriteFile(dir / "session.txt", R"(wait 2
found catTarget
wait 2
frame english.png
dump found.json
lost catTarget
call Cards LanguageSelect.EnglishLaguage deyu
call Cards load.LanguageKinds
wait 2
found catTarget
wait 2
frame german.png
lost catTarget
wait 2
dump lost.json
)");
  const testing::CommandOutcome o = testing::RunFlashcards(dir, "run session.txt --scene Cards");
  // Stops here on failure, because everything below reads files that the session writes.
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  struct Shot {
    const char* frame;
    const char* word;
  };
  for (const Shot& shot : {Shot{"english.png", "cat"}, Shot{"german.png", "Katze"}}) {
    const host::RgbImage frame = host::readPngFile(dir / shot.frame);
    // The crop below relies on this width: 160 pixels on the left, 760 for the panel and 160 on
    // the right make 1080.
    ASSERT_EQ(frame.width, 1080) << shot.frame;
    // The word's label, inside its pale panel at the top of the screen.
    host::RgbImage panel(760, 180);
    // Pixels are stored row by row with three channels each, so row 1 of the crop starts at index
    // 760 * 3 = 2280.
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 760; ++x)
        for (int c = 0; c < 3; ++c) panel.pixels[(y * 760 + x) * 3 + c] = frame.at(160 + x, 100 + y)[c];
    // Compared without case: a lone word does not show whether its "c" is a small or a capital one.
    std::string read = testing::Ocr(panel, dir, 7);
    std::transform(read.begin(), read.end(), read.begin(), [](unsigned char ch) { return std::tolower(ch); });
    std::string word = shot.word;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(read, word) << shot.frame;
  }
  using nlohmann::json;
  const json found = json::parse(host::ReadTextFile(dir / "found.json")),
             lost = json::parse(host::ReadTextFile(dir / "lost.json"));
  EXPECT_TRUE((*testing::FindInDump(found, "Canvas/Word"))["active"].get<bool>());
  EXPECT_FALSE((*testing::FindInDump(found, "Canvas/StandBy"))["active"].get<bool>()) << "no hint while a card is tracked";
  // The word and the stand-by hint swap places once the card is gone.
  EXPECT_FALSE((*testing::FindInDump(lost, "Canvas/Word"))["active"].get<bool>());
  EXPECT_TRUE((*testing::FindInDump(lost, "Canvas/StandBy"))["active"].get<bool>());
}

}  // namespace
}  // namespace fc
