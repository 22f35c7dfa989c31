// Draws a few frames of models (the cat walking, the lion idling, snow falling, the sun glowing)
// on one thread and on three, and writes every frame's bytes to the file it is given. The
// determinism test builds this one program with other compilers and optimisation levels and
// holds their files to be the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "host/draw/raster.h"
#include "host/models/model.h"
#include "host/models/model_painter.h"
#include "host/models/pose.h"

using namespace fc::host;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_frames MODELS_FOLDER OUT_FILE\n");
    return 2;
  }
  const std::filesystem::path models = argv[1];
  std::ofstream out(argv[2], std::ios::binary);
  const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(45.0f), 0.5625f, 0.1f, 50.0f) *
                           glm::lookAtLH(glm::vec3(0.6f, 1.4f, -2.6f), glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
  const struct {
    const char* model;
    const char* clip;
    glm::vec3 at;
  } shown[] = {{"cat", "walk", {-0.5f, 0, 0}},
               {"lion", "idle", {0.6f, 0, 0.6f}},
               {"snow", "idle", {0, 0.2f, -0.4f}},
               {"sun", "idle", {0.2f, 0.6f, 1.2f}}};
  RowWorkers workers(3);
  for (int threads : {1, 3}) {
    Raster raster(270, 480, workers);
    raster.setThreads(threads);
    ModelPainter painter;
    std::vector<Model> loaded;
    for (const auto& s : shown) loaded.push_back(readModelFile(models / (std::string(s.model) + ".glb")));
    for (int frame = 0; frame < 4; ++frame) {
      raster.clear(Rgb{140, 190, 230});
      for (std::size_t i = 0; i < loaded.size(); ++i) {
        Pose pose = restPose(loaded[i]);
        const ClipMoment moment{loaded[i].clip(shown[i].clip), 0.13 * frame, 1.0f};
        applyClips(pose, std::span(&moment, 1));
        painter.draw(raster, loaded[i], pose, glm::translate(glm::mat4(1.0f), shown[i].at), camera);
      }
      out.write(reinterpret_cast<const char*>(raster.image().pixels.data()),
                static_cast<std::streamsize>(raster.image().pixels.size()));
    }
  }
  return out ? 0 : 1;
}
