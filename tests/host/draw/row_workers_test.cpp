// The band threads: each band of a round runs once, whether rounds follow one another closely or
// the helpers have slept long between them.
#include "host/draw/row_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace fc::host
