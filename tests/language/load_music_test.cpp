// Pack downloads: the folder test, the request to the pack server (nginx, or a faulty server),
// the panel, the log lines and the install at the end of the frame.
#include <gtest/gtest.h>

#include <functional>

#include <random>

#include "host/phone/settings.h"
#include "language/load_music.h"
#include "packtools/pack_builder.h"
#include "platform/settings.h"
#include "support/archives.h"
#include "support/http_servers.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

using testing::Tree;

// The servers and the pack sources are shared by the whole suite, while each test has a fresh host
// and device folder. A test that changes www() must therefore put it back.
class LoadMusicTest : public testing::ServedSuite {
 protected:
  // The base class goes first, since the packs are built into its www() folder; the teardown runs
  // in the opposite order.
  static void SetUpTestSuite() {
    ServedSuite::SetUpTestSuite();
    packs_ = std::make_unique<testing::TempDir>();
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(5);
    auto noise = [&](std::size_t n) {
      Bytes b(n);
      for (auto& x : b) x = static_cast<std::uint8_t>(random());
      return b;
    };
    // Sizes around the 2048-byte copy buffer, and an empty file.
    testing::WriteBytes(*packs_ / "deyu/cat.mp3", noise(5000));
    // 2048 bytes fill the copy buffer exactly once, while the 5000 of cat.mp3 take two full
    // buffers and a rest of 904.
    testing::WriteBytes(*packs_ / "deyu/dog.mp3", noise(2048));
    testing::WriteBytes(*packs_ / "deyu/quiet.mp3", {});
    // This pack has a space and non-ASCII letters in its key, and a folder inside, so escaping and
    // nested paths are both exercised.
    testing::WriteBytes(*packs_ / "中文 包/猫/猫02.ogg", noise(3000));
    testing::WriteBytes(*packs_ / "riyu01/cat.wav", noise(4000));
    // Only deyu and 中文 包 are built for the whole suite. riyu01 is left out on purpose: one test
    // needs its first request to fail.
    host::BuildPack(*packs_ / "deyu", www() / "deyu.zip");
    host::BuildPack(*packs_ / "中文 包", www() / "中文 包.zip");
    testing::WriteFile(www() / "notzip.zip", "this is no archive");
  }
  static void TearDownTestSuite() {
    packs_.reset();
    ServedSuite::TearDownTestSuite();
  }

  LoadMusicTest() {
    t.config().waitLimitSeconds = 1;  // the silent server's request is left pending after this
    t.writeScene("Packs", R"({"objects":[
      {"name":"Packs","components":[{"type":"LoadMusic","UILoadGame":"Canvas/Loading"}]},
      {"name":"Canvas","children":[{"name":"Loading","active":false}]}]})");
    t.loadScene("Packs");
    // The scene owns the component, so this pointer is dead once the Packs object is destroyed.
    loader = t.object("Packs").getComponent<LoadMusic>();
    useServer(nginx().url(""));
  }

  void useServer(const std::string& base) {
    std::string error;
    ASSERT_TRUE(t.host().service<host::Settings>().setPackServer(base, error)) << error;
  }
  // The app's path is absolute, and joining an absolute path with / would discard deviceDir().
  // Dropping its root first keeps every check inside the test's own folder.
  fs::path files() { return t.deviceDir() / fs::path(AppDataPath()).relative_path(); }
  bool panelShown() { return t.object("Canvas/Loading").activeSelf(); }
  // The tree is a map from relative path to content, in which a folder appears with a trailing
  // slash and empty content. Two equal maps mean the same files with the same bytes.
  std::map<std::string, std::string> installed(const std::string& key) { return Tree(files() / "Language" / key); }
  static std::map<std::string, std::string> pack(const std::string& key) { return Tree(*packs_ / key); }

  testing::TestHost t;
  LoadMusic* loader = nullptr;
  static inline std::unique_ptr<testing::TempDir> packs_;
};

TEST_F(LoadMusicTest, InstalledLanguageSendsNoRequestAndShowsNoPanel) {
  // An empty folder is enough: the test for an installed language looks at the folder, not at what
  // it holds.
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language/deyu"));
  // This address never answers, so a request sent by mistake would stay visible in waiting()
  // instead of finishing unnoticed.
  useServer(faulty().url("silent/"));
  loader->DoadLanguage("deyu");
  t.step(3);
  EXPECT_EQ(loader->runningTasks(), 0u);
  EXPECT_EQ(faulty().waiting(), 0);
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(t.log().empty());
}

