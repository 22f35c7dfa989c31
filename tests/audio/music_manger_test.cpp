// The sound service's three players, their carriers and timed removals, on real clips.
#include <gtest/gtest.h>

#include "audio/music_manger.h"
#include "support/audio_assets.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Plays real clips through the static calls of MusicManger on a test host, moves time on by whole
// frames, then checks what the static player references, their carrier objects and the log show.
// The clips are added before the constructor loads them, and scene A is up before a test makes its
// first play call. The timed cases lean on the two-second and three-second tones: started at known
// moments, they say when a carrier has to be there and when it has to be gone.
class MusicMangerTest : public ::testing::Test {
 protected:
  MusicMangerTest() {
    testing::AddTestClips(t);
    t.writeScene("A", R"({"objects":[{"name":"a"}]})");
    t.writeScene("B", R"({"objects":[{"name":"b"}]})");
    t.loadScene("A");
    two = LoadClip("test/tone2");
    three = LoadClip("test/tone3");
    speech = LoadClip("test/speech");
    music = LoadClip("test/music");
  }
  // Rounds to the nearest whole frame at 60 frames a second: 0.5 s gives 30 steps and 2.1 s gives
  // 126. Without the added 0.5 the cast would cut a product just under 126 down to 125.
  void seconds(double s) { t.step(static_cast<std::uint64_t>(s * 60 + 0.5)); }
  std::size_t logLines() { return t.log().size(); }

  testing::TestHost t;
  std::shared_ptr<SoundClip> two, three, speech, music;
};

// Play logs the clip's length in seconds, here 2 and 3, when it gets a clip other than the one the
// player has. An unchanged line count shows that the clip was kept, and the playing time shows
// whether it was restarted.
TEST_F(MusicMangerTest, PlayLogsADifferentClipAndLeavesTheSameOneAlone) {
  ASSERT_TRUE(two && three);
  MusicManger::Play(two, false);
  EXPECT_EQ(t.log().back().text, "2");
  seconds(0.5);
  std::size_t lines = logLines();
  MusicManger::Play(LoadClip("test/tone2"), false);  // the same clip object, still sounding
  EXPECT_EQ(logLines(), lines);
  EXPECT_NEAR(MusicManger::player->time(), 0.5, 0.02);

  // The clip has now had 0.5 + 2 = 2.5 s, past its two-second end. The player itself remains, so
  // the same clip starts again from 0 without a new log line.
  seconds(2);  // ended
  EXPECT_FALSE(MusicManger::player->isPlaying());
  MusicManger::Play(two, false);
  EXPECT_EQ(logLines(), lines);
  EXPECT_TRUE(MusicManger::player->isPlaying());
  EXPECT_NEAR(MusicManger::player->time(), 0.0, 1e-9);

  seconds(0.5);
  MusicManger::Play(three, false);  // cuts the first off and starts from the beginning
  EXPECT_EQ(t.log().back().text, "3");
  EXPECT_EQ(MusicManger::player->clip(), three);
  EXPECT_NEAR(MusicManger::player->time(), 0.0, 1e-9);
  EXPECT_EQ(FindObject("MusicPlayer"), MusicManger::player.gameObject());
}

TEST_F(MusicMangerTest, PlayWithoutAClipMakesThePlayerAndChangesNothingElse) {
  MusicManger::Play(nullptr, false);
  ASSERT_TRUE(MusicManger::player);
  EXPECT_FALSE(MusicManger::player->clip());
  EXPECT_TRUE(t.log().empty());
  MusicManger::Play01(nullptr, false);
  EXPECT_FALSE(MusicManger::player1->isPlaying());
  seconds(5);
  EXPECT_TRUE(MusicManger::player1) << "no removal is scheduled without a clip";
}

TEST_F(MusicMangerTest, Play01RestartsTheEffectRatherThanPlayingItOverItself) {
  MusicManger::Play01(two, false);
  seconds(0.5);
  MusicManger::Play01(two, false);
  EXPECT_NEAR(MusicManger::player1->time(), 0.0, 1e-9);
  EXPECT_TRUE(MusicManger::player1->isPlaying());
}

// The second clip starts at 1 s on the same carrier and ends at 1 + 3 = 4 s, so the removal due at
// 2 s must not happen. A play call after the removal builds a new carrier.
TEST_F(MusicMangerTest, AOneShotCarrierStaysUntilTheLastOneShotClipHasEnded) {
  MusicManger::Play01(two, false);
  GameObject first = MusicManger::player1.gameObject();
  seconds(1);
  MusicManger::Play01(three, false);
  seconds(1.5);  // 2.5 s: the first clip's end has passed, the second still sounds
  ASSERT_TRUE(first.alive());
  EXPECT_TRUE(MusicManger::player1->isPlaying());
  seconds(1.5);  // 4 s: the second clip has ended
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(MusicManger::player1);
  MusicManger::Play01(two, false);
  EXPECT_TRUE(MusicManger::player1);
  EXPECT_NE(MusicManger::player1.gameObject(), first);
}

