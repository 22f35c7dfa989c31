// The menu's loading panel as a parent sees it: the language on its way and the bytes received;
// every kind of failed download or damaged pack as one error line, words a parent understands,
// Retry and Close, and nothing half installed; Retry working once the server is back; the
// chooser marking the stored language.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/phone/settings.h"
#include "language/load_music.h"
#include "language/pack_panel.h"
#include "language/preference_file.h"
#include "packtools/pack_builder.h"
#include "packtools/pack_server.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "support/archives.h"
#include "support/http_servers.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
const fs::path kPacks = fs::path(FLASHCARDS_ASSETS_DIR) / "packs";

// Each test gets a TestHost of its own from the constructor, while the packs built in
// SetUpTestSuite are made once and shared by the whole suite, so a test must leave the zips under
// www() as it found them.
class PackPanelTest : public testing::ServedSuite {
 protected:
  // The real German and French packs on nginx, and French packs that are damaged in one name
  // each, under folders of their own.
  static void SetUpTestSuite() {
    // The base class goes first, since every pack below is written into www().
    ServedSuite::SetUpTestSuite();
    host::BuildPack(kPacks / "deyu", www() / "deyu.zip");
    const testing::TempDir sources;
    // The harm runs between the copy and the build, so the damage ends up inside the zip. The pack
    // is still called fayu in each folder: the server address picks the damage and the key stays
    // the same, as with nginx().url("missing/") and "fayu" for missing/fayu.zip. fs::copy without
    // options takes the files of the folder but not its subfolders.
    const auto damaged = [&](const std::string& folder, const std::function<void(const fs::path&)>& harm) {
      fs::create_directories(sources / folder);
      fs::copy(kPacks / "fayu", sources / (folder + "/fayu"));
      harm(sources / (folder + "/fayu/cat.wav"));
      host::BuildPack(sources / (folder + "/fayu"), www() / (folder + "/fayu.zip"));
    };
    damaged("missing", [](const fs::path& cat) { fs::remove(cat); });
    damaged("empty", [](const fs::path& cat) { testing::WriteFile(cat, ""); });
    damaged("garbage", [](const fs::path& cat) { testing::WriteFile(cat, "RIFF, but no sound at all"); });
  }

  PackPanelTest() { fresh(); }
  // A new start of the app on the bundled assets, in the menu, on a phone of its own.
  void fresh() {
    // The old host is destroyed before the new one is built; the assignment alone would have two
    // alive at once.
    host_.reset();
    host_ = std::make_unique<testing::TestHost>();
    t().config().assetsDir = FLASHCARDS_ASSETS_DIR;
    t().config().waitLimitSeconds = 0.2;  // a stalled server's request is left pending after this
  }
  void openMenu() {
    t().loadScene("Menu");
    t().step();
  }
  testing::TestHost& t() { return *host_; }
  // ASSERT_TRUE returns from this helper only, so after a refused address the calling test still
  // runs on.
  void useServer(const std::string& base) {
    std::string error;
    ASSERT_TRUE(t().host().service<host::Settings>().setPackServer(base, error)) << error;
  }
  // Looked up at each call, because fresh() replaces the host and its scene. The result is
  // dereferenced unchecked, so the menu has to be open first.
  LoadMusic& loader() { return *t().object("Packs").getComponent<LoadMusic>(); }
  GameObject panel() { return t().object("Canvas/DownloadPanel"); }
  std::string caption() { return t().object("Canvas/DownloadPanel/Caption").getComponent<TextLabel>()->text(); }
  std::string amount() { return t().object("Canvas/DownloadPanel/Amount").getComponent<TextLabel>()->text(); }
  bool shown(const char* child) { return t().object(std::string("Canvas/DownloadPanel/") + child).activeSelf(); }
  // The log belongs to the current host, so the lines counted here are those since the last
  // fresh().
  std::vector<std::string> errors() {
    std::vector<std::string> lines;
    for (const auto& line : t().log())
      if (line.error) lines.push_back(line.text);
    return lines;
  }
  // Nothing of a pack is in the data folder: no language folder, no staging folder.
  std::vector<std::string> dataFolder() {
    std::vector<std::string> names;
    // With an error code, a folder that does not exist gives an empty walk, and so an empty list,
    // instead of an exception.
    std::error_code ec;
    const fs::path files = t().deviceDir() / ("data/data/" + t().config().appId + "/files");
    for (const auto& entry : fs::recursive_directory_iterator(files, ec))
      names.push_back(entry.path().lexically_relative(files).string());
    return names;
  }

