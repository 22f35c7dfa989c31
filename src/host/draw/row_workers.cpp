// The band threads (see row_workers.h): helpers wait for a round, take bands from a shared
// counter until none are left, and the caller waits until every helper has finished its last.
// Helpers sleep between rounds: a sleeping thread woken for work is soon on a core, where one
// that yields its core while it looks for work waits behind everything else on a busy machine.
// The caller, which goes on drawing once the round ends, looks for that end a short while before
// it sleeps: a helper's last band is usually done by then.
#include "host/draw/row_workers.h"

#include <chrono>

namespace fc::host {
namespace {

constexpr auto kLookFor = std::chrono::microseconds(50);

// True once `ready` is, looking for a while; false when it still is not.
template <class Ready>
bool lookFor(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kLookFor;
  while (!ready())
    if (std::chrono::steady_clock::now() >= until) return false;
  return true;
}

}  // namespace

RowWorkers::RowWorkers(int threads) {
  for (int i = 1; i < threads; ++i) helpers_.emplace_back([this] { help(); });
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void RowWorkers::takeBands() {
  std::unique_lock lock(mutex_);
  while (next_ < count_) {
    const int band = next_++;
    lock.unlock();
    (*work_)(band);
    lock.lock();
  }
}

void RowWorkers::help() {
  unsigned long seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
      ++busy_;
    }
    takeBands();
    std::lock_guard lock(mutex_);
    if (--busy_ == 0) done_.notify_all();
  }
}

void RowWorkers::run(int count, const std::function<void(int)>& work) {
  if (helpers_.empty() || count <= 1) {
    for (int band = 0; band < count; ++band) work(band);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    count_ = count;
    next_ = 0;
    ++round_;
  }
  start_.notify_all();
  takeBands();
  // Every band has been taken; the helpers finish the last ones.
  lookFor([&] { return busy_.load() == 0; });
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0 && next_ >= count_; });
  work_ = nullptr;
}

}  // namespace fc::host
