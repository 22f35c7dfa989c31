// Audio players: their play state under the virtual clock, settings, hiding, scene files, dump.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <variant>

#include "audio_fixtures.h"
#include "platform/audio.h"

namespace fc {
namespace {

using testing::AudioHostTest;
using testing::MakeClip;

// Steps are frames of 1/60 s, and 1000 samples at 1000 Hz last exactly 1 s, so 30 steps stand for
// 0.5 s and 60 steps reach the end.
TEST_F(AudioHostTest, PlayerStartsPausesResumesStopsEndsAndWraps) {
  auto* p = newPlayer(MakeClip(std::vector<float>(1000, 0.5f), 1000));  // 1 s
  auto expect = [&](bool playing, double time) {
    EXPECT_EQ(p->isPlaying(), playing);
    EXPECT_NEAR(p->time(), time, 1e-5);
  };
  p->Play();
  t.step(30);
  expect(true, 0.5);
  p->Pause();
  t.step(30);
  expect(false, 0.5);
  EXPECT_TRUE(p->isPaused());
  p->Play();  // continues from the pause point
  t.step(15);
  expect(true, 0.75);
  p->Play();  // playing: from the start again
  t.step(6);
  expect(true, 0.1);
  p->Stop();
  t.step(10);
  expect(false, 0);
  p->Play();
  t.step(59);
  expect(true, 59.0 / 60);
  t.step(1);  // the clip's length reached: ended and rewound
  expect(false, 0);
  // If this Pause took hold, the Play after it could be treated as a resume. One step later the
  // time must be 1/60, as for a fresh start.
  p->Pause();  // an ended player has nothing to pause
  p->Play();
  t.step(1);
  expect(true, 1.0 / 60);
  p->setLoop(true);
  // One frame was played before looping was set, so this makes 75 frames or 1.25 s; less the 1 s
  // length, that leaves 0.25.
  t.step(74);
  expect(true, 0.25);
}

TEST_F(AudioHostTest, PlayerSettingsAtTheirEdges) {
  auto* p = newPlayer(nullptr);
  EXPECT_TRUE(p->playOnCreate());
  EXPECT_FLOAT_EQ(p->volume(), 1.0f);
  p->Play();
  EXPECT_FALSE(p->isPlaying()) << "nothing to play";
  p->setClip(MakeClip(std::vector<float>(1000), 1000));
  p->Play();
  t.step(6);
  p->setClip(MakeClip(std::vector<float>(2000), 1000));
  EXPECT_FALSE(p->isPlaying()) << "a new clip stops the player";
  EXPECT_EQ(p->time(), 0);
  // Volumes are kept within 0 to 1. NaN needs its own row because it compares false with both
  // limits, so a plain clamp could let it through; it has to end up as silence.
  for (auto [given, kept] : std::initializer_list<std::pair<float, float>>{{-1, 0}, {2, 1}, {0.25f, 0.25f}, {NAN, 0}}) {
    p->setVolume(given);
    EXPECT_FLOAT_EQ(p->volume(), kept) << given;
  }
}

// Hiding drops the position as well as the sound: after 10 frames the player restarts at 0, not at
// 1/6 s. Whether it restarts on being shown depends on playOnCreate, which is true unless changed,
// hence the second round with it switched off.
TEST_F(AudioHostTest, HidingAPlayerSilencesItAndShowingItPlaysAgainIfAsked) {
  auto* p = newPlayer(MakeClip(std::vector<float>(1000), 1000));
  p->Play();
  t.step(10);
  p->gameObject().setActive(false);
  EXPECT_FALSE(p->isPlaying());
  p->gameObject().setActive(true);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(p->time(), 0);
  p->setPlayOnCreate(false);
  p->gameObject().setActive(false);
  p->gameObject().setActive(true);
  EXPECT_FALSE(p->isPlaying());
}

// Collects dumped state by key and keeps each value's type, so a test can tell a bool true from
// the number 1. Keys and text arrive as views and are copied into strings, because the map
// outlives the call. A key written twice keeps its last value.
class MapWriter : public StateWriter {
 public:
  using Value = std::variant<double, bool, std::string, Vec3>;
  void write(std::string_view k, double v) override { values[std::string(k)] = v; }
  void write(std::string_view k, bool v) override { values[std::string(k)] = v; }
  void write(std::string_view k, std::string_view v) override { values[std::string(k)] = std::string(v); }
  void write(std::string_view k, Vec3 v) override { values[std::string(k)] = v; }
  std::map<std::string, Value> values;
};

TEST_F(AudioHostTest, SceneFilesCarryPlayersThatStartAtCreationAndDumpTheirState) {
  copyResource("tone_2s.wav", "music/bed.wav");
  t.writeScene("Menu", R"({"objects":[
      {"name":"music","components":[{"type":"AudioPlayer","clip":"music/bed","loop":true,"volume":0.4}]},
      {"name":"quiet","components":[{"type":"AudioPlayer","clip":"music/bed","playOnCreate":false}]}]})");
  t.loadScene("Menu");
  auto* music = t.object("music").getComponent<AudioPlayer>();
  ASSERT_TRUE(music);
  EXPECT_EQ(music->clip(), LoadClip("music/bed"));
  EXPECT_FALSE(t.object("quiet").getComponent<AudioPlayer>()->isPlaying());
  // 150 frames are 2.5 s. The looping clip lasts 2 s, so the dumped position is 0.5, which also
  // shows that the player started with the scene and without a Play call.
  t.step(150);
  MapWriter dump;
  music->DumpState(dump);
  EXPECT_EQ(dump.values["clip"], MapWriter::Value(std::string("music/bed")));
  EXPECT_NEAR(std::get<double>(dump.values["position"]), 0.5, 1e-5);
  EXPECT_EQ(dump.values["playing"], MapWriter::Value(true));
  EXPECT_EQ(dump.values["looping"], MapWriter::Value(true));
  // The volume is held as a float, and 0.4 has no exact float, so widening it to double leaves a
  // small difference.
  EXPECT_NEAR(std::get<double>(dump.values["volume"]), 0.4, 1e-6);

  t.writeScene("Bad", R"({"objects":[{"name":"m","components":[{"type":"AudioPlayer","clip":"music/none"}]}]})");
  // EXPECT_THROW would check the type alone; catching the error by hand lets the test see that the
  // message names the missing clip.
  try {
    t.loadScene("Bad");
    ADD_FAILURE() << "a scene naming a missing clip loads";
  } catch (const host::SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find("music/none"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace fc