TEST_F(LoadMusicTest, DownloadShowsThePanelThenInstallsAtTheEndOfTheFrameItArrivedIn) {
  // presentAtDrawing starts as true, so the check below can pass only if the hook has really
  // looked and found no folder.
  bool checked = false, presentAtDrawing = true;
  // The hook runs in every frame's drawing slot but looks just once, in the first frame that has
  // logged the download. That moment lies between the arrival and the unpacking.
  t.host().addHook(host::Host::Slot::Drawing, [&] {
    if (checked || !t.logged("下载成功")) return;
    checked = true;
    presentAtDrawing = fs::exists(files() / "Language/deyu");
  });
  loader->DoadLanguage("deyu");
  // The panel and the task are there as soon as the call returns, before any frame has run.
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(loader->runningTasks(), 1u);
  t.step();
  ASSERT_TRUE(checked) << "the download arrives at the next frame start";
  EXPECT_FALSE(presentAtDrawing) << "unpacking waits for the end of the frame";
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(t.logTexts(), (std::vector<std::string>{"下载成功", AppDataPath(), AppDataPath() + "/Language"}));
  EXPECT_EQ(installed("deyu"), pack("deyu"));
  EXPECT_EQ(installed("deyu").at("quiet.mp3"), "") << "an empty entry gives an empty file";
  // The pack has three files, so five entries are expected: the files, Language/ and
  // Language/deyu/. A leftover archive or temporary file would raise the count.
  EXPECT_EQ(Tree(files()).size(), installed("deyu").size() + 2) << "only Language/ and deyu/ besides the pack's files";
  EXPECT_EQ(loader->runningTasks(), 0u);
  loader->DoadLanguage("deyu");
  EXPECT_EQ(loader->runningTasks(), 0u) << "installed now";
}

TEST_F(LoadMusicTest, KeyIsEscapedInTheUrlAndNamesTheFolderAsItIs) {
  loader->DoadLanguage("中文 包");
  t.step();
  // Equal trees show both halves: the server found the archive under the escaped name, and the
  // folder on the device has the plain one.
  EXPECT_EQ(installed("中文 包"), pack("中文 包"));
}

TEST_F(LoadMusicTest, FailedRequestLogsItsErrorKeepsThePanelAndWritesNothing) {
  struct Case {
    std::string base, key, error;
  };
  // An empty error means the wording is not pinned: for the answer that is cut off, only the full
  // URL must appear in the line. The other cases give the status line word for word.
  const std::vector<Case> cases = {
      {nginx().url(""), "fayu", "HTTP/1.1 404 Not Found"},
      {faulty().url("status/"), "404", "HTTP/1.1 404 Not Found"},
      {faulty().url("status/"), "500", "HTTP/1.1 500 Internal Server Error"},
      {faulty().url(""), "cut", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + c.key);
    useServer(c.base);
    // The case before left the panel showing. Hiding it makes the later check prove that this call
    // has shown it again.
    t.object("Canvas/Loading").setActive(false);
    const std::size_t before = t.log().size();
    loader->DoadLanguage(c.key);
    t.step(2);
    ASSERT_EQ(t.log().size(), before + 1);
    const host::LogLine& line = t.log().back();
    EXPECT_TRUE(line.error);
    if (!c.error.empty())
      EXPECT_EQ(line.text, c.error);
    else
      EXPECT_NE(line.text.find(c.base + c.key + ".zip"), std::string::npos) << line.text;
    EXPECT_TRUE(panelShown());
    // Not even the Language folder is made for a failed request, so nothing on the device could
    // pass for an installed pack.
    EXPECT_TRUE(Tree(files()).empty());
  }
}

TEST_F(LoadMusicTest, LaterCallTriesAgainOnceThePackIsThere) {
  loader->DoadLanguage("riyu01");
  t.step();
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{"HTTP/1.1 404 Not Found"});
  host::BuildPack(*packs_ / "riyu01", www() / "riyu01.zip");
  loader->DoadLanguage("riyu01");
  t.step();
  // The www() folder outlives this test, so the archive is taken away again; left there, it would
  // turn the expected 404 into a success when the test is repeated in the same run.
  fs::remove(www() / "riyu01.zip");
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(installed("riyu01"), pack("riyu01"));
}

