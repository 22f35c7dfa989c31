// The built flashcards command, run as a person would: on small assets and scripts in a temporary
// folder, checking the exit code, the messages and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using nlohmann::json;

using Outcome = testing::CommandOutcome;

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    testing::WriteFile(dir / "assets/settings.json", R"({"firstScene": "Start"})");
    testing::WriteFile(dir / "assets/scenes/Start.json", R"({"objects":[
      {"name":"App","components":[{"type":"Move"}]},
      {"name":"Canvas","children":[{"name":"Title","components":[{"type":"TextLabel","text":"Hello"}]}]}]})");
  }

  // Runs the command with `args` (already quoted for the shell) from the temporary folder.
  Outcome run(const std::string& args) { return testing::RunFlashcards(dir, args); }
  Outcome runScript(const std::string& script, const std::string& options = "") {
    testing::WriteFile(dir / "session.txt", script);
    return run("run session.txt --assets assets --dump final.json " + options);
  }
  json finalDump() { return json::parse(host::ReadTextFile(dir / "final.json")); }

  testing::TempDir dir;
};

TEST_F(CliTest, RunsAScriptFromTheFirstSceneAndWritesTheDumpAndLog) {
  Outcome o = runScript("wait 10\ndump\nwait 0.5s\n", "--log log.txt --fps 30");
  ASSERT_EQ(o.code, 0) << o.err;
  json dump = finalDump();
  // 10 frames from the first wait and 0.5 s at 30 frames a second, which is 15 more, give 25.
  EXPECT_EQ(dump["frame"], 25);
  EXPECT_EQ(dump["scenes"][0]["name"], "Start");
  // Index 1 is Canvas, the second object in the scene the fixture writes, and Title is its only
  // child.
  const json& title = dump["scenes"][0]["objects"][1]["children"][0];
  EXPECT_EQ(title["name"], "Title");
  EXPECT_EQ(title["components"][0], json::parse(R"({"type":"TextLabel","state":{"text":"Hello"}})"));
  EXPECT_EQ(json::parse(o.out)["frame"], 10);  // the bare dump, on standard output
  EXPECT_TRUE(std::filesystem::exists(dir / "log.txt"));
}

TEST_F(CliTest, TheBackKeyQuitsOnAndroidOnly) {
  const std::string script = "key down back\nwait 3\nkey up back\nwait 1\nwait 50\n";
  ASSERT_EQ(runScript(script).code, 0);
  // Three frames with the key held and one after its release make 4, so the final wait of 50 never
  // runs. On the desktop the same script runs through: 3 + 1 + 50 = 54.
  EXPECT_EQ(finalDump()["frame"], 4);
  ASSERT_EQ(runScript(script, "--platform desktop").code, 0);
  EXPECT_EQ(finalDump()["frame"], 54);
}

