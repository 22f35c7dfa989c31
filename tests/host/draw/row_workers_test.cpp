// The band threads: each band of a round runs once, whether rounds follow one another closely or
// the helpers have slept long between them; a round takes no more threads than asked; a caller
// never waits for another caller's round; and rasters draw on the threads given, starting none.
#include "host/draw/row_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "host/draw/raster.h"

namespace fc::host {
namespace {

// Rounds in quick succession and after pauses: every band of every round runs once, and the
// round has ended when run returns.
TEST(RowWorkers, EveryBandRunsOnceWhetherHelpersAreAwakeOrAsleep) {
  for (int threads : {1, 2, 4}) {
    RowWorkers workers(threads);
    for (int round = 0; round < 60; ++round) {
      if (round % 20 == 19) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int count = round % 7 == 0 ? 1 : 3 + round % 40;
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      workers.run(count, [&](int band) { runs[static_cast<std::size_t>(band)].fetch_add(1); });
      for (int band = 0; band < count; ++band)
        ASSERT_EQ(runs[static_cast<std::size_t>(band)].load(), 1) << threads << " threads, round " << round;
    }
  }
}

// The threads that ran a round's bands, each band taking a while so that every helper asked for
// has time to join.
std::set<std::thread::id> ThreadsOfARound(RowWorkers& workers, int most) {
  std::mutex mutex;
  std::set<std::thread::id> seen;
  workers.run(
      16,
      [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
      },
      most);
  return seen;
}

TEST(RowWorkers, ARoundTakesNoMoreThreadsThanAskedFor) {
  RowWorkers workers(4);
  for (int most : {1, 2, 3})
    for (int round = 0; round < 2; ++round) EXPECT_LE(ThreadsOfARound(workers, most).size(), std::size_t(most));
  EXPECT_GT(ThreadsOfARound(workers, 4).size(), 1u);  // helpers do join when asked
}

// Another raster drawing on another thread holds the workers: this caller's bands all run, on
// its own thread, while that round is still held up.
TEST(RowWorkers, ACallerFindingARoundRunningDoesItsOwnWorkWithoutWaiting) {
  RowWorkers workers(3);
  std::atomic<bool> holding = false, release = false;
  std::thread other([&] {
    workers.run(6, [&](int band) {
      if (band != 0) return;
      holding = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<std::thread::id> ranOn(10);
  workers.run(10, [&](int band) { ranOn[static_cast<std::size_t>(band)] = std::this_thread::get_id(); });
  EXPECT_FALSE(release.load());
  for (const std::thread::id& id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
  release = true;
  other.join();
}

std::size_t ThreadsOfTheProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// However many rasters there are, they draw on the process's workers.
TEST(RowWorkers, RastersStartNoThreadsOfTheirOwn) {
  if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc to count threads in";
  RowWorkers::shared();
  const std::size_t before = ThreadsOfTheProcess();
  const ShadedVertex corners[] = {{{-1, -1, 0.5f, 1}, {0, 0}}, {{1, -1, 0.5f, 1}, {1, 0}}, {{0, 1, 0.5f, 1}, {0, 1}}};
  const std::uint32_t indices[] = {0, 1, 2};
  std::vector<Raster> rasters;
  for (int i = 0; i < 6; ++i) {
    rasters.emplace_back(64, 256);
    rasters.back().clear(Rgb{0, 0, 0});
    rasters.back().drawShaded({corners, indices});
  }
  EXPECT_EQ(ThreadsOfTheProcess(), before);
  EXPECT_NE(rasters.back().image(), RgbImage(64, 256));  // the triangle was drawn
}

}  // namespace
}  // namespace fc::host
