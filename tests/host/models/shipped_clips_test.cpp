// What the shipped models' clips show a child, measured on their skinned vertices: snow and rain
// fall through the weather prop's area, the sun faces the viewer while its rays turn, and each
// prop's idle clip moves the part a child watches (the cat's tail, the duck, the monkey's hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/models/model.h"
#include "host/models/pose.h"

namespace fc {
namespace {

const std::filesystem::path kModels = std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "resources/models";

struct Posed {
  std::vector<glm::vec3> positions;  // every mesh's vertices, in the model's space
  std::vector<int> joint;            // the joint each vertex follows most
};

Posed pose(const host::Model& model, const std::string& clipName, double time) {
  host::Pose pose = host::restPose(model);
  const host::ModelClip* clip = model.clip(clipName);
  EXPECT_NE(clip, nullptr) << clipName;
  if (clip) {
    const host::ClipMoment moment{clip, time, 1.0f};
    host::applyClips(pose, std::span(&moment, 1));
  }
  const std::vector<glm::mat4> joints = host::jointMatrices(model, host::nodeMatrices(model, pose));
  Posed out;
  for (const host::ModelMesh& mesh : model.meshes)
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      glm::vec3 p(0);
      int strongest = 0;
      for (int k = 0; k < 4; ++k) {
        p += mesh.weights[i][k] * glm::vec3(joints[mesh.joints[i][k]] * glm::vec4(mesh.positions[i], 1.0f));
        if (mesh.weights[i][k] > mesh.weights[i][strongest]) strongest = k;
      }
      out.positions.push_back(p);
      out.joint.push_back(mesh.joints[i][strongest]);
    }
  return out;
}

bool FollowsJointNamed(const host::Model& model, int joint, const std::string& prefix) {
  return model.nodes[static_cast<std::size_t>(model.joints[static_cast<std::size_t>(joint)])].name.rfind(prefix, 0) == 0;
}

TEST(ShippedClips, SnowAndRainFallThroughThePropsAreaAllTheTime) {
  for (const char* name : {"snow", "rain"}) {
    SCOPED_TRACE(name);
    const host::Model model = host::readModelFile(kModels / (std::string(name) + ".glb"));
    const float length = model.clip("idle")->length;
    const int steps = 20;
    for (int s = 0; s < steps; ++s) {
      const Posed now = pose(model, "idle", length * s / steps);
      const Posed next = pose(model, "idle", length * (s + 0.5) / steps);
      int fell = 0;
      float lowest = 1e9f, highest = -1e9f;
      for (std::size_t i = 0; i < now.positions.size(); ++i) {
        const glm::vec3 p = now.positions[i];
        ASSERT_LE(std::abs(p.x), 0.6f) << "vertex " << i << " at step " << s;
        ASSERT_LE(std::abs(p.z), 0.45f) << "vertex " << i << " at step " << s;
        ASSERT_GE(p.y, 0.0f) << "vertex " << i << " at step " << s;
        ASSERT_LE(p.y, 1.25f) << "vertex " << i << " at step " << s;
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        if (next.positions[i].y < p.y) ++fell;
      }
      // Almost every particle is lower a moment later (those at the bottom start again at the
      // top), and the particles fill the area's height rather than falling as one layer.
      EXPECT_GT(fell, static_cast<int>(now.positions.size() * 0.85)) << "step " << s;
      EXPECT_GT(highest - lowest, 0.9f) << "step " << s;
    }
  }
}

TEST(ShippedClips, TheSunFacesTheViewerRoundWhileItsRaysTurn) {
  const host::Model sun = host::readModelFile(kModels / "sun.glb");
  const Posed start = pose(sun, "idle", 0.0), later = pose(sun, "idle", 3.0);
  glm::vec3 low(1e9f), high(-1e9f), centre(0);
  int faceVertices = 0;
  for (std::size_t i = 0; i < start.positions.size(); ++i)
    if (!FollowsJointNamed(sun, start.joint[i], "rays")) {
      low = glm::min(low, start.positions[i]);
      high = glm::max(high, start.positions[i]);
      centre += start.positions[i];
      ++faceVertices;
    }
  ASSERT_GT(faceVertices, 0);
  centre /= static_cast<float>(faceVertices);
  const glm::vec3 size = high - low;
  EXPECT_NEAR(size.x, size.y, 0.05f * size.x) << "the face is round as seen from the front";
  EXPECT_LT(size.z, 0.6f * size.x) << "a disc that faces the front, not one lying flat";

  int rays = 0;
  for (std::size_t i = 0; i < start.positions.size(); ++i) {
    const glm::vec2 from = glm::vec2(start.positions[i] - centre), to = glm::vec2(later.positions[i] - centre);
    if (!FollowsJointNamed(sun, start.joint[i], "rays")) {
      EXPECT_LT(glm::distance(from, to), 0.05f) << "the face stays where it is";
      continue;
    }
    if (glm::length(from) < 0.38f) continue;  // the rays' tips, well away from the middle
    const float turned = std::abs(std::remainder(std::atan2(to.y, to.x) - std::atan2(from.y, from.x), 2 * M_PI));
    EXPECT_NEAR(turned * 180 / M_PI, 90.0, 5.0) << "vertex " << i;
    ++rays;
  }
  EXPECT_GT(rays, 12);
}

// The largest distance any vertex following the named joints moves within the idle clip.
float LargestMove(const host::Model& model, const std::string& prefix) {
  const float length = model.clip("idle")->length;
  const Posed rest = pose(model, "idle", 0.0);
  float largest = 0;
  for (int s = 1; s < 8; ++s) {
    const Posed now = pose(model, "idle", length * s / 8);
    for (std::size_t i = 0; i < rest.positions.size(); ++i)
      if (FollowsJointNamed(model, rest.joint[i], prefix))
        largest = std::max(largest, glm::distance(rest.positions[i], now.positions[i]));
  }
  return largest;
}

TEST(ShippedClips, EachPropsIdleClipMovesThePartAChildWatches) {
  const struct {
    const char* model;
    const char* joints;  // the joints whose vertices must move
    float atLeast;       // model units
  } cases[] = {
      {"cat", "tail", 0.1f},         // the tail sways
      {"duck", "root", 0.015f},      // the duck bobs
      {"monkey", "forearmR", 0.05f}, // the hand waves
      {"dog", "tail", 0.03f},        {"balloon", "string", 0.03f}, {"yarn", "root", 0.02f},
      {"cloud", "root", 0.03f},      {"appletree", "crown", 0.03f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const host::Model model = host::readModelFile(kModels / (std::string(c.model) + ".glb"));
    EXPECT_GT(LargestMove(model, c.joints), c.atLeast);
  }
}

}  // namespace
}  // namespace fc
