// Every language speaks, out of the box: each of the twenty chooser buttons pressed in the menu,
// its pack fetched from the bundled pack server, the app started again, the cat found, and the
// cat's name heard from that language's own file; the choice survives the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "audio/music_manger.h"
#include "cards/pronunciation.h"
#include "host/audio/audio_sink.h"
#include "host/audio/audio_system.h"
#include "host/input/input_state.h"
#include "host/phone/settings.h"
#include "host/tracking/tracker.h"
#include "language/load.h"
#include "packtools/bundled_packs.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using D = load::Direction;

// Keeps the loudness of each frame's block of the mix.
class LevelSink : public host::AudioSink {
 public:
  bool write(std::span<const float> block, std::string&) override {
    double sum = 0;
    for (float s : block) sum += double(s) * s;
    levels.push_back(block.empty() ? 0 : std::sqrt(sum / double(block.size())));
    return true;
  }
  std::vector<double> levels;  // one a frame, in frame order
};

struct Language {
  const char* button;  // under Canvas/LanguagePanel in the menu
  D language;
};

constexpr Language kLanguages[] = {
    {"Chinese", D::Chinese},    {"English", D::English},      {"Japanese", D::Japan},      {"Arabic", D::Alabai},
    {"German", D::Deyu},        {"French", D::Fayu},          {"Russian", D::Eyu},         {"Hindi", D::Yinduyu},
    {"Spanish", D::Xibanya},    {"Portuguese", D::Putaoyayu}, {"Ukrainian", D::Wukelanyu}, {"Korean", D::Hanyu},
    {"Hebrew", D::XibolaiWen},  {"Vietnamese", D::Yuenanyu},  {"Turkish", D::Tuerqiyu},    {"Malay", D::Malaiyu},
    {"Indonesian", D::Yinniyu}, {"Thai", D::Taiyu},           {"Persian", D::Bosiyu},      {"Czech", D::Jiekeyu},
};

class EveryLanguage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { packs_ = new host::BundledPacks(fs::path(FLASHCARDS_ASSETS_DIR) / "packs"); }
  static void TearDownTestSuite() {
    delete packs_;
    packs_ = nullptr;
  }

  // A start of the app on the bundled assets and the phone folder `device`.
  static std::unique_ptr<testing::TestHost> Start(const fs::path& device) {
    auto t = std::make_unique<testing::TestHost>();
    t->config().assetsDir = FLASHCARDS_ASSETS_DIR;
    t->config().deviceDir = device;
    std::string error;
    EXPECT_TRUE(t->host().service<host::Settings>().setPackServer(packs_->baseAddress(), error)) << error;
    return t;
  }
  // A press and release in the middle of the button's rectangle.
  static void Press(testing::TestHost& t, GameObject button) {
    const Rect r = button.getComponent<Button>()->rect();
    t.host().service<host::InputState>().pointerDown(Vec2(r.x + r.width / 2, r.y + r.height / 2));
    t.step();
    t.host().service<host::InputState>().pointerUp();
    t.step();
  }
  static std::string MainClip() {
    AudioPlayer* player = MusicManger::player.get();
    return player && player->clip() && player->isPlaying() ? player->clip()->name() : "";
  }

  static inline host::BundledPacks* packs_ = nullptr;
};

TEST_F(EveryLanguage, EachButtonFetchesItsPackAndAfterARestartTheCatIsSpokenFromItsOwnFile) {
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.button);
    testing::TempDir device;
    std::string storedKey;
    const pronunciation::Language* row = pronunciation::Find(l.language);
    ASSERT_TRUE(row);
    const bool pack = row->source == pronunciation::Source::Pack;
    {
      auto menu = Start(device.path());
      menu->loadScene("Menu");
      menu->step();
      GameObject button = menu->object(std::string("Canvas/LanguagePanel/") + l.button);
      const auto* key = std::get_if<std::string>(&button.getComponent<Button>()->bindings().front().argument);
      ASSERT_TRUE(key);
      Press(*menu, button);
      menu->step(2);  // the pack arrives, and is unpacked at the end of that frame
      EXPECT_EQ(DirectoryExists(AppDataPath() + "/Language/" + std::string(row->folder)), pack);
      EXPECT_FALSE(menu->object("Canvas/DownloadPanel").activeSelf()) << "the panel is gone once the pack is in";
      for (const auto& line : menu->log()) EXPECT_FALSE(line.error) << line.text;
      storedKey = *key;
    }
    auto cards = Start(device.path());  // the app started again on the same phone
    auto sink = std::make_shared<LevelSink>();
    cards->host().service<host::AudioSystem>().addSink(sink);
    cards->loadScene("Cards");
    cards->step();
    EXPECT_EQ(load::LanguageSel, l.language) << "the choice survived the restart";
    EXPECT_TRUE(cards->logged("<kind>" + storedKey + "</kind>")) << "restored from the stored key";
    cards->host().service<host::Tracker>().queue(host::TrackingEvent::Found, "catTarget", "test");
    cards->step();
    MusicManger::Stop1();  // the meow, so that only the name is heard from here on
    const std::string expected =
        pack ? "file:///" + AppDataPath() + pronunciation::Location(*row, "cat") : pronunciation::Location(*row, "cat");
    // Shipped names start in the found frame, pack names in the next, once their file is read.
    EXPECT_EQ(MainClip(), pack ? "" : expected);
    cards->step();
    EXPECT_EQ(MainClip(), expected);
    ASSERT_GE(sink->levels.size(), 2u);
    EXPECT_GT(sink->levels.back(), 0.02) << "the name is heard in the frame after the card was found";
    for (const auto& line : cards->log()) EXPECT_FALSE(line.error) << line.text;
  }
}

}  // namespace
}  // namespace fc
