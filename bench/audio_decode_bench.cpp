// Decode time of the 1.5 s spoken test clip in each format: our in-process decoder beside sox
// decoding the same file as a whole process (`sox FILE -t raw /dev/null`), an empty process and
// a plain copy of the decoded samples, all measured in this run. Medians of repeated runs.
// Exits non-zero only when something could not be measured; missed goals are printed.
//
//   audio_decode_bench [DATA_DIR]     (default: the repository's tests/data/audio)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_table.h"
#include "platform/audio.h"

// Times fc::DecodeClip against a sox process and a plain memory copy, then checks the decoded
// length of two MP3 files. BenchFormat and CheckLength print their results and add them to a
// shared table. Both return false only when a decode or sox itself failed, which main turns into
// exit code 1; a missed goal changes just the printed word and the table row.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int runs, const std::function<void()>& work) {
  // Three untimed runs first, so that cold caches and first-use costs stay out of the median.
  for (int i = 0; i < 3; ++i) work();
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // For an even count this is the upper of the two middle values: 50 runs give times[25], the 26th
  // smallest. `runs` must be at least 1, or there is no element to read.
  return times[times.size() / 2];
}

fc::Bytes ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives empty bytes here and no error, so it is DecodeClip that
  // gets to judge them.
  return fc::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Case {
  const char* file;
  fc::AudioFormat format;
  const char* label;
};

// False when the format could not be measured.
bool BenchFormat(fc::bench::Table& table, const std::filesystem::path& dir, const Case& c) {
  auto path = dir / c.file;
  fc::Bytes bytes = ReadAll(path);
  std::string error;
  // Decoded once outside the timing, for the error text and for the sample count that sizes the
  // copy below.
  auto clip = fc::DecodeClip(bytes, c.file, c.format, &error);
  if (!clip) {
    std::printf("%-6s cannot decode %s: %s\n", c.label, path.c_str(), error.c_str());
    return false;
  }
  double ours = MedianMs(50, [&] { fc::DecodeClip(bytes, c.file, c.format); });
  // One untimed run shows whether sox works on this file at all, since the timed runs ignore the
  // result.
  if (!fc::bench::RunQuietly({"sox", path.string(), "-t", "raw", "/dev/null"})) {
    std::printf("%-6s sox cannot decode %s\n", c.label, path.c_str());
    return false;
  }
  double sox = MedianMs(20, [&] { fc::bench::RunQuietly({"sox", path.string(), "-t", "raw", "/dev/null"}); });
  std::vector<float> copy(clip->samples().size());
  double plain = MedianMs(200, [&] {
    std::memcpy(copy.data(), clip->samples().data(), copy.size() * sizeof(float));
    // Tells the compiler that the copied memory may be read, so it cannot drop the memcpy as
    // unused work.
    asm volatile("" : : "r"(copy.data()) : "memory");
  });
  // Both goals must hold: 1.5 ms against 6 ms is 4x and met, while 1.5 ms against 4.2 ms is 2.8x
  // and missed.
  bool met = ours <= 2.0 && sox / ours >= 3.0;
  std::printf("%-6s %9.3f %9.3f %7.1fx %9.4f   %s\n", c.label, ours, sox, sox / ours, plain, met ? "met" : "MISSED");
  table.row(std::string("decoding a 1.5 s ") + c.label + " clip", fc::bench::Figure("%.3f ms", ours),
            fc::bench::Figure("%.3f ms (sox)", sox), "<= 2 ms and >= 3x faster than the peer", met);
  return true;
}

bool CheckLength(fc::bench::Table& table, const std::filesystem::path& dir, const char* file) {
  std::string error;
  auto clip = fc::DecodeClip(ReadAll(dir / file), file, fc::AudioFormat::Mpeg, &error);
  if (!clip) {
    std::printf("%-22s cannot decode: %s\n", file, error.c_str());
    return false;
  }
  // Too long and too short count alike: a length of 1.46 s is 40 ms off and within the goal.
  double off = std::abs(clip->length() - 1.5) * 1000;
  std::printf("%-22s %.4f s (%.1f ms off; goal <= 50 ms)   %s\n", file, clip->length(), off,
              off <= 50 ? "met" : "MISSED");
  table.row(std::string("length of ") + file + " (1.5 s, no tag)", fc::bench::Figure("%.1f ms off", off), "-",
            "<= 50 ms off", off <= 50);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fc::bench::Table table;
  std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "../tests/data/audio";
  const Case cases[] = {
      {"speech.wav", fc::AudioFormat::Wav, "WAV"},
      {"speech.ogg", fc::AudioFormat::OggVorbis, "Ogg"},
      {"speech.mp3", fc::AudioFormat::Mpeg, "MP3"},
  };
  // Shows how much of the sox time is just starting a process.
  double empty = MedianMs(20, [] { fc::bench::RunQuietly({"true"}); });
  std::printf("1.5 s spoken clip, 44.1 kHz mono; median ms. Goal: <= 2 ms in-process and >= 3x faster than sox.\n");
  std::printf("(an empty process takes %.3f ms here)\n\n", empty);
  std::printf("format  in-proc       sox   ratio  pcm copy   goal\n");
  bool measured = true;
  // The call stands left of `&&` so that it runs even after an earlier format failed; the other
  // way round, the remaining formats would be skipped.
  for (const Case& c : cases) measured = BenchFormat(table, dir, c) && measured;
  std::printf("\nMP3 without its encoder tag, true length 1.5 s:\n");
  measured = CheckLength(table, dir, "speech_notag.mp3") && measured;
  measured = CheckLength(table, dir, "speech_22k_notag.mp3") && measured;
  return measured ? 0 : 1;
}
