// Decoding, clip loading, the mixer and its WAV output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "audio_fixtures.h"
#include "host/audio/audio_mixer.h"
#include "platform/audio.h"

namespace fc {
namespace {

using testing::AudioHostTest;

// Root mean square of the samples in [from, to), summed in double to keep precision over long
// ranges. An empty range gives 0 instead of dividing by zero. A sine of amplitude 0.5 over whole
// cycles gives 0.5 / sqrt(2), about 0.354.
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// ---- decoding ------------------------------------------------------------------------------

TEST(AudioDecode, EachFormatDecodesToItsTrueLength) {
  // The tolerance is in seconds around the 1.5 s of speech: 0.001 s is about 44 frames at 44,100
  // Hz, 0.05 s is 2,205.
  struct Case {
    const char* file;
    AudioFormat format;
    int rate;
    double tolerance;
  };
  const Case cases[] = {
      {"speech.wav", AudioFormat::Wav, 44100, 0.001},
      {"speech.ogg", AudioFormat::OggVorbis, 44100, 0.001},
      {"speech.mp3", AudioFormat::Mpeg, 44100, 0.001},  // the tag gives the exact length
      {"speech_notag.mp3", AudioFormat::Mpeg, 44100, 0.05},
      {"speech_22k_notag.mp3", AudioFormat::Mpeg, 22050, 0.05},  // long frames: delay is 50 ms here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    auto clip = DecodeClip(testing::ReadAudioData(c.file), c.file, c.format, &error);
    // Fatal, because the lines below dereference the clip.
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), c.file);
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_NEAR(clip->length(), 1.5, c.tolerance);
    EXPECT_GT(Rms(clip->samples(), 0, clip->samples().size()), 0.02) << "the words are heard";
  }
}

// Each case must fail in both ways a caller can notice: no clip comes back and the error text is
// filled in.
TEST(AudioDecode, BytesThatAreNotAudioOfTheAskedFormatGiveNoClip) {
  Bytes wav = testing::ReadAudioData("speech.wav");
  struct Case {
    const char* what;
    Bytes bytes;
    AudioFormat format;
  };
  const Case cases[] = {
      {"WAV asked as Ogg", wav, AudioFormat::OggVorbis},
      {"Ogg asked as MP3", testing::ReadAudioData("speech.ogg"), AudioFormat::Mpeg},
      {"MP3 asked as WAV", testing::ReadAudioData("speech.mp3"), AudioFormat::Wav},
      {"text", Bytes{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}, AudioFormat::Wav},
      {"nothing", Bytes{}, AudioFormat::Wav},
      {"a WAV header alone", Bytes(wav.begin(), wav.begin() + 20), AudioFormat::Wav},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(DecodeClip(c.bytes, "x", c.format, &error));
    EXPECT_FALSE(error.empty());
  }
}

// ---- the mixer -----------------------------------------------------------------------------

TEST(AudioMixer, BlocksAddUpToTheTimeCovered) {
  // At 60 and 50 fps a block is a whole 800 or 960 frames. At 7 fps it would be 6857.14, so blocks
  // must vary between 6857 and 6858 for one second to add up to exactly 48,000; 144 fps needs the
  // same with 333 and 334.
  for (int fps : {60, 50, 7, 144}) {
    SCOPED_TRACE(fps);
    host::Mixer mixer;
    std::size_t total = 0, smallest = SIZE_MAX, largest = 0;
    for (int i = 0; i < fps; ++i) {
      mixer.begin(1.0 / fps);
      total += mixer.blockFrames();
      smallest = std::min(smallest, mixer.blockFrames());
      largest = std::max(largest, mixer.blockFrames());
    }
    EXPECT_EQ(total, 48000u);
    EXPECT_LE(largest - smallest, 1u);
  }
}

