// Template files, whatever they hold: parsed as the resource store parses them, then placed as
// an instance at a pose and run for a few frames (checks in scene_build.h).
#include <cstdint>
#include <string>

#include "scene_build.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fc::fuzz::FuzzHost rig("template_file_fuzz", {{"Empty", R"({"objects": []})"}});
  const std::string source = "template fuzz";
  fc::host::ObjectDesc desc;
  try {
    desc = fc::host::ParseTemplateText(std::string(reinterpret_cast<const char*>(data), size), source);
  } catch (const fc::host::SceneFileError& e) {
    fc::fuzz::CheckNamesSource(e, source);
    return 0;
  }
  const std::pair pose{fc::Vec3(0.5f, 0, 2), fc::Quat(1, 0, 0, 0)};
  rig.run([&](fc::host::Host& host) { fc::fuzz::BuildAndRun(host, {desc}, source, size, pose); });
  return 0;
}
