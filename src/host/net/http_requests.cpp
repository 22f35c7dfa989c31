// Requests (platform/http.h): stand in for the phone's web requests and their audio variant.
// A sent request is a fetch job in the host's background work, so its result reaches the system
// at a frame start like every background result; audio is decoded on the job's worker thread.
// Limits: GET only; "http", "https" and "file" URLs. Depends on the running Host (its background
// work and Device), this build's HTTP transfers and the audio decoder.
#include "host/net/http_requests.h"

#include <algorithm>
#include <cctype>

#include "host/loop/host.h"
#include "host/phone/device.h"

namespace fc::host {

// Turns a URL into a background job and carries its result back to the request that asked.
// Request::Send hands Requests::fetch a callback; fetch picks a job by URL scheme and adds it to
// the background work, and FetchJob::handOver later runs the callback, which moves the result into
// the request's State. When a worker is used, it and the main thread share result_, with busy_ as
// the handover mark: result_ belongs to the worker until busy_ is false. Release cuts the callback
// off before delivery.
FetchJob::FetchJob(ProcessStep process, DeliverStep deliver)
    : process_(std::move(process)), deliver_(std::move(deliver)) {}

FetchJob::~FetchJob() {
  // The worker's closure holds a bare `this`, so the members it uses must outlive it.
  if (worker_) worker_->settle();
}

void FetchJob::handOver() {
  if (deliver_) deliver_(result_);
}

void FetchJob::cancel() { deliver_ = nullptr; }

void FetchJob::startWorker(std::function<void()> work) {
  // Set before the work is queued, so a poll made before the worker starts doesn't take the job
  // for finished.
  busy_ = true;
  worker_ = WorkerPool::shared().run([this, work = std::move(work)] {
    work();
    if (wantsProcessing()) process_(result_);
    // Locked only after the slow steps; whoever then sees busy_ false under the mutex also sees
    // the completed result_.
    std::lock_guard lock(mutex_);
    busy_ = false;
    changed_.notify_all();
  });
}

bool FetchJob::workerBusy() {
  std::lock_guard lock(mutex_);
  return busy_;
}

void FetchJob::waitForWorker(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [this] { return !busy_; });
}

Requests::Requests(Host& host) : host_(host), transfers_(MakeHttpTransfers()) {}

Requests::~Requests() { transfers_->shutdown(); }

void Requests::onProgress(ProgressHook hook) { transfers_->setProgressHook(std::move(hook)); }

void Requests::onTransferEnd(EndHook hook) { transfers_->setEndHook(std::move(hook)); }

std::shared_ptr<FetchJob> Requests::fetch(const std::string& url, ProcessStep process, DeliverStep deliver) {
  std::string scheme = url.substr(0, url.find("://"));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::shared_ptr<FetchJob> job;
  if (url.find("://") == std::string::npos) scheme.clear();
  if (scheme == "http" || scheme == "https") {
    job = transfers_->start(url, std::move(process), std::move(deliver));
  } else if (scheme == "file") {
    job = FetchFile(host_.service<host::Device>(), url, std::move(process), std::move(deliver));
  } else {
    // A refused URL still becomes a job, so the caller learns of it at the hand-over, as with
    // other failures, and not inside this call.
    FetchResult failure;
    failure.networkError = true;
    failure.error = "unsupported URL " + url + ": only http, https and file URLs can be requested";
    job = std::make_shared<ReadyFetch>(std::move(failure), std::move(deliver));
  }
  host_.background().add(job, host_.frame(), "the request for " + url);
  return job;
}

}  // namespace fc::host

namespace fc {

Request::Request(std::string url) : state_(std::make_unique<State>()) { state_->url = std::move(url); }

Request::~Request() { Release(); }

const std::string& Request::url() const { return state_->url; }

void Request::Send() {
  State& s = *state_;
  if (s.sent || s.released) return;
  s.sent = true;
  // A weak pointer, because the request owns the job and the job owns this callback: a strong one
  // would form a cycle and keep a dropped request alive.
  auto deliver = [weak = weak_from_this()](host::FetchResult& result) {
    auto self = weak.lock();
    if (!self) return;
    self->state_->result = std::move(result);
    self->state_->done = true;
    self->state_->job.reset();
  };
  s.job = host::Host::current().service<host::Requests>().fetch(s.url, s.process, std::move(deliver));
}

WaitUntil Request::Wait() {
  Send();
  auto finished = [weak = weak_from_this()] {
    auto self = weak.lock();
    // A released request never becomes done, so without the other two tests the wait would not
    // end.
    return !self || self->isDone() || self->isReleased();
  };
  return WaitUntil(finished);
}

bool Request::isDone() const { return state_->done; }
bool Request::isNetworkError() const { return state_->result.networkError; }
bool Request::isHttpError() const { return state_->result.httpError(); }
long Request::responseCode() const { return state_->result.status; }
const std::string& Request::error() const { return state_->result.error; }
bool Request::isReleased() const { return state_->released; }

float Request::downloadProgress() const {
  const State& s = *state_;
  if (s.done && !s.result.networkError) return 1.0f;
  // An unknown length (-1) or an empty one (0) counts as no progress, which also avoids dividing
  // by zero; 300 of 1200 bytes gives 0.25.
  if (!s.job || s.job->expected() <= 0) return 0.0f;
  return std::clamp(static_cast<float>(s.job->received()) / static_cast<float>(s.job->expected()), 0.0f, 1.0f);
}

long long Request::bytesReceived() const {
  const State& s = *state_;
  if (s.done) return static_cast<long long>(s.result.body.size());
  return s.job ? s.job->received() : 0;
}

long long Request::bytesExpected() const {
  const State& s = *state_;
  if (s.done && !s.result.networkError) return static_cast<long long>(s.result.body.size());
  return s.job ? s.job->expected() : -1;
}

void Request::Release() {
  State& s = *state_;
  if (s.released) return;
  s.released = true;
  // Cancel comes before the reset: the background work was given the job too, so dropping this
  // pointer alone would not stop the delivery.
  if (s.job) s.job->cancel();
  s.job.reset();
  s.result.body = {};
  s.result.clip.reset();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  // Must be owned by a shared_ptr, or weak_from_this() in Send would be empty and the result
  // dropped.
  return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

const Bytes& WebRequest::bytes() const { return state().result.body; }

std::string WebRequest::text() const {
  const Bytes& body = state().result.body;
  return std::string(body.begin(), body.end());
}

std::shared_ptr<AudioRequest> AudioRequest::Get(std::string url, AudioFormat format) {
  auto request = std::shared_ptr<AudioRequest>(new AudioRequest(std::move(url), format));
  // Captures the name by value, since the request may be gone while the worker decodes.
  request->state().process = [name = request->url(), format](host::FetchResult& result) {
    std::string why;
    result.clip = DecodeClip(result.body, name, format, &why);
    // A failed decode sets only the error text, not networkError, so callers must check clip() for
    // null.
    if (!result.clip) result.error = name + ": no clip: " + (why.empty() ? "the body is no audio of the format" : why);
    result.body = {};
  };
  return request;
}

std::shared_ptr<SoundClip> AudioRequest::clip() const { return state().result.clip; }

}  // namespace fc
