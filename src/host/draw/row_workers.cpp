// The band threads (see row_workers.h): helpers wait for a round, take bands from a shared
// counter until none are left, and the caller waits until every helper has finished its last.
// Helpers sleep between rounds: a sleeping thread woken for work is soon on a core, where one
// that yields its core while it looks for work waits behind everything else on a busy machine.
// Only a helper that has just worked looks a short while for the next round before it sleeps,
// without yielding, since a frame's rounds follow one another closely: the next finds it awake
// and needs no waking. The caller, which goes on drawing once the round ends, likewise looks for
// that end a short while before it sleeps: a helper's last band is usually done by then. A
// helper that wakes once the round has all the helpers it wants goes back to sleep.
#include "host/draw/row_workers.h"

#include <algorithm>
#include <chrono>

#include "host/loop/cores.h"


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

RowWorkers& RowWorkers::shared() {
  // A process held to some of the machine's cores draws on no more threads than it has: a
  // helper waiting for the next round would take its core from the thread that draws.
  static RowWorkers workers(std::min(CoresAllowed(), kDefaultMost));
  return workers;
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void RowWorkers::takeBands(std::unique_lock<std::mutex>& lock, unsigned long round) {
  while (round_ == round && next_ < count_) {
    const int band = next_++;
    lock.unlock();
    (*work_)(band);
    lock.lock();
  }
}

void RowWorkers::help() {
  unsigned long seen = 0;
  bool worked = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (worked && round_ == seen && !stopping_) {
      ++lookingOn_;
      lock.unlock();
      lookFor([&] { return round_.load() != seen; });
      lock.lock();
      --lookingOn_;
    }
    start_.wait(lock, [&] { return stopping_ || round_ != seen; });
    if (stopping_) return;
    seen = round_;
    worked = joined_ < wanted_;
    if (!worked) continue;
    ++joined_;
    ++busy_;
    takeBands(lock, seen);
    if (--busy_ == 0) done_.notify_all();
  }
}

void RowWorkers::run(int count, const std::function<void(int)>& work, int most) {
  if (helpers_.empty() || count <= 1 || most <= 1 || inRound_.exchange(true)) {
    for (int band = 0; band < count; ++band) work(band);
    return;
  }
  std::unique_lock lock(mutex_);
  work_ = &work;
  count_ = count;
  next_ = 0;
  wanted_ = std::min(most - 1, static_cast<int>(helpers_.size()));
  joined_ = 0;
  const unsigned long round = ++round_;
  const int asleep = wanted_ - lookingOn_.load();  // the awake ones see the round by themselves
  lock.unlock();
  for (int i = 0; i < asleep; ++i) start_.notify_one();
  lock.lock();
  takeBands(lock, round);
  // Every band has been taken; the helpers finish the last ones.
  lock.unlock();
  lookFor([&] { return busy_.load() == 0; });
  lock.lock();
  done_.wait(lock, [&] { return busy_ == 0 && next_ >= count_; });
  work_ = nullptr;
  inRound_ = false;
}

}  // namespace fc::host