// Six output frames step through the 24 kHz clip by half a sample: 0, 0.5, 1, 0.5, 0, 0.5, halved
// by the volume to 0, 0.25, 0.5, 0.25, 0, 0.25. That is added to both sides of the stereo clip's
// 0.25 and -0.25, so the third frame is 0.75 on the left and 0.25 on the right.
TEST(AudioMixer, ResamplesLinearlyAndPlacesChannels) {
  host::Mixer mixer;
  mixer.begin(6.0 / 48000);
  mixer.add(*testing::MakeClip({0, 1, 0, 1, 0, 1}, 24000), 0, false, 0.5f);  // mono: both sides
  mixer.add(*testing::MakeClip(
                {0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f, 0.25f, -0.25f}, 48000, 2),
            0, false, 1);
  const std::vector<float> expected = {0.25f, -0.25f, 0.5f, 0.0f, 0.75f, 0.25f, 0.5f, 0.0f, 0.25f, -0.25f, 0.5f, 0.0f};
  ASSERT_EQ(mixer.block().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(mixer.block()[i], expected[i]) << i;
}

TEST(AudioMixer, AClipEndsOrWrapsInsideABlock) {
  std::vector<float> ramp(100);
  for (int i = 0; i < 100; ++i) ramp[i] = float(i) / 100;
  auto clip = testing::MakeClip(ramp, 48000);
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    host::Mixer mixer;
    mixer.begin(250.0 / 48000);
    // The start is given in seconds. Output frame 10 is then clip frame 60, value 0.6; output
    // frame 120 is clip frame 170, which is past the end and silent, or wraps to frame 70, value
    // 0.7, when looping. The index is doubled because the block interleaves left and right.
    mixer.add(*clip, 0.5 * 100 / 48000, loop, 1);  // from frame 50 on
    EXPECT_FLOAT_EQ(mixer.block()[2 * 10], 0.6f);
    EXPECT_FLOAT_EQ(mixer.block()[2 * 120], loop ? 0.7f : 0.0f);
  }
}

// Two clips near full scale started together, as a found card's effect and name are.
TEST(AudioMixer, LoudClipsTogetherStayBelowFullScaleAndAClipAloneComesThroughUnchanged) {
  std::vector<float> sine(48000), quiet(48000);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = 0.85f * float(std::sin(2 * M_PI * 440 * double(i) / 48000));
    quiet[i] = 0.5f * float(std::sin(2 * M_PI * 300 * double(i) / 48000));
  }
  auto loud = testing::MakeClip(sine, 48000), alone = testing::MakeClip(quiet, 48000);
  host::Mixer mixer;
  float peak = 0;
  for (int frame = 0; frame < 30; ++frame) {  // half a second of the two at 60 frames a second
    mixer.begin(1.0 / 60);
    mixer.add(*loud, frame / 60.0, false, 1);
    // The second copy is read 0.0007 s further on, so the two waves do not line up sample for
    // sample.
    mixer.add(*loud, frame / 60.0 + 0.0007, false, 1);
    mixer.end();
    for (float x : mixer.block()) peak = std::max(peak, std::abs(x));
  }
  EXPECT_LE(peak, host::Limiter::kCeiling);
  EXPECT_GT(peak, 0.9f) << "brought down to the ceiling, not far below it";
  // The limiter's gain carries over from block to block, so without this pause the quiet clip
  // could still be turned down by the loud pair before it.
  mixer.begin(1.5);  // silence: the gain goes back to 1
  mixer.end();
  mixer.begin(1.0 / 60);
  mixer.add(*alone, 0, false, 1);
  // Copied before end(), which works on the block in place. The comparison below is exact, so the
  // gain must be back at 1 itself, not close to it.
  std::vector<float> raw = mixer.block();
  mixer.end();
  for (std::size_t i = 0; i < raw.size(); ++i) ASSERT_EQ(mixer.block()[i], raw[i]) << i;
}

TEST_F(AudioHostTest, ClipsLoadOncePerPathWhicheverTheFormat) {
  copyResource("speech.ogg", "words/apple.ogg");
  copyResource("speech_notag.mp3", "words/banana.mp3");
  t.writeResource("words/broken.wav", "RIFF, but nothing after it");
  // Taken after the files are written, so the counts below cover only what the LoadClip calls log.
  const std::size_t before = t.log().size();
  auto apple = LoadClip("words/apple");
  ASSERT_TRUE(apple);
  EXPECT_EQ(apple, LoadClip("words/apple"));
  EXPECT_EQ(apple->name(), "words/apple");
  ASSERT_TRUE(LoadClip("words/banana"));
  EXPECT_NE(LoadClip("words/banana"), apple);
  EXPECT_FALSE(LoadClip("words/cherry"));
  EXPECT_FALSE(LoadClip("../resources/words/apple"));
  EXPECT_EQ(t.log().size(), before) << "a missing clip is for the caller to report";

  // Unlike a missing clip, a file that is there but cannot be decoded is logged by the loader:
  // exactly one error, naming the path.
  EXPECT_FALSE(LoadClip("words/broken"));
  ASSERT_EQ(t.log().size(), before + 1);
  EXPECT_TRUE(t.log().back().error);
  EXPECT_NE(t.log().back().text.find("words/broken"), std::string::npos) << t.log().back().text;
}

