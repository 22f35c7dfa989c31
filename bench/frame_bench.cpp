// Frame cost of the engine host: every-frame moments plus one task per component waiting for the
// next frame, beside a bare loop that does the same work with nothing around it: it calls the
// same components' moment and resumes one bare coroutine per component.
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench_table.h"
#include "host/loop/host.h"
#include "host/world/world.h"
#include "platform/engine.h"

namespace {

using namespace fc;

class Ticker : public Component {
 public:
  void OnFrame() override { ++ticks; }
  std::uint64_t ticks = 0;
};

Task Forever(std::uint64_t* counter) {
  for (;;) {
    co_await NextFrame{};
    ++*counter;
  }
}

// The peer's coroutine: nothing but a handle that is resumed and suspends again.
struct BareTask {
  struct promise_type {
    BareTask get_return_object() { return BareTask{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

BareTask BareForever(std::uint64_t* counter) {
  for (;;) {
    co_await std::suspend_always{};
    ++*counter;
  }
}

// The peer: each frame, every component's moment, then every component's coroutine.
struct BareLoop {
  std::vector<Component*> components;
  std::vector<std::coroutine_handle<>> tasks;
  std::uint64_t resumed = 0;
  void frame() {
    for (Component* c : components) c->OnFrame();
    for (auto h : tasks) h.resume();
  }
  ~BareLoop() {
    for (auto h : tasks) h.destroy();
  }
};

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Scene {
  std::vector<Ticker*> tickers;
  std::uint64_t resumed = 0;
};

Scene build(std::size_t objects) {
  Scene s;
  for (std::size_t i = 0; i < objects; ++i) {
    GameObject o = CreateObject("o" + std::to_string(i));
    auto* t = o.addComponent<Ticker>();
    t->StartTask(Forever(&s.resumed));
    s.tickers.push_back(t);
  }
  return s;
}

host::HostConfig config(const std::filesystem::path& dir) {
  host::HostConfig c;
  c.assetsDir = dir;
  c.deviceDir = dir / "device";
  c.logToStderr = false;
  return c;
}

template <class Frame>
double nanosPerComponentFrame(Frame frame, int frames, std::size_t objects) {
  auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) frame();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / frames / objects;
}

void frameCost(fc::bench::Table& table, const std::filesystem::path& dir, std::size_t objects) {
  host::Host host(config(dir));
  Scene s = build(objects);
  BareLoop peer;
  peer.components.assign(s.tickers.begin(), s.tickers.end());
  for (std::size_t i = 0; i < objects; ++i) {
    BareTask task = BareForever(&peer.resumed);
    task.handle.resume();  // to its first wait, as a started task
    peer.tasks.push_back(task.handle);
  }
  host.step();
  const int frames = objects >= 10000 ? 100 : 1000;
  double ours = 1e300, loop = 1e300;
  for (int round = 0; round < 7; ++round) {  // the best of each, taken turn about, to see past a busy machine
    ours = std::min(ours, nanosPerComponentFrame([&] { host.step(); }, frames, objects));
    loop = std::min(loop, nanosPerComponentFrame([&] { peer.frame(); }, frames, objects));
  }
  const std::string name = std::to_string(objects) + " objects, per component-frame";
  std::printf("%-34s %8.1f ns   bare loop %6.1f ns   ratio %5.2fx (goal <= 1.5x)\n", name.c_str(), ours, loop,
              ours / loop);
  table.row("frame cost, " + name, fc::bench::Figure("%.1f ns", ours),
            fc::bench::Figure("%.1f ns (bare loop: moment + coroutine resume)", loop), "<= 1.5x the loop",
            ours <= 1.5 * loop);
}

void simulatedHour(fc::bench::Table& table, const std::filesystem::path& dir) {
  host::Host host(config(dir));
  Scene s = build(200);
  double c0 = cpuSeconds();
  host.run(216000);
  double cpu = cpuSeconds() - c0;
  std::printf("%-34s %8.2f s CPU (goal < 2 s)\n", "one simulated hour, 200 objects", cpu);
  table.row("one simulated hour, 200 objects", fc::bench::Figure("%.2f s CPU", cpu), "-", "< 2 s", cpu < 2);
}

}  // namespace

int main() {
  fc::bench::Table table;
  auto dir = std::filesystem::temp_directory_path() / "flashcards-frame-bench";
  std::filesystem::create_directories(dir);
  std::printf("frame cost of the host (every-frame moment + a task waiting for the next frame)\n");
  frameCost(table, dir, 1000);
  frameCost(table, dir, 10000);
  simulatedHour(table, dir);
  std::filesystem::remove_all(dir);
}
