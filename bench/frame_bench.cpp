// Frame cost of the engine host: every-frame moments plus one task per component waiting for the
// next frame, beside a bare loop calling the same virtual function on the same components.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench_table.h"
#include "host/core/host.h"
#include "host/core/world.h"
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

void frameCost(fc::bench::Table& table, const std::filesystem::path& dir, std::size_t objects) {
  host::Host host(config(dir));
  Scene s = build(objects);
  host.step();
  const int frames = objects >= 10000 ? 300 : 3000;
  auto t0 = std::chrono::steady_clock::now();
  host.run(frames);
  double ours = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / frames / objects;

  std::vector<Component*> bare(s.tickers.begin(), s.tickers.end());
  t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f)
    for (Component* c : bare) c->OnFrame();
  double loop = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / frames / objects;
  const std::string name = std::to_string(objects) + " objects, per component-frame";
  std::printf("%-34s %8.1f ns   bare virtual loop %6.1f ns   ratio %5.2fx (goal <= 2x)\n", name.c_str(), ours, loop, ours / loop);
  table.row("frame cost, " + name, fc::bench::Figure("%.1f ns", ours), fc::bench::Figure("%.1f ns (bare virtual loop)", loop),
            "<= 2x the loop", ours <= 2 * loop);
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
