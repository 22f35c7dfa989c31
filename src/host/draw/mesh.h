#pragma once
// Triangle meshes, and the meshes of the scene's shapes, for the rasteriser (raster.h).
// Depends on GLM for the vectors.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace fc::host {

struct Mesh {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

// Shapes of size 1, centred on their origin, with outward corner order.
Mesh boxMesh();                                      // the cube from -0.5 to 0.5 on each axis
Mesh sphereMesh(int rings = 16, int segments = 32);  // diameter 1, poles on the y axis
Mesh quadMesh();                                     // 1 x 1 in the xy plane, facing -z

}  // namespace fc::host
