// Stepwise tasks: where each wait resumes in the frame order, and how killing releases them.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Tasks are started on a component, and this one adds nothing of its own, so what happens to them
// comes from the engine alone.
class Owner : public Component {};

// Sets a flag when destroyed, as a request or a file handle would release itself.
struct Guard {
  // Points to a flag outside the task, since the guard itself is gone with the task's frame when
  // the test looks.
  bool* released;
  ~Guard() { *released = true; }
};

class TaskTest : public ::testing::Test {
 public:
  TaskTest() {
    RegisterComponent<Owner>("Owner");
    // Called for its effect alone, ahead of CreateObject, which is given no host.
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
  // The lambda captures nothing and takes self as a parameter: parameters are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the end of this
  // statement, before the first resume.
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
    // Awaited while frame 1 is ending; resuming within that same pass would give b@1.
    co_await EndOfFrame{};
    self->mark("b");
  }(this));
  t.step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"a@1", "b@2"}));
}

TEST_F(TaskTest, PhysicsStepsComeEveryFiftiethOfASecond) {
  owner->StartTask([](TaskTest* self) -> Task {
    // A step runs in the first frame at or after its due time: 0.02 s is 1.2 frames, so frame 2,
    // and 0.06 s is 3.6, so frame 4.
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
      // Ten seconds are 600 frames, so the task is still waiting when its owner goes.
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
      // Longer than the 600 frames of the wait, so a task merely paused by hiding would resume
      // here.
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
    // The task is running at this point, and a coroutine may only be destroyed while suspended, so
    // its release has to wait for the next co_await.
    self.setActive(false);
    co_await NextFrame{};
    *after = true;
  }(object, &released, &after));
  t.step(3);
  EXPECT_TRUE(released);
  EXPECT_FALSE(after);
}

TEST_F(TaskTest, ATaskOnAHiddenObjectDoesNotStart) {
  object.setActive(false);
  bool ran = false;
  owner->StartTask([](bool* ran) -> Task {
    *ran = true;
    // Makes the lambda a coroutine; without it there would be no Task to return.
    co_return;
  }(&ran));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(t.host().log().lines().back().error);
}

}  // namespace
}  // namespace fc
