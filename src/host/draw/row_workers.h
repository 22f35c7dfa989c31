#pragma once
// Threads that share out the bands of a frame: `run(count, work)` calls work(0) ... work(count - 1)
// on the calling thread and the helpers, each band once, and returns when all are done. Bands
// are independent (each writes its own rows), so the result is the same for any number of
// threads; only the time changes.
//
// The process's rasters draw on one set of these (shared()), kept apart from the background
// pool: a frame never waits behind a download, an install or a load. One caller's round runs at a
// time; a caller that finds a round running (another raster drawing on another thread, or a band
// that draws itself) does its own work alone instead of waiting for it.
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fc::host {

class RowWorkers {
 public:
  explicit RowWorkers(int threads);  // the caller counts as one; 1 starts no helper
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // The drawing threads of the process, started on first use: the cores it may run on, at most
  // kDefaultMost.
  static RowWorkers& shared();
  static constexpr int kDefaultMost = 4;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  // `most` caps the threads this round takes, the caller among them.
  void run(int count, const std::function<void(int)>& work, int most = INT_MAX);

 private:
  void help();
  void takeBands(std::unique_lock<std::mutex>& lock, unsigned long round);  // the round's bands left

  std::vector<std::thread> helpers_;
  std::atomic<bool> inRound_ = false;  // a caller's round is running
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* work_ = nullptr;
  int count_ = 0, next_ = 0;
  int wanted_ = 0, joined_ = 0;           // helpers the round takes, and how many have joined it
  std::atomic<int> busy_ = 0;             // changed under the mutex; read without it too, for the round's end
  std::atomic<int> lookingOn_ = 0;        // helpers looking for the next round, awake
  std::atomic<unsigned long> round_ = 0;  // changed under the mutex; read without it by those
  bool stopping_ = false;
};

}  // namespace fc::host
