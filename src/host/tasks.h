#pragma once
// Stepwise tasks: each component owns its tasks; the scheduler resumes them at the frame order's
// slots, polling in component order, so no callback can ever resume a destroyed frame.
// Killing a task destroys its frame (its locals' destructors run) once it is suspended.
#include <cstddef>
#include <vector>

#include "platform/engine.h"

namespace fc::host {

class Host;

class TaskScheduler {
 public:
  explicit TaskScheduler(Host& host) : host_(host) {}
  void start(Component& owner, Task task);
  void kill(Component& owner);
  // Resumes the tasks whose wait ends at this slot; `kinds` are the waits this slot serves.
  void resume(std::initializer_list<TaskWait::Kind> kinds);
  std::size_t endOfFrameWaits() const { return endOfFrameWaits_; }
  void countWait(TaskWait::Kind kind) { if (kind == TaskWait::Kind::EndOfFrame) ++endOfFrameWaits_; }

 private:
  bool due(const TaskWait& wait, std::uint64_t slot, std::initializer_list<TaskWait::Kind> kinds) const;
  void run(Task::Handle handle);
  void bury();

  Host& host_;
  std::vector<Task> graveyard_;
  int depth_ = 0;                          // tasks running right now (a task may start another)
  std::size_t endOfFrameWaits_ = 0;        // tasks waiting for the end of the current frame
};

}  // namespace fc::host
