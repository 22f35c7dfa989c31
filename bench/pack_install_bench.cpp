// Installing a language pack of about 50 MB (300 audio files in five folders) from memory into
// the device folder: SaveZip's wall time and peak memory beside `unzip -o -q` and `bsdtar -xf`
// extracting the same archive to the same disk in the same run (bsdtar also followed by a flush
// of the file system, since SaveZip flushes what it moves in), and beside writing the same
// bytes with plain write calls (the limit). Two packs as `flashcards pack` builds them: Ogg-like
// files (incompressible, stored) and WAV files (compressible, deflated). Then the download of
// the pack from nginx on loopback beside `curl -o /dev/null`. Medians of repeated runs.
// Exits non-zero only when something could not be measured; missed goals are printed.
//
//   pack_install_bench [WORK_DIR]     (default: a fresh folder in the system's temporary folder)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "bench_table.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "language/load_music.h"
#include "packtools/pack_builder.h"
#include "platform/http.h"
#include "system/components.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 5, kFilesPerFolder = 60;
constexpr std::size_t kFileBytes = 170 * 1024;

struct Timed {
  double ms = 0;
};

Timed Median(int runs, const std::function<Timed()>& once) {
  std::vector<Timed> all;
  for (int i = 0; i < runs; ++i) all.push_back(once());
  std::sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) { return a.ms < b.ms; });
  return all[all.size() / 2];
}

// Runs a command with its output discarded: its wall time, or a negative one when it fails.
Timed Spawn(std::vector<std::string> args) {
  const auto start = Clock::now();
  if (!fc::bench::RunQuietly(std::move(args))) return {-1};
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
}

// A command's peak memory in KiB, as GNU time reports it; a child spawned from this process
// would count this process's memory as its own until it execs.
long PeakKb(const std::vector<std::string>& args, const fs::path& report) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
  timed.insert(timed.end(), args.begin(), args.end());
  if (Spawn(timed).ms < 0) return -1;
  std::ifstream in(report);
  long kb = -1;
  in >> kb;
  return kb;
}

fc::Bytes ReadAll(const fs::path& file) {
  fc::Bytes bytes(fs::file_size(file));
  std::ifstream(file, std::ios::binary)
      .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field)) return std::stol(line.substr(line.find(':') + 1));
  return 0;
}

// Language folders of audio-like files: random bytes as Ogg, or a tone with a little noise as WAV.
void MakeSources(const fs::path& dir) {
  std::mt19937 random(9);
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const std::string name = "card" + std::to_string(f) + "_" + std::to_string(i);
      std::vector<char> ogg(kFileBytes), wav(kFileBytes);
      for (auto& b : ogg) b = static_cast<char>(random());
      for (std::size_t s = 0; s + 1 < wav.size(); s += 2) {
        const auto sample =
            static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(s) * (1 + i % 7)) + random() % 64);
        wav[s] = static_cast<char>(sample & 0xff);
        wav[s + 1] = static_cast<char>(sample >> 8);
      }
      fs::create_directories(dir / "zhongwen01" / ("set" + std::to_string(f)));
      fs::create_directories(dir / "riyu01" / ("set" + std::to_string(f)));
      std::ofstream(dir / "zhongwen01" / ("set" + std::to_string(f)) / (name + ".ogg"), std::ios::binary)
          .write(ogg.data(), static_cast<std::streamsize>(ogg.size()));
      std::ofstream(dir / "riyu01" / ("set" + std::to_string(f)) / (name + ".wav"), std::ios::binary)
          .write(wav.data(), static_cast<std::streamsize>(wav.size()));
    }
  }
}

// A host over `device` with a LoadMusic component.
struct Installer {
  fc::host::Host host;
  fc::LoadMusic* loader;
  static fc::host::HostConfig Config(const fs::path& work) {
    fc::RegisterSystemComponents();  // before the host starts
    fc::host::HostConfig config;
    config.assetsDir = work / "assets";
    config.deviceDir = work / "device";
    config.logToStderr = false;
    return config;
  }
  explicit Installer(const fs::path& work) : host(Config(work)) {
    host.scenes().loadNow("Packs");
    loader = fc::FindObject("Packs").getComponent<fc::LoadMusic>();
  }
  fs::path language() const {
    return host.config().deviceDir / fs::path(fc::AppDataPath()).relative_path() / "Language";
  }
};

