// Downloading and installing a language pack from the bundled pack server, as a chooser button
// does it: a French pack of twenty spoken names (the six cards' real clips and fourteen more
// copies of them), served in the process on 127.0.0.1, fetched and installed by LoadMusic on
// the app's own clock from the press until the folder is in place, beside the peer doing the
// same work as processes: `curl -o` of the same URL and `unzip -q` into a fresh folder, in the
// same run. Medians of repeated rounds, each into a phone without the pack.
// Goal: at most 150 ms from the press to the installed pack.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_process.h"
#include "bench_table.h"
#include "host/loop/host.h"
#include "host/phone/settings.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"
#include "language/load_music.h"
#include "packtools/bundled_packs.h"
#include "platform/files.h"
#include "system/components.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kNames = 20, kRounds = 25;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// The French folder with twenty names: the cards' own and copies of them under other names.
void MakeSources(const fs::path& sources) {
  const fs::path french = fs::path(FLASHCARDS_ASSETS_DIR) / "packs/fayu";
  fs::create_directories(sources / "fayu");
  std::vector<fs::path> clips;
  for (const auto& entry : fs::directory_iterator(french)) clips.push_back(entry.path());
  std::sort(clips.begin(), clips.end());
  for (const fs::path& clip : clips) fs::copy_file(clip, sources / "fayu" / clip.filename());
  for (int i = static_cast<int>(clips.size()); i < kNames; ++i)
    fs::copy_file(clips[i % clips.size()], sources / "fayu" / ("name" + std::to_string(i) + ".wav"));
}

// One press of the French button's pack download, from the call until the pack is installed.
double InstallOnce(const fs::path& device, const std::string& server) {
  fs::remove_all(device);
  fc::host::HostConfig config;
  config.assetsDir = FLASHCARDS_ASSETS_DIR;
  config.deviceDir = device;
  config.logToStderr = false;
  fc::RegisterSystemComponents();
  fc::host::Host host(config);
  std::string error;
  if (!host.service<fc::host::Settings>().setPackServer(server, error)) return -1;
  host.scenes().loadNow("Menu");
  host.step();
  fc::LoadMusic* loader = fc::host::FindByPath(host.world().allRoots(), "Packs").getComponent<fc::LoadMusic>();
  const std::string installed = fc::AppDataPath() + "/Language/fayu/name19.wav";
  const auto start = Clock::now();
  loader->DoadLanguage("fayu");
  for (int frame = 0; frame < 30 && !fc::FileExists(installed); ++frame) host.step();
  return fc::FileExists(installed) ? Ms(start) : -1;
}

double PeerOnce(const fs::path& work, const std::string& url) {
  fs::remove_all(work);
  fs::create_directories(work / "out");
  const auto start = Clock::now();
  if (!fc::bench::RunQuietly({"curl", "-sf", "-o", (work / "fayu.zip").string(), url})) return -1;
  if (!fc::bench::RunQuietly({"unzip", "-q", (work / "fayu.zip").string(), "-d", (work / "out").string()})) return -1;
  return Ms(start);
}

}  // namespace

int main() {
  std::random_device rd;
  const fs::path work = fs::temp_directory_path() / ("pack-download-bench-" + std::to_string(rd()));
  MakeSources(work / "sources");
  fc::host::BundledPacks packs(work / "sources", work / "served");
  const std::string url = packs.baseAddress() + "fayu.zip";
  std::vector<double> ours, peer;
  for (int i = 0; i < kRounds; ++i) {
    ours.push_back(InstallOnce(work / "device", packs.baseAddress()));
    peer.push_back(PeerOnce(work / "peer", url));
  }
  const bool measured =
      *std::min_element(ours.begin(), ours.end()) >= 0 && *std::min_element(peer.begin(), peer.end()) >= 0;
  const double oursMs = Median(ours), peerMs = Median(peer);
  const double bytes = static_cast<double>(fs::file_size(work / "served/fayu.zip"));
  std::printf("a French pack of %d names (%.0f KB) from the bundled pack server on 127.0.0.1, %d rounds, medians:\n",
              kNames, bytes / 1e3, kRounds);
  std::printf("press to installed (LoadMusic, the app's clock): %8.2f ms\n", oursMs);
  std::printf("curl -o and unzip -q, as processes:              %8.2f ms\n", peerMs);
  const bool met = measured && oursMs <= 150;
  std::printf("goal <= 150 ms: %s\n", met ? "met" : "MISSED");
  fc::bench::Table table;
  table.row("download and install a pack of 20 names from the bundled server", fc::bench::Figure("%.1f ms", oursMs),
            fc::bench::Figure("%.1f ms (curl + unzip)", peerMs), "<= 150 ms", met);
  std::error_code ec;
  fs::remove_all(work, ec);
  return measured ? 0 : 1;
}
