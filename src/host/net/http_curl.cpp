// HTTP and HTTPS transfers: stand in for the phone's web request stack. One libcurl multi handle
// per host, driven from the main thread at frame starts (no threads of its own), so a transfer
// moves on while the frame-start wait polls it, or once per frame in real-time mode.
// Limits: GET only; redirects are followed (up to 10, to http and https only); certificates are
// verified against the system's store; a connection attempt gives up after 30 s, and a transfer
// that receives nothing for 60 s is a network error; bodies are held in memory, up to 1 GiB.
// Depends on libcurl.
#include "host/net/http_curl.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace fc::host {

namespace {

constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;
constexpr long kReceiveBuffer = 64 * 1024;

// A large body is held in huge pages where the system offers them on request: a 50 MB pack
// otherwise costs some 13 000 page faults, which take longer than its transfer over loopback.
void AdviseHugePages(Bytes& body) {
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(body.data());
  const auto from = (start + kHuge - 1) & ~(kHuge - 1), to = (start + body.capacity()) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlDriver::CurlDriver() {
  InitCurlOnce();
  multi_ = curl_multi_init();
}

CurlDriver::~CurlDriver() {
  shutdown();
  curl_multi_cleanup(multi_);
}

void CurlDriver::add(CurlFetch& fetch) {
  curl_multi_add_handle(multi_, fetch.handle());
  active_.push_back(&fetch);
}

void CurlDriver::remove(CurlFetch& fetch) {
  curl_multi_remove_handle(multi_, fetch.handle());
  std::erase(active_, &fetch);
}

void CurlDriver::perform() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    CURLcode code = message->data.result;  // the message goes with its handle's removal
    reinterpret_cast<CurlFetch*>(owner)->transferEnded(code);
  }
}

void CurlDriver::wait(std::chrono::milliseconds limit) {
  curl_multi_poll(multi_, nullptr, 0, static_cast<int>(limit.count()), nullptr);
}

void CurlDriver::shutdown() {
  std::vector<CurlFetch*> running = active_;
  for (CurlFetch* fetch : running) fetch->cancel();
}

CurlFetch::CurlFetch(std::shared_ptr<CurlDriver> driver, std::string url, ProcessStep process, DeliverStep deliver)
    : FetchJob(std::move(process), std::move(deliver)), driver_(std::move(driver)), url_(std::move(url)) {
  easy_ = curl_easy_init();
  configure();
  driver_->add(*this);
}

CurlFetch::~CurlFetch() { detach(); }

void CurlFetch::configure() {
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, reinterpret_cast<char*>(this));
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlFetch::onBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlFetch::onHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlFetch::onProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
}

void CurlFetch::detach() {
  if (!easy_) return;
  driver_->remove(*this);
  curl_easy_cleanup(easy_);
  easy_ = nullptr;
}

bool CurlFetch::finished() {
  if (transferring_) driver_->perform();
  if (transferring_) return false;
  return !processing_ || !workerBusy();
}

void CurlFetch::waitSome(std::chrono::milliseconds limit) {
  if (transferring_)
    driver_->wait(limit);
  else if (processing_)
    waitForWorker(limit);
}

void CurlFetch::cancel() {
  if (transferring_) driver_->reportEnd(url_, "cancelled");
  detach();
  transferring_ = false;
  FetchJob::cancel();
}

void CurlFetch::transferEnded(CURLcode code) {
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  detach();
  transferring_ = false;
  if (code != CURLE_OK) {
    result_.networkError = true;
    std::string why = tooLarge_       ? "the answer is larger than 1 GiB"
                      : errorText_[0] ? errorText_
                                      : curl_easy_strerror(code);
    result_.error = url_ + ": " + why;
    result_.body = {};
  } else {
    result_.status = status;
    if (result_.httpError())
      result_.error = result_.statusLine.empty() ? "HTTP " + std::to_string(status) : result_.statusLine;
  }
  driver_->reportEnd(url_, result_.error);
  if (wantsProcessing()) {
    processing_ = true;
    startProcessing();
  }
}

std::size_t CurlFetch::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& fetch = *static_cast<CurlFetch*>(self);
  Bytes& body = fetch.result_.body;
  const std::size_t n = size * count;
  if (n > kMaxBodyBytes - body.size()) {
    fetch.tooLarge_ = true;
    return 0;  // aborts the transfer
  }
  if (body.empty() && fetch.expected_ > 0) {
    body.reserve(static_cast<std::size_t>(std::min<long long>(fetch.expected_, kMaxBodyBytes)));
    AdviseHugePages(body);
  }
  body.insert(body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
  return n;
}

// Keeps the status line of the last answer (after redirects), without its line break.
std::size_t CurlFetch::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& fetch = *static_cast<CurlFetch*>(self);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    fetch.result_.statusLine = line;
    fetch.result_.body.clear();
    fetch.expected_ = -1;
  }
  if (line.size() == 2 && line == "\r\n") {
    curl_off_t length = -1;
    curl_easy_getinfo(fetch.easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    fetch.expected_ = length;
  }
  return size * count;
}

int CurlFetch::onProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& fetch = *static_cast<CurlFetch*>(self);
  if (total > 0) fetch.expected_ = total;
  if (now != fetch.received_) {
    fetch.received_ = now;
    fetch.driver_->reportProgress(fetch.url_, fetch.received_, fetch.expected_);
  }
  return 0;
}

std::shared_ptr<FetchJob> CurlDriver::start(const std::string& url, ProcessStep process, DeliverStep deliver) {
  return std::make_shared<CurlFetch>(shared_from_this(), url, std::move(process), std::move(deliver));
}

std::shared_ptr<HttpTransfers> MakeHttpTransfers() { return std::make_shared<CurlDriver>(); }

}  // namespace fc::host
