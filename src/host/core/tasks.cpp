// Stepwise tasks (see tasks.h).
#include "host/core/tasks.h"

#include <algorithm>

#include "host/core/host.h"
#include "host/core/log.h"
#include "host/core/world.h"

namespace fc::host {
namespace {
constexpr unsigned bit(TaskWait::Kind k) { return 1u << static_cast<unsigned>(k); }
constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
}  // namespace

void TaskScheduler::start(Component& owner, Task task) {
  if (task.done()) return;
  if (!ComponentAccess::shown(owner)) {
    host_.log().error("task not started: " + owner.gameObject().name() + " is not shown");
    return;
  }
  if (ComponentAccess::taskSlot(owner) == kUnlisted) {
    ComponentAccess::taskSlot(owner) = owners_.size();
    owners_.push_back(&owner);
  }
  Task::Handle handle = task.handle();
  ComponentAccess::tasks(owner).push_back(std::move(task));
  run(handle);
  auto& after = ComponentAccess::tasks(owner);
  auto it = std::find_if(after.begin(), after.end(), [handle](const Task& t) { return t.handle() == handle; });
  if (it != after.end() && it->done()) after.erase(it);
  bury();
}

void TaskScheduler::kill(Component& owner) {
  auto& tasks = ComponentAccess::tasks(owner);
  if (tasks.empty()) return;
  for (auto& t : tasks) graveyard_.push_back(std::move(t));
  tasks.clear();
  bury();
}

void TaskScheduler::forget(Component& owner) {
  kill(owner);
  std::size_t& slot = ComponentAccess::taskSlot(owner);
  if (slot != kUnlisted) owners_[slot] = nullptr;
  slot = kUnlisted;
}

void TaskScheduler::bury() {
  if (depth_ == 0) graveyard_.clear();
}

void TaskScheduler::run(Task::Handle handle) {
  ++depth_;
  handle.resume();
  --depth_;
  if (!handle.promise().failure) return;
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

bool TaskScheduler::due(const TaskWait& wait, std::uint64_t slot) const {
  switch (wait.kind) {
    case TaskWait::Kind::NextFrame: return wait.frame < host_.frame();
    case TaskWait::Kind::EndOfFrame:
    case TaskWait::Kind::PhysicsStep: return wait.slot < slot;
    case TaskWait::Kind::Seconds: return wait.frame < host_.frame() && host_.time() + 1e-9 >= wait.due;
    case TaskWait::Kind::Condition: return wait.frame < host_.frame() && wait.ready && wait.ready();
    case TaskWait::Kind::None: return false;
  }
  return false;
}

void TaskScheduler::resumeNextFrame() {
  resume(bit(TaskWait::Kind::NextFrame) | bit(TaskWait::Kind::Seconds) | bit(TaskWait::Kind::Condition));
}

void TaskScheduler::resumeEndOfFrame() {
  if (begun_[index(TaskWait::Kind::EndOfFrame)] == 0) return host_.nextSlot(), void();
  begun_[index(TaskWait::Kind::EndOfFrame)] = 0;
  resume(bit(TaskWait::Kind::EndOfFrame));
}

void TaskScheduler::resumePhysicsStep() {
  if (begun_[index(TaskWait::Kind::PhysicsStep)] == 0) return host_.nextSlot(), void();
  begun_[index(TaskWait::Kind::PhysicsStep)] = 0;
  resume(bit(TaskWait::Kind::PhysicsStep));
}

void TaskScheduler::resume(unsigned kinds) {
  const std::uint64_t slot = host_.nextSlot();
  const std::size_t count = owners_.size();
  bool holes = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = owners_[i];
    if (!c) { holes = true; continue; }
    auto& tasks = ComponentAccess::tasks(*c);
    bool finished = false;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
      Task::Handle h = tasks[t].handle();
      TaskWait& wait = h.promise().wait;
      if ((bit(wait.kind) & kinds) == 0 || !due(wait, slot)) continue;
      wait.kind = TaskWait::Kind::None;
      if (wait.ready) wait.ready = nullptr;
      run(h);
      finished = finished || (t < tasks.size() && tasks[t].handle() == h && h.done());  // killed ones are in the graveyard
    }
    if (finished) std::erase_if(tasks, [](const Task& t) { return t.done(); });
    bury();
  }
  if (holes && depth_ == 0 && count == owners_.size()) {
    std::erase(owners_, nullptr);
    for (std::size_t i = 0; i < owners_.size(); ++i) ComponentAccess::taskSlot(*owners_[i]) = i;
  }
}

}  // namespace fc::host
