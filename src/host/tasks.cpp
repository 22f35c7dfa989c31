// Stepwise tasks (see tasks.h).
#include "host/tasks.h"

#include <algorithm>

#include "host/host.h"
#include "host/log.h"
#include "host/world.h"

namespace fc::host {

// Runs the task up to its first wait before returning. If the owner is not active in the
// hierarchy, the task is dropped without running at all.
void TaskScheduler::start(Component& owner, Task task) {
  if (task.done()) return;
  if (!host_.world().activeInHierarchy(owner.gameObject())) {
    host_.log().error("task not started: " + owner.gameObject().name() + " is not shown");
    return;
  }
  Task::Handle handle = task.handle();
  auto& tasks = ComponentAccess::tasks(owner);
  // Stored before it runs, so that a kill of the owner from inside the task finds it.
  tasks.push_back(std::move(task));
  run(handle);
  // The task may have started or killed others, so its place in the list is looked up again by
  // handle; not finding it means it was killed.
  auto& after = ComponentAccess::tasks(owner);
  auto it = std::find_if(after.begin(), after.end(), [handle](const Task& t) { return t.handle() == handle; });
  if (it != after.end() && it->done()) after.erase(it);
  bury();
}

void TaskScheduler::kill(Component& owner) {
  auto& tasks = ComponentAccess::tasks(owner);
  // A task may kill its own owner, and destroying a coroutine that is still running is undefined,
  // so the frames are parked here until bury() finds no task running.
  for (auto& t : tasks) graveyard_.push_back(std::move(t));
  tasks.clear();
  bury();
}

void TaskScheduler::bury() {
  if (depth_ == 0) graveyard_.clear();
}

void TaskScheduler::run(Task::Handle handle) {
  ++depth_;
  handle.resume();
  --depth_;
  // Reading the promise is valid even after the task was killed: its frame stays in the graveyard
  // until the caller's bury().
  if (auto failure = std::exchange(handle.promise().failure, nullptr)) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      host_.log().error(std::string("task failed: ") + e.what());
    } catch (...) {
      host_.log().error("task failed");
    }
  }
}

bool TaskScheduler::due(const TaskWait& wait, std::uint64_t slot, std::initializer_list<TaskWait::Kind> kinds) const {
  if (std::find(kinds.begin(), kinds.end(), wait.kind) == kinds.end()) return false;
  switch (wait.kind) {
    // The strict comparison makes a wait begun in frame 10 end in frame 11 at the earliest.
    case TaskWait::Kind::NextFrame: return wait.frame < host_.frame();
    case TaskWait::Kind::EndOfFrame:
    case TaskWait::Kind::PhysicsStep: return wait.slot < slot;
    case TaskWait::Kind::Seconds: return wait.frame < host_.frame() && host_.time() + 1e-9 >= wait.due;
    case TaskWait::Kind::Condition: return wait.frame < host_.frame() && wait.ready && wait.ready();
    case TaskWait::Kind::None: return false;
  }
  return false;
}

void TaskScheduler::resume(std::initializer_list<TaskWait::Kind> kinds) {
  std::uint64_t slot = host_.nextSlot();
  // Reset before any task runs, so waits counted during this slot are kept for the next one.
  if (std::find(kinds.begin(), kinds.end(), TaskWait::Kind::EndOfFrame) != kinds.end()) endOfFrameWaits_ = 0;
  auto& components = host_.world().components();
  // Components added while tasks run are not visited in this pass.
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (!c || ComponentAccess::tasks(*c).empty()) continue;
    bool finished = false;
    for (std::size_t t = 0; t < ComponentAccess::tasks(*c).size(); ++t) {
      Task::Handle h = ComponentAccess::tasks(*c)[t].handle();
      if (h.done() || !due(h.promise().wait, slot, kinds)) continue;
      h.promise().wait = {};
      run(h);
      const auto& now = ComponentAccess::tasks(*c);  // a killed task is in the graveyard now
      finished = finished || (t < now.size() && now[t].handle() == h && h.done());
    }
    // Erased only after the loop, so that the index `t` does not shift under it.
    if (finished) std::erase_if(ComponentAccess::tasks(*c), [](const Task& t) { return t.done(); });
    bury();
  }
}

}  // namespace fc::host
