// The worker pool: work runs first come first served on a fixed set of workers, work withdrawn
// before it starts never runs, and an owner that settles waits for work already running.
#include "host/loop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace fc::host {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, OneWorkerRunsWorkInOrderAndWorkWithdrawnInTimeNeverRuns) {
  WorkerPool pool(0);  // asked for none: one all the same
  ASSERT_EQ(pool.size(), 1u);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::mutex mutex;
  std::vector<int> ran;
  auto note = [&](int n) {
    std::lock_guard lock(mutex);
    ran.push_back(n);
  };
  auto first = pool.run([&] {
    released.wait();
    note(1);
  });
  auto second = pool.run([&] { note(2); });
  auto third = pool.run([&] { note(3); });
  EXPECT_FALSE(first->waitFor(20ms)) << "the first holds the only worker";
  EXPECT_TRUE(second->withdraw());
  EXPECT_FALSE(first->withdraw()) << "started work cannot be withdrawn";
  release.set_value();
  third->wait();
  EXPECT_TRUE(first->done());
  EXPECT_FALSE(second->done());
  second->settle();  // withdrawn: nothing to wait for
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(WorkerPool, SettlingWaitsForRunningWorkAndThePoolRunsWhatIsQueuedBeforeItStops) {
  std::atomic<int> finished{0};
  std::shared_ptr<PoolWork> running;
  {
    WorkerPool pool(2);
    std::promise<void> started;
    running = pool.run([&] {
      started.set_value();
      std::this_thread::sleep_for(50ms);
      ++finished;
    });
    started.get_future().wait();
    running->settle();
    EXPECT_EQ(finished.load(), 1);
    for (int i = 0; i < 8; ++i) pool.run([&] { ++finished; });
  }
  EXPECT_EQ(finished.load(), 9);
}

}  // namespace
}  // namespace fc::host