// Reads a mix back: 48 kHz stereo, the left side only (mono clips sound alike on both).
std::vector<float> ReadLeft(const std::filesystem::path& file, SF_INFO& info) {
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  EXPECT_TRUE(f) << sf_strerror(nullptr);
  // EXPECT_TRUE does not leave the function, and a fatal ASSERT cannot be used in one that returns
  // a value, so the empty result is returned by hand; the caller's length check then fails.
  if (!f) return {};
  std::vector<float> both(static_cast<std::size_t>(info.frames * info.channels));
  // Counts frames, not single samples, which is why the buffer holds frames times channels.
  sf_readf_float(f, both.data(), info.frames);
  sf_close(f);
  std::vector<float> left;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < both.size(); i += 2) {
    differing += both[i] != both[i + 1];
    left.push_back(both[i]);
  }
  EXPECT_EQ(differing, 0u) << "frames whose sides differ";
  return left;
}

TEST_F(AudioHostTest, TheMixHoldsSoundWherePlayersPlayedAndSilenceElsewhere) {
  testing::TempDir out;
  // Set before the first step, so that second 0 of the file is second 0 of the run.
  audio().setOutputFile(out / "mix.wav");
  auto tone = DecodeClip(testing::ReadAudioData("tone_2s.wav"), "tone", AudioFormat::Wav);  // 440 Hz at 22.05 kHz
  ASSERT_TRUE(tone);
  t.step(30);  // 0.0 - 0.5 s: nothing plays
  newPlayer(tone)->Play();
  t.step(150);  // 0.5 - 2.5 s: the tone, then 0.5 s after its end
  auto* half = newPlayer(tone);
  half->setVolume(0.5f);
  half->Play();
  t.step(30);  // 3.0 - 3.5 s: the tone at half volume
  Destroy(half->gameObject());
  t.step(30);  // 3.5 - 4.0 s: its object is gone
  // The file is read back below, so the output has to be completed first.
  audio().finish();

  // Zeroed because libsndfile expects the format field to be 0 when it opens a file for reading.
  SF_INFO info{};
  std::vector<float> left = ReadLeft(out / "mix.wav", info);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  // 30 + 150 + 30 + 30 steps at 60 fps are 240 frames, or 4 s.
  ASSERT_EQ(left.size(), 4u * 48000);
  const double full = 0.5 / std::sqrt(2.0);
  struct Span {
    double from, to, rms;
  };
  for (Span s : {Span{0, 0.5, 0}, {0.5, 2.5, full}, {2.5, 3.0, 0}, {3.0, 3.5, full / 2}, {3.5, 4.0, 0}}) {
    // Windows of 0.05 s hold 22 whole cycles of 440 Hz, so their level does not depend on where
    // they begin. The 0.02 s left out at each end of a span keeps starts and stops out of the
    // measurement.
    for (double w = s.from + 0.02; w + 0.05 <= s.to - 0.02; w += 0.05) {
      double rms = Rms(left, std::size_t(w * 48000), std::size_t((w + 0.05) * 48000));
      ASSERT_NEAR(rms, s.rms, 0.01) << "window at " << w << " s";
    }
  }
  int crossings = 0;
  // Looks at the second from 1 s to 2 s, which lies wholly inside the full-volume tone. Each cycle
  // changes sign twice, so 440 cycles make 880 crossings.
  for (std::size_t i = 48000 + 1; i < 2 * 48000; ++i) crossings += (left[i - 1] < 0) != (left[i] < 0);
  EXPECT_NEAR(crossings, 880, 4) << "a 440 Hz tone stays 440 Hz at the output rate";
}

TEST_F(AudioHostTest, AnOutputFileThatCannotBeWrittenIsNamed) {
  testing::TempDir out;
  auto file = out / "missing-folder" / "mix.wav";
  // Caught by hand rather than with EXPECT_THROW, because the message must be searched for the
  // file's path.
  try {
    audio().setOutputFile(file);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // The failed call must not leave the audio system believing that it has an output file.
  EXPECT_FALSE(audio().writing());
}

}  // namespace
}  // namespace fc
