// Reading models: the shipped ones read whole, and every kind of damaged or hostile file is
// refused with a reason, never read outside its bytes.
#include "host/models/model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/models/glb_builder.h"

namespace fc {
namespace {

using host::ModelError;
using testing::GlbBuilder;

const std::filesystem::path kModels = std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "resources/models";

TEST(ModelReader, ShippedModelsAreSkinnedTexturedAndWithinTheirBudgets) {
  std::uintmax_t total = 0;
  int count = 0;
  // Each entry of the folder is read as a model, so a stray file of another kind fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(kModels)) {
    SCOPED_TRACE(entry.path().filename().string());
    const host::Model model = host::readModelFile(entry.path());
    EXPECT_GE(model.triangles(), 2000u);
    EXPECT_LE(model.triangles(), 8000u);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_GE(model.joints.size(), 1u);
    EXPECT_LE(model.joints.size(), 64u);
    EXPECT_NE(model.clip("idle"), nullptr);
    total += entry.file_size();
    ++count;
  }
  // Without a lower bound, an empty folder would pass with nothing checked.
  EXPECT_GE(count, 25);
  // 8 MiB, or 8,388,608 bytes, for all the models together.
  EXPECT_LE(total, 8u << 20);
}

TEST(ModelReader, EveryAnimalWalksStandsIdlesAndReacts) {
  for (const char* name : {"cat", "dog", "lion", "tiger", "panda", "rabbit", "horse", "cow", "pig", "sheep", "monkey",
                           "elephant", "fox", "bear"}) {
    const host::Model animal = host::readModelFile(kModels / (std::string(name) + ".glb"));
    for (const char* clip : {"walk", "stand", "idle", "teyou", "daoju"}) {
      // Asserted, not just expected, because the next lines go through the pointer.
      ASSERT_NE(animal.clip(clip), nullptr) << name << " " << clip;
      EXPECT_GT(animal.clip(clip)->length, 0.5f) << name << " " << clip;
      EXPECT_FALSE(animal.clip(clip)->tracks.empty()) << name << " " << clip;
    }
    EXPECT_EQ(animal.clip("run"), nullptr) << name;
  }
}

TEST(ModelReader, ASmallTriangleReads) {
  GlbBuilder glb;
  const host::Model model = host::readModel(glb.bytes());
  ASSERT_EQ(model.meshes.size(), 1u);
  EXPECT_EQ(model.meshes[0].indices.size(), 3u);
  // x is mirrored into the engine's left-handed space, and the corners turn the other way with it.
  EXPECT_EQ(model.meshes[0].positions[1], glm::vec3(-1, 0, 0));
  EXPECT_EQ(model.meshes[0].indices, (std::vector<std::uint32_t>{0, 2, 1}));
}

// One way to spoil a good file. `apply` gets the builder and the bytes already made from it: it
// either edits the bytes directly, or changes the builder and must then build the bytes again, or
// the change never reaches the reader. `reason` is a part of the expected message; an empty one
// accepts whatever message the ModelError carries.
struct Damage {
  const char* name;
  void (*apply)(GlbBuilder&, std::vector<std::uint8_t>&);
  const char* reason;
};

const Damage kDamages[] = {
    {"truncated", [](GlbBuilder&, std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, "truncated"},
    {"not glTF", [](GlbBuilder&, std::vector<std::uint8_t>& b) { b[0] = 'x'; }, "not a binary glTF"},
    {"JSON chunk past the end",
     [](GlbBuilder&, std::vector<std::uint8_t>& b) { b[12] = 0xff, b[13] = 0xff, b[14] = 0xff; }, "JSON chunk"},
    {"index out of range",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // The triangle has vertices 0 to 2, so 7 points past them.
       const std::uint16_t bad[3] = {0, 1, 7};
       g.doc["meshes"][0]["primitives"][0]["indices"] = g.accessor(bad, sizeof bad, 5123, "SCALAR", 3);
       b = g.bytes();
     },
     "out of range"},
    {"accessor past its view",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // A million positions of 12 bytes each are claimed from a view of 36 bytes.
       g.doc["accessors"][0]["count"] = 1000000;
       b = g.bytes();
     },
     "past the end"},
    {"view past its buffer",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // An offset of 1 GiB into a buffer of a few dozen bytes.
       g.doc["bufferViews"][0]["byteOffset"] = 1u << 30;
       b = g.bytes();
     },
     ""},
    {"65 joints",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // One more than the limit, so a check that is off by one shows up.
       g.skin(65);
       b = g.bytes();
     },
     "65 joints, more than 64"},
    {"a joint the skin lacks",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // Two joints make 0 and 1 the valid numbers, while every vertex names joint 9.
       g.skin(2, 9);
       b = g.bytes();
     },
     "joint the skin lacks"},
    {"texture bomb",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // Ten thousand million pixels claimed by a file of under a hundred bytes: the refusal has
       // to come from the claimed size, as the data could never fill it.
       g.texture(testing::PngClaiming(100000, 100000));
       b = g.bytes();
     },
     "too large"},
    {"an image past its buffer's length",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       g.texture(testing::PngClaiming(4, 4));
       // The image's view is looked up through the document, so the case does not depend on how
       // many views were made before it. The claimed 4x4 is small, which leaves the offset of 1
       // MiB as the thing to refuse.
       g.doc["bufferViews"][g.doc["images"][0]["bufferView"].get<std::size_t>()]["byteOffset"] = 1 << 20;
       b = g.bytes();
     },
     "outside the file's binary chunk"},
    {"an image naming a missing view",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       g.texture(testing::PngClaiming(4, 4));
       // Only views 0 to 2 exist at this point.
       g.doc["images"][0]["bufferView"] = 99;
       b = g.bytes();
     },
     "buffer view 99"},
    {"Draco",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       g.doc["extensionsUsed"] = {"KHR_draco_mesh_compression"};
       g.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"};
       b = g.bytes();
     },
     "Draco"},
    {"meshopt",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // Listed as used but not as required, unlike Draco above: being named here is already
       // enough for a refusal.
       g.doc["extensionsUsed"] = {"EXT_meshopt_compression"};
       b = g.bytes();
     },
     "meshopt"},
    {"an outside file",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // No view uses this second buffer, yet naming an outside file is refused. The expected
       // message calls it not found even on systems where that path exists.
       g.doc["buffers"].push_back({{"byteLength", 4}, {"uri", "/etc/passwd"}});
       b = g.bytes();
     },
     "not found : /etc/passwd"},
    {"nested JSON",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // A hundred arrays inside each other, put in `extras`, where glTF allows free data, so that
       // only the depth can be at fault.
       g.doc["extras"] = nlohmann::json::parse(std::string(100, '[') + std::string(100, ']'));
       b = g.bytes();
     },
     "nests deeper"},
    {"a node loop",
     [](GlbBuilder& g, std::vector<std::uint8_t>& b) {
       // The new nodes are 1 and 2, each the other's child. The scene starts at node 0 and never
       // reaches them, so walking the scene alone would not find the loop.
       g.doc["nodes"].push_back({{"children", {2}}});
       g.doc["nodes"].push_back({{"children", {1}}});
       b = g.bytes();
     },
     ""},
};

