// 3D models: reading one from its file, one prop filling much of a phone screen on one core
// beside the flat-colour path drawing the same mesh, and the animal scene's fourteen animals
// walking on one core and on two.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench_cpu.h"
#include "bench_table.h"
#include "host/draw/mesh.h"
#include "host/draw/raster.h"
#include "host/models/model.h"
#include "host/models/model_painter.h"
#include "host/models/pose.h"

namespace {

using namespace fc::host;
using Clock = std::chrono::steady_clock;
const std::filesystem::path kModels = std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "resources/models";
const char* kAnimals[] = {"cat", "dog", "lion",  "tiger",  "panda",    "rabbit", "horse",
                          "cow", "pig", "sheep", "monkey", "elephant", "fox",    "bear"};

double WallMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The median of `runs` timings of `work`, in milliseconds of `now`: by default the calling
// thread's CPU time, the cost on one core for work that one thread does, whatever else the
// machine runs; the wall clock for work shared among threads (run that on a quiet machine:
// others' work on the same cores shows in it).
template <class Work>
double MedianMs(int runs, Work&& work, double (*now)() = fc::bench::ThreadCpuMs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double start = now();
    work();
    ms.push_back(now() - start);
  }
  std::nth_element(ms.begin(), ms.begin() + runs / 2, ms.end());
  return ms[runs / 2];
}

// The model's posed triangles as world-space vertices, for the flat path.
Mesh PosedMesh(const Model& model, const Pose& pose, const glm::mat4& world) {
  const auto joints = jointMatrices(model, nodeMatrices(model, pose));
  Mesh mesh;
  for (const ModelMesh& m : model.meshes) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      glm::mat4 skin(0.0f);
      for (int k = 0; k < 4; ++k) skin += joints[m.joints[i][k]] * m.weights[i][k];
      mesh.vertices.push_back(glm::vec3(world * skin * glm::vec4(m.positions[i], 1)));
    }
    for (std::uint32_t i : m.indices) mesh.indices.push_back(base + i);
  }
  return mesh;
}

Pose Walking(const Model& model, double time) {
  Pose pose = restPose(model);
  const ClipMoment walk{model.clip("walk"), time, 1.0f};
  applyClips(pose, std::span(&walk, 1));
  return pose;
}

void Load(fc::bench::Table& table) {
  const std::filesystem::path file = kModels / "lion.glb";
  const std::size_t triangles = readModelFile(file).triangles();
  const double ours = MedianMs(40, [&] { readModelFile(file); });
  const double bytes = MedianMs(40, [&] {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(in)), {});
  });
  std::printf("reading lion.glb (%zu triangles, a 128x64 texture): %.3f ms; its bytes alone %.3f ms\n", triangles, ours,
              bytes);
  table.row("reading a model of " + std::to_string(triangles) + " triangles with its texture",
            fc::bench::Figure("%.2f ms", ours), fc::bench::Figure("%.2f ms (reading its bytes)", bytes), "<= 2 ms",
            ours <= 2);
}

std::size_t PixelsUnlike(const RgbImage& frame, Rgb back) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 3)
    count += Rgb{frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2]} != back;
  return count;
}

