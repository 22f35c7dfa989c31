#pragma once
// What the benchmarks time on: the calling thread's CPU time, and one core to run on.
#include <sched.h>
#include <time.h>

namespace fc::bench {

// CPU time of this thread, in milliseconds: the cost on one core, whatever else the machine runs.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Keeps the process on the first core it may use, so ours and the peers share one core's caches;
// that core, or -1 when the cores allowed cannot be read.
inline int PinToOneCore() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
      return cpu;
    }
  return -1;
}

}  // namespace fc::bench