TEST_F(LoadMusicTest, BodyThatIsNoArchiveLogsTheReadersErrorAndInstallsNothing) {
  loader->DoadLanguage("notzip");
  t.step();
  // The three lines of a successful download come first, because the request itself went well; the
  // reader's error is the fourth, at index 3.
  ASSERT_EQ(t.log().size(), 4u);
  EXPECT_EQ(t.log()[0].text, "下载成功");
  EXPECT_TRUE(t.log()[3].error);
  EXPECT_FALSE(t.log()[3].text.empty());
  EXPECT_TRUE(panelShown()) << "shown again: the pack is not there";
  // Language/ was made, but no notzip folder is left inside it. One left behind would make the
  // next call take the pack for installed.
  EXPECT_EQ(Tree(files()), (std::map<std::string, std::string>{{"Language/", ""}}));
}

TEST_F(LoadMusicTest, StoppedTaskReleasesARequestThatNeverGetsAnAnswer) {
  useServer(faulty().url(""));
  // The server counts over its whole life, so the test compares with the count at its start and
  // not with zero.
  const int closedBefore = faulty().closedByClient();
  loader->DoadLanguage("silent");
  t.step(3);
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(loader->runningTasks(), 1u);
  // The server sees the connection in its own time, not the frame's, so this polls. Destroying the
  // object before the request had arrived would leave nothing to observe being closed.
  ASSERT_TRUE(testing::Eventually([&] { return faulty().waiting() == 1; }));
  // Destroying the object ends its task, and with it the request. `loader` must not be used from
  // here on.
  Destroy(t.object("Packs"));
  t.step();
  EXPECT_TRUE(testing::Eventually([&] { return faulty().closedByClient() == closedBefore + 1; }));
  // The stalled request is told once, when the wait limit runs out; nothing more after that.
  EXPECT_EQ(t.logTexts(),
            std::vector<std::string>{"the request for " + faulty().url("silent.zip") +
                                     " was still unfinished after the wait limit of 1 s; the run goes on, "
                                     "and it is handed over when it finishes"});
}

TEST_F(LoadMusicTest, AFileOrLinkInTheLanguagesPlaceIsSaidOnceAndNothingFetched) {
  const std::string folder = AppDataPath() + "/Language/deyu";
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language"));
  // The link to "." leads to the Language folder itself, a real folder. A check that followed
  // links would take the language for installed, so the entry itself has to be examined.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a file", [&] { ASSERT_TRUE(WriteText(folder, "x")); }},
      {"a link to a folder", [&] { fs::create_symlink(".", files() / "Language/deyu"); }},
      {"a link out of the device", [&] { fs::create_symlink("/etc", files() / "Language/deyu"); }},
  };
  for (const auto& [what, setUp] : cases) {
    SCOPED_TRACE(what);
    // This clears what the previous case put there, since neither the text file nor the links
    // could be set up over another entry. In the first case there is nothing to remove.
    RemovePath(folder);
    setUp();
    const std::size_t lines = t.log().size();
    loader->DoadLanguage("deyu");
    // No frame has run since the call, so the line is written by DoadLanguage itself and not by a
    // task.
    ASSERT_EQ(t.log().size(), lines + 1);
    EXPECT_EQ(t.log().back().text,
              "LoadMusic: " + folder +
                  " is a file or a symbolic link, not a folder; the pack is not fetched until it is removed");
    EXPECT_EQ(loader->runningTasks(), 0u);
    EXPECT_FALSE(panelShown());
  }
}

TEST_F(LoadMusicTest, KeyThatIsNoPlainFolderNameIsRefused) {
  // The last key is given its length, 5, because it has a zero byte in the middle; built from the
  // bare literal it would end after "de" and be a plain name.
  const std::vector<std::string> keys = {
      "", ".", "..", "../deyu", "deyu/..", "a/b", "a\\b", "/deyu", std::string("de\0yu", 5)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    loader->DoadLanguage(key);
    EXPECT_EQ(t.log().back().text, "LoadMusic: the language key \"" + key + "\" is no plain folder name");
    EXPECT_TRUE(t.log().back().error);
  }
  // A frame is run before the final checks, so that work merely put off by one of the refused
  // calls would show as well.
  t.step();
  EXPECT_EQ(loader->runningTasks(), 0u);
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(Tree(files()).empty());
}

