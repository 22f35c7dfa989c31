#pragma once
// The scene tree: storage of scene objects under generation handles, their hierarchy and
// transforms, attached components and the lifecycle walks (enabled/disabled parents first on
// the way in, children first on the way out), deferred and delayed destruction.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/world/component_kinds.h"
#include "host/world/component_state.h"
#include "platform/engine.h"

namespace fc::host {

class Host;

struct ObjectData {
  std::uint32_t generation = 0;
  bool alive = false;
  std::string name;
  std::string tag = "Untagged";
  bool activeSelf = true;
  bool shown = false;  // enabled moments delivered and not withdrawn
  GameObject parent;
  std::vector<GameObject> children;
  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};
  std::vector<std::unique_ptr<Component>> components;
  int scene = 0;  // the scene it belongs to
  bool survives = false;
  bool destroyRequested = false;
  bool creating = false;  // built but creation moments not yet run
};

class World {
 public:
  // How deep objects may nest, templates placed under scene objects included; a change of parent
  // that would nest deeper is refused with an error line. So every walk of a tree recurses at most this deep.
  static constexpr int kMaxTreeDepth = 1024;

  explicit World(Host& host) : host_(host) {}
  ~World();

  // Objects; `creating` objects get their moments from finishCreation().
  GameObject create(std::string name, int scene, bool creating = false);
  ObjectData* get(GameObject handle);
  const ObjectData* get(GameObject handle) const;
  bool alive(GameObject handle) const { return get(handle) != nullptr; }

  // Attaches without moments (scene building) or with them (run time).
  Component* attach(GameObject object, std::unique_ptr<Component> component, std::string typeName, bool runMoments);
  // Runs creation and enabled moments of a freshly built tree, parents first.
  void finishCreation(GameObject root);

  void setActive(GameObject object, bool active);
  void setParent(GameObject child, GameObject parent, bool keepWorldPose);
  bool activeInHierarchy(GameObject object) const;

  Vec3 worldPosition(GameObject object) const;
  Quat worldRotation(GameObject object) const;
  Vec3 worldScale(GameObject object) const;
  glm::mat4 localToWorld(GameObject object) const;
  int height(GameObject root) const;  // the levels of the tree from `root` down, 1 for a leaf

  void requestDestroy(GameObject object);
  void destructionPass();  // destroys what was requested, until nothing is left
  void destroyNow(GameObject object);

  std::uint64_t scheduleDestroy(GameObject object, double due);
  void cancelScheduled(std::uint64_t id);
  void moveScheduled(std::uint64_t id, double due);
  bool scheduled(std::uint64_t id) const;
  void destroyDue(double now);  // the earliest due schedule of an object wins

  GameObject find(std::string_view name) const;
  std::vector<GameObject> roots(int scene) const;
  std::vector<GameObject> allRoots() const;  // every scene's, in creation order
  std::size_t objectCount() const { return liveCount_; }

  // Components in attach order; entries of destroyed components are null.
  std::vector<Component*>& components() { return components_; }
  void compactComponents();
  // Components that take every-frame or after-physics moments, in attach order. Valid until the
  // next destruction; components attached meanwhile join at the next call.
  const std::vector<Component*>& frameComponents() {
    refreshLists();
    return frameList_;
  }
  const std::vector<Component*>& physicsComponents() {
    refreshLists();
    return physicsList_;
  }
  void listsChanged() { listsDirty_ = true; }
  // The live components that are one of Ts, in attach order (component_kinds.h).
  template <class... Ts>
  std::vector<Component*> ofKind() {
    std::vector<Component*> out;
    for (std::size_t i : kinds_.members(&ComponentKinds::isOneOf<Ts...>, components_))
      if (components_[i]) out.push_back(components_[i]);
    return out;
  }
  template <class T>
  std::vector<T*> allOf() {
    std::vector<T*> out;
    for (Component* c : ofKind<T>()) out.push_back(static_cast<T*>(c));
    return out;
  }
  // Indexes into components() of components still waiting for their first frame.
  std::vector<std::size_t>& awaitingFirstFrame() { return awaitingFirstFrame_; }

 private:
  void deliverEnabled(GameObject object);   // walk shown subtree, parents first
  void deliverDisabled(GameObject object);  // children first
  void removeFromParent(GameObject child);
  void destroyTree(GameObject object);
  void refreshLists();
  void setShown(ObjectData& o, bool shown);

  // Process-wide, never reset: no two objects of any host in this process share a generation, so
  // a handle kept from an earlier host finds nothing in a later one.
  inline static std::uint32_t lastGeneration_ = 0;
  Host& host_;
  std::deque<ObjectData> objects_;
  std::vector<std::uint32_t> free_;
  std::vector<GameObject> rootOrder_;
  std::vector<Component*> components_;
  std::size_t liveCount_ = 0;
  std::size_t nullComponents_ = 0;
  struct Scheduled {
    std::uint64_t id;
    GameObject object;
    double due;
  };
  std::vector<Scheduled> scheduled_;
  std::uint64_t nextScheduleId_ = 1;
  std::vector<GameObject> destroyQueue_;
  std::vector<Component*> frameList_;
  std::vector<Component*> physicsList_;
  bool listsDirty_ = true;
  std::vector<std::size_t> awaitingFirstFrame_;
  ComponentKinds kinds_;
};

}  // namespace fc::host