// The cat as large as the card scene shows a found card's prop or the lost-card model (a third
// of the screen's width), then filling the screen's width, both on one core.
void OneProp(fc::bench::Table& table) {
  for (float distance : {3.2f, 1.9f}) {
    const bool asShown = distance > 3;
    const Model cat = readModelFile(kModels / "cat.glb");
    const Pose pose = Walking(cat, 0.3);
    const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(40.0f), 1080.0f / 1920, 0.1f, 50.0f) *
                             glm::lookAtLH(glm::vec3(0.47f, 0.53f, -0.89f) * distance + glm::vec3(0, 0.4f, 0),
                                           glm::vec3(0, 0.4f, 0), glm::vec3(0, 1, 0));
    Raster raster(1080, 1920);
    raster.setThreads(1);
    ModelPainter painter;
    // Each drawing timed on its own after a clear that is not: the clear's time, taken apart,
    // is not the same as its time beside a drawing.
    auto drawing = [&](auto draw) {
      std::vector<double> ms;
      for (int i = 0; i < 30; ++i) {
        raster.clear(Rgb{120, 160, 200});
        ms.push_back(MedianMs(1, draw));
      }
      std::nth_element(ms.begin(), ms.begin() + 15, ms.end());
      return ms[15];
    };
    const double ours = drawing([&] { painter.draw(raster, cat, pose, glm::mat4(1.0f), camera); });
    const Mesh flat = PosedMesh(cat, pose, glm::mat4(1.0f));
    const double peer = drawing([&] {
      raster.drawMesh(flat, glm::mat4(1.0f), camera, Rgb{230, 140, 40}, Shading::Lit);
    });
    const double clearing = MedianMs(30, [&] { raster.clear(Rgb{120, 160, 200}); });
    raster.clear(Rgb{120, 160, 200});
    painter.draw(raster, cat, pose, glm::mat4(1.0f), camera);
    const std::size_t covered = PixelsUnlike(raster.image(), Rgb{120, 160, 200});
    std::printf(
        "the cat (%zu triangles, %zu pixels) at 1080x1920 on one core: %.2f ms textured, lit and skinned; "
        "%.2f ms flat; the clear alone %.2f ms\n",
        cat.triangles(), covered, ours, peer, clearing);
    table.row(std::string("one prop at 1080x1920, one core, ") +
                  (asShown ? "as the card scene shows it" : "the screen's width") +
                  fc::bench::Figure(" (%.0f k pixels)", covered / 1000.0),
              fc::bench::Figure("%.2f ms", ours), fc::bench::Figure("%.2f ms (flat colour, same mesh)", peer),
              "<= 3 ms", ours <= 3);
  }
}

void AnimalScene(fc::bench::Table& table) {
  std::vector<Model> animals;
  for (const char* name : kAnimals) animals.push_back(readModelFile(kModels / (std::string(name) + ".glb")));
  const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(60.0f), 1080.0f / 1920, 0.3f, 100.0f) *
                           glm::lookAtLH(glm::vec3(0, 9, -9), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  std::vector<glm::mat4> places;
  for (std::size_t i = 0; i < animals.size(); ++i)
    places.push_back(
        glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 4) * 2.2f - 3.3f, 0, float(i / 4) * 2.0f - 3)));
  Raster raster(1080, 1920);
  ModelPainter painter;
  auto frame = [&](double time) {
    raster.clear(Rgb{100, 170, 80});
    for (std::size_t i = 0; i < animals.size(); ++i)
      painter.draw(raster, animals[i], Walking(animals[i], time + 0.05 * double(i)), places[i], camera);
  };
  double t = 0;
  raster.setThreads(1);
  const double one = MedianMs(30, [&] { frame(t += 1.0 / 60); });
  raster.setThreads(2);
  const double two = MedianMs(
      30, [&] { frame(t += 1.0 / 60); }, WallMs);
  std::vector<Mesh> flat;
  for (std::size_t i = 0; i < animals.size(); ++i)
    flat.push_back(PosedMesh(animals[i], Walking(animals[i], 0.2), places[i]));
  const double peer = MedianMs(30, [&] {
    raster.clear(Rgb{100, 170, 80});
    for (const Mesh& m : flat) raster.drawMesh(m, glm::mat4(1.0f), camera, Rgb{200, 150, 90}, Shading::Lit);
  });
  double load[1] = {-1};
  getloadavg(load, 1);
  std::printf(
      "the animal scene, 14 animals walking: %.2f ms on one core (its thread's time), %.2f ms on two (the wall "
      "clock's, with the machine's load at %.1f); flat colour, already posed, one core: %.2f ms\n",
      one, two, load[0], peer);
  table.row("the animal scene, 14 animals, one core", fc::bench::Figure("%.2f ms", one),
            fc::bench::Figure("%.2f ms (flat colour, posed once)", peer), "<= 12 ms", one <= 12);
  table.row("the animal scene, 14 animals, two cores", fc::bench::Figure("%.2f ms", two),
            fc::bench::Figure("%.2f ms (one core)", one), "<= 7 ms", two <= 7);
}

}  // namespace

int main() {
  fc::bench::Table table;
  Load(table);
  OneProp(table);
  AnimalScene(table);
}
