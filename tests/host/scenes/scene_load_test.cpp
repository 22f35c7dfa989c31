// Background scene loads with their hold, and the frame-start hand-over of background work.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <algorithm>

#include "host/loop/background.h"
#include "host/scenes/scene_file.h"
#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

class SceneLoadTest : public ::testing::Test {
 protected:
  SceneLoadTest() {
    t.writeScene("Menu", R"({"objects":[{"name":"menu"}]})");
    t.writeScene("Cards", R"({"objects":[{"name":"cards"}]})");
    t.loadScene("Menu");
  }
  testing::TestHost t;
};

TEST_F(SceneLoadTest, AHeldLoadStopsAtNinetyPercentAndTakesOverOnceReleased) {
  auto load = LoadSceneInBackground("Cards");
  ASSERT_TRUE(load);
  load->setHold(true);
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  t.step(5);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_TRUE(FindObject("menu"));
  load->setHold(false);
  t.step();
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_FALSE(FindObject("menu"));
  EXPECT_TRUE(FindObject("cards"));
}

TEST_F(SceneLoadTest, AnUnheldLoadTakesOverAtTheEndOfTheFrameAfterItStarted) {
  auto load = LoadSceneInBackground("Cards");
  t.step();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(ActiveSceneName(), "Cards");
}

TEST_F(SceneLoadTest, TestsCanHoldProgressAtAFraction) {
  t.host().scenes().holdProgressAt(0.45f);
  auto load = LoadSceneInBackground("Cards");
  t.step(10);
  EXPECT_FLOAT_EQ(load->progress(), 0.45f);
  EXPECT_FALSE(load->isDone());
  t.host().scenes().holdProgressAt(std::nullopt);
  t.step();
  EXPECT_TRUE(load->isDone());
}

// A room's work for the scene to come (the recogniser builds its cards) runs behind the loading
// screen: the step goes on while it runs, and the scene takes over, released or not, only once
// it is done. A scene the room has nothing for takes over as before.
TEST_F(SceneLoadTest, ARoomsWorkForTheSceneToComeHoldsItsTakeOverWhileFramesGoOn) {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::vector<std::string> handedOver;
  t.host().scenes().addLoadWork([&](const host::SceneDesc& scene) -> host::SceneLoadJob {
    if (scene.name != "Cards") return {};
    auto work = [&] {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
    };
    return {work, [&, name = scene.name] { handedOver.push_back(name); }};
  });
  auto load = LoadSceneInBackground("Cards");
  t.step();  // parsed and handed over: the room's work starts
  for (int frame = 0; frame < 30; ++frame) t.host().step();
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  EXPECT_TRUE(FindObject("menu"));
  EXPECT_TRUE(handedOver.empty());
  {
    const std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  t.step();  // the runner waits for the work due, then the scene takes over at the frame's end
  EXPECT_TRUE(load->isDone());
  EXPECT_TRUE(FindObject("cards"));
  EXPECT_EQ(handedOver, std::vector<std::string>{"Cards"});

  auto back = LoadSceneInBackground("Menu");
  t.step();
  EXPECT_TRUE(back->isDone());
  EXPECT_EQ(handedOver.size(), 1u);
}

TEST(PacedSceneLoad, ProgressClimbsWithTheLoadTimeAndTheSceneTakesOverAtItsEnd) {
  testing::TestHost t;
  t.config().loadSeconds = 1;
  t.writeScene("Menu", R"({"objects":[{"name":"menu"}]})");
  t.writeScene("Cards", R"({"objects":[{"name":"cards"}]})");
  t.loadScene("Menu");
  auto load = LoadSceneInBackground("Cards");
  std::vector<float> seen;
  for (int frame = 0; frame < 70 && !load->isDone(); ++frame) {
    t.step();
    seen.push_back(load->progress());
  }
  ASSERT_TRUE(load->isDone());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_NEAR(seen[29], 0.45f, 0.02f) << "half the load time, half the way to 90%";
  EXPECT_EQ(seen.size(), 60u) << "takes over once the load time has passed";
}

TEST_F(SceneLoadTest, AButtonBindingToAnOperationThatDoesNotExistFailsTheSceneAtLoad) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("component": "MenuLoad", "operation": "Lodaing")", "MenuLoad has no operation 'Lodaing'"},
      {R"("component": "NoSuchThing", "operation": "Loading")", "unknown component type 'NoSuchThing'"},
  };
  for (const auto& [binding, said] : cases) {
    SCOPED_TRACE(binding);
    t.writeScene("Bad", std::string(R"({"objects":[{"name":"b", "components":[{"type":"Button",
        "onClick":[{"object":"b", )") +
                            binding + "}]}]}]}");
    try {
      t.loadScene("Bad");
      ADD_FAILURE() << "loaded";
    } catch (const host::SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("scene Bad", 0), 0u) << e.what();
    }
  }
}

TEST_F(SceneLoadTest, AnUnknownSceneStartsNoLoad) {
  EXPECT_FALSE(LoadSceneInBackground("Nowhere"));
  EXPECT_FALSE(LoadSceneInBackground("../Menu"));
  EXPECT_TRUE(t.log().back().error);
}

// The step itself never waits: only the runner's wait before it makes unfinished work due in time.
TEST(BackgroundWork, AStepWaitsForNothingAndTheRunnersWaitHandsOverInTime) {
  testing::TestHost t;
  host::Host& host = t.host();
  std::vector<std::uint64_t> handedOver;
  auto slow = [&] {
    return std::make_shared<host::ThreadJob>([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); },
                                             [&] { handedOver.push_back(host.frame()); });
  };
  host.background().add(slow(), host.frame());
  const auto before = std::chrono::steady_clock::now();
  host.step();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
  EXPECT_TRUE(handedOver.empty());
  t.step(2);  // the first waits for it: handed over at its start
  EXPECT_EQ(handedOver, (std::vector<std::uint64_t>{2}));
  host.background().add(slow(), host.frame());
  t.step();
  EXPECT_EQ(handedOver, (std::vector<std::uint64_t>{2, 4}));
}

// The limit leaves a busy machine room for the quick job; the late one is held until the test
// lets it go, so it is late however the machine runs, and a frame that waited for it would take
// the job's five seconds instead of the limit.
TEST(BackgroundWork, WorkIsHandedOverAtTheNextFrameStartAndLateWorkWhenItFinishes) {
  testing::TestHost t;
  t.config().waitLimitSeconds = 0.3;
  host::Host& host = t.host();
  std::vector<std::uint64_t> handedOver;
  auto handOver = [&] { handedOver.push_back(host.frame()); };
  host.background().add(
      std::make_shared<host::ThreadJob>([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, handOver),
      host.frame());  // slower than a frame, inside the limit
  t.step();
  EXPECT_EQ(handedOver, (std::vector<std::uint64_t>{1}));

  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  host.background().add(std::make_shared<host::ThreadJob>(
                            [&] {
                              std::unique_lock lock(mutex);
                              changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
                            },
                            handOver),
                        host.frame());  // beyond the limit: the frame does not wait for it
  const auto before = std::chrono::steady_clock::now();
  t.step();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_EQ(handedOver.size(), 1u);
  {
    const std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  while (handedOver.size() < 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.step();
  }
  EXPECT_GT(handedOver[1], 2u);
}

}  // namespace
}  // namespace fc
