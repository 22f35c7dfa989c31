#pragma once
// Building parsed object trees the way a scene load or a template instance does, for the scene
// and template fuzz targets. What must hold: a tree that fails to build leaves no object behind,
// one that builds has its roots in order under their names, a few frames run over it, and its
// dump grows no faster than the file (however deep the tree).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_host.h"
#include "host/scenes/scene_file.h"
#include "host/scenes/scenes.h"
#include "host/session/dump.h"
#include "host/world/world.h"

namespace fc::fuzz {

// `source` is the name the input is parsed under; every error must name it first.
inline void CheckNamesSource(const host::SceneFileError& e, const std::string& source) {
  if (std::string(e.what()).rfind(source, 0) != 0)
    Fail("an error that does not name its file: " + std::string(e.what()));
}

// An object or component of a few bytes in the file dumps as a few hundred (its state's lines).
constexpr std::size_t kDumpBytesPerFileByte = 256, kDumpSlack = 64 * 1024;

inline void BuildAndRun(host::Host& host, const std::vector<host::ObjectDesc>& descs, const std::string& source,
                        std::size_t fileSize, std::optional<std::pair<Vec3, Quat>> pose = {}) {
  const std::size_t before = host.world().objectCount();
  std::vector<GameObject> roots;
  try {
    roots = host::BuildObjects(host, descs, host.scenes().activeScene(), source, pose);
  } catch (const host::SceneFileError& e) {
    CheckNamesSource(e, source);
    if (host.world().objectCount() != before) Fail("a tree that failed to build left objects behind");
    return;
  }
  if (roots.size() != descs.size())
    Fail("built " + std::to_string(roots.size()) + " roots of " + std::to_string(descs.size()));
  for (std::size_t i = 0; i < roots.size(); ++i)
    if (roots[i] && roots[i].name() != descs[i].name)
      Fail("root " + std::to_string(i) + " is named " + roots[i].name());
  host.run(3);
  const std::size_t dumped = host::DumpScenes(host, true).size();
  if (dumped > kDumpBytesPerFileByte * fileSize + kDumpSlack)
    Fail("a file of " + std::to_string(fileSize) + " bytes dumps as " + std::to_string(dumped));
}

}  // namespace fc::fuzz
