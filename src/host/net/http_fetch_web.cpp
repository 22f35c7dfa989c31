// HTTP and HTTPS transfers in the web build: the browser's own fetch (emscripten_fetch), which
// follows redirects, answers to the page's origin rules (a server of another origin must allow
// it by CORS) and reports progress as the body arrives. Its callbacks come on the main thread
// between two frames, so a transfer moves on while the page waits for its next animation frame.
// A blocked or unreachable server is a network error, as a refused connection is on a desktop.
// Limits: GET only; bodies are held in memory, up to 1 GiB (a larger one is aborted as its
// length is known). Outside a browser (the unit tests under node) there is no HTTP: each
// transfer is a network error at once.
// Depends on emscripten's fetch.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/net/http_requests.h"

namespace fc::host {
namespace {

// emscripten's fetch is made of the browser's XMLHttpRequest, which node lacks.
EM_JS(int, can_request, (), { return typeof XMLHttpRequest != 'undefined'; });

class BrowserTransfers;

class BrowserFetch : public FetchJob {
 public:
  BrowserFetch(std::shared_ptr<BrowserTransfers> transfers, std::string url, ProcessStep process, DeliverStep deliver);
  ~BrowserFetch() override { abort(); }
  bool finished() override { return !transferring_ && (!processing_ || !workerBusy()); }
  void waitSome(std::chrono::milliseconds) override {}  // the page's main thread never waits
  void cancel() override;
  long long received() const override { return received_; }
  long long expected() const override { return expected_; }

 private:
  static void onSuccess(emscripten_fetch_t* fetch);
  static void onError(emscripten_fetch_t* fetch);
  static void onProgress(emscripten_fetch_t* fetch);
  void ended(emscripten_fetch_t* fetch, bool success);
  void abort();

  std::shared_ptr<BrowserTransfers> transfers_;
  std::string url_;
  emscripten_fetch_t* fetch_ = nullptr;
  bool transferring_ = true;
  bool processing_ = false;
  long long received_ = 0;
  long long expected_ = -1;
};

class BrowserTransfers : public HttpTransfers, public std::enable_shared_from_this<BrowserTransfers> {
 public:
  std::shared_ptr<FetchJob> start(const std::string& url, ProcessStep process, DeliverStep deliver) override {
    auto job = std::make_shared<BrowserFetch>(shared_from_this(), url, std::move(process), std::move(deliver));
    running_.push_back(job);
    return job;
  }
  void shutdown() override {
    for (auto& weak : running_)
      if (auto job = weak.lock()) job->cancel();
    running_.clear();
  }

 private:
  std::vector<std::weak_ptr<FetchJob>> running_;
};

BrowserFetch::BrowserFetch(std::shared_ptr<BrowserTransfers> transfers, std::string url, ProcessStep process,
                           DeliverStep deliver)
    : FetchJob(std::move(process), std::move(deliver)), transfers_(std::move(transfers)), url_(std::move(url)) {
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.userData = this;
  attr.onsuccess = &BrowserFetch::onSuccess;
  attr.onerror = &BrowserFetch::onError;
  attr.onprogress = &BrowserFetch::onProgress;
  if (can_request()) {
    fetch_ = emscripten_fetch(&attr, url_.c_str());
    return;
  }
  transferring_ = false;
  result_.networkError = true;
  result_.error = url_ + ": this runtime makes no HTTP requests (it has no XMLHttpRequest)";
}

void BrowserFetch::onSuccess(emscripten_fetch_t* fetch) {
  if (auto* self = static_cast<BrowserFetch*>(fetch->userData)) self->ended(fetch, true);
}

void BrowserFetch::onError(emscripten_fetch_t* fetch) {
  if (auto* self = static_cast<BrowserFetch*>(fetch->userData)) self->ended(fetch, false);
}

void BrowserFetch::onProgress(emscripten_fetch_t* fetch) {
  auto* self = static_cast<BrowserFetch*>(fetch->userData);
  if (!self) return;
  if (fetch->totalBytes > 0) self->expected_ = static_cast<long long>(fetch->totalBytes);
  if (self->expected_ > static_cast<long long>(kMaxBodyBytes)) {
    self->result_.networkError = true;
    self->result_.error = self->url_ + ": the answer is larger than 1 GiB";
    self->abort();
    self->transferring_ = false;
    self->transfers_->reportEnd(self->url_, self->result_.error);
    return;
  }
  const auto now = static_cast<long long>(fetch->dataOffset + fetch->numBytes);
  if (now == self->received_) return;
  self->received_ = now;
  self->transfers_->reportProgress(self->url_, self->received_, self->expected_);
}

// An HTTP error comes here as a failure with its status; a blocked or unreachable server with
// status 0.
void BrowserFetch::ended(emscripten_fetch_t* fetch, bool success) {
  transferring_ = false;
  if (success || fetch->status != 0) {
    result_.status = fetch->status;
    result_.statusLine = "HTTP " + std::to_string(fetch->status) + (fetch->statusText[0] ? " " : "") + fetch->statusText;
    if (success) result_.body.assign(fetch->data, fetch->data + fetch->numBytes);
    if (result_.httpError()) result_.error = result_.statusLine;
  } else {
    result_.networkError = true;
    result_.error = url_ + ": the server could not be reached or the page may not read it (CORS)";
  }
  received_ = static_cast<long long>(result_.body.size());
  fetch->userData = nullptr;
  fetch_ = nullptr;
  emscripten_fetch_close(fetch);
  transfers_->reportEnd(url_, result_.error);
  if (wantsProcessing()) {
    processing_ = true;
    startProcessing();
  }
}

void BrowserFetch::abort() {
  if (!fetch_) return;
  fetch_->userData = nullptr;  // closing an unfinished fetch calls its error handler at once
  emscripten_fetch_close(fetch_);
  fetch_ = nullptr;
}

void BrowserFetch::cancel() {
  if (transferring_) transfers_->reportEnd(url_, "cancelled");
  abort();
  transferring_ = false;
  FetchJob::cancel();
}

}  // namespace

std::shared_ptr<HttpTransfers> MakeHttpTransfers() { return std::make_shared<BrowserTransfers>(); }

}  // namespace fc::host
