// The seams a second backend plugs into: audio sinks beside the WAV file, frame sinks beside the
// PNG folder, a camera picture in place of the still image, and polled tracking and input
// sources whose events take effect in the frame that polls them.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

#include "host/audio/audio_system.h"
#include "host/draw/drawing.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/tracking/tracker.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/tracking.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::RgbImage;

// Keeps each block apart, so a test can count the writes as well as compare the samples.
struct RecordingAudio : host::AudioSink {
  bool write(std::span<const float> block, std::string&) override {
    // A span owns nothing, so the samples are copied here and stay readable after the call.
    blocks.emplace_back(block.begin(), block.end());
    return true;
  }
  void finish() override { finished = true; }
  std::vector<std::vector<float>> blocks;
  bool finished = false;
};

// One type stands in for both kinds of sink: the two write overloads end in the same fail. As
// every call is counted and fails, calls tells whether a sink is tried again after its first
// failure.
struct BrokenSink : host::AudioSink, host::FrameSink {
  bool write(std::span<const float>, std::string& error) override { return fail(error); }
  bool write(const RgbImage&, std::uint64_t, std::string& error) override { return fail(error); }
  bool fail(std::string& error) {
    ++calls;
    error = "the test sink is broken";
    return false;
  }
  int calls = 0;
};

// Keeps the number of every frame but a copy of the last picture only.
struct RecordingFrames : host::FrameSink {
  bool write(const RgbImage& picture, std::uint64_t frame, std::string&) override {
    frames.push_back(frame);
    last = picture;
    return true;
  }
  std::vector<std::uint64_t> frames;
  RgbImage last;
};

class SeamsTest : public ::testing::Test {
 protected:
  SeamsTest() {
    // The small screen is set before the scene is loaded. The background's three channels differ
    // (10, 20, 30), so a check of one channel also catches swapped ones.
    t.config().screenWidth = 8;
    t.config().screenHeight = 6;
    t.writeScene("S", R"({"objects": [
      {"name": "Back", "components": [{"type": "CameraBackground", "colour": [10, 20, 30]}]},
      {"name": "card", "components": [{"type": "CardTarget"}]}]})");
    t.loadScene("S");
  }
  testing::TestHost t;
};

