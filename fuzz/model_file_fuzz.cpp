// Model files, whatever they hold. What must hold: a file that does not read says why; one that
// reads has every index, joint number and clip target inside what it names, at most 64 joints
// and textures whose pixels match their size, and it draws, at rest and in each clip, without
// a read outside its data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/draw/raster.h"
#include "host/models/model.h"
#include "host/models/model_painter.h"
#include "host/models/pose.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "model_file_fuzz: %s\n", why.c_str());
  std::abort();
}

void Check(const fc::host::Model& model) {
  if (model.joints.size() > 64 || model.joints.size() != model.inverseBinds.size()) Fail("a skin past its limits");
  for (const auto& mesh : model.meshes) {
    for (std::uint32_t i : mesh.indices)
      if (i >= mesh.positions.size()) Fail("an index past the vertices");
    for (const auto& j : mesh.joints)
      for (int k = 0; k < 4; ++k)
        if (j[k] >= model.joints.size()) Fail("a joint number past the skin");
    if (mesh.normals.size() != mesh.positions.size() || mesh.uvs.size() != mesh.positions.size())
      Fail("attributes for too few vertices");
    if (mesh.texture >= static_cast<int>(model.textures.size())) Fail("a texture that is not there");
  }
  for (const auto& t : model.textures)
    if (t.pixels.size() != static_cast<std::size_t>(t.width) * t.height * 3) Fail("a texture's pixels do not match");
  for (const auto& clip : model.clips)
    for (const auto& track : clip.tracks)
      if (track.node < 0 || track.node >= static_cast<int>(model.nodes.size()) ||
          track.times.size() != track.values.size())
        Fail("a clip track past the nodes or its keys");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fc::host::Model model;
  try {
    model = fc::host::readModel(std::span(data, size));
  } catch (const fc::host::ModelError& e) {
    if (std::string(e.what()).empty()) Fail("an error without a reason");
    return 0;
  }
  Check(model);
  fc::host::Raster raster(64, 96);
  raster.setThreads(1);
  fc::host::ModelPainter painter;
  const glm::mat4 camera(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.1f, 0.5f, 0, 0, 0.2f, 1);
  fc::host::Pose pose = fc::host::restPose(model);
  painter.draw(raster, model, pose, glm::mat4(1.0f), camera);
  for (const auto& clip : model.clips) {
    const fc::host::ClipMoment moment{&clip, clip.length * 0.5, 1.0f};
    pose = fc::host::restPose(model);
    fc::host::applyClips(pose, std::span(&moment, 1));
    painter.draw(raster, model, pose, glm::mat4(1.0f), camera);
  }
  return 0;
}
