// The worker pool (see worker_pool.h).
#include "host/loop/worker_pool.h"

#include "host/loop/cores.h"

#include <algorithm>

namespace fc::host {

bool PoolWork::done() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Done;
}

void PoolWork::wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return state_ == State::Done; });
}

bool PoolWork::waitFor(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return state_ == State::Done; });
}

bool PoolWork::withdraw() {
  std::lock_guard lock(mutex_);
  // Withdrawing twice still returns true; a running or finished piece returns false.
  if (state_ != State::Queued) return state_ == State::Withdrawn;
  state_ = State::Withdrawn;
  // Frees what the work captured now, since the piece itself stays in the queue until a worker
  // pops and skips it.
  work_ = nullptr;
  return true;
}

void PoolWork::settle() {
  // The order matters: a withdrawn piece never reaches Done, so waiting is right only when
  // withdraw fails.
  if (!withdraw()) wait();
}

WorkerPool::WorkerPool(std::size_t workers) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i) workers_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

WorkerPool& WorkerPool::shared() {
  static WorkerPool pool(std::min(static_cast<std::size_t>(CoresAllowed()), kDefaultMost));
  return pool;
}

std::shared_ptr<PoolWork> WorkerPool::run(std::function<void()> work) {
  // The constructor is private to PoolWork and its friend, so make_shared could not call it.
  std::shared_ptr<PoolWork> piece(new PoolWork(std::move(work)));
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(piece);
  }
  queued_.notify_one();
  return piece;
}

void WorkerPool::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // An empty queue here means the pool is stopping. While work remains the workers carry on,
    // which is how the destructor drains the queue.
    if (queue_.empty()) return;
    std::shared_ptr<PoolWork> piece = std::move(queue_.front());
    queue_.pop_front();
    // Released before the work runs, so other workers and run() are not held up and the two locks
    // are never held together.
    lock.unlock();
    std::function<void()> work;
    {
      std::lock_guard pieceLock(piece->mutex_);
      // Claiming under the piece's lock settles the race with withdraw(): exactly one of them
      // finds it Queued.
      if (piece->state_ == PoolWork::State::Queued) {
        piece->state_ = PoolWork::State::Running;
        work = std::move(piece->work_);
      }
    }
    if (work) {
      work();
      std::lock_guard pieceLock(piece->mutex_);
      piece->state_ = PoolWork::State::Done;
      piece->changed_.notify_all();
    }
    lock.lock();
  }
}

}  // namespace fc::host