TEST_F(SeamsTest, EveryAudioSinkHearsTheSameBlocksAsTheFileAndABrokenOneIsDropped) {
  testing::TempDir out;
  auto& audio = t.host().service<host::AudioSystem>();
  audio.setOutputFile(out / "mix.wav");
  auto recording = std::make_shared<RecordingAudio>();
  auto broken = std::make_shared<BrokenSink>();
  audio.addSink(recording);
  audio.addSink(broken);
  auto* player = CreateObject("player").addComponent<AudioPlayer>();
  // One second of a constant 0.25 in one channel, far longer than the six frames stepped, so the
  // clip does not run out during the test.
  player->setClip(std::make_shared<SoundClip>("ramp", 48000, 1, std::vector<float>(48000, 0.25f)));
  player->Play();
  t.step(6);
  // The file has to be closed off before it is read back below; this call also reaches the
  // recording sink's finish.
  audio.finish();

  // Six blocks were mixed, yet the broken sink saw one: its first false took it off the list.
  EXPECT_EQ(broken->calls, 1);
  EXPECT_TRUE(t.logged("the test sink is broken"));
  EXPECT_TRUE(recording->finished);
  ASSERT_EQ(recording->blocks.size(), 6u);
  std::vector<float> heard;
  for (const auto& block : recording->blocks) heard.insert(heard.end(), block.begin(), block.end());
  SF_INFO info{};
  SNDFILE* file = sf_open((out / "mix.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(file);
  std::vector<float> written(static_cast<std::size_t>(info.frames * info.channels));
  // Counts in sample frames, not single floats, which is why the buffer is sized by frames times
  // channels.
  sf_readf_float(file, written.data(), info.frames);
  sf_close(file);
  ASSERT_EQ(written.size(), heard.size());
  // 48000 samples a second over 60 frames a second is 800 for each frame, in two channels: 9600
  // floats in all.
  EXPECT_EQ(heard.size(), 6u * 800 * 2);
  // The tolerance is one step of a 16-bit sample. Asserting stops at the first difference instead
  // of reporting thousands.
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(written[i], heard[i], 1.0 / 32768) << "sample " << i;
  // Without this, two equally silent recordings would pass the comparison above.
  EXPECT_FLOAT_EQ(heard[100], 0.25f);
}

TEST_F(SeamsTest, FrameSinksGetEveryDrawnFrameWithItsNumberUntilTheyFail) {
  auto& frames = t.host().service<host::FrameOutput>();
  auto recording = std::make_shared<RecordingFrames>();
  auto broken = std::make_shared<BrokenSink>();
  frames.addSink(recording);
  frames.addSink(broken);
  t.step(3);
  // Numbering starts at 1 with the first step; loading the scene has drawn nothing.
  EXPECT_EQ(recording->frames, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(broken->calls, 1);
  EXPECT_TRUE(t.logged("the test sink is broken"));
  ASSERT_EQ(recording->last.width, 8);
  ASSERT_EQ(recording->last.height, 6);
  EXPECT_EQ(recording->last.at(3, 3)[2], 30);
}

// A camera that shows a picture of its own, one shade brighter each drawn frame.
struct CountingCamera : host::CameraPicture {
  // The picture is a member because a pointer to it is returned: a local one would be gone before
  // it could be drawn. Each call overwrites the one before.
  const RgbImage* picture(const CameraBackground&, std::uint64_t frame) override {
    image = RgbImage(4, 3);
    for (std::uint8_t& v : image.pixels) v = static_cast<std::uint8_t>(100 + frame);
    return &image;
  }
  RgbImage image;
};

TEST_F(SeamsTest, TheCameraPictureStandsBehindTheSceneInPlaceOfTheBackgroundsOwn) {
  auto& frames = t.host().service<host::FrameOutput>();
  auto recording = std::make_shared<RecordingFrames>();
  frames.addSink(recording);
  t.step();
  EXPECT_EQ(recording->last.at(0, 0)[0], 10) << "the background's colour without a picture";
  t.host().service<host::Drawing>().setCameraPicture(std::make_shared<CountingCamera>());
  // These are frames 2 and 3, so the last picture holds 100 + 3 = 103 in every channel.
  t.step(2);
  EXPECT_EQ(recording->last.at(0, 0)[0], 103);
  // The picture is 4 x 3 and has no pixel (7, 5) of its own; the far corner is filled only if it
  // is stretched by two.
  EXPECT_EQ(recording->last.at(7, 5)[2], 103) << "scaled to fill the screen";
}

// Sources that feed one event at their second poll.
struct OneFind : host::TrackingSource {
  // The first poll does nothing, which gives the test a frame to show the state before the event.
  void poll(host::Tracker& tracker) override {
    if (++polls == 2) tracker.queue(host::TrackingEvent::Found, "card", "camera");
  }
  int polls = 0;
};

struct OneTouch : host::InputSource {
  void poll(host::InputState& input) override {
    if (++polls == 2) input.touch(3, TouchPhase::Began, {5, 4});
  }
  int polls = 0;
};

// Both sources count their own polls, so the second step holds their second poll. The state must
// change within that step and not one frame later.
TEST_F(SeamsTest, PolledSourcesTakeEffectInTheFrameThatPollsThem) {
  auto tracking = std::make_shared<OneFind>();
  auto input = std::make_shared<OneTouch>();
  t.host().service<host::Tracker>().addSource(tracking);
  t.host().service<host::InputState>().addSource(input);
  t.step();
  EXPECT_FALSE(t.object("card").getComponent<CardTarget>()->isTracked());
  EXPECT_EQ(TouchCount(), 0u);
  t.step();
  EXPECT_TRUE(t.object("card").getComponent<CardTarget>()->isTracked());
  // Asserted, since reading touch 0 needs one to exist.
  ASSERT_EQ(TouchCount(), 1u);
  EXPECT_EQ(GetTouch(0).fingerId, 3);
  EXPECT_EQ(GetTouch(0).phase, TouchPhase::Began);
}

}  // namespace
}  // namespace fc