TEST_F(CliTest, BadInputGivesOneLineAndANonZeroExitBeforeAnyFrame) {
  struct Case {
    std::string args, message;
  };
  testing::WriteFile(dir / "bad.txt", "wait 1\n\njump 3\n");
  const Case cases[] = {
      {"run --assets assets --fps 0", "flashcards: --fps: Value 0 not in range 1 to 1000 (see flashcards --help)\n"},
      {"run --assets assets --screen 1080by1920",
       "flashcards: --screen: expected WIDTHxHEIGHT in pixels, each from 1 to 16384, such as 1080x1920 (see "
       "flashcards --help)\n"},
      // Sides that wrap to a valid one in 32 bits (4294968376 is 2^32 + 1080), or are no number.
      {"run --assets assets --screen 4294968376x1920",
       "flashcards: --screen: expected WIDTHxHEIGHT in pixels, each from 1 to 16384, such as 1080x1920 (see "
       "flashcards --help)\n"},
      {"run --assets assets --screen 1080x4294969216", ""},
      {"run --assets assets --screen 99999999999999999999999x1920", ""},
      {"run --assets assets --screen 1080x1920x3", ""},
      {"run --assets assets --screen ' 1080x1920'", ""},
      {"run --assets assets --screen 16385x1920", ""},
      {"play --assets assets --window 4294967836x960",
       "flashcards: --window: expected WIDTHxHEIGHT in pixels, each from 1 to 16384, such as 1080x1920 (see "
       "flashcards --help)\n"},
      {"run --assets assets --clock 2026-02-30T10:00:00",
       "flashcards: --clock: expected a date and time YYYY-MM-DDTHH:MM:SS (see flashcards --help)\n"},
      {"run --assets assets --wait-limit nan",
       "flashcards: --wait-limit: expected seconds from 0 to 3600, not 'nan' (see flashcards --help)\n"},
      {"run --assets assets --wait-limit 1e10",
       "flashcards: --wait-limit: expected seconds from 0 to 3600, not '1e10' (see flashcards --help)\n"},
      {"run --assets assets --wait-limit -1", ""},
      {"run --assets assets --load-seconds nan",
       "flashcards: --load-seconds: expected seconds from 0 to 3600, not 'nan' (see flashcards --help)\n"},
      {"run --assets assets --pack-server 'http://[::1/'",
       "flashcards: --pack-server: the pack server address \"http://[::1/\" is malformed: Bad IPv6 address\n"},
      {"run --assets assets --platform ios", ""},
      {"run --assets assets --colour red", ""},
      // A word or option where a command belongs is named, with the commands there are.
      {"fly", "flashcards: unknown command 'fly' (the commands: run, play, demo, serve, pack, track, cards) (see "
              "flashcards --help)\n"},
      {"cards fly", "flashcards: unknown command 'fly' (the commands: build, sheet, art) (see flashcards --help)\n"},
      {"--colour red", "flashcards: unknown option '--colour' (see flashcards --help)\n"},
      {"run bad.txt --assets assets --dump final.json", "flashcards: bad.txt:3: unknown command 'jump'\n"},
      {"run missing.txt --assets assets", "flashcards: no script file at missing.txt\n"},
      // An output that cannot be written names itself and the reason.
      {"cards art --out nowhere", "flashcards: cannot write nowhere/cat.png: no such file or directory\n"},
      {"cards sheet nowhere/cards.pdf", "flashcards: cannot write nowhere/cards.pdf: no such file or directory\n"},
      {"demo --out bad.txt/out", "flashcards: cannot make the output folder bad.txt/out: not a directory\n"},
      {"run --assets assets --scene Nowhere --dump final.json",
       "flashcards: no scene 'Nowhere' in assets/scenes (scenes: Start)\n"},
  };
  for (const auto& c : cases) {
    Outcome o = run(c.args);
    EXPECT_NE(o.code, 0) << c.args;
    if (!c.message.empty()) {
      EXPECT_EQ(o.err, c.message) << c.args;
    }
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.args << ": " << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "final.json")) << c.args;
  }
}

TEST_F(CliTest, AnErrorQuotesAtMostTwoHundredCharactersOfTheInputAndEscapesIt) {
  struct Case {
    std::string script, message;
  };
  // The first word has 10,000,000 characters, of which 200 are quoted, leaving 9,999,800. In the
  // second, each control or non-ASCII byte becomes a visible \x escape while the printable [31m
  // stays, so the message cannot recolour a terminal.
  const Case cases[] = {
      {std::string(10'000'000, 'x') + "\n",
       "flashcards: s.txt:1: unknown command '" + std::string(200, 'x') + "... (9999800 more bytes)'\n"},
      {"\x01\x7f\xff\xfe\x1b[31m\n", "flashcards: s.txt:1: unknown command '\\x01\\x7f\\xff\\xfe\\x1b[31m'\n"},
  };
  for (const Case& c : cases) {
    testing::WriteFile(dir / "s.txt", c.script);
    Outcome o = run("run s.txt --assets assets");
    EXPECT_NE(o.code, 0);
    EXPECT_EQ(o.err, c.message);
  }
}

TEST_F(CliTest, ALineThatFailsDuringTheRunIsLoggedAndMakesTheExitNonZero) {
  // The line is well formed and fails only when carried out, because Title has a label but no
  // Button. Unlike a syntax error it doesn't stop the run, so both waits count.
  Outcome o = runScript("wait 1\nclick Canvas/Title\nwait 1\n");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("error: session.txt:2: click: Canvas/Title has no Button"), std::string::npos) << o.err;
  EXPECT_EQ(finalDump()["frame"], 2);  // the run went on to its end
}