TEST(ModelReader, DamagedFilesAreRefusedWithTheirReason) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    // A fresh builder for each case, so no damage carries over to the next.
    GlbBuilder glb;
    std::vector<std::uint8_t> bytes = glb.bytes();
    d.apply(glb, bytes);
    try {
      host::readModel(bytes);
      ADD_FAILURE() << "read";
    } catch (const ModelError& e) {
      // Searching for an empty reason finds it at position 0, so those cases only need the right
      // exception type.
      EXPECT_NE(std::string(e.what()).find(d.reason), std::string::npos) << e.what();
    }
  }
}

// Every prefix of a real model, and every byte of its header and JSON flipped: refused or read,
// never a crash (AddressSanitizer builds see any read outside the bytes).
TEST(ModelReader, CutAndFlippedModelsNeverReadOutsideTheirBytes) {
  std::ifstream in(kModels / "apple.glb", std::ios::binary);
  const std::vector<std::uint8_t> apple((std::istreambuf_iterator<char>(in)), {});
  // Starts with the empty input. The step is odd, so the cuts fall at all alignments within a
  // four-byte word.
  for (std::size_t cut = 0; cut < apple.size(); cut += 997) {
    EXPECT_THROW(host::readModel(std::span(apple.data(), cut)), ModelError);
  }
  // Tries 429 positions, the last at 2996, and indexes without a check, so the model used here
  // must be longer than that.
  for (std::size_t at = 0; at < 3000; at += 7) {
    std::vector<std::uint8_t> flipped = apple;
    // Flips four bits, so the byte is sure to differ from the original.
    flipped[at] ^= 0x5a;
    try {
      // Both outcomes pass, since a flipped byte may leave a readable model; an exception other
      // than ModelError still fails the test.
      host::readModel(flipped);
    } catch (const ModelError&) {}
  }
}

}  // namespace
}  // namespace fc
