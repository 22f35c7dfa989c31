// Waits that begin inside a frame, after its start: each is over from the next frame on, never in
// the frame it began; and a task started and killed inside one walk of the tasks is never resumed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Starts its task in its every-frame moment of frame 2, the slot before the tasks' own.
class StartsInFrame : public Component {
 public:
  std::function<Task()> make;
  void OnFrame() override {
    if (FrameCount() == 2) StartTask(make());
  }
};

class Owner : public Component {};

struct WaitCase {
  const char* name;
  std::function<Task(std::uint64_t*)> task;  // notes the frame it goes on in
};

Task AfterNextFrame(std::uint64_t* resumed) {
  co_await NextFrame{};
  *resumed = FrameCount();
}
Task AfterNoSeconds(std::uint64_t* resumed) {
  co_await WaitSeconds(0);
  *resumed = FrameCount();
}
Task AfterATrueCondition(std::uint64_t* resumed) {
  auto always = [] { return true; };
  co_await WaitUntil(always);
  *resumed = FrameCount();
}

TEST(TaskWaits, AWaitBegunAfterTheFrameStartIsOverFromTheNextFrameOn) {
  const WaitCase cases[] = {
      {"the next frame", AfterNextFrame}, {"no seconds", AfterNoSeconds}, {"a true condition", AfterATrueCondition}};
  RegisterComponent<StartsInFrame>("StartsInFrame");
  for (const WaitCase& c : cases) {
    testing::TestHost t;
    t.host();
    std::uint64_t resumed = 0;
    CreateObject("starter").addComponent<StartsInFrame>()->make = [&] { return c.task(&resumed); };
    t.step(4);
    EXPECT_EQ(resumed, 3u) << c.name << ", begun in frame 2";
  }
}

int g_victimSteps = 0;

Task Victim() {
  co_await NextFrame{};
  ++g_victimSteps;
}

// Resumed in the walk of the next-frame tasks, it starts a task on `other` and kills it at once.
Task StartsAndKills(Owner* other) {
  co_await NextFrame{};
  other->StartTask(Victim());
  other->StopAllTasks();
}

TEST(TaskWaits, ATaskStartedAndKilledInOneWalkIsNeverResumed) {
  RegisterComponent<Owner>("WaitingOwner");
  testing::TestHost t;
  t.host();
  Owner* killer = CreateObject("killer").addComponent<Owner>();
  Owner* other = CreateObject("other").addComponent<Owner>();
  g_victimSteps = 0;
  killer->StartTask(StartsAndKills(other));
  t.step(4);
  EXPECT_EQ(g_victimSteps, 0) << "the killed task's freed frame was resumed";
  EXPECT_EQ(other->runningTasks(), 0u);
}

}  // namespace
}  // namespace fc