TEST_F(CliTest, HelpNamesEveryOptionOfRunAndDemo) {
  Outcome o = run("run --help");
  EXPECT_EQ(o.code, 0);
  for (const char* option : {"--assets", "--device", "--scene", "--platform", "--fps", "--screen", "--clock", "--log",
                             "--realtime", "--wait-limit", "--dump", "--video-out", "--camera", "--mirror"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
  o = run("demo --help");
  EXPECT_EQ(o.code, 0);
  for (const char* option : {"--out", "--realtime", "--video-out", "--no-video"})
    EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

// Two demos into one folder, run once for the suite: the first with its video, the second
// without, after the first one's outputs were made stale and stale files put among them.
class DemoTwice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    first_ = testing::RunFlashcards(*dir_, "demo --out out");
    firstFiles_ = testing::Tree(*dir_ / "out");
    tourVideo_ = testing::Probe(*dir_ / "out/tour.mp4");
    // Every output left as a stale file, and two more stale files: what the second demo does not
    // write again stays stale.
    for (const auto& [name, bytes] : firstFiles_)
      if (std::filesystem::is_regular_file(*dir_ / "out" / name)) testing::WriteFile(*dir_ / "out" / name, "old");
    testing::WriteFile(*dir_ / "out/device/stale.txt", "old");
    testing::WriteFile(*dir_ / "out/frames/stale.png", "old");
    second_ = testing::RunFlashcards(*dir_, "demo --out out --no-video");
    secondFiles_ = testing::Tree(*dir_ / "out");
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    ASSERT_EQ(first_.code, 0) << first_.out << first_.err;
    ASSERT_EQ(second_.code, 0) << second_.out << second_.err;
  }

  static inline testing::TempDir* dir_ = nullptr;
  static inline testing::CommandOutcome first_, second_;
  static inline std::map<std::string, std::string> firstFiles_, secondFiles_;  // name in out/ -> bytes
  static inline json tourVideo_;
};

TEST_F(DemoTwice, TheDemoLeavesItsOutputsAndASecondDemoReplacesThem) {
  EXPECT_NE(first_.out.find("the back key quits"), std::string::npos) << first_.out;
  const json dump = json::parse(firstFiles_.at("dump.json"));
  EXPECT_EQ(dump["scenes"][0]["name"], "Animals") << "the tour ends in the animal scene";
  EXPECT_NE(firstFiles_["device/data/data/com.flashcards.app/files/yuyankind.xml"].find("<kind>fayu</kind>"),
            std::string::npos)
      << "the language picked last is stored";
  for (const char* output : {"log.txt", "session.wav", "frames/01-menu-languages.png", "dumps/photo.json"})
    EXPECT_TRUE(firstFiles_.contains(output)) << output;
  EXPECT_GT(firstFiles_["session.wav"].size(), 48000u * 4);
  ASSERT_FALSE(tourVideo_.is_null()) << "the tour as a video";
  const json* video = testing::StreamOf(tourVideo_, "video");
  ASSERT_TRUE(video && testing::StreamOf(tourVideo_, "audio")) << tourVideo_.dump();
  EXPECT_EQ((*video)["nb_read_frames"], std::to_string(dump["frame"].get<int>()))
      << "one video frame per frame of the tour";
  // The second demo replaced the first one's outputs rather than adding to them.
  EXPECT_FALSE(secondFiles_.contains("tour.mp4"));
  EXPECT_FALSE(secondFiles_.contains("device/stale.txt"));
  EXPECT_FALSE(secondFiles_.contains("frames/stale.png"));
  EXPECT_EQ(json::parse(secondFiles_.at("dump.json")), dump);
}

// Frames and the photo are a function of the session alone: two demos, one of them recording its
// video, leave the same bytes, and a frame encoded again, on one thread or eight, gives the bytes
// of its file every time.
TEST_F(DemoTwice, TwoDemosLeaveByteIdenticalFiles) {
  ASSERT_TRUE(firstFiles_.contains("frames/07-sun.png"));
  EXPECT_TRUE(std::any_of(firstFiles_.begin(), firstFiles_.end(), [](const auto& f) {
    return f.first.starts_with("device/storage");
  })) << "the photo is among the files";
  for (const auto& [name, bytes] : firstFiles_) {
    if (name == "tour.mp4") continue;
    ASSERT_TRUE(secondFiles_.contains(name)) << name;
    EXPECT_TRUE(secondFiles_.at(name) == bytes) << name << " differs between two demos";
  }
  EXPECT_EQ(secondFiles_.size(), firstFiles_.size() - 1) << "the second demo left a file the first did not";
  for (const auto& [name, bytes] : firstFiles_) {
    if (!name.ends_with(".png")) continue;
    const Bytes file(bytes.begin(), bytes.end());
    const host::RgbImage image = host::decodePng(file);
    for (int run = 0; run < 10; ++run) {
      ASSERT_EQ(host::encodePng(image, 8), file) << name << ", eight threads, encoding " << run;
      ASSERT_EQ(host::encodePng(image, 1), file) << name << ", one thread, encoding " << run;
    }
  }
}

}  // namespace
}  // namespace fc
