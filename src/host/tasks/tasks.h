#pragma once
// Stepwise tasks: each component owns its tasks; the scheduler resumes them at the frame order's
// slots, polling the owners in the order they first started a task (one owner's in the order they
// were started), so no callback can ever resume a destroyed frame. Killing a task destroys its
// frame (its locals' destructors run) once it is suspended. The scheduler keeps one flat list of
// the running tasks in that order, so a slot walks it without chasing each owner's own list.
#include <cstddef>
#include <vector>

#include "platform/engine.h"

namespace fc::host {

class Host;

class TaskScheduler {
 public:
  explicit TaskScheduler(Host& host);
  void start(Component& owner, Task task);
  void kill(Component& owner);
  void forget(Component& owner);  // the owner is being destroyed

  // The slots: each resumes the tasks whose wait ends there.
  void resumeNextFrame();  // next frame, seconds, background work
  void resumeEndOfFrame();
  void resumePhysicsStep();
  bool anyWaitsForEndOfFrame() const { return begun_[index(TaskWait::Kind::EndOfFrame)]; }

 private:
  // A running task: its handle (gone_'s once it ended or was killed), its owner and the owner's rank.
  struct Entry {
    Task::Handle handle;
    Component* owner;
    std::size_t rank;
  };
  static constexpr std::size_t index(TaskWait::Kind k) { return static_cast<std::size_t>(k); }
  struct SlotTime {
    std::uint64_t slot;        // this slot's number
    std::uint64_t frameStart;  // the slot number this frame began with
    double now;                // the virtual time, with a margin for rounding
  };
  template <unsigned Kinds>
  static bool due(const TaskWait& wait, const SlotTime& at);
  template <unsigned Kinds>
  void resume();
  void ended(Entry& entry);  // its task returned in this slot's step
  void afterStep(Entry& entry, Task::Handle h);
  void run(Task::Handle handle);
  bool step(Task::Handle handle, std::uint64_t slot);
  void noteWait(TaskWait& wait);
  void list(Entry entry);
  void unlist(Component& owner, Task::Handle handle);  // null handle: all of the owner's
  void tidy();
  void clearGraveyard();
  void bury() {
    if (depth_ == 0 && !walking_ && buried_) clearGraveyard();
  }

  Host& host_;
  // A task that never runs, its wait none: a gone task's entry points at it, so a walk skips it
  // by the wait it reads anyway.
  Task gone_;
  std::vector<Entry> entries_;   // by rank, then in start order
  std::vector<Entry> starting_;  // started while a slot walks the list; joins after it
  std::size_t nextRank_ = 0;
  std::size_t deadEntries_ = 0;
  bool walking_ = false;
  std::vector<Task> graveyard_;
  bool buried_ = false;  // the graveyard holds tasks: one flag for the walk to read after each step
  int depth_ = 0;        // first steps running right now, inside start() (a task may start another)
  // A wait of the kind began since its slot last ran (noted for all kinds but the next frame's).
  bool begun_[6] = {};
};

}  // namespace fc::host
