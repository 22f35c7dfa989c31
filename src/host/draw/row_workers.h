#pragma once
// Threads that share out the bands of a frame: `run(count, work)` calls work(0) ... work(count - 1)
// on the calling thread and the helpers, each band once, and returns when all are done. Bands
// are independent (each writes its own rows), so the result is the same for any number of
// threads; only the time changes.
#include <atomic>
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

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }
  void run(int count, const std::function<void(int)>& work);

 private:
  void help();
  void takeBands();

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* work_ = nullptr;
  int count_ = 0, next_ = 0;
  std::atomic<int> busy_ = 0;  // changed under the mutex; read without it too, for the round's end
  unsigned long round_ = 0;
  bool stopping_ = false;
};

}  // namespace fc::host
