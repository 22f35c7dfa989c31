// `flashcards play`, run as a person would but without a person: the window on a virtual X
// display (Xvfb), read back with a screenshot; the sound through SDL's disk driver, whose file
// holds every sample that reached the device; and the messages when no device is there.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"
#include "support/xvfb.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::CommandOutcome;

// The sanitizer build's leak checker leaves out what the system's libraries keep to the end.
const std::string kLeakSuppressions = "LSAN_OPTIONS=suppressions=" FLASHCARDS_SOURCE_DIR "/scripts/lsan.supp ";

// A sample that a file of 16-bit samples holds exactly and that is never silence.
float RampSample(int i) { return float((1000 + (i * 7919) % 15000) * (i % 2 ? -1 : 1)) / 32768; }

constexpr int kClipFrames = 48000;

class PlayTest : public ::testing::Test {
 protected:
  PlayTest() {
    testing::WriteFile(dir / "assets/settings.json", R"({"firstScene": "S"})");
    // A 40 x 30 screen: grey, a red square at the bottom left; a one-second clip that plays once,
    // longer than the runs, so every frame the mixer hands the device holds a sample of it.
    testing::WriteFile(dir / "assets/scenes/S.json", R"({"objects": [
      {"name": "Back", "components": [{"type": "CameraBackground", "colour": [90, 90, 90]}]},
      {"name": "Mark", "components": [{"type": "ImageControl", "rect": [0, 0, 10, 10], "colour": [200, 0, 0]}]},
      {"name": "Sound", "components": [{"type": "AudioPlayer", "clip": "ramp", "playOnCreate": true}]}]})");
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    fs::create_directories(dir / "assets/resources");
    std::vector<float> ramp(kClipFrames);
    for (int i = 0; i < kClipFrames; ++i) ramp[std::size_t(i)] = RampSample(i);
    SNDFILE* file = sf_open((dir / "assets/resources/ramp.wav").c_str(), SFM_WRITE, &info);
    sf_writef_float(file, ramp.data(), sf_count_t(ramp.size()));
    sf_close(file);
  }

  // Runs `flashcards play` with `args` from the temporary folder, under the environment `env`.
  // SDL's own renderer: the GL drivers it would load otherwise keep memory to the end, which the
  // leak checker of the sanitizer build would count against the command (as it would libdbus's).
  Outcome play(const std::string& env, const std::string& script, const std::string& args) {
    testing::WriteFile(dir / "s.txt", script);
    return testing::RunFlashcards(
        dir, "play s.txt --assets assets --screen 40x30 " + args,
        "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 " + kLeakSuppressions + env);
  }

  testing::TempDir dir;
};

std::vector<float> WithoutSilence(const std::vector<float>& stereo) {
  std::vector<float> out;
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
    if (stereo[i] != 0 || stereo[i + 1] != 0) out.insert(out.end(), {stereo[i], stereo[i + 1]});
  return out;
}

// The frames of `device` in order, each found in `file` at or after the last: how many frames
// of `file` were left out between them, and how many followed the last one heard; the left out
// count is -1 when one is not found.
struct LeftOut {
  long between = 0, after = 0;
};
LeftOut FramesLeftOut(const std::vector<float>& device, const std::vector<float>& file) {
  std::size_t at = 0;
  LeftOut out;
  for (std::size_t i = 0; i + 1 < device.size(); i += 2) {
    while (at + 1 < file.size() &&
           (std::abs(file[at] - device[i]) > 1.0f / 32768 || std::abs(file[at + 1] - device[i + 1]) > 1.0f / 32768)) {
      at += 2;
      ++out.between;
    }
    if (at + 1 >= file.size()) return {-1, 0};
    at += 2;
  }
  out.after = long(file.size() - at) / 2;
  return out;
}

