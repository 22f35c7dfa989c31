#pragma once
// Stepwise tasks: each component owns its tasks; the scheduler resumes them at the frame order's
// slots, polling the owners in the order they first started a task, so no callback can ever
// resume a destroyed frame. Killing a task destroys its frame (its locals' destructors run) once
// it is suspended.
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
  void forget(Component& owner);           // the owner is being destroyed

  // The slots: each resumes the tasks whose wait ends there.
  void resumeNextFrame();                  // next frame, seconds, background work
  void resumeEndOfFrame();
  void resumePhysicsStep();
  bool anyWaitsForEndOfFrame() const { return begun_[index(TaskWait::Kind::EndOfFrame)] > 0; }
  void noteWait(TaskWait::Kind kind) { ++begun_[index(kind)]; }

 private:
  static constexpr std::size_t index(TaskWait::Kind k) { return static_cast<std::size_t>(k); }
  bool due(const TaskWait& wait, std::uint64_t slot) const;
  void resume(unsigned kinds);
  void run(Task::Handle handle);
  void bury();

  Host& host_;
  std::vector<Component*> owners_;         // components that have started tasks; null when gone
  std::vector<Task> graveyard_;
  int depth_ = 0;                          // tasks running right now (a task may start another)
  std::size_t begun_[6] = {};              // waits begun since their kind's slot last ran
};

}  // namespace fc::host
