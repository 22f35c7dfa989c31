// SaveZip over arbitrary bytes. Whatever the archive holds, nothing may be written outside the
// install folder and the call's own staging folder, no link standing in the install folder may
// be written through, and no staging folder may be left once SaveZip returns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "language/load_music.h"
#include "system/components.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "save_zip_fuzz: %s\n", why.c_str());
  std::abort();
}

// Every entry under `root` but the install folder's content: a link's target, a file's bytes.
std::map<std::string, std::string> Outside(const fs::path& root, const fs::path& install) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (path.parent_path() == install) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink())
      seen[path.string()] = "link " + fs::read_symlink(path).string();
    else if (it->is_directory())
      seen[path.string()] = "folder";
    else {
      std::ifstream in(path, std::ios::binary);
      seen[path.string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return seen;
}

// One device folder for the whole run; a host over it for each input, so each input's
// allocations are freed by its end and the leak check stays quiet but meaningful.
struct Rig {
  fs::path root = fs::temp_directory_path() / ("save_zip_fuzz-" + std::to_string(::getpid()));
  fc::host::HostConfig config;
  fs::path files, install;

  Rig() {
    fs::remove_all(root);
    fs::create_directories(root / "assets/scenes");
    std::ofstream(root / "assets/scenes/Packs.json")
        << R"({"objects":[{"name":"Packs","components":[{"type":"LoadMusic"}]}]})";
    config.assetsDir = root / "assets";
    config.deviceDir = root / "device";
    config.logToStderr = false;
    files = root / "device/data/data" / config.appId / "files";
    install = files / "Language";
    { fc::host::Host makesTheDeviceFolders(config); }
    fs::create_directories(files / "outside");
    std::ofstream(files / "outside/keep.txt") << "keep";
  }
  ~Rig() { fs::remove_all(root); }

  // The install folder as each input finds it: links that lead out of it, to a folder and a file.
  void resetInstallFolder() const {
    fs::remove_all(install);
    fs::create_directories(install);
    fs::create_directory_symlink("../outside", install / "deyu");
    fs::create_symlink("../outside/keep.txt", install / "top.txt");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Rig rig;
  rig.resetInstallFolder();
  const fs::path device = rig.config.deviceDir;
  const auto before = Outside(device, rig.install);
  {
    fc::RegisterSystemComponents();
    fc::host::Host host(rig.config);
    host.scenes().loadNow("Packs");
    if (fc::AppDataPath() != "/" + rig.files.lexically_relative(device).string())
      Fail("unexpected data folder " + fc::AppDataPath());
    fc::FindObject("Packs").getComponent<fc::LoadMusic>()->SaveZip("Language", fc::Bytes(data, data + size));
  }
  const auto after = Outside(device, rig.install);
  if (before == after) return 0;
  for (const auto& [path, what] : after) {
    if (before.count(path) && before.at(path) == what) continue;
    if (path.find(".unpacking-") != std::string::npos) Fail("a staging folder is left: " + path);
    Fail("written outside the install folder: " + path);
  }
  for (const auto& [path, what] : before)
    if (!after.count(path)) Fail("removed outside the install folder: " + path);
  return 0;
}
