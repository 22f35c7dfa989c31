// The animal scene's triggers fit their animals: each animal's trigger box holds its body and head
// (its tail left out) and reaches little beyond them, so food is eaten when it touches the
// animal, not in the air beside it, and a model that changed shape without its box fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "host/models/model.h"
#include "host/scenes/scene_file.h"

namespace fc {
namespace {

const std::filesystem::path kAssets = FLASHCARDS_ASSETS_DIR;

glm::vec3 Vec(const nlohmann::json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// The rest pose's extent of the vertices that follow a joint other than the tail's.
void BodyExtent(const host::Model& model, glm::vec3& low, glm::vec3& high) {
  low = glm::vec3(1e9f);
  high = glm::vec3(-1e9f);
  for (const host::ModelMesh& mesh : model.meshes)
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      int strongest = 0;
      for (int k = 1; k < 4; ++k)
        if (mesh.weights[i][k] > mesh.weights[i][strongest]) strongest = k;
      const int node = model.joints[mesh.joints[i][strongest]];
      if (model.nodes[static_cast<std::size_t>(node)].name.rfind("tail", 0) == 0) continue;
      low = glm::min(low, mesh.positions[i]);
      high = glm::max(high, mesh.positions[i]);
    }
}

TEST(AnimalTriggers, EachAnimalsTriggerBoxFitsItsBodyAndHead) {
  const auto scene = nlohmann::json::parse(host::ReadTextFile(kAssets / "scenes/Animals.json"));
  int animals = 0;
  for (const auto& holder : scene["objects"]) {
    if (holder["name"] != "Animals") continue;
    for (const auto& animal : holder["children"]) {
      SCOPED_TRACE(animal["name"].get<std::string>());
      const nlohmann::json* box = nullptr;
      for (const auto& c : animal["components"])
        if (c["type"] == "BoxCollider" && c.value("trigger", false)) box = &c;
      ASSERT_NE(box, nullptr) << "an animal without a trigger box";
      const auto& model = animal["children"][0];
      ASSERT_FALSE(model.contains("position") || model.contains("scale") || model.contains("rotation"));
      const host::Model read = host::readModelFile(
          kAssets / "resources" / (model["components"][0]["model"].get<std::string>() + ".glb"));
      glm::vec3 low, high;
      BodyExtent(read, low, high);
      const glm::vec3 centre = Vec((*box)["center"]), half = Vec((*box)["size"]) * 0.5f;
      for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_LE(centre[axis] - half[axis], low[axis] + 0.02f) << "the box leaves part of the animal out";
        EXPECT_GE(centre[axis] + half[axis], high[axis] - 0.02f) << "the box leaves part of the animal out";
        EXPECT_GE(centre[axis] - half[axis], low[axis] - 0.05f) << "the box reaches beyond the animal";
        EXPECT_LE(centre[axis] + half[axis], high[axis] + 0.05f) << "the box reaches beyond the animal";
      }
      ++animals;
    }
  }
  EXPECT_EQ(animals, 14);
}

}  // namespace
}  // namespace fc
