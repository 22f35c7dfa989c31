#pragma once
// Draws a posed model into the raster: each vertex skinned on the CPU (up to four joints of at
// most 64) or placed by its node, lit per vertex by a key light and an ambient term, then the
// triangles shaded, textured and depth-tested by the rasteriser.
#include <vector>

#include "host/draw/raster.h"
#include "host/models/model.h"
#include "host/models/pose.h"

namespace fc::host {

class ModelPainter {
 public:
  // `world` places the model's space in the world; `viewProjection` is the camera's.
  void draw(Raster& raster, const Model& model, const Pose& pose, const glm::mat4& world,
            const glm::mat4& viewProjection);

 private:
  std::vector<ShadedVertex> vertices_;  // kept between draws
};

// How much light a surface facing `normal` (world space, unit length) gets: the ambient term and
// the key light from above, left and in front.
float keyLight(const glm::vec3& normal);

}  // namespace fc::host