TEST_F(LoadMusicTest, ASecondPressWhileAPackDownloadsFetchesNothingMoreWithOneLine) {
  loader->DoadLanguage("deyu");
  // The same key and a different one are both turned away: one download runs at a time, whatever
  // its language. The line names the running pack first, then the one asked for.
  for (const char* again : {"deyu", "中文 包"}) {
    SCOPED_TRACE(again);
    loader->DoadLanguage(again);
    EXPECT_EQ(t.log().back().text,
              std::string("LoadMusic: the deyu pack is still downloading; ") + again + " is not fetched meanwhile");
    EXPECT_FALSE(t.log().back().error);
  }
  EXPECT_EQ(loader->runningTasks(), 1u);
  t.step();
  EXPECT_EQ(loader->runningTasks(), 0u);
  const std::vector<std::string> lines = t.logTexts();
  // Exactly one success line shows that the two presses were dropped and not queued for later.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "下载成功"), 1);
  for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
  EXPECT_EQ(installed("deyu"), pack("deyu"));
  loader->DoadLanguage("中文 包");  // once the first is in, the next is fetched
  t.step();
  EXPECT_EQ(installed("中文 包"), pack("中文 包"));
}

// The pack server address: the assets' settings.json gives the default.
LoadMusic* StartWithSettings(testing::TestHost& t, const std::string& settings) {
  // The settings are written before the scene is loaded, so that they are there when the host
  // reads them. An empty text means no file at all, which differs from a file without the key.
  if (!settings.empty()) testing::WriteFile(t.assets() / "settings.json", settings);
  t.writeScene("Packs", R"({"objects":[{"name":"Packs","components":[{"type":"LoadMusic"}]}]})");
  t.loadScene("Packs");
  return t.object("Packs").getComponent<LoadMusic>();
}

TEST(PackServerSettingTest, SettingsFileGivesTheBaseAddressEndingWithASlash) {
  testing::TempDir www, tree;
  testing::WriteFile(tree / "deyu/cat.mp3", "mp3");
  host::BuildPack(tree / "deyu", www / "deyu.zip");
  testing::NginxServer nginx(www.path());
  std::string base = nginx.url("");
  // The server's URL ends with a slash, which is cut off here to test that the setting puts it
  // back. Without it, the address and "deyu.zip" would run together into one name.
  base.pop_back();
  testing::TestHost t;
  LoadMusic* loader = StartWithSettings(t, R"({"firstScene": "Packs", "packServer": ")" + base + R"("})");
  EXPECT_EQ(PackServerAddress(), base + "/");
  loader->DoadLanguage("deyu");
  t.step();
  EXPECT_TRUE(FileExists(AppDataPath() + "/Language/deyu/cat.mp3")) << ::testing::PrintToString(t.logTexts());
}

TEST(PackServerSettingTest, WithoutAUsableAddressNothingIsRequested) {
  // Each case pairs the settings with a part of the expected problem. An empty second text means
  // the settings are in order and merely give no address; the last two cases name no packServer
  // either, so they too end without one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {R"({"firstScene": "Packs"})", ""},
      {R"({"packServer": "ftp://example.com/"})", "is no http, https or file URL"},
      {R"({"packServer": "http://"})", "names no server"},
      {R"({"packServer": "http://[::1/"})", "is malformed: Bad IPv6 address"},
      {R"({"packServer": "http://example.com/packs#top"})", "is malformed: a base address takes no query or fragment"},
      {R"({"packServer": 8080})", "\"packServer\" must be a text"},
      {R"({"packMaxExpansionRatio": 0})", "\"packMaxExpansionRatio\" must be a number from 1 to 100000"},
      {R"({"packMaxUnpackedMiB": "lots"})", "\"packMaxUnpackedMiB\" must be a number from 1 to 1048576"},
  };
  for (const auto& [settings, problem] : cases) {
    SCOPED_TRACE(settings);
    testing::TestHost t;
    LoadMusic* loader = StartWithSettings(t, settings);
    const std::string& found = t.host().service<host::Settings>().problem();
    // An empty text is found in any string, so the cases without a problem need their own
    // comparison; the search alone would pass whatever was reported.
    if (problem.empty())
      EXPECT_EQ(found, "");
    else
      EXPECT_NE(found.find(problem), std::string::npos) << found;
    loader->DoadLanguage("deyu");
    // The call turns back before it starts a task, so no frame is needed to see the result, and
    // the outcome is the same one line for every kind of unusable setting.
    EXPECT_EQ(loader->runningTasks(), 0u);
    EXPECT_EQ(t.logTexts(), std::vector<std::string>{"LoadMusic: no pack server address is set"});
  }
}

}  // namespace
}  // namespace fc
