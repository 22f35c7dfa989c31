// Camera and video costs, each beside its peer in the same run:
// - reading and decoding one 1280x720 H.264 camera picture through the camera source (worker
//   decode, RGB conversion, hand-out on the virtual clock), beside `ffmpeg -f null` decoding the
//   same clip;
// - the demo tour with its video (every frame drawn, encoded and joined with the sound), beside
//   the tour without the video and ffmpeg alone encoding as many synthetic frames of the same
//   size, against the tour's own length: the video is made faster than real time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_process.h"
#include "bench_table.h"
#include "host/media/camera_source.h"

namespace {

namespace fs = std::filesystem;
using fc::bench::Figure;

constexpr int kClipPictures = 300, kClipFps = 30;
constexpr double kTourSeconds = 20;  // the tour's length on the virtual clock

double secondsOf(const std::function<bool()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Picture by picture on the virtual clock, as a run takes them.
bool readClip(const fs::path& clip) {
  fc::host::CameraSource source(clip.string(), {});
  std::uint64_t last = 0;
  for (int k = 0; k < kClipPictures; ++k) {
    const double seconds = static_cast<double>(k) / kClipFps;
    source.waitToKnow(seconds, std::chrono::seconds(10));
    last = source.pictureAt(seconds)->index;
  }
  return last == kClipPictures - 1u;
}

void cameraDecode(fc::bench::Table& table, const fs::path& dir) {
  const fs::path clip = dir / "camera-720p.mp4";
  if (!fc::bench::RunQuietly({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-frames:v",
                              std::to_string(kClipPictures), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                              clip.string()})) {
    std::printf("cannot make the camera clip with ffmpeg\n");
    return;
  }
  bool ok = false, peerOk = false;
  const double ours = secondsOf([&] { return readClip(clip); }, ok) * 1000 / kClipPictures;
  const double peer = secondsOf(
                          [&] {
                            return fc::bench::RunQuietly({"ffmpeg", "-i", clip.string(), "-f", "null", "-"});
                          },
                          peerOk) *
                      1000 / kClipPictures;
  std::printf("1280x720 H.264 camera picture: %.2f ms (ffmpeg -f null %.2f ms; goal <= 5 ms)%s\n", ours, peer,
              ok ? "" : " FAILED");
  table.row("read and decode a 1280x720 H.264 camera picture", Figure("%.2f ms", ours),
            peerOk ? Figure("%.2f ms (ffmpeg -f null)", peer) : "-", "<= 5 ms", ok && ours <= 5);
}

bool demo(const fs::path& out, bool video) {
  std::vector<std::string> args{FLASHCARDS_BINARY, "demo", "--out", out.string()};
  if (!video) args.push_back("--no-video");
  return fc::bench::RunQuietly(args) && (!video || fs::exists(out / "tour.mp4"));
}

void tourVideo(fc::bench::Table& table, const fs::path& dir) {
  bool ok = false, bareOk = false, peerOk = false;
  const double ours = secondsOf([&] { return demo(dir / "with-video", true); }, ok);
  const double bare = secondsOf([&] { return demo(dir / "without", false); }, bareOk);
  const double peer = secondsOf(
      [&] {
        return fc::bench::RunQuietly({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=size=540x960:rate=60", "-frames:v",
                                      "1200", "-c:v", "libx264", "-preset", "superfast", "-pix_fmt", "yuv420p",
                                      (dir / "peer.mp4").string()});
      },
      peerOk);
  std::printf(
      "the tour with its video: %.1f s for %.0f s of tour (without the video %.1f s; ffmpeg alone on 1200 frames %.1f "
      "s)%s\n",
      ours, kTourSeconds, bare, peer, ok ? "" : " FAILED");
  table.row("the demo tour with its video", Figure("%.1f s", ours),
            Figure("%.1f s without the video, ", bare) + Figure("%.1f s ffmpeg alone", peer), "< 20 s (real time)",
            ok && ours < kTourSeconds);
}

}  // namespace

int main() {
  fc::bench::Table table;
  const fs::path dir = fs::temp_directory_path() / "flashcards-media-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  cameraDecode(table, dir);
  tourVideo(table, dir);
  fs::remove_all(dir);
}
