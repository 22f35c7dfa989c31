#pragma once
// Requests (platform/http.h) as the host runs them. Each sent request becomes a fetch job in the
// host's background work: an HTTP transfer driven by libcurl on the main thread (http_curl.cpp)
// or a read of a device file on a worker thread (http_file.cpp), then, for audio, decoding on a
// worker thread. The job's result reaches the request at its hand-over.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/loop/background.h"
#include "platform/http.h"

namespace fc::host {

class Host;
class Device;

// What a fetch produced.
struct FetchResult {
  bool networkError = false;
  long status = 0;  // HTTP status; 0 for files
  std::string statusLine;
  std::string error;
  Bytes body;
  std::shared_ptr<SoundClip> clip;  // audio requests
  bool httpError() const { return status >= 400; }
  bool succeeded() const { return !networkError && !httpError(); }
};

// The largest body a request takes in; packs are tens of megabytes.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 30;

using ProcessStep = std::function<void(FetchResult&)>;  // on a worker thread, after a success
using DeliverStep = std::function<void(FetchResult&)>;  // on the main thread, at the hand-over

class FetchJob : public BackgroundJob {
 public:
  FetchJob(ProcessStep process, DeliverStep deliver);
  ~FetchJob() override;  // waits for the worker, if one runs
  void handOver() override;
  void cancel() override;
  virtual long long received() const { return 0; }
  virtual long long expected() const { return -1; }  // -1 while unknown

 protected:
  // Runs `work` and then the process step (after a success) on a worker thread.
  void startWorker(std::function<void()> work);
  void startProcessing() {
    startWorker([] {});
  }
  bool wantsProcessing() const { return process_ && result_.succeeded(); }
  bool workerBusy();
  void waitForWorker(std::chrono::milliseconds limit);
  bool cancelled() const { return !deliver_; }

  FetchResult result_;

 private:
  ProcessStep process_;
  DeliverStep deliver_;
  std::shared_ptr<PoolWork> worker_;  // the worker pool's run of the work, once started
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
};

// A job whose result is known when it is made (a malformed URL, a refused path).
class ReadyFetch : public FetchJob {
 public:
  ReadyFetch(FetchResult result, DeliverStep deliver) : FetchJob({}, std::move(deliver)) {
    result_ = std::move(result);
  }
  bool finished() override { return true; }
  void waitSome(std::chrono::milliseconds) override {}
};

// The device path a "file://" URL names, with its percent-escapes decoded; nothing when the URL
// is malformed or names another host, with `error` saying why.
std::optional<std::string> FileUrlPath(std::string_view url, std::string& error);
// Reads the file that `url` names from the device folder.
std::shared_ptr<FetchJob> FetchFile(const Device& device, std::string_view url, ProcessStep process,
                                    DeliverStep deliver);

using ProgressHook = std::function<void(const std::string& url, long long received, long long expected)>;
using EndHook = std::function<void(const std::string& url, const std::string& error)>;

// The HTTP and HTTPS transfers of one host: libcurl's on a desktop (http_curl.cpp), the
// browser's fetch in the web build (http_fetch_web.cpp). Used from the main thread only.
class HttpTransfers {
 public:
  virtual ~HttpTransfers() = default;
  // Starts a transfer of `url`; its job is added to the host's background work by the caller.
  virtual std::shared_ptr<FetchJob> start(const std::string& url, ProcessStep process, DeliverStep deliver) = 0;
  virtual void shutdown() = 0;  // cancels every transfer still running

  void setProgressHook(ProgressHook hook) { progress_ = std::move(hook); }
  void reportProgress(const std::string& url, long long received, long long expected) const {
    if (progress_) progress_(url, received, expected);
  }
  void setEndHook(EndHook hook) { end_ = std::move(hook); }
  void reportEnd(const std::string& url, const std::string& error) const {
    if (end_) end_(url, error);
  }

 private:
  ProgressHook progress_;
  EndHook end_;
};

// This build's transfers.
std::shared_ptr<HttpTransfers> MakeHttpTransfers();

// The host's request service: reached as Host::service<Requests>().
class Requests {
 public:
  using ProgressHook = host::ProgressHook;
  using EndHook = host::EndHook;

  explicit Requests(Host& host);
  ~Requests();  // cancels every unfinished transfer
  Requests(const Requests&) = delete;
  Requests& operator=(const Requests&) = delete;

  // Called as HTTP bodies arrive (expected is -1 until the headers tell), on the main thread.
  void onProgress(ProgressHook hook);
  // Called when an HTTP transfer ends: `error` is "" after a success, else what went wrong (the
  // status line of an HTTP error, "cancelled" for a released request), on the main thread.
  void onTransferEnd(EndHook hook);
  // Starts fetching `url` and adds the job to the host's background work.
  std::shared_ptr<FetchJob> fetch(const std::string& url, ProcessStep process, DeliverStep deliver);

 private:
  Host& host_;
  std::shared_ptr<HttpTransfers> transfers_;
};

}  // namespace fc::host

namespace fc {

struct Request::State {
  std::string url;
  bool sent = false;
  bool done = false;
  bool released = false;
  host::ProcessStep process;  // what the worker does with a fetched body (audio)
  host::FetchResult result;
  std::shared_ptr<host::FetchJob> job;
};

}  // namespace fc
