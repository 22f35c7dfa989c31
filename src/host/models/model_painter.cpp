// Skinning, lighting and handing a model's meshes to the rasteriser (see model_painter.h).
#include "host/models/model_painter.h"

#include <algorithm>
#include <cmath>

#include "host/draw/processor_builds.h"

namespace fc::host {
namespace {

constexpr float kAmbient = 0.5f, kKey = 0.55f;
constexpr std::size_t kBlock = 512;  // vertices a thread takes at a time

FLASHCARDS_INLINED glm::vec3 unit(const glm::vec3& v) {
  const float length = std::sqrt(glm::dot(v, v));
  return length > 0 ? v / length : glm::vec3(0, 1, 0);
}

const glm::vec3 kToLight = unit(glm::vec3(-0.4f, 0.8f, -0.45f));

// The weighted joints' matrices as one, for a vertex.
FLASHCARDS_INLINED glm::mat4 skinning(const ModelMesh& mesh, std::size_t i, const std::vector<glm::mat4>& joints) {
  const glm::u8vec4 j = mesh.joints[i];
  const glm::vec4 w = mesh.weights[i];
  if (w.x == 1.0f) return joints[j.x];  // most vertices follow one joint alone
  glm::mat4 m = joints[j.x] * w.x;
  for (int k = 1; k < 4; ++k)
    if (w[k] > 0) m += joints[j[k]] * w[k];
  return m;
}

}  // namespace

float keyLight(const glm::vec3& normal) { return kAmbient + kKey * std::max(0.0f, glm::dot(normal, kToLight)); }

namespace {

// What a mesh's vertices need, the same for all of them.
struct Placing {
  const ModelMesh& mesh;
  const std::vector<glm::mat4>& joints;
  const glm::mat4 &placed, &clipFromModel;  // without joints, the node's matrix
  const glm::mat3& normalToWorld;
};

// The vertices [from, to) skinned (or placed by their node), lit and taken to clip space.
FLASHCARDS_ALSO_FOR_AVX2 void placeVertices(const Placing& p, std::size_t from, std::size_t to, ShadedVertex* out) {
  const ModelMesh& mesh = p.mesh;
  const bool skinned = !mesh.joints.empty();
  for (std::size_t i = from; i < to; ++i) {
    const glm::mat4 m = skinned ? skinning(mesh, i, p.joints) : p.placed;
    const glm::vec4 position = m * glm::vec4(mesh.positions[i], 1.0f);
    const glm::vec3 n = mesh.unlit ? glm::vec3(0) : unit(p.normalToWorld * (glm::mat3(m) * mesh.normals[i]));
    out[i] = {p.clipFromModel * position, mesh.uvs[i], mesh.unlit ? 1.0f : keyLight(n)};
  }
}

}  // namespace

void ModelPainter::draw(Raster& raster, const Model& model, const Pose& pose, const glm::mat4& world,
                        const glm::mat4& viewProjection) {
  const std::vector<glm::mat4> nodes = nodeMatrices(model, pose);
  const std::vector<glm::mat4> joints = jointMatrices(model, nodes);
  const glm::mat4 clipFromModel = viewProjection * world;
  const glm::mat3 normalToWorld = glm::transpose(glm::inverse(glm::mat3(world)));
  // A mirroring placement turns every face's corners the other way on screen.
  const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
  for (const ModelMesh& mesh : model.meshes) {
    vertices_.resize(mesh.positions.size());
    const glm::mat4 placed = mesh.node >= 0 ? nodes[static_cast<std::size_t>(mesh.node)] : glm::mat4(1.0f);
    const Placing placing{mesh, joints, placed, clipFromModel, normalToWorld};
    // Each vertex on its own, in blocks shared out among the raster's threads.
    const std::size_t count = vertices_.size();
    raster.shareOut(static_cast<int>((count + kBlock - 1) / kBlock), [&](int block) {
      const std::size_t from = static_cast<std::size_t>(block) * kBlock;
      placeVertices(placing, from, std::min(count, from + kBlock), vertices_.data());
    });
    const RgbImage* texture = mesh.texture >= 0 ? &model.textures[static_cast<std::size_t>(mesh.texture)] : nullptr;
    raster.drawShaded({vertices_, mesh.indices, texture, glm::vec3(mesh.colour), mirrored});
  }
}

}  // namespace fc::host