TEST_F(PlayTest, TheSamplesThatReachTheSoundDeviceAreThoseOfTheAudioFile) {
  // The disk driver takes samples ten times faster than they are played, so the silence it gets
  // when the buffer runs dry is left out of the comparison. A busy machine may still make the
  // frames late and then fast, so that the ring overflows: the frames lost must be the ones the
  // command reports lost. The clip outlasts the run, so a lost frame is never silence, which
  // would leave nothing to see; what is still queued when the run ends is at most a ring's worth.
  const Outcome o =
      play("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw SDL_DISKAUDIODELAY=1",
           "wait 45\nquit\n", "--audio-out heard.wav");
  ASSERT_EQ(o.code, 0) << o.err;
  long underruns = -1, lost = -1;
  const auto report = o.err.find("flashcards: sound: ");
  ASSERT_NE(report, std::string::npos) << o.err;
  ASSERT_EQ(
      std::sscanf(o.err.c_str() + report, "flashcards: sound: %ld underrun(s), %ld frame(s) lost", &underruns, &lost),
      2)
      << o.err;

  std::ifstream raw(dir / "device.raw", std::ios::binary);
  std::vector<float> device((fs::file_size(dir / "device.raw")) / sizeof(float));
  raw.read(reinterpret_cast<char*>(device.data()), std::streamsize(device.size() * sizeof(float)));
  SF_INFO info{};
  SNDFILE* file = sf_open((dir / "heard.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(file);
  std::vector<float> heard(std::size_t(info.frames * info.channels));
  sf_readf_float(file, heard.data(), info.frames);
  sf_close(file);
  constexpr long kRunFrames = 45 * 800, kRingFrames = 800 + 1024;
  EXPECT_EQ(info.frames, kRunFrames);

  const std::vector<float> fromDevice = WithoutSilence(device), fromFile = WithoutSilence(heard);
  ASSERT_EQ(fromFile.size(), 2u * kRunFrames) << "every frame of the run holds the clip";
  ASSERT_LT(lost, kRunFrames / 3) << o.err;
  const LeftOut leftOut = FramesLeftOut(fromDevice, fromFile);
  EXPECT_EQ(leftOut.between, lost) << "the device heard the file's frames in order, less those lost";
  EXPECT_LE(leftOut.after, kRingFrames) << "at most what the ring held was still queued at the end";
}

TEST_F(PlayTest, WithoutASoundDeviceOneLineSaysSoAndTheAppPlaysSilent) {
  const Outcome o =
      play("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver", "wait 5\nquit\n", "--dump end.json");
  EXPECT_EQ(o.code, 0) << o.err;
  const auto first = o.err.find("no sound device could be opened");
  ASSERT_NE(first, std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("no sound device", first + 1), std::string::npos) << "one line";
  EXPECT_TRUE(fs::exists(dir / "end.json"));
}

TEST_F(PlayTest, WithoutADisplayTheWindowCannotOpenAndTheErrorSaysSo) {
  const Outcome o = play("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy", "wait 5\n", "");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("flashcards: cannot open a window: "), std::string::npos) << o.err;
}

TEST_F(PlayTest, AScreenshotOfTheWindowIsTheDrawnFrameScaledBetweenBars) {
  testing::Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // 40 x 30 in 200 x 300: five window pixels a screen pixel, bars of 75 above and below.
  std::thread session([&] {
    const Outcome o = play("DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy",
                           "wait 10\nframe drawn.png\nwait 600\nquit\n", "--window 200x300");
    EXPECT_EQ(o.code, 0) << o.err;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(dir / "drawn.png") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The window shows it; the session goes on 10 s, time enough for a screenshot on a busy machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string on = "cd '" + dir.path().string() + "' && export DISPLAY=" + x.display() + " && ";
  // Without a window to name, import would wait for a click on one.
  const int shot = std::system((on + "id=$(xdotool search --name '^flashcards') && [ -n \"$id\" ] && "
                                     "timeout 20 import -window \"$id\" -depth 8 -type TrueColor PNG24:window.png")
                                   .c_str());
  session.join();
  ASSERT_EQ(shot, 0);

  const host::RgbImage drawn = host::readPngFile(dir / "drawn.png");
  const host::RgbImage window = host::readPngFile(dir / "window.png");
  ASSERT_EQ(window.width, 200);
  ASSERT_EQ(window.height, 300);
  int compared = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) {
      const std::uint8_t* seen = window.at(x, y);
      const int fy = (y - 75) / 5, fx = x / 5;
      if (y < 75 || y >= 225) {
        ASSERT_EQ(seen[0] + seen[1] + seen[2], 0) << "the bar at " << x << "," << y;
        continue;
      }
      if (x % 5 != 2 || (y - 75) % 5 != 2) continue;  // pixel centres, away from the blends of scaling
      const std::uint8_t* want = drawn.at(fx, fy);
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(seen[c], want[c], 2) << x << "," << y;
      ++compared;
    }
  EXPECT_EQ(compared, 40 * 30);
}

// Cards are recognised live: the demo's card scene in the window, a camera that shows the cat
// card held up (pictures of the demo's video, 30 a second, long enough for a slow build to be
// ready), then the room without it. Found and lost come from the recogniser, in that order.
TEST(PlayRecognition, ACardHeldUpToTheCameraIsFoundAndLostByTheRecogniser) {
  testing::TempDir dir;
  const fs::path assets = fs::path(FLASHCARDS_SOURCE_DIR) / "assets";
  ASSERT_NO_FATAL_FAILURE(testing::WriteCatCardPictures(dir.path()));
  fs::create_directories(dir / "pictures");
  for (int i = 0; i < 330; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d.png", i);
    fs::create_hard_link(dir / (i < 240 ? "held.png" : "empty.png"), dir / "pictures" / name);
  }
  testing::WriteFile(dir / "s.txt", "wait 10\ncamera " + (dir / "pictures").string() + "\nwait 11s\nquit\n");
  const Outcome o = testing::RunFlashcards(
      dir, "play s.txt --assets " + testing::Quoted(assets) + " --scene Cards --screen 180x320 --log log.txt",
      "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + kLeakSuppressions);
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string log = host::ReadTextFile(dir / "log.txt");
  EXPECT_TRUE(testing::FoundThenLost(log, "catTarget"));
  const auto found = log.find("camera: found");
  EXPECT_EQ(log.find("camera: found", found + 1), std::string::npos) << "one card, found once: " << log;
}

}  // namespace
}  // namespace fc