// Every later play call on a carrier with a pending removal moves it: a one-shot clip to its own
// end, a looping one cancels it.
TEST_F(MusicMangerTest, ALaterPlayCallIsNeverCutAtAnEarlierClipsEnd) {
  struct Case {
    const char* name;
    void (*first)(std::shared_ptr<SoundClip>, bool);
    void (*later)(std::shared_ptr<SoundClip>, bool);
    bool laterLoops;
    // A pointer to the static reference, because the row's first call is what fills it; a copy
    // made with the table would not follow that change.
    Ref<AudioPlayer>* player;
  };
  const Case cases[] = {
      {"PlayResum then a longer Play", MusicManger::PlayResum, MusicManger::Play, false, &MusicManger::player},
      {"PlayResum then a looping PlayResum", MusicManger::PlayResum, MusicManger::PlayResum, true,
       &MusicManger::player},
      {"Play01 then a looping Play01", MusicManger::Play01, MusicManger::Play01, true, &MusicManger::player1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.first(two, false);
    GameObject carrier = c.player->gameObject();
    seconds(1);
    c.later(c.laterLoops ? music : three, c.laterLoops);
    seconds(1.5);  // 2.5 s: past the first clip's end
    ASSERT_TRUE(carrier.alive());
    EXPECT_TRUE((*c.player)->isPlaying());
    seconds(2);  // 4.5 s: a one-shot three-second clip started at 1 s has ended
    EXPECT_EQ(carrier.alive(), c.laterLoops);
    // In a one-shot row the carrier is already gone here; in a looping row it would otherwise live
    // on into the next row.
    Destroy(carrier);
    t.step(1);
  }
}

TEST_F(MusicMangerTest, PlayResumRemovesItsOwnCarrierNeverTheMenuMusic) {
  MusicManger::Play03(music, true);
  MusicManger::PlayResum(two, false);
  seconds(2.1);
  EXPECT_FALSE(MusicManger::player);
  ASSERT_TRUE(MusicManger::player2);
  EXPECT_TRUE(MusicManger::player2->isPlaying());
}

TEST_F(MusicMangerTest, ASceneChangeLeavesOnlyPlayResumsCarrier) {
  // This clip and the menu music both loop, so no clip end can account for their carriers being
  // gone after the scene change.
  MusicManger::Play01(two, true);
  MusicManger::Play03(music, true);
  MusicManger::Play(speech, false);
  ASSERT_TRUE(LoadScene("B"));
  t.step();
  EXPECT_FALSE(MusicManger::player);
  EXPECT_FALSE(MusicManger::player1);
  EXPECT_FALSE(MusicManger::player2);
  // Without a player the stop calls must do nothing, and the volume reads 0.
  MusicManger::Stop1();
  MusicManger::Stop2();
  EXPECT_EQ(MusicManger::GetVolume(), 0.0f);

  MusicManger::PlayResum(speech, true);
  ASSERT_TRUE(LoadScene("A"));
  t.step();
  ASSERT_TRUE(MusicManger::player);
  EXPECT_EQ(MusicManger::GetVolume(), 1.0f);
  EXPECT_TRUE(MusicManger::player->isPlaying());
}

TEST_F(MusicMangerTest, VolumeBeforeAnyPlayerIsIgnoredAndNotRemembered) {
  EXPECT_EQ(MusicManger::GetVolume(), 0.0f);
  // There is no player to take the 0.5, so the one made next starts at 1.
  MusicManger::SetVolume(0.5f);
  MusicManger::Play(speech, false);
  EXPECT_EQ(MusicManger::GetVolume(), 1.0f);
  MusicManger::SetVolume(0.5f);
  EXPECT_EQ(MusicManger::GetVolume(), 0.5f);
}

TEST_F(MusicMangerTest, PauseThenResumeContinuesWhereItWas) {
  MusicManger::Play(three, false);
  seconds(1);
  MusicManger::Pause();
  seconds(1);
  // The tolerance of 0.02 s is a little more than one frame, which is 1/60 s or about 0.017.
  EXPECT_NEAR(MusicManger::player->time(), 1.0, 0.02);
  MusicManger::Resume();
  seconds(0.5);
  EXPECT_NEAR(MusicManger::player->time(), 1.5, 0.02);
}

TEST_F(MusicMangerTest, Stop2ThenPlay03StartsTheMusicAgainFromItsBeginningLooping) {
  MusicManger::Play03(music, true);
  seconds(1);
  MusicManger::Stop2();
  EXPECT_FALSE(MusicManger::player2->isPlaying());
  MusicManger::Play03(music, true);
  EXPECT_TRUE(MusicManger::player2->isPlaying());
  EXPECT_TRUE(MusicManger::player2->loop());
  EXPECT_NEAR(MusicManger::player2->time(), 0.0, 1e-9);
  // One second past the clip's end: a clip that did not loop would have stopped by now.
  seconds(music->length() + 1);
  EXPECT_TRUE(MusicManger::player2->isPlaying());
}

}  // namespace
}  // namespace fc
