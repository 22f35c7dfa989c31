#pragma once
// The one pool of worker threads that background work runs on (recognised pictures, background
// scene loads, requests, archive entries inflated ahead): sized once, as it is first used, to at
// least one worker and at most the machine's cores, so a platform with a fixed set of threads
// (WebAssembly's) can run it. Work waits in one queue, first come first served; an owner that
// goes away withdraws work not yet started, or waits for work that has.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fc::host {

class WorkerPool;

// One piece of work in the pool, as its owner sees it.
class PoolWork {
 public:
  bool done() const;
  void wait() const;                                    // until it has run
  bool waitFor(std::chrono::milliseconds limit) const;  // true once it has run
  // True when it had not started, and now never will; false when it runs or has run.
  bool withdraw();
  // Withdraws it or, once started, waits for it: for an owner that goes away.
  void settle();

 private:
  friend class WorkerPool;
  enum class State { Queued, Running, Done, Withdrawn };
  explicit PoolWork(std::function<void()> work) : work_(std::move(work)) {}
  std::function<void()> work_;
  State state_ = State::Queued;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t workers);  // at least one
  ~WorkerPool();                             // runs what is queued, then joins the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process's pool: as many workers as the cores the process may run on, at most kDefaultMost.
  static WorkerPool& shared();
  static constexpr std::size_t kDefaultMost = 4;

  std::size_t size() const { return workers_.size(); }
  std::shared_ptr<PoolWork> run(std::function<void()> work);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::shared_ptr<PoolWork>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace fc::host
