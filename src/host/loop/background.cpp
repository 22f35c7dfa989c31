// Background work and its hand-over at frame starts (see background.h).
#include "host/loop/background.h"

namespace fc::host {

ThreadJob::ThreadJob(std::function<void()> work, std::function<void()> handOver)
    : handOver_(std::move(handOver)), work_(WorkerPool::shared().run(std::move(work))) {}

ThreadJob::~ThreadJob() { work_->settle(); }

void BackgroundWork::awaitDue(std::uint64_t frame, double waitLimitSeconds) {
  if (jobs_.empty()) return;  // most frames: no clock to read
  const auto deadline =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(waitLimitSeconds));
  for (Entry& e : jobs_) {
    if (e.frame >= frame || e.late) continue;
    while (!e.job->finished() && std::chrono::steady_clock::now() < deadline)
      e.job->waitSome(std::chrono::milliseconds(5));
    if (e.job->finished()) continue;
    e.late = true;
    if (e.job->outlasted()) late_.push_back(e.what);
  }
}

std::vector<std::string> BackgroundWork::handOver(std::uint64_t frame) {
  std::vector<std::string> late;
  late.swap(late_);
  if (jobs_.empty()) return late;
  // Hand-overs may start new work; that belongs to this frame and is looked at from the next.
  std::vector<Entry> due;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->frame < frame) {
      due.push_back(std::move(*it));
      it = jobs_.erase(it);
    } else
      ++it;
  }
  for (auto& e : due) {
    if (e.job->finished())
      e.job->handOver();
    else
      jobs_.push_back(std::move(e));
  }
  return late;
}

}  // namespace fc::host
