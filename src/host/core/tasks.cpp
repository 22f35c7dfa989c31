// Stepwise tasks (see tasks.h).
#include "host/core/tasks.h"

#include <algorithm>

#include "host/core/host.h"
#include "host/core/log.h"
#include "host/core/world.h"

namespace fc::host {
namespace {
// One bit for each kind lets a slot name several kinds in a single mask.
constexpr unsigned bit(TaskWait::Kind k) { return 1u << static_cast<unsigned>(k); }
constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
}  // namespace

// The first step runs right here, before start() returns; only later steps wait for a slot.
void TaskScheduler::start(Component& owner, Task task) {
  if (task.done()) return;
  if (!ComponentAccess::shown(owner)) {
    host_.log().error("task not started: " + owner.gameObject().name() + " is not shown");
    return;
  }
  std::size_t& rank = ComponentAccess::taskSlot(owner);
  // The rank is given once and outlives kill(), so a component that starts tasks again keeps its
  // place in the order.
  if (rank == kUnlisted) rank = nextRank_++;
  Task::Handle handle = task.handle();
  ComponentAccess::tasks(owner).push_back(std::move(task));
  // Listed before its first step, so that a kill() from within that step finds the entry.
  list({handle, &owner, rank});
  run(handle);
  auto& after = ComponentAccess::tasks(owner);
  // Searched for afresh, since the step may have started or killed tasks of this owner and so
  // moved or emptied the vector.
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
  // Moved aside rather than destroyed, because one of them may be the task that is running this
  // very call.
  for (auto& t : tasks) graveyard_.push_back(std::move(t));
  tasks.clear();
  bury();
}

void TaskScheduler::forget(Component& owner) {
  kill(owner);
  ComponentAccess::taskSlot(owner) = kUnlisted;
}

void TaskScheduler::list(Entry entry) {
  // An insertion during a walk would shift the entries under resume()'s index, so the entry waits
  // in starting_ until tidy().
  if (walking_) return starting_.push_back(entry);
  // Goes behind entries of equal rank: with ranks 0, 1, 1, 2 a new 1 is put at index 3, so an
  // owner's tasks keep their starting order.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.rank,
                             [](std::size_t rank, const Entry& e) { return rank < e.rank; });
  entries_.insert(at, entry);
}

// An empty handle matches all of the owner's entries. Entries are blanked, not erased, so indexes
// hold during a walk and the ranks stay sorted for the binary searches.
void TaskScheduler::unlist(Component& owner, Task::Handle handle) {
  const std::size_t rank = ComponentAccess::taskSlot(owner);
  auto matches = [handle](const Entry& e) { return e.handle && (!handle || e.handle == handle); };
  auto first = std::lower_bound(entries_.begin(), entries_.end(), rank,
                                [](const Entry& e, std::size_t r) { return e.rank < r; });
  for (auto it = first; it != entries_.end() && it->rank == rank; ++it)
    if (matches(*it)) it->handle = {}, ++deadEntries_;
  for (auto& e : starting_)
    if (e.rank == rank && matches(e)) e.handle = {};
}

void TaskScheduler::tidy() {
  // walking_ must be false by now, or list() would put the entries straight back into starting_.
  for (const Entry& e : std::exchange(starting_, {}))
    if (e.handle) list(e);
  // Compacts only when at least 64 entries are dead and they make up half the list: 64 dead of 128
  // are erased, 64 of 129 are left.
  if (deadEntries_ < 64 || deadEntries_ * 2 < entries_.size()) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
  deadEntries_ = 0;
}

void TaskScheduler::noteWait(TaskWait& wait, std::uint64_t slot) {
  begun_[index(wait.kind)] = true;
  wait.slot = slot;
  // Turns a length into a point in time: a wait of 2 seconds begun at 10 is due at 12. It must
  // therefore happen once per wait.
  if (wait.kind == TaskWait::Kind::Seconds) wait.due += host_.time();
}

void TaskScheduler::run(Task::Handle handle) {
  ++depth_;
  handle.resume();
  --depth_;
  afterStep(handle, host_.slot());
}

void TaskScheduler::afterStep(Task::Handle handle, std::uint64_t slot) {
  TaskWait& wait = handle.promise().wait;
  if (wait.kind != TaskWait::Kind::None) noteWait(wait, slot);  // the step began a new wait
}

void TaskScheduler::resumeNextFrame() {
  resume(bit(TaskWait::Kind::NextFrame) | bit(TaskWait::Kind::Seconds) | bit(TaskWait::Kind::Condition));
}

void TaskScheduler::resumeEndOfFrame() {
  // With no such wait begun the walk is skipped, but nextSlot() is still called, as resume() would
  // have done.
  if (!begun_[index(TaskWait::Kind::EndOfFrame)]) return host_.nextSlot(), void();
  // Cleared before the walk, so that a wait begun during it sets the flag again for the next slot.
  begun_[index(TaskWait::Kind::EndOfFrame)] = false;
  resume(bit(TaskWait::Kind::EndOfFrame));
}

void TaskScheduler::resumePhysicsStep() {
  if (!begun_[index(TaskWait::Kind::PhysicsStep)]) return host_.nextSlot(), void();
  begun_[index(TaskWait::Kind::PhysicsStep)] = false;
  resume(bit(TaskWait::Kind::PhysicsStep));
}

void TaskScheduler::resume(unsigned kinds) {
  const std::uint64_t slot = host_.nextSlot();
  const std::uint64_t frameStart = host_.frameStartSlot();  // waits begun before it began before this frame
  // The small margin keeps rounding in the summed time from delaying a wait by a frame.
  const double now = host_.time() + 1e-9;
  auto due = [&](const TaskWait& wait) {
    switch (wait.kind) {
      case TaskWait::Kind::NextFrame:
        return wait.slot < frameStart;
      case TaskWait::Kind::EndOfFrame:
      case TaskWait::Kind::PhysicsStep:
        // A wait begun in this walk carries this slot's number, so it is not ended by the same
        // walk.
        return wait.slot < slot;
      case TaskWait::Kind::Seconds:
        return wait.slot < frameStart && now >= wait.due;
      case TaskWait::Kind::Condition:
        // The condition is called last, so it is not polled in the frame its wait began.
        return wait.slot < frameStart && *wait.ready && (*wait.ready)();
      case TaskWait::Kind::None:
        return false;
    }
    return false;
  };
  walking_ = true;
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Task::Handle h = entries_[i].handle;
    // Blanked by an earlier step of this walk or before it.
    if (!h) continue;
    TaskWait& wait = h.promise().wait;
    if ((bit(wait.kind) & kinds) == 0 || !due(wait)) continue;
    // Reset before the step, so that afterStep() can tell a newly begun wait from the one that
    // just ended.
    wait.kind = TaskWait::Kind::None;
    // A slot never runs inside a step, so the depth is 0 here: plain stores keep each step from
    // waiting on the last one's count.
    depth_ = 1;
    h.resume();
    depth_ = 0;
    afterStep(h, slot);
    if (wait.kind == TaskWait::Kind::None && entries_[i].handle == h &&
        h.done()) {  // killed ones are in the graveyard already
      Component& owner = *entries_[i].owner;
      // Blanked before the task is erased below, which destroys the frame the handle points to.
      entries_[i].handle = {};
      ++deadEntries_;
      std::erase_if(ComponentAccess::tasks(owner), [h](const Task& t) { return t.handle() == h; });
    }
    // Done between steps, when no task of this walk is running.
    if (!graveyard_.empty()) graveyard_.clear();
  }
  walking_ = false;
  tidy();
}

}  // namespace fc::host
