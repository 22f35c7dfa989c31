#pragma once
// A 3D model read from a binary glTF 2.0 file (.glb): triangle meshes with normals, texture
// coordinates and a base colour texture, one skin of at most 64 joints, a node tree and named
// clips that move the nodes.
// Stands in for the engine's model import. Everything read from the file is checked before use
// (each accessor, buffer view and index range against the bytes that hold it), so a damaged or
// hostile file gives a ModelError naming the fault, never a read outside the file.
// Limits: triangles only; textures are PNG images inside the file (decoded by our PNG reader,
// with its pixel limit); no external files, no Draco or meshopt compression, no sparse
// accessors, no morph targets; cubic spline keys are read as linear ones through their values.
// Models are turned into this engine's left-handed space as they are read (x is mirrored).
// Depends on tinygltf (the JSON document), the PNG reader, GLM.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/image/image.h"

namespace fc::host {

struct ModelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ModelLimits {
  static constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;
  static constexpr std::size_t kMaxJsonDepth = 64;
  static constexpr int kMaxJoints = 64;
  static constexpr std::size_t kMaxVertices = std::size_t{1} << 20;  // over all meshes
  static constexpr std::size_t kMaxIndices = std::size_t{3} << 20;
  static constexpr std::size_t kMaxNodes = 4096;
  static constexpr std::size_t kMaxKeys = std::size_t{1} << 20;  // over all clips
};

struct ModelMesh {
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;       // (0, 0) without texture coordinates
  std::vector<glm::u8vec4> joints;  // indices into Model::joints; empty when not skinned
  std::vector<glm::vec4> weights;
  std::vector<std::uint32_t> indices;  // three per triangle, each below positions.size()
  glm::vec4 colour{1.0f};              // the material's base colour factor
  int texture = -1;                    // index into Model::textures, -1 for none
  int node = -1;                       // the node that places an unskinned mesh
  bool unlit = false;                  // its material glows (KHR_materials_unlit): no light or shade
};

struct ModelNode {
  int parent = -1;  // nodes come parents first
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  std::string name;
};

enum class TrackPath { Translation, Rotation, Scale };

struct ModelTrack {
  int node = 0;
  TrackPath path = TrackPath::Translation;
  bool step = false;              // holds each key until the next; else linear
  std::vector<float> times;       // ascending, seconds
  std::vector<glm::vec4> values;  // xyz (w unused) or a quaternion as (x, y, z, w)
};

struct ModelClip {
  std::string name;
  float length = 0;  // the last key's time
  std::vector<ModelTrack> tracks;
};

struct Model {
  std::vector<ModelNode> nodes;
  std::vector<ModelMesh> meshes;
  std::vector<int> joints;              // the skin's joint nodes, at most ModelLimits::kMaxJoints
  std::vector<glm::mat4> inverseBinds;  // one per joint
  std::vector<RgbImage> textures;
  std::vector<ModelClip> clips;

  const ModelClip* clip(std::string_view name) const;  // null when it has none of that name
  std::size_t triangles() const;
};

// Throws ModelError naming the fault.
Model readModel(std::span<const std::uint8_t> glb);
Model readModelFile(const std::filesystem::path& path);

}  // namespace fc::host
