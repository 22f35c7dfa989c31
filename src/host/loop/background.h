#pragma once
// Background work and its hand-over. Work started in frame N is handed to the main thread at the
// start of frame N + 1, once it is finished; the hand-over itself never waits. The headless
// runner waits before a step for the work due at that frame start (awaitDue), for at most the
// configured limit, so a virtual-clock run hands the same work over in the same frame on any
// machine; work still unfinished then is handed over at the first later frame start after it
// finishes. Live front ends wait for nothing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/loop/worker_pool.h"

namespace fc::host {

class BackgroundJob {
 public:
  virtual ~BackgroundJob() = default;
  virtual bool finished() = 0;                                 // may drive the work (e.g. a transfer)
  virtual void waitSome(std::chrono::milliseconds limit) = 0;  // block until progress or the limit
  virtual void handOver() = 0;                                 // on the main thread, once
  virtual void cancel() {}                                     // the owner went away; no hand-over
  // The runner's wait for it ran out. True: report it as late; false: its owner says what happened.
  virtual bool outlasted() { return true; }
};

// A job that runs a function on the worker pool.
class ThreadJob : public BackgroundJob {
 public:
  ThreadJob(std::function<void()> work, std::function<void()> handOver);
  ~ThreadJob() override;  // withdraws the work, or waits for it once started
  bool finished() override { return work_->done(); }
  void waitSome(std::chrono::milliseconds limit) override { work_->waitFor(limit); }
  void handOver() override {
    if (handOver_) handOver_();
  }
  void cancel() override { handOver_ = nullptr; }

 private:
  std::function<void()> handOver_;
  std::shared_ptr<PoolWork> work_;
};

class BackgroundWork {
 public:
  // Takes the job; it is handed over at a later frame start. `what` names it for the user
  // ("the request for URL") should it outlast the wait limit.
  void add(std::shared_ptr<BackgroundJob> job, std::uint64_t frame, std::string what = "background work") {
    jobs_.push_back({std::move(job), frame, false, std::move(what)});
  }
  // The headless runner, before the step into `frame`: waits until the work due then is
  // finished, for at most `waitLimitSeconds` of real time; work still unfinished is late.
  void awaitDue(std::uint64_t frame, double waitLimitSeconds);
  // At the start of `frame`: hands over the finished work that is due, never waiting. Returns
  // the names of the jobs that became late in the wait before it.
  std::vector<std::string> handOver(std::uint64_t frame);
  bool idle() const { return jobs_.empty(); }

 private:
  struct Entry {
    std::shared_ptr<BackgroundJob> job;
    std::uint64_t frame;
    bool late;
    std::string what;
  };
  std::vector<Entry> jobs_;
  std::vector<std::string> late_;  // since the last hand-over
};

}  // namespace fc::host
