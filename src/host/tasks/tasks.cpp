// Stepwise tasks (see tasks.h).
#include "host/tasks/tasks.h"

#include <algorithm>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/world/world.h"

namespace fc::host {
namespace {
constexpr unsigned bit(TaskWait::Kind k) { return 1u << static_cast<unsigned>(k); }
constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
Task NeverRun() { co_return; }
}  // namespace

TaskScheduler::TaskScheduler(Host& host) : host_(host), gone_(NeverRun()) {}

void TaskScheduler::start(Component& owner, Task task) {
  if (task.done()) return;
  if (!ComponentAccess::shown(owner)) {
    host_.log().error("task not started: " + owner.gameObject().name() + " is not shown");
    return;
  }
  std::size_t& rank = ComponentAccess::taskSlot(owner);
  if (rank == kUnlisted) rank = nextRank_++;
  Task::Handle handle = task.handle();
  ComponentAccess::tasks(owner).push_back(std::move(task));
  list({handle, &owner, rank});
  run(handle);
  auto& after = ComponentAccess::tasks(owner);
  auto it = std::find_if(after.begin(), after.end(), [handle](const Task& t) { return t.handle() == handle; });
  if (it != after.end() && it->done()) {
    unlist(owner, handle);
    after.erase(it);
  }
  bury();
}

void TaskScheduler::kill(Component& owner) {
  auto& tasks = ComponentAccess::tasks(owner);
  if (tasks.empty()) return;
  unlist(owner, {});
  for (auto& t : tasks) graveyard_.push_back(std::move(t));
  buried_ = true;
  tasks.clear();
  bury();
}

void TaskScheduler::clearGraveyard() {
  buried_ = false;
  graveyard_.clear();
}

void TaskScheduler::forget(Component& owner) {
  kill(owner);
  ComponentAccess::taskSlot(owner) = kUnlisted;
}

void TaskScheduler::list(Entry entry) {
  if (walking_) return starting_.push_back(entry);
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.rank,
                             [](std::size_t rank, const Entry& e) { return rank < e.rank; });
  entries_.insert(at, entry);
}

void TaskScheduler::unlist(Component& owner, Task::Handle handle) {
  const std::size_t rank = ComponentAccess::taskSlot(owner);
  const Task::Handle gone = gone_.handle();
  auto matches = [handle, gone](const Entry& e) { return e.handle != gone && (!handle || e.handle == handle); };
  auto first = std::lower_bound(entries_.begin(), entries_.end(), rank,
                                [](const Entry& e, std::size_t r) { return e.rank < r; });
  for (auto it = first; it != entries_.end() && it->rank == rank; ++it)
    if (matches(*it)) it->handle = gone, ++deadEntries_;
  for (auto& e : starting_)
    if (e.rank == rank && matches(e)) e.handle = gone;
}

void TaskScheduler::tidy() {
  for (const Entry& e : std::exchange(starting_, {}))
    if (e.handle != gone_.handle()) list(e);
  if (deadEntries_ < 64 || deadEntries_ * 2 < entries_.size()) return;
  std::erase_if(entries_, [gone = gone_.handle()](const Entry& e) { return e.handle == gone; });
  deadEntries_ = 0;
}

// Runs a step of the task and tells whether the task ended. A wait the step begins, begins at
// `slot`, written before the step; a wait for the next frame, the common one, then needs nothing
// more from the host.
bool TaskScheduler::step(Task::Handle handle, std::uint64_t slot) {
  TaskWait& wait = handle.promise().wait;
  wait.slot = slot;
  handle.resume();
  if (wait.kind == TaskWait::Kind::NextFrame) return false;
  if (wait.kind == TaskWait::Kind::None) return true;
  noteWait(wait);
  return false;
}

void TaskScheduler::noteWait(TaskWait& wait) {
  begun_[index(wait.kind)] = true;
  if (wait.kind == TaskWait::Kind::Seconds) wait.due += host_.time();
}

