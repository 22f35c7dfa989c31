// Scene files, whatever they hold: parsed as a scene load parses them, then built into the
// world with the app's components and run for a few frames (checks in scene_build.h).
#include <cstdint>
#include <string>

#include "scene_build.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fc::fuzz::FuzzHost rig("scene_file_fuzz", {{"Empty", R"({"objects": []})"}});
  const std::string source = "scene fuzz";
  fc::host::SceneDesc desc;
  try {
    desc = fc::host::ParseSceneText(std::string(reinterpret_cast<const char*>(data), size), source);
  } catch (const fc::host::SceneFileError& e) {
    fc::fuzz::CheckNamesSource(e, source);
    return 0;
  }
  rig.run([&](fc::host::Host& host) { fc::fuzz::BuildAndRun(host, desc.objects, source, size); });
  return 0;
}
