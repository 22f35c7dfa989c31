#pragma once
// Scenes: the assets' scenes/NAME.json files, built into the world at once or loaded in the
// background (parsed on a worker thread, handed over at the next frame start, held at 0.9 until
// released), and the scene switch at the end of the frame. Rooms may add work of their own to a
// background load (the recogniser builds the cards of the scene to come): it runs on the worker
// pool behind the loading screen once the scene is parsed, and the scene takes over only when it
// is done, so the frame that starts the scene does none of it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/scenes/scene_file.h"
#include "platform/engine.h"

namespace fc::host {

class Host;

// Resolves object paths ("Canvas/Panel/Label") from a set of roots, then from every scene.
class PathContext : public SceneContext {
 public:
  PathContext(Host& host, std::vector<GameObject> roots) : host_(host), roots_(std::move(roots)) {}
  GameObject resolveObject(const std::string& path) const override;

 private:
  Host& host_;
  std::vector<GameObject> roots_;
};
GameObject FindByPath(const std::vector<GameObject>& roots, const std::string& path);

// Builds objects from descs: objects first, then fields (references resolve within the new
// tree, then globally), then creation and enabled moments. Throws SceneFileError on a bad field.
std::vector<GameObject> BuildObjects(Host& host, const std::vector<ObjectDesc>& descs, int scene,
                                     const std::string& source, std::optional<std::pair<Vec3, Quat>> pose = {});

// Work for a scene loading in the background, made from its parsed description on the main
// thread: `work` runs on the worker pool, then `handOver` on the main thread at a frame start.
// No work: nothing to do for this scene.
struct SceneLoadJob {
  std::function<void()> work;
  std::function<void()> handOver;
};
using SceneLoadWork = std::function<SceneLoadJob(const SceneDesc& scene)>;

class Scenes {
 public:
  static constexpr int kSurvivors = 0;  // the scene of objects marked to survive loads

  Scenes(Host& host, std::filesystem::path folder);
  bool exists(std::string_view name) const;
  std::vector<std::string> names() const;

  void loadNow(const std::string& name);  // replaces every scene at once; throws SceneFileError
  bool requestSwitch(std::string_view name);
  std::shared_ptr<SceneLoad> loadInBackground(std::string_view name);
  void addLoadWork(SceneLoadWork work) { loadWork_.push_back(std::move(work)); }
  void switchSlot();  // the frame order's scene switch

  int activeScene() const { return active_; }
  const std::string& activeName() const { return activeName_; }
  std::vector<std::pair<std::string, int>> loaded() const;  // name and id, survivors included

  // Tests hold background loads at a fraction: their progress stops there and they never take over.
  void holdProgressAt(std::optional<float> fraction) { testHold_ = fraction; }
  std::optional<float> testHold() const { return testHold_; }

 private:
  void switchTo(const SceneDesc& desc);
  void startLoadWork(const std::shared_ptr<class BackgroundSceneLoad>& load);
  Host& host_;
  std::filesystem::path folder_;
  int active_ = 0;
  int nextId_ = 1;
  std::string activeName_;
  std::optional<SceneDesc> pending_;
  std::vector<std::weak_ptr<class BackgroundSceneLoad>> background_;
  std::optional<float> testHold_;
  std::vector<SceneLoadWork> loadWork_;
};

}  // namespace fc::host