void TaskScheduler::run(Task::Handle handle) {
  ++depth_;
  step(handle, host_.slot());
  --depth_;
}

void TaskScheduler::resumeNextFrame() {
  resume<bit(TaskWait::Kind::NextFrame) | bit(TaskWait::Kind::Seconds) | bit(TaskWait::Kind::Condition)>();
}

void TaskScheduler::resumeEndOfFrame() {
  if (!begun_[index(TaskWait::Kind::EndOfFrame)]) return host_.nextSlot(), void();
  begun_[index(TaskWait::Kind::EndOfFrame)] = false;
  resume<bit(TaskWait::Kind::EndOfFrame)>();
}

void TaskScheduler::resumePhysicsStep() {
  if (!begun_[index(TaskWait::Kind::PhysicsStep)]) return host_.nextSlot(), void();
  begun_[index(TaskWait::Kind::PhysicsStep)] = false;
  resume<bit(TaskWait::Kind::PhysicsStep)>();
}

// Whether `wait`, of a kind the slot resumes, is over. Waits for a later frame that began in this
// one (at or after its start slot) go on until the next.
template <unsigned Kinds>
bool TaskScheduler::due(const TaskWait& wait, const SlotTime& at) {
  const TaskWait::Kind kind = wait.kind;
  // (Next-frame waits that are due the walk resumes without asking: those here are not.)
  if (kind == TaskWait::Kind::NextFrame)
    return (Kinds & bit(kind)) != 0 && wait.slot < at.frameStart;
  if ((bit(kind) & Kinds) == 0) return false;
  if (kind == TaskWait::Kind::EndOfFrame || kind == TaskWait::Kind::PhysicsStep) return wait.slot < at.slot;
  if (wait.slot >= at.frameStart) return false;
  if (kind == TaskWait::Kind::Seconds) return at.now >= wait.due;
  return *wait.ready && (*wait.ready)();  // Condition
}

template <unsigned Kinds>
void TaskScheduler::resume() {
  const SlotTime at{host_.nextSlot(), host_.frameStartSlot(), host_.time() + 1e-9};
  // New tasks wait in starting_ until the walk ends, so the list stays where it is meanwhile.
  walking_ = true;
  for (Entry *entry = entries_.data(), *end = entry + entries_.size(); entry != end; ++entry) {
    Task::Handle h = entry->handle;
    TaskWait& wait = h.promise().wait;
    // Most tasks wait for the next frame and wait for the one after once resumed: that path asks
    // nothing more of the host than these reads.
    const bool nextFrameDue = (Kinds & bit(TaskWait::Kind::NextFrame)) != 0 &&
                              (wait.kind == TaskWait::Kind::NextFrame) & (wait.slot < at.frameStart);
    // A condition is its owner's code, checked here, and may stop this very task.
    if (!nextFrameDue && (!due<Kinds>(wait, at) || entry->handle != h)) continue;
    wait.slot = at.slot;
    h.resume();
    if ((wait.kind != TaskWait::Kind::NextFrame) | buried_) [[unlikely]]
      afterStep(*entry, h);
  }
  walking_ = false;
  bury();  // what a condition killed while it was checked
  tidy();
}

// A step in a walk began a wait other than the next frame's, ended its task, or killed tasks.
// (Killed ones are in the graveyard, their entries gone already.)
void TaskScheduler::afterStep(Entry& entry, Task::Handle h) {
  TaskWait& wait = h.promise().wait;
  if (wait.kind == TaskWait::Kind::None) {
    if (entry.handle == h) ended(entry);
  } else if (wait.kind != TaskWait::Kind::NextFrame) {
    noteWait(wait);
  }
  if (buried_) clearGraveyard();
}

void TaskScheduler::ended(Entry& entry) {
  const Task::Handle h = entry.handle;
  entry.handle = gone_.handle();
  ++deadEntries_;
  std::erase_if(ComponentAccess::tasks(*entry.owner), [h](const Task& t) { return t.handle() == h; });
}

}  // namespace fc::host
