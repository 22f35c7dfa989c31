// Download progress bars (download_progress.h): stand in for the phone's download notification,
// for whoever watches a run. Limits: several downloads at once share the line when redrawn.
// Depends on the request service's progress and end hooks.
#include "host/net/download_progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "host/net/http_requests.h"

namespace fc::host {

namespace {

constexpr int kWidth = 24;

// The query and fragment go first, so a slash inside them cannot be taken for the last one of the
// path. Without any slash, npos + 1 wraps to 0 and the whole text is the name.
std::string fileName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  return path.substr(path.find_last_of('/') + 1);
}

std::string size(long long bytes) {
  char text[32];
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%lld B", bytes);
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
  return text;
}

// -1 stands for an unknown size, which includes an expected size of 0, so the division is never by
// zero.
int percent(long long received, long long expected) {
  if (expected <= 0) return -1;
  return static_cast<int>(std::clamp(received * 100 / expected, 0LL, 100LL));
}

}  // namespace

void DownloadProgress::attach(Requests& requests) {
  requests.onProgress(
      [this](const std::string& url, long long received, long long expected) { progress(url, received, expected); });
  requests.onTransferEnd([this](const std::string& url, const std::string& error) { ended(url, error); });
}

void DownloadProgress::progress(const std::string& url, long long received, long long expected) {
  Bar& bar = bars_[url];
  bar.received = received;
  bar.expected = expected;
  const int p = percent(received, expected);
  // Redrawn: each percent, or each 64 KiB while the size is unknown. Lines: each quarter.
  const long long step = redraw_ ? (p >= 0 ? p : -1 - (received >> 16)) : (p < 0 ? 0 : p / 25);
  // Known sizes give steps from 0 up; when redrawing, unknown ones count down from -1 (70000 bytes
  // give -2), so the two never collide. As lines, 60% is step 2, and an unknown size stays at 0,
  // printing once.
  if (step == bar.shownStep) return;
  bar.shownStep = step;
  draw(url, bar, redraw_ ? "" : "\n");
}

void DownloadProgress::ended(const std::string& url, const std::string& error) {
  // A copy, because the entry is erased before drawing; a transfer that reported no progress gets
  // a default bar here.
  Bar bar = bars_[url];
  bars_.erase(url);
  if (error.empty()) {
    if (bar.expected < 0) bar.expected = bar.received;
    // Step 4 means the 100% line was already printed; a redrawn line still needs its closing line
    // break.
    if (redraw_ || bar.shownStep != 4) draw(url, bar, "\n");
  } else {
    draw(url, bar, "  failed: " + error + "\n");
  }
  out_.flush();
}

void DownloadProgress::draw(const std::string& url, const Bar& bar, const std::string& end) {
  const int p = percent(bar.received, bar.expected);
  std::string line = fileName(url) + " [";
  // Rounded down, so 99% fills 23 of 24 cells and only 100% fills the bar.
  const int filled = p < 0 ? 0 : p * kWidth / 100;
  line += std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(kWidth - filled), '.') + "] ";
  if (p >= 0)
    line += (p < 10    ? "  "
             : p < 100 ? " "
                       : "") +
            std::to_string(p) + "%  " + size(bar.received) + " of " + size(bar.expected);
  else
    line += size(bar.received);
  // Clears the old line, so a shorter text leaves no remains behind it.
  if (redraw_) out_ << "\r\033[K";
  out_ << line << end;
  if (redraw_) out_.flush();
}

}  // namespace fc::host
