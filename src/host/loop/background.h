#pragma once
// Background work and its hand-over. Work started in frame N is handed to the main thread at the
// start of frame N + 1; in virtual-clock mode the main thread waits there until the work is done,
// for at most the configured limit; work still unfinished then is handed over at the first later
// frame start after it finishes. In real-time mode only finished work is handed over.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fc::host {

class BackgroundJob {
 public:
  virtual ~BackgroundJob() = default;
  virtual bool finished() = 0;                                 // may drive the work (e.g. a transfer)
  virtual void waitSome(std::chrono::milliseconds limit) = 0;  // block until progress or the limit
  virtual void handOver() = 0;                                 // on the main thread, once
  virtual void cancel() {}                                     // the owner went away; no hand-over
};

// A job that runs a function on a worker thread.
class ThreadJob : public BackgroundJob {
 public:
  ThreadJob(std::function<void()> work, std::function<void()> handOver);
  ~ThreadJob() override;
  bool finished() override { return done_.load(std::memory_order_acquire); }
  void waitSome(std::chrono::milliseconds limit) override;
  void handOver() override {
    if (handOver_) handOver_();
  }
  void cancel() override { handOver_ = nullptr; }

 private:
  std::atomic<bool> done_{false};
  std::function<void()> handOver_;
  std::thread thread_;
};

class BackgroundWork {
 public:
  // Takes the job; it is handed over at a later frame start. `what` names it for the user
  // ("the request for URL") should it outlast the wait limit.
  void add(std::shared_ptr<BackgroundJob> job, std::uint64_t frame, std::string what = "background work") {
    jobs_.push_back({std::move(job), frame, false, std::move(what)});
  }
  // At the start of `frame`: wait (unless real-time) and hand over what is due. Returns the
  // names of the jobs that were still unfinished when the wait limit ran out in this call.
  std::vector<std::string> handOver(std::uint64_t frame, bool realtime, double waitLimitSeconds);
  bool idle() const { return jobs_.empty(); }

 private:
  struct Entry {
    std::shared_ptr<BackgroundJob> job;
    std::uint64_t frame;
    bool late;
    std::string what;
  };
  std::vector<Entry> jobs_;
};

}  // namespace fc::host
