// Stepwise tasks: where each wait resumes in the frame order, and how killing releases them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>

#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

class Owner : public Component {};

// Sets a flag when destroyed, as a request or a file handle would release itself.
struct Guard {
  bool* released;
  ~Guard() { *released = true; }
};

// A task's mark, and what its steps found.
struct Marked {
  GameObject object;
  std::uint64_t mark = 0;
  int steps = 0;
  bool whole = true;
};

// Counts its steps: a frame of one cache line, with nothing in it but the pointer to `marked`.
Task CountSteps(Marked* marked) {
  for (;;) {
    co_await NextFrame{};
    ++marked->steps;
  }
}

// Fills a local block of `Words` words with its mark and checks, at every step, that the block is
// whole: tasks whose frames overlapped would write over each other's.
template <std::size_t Words>
Task KeepMark(Marked* marked) {
  std::array<std::uint64_t, Words> block;
  block.fill(marked->mark);
  for (;;) {
    co_await NextFrame{};
    ++marked->steps;
    if (!std::all_of(block.begin(), block.end(), [marked](std::uint64_t w) { return w == marked->mark; }))
      marked->whole = false;
  }
}

class TaskTest : public ::testing::Test {
 public:
  TaskTest() {
    RegisterComponent<Owner>("Owner");
    t.host();
    object = CreateObject("owner");
    owner = object.addComponent<Owner>();
  }
  testing::TestHost t;
  GameObject object;
  Owner* owner = nullptr;
  std::vector<std::string> trace;
  void mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(FrameCount())); }
};

TEST_F(TaskTest, TheFirstStepRunsInsideStartAndEachWaitResumesAtItsFrame) {
  owner->StartTask([](TaskTest* self) -> Task {
    self->mark("start");
    co_await NextFrame{};
    self->mark("next");
    co_await EndOfFrame{};
    self->mark("end");
    co_await WaitSeconds(0.5);
    self->mark("seconds");
    auto frame40 = [] { return FrameCount() >= 40; };
    co_await WaitUntil(frame40);
    self->mark("until");
  }(this));
  EXPECT_EQ(trace, (std::vector<std::string>{"start@0"}));
  t.step(45);
  // 0.5 s after frame 1 is frame 31 at 60 frames a second.
  EXPECT_EQ(trace, (std::vector<std::string>{"start@0", "next@1", "end@1", "seconds@31", "until@40"}));
  EXPECT_EQ(owner->runningTasks(), 0u);
}

TEST_F(TaskTest, EndOfFrameAwaitedAtTheEndOfAFrameResumesInTheNextOne) {
  owner->StartTask([](TaskTest* self) -> Task {
    co_await EndOfFrame{};
    self->mark("a");
    co_await EndOfFrame{};
    self->mark("b");
  }(this));
  t.step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a@1", "b@2"}));
}

TEST_F(TaskTest, PhysicsStepsComeEveryFiftiethOfASecond) {
  owner->StartTask([](TaskTest* self) -> Task {
    for (int i = 0; i < 3; ++i) {
      co_await NextPhysicsStep{};
      self->mark("step");
    }
  }(this));
  t.step(4);  // at 60 fps steps fall due at 0.02, 0.04, 0.06 s: frames 2, 3, 4
  EXPECT_EQ(trace, (std::vector<std::string>{"step@2", "step@3", "step@4"}));
}

TEST_F(TaskTest, HidingOrDestroyingTheOwnerKillsItsTasksAndRunsTheirDestructors) {
  for (bool destroy : {false, true}) {
    bool released = false, resumed = false;
    GameObject o = CreateObject("o");
    auto* c = o.addComponent<Owner>();
    c->StartTask([](bool* released, bool* resumed) -> Task {
      Guard guard{released};
      co_await WaitSeconds(10);
      *resumed = true;
    }(&released, &resumed));
    t.step();
    if (destroy)
      Destroy(o);
    else
      o.setActive(false);
    t.step();
    EXPECT_TRUE(released) << (destroy ? "destroy" : "hide");
    if (!destroy) {
      EXPECT_EQ(c->runningTasks(), 0u);
      o.setActive(true);
      t.step(700);
    }
    EXPECT_FALSE(resumed);
  }
}

TEST_F(TaskTest, ATaskThatHidesItsOwnObjectEndsCleanly) {
  bool released = false, after = false;
  owner->StartTask([](GameObject self, bool* released, bool* after) -> Task {
    Guard guard{released};
    co_await NextFrame{};
    self.setActive(false);
    co_await NextFrame{};
    *after = true;
  }(object, &released, &after));
  t.step(3);
  EXPECT_TRUE(released);
  EXPECT_FALSE(after);
}

// A condition is the owner's code, run while the host checks the wait: one that stops its own
// task, then holds, leaves that task dead, never resumed.
TEST_F(TaskTest, AConditionThatStopsItsOwnTaskLeavesItUnresumed) {
  bool released = false, resumed = false;
  Owner* stopping = owner;
  const std::function<bool()> stopThenHold = [stopping] {
    stopping->StopAllTasks();
    return true;
  };
  owner->StartTask([](const std::function<bool()>& condition, bool* released, bool* resumed) -> Task {
    Guard guard{released};
    co_await WaitUntil(condition);
    *resumed = true;
  }(stopThenHold, &released, &resumed));
  t.step(2);
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(released);
  EXPECT_EQ(owner->runningTasks(), 0u);
}

TEST_F(TaskTest, ATaskOnAHiddenObjectDoesNotStart) {
  object.setActive(false);
  bool ran = false;
  owner->StartTask([](bool* ran) -> Task {
    *ran = true;
    co_return;
  }(&ran));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(t.host().log().lines().back().error);
}

TEST_F(TaskTest, TasksOfEverySizeKeepTheirFramesWhileOthersEndAndNewOnesTakeTheFreedOnes) {
  std::deque<Marked> tasks;  // stays put while it grows: the tasks point into it
  auto startSome = [&] {
    for (int i = 0; i < 40; ++i) {
      Marked& marked = tasks.emplace_back();
      marked.object = CreateObject("marked");
      marked.mark = 0x9e3779b97f4a7c15ull * tasks.size();
      auto* c = marked.object.addComponent<Owner>();
      // Frames of one cache line, two, four, and one larger than the pool's.
      if (i % 4 == 0) c->StartTask(CountSteps(&marked));
      if (i % 4 == 1) c->StartTask(KeepMark<1>(&marked));
      if (i % 4 == 2) c->StartTask(KeepMark<16>(&marked));
      if (i % 4 == 3) c->StartTask(KeepMark<100>(&marked));
    }
  };
  startSome();
  t.step(2);
  for (std::size_t i = 0; i < tasks.size(); i += 2) Destroy(tasks[i].object);
  t.step();
  startSome();
  t.step(3);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const bool firstLot = i < 40;
    if (firstLot && i % 2 == 0) continue;  // destroyed in frame 3
    EXPECT_TRUE(tasks[i].whole) << "task " << i;
    EXPECT_EQ(tasks[i].steps, firstLot ? 6 : 3) << "task " << i;
  }
}

}  // namespace
}  // namespace fc
