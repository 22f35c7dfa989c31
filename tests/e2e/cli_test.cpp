// The built flashcards command, run as a person would: on small assets and scripts in a temporary
// folder, checking the exit code, the messages and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_EQ(dump["frame"], 25);
  EXPECT_EQ(dump["scenes"][0]["name"], "Start");
  const json& title = dump["scenes"][0]["objects"][1]["children"][0];
  EXPECT_EQ(title["name"], "Title");
  EXPECT_EQ(title["components"][0], json::parse(R"({"type":"TextLabel","state":{"text":"Hello"}})"));
  EXPECT_EQ(json::parse(o.out)["frame"], 10);  // the bare dump, on standard output
  EXPECT_TRUE(std::filesystem::exists(dir / "log.txt"));
}

TEST_F(CliTest, TheBackKeyQuitsOnAndroidOnly) {
  const std::string script = "key down back\nwait 3\nkey up back\nwait 1\nwait 50\n";
  ASSERT_EQ(runScript(script).code, 0);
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
      {"fly", ""},
      {"run bad.txt --assets assets --dump final.json", "flashcards: bad.txt:3: unknown command 'jump'\n"},
      {"run missing.txt --assets assets", "flashcards: no script file at missing.txt\n"},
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

TEST_F(CliTest, TheDemoLeavesItsOutputsAndASecondDemoReplacesThem) {
  Outcome o = run("demo --out out");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("the back key quits"), std::string::npos) << o.out;
  json dump = json::parse(host::ReadTextFile(dir / "out/dump.json"));
  EXPECT_EQ(dump["scenes"][0]["name"], "Animals") << "the tour ends in the animal scene";
  EXPECT_NE(
      host::ReadTextFile(dir / "out/device/data/data/com.flashcards.app/files/yuyankind.xml").find("<kind>fayu</kind>"),
      std::string::npos)
      << "the language picked last is stored";
  for (const char* output : {"log.txt", "session.wav", "frames/01-menu-languages.png", "dumps/photo.json"})
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / output)) << output;
  EXPECT_GT(std::filesystem::file_size(dir / "out/session.wav"), 48000u * 4);
  const json probe = testing::Probe(dir / "out/tour.mp4");
  ASSERT_FALSE(probe.is_null()) << "the tour as a video";
  const json* video = testing::StreamOf(probe, "video");
  ASSERT_TRUE(video && testing::StreamOf(probe, "audio")) << probe.dump();
  EXPECT_EQ((*video)["nb_read_frames"], std::to_string(dump["frame"].get<int>()))
      << "one video frame per frame of the tour";
  // A second demo replaces the first one's outputs rather than adding to them.
  testing::WriteFile(dir / "out/device/stale.txt", "old");
  testing::WriteFile(dir / "out/frames/stale.png", "old");
  ASSERT_EQ(run("demo --out out --no-video").code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out/tour.mp4"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/device/stale.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/frames/stale.png"));
  EXPECT_EQ(json::parse(host::ReadTextFile(dir / "out/dump.json")), dump);
}

// Frames and the photo are a function of the session alone: two demos leave the same bytes, and
// a frame encoded again, on one thread or eight, gives the bytes of its file every time.
TEST_F(CliTest, TwoDemosLeaveByteIdenticalFiles) {
  ASSERT_EQ(run("demo --out a --no-video").code, 0);
  ASSERT_EQ(run("demo --out b --no-video").code, 0);
  const auto first = testing::Tree(dir / "a"), second = testing::Tree(dir / "b");
  ASSERT_TRUE(first.contains("frames/07-sun.png"));
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const auto& f) {
    return f.first.starts_with("device/storage");
  })) << "the photo is among the files";
  for (const auto& [name, bytes] : first) {
    ASSERT_TRUE(second.contains(name)) << name;
    EXPECT_TRUE(second.at(name) == bytes) << name << " differs between two demos";
  }
  for (const auto& [name, bytes] : first) {
    if (!name.ends_with(".png")) continue;
    const host::RgbImage image = host::readPngFile(dir / "a" / name);
    const Bytes file(bytes.begin(), bytes.end());
    for (int run = 0; run < 10; ++run) {
      ASSERT_EQ(host::encodePng(image, 8), file) << name << ", eight threads, encoding " << run;
      ASSERT_EQ(host::encodePng(image, 1), file) << name << ", one thread, encoding " << run;
    }
  }
}

}  // namespace
}  // namespace fc
