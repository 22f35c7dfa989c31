// The page's report: the app's side of the page's hook (docs/web.md). After each frame the new
// log lines go to the page (and so to the console), each clip a player has started since the
// last frame is named, and every file the app asked the phone's media store to index (its
// photos) is handed to the browser as a download, which on a phone lands in its downloads or
// opens its share sheet. Each address the app opens (the menu's website) goes to the browser,
// which opens it in a tab of its own, the app staying where it is.
// Limits: photos of up to 64 MiB; only http and https addresses are opened. Depends on emscripten, the log, the sound service, the
// Android stand-in's media scans and the device folder.
#include "host/web/page_report.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio/audio_system.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/phone/android_services.h"
#include "host/phone/device.h"
#include "platform/audio.h"

namespace fc::host {
namespace {

constexpr std::uintmax_t kMaxPhotoBytes = std::uintmax_t{64} << 20;

EM_JS(void, report_line, (double frame, int error, const char* text), {
  const page = globalThis.flashcardsPage;
  if (page && page.logLine) page.logLine(frame, !!error, UTF8ToString(text));
});

EM_JS(void, report_clip, (const char* name), {
  const page = globalThis.flashcardsPage;
  if (page && page.clipStarted) page.clipStarted(UTF8ToString(name));
});

EM_JS(void, offer_download, (const char* name, const std::uint8_t* bytes, int size), {
  const page = globalThis.flashcardsPage;
  if (page && page.offerDownload) page.offerDownload(UTF8ToString(name), new Uint8Array(wasmMemory.buffer, bytes, size).slice());
});

EM_JS(void, open_address, (const char* url), {
  const page = globalThis.flashcardsPage;
  if (page && page.openAddress) page.openAddress(UTF8ToString(url));
});

// The app's addresses come from its assets; a page opens none that could run script or read files.
bool OpensInTheBrowser(const std::string& url) { return url.starts_with("https://") || url.starts_with("http://"); }

}  // namespace

void PageReport::afterStep(Host& host) {
  reportLog(host);
  reportClips(host);
  offerPhotos(host);
  openAddresses(host);
}

void PageReport::openAddresses(Host& host) {
  const auto& urls = host.openedUrls();
  for (; openedUrls_ < urls.size(); ++openedUrls_) {
    if (OpensInTheBrowser(urls[openedUrls_]))
      open_address(urls[openedUrls_].c_str());
    else
      host.log().error("the page opens only http and https addresses, not " + urls[openedUrls_]);
  }
}

void PageReport::reportLog(Host& host) {
  const Log& log = host.log();
  const std::uint64_t first = std::max(logLines_, log.firstKept());
  for (std::uint64_t n = first; n < log.lineCount(); ++n) {
    const LogLine& line = log.lines()[n - log.firstKept()];
    report_line(double(line.frame), line.error, Log::escape(line.text).c_str());
  }
  logLines_ = log.lineCount();
}

void PageReport::reportClips(Host& host) {
  std::map<const AudioPlayer*, const SoundClip*> now;
  for (const AudioPlayer* player : host.service<AudioSystem>().players()) {
    if (!player->isPlaying() || !player->clip()) continue;
    const SoundClip* clip = player->clip().get();
    now[player] = clip;
    auto before = playing_.find(player);
    if (before == playing_.end() || before->second != clip) report_clip(clip->name().c_str());
  }
  playing_ = std::move(now);
}

void PageReport::offerPhotos(Host& host) {
  const auto& scans = host.service<AndroidServices>().scans();
  for (; scans_ < scans.size(); ++scans_) {
    for (const std::string& path : scans[scans_].paths) {
      std::string error;
      const auto file = host.service<Device>().resolve(path, error);
      std::error_code ec;
      if (!file || std::filesystem::file_size(*file, ec) > kMaxPhotoBytes || ec) continue;
      std::ifstream in(*file, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      offer_download(std::filesystem::path(path).filename().c_str(), bytes.data(), int(bytes.size()));
    }
  }
}

}  // namespace fc::host
