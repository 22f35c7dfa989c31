// Scenes (see scenes.h): scene files in the assets, the object builder shared with templates,
// background loads with their hold. Depends on the world, the registry and the background work.
#include "host/scenes/scenes.h"

#include <algorithm>
#include <mutex>

#include "host/loop/background.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/world/registry.h"
#include "host/world/world.h"
#include "platform/ui.h"

namespace fc::host {

// Takes the first object with the right name at each level and never goes back: if two roots are
// called A and only the second has a child B, "A/B" finds nothing.
GameObject FindByPath(const std::vector<GameObject>& roots, const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With <= even an empty path gives one part, so parts[0] exists below. "A/" gives "A" and "",
  // and the empty part matches only an object without a name.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  GameObject current;
  for (GameObject root : roots)
    if (root.name() == parts[0]) {
      current = root;
      break;
    }
  for (std::size_t i = 1; current && i < parts.size(); ++i) {
    GameObject next;
    for (GameObject child : current.children())
      if (child.name() == parts[i]) {
        next = child;
        break;
      }
    current = next;
  }
  return current;
}

GameObject PathContext::resolveObject(const std::string& path) const {
  if (path.empty()) return {};
  // The new tree comes first, so its own objects win over others of the same name already in the
  // world.
  if (GameObject found = FindByPath(roots_, path)) return found;
  if (roots_.size() == 1)  // template paths may be relative to the instance's root
    if (GameObject found = FindByPath(roots_[0].children(), path)) return found;
  return FindByPath(host_.world().allRoots(), path);
}

namespace {

// components[i] was made from desc->components[i], and setFields relies on that pairing. `desc`
// points into the caller's descriptions, which must outlive the build.
struct Built {
  GameObject object;
  const ObjectDesc* desc;
  std::vector<Component*> components;
};

GameObject createTree(Host& host, const ObjectDesc& desc, GameObject parent, int scene, const std::string& source,
                      std::vector<Built>& built) {
  World& world = host.world();
  GameObject object = world.create(desc.name, scene, true);
  ObjectData* o = world.get(object);
  o->tag = desc.tag;
  o->activeSelf = desc.active;
  // Linked before the pose is written, so the file's values end up as the pose relative to the
  // parent.
  if (parent) world.setParent(object, parent, false);
  object.setLocalPosition(desc.position);
  object.setLocalEulerAngles(desc.rotation);
  object.setLocalScale(desc.scale);
  // Recorded before its components, so a failed build finds and removes the object too.
  const std::size_t at = built.size();
  built.push_back({object, &desc, {}});
  for (const auto& c : desc.components) {
    auto component = MakeComponent(c.type);
    // Leaves a half-built tree behind; BuildObjects finds it through `built` and removes it.
    if (!component) throw SceneFileError(source + ": object " + desc.name + ": unknown component type " + c.type);
    built[at].components.push_back(world.attach(object, std::move(component), c.type, false));
  }
  for (const auto& child : desc.children) createTree(host, child, object, scene, source, built);
  return object;
}

// Runs once all trees stand, so a field may refer to an object that comes later in the file. The
// schema is filled by this very component, and values are set through it in file order.
void setFields(const Built& b, const SceneContext& context, const std::string& source) {
  for (std::size_t i = 0; i < b.components.size(); ++i) {
    Component& component = *b.components[i];
    const ComponentDesc& desc = b.desc->components[i];
    std::string where = source + ": object " + b.desc->name + ": " + desc.type;
    Schema schema;
    component.Describe(schema);
    for (const auto& [name, value] : desc.fields) {
      auto it = std::find_if(schema.fields().begin(), schema.fields().end(),
                             [&key = name](const auto& f) { return f.name == key; });
      if (it == schema.fields().end()) throw SceneFileError(where + " has no field " + name);
      std::string error;
      if (!it->set(value, context, error)) throw SceneFileError(where + "." + name + ": " + error);
    }
    if (!desc.onClick.empty()) {
      auto* button = dynamic_cast<Button*>(&component);
      if (!button) throw SceneFileError(where + ": only a Button takes onClick bindings");
      for (const auto& b2 : desc.onClick) {
        // Checked here, as script call lines are, so a mistyped binding fails at load, not at a click.
        if (!IsRegisteredType(b2.component))
          throw SceneFileError(where + ": onClick names unknown component type '" + b2.component + "'");
        if (!HasOperation(b2.component, b2.operation))
          throw SceneFileError(where + ": onClick: " + b2.component + " has no operation '" + b2.operation + "'");
        // The object path is stored as text and not looked up here; only the component type and
        // the operation have been checked.
        button->addBinding({b2.object, b2.component, b2.operation, b2.argument});
      }
    }
  }
}

}  // namespace

// Works in passes over all descriptions: create the trees, place the roots, set the fields, finish
// creation. The roots come back in the order of `descs`.
std::vector<GameObject> BuildObjects(Host& host, const std::vector<ObjectDesc>& descs, int scene,
                                     const std::string& source, std::optional<std::pair<Vec3, Quat>> pose) {
  std::vector<Built> built;
  std::vector<GameObject> roots;
  try {
    for (const auto& desc : descs) roots.push_back(createTree(host, desc, {}, scene, source, built));
    if (pose)
      for (GameObject root : roots) {
        // Replaces the position and rotation from the description on every root; the scale stays
        // as described.
        root.setLocalPosition(pose->first);
        root.setLocalRotation(pose->second);
      }
    PathContext context(host, roots);
    for (const auto& b : built) setFields(b, context, source);
  } catch (...) {
    // Goes through `built` rather than `roots`, because a tree that failed halfway never got into
    // `roots`. Only parentless objects are destroyed directly; the rest belong to their trees.
    for (const Built& b : built)
      if (!b.object.parent()) host.world().destroyNow(b.object);
    throw;
  }
  // Waits until every field of every tree is set, so creation moments meet complete objects with
  // their references resolved.
  for (GameObject root : roots) host.world().finishCreation(root);
  return roots;
}

// A scene parsed on a worker thread; it takes over at the switch slot once loaded and released.
// With a load time set, the work is spread over it on the virtual clock, so progress climbs in
// proportion to the time passed (never to its end before the parse is handed over).
class BackgroundSceneLoad : public SceneLoad {
 public:
  BackgroundSceneLoad(Scenes& scenes, const Host& host)
      : scenes_(scenes), host_(host), startedAt_(host.time()), seconds_(host.config().loadSeconds) {}
  float progress() const override {
    // With a load time of 2 s, 1 s in gives 0.9 * 0.5 = 0.45. A loaded scene waits at 0.9 until it
    // has taken over, and only then shows 1.
    float p = done_ ? 1.0f : 0.9f * workDone();
    if (auto hold = scenes_.testHold(); hold && !done_) p = std::min(p, *hold);
    return p;
  }
  bool isDone() const override { return done_; }
  void setHold(bool hold) override { hold_ = hold; }
  bool readyToSwitch() const {
    // `workLeft_` is also 0 before the parse is handed over, so it says nothing without `loaded_`.
    return loaded_ && workDone() >= 1.0f && workLeft_ == 0 && !hold_ && !done_ && !scenes_.testHold();
  }