  std::unique_ptr<testing::TestHost> host_;
};

TEST_F(PackPanelTest, EachFailureIsOneLineAndThePanelsWordsWithRetryAndCloseAndNothingHalfInstalled) {
  struct Case {
    const char* what;
    std::string base, key, caption, line;  // the line: a part of the one error line
  };
  const std::string german = "Could not download the Deutsch cards. ";
  // The captions follow two splits. A pack that never fully arrived could not be downloaded, one
  // that arrived but is unusable could not be installed; and only a missing server or a cut body
  // asks to check the connection. A key with a known language shows that language's name, as
  // Deutsch for deyu, while "500" or "cut" appears as it is.
  const std::vector<Case> cases = {
      {"no server at the address", "http://127.0.0.1:" + std::to_string(testing::FreePort()) + "/", "deyu",
       german + "Check the connection.", "onnect"},
      {"not on the server (404)", nginx().url("nowhere/"), "deyu", german + "Please try again later.", "404"},
      {"a server fault (500)", faulty().url("status/"), "500",
       "Could not download the 500 cards. Please try again later.", "500"},
      {"a body cut short", faulty().url(""), "cut", "Could not download the cut cards. Check the connection.", ""},
      {"a body that is no archive", faulty().url(""), "notzip",
       "Could not install the notzip cards. Please try again later.", ""},
      {"a pack without the cat's name", nginx().url("missing/"), "fayu",
       "Could not install the Français cards. Please try again later.", "fayu/cat.wav, is missing"},
      {"a pack whose cat's name is empty", nginx().url("empty/"), "fayu",
       "Could not install the Français cards. Please try again later.", "fayu/cat.wav, is empty"},
      {"a pack whose cat's name is no sound", nginx().url("garbage/"), "fayu",
       "Could not install the Français cards. Please try again later.", "fayu/cat.wav, cannot be played"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case keeps the count of error lines at one and the data folder free of
    // what an earlier case left.
    fresh();
    openMenu();
    useServer(c.base);
    loader().DoadLanguage(c.key);
    // Checked before any frame has run: the panel must open within the call itself.
    EXPECT_TRUE(panel().activeSelf());
    t().step(3);
    EXPECT_TRUE(panel().activeSelf()) << "the panel stays, saying what went wrong";
    EXPECT_EQ(caption(), c.caption);
    EXPECT_TRUE(shown("Retry"));
    EXPECT_TRUE(shown("Close"));
    EXPECT_FALSE(shown("Bar"));
    const std::vector<std::string> lines = errors();
    // ASSERT rather than EXPECT, because lines[0] is read next. A failure here ends the whole
    // test, so the later cases do not run.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    // An empty c.line is found in any text, so for the cut body and the non-archive only the
    // number of lines counts. "onnect" leaves out its first letter to match either case.
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    // The preference file and a bare Language folder may exist. The walk is recursive, so an entry
    // such as Language/fayu fails here.
    for (const std::string& name : dataFolder())
      EXPECT_TRUE(name == "yuyankind.xml" || name == "Language") << name << ": nothing of the pack";
    t().object("Canvas/DownloadPanel/Close").getComponent<Button>()->Click();
    EXPECT_FALSE(panel().activeSelf());
  }
}

TEST_F(PackPanelTest, AStalledServerLeavesTheFramesGoingAndThePanelCountingUntilClosed) {
  openMenu();
  useServer(faulty().url(""));
  loader().DoadLanguage("silent");
  t().step(5);
  // One frame from openMenu() and five from the step above make six.
  EXPECT_EQ(t().host().frame(), 6u) << "the frames go on";
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(caption(), "Downloading the silent cards");
  EXPECT_EQ(amount(), "0 bytes");
  EXPECT_FALSE(shown("Retry"));
  t().object("Canvas/DownloadPanel/Close").getComponent<Button>()->Click();
  EXPECT_FALSE(panel().activeSelf());
  // Close hid the panel but did not end the request, so a second language is turned away with a
  // log line.
  loader().DoadLanguage("deyu");
  EXPECT_EQ(t().log().back().text, "LoadMusic: the silent pack is still downloading; deyu is not fetched meanwhile");
}

TEST_F(PackPanelTest, WithThePackServerStoppedTheButtonFailsAndRetryInstallsOnceItIsBack) {
  openMenu();
  const testing::TempDir served;
  host::BuildPack(kPacks / "deyu", served / "deyu.zip");
  auto server = std::make_unique<host::PackServer>(served.path());
  // The port is kept so that the second server can come back at the address already stored in the
  // settings.
  const int port = server->port();
  useServer(server->baseAddress());
  server.reset();  // stopped

  t().object("Canvas/LanguagePanel/German").getComponent<Button>()->Click();
  t().step(2);
  EXPECT_TRUE(panel().activeSelf());
  EXPECT_EQ(caption(), "Could not download the Deutsch cards. Check the connection.");
  EXPECT_TRUE(shown("Retry"));
  EXPECT_FALSE(DirectoryExists(AppDataPath() + "/Language/deyu"));

  server = std::make_unique<host::PackServer>(served.path(), port);  // back at the same address
  t().object("Canvas/DownloadPanel/Retry").getComponent<Button>()->Click();
  // No frame has run since the click: Retry itself must clear the failure's words and buttons.
  EXPECT_EQ(caption(), "Downloading the Deutsch cards");
  EXPECT_FALSE(shown("Retry"));
  EXPECT_TRUE(shown("Bar"));
  t().step(2);
  EXPECT_FALSE(panel().activeSelf()) << "gone once the pack is in";
  EXPECT_TRUE(FileExists(AppDataPath() + "/Language/deyu/cat.mp3"));
  EXPECT_EQ(errors().size(), 1u) << "only the stopped server's line";
  // Locals are destroyed before the fixture's members, so without this line the server would be
  // stopped while the host still existed.
  host_.reset();  // its connection closed, the server stops at once
}

TEST_F(PackPanelTest, TheBarFillsWithTheBytesOfTheLengthTheServerGave) {
  openMenu();
  PackPanel& p = *panel().getComponent<PackPanel>();
  ImageControl& bar = *t().object("Canvas/DownloadPanel/Bar").getComponent<ImageControl>();
  // The full width is read before the first Progress call, which changes it.
  const float full = bar.rect().width;
  p.Downloading("Deutsch");
  EXPECT_EQ(caption(), "Downloading the Deutsch cards");
  EXPECT_FALSE(bar.enabled()) << "nothing yet";
  // 7500 of 30000 is a quarter of the bar. The amounts count in thousands, so 7500 reads 7.5 KB
  // and not 7.3.
  p.Progress(7500, 30000);
  EXPECT_FLOAT_EQ(bar.rect().width, full / 4);
  EXPECT_TRUE(bar.enabled());
  EXPECT_EQ(amount(), "7.5 KB of 30.0 KB");
  // A length of -1 stands for one the server did not give.
  p.Progress(2500000, -1);
  EXPECT_FALSE(bar.enabled()) << "no length, no bar";
  EXPECT_EQ(amount(), "2.5 MB");
  p.Progress(40000, 30000);
  EXPECT_FLOAT_EQ(bar.rect().width, full) << "never past full";
}

TEST_F(PackPanelTest, TheRealPacksComeFromNginxAsFromTheBundledServer) {
  openMenu();
  useServer(nginx().url(""));
  t().object("Canvas/LanguagePanel/German").getComponent<Button>()->Click();
  EXPECT_EQ(caption(), "Downloading the Deutsch cards");
  t().step(2);
  EXPECT_FALSE(panel().activeSelf());
  for (const char* card : {"cat", "dog", "duck", "apple", "banana", "pear"})
    EXPECT_TRUE(FileExists(AppDataPath() + "/Language/deyu/" + card + ".mp3")) << card;
  EXPECT_TRUE(errors().empty());
}

TEST_F(PackPanelTest, TheChooserMarksTheStoredLanguageWhenTheMenuOpens) {
  for (const char* key : {"fayu", "bosiyu", "xibanyayayu"}) {
    SCOPED_TRACE(key);
    fresh();
    // The host is started before AppDataPath() is asked for, as in the constructor of
    // PreferenceTest, and the file is written before the menu opens and reads it.
    t().host();
    ASSERT_TRUE(CreateDirectory(AppDataPath()));
    ASSERT_TRUE(WriteText(preference::FilePath(), std::string("<yuyan><kind>") + key + "</kind></yuyan>"));
    openMenu();
    std::vector<std::string> marked;
    for (GameObject button : t().object("Canvas/LanguagePanel").children())
      for (GameObject child : button.children())
        if (child.name() == "Selected" && child.activeSelf()) marked.push_back(button.name());
    // The comparison goes through std::string, since two const char* would compare by address.
    // Comparing whole lists below also catches a second mark.
    const std::string expected = key == std::string("fayu") ? "French" : key == std::string("bosiyu") ? "Persian" : "";
    EXPECT_EQ(marked, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
        << "an old key that no button stores marks none";
  }
}

}  // namespace
}  // namespace fc
