// Embeds the flash cards library: starts the engine host on a tiny scene that uses two of the
// app's components beside one of this program's own, runs a few frames, then calls the
// language chooser through its header and the panel switch by its operation's name, as a
// button would. The panel switch is named only in the scene, so it works only when the app's
// component lists were run. Exits non-zero when the library did not behave.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/world/registry.h"
#include "language/language_select.h"
#include "language/preference_file.h"
#include "platform/engine.h"
#include "system/components.h"

namespace {

namespace fs = std::filesystem;

// This program's own component: counts the frames its object has been shown for.
class FrameCounter : public fc::Component {
 public:
  void OnFrame() override { ++frames; }
  int frames = 0;
};

constexpr const char* kScene = R"({
  "objects": [
    {"name": "Chooser", "components": [
      {"type": "LanguageSelect", "English": "English", "LanguageUi": "LanguageUi"},
      {"type": "FrameCounter"}]},
    {"name": "English"},
    {"name": "LanguageUi"},
    {"name": "Panels", "components": [{"type": "ActiveOrUnactive", "VrPlane": "Vr", "ARPlane": "Ar"}]},
    {"name": "Vr", "active": false},
    {"name": "Ar"}
  ]
})";

int check(bool ok, const char* what) {
  std::printf("%-52s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// Calls OpenVR on the scene's panel switch by name, as a button bound to it would.
int openVr(fc::host::Host& host) {
  std::string error = "no ActiveOrUnactive on Panels";
  bool called = false;
  for (fc::Component* c : fc::FindObject("Panels").components())
    if (c->typeName() == "ActiveOrUnactive")
      called = fc::host::InvokeOperation(*c, "OpenVR", {}, fc::host::PathContext(host, {}), error);
  if (!called) std::printf("OpenVR: %s\n", error.c_str());
  host.run(1);
  return check(called && fc::FindObject("Vr") && !fc::FindObject("Ar"), "the panel switch showed the VR panel");
}

int run(const fs::path& dir) {
  fs::create_directories(dir / "assets/scenes");
  std::ofstream(dir / "assets/scenes/Embed.json") << kScene;
  fc::host::HostConfig config;
  config.assetsDir = dir / "assets";
  config.deviceDir = dir / "device";
  // The app's components and ours, by the names the scene file uses.
  fc::RegisterSystemComponents();
  fc::RegisterComponent<FrameCounter>("FrameCounter");
  fc::host::Host host(config);
  host.scenes().loadNow("Embed");
  host.run(5);

  fc::GameObject chooser = fc::FindObject("Chooser");
  int failures = check(chooser.getComponent<FrameCounter>() && chooser.getComponent<FrameCounter>()->frames == 5,
                       "our own component ran every frame");
  const std::string file = fc::preference::FilePath();
  failures += check(fc::preference::Read(file, 0, false) == "yingyu", "the chooser stored English on first start");
  auto* select = chooser.getComponent<fc::LanguageSelect>();
  if (select) select->ChieseLaguage("zhongwen01");
  host.run(1);
  failures += check(fc::preference::Read(file, 0, false) == "zhongwen01", "choosing a language stored its key");
  failures += check(!fc::FindObject("LanguageUi"), "the chooser panel is hidden once chosen");
  return failures + openVr(host);
}

}  // namespace

int main() {
  std::random_device random;
  const fs::path dir = fs::temp_directory_path() / ("flashcards-embed-" + std::to_string(random()));
  int failures = 0;
  try {
    failures = run(dir);
  } catch (const std::exception& e) {
    std::printf("embed: %s\n", e.what());
    failures = 1;
  }
  fs::remove_all(dir);
  return failures == 0 ? 0 : 1;
}
