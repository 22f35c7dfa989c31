// Meshes of the shapes (see mesh.h).
#include "host/draw/mesh.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace fc::host {
namespace {

// Adds the triangle with its corners ordered so that its normal points along `outward`.
void addFace(Mesh& mesh, std::uint32_t i, std::uint32_t j, std::uint32_t k, const glm::vec3& outward) {
  // Swapping two corners reverses the cross product. Raster::drawMesh takes its lighting normal
  // from this order, so a face left the wrong way round would be shaded as if it faced inwards.
  const auto& v = mesh.vertices;
  if (glm::dot(glm::cross(v[j] - v[i], v[k] - v[i]), outward) < 0) std::swap(j, k);
  mesh.indices.insert(mesh.indices.end(), {i, j, k});
}

}  // namespace

// Bits 0, 1 and 2 of a vertex's index choose its sign on x, y and z: vertex 5 (binary 101) is
// (0.5, -0.5, 0.5).
Mesh boxMesh() {
  Mesh mesh;
  auto half = [](int bit) { return bit ? 0.5f : -0.5f; };
  for (int i = 0; i < 8; ++i) mesh.vertices.emplace_back(half(i & 1), half(i & 2), half(i & 4));
  for (int axis = 0; axis < 3; ++axis) {
    const std::uint32_t bit = 1u << axis, u = 1u << ((axis + 1) % 3), w = 1u << ((axis + 2) % 3);
    for (std::uint32_t side : {0u, bit}) {
      glm::vec3 outward(0);
      outward[axis] = side ? 1.0f : -1.0f;
      // Setting `u` and `w` in turn walks round the face, which is split along one diagonal: for
      // axis 0 at side 1 the corners 1, 3, 7, 5 give triangles 1-3-7 and 1-7-5.
      addFace(mesh, side, side | u, side | u | w, outward);
      addFace(mesh, side, side | u | w, side | w, outward);
    }
  }
  return mesh;
}

// Vertices are stored as the top pole, rings - 1 circles of `segments` points, then the bottom
// pole: 2 + 15 * 32 = 482 by default.
Mesh sphereMesh(int rings, int segments) {
  if (rings < 2 || segments < 3) throw std::invalid_argument("sphere: at least 2 rings and 3 segments");
  Mesh mesh;
  mesh.vertices.emplace_back(0, 0.5f, 0);
  for (int r = 1; r < rings; ++r) {
    const float polar = glm::pi<float>() * r / rings;
    for (int s = 0; s < segments; ++s) {
      const float around = glm::two_pi<float>() * s / segments;
      mesh.vertices.emplace_back(0.5f * std::sin(polar) * std::cos(around), 0.5f * std::cos(polar),
                                 0.5f * std::sin(polar) * std::sin(around));
    }
  }
  mesh.vertices.emplace_back(0, -0.5f, 0);
  const auto bottom = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
  // Circles count from 1, after the pole at index 0. The remainder closes the seam: with 32
  // segments, ring(1, 32) is ring(1, 0), vertex 1.
  auto ring = [segments](int r, int s) { return static_cast<std::uint32_t>(1 + (r - 1) * segments + s % segments); };
  // The corners' sum is three times their centroid, and only its direction matters. It points
  // outwards because the sphere is centred on the origin.
  auto centreOf = [&mesh](std::uint32_t i, std::uint32_t j, std::uint32_t k) {
    return mesh.vertices[i] + mesh.vertices[j] + mesh.vertices[k];
  };
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t top0 = ring(1, s), top1 = ring(1, s + 1);
    const std::uint32_t low0 = ring(rings - 1, s), low1 = ring(rings - 1, s + 1);
    addFace(mesh, 0, top0, top1, centreOf(0, top0, top1));
    addFace(mesh, bottom, low0, low1, centreOf(bottom, low0, low1));
    // With 2 rings this loop makes no pass, and both pole fans share the single circle.
    for (int r = 1; r + 1 < rings; ++r) {
      const std::uint32_t a = ring(r, s), b = ring(r, s + 1), c = ring(r + 1, s + 1), d = ring(r + 1, s);
      addFace(mesh, a, b, c, centreOf(a, b, c));
      addFace(mesh, a, c, d, centreOf(a, c, d));
    }
  }
  return mesh;
}

Mesh quadMesh() {
  Mesh mesh;
  mesh.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  // These corners run towards +z, so addFace swaps them and stores 0, 2, 1.
  addFace(mesh, 0, 1, 2, {0, 0, -1});
  addFace(mesh, 0, 2, 3, {0, 0, -1});
  return mesh;
}

}  // namespace fc::host
