// The cores a process may run on follow what it is held to, not the machine's count.
#include "host/loop/cores.h"

#include <gtest/gtest.h>

// A web page has no affinity to be held to: there the cores are the browser's count.
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>

namespace fc::host {
namespace {

TEST(CoresAllowed, AThreadHeldToOneCoreIsAllowedOne) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(CoresAllowed(), CPU_COUNT(&before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(CoresAllowed(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

}  // namespace
}  // namespace fc::host
#endif