// SaveZip's time in this process, from the archive in memory; false when it did not install.
bool TimeSaveZip(const fs::path& work, const fc::Bytes& archive, Timed& out) {
  Installer installer(work);
  bool installed = true;
  out = Median(5, [&] {
    fs::remove_all(installer.language());
    const auto start = Clock::now();
    installed = installer.loader->SaveZip("Language", archive) && installed;
    return Timed{std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
  });
  return installed;
}

// Peak memory of a fresh process that reads the archive and installs it, above its memory
// before it read the archive.
long SaveZipPeakKb(const fs::path& work, const fs::path& archive) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    long result = -1;
    {
      Installer installer(work);
      fs::remove_all(installer.language());
      const long before = StatusKb("VmRSS:");
      const fc::Bytes bytes = ReadAll(archive);
      if (installer.loader->SaveZip("Language", bytes)) result = StatusKb("VmHWM:") - before;
    }
    (void)!write(pipeFds[1], &result, sizeof result);
    _exit(0);
  }
  long result = -1;
  close(pipeFds[1]);
  if (read(pipeFds[0], &result, sizeof result) != sizeof result) result = -1;
  close(pipeFds[0]);
  waitpid(pid, nullptr, 0);
  return result;
}

// The files of `sources` written with one write call each: the disk's limit.
Timed PlainWrites(const fs::path& sources, const fs::path& out) {
  std::vector<std::pair<fs::path, fc::Bytes>> files;
  for (const auto& entry : fs::recursive_directory_iterator(sources))
    if (entry.is_regular_file()) files.emplace_back(entry.path().lexically_relative(sources), ReadAll(entry.path()));
  return Median(5, [&] {
    fs::remove_all(out);
    const auto start = Clock::now();
    for (const auto& [rel, bytes] : files) {
      fs::create_directories((out / rel).parent_path());
      const int fd = ::open((out / rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
      ::close(fd);
    }
    return Timed{std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
  });
}

bool BenchInstall(fc::bench::Table& table, const fs::path& work, const fs::path& sources, const std::string& key) {
  const fs::path archive = work / "www" / (key + ".zip");
  fc::host::BuildPack(sources / key, archive);
  const fc::Bytes bytes = ReadAll(archive);
  Timed ours;
  if (!TimeSaveZip(work, bytes, ours)) {
    std::printf("%s: SaveZip did not install the pack\n", key.c_str());
    return false;
  }
  const long peakKb = SaveZipPeakKb(work, archive);
  const fs::path out = work / "extracted";
  const std::vector<std::string> unzipArgs = {"unzip", "-o", "-q", archive.string(), "-d", out.string()};
  const std::vector<std::string> bsdtarArgs = {"bsdtar", "-xf", archive.string(), "-C", out.string()};
  auto fresh = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };
  const Timed unzip = Median(5, [&] {
    fresh();
    return Spawn(unzipArgs);
  });
  const Timed bsdtar = Median(5, [&] {
    fresh();
    return Spawn(bsdtarArgs);
  });
  // SaveZip flushes what it moves in to the disk, as bsdtar does not: the same extraction followed
  // by a flush of that file system is the durable peer.
  const Timed bsdtarSynced = Median(5, [&] {
    fresh();
    return Spawn({"sh", "-c", "bsdtar -xf \"$0\" -C \"$1\" && sync -f \"$1\"", archive.string(), out.string()});
  });
  fresh();
  const long unzipPeakKb = PeakKb(unzipArgs, work / "peak.txt");
  fresh();
  const long bsdtarPeakKb = PeakKb(bsdtarArgs, work / "peak.txt");
  const Timed plain = PlainWrites(sources / key, out);
  if (unzip.ms < 0 || bsdtar.ms < 0 || bsdtarSynced.ms < 0 || peakKb < 0 || unzipPeakKb < 0 || bsdtarPeakKb < 0) {
    std::printf("%s: unzip, bsdtar or a peak could not be measured\n", key.c_str());
    return false;
  }
  const double mb = static_cast<double>(bytes.size()) / (1 << 20);
  const long limitKb = static_cast<long>(bytes.size() / 1024) + 16 * 1024;
  const bool timeMet = ours.ms <= 0.5 * bsdtar.ms;
  std::printf("%-11s %5.1f MB %8.1f %8.1f %8.1f %8.1f %8.1f %7.2fx %9.1f %9ld   %s\n", key.c_str(), mb, ours.ms,
              unzip.ms, bsdtar.ms, bsdtarSynced.ms, plain.ms, ours.ms / bsdtar.ms, static_cast<double>(peakKb) / 1024,
              limitKb / 1024, timeMet && peakKb <= limitKb ? "met" : "MISSED");
  std::printf("%-20s (peak memory of the whole process: unzip %.1f MiB, bsdtar %.1f MiB)\n", "",
              static_cast<double>(unzipPeakKb) / 1024, static_cast<double>(bsdtarPeakKb) / 1024);
  using fc::bench::Figure;
  table.row("installing the " + key + " pack", Figure("%.1f ms", ours.ms),
            Figure("%.1f ms (unzip), %.1f ms (bsdtar), %.1f ms (bsdtar + sync)", unzip.ms, bsdtar.ms, bsdtarSynced.ms),
            "<= 0.5x bsdtar's time", timeMet);
  table.row("peak memory installing " + key, Figure("%.1f MiB", static_cast<double>(peakKb) / 1024),
            Figure("%.1f MiB (unzip)", static_cast<double>(unzipPeakKb) / 1024),
            Figure("<= the archive + 16 MiB (%ld MiB)", limitKb / 1024), peakKb <= limitKb);
  return true;
}

// nginx serving `root` on a free port on 127.0.0.1; stopped when this goes.
class Nginx {
 public:
  Nginx(const fs::path& root, const fs::path& dir) {
    port_ = 20000 + static_cast<int>(getpid() % 20000);
    fs::create_directories(dir / "tmp");
    std::ofstream(dir / "nginx.conf") << "daemon off;\nmaster_process off;\nworker_processes 1;\npid "
                                      << (dir / "nginx.pid").string() << ";\nerror_log " << (dir / "error.log").string()
                                      << ";\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
                                      << "  client_body_temp_path " << (dir / "tmp").string() << ";\n  proxy_temp_path "
                                      << (dir / "tmp").string() << ";\n"
                                      << "  fastcgi_temp_path " << (dir / "tmp").string() << ";\n  uwsgi_temp_path "
                                      << (dir / "tmp").string() << ";\n"
                                      << "  scgi_temp_path " << (dir / "tmp").string() << ";\n  sendfile on;\n"
                                      << "  server { listen 127.0.0.1:" << port_ << "; root " << root.string()
                                      << "; }\n}\n";
    std::string conf = (dir / "nginx.conf").string(), prefix = dir.string(), errors = (dir / "error.log").string();
    std::vector<char*> argv = {const_cast<char*>("nginx"),
                               const_cast<char*>("-e"),
                               errors.data(),
                               const_cast<char*>("-p"),
                               prefix.data(),
                               const_cast<char*>("-c"),
                               conf.data(),
                               nullptr};
    if (posix_spawnp(&pid_, "nginx", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    for (int i = 0; i < 200 && pid_ && Spawn({"curl", "-s", "-o", "/dev/null", url("")}).ms < 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Nginx() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  bool running() const { return pid_ != 0; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

bool BenchDownload(fc::bench::Table& table, const fs::path& work, const std::string& file) {
  Nginx nginx(work / "www", work / "nginx");
  if (!nginx.running()) {
    std::printf("nginx could not be started\n");
    return false;
  }
  const auto size = static_cast<double>(fs::file_size(work / "www" / file));
  Installer installer(work);
  bool whole = true;
  const Timed ours = Median(7, [&] {
    const auto start = Clock::now();
    auto request = fc::WebRequest::Get(nginx.url(file));
    request->Send();
    while (!request->isDone()) installer.host.step();
    whole = whole && request->bytes().size() == static_cast<std::size_t>(size);
    return Timed{std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
  });
  const Timed curl = Median(7, [&] { return Spawn({"curl", "-s", "-o", "/dev/null", nginx.url(file)}); });
  if (!whole || curl.ms < 0) {
    std::printf("the download could not be measured\n");
    return false;
  }
  const double oursMbs = size / (1 << 20) / (ours.ms / 1000), curlMbs = size / (1 << 20) / (curl.ms / 1000);
  std::printf("%-11s %8.1f ms %8.0f MB/s   curl %8.1f ms %8.0f MB/s   %5.0f%% of curl   %s\n", file.c_str(), ours.ms,
              oursMbs, curl.ms, curlMbs, 100 * oursMbs / curlMbs, oursMbs >= 0.9 * curlMbs ? "met" : "MISSED");
  table.row("downloading " + file + " from nginx", fc::bench::Figure("%.0f MB/s", oursMbs),
            fc::bench::Figure("%.0f MB/s (curl)", curlMbs), ">= 90% of the peer's throughput",
            oursMbs >= 0.9 * curlMbs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fc::bench::Table table;
  const fs::path work =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("pack_install_bench-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "assets/scenes");
  fs::create_directories(work / "www");
  std::ofstream(work / "assets/scenes/Packs.json")
      << R"({"objects":[{"name":"Packs","components":[{"type":"LoadMusic"}]}]})";
  MakeSources(work / "sources");
  std::printf("Installing a pack of %d files in %d folders from memory; median ms of 5 runs, in %s.\n",
              kFolders * kFilesPerFolder, kFolders, work.c_str());
  std::printf("Goal: SaveZip <= 0.5x bsdtar's time; its peak memory <= the archive + 16 MiB.\n\n");
  std::printf("pack          size  SaveZip    unzip   bsdtar  +sync    plain  /bsdtar  peak MiB  limit MiB  goal\n");
  bool measured = BenchInstall(table, work, work / "sources", "zhongwen01");
  measured = BenchInstall(table, work, work / "sources", "riyu01") && measured;
  std::printf("\nDownload from nginx on loopback, median of 7; goal: >= 90%% of curl's throughput.\n");
  measured = BenchDownload(table, work, "zhongwen01.zip") && measured;
  if (argc <= 1) fs::remove_all(work);
  return measured ? 0 : 1;
}
