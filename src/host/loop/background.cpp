// Background work and its hand-over at frame starts (see background.h).
#include "host/loop/background.h"

namespace fc::host {

ThreadJob::ThreadJob(std::function<void()> work, std::function<void()> handOver)
    : handOver_(std::move(handOver)), thread_([this, work = std::move(work)] {
        work();
        done_.store(true, std::memory_order_release);
        done_.notify_all();
      }) {}

ThreadJob::~ThreadJob() {
  if (thread_.joinable()) thread_.join();
}

void ThreadJob::waitSome(std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!finished() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

std::vector<std::string> BackgroundWork::handOver(std::uint64_t frame, bool realtime, double waitLimitSeconds) {
  if (jobs_.empty()) return {};  // most frames: no clock to read
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(waitLimitSeconds));
  // Hand-overs may start new work; that belongs to this frame and is looked at from the next.
  std::vector<Entry> due;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->frame < frame) {
      due.push_back(std::move(*it));
      it = jobs_.erase(it);
    } else
      ++it;
  }
  std::vector<std::string> late;
  for (auto& e : due) {
    if (!realtime && !e.late) {
      while (!e.job->finished() && std::chrono::steady_clock::now() < deadline)
        e.job->waitSome(std::chrono::milliseconds(5));
      if (!e.job->finished()) {
        e.late = true;
        late.push_back(e.what);
      }
    }
    if (e.job->finished())
      e.job->handOver();
    else
      jobs_.push_back(std::move(e));
  }
  return late;
}

}  // namespace fc::host