  Scenes& scenes_;
  const Host& host_;
  double startedAt_;
  double seconds_;
  // Filled when the parse is handed over and moved out again by switchSlot.
  std::optional<SceneDesc> desc;
  std::string error;
  bool loaded_ = false;
  bool hold_ = false;
  bool done_ = false;
  int workLeft_ = 0;  // the rooms' work for the scene not handed over yet

 private:
  float workDone() const {
    if (seconds_ <= 0) return loaded_ ? 1.0f : 0.0f;
    const float paced = static_cast<float>(std::min(1.0, (host_.time() - startedAt_) / seconds_));
    // The cap matters when the parse outlasts the load time: progress then stands at 0.9 * 0.99 =
    // 0.891 until the scene is there.
    return loaded_ ? paced : std::min(paced, 0.99f);
  }
};

Scenes::Scenes(Host& host, std::filesystem::path folder) : host_(host), folder_(std::move(folder)) {}

bool Scenes::exists(std::string_view name) const {
  // Names are plain file stems; a separator in one could lead to a file outside the scene folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
      name == "." || name == "..")
    return false;
  return std::filesystem::is_regular_file(folder_ / (std::string(name) + ".json"));
}

std::vector<std::string> Scenes::names() const {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code a missing folder yields no names instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Uses nothing but its arguments, because loadInBackground calls it on a worker thread.
static SceneDesc readScene(const std::filesystem::path& folder, const std::string& name) {
  auto file = folder / (name + ".json");
  SceneDesc desc = ParseSceneText(ReadTextFile(file), "scene " + name);
  // The file's name overrides any name given in its text, so the active name can be passed back to
  // load the scene again.
  desc.name = name;
  return desc;
}

void Scenes::loadNow(const std::string& name) {
  if (!exists(name)) throw SceneFileError("no scene named " + name);
  // The file is read and parsed before switchTo destroys anything, so a malformed one leaves the
  // old scene standing.
  switchTo(readScene(folder_, name));
}

bool Scenes::requestSwitch(std::string_view name) {
  if (!exists(name)) {
    host_.log().error("no scene named " + std::string(name));
    return false;
  }
  try {
    // Parsed now, built in switchSlot. A later request replaces an earlier one, but one that fails
    // to parse throws before the assignment and leaves the earlier one waiting.
    pending_ = readScene(folder_, std::string(name));
  } catch (const SceneFileError& e) {
    host_.log().error(e.what());
    return false;
  }
  return true;
}

std::shared_ptr<SceneLoad> Scenes::loadInBackground(std::string_view name) {
  if (!exists(name)) {
    host_.log().error("no scene named " + std::string(name));
    return nullptr;
  }
  auto load = std::make_shared<BackgroundSceneLoad>(*this, host_);
  auto result = std::make_shared<std::pair<std::optional<SceneDesc>, std::string>>();
  std::string sceneName(name);
  // The first function runs on a worker and touches only its copies and `result`; the second runs
  // on the main thread and may touch the load and the host.
  auto job = std::make_shared<ThreadJob>(
      [folder = folder_, sceneName, result] {
        try {
          result->first = readScene(folder, sceneName);
        } catch (const SceneFileError& e) {
          result->second = e.what();
        }
      },
      [this, weak = std::weak_ptr<BackgroundSceneLoad>(load), result] {
        // Only the caller's handle keeps the load alive, so dropping it abandons the load.
        auto l = weak.lock();
        if (!l) return;
        // `loaded_` stays false after a failed parse, so this load can never take over.
        if (!result->first) {
          host_.log().error(result->second);
          return;
        }
        l->desc = std::move(result->first);
        l->loaded_ = true;
        startLoadWork(l);
      });
  host_.background().add(job, host_.frame(), "the background load of the scene " + std::string(name));
  background_.push_back(load);
  return load;
}

void Scenes::startLoadWork(const std::shared_ptr<BackgroundSceneLoad>& load) {
  for (const SceneLoadWork& make : loadWork_) {
    SceneLoadJob made = make(*load->desc);
    if (!made.work) continue;
    // Counted before the job is added, so the scene cannot look ready while the job is
    // outstanding.
    ++load->workLeft_;
    auto job = std::make_shared<ThreadJob>(std::move(made.work),
                                           [weak = std::weak_ptr<BackgroundSceneLoad>(load), handOver = made.handOver] {
                                             if (handOver) handOver();
                                             // Lowered after the hand-over, so the switch waits
                                             // for that too. The hand-over runs even if the load
                                             // was dropped meanwhile.
                                             if (auto l = weak.lock()) --l->workLeft_;
                                           });
    host_.background().add(job, host_.frame(), "the work for the scene " + load->desc->name + " as it loads");
  }
}

void Scenes::switchSlot() {
  std::optional<SceneDesc> next = std::move(pending_);
  // A moved-from optional still counts as full, so without the reset the same request would come
  // up again next frame.
  pending_.reset();
  std::shared_ptr<BackgroundSceneLoad> taking;
  // A direct request wins over background loads. Among several ready loads the last one started is
  // taken, as the loop does not stop at the first.
  for (auto& weak : background_)
    if (auto l = weak.lock(); l && !next && l->readyToSwitch()) taking = l;
  std::erase_if(background_, [](const auto& w) { return w.expired(); });
  if (taking) next = std::move(taking->desc);
  if (!next) return;
  try {
    switchTo(*next);
  } catch (const SceneFileError& e) {
    host_.log().error(e.what());
  }
  if (taking) {
    // Set even if the build failed and was logged, since the description is used up and the load
    // cannot be tried again.
    taking->done_ = true;
    // Other loads started from the replaced scene are superseded.
    for (auto& weak : background_)
      if (auto l = weak.lock(); l && l != taking) l->done_ = true;
    background_.clear();
  }
}

void Scenes::switchTo(const SceneDesc& desc) {
  World& world = host_.world();
  // The old objects go before the new ones are built, so paths in the new scene can only find its
  // own objects or survivors.
  for (GameObject root : world.allRoots())
    if (world.get(root)->scene != kSurvivors) world.destroyNow(root);
  // Set before the build, so code run by creation moments already sees the new scene as active.
  // Ids start at 1, as 0 belongs to the survivors.
  active_ = nextId_++;
  activeName_ = desc.name;
  BuildObjects(host_, desc.objects, active_, "scene " + desc.name);
}

std::vector<std::pair<std::string, int>> Scenes::loaded() const {
  std::vector<std::pair<std::string, int>> out;
  // The id is 0 until the first switch, when only the survivors are listed.
  if (active_ != 0) out.emplace_back(activeName_, active_);
  out.emplace_back("survivors", kSurvivors);
  return out;
}

}  // namespace fc::host
