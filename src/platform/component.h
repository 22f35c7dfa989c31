#pragma once
// The base of everything attached to objects: lifecycle moments, owned tasks, scene schema and
// dump state; safe references to components; registration of component types by name.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/object.h"
#include "platform/scene_value.h"
#include "platform/task.h"

namespace fc {

class Collider;
namespace host {
struct ComponentAccess;
}

class Component {
 public:
  virtual ~Component();
  Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject gameObject() const noexcept { return object_; }
  const std::string& typeName() const noexcept;

  // Lifecycle moments, in the order the host calls them.
  virtual void OnCreate() {}      // when the object is created or the component attached
  virtual void OnEnabled() {}     // each time the object becomes shown, the first included
  virtual void OnDisabled() {}    // each time it stops being shown
  virtual void OnFirstFrame() {}  // before its first every-frame moment
  // Every frame, and after each physics step. An override must not call these bases: they mark
  // the component as not wanting the moment, so the host stops calling it.
  virtual void OnFrame();
  virtual void OnAfterPhysics();
  // At a physics step, before the after-physics moments: `other` began to overlap a trigger
  // collider on this object (see physics.h for who takes part).
  virtual void OnTriggerContact(Collider& /*other*/) {}
  virtual void OnTapped() {}      // its object's collider was tapped
  virtual void OnDestroying() {}  // before the object is destroyed

  virtual void Describe(Schema&) {}  // fields scene files set, operations buttons call
  virtual void DumpState(StateWriter&) const {}

  // Starts a task owned by this component; its first step runs before this returns.
  void StartTask(Task task);
  void StopAllTasks();
  std::size_t runningTasks() const;

 private:
  friend struct host::ComponentAccess;  // the host's back door
  static constexpr std::size_t kHostStateBytes = 80;
  GameObject object_;
  // The host's bookkeeping of this component (its type name, tasks, flags and places in the
  // host's lists): defined by the host alone, kept inside the component for the frame loop.
  alignas(std::max_align_t) std::byte hostState_[kHostStateBytes];
};

template <class T>
T* GameObject::getComponent() const {
  for (Component* c : components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}
template <class T>
T* GameObject::addComponent() const {
  return static_cast<T*>(attach(std::make_unique<T>(), typeid(T)));
}

// A reference to a component that stays safe when its object goes.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(GameObject object) : object_(object) {}  // NOLINT: a reference is set from its object
  T* get() const { return object_ ? object_.getComponent<T>() : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  GameObject gameObject() const { return object_; }

 private:
  GameObject object_;
};

// Registers a component type under its scene-file name. Each component folder does so for all
// its types in one list, run before a host starts. Registering a type again under its own name
// does nothing; a name or a type already registered otherwise throws std::logic_error.
using ComponentFactory = std::function<std::unique_ptr<Component>()>;
void RegisterComponentType(std::string name, const std::type_info& type, ComponentFactory factory);
template <class T>
void RegisterComponent(std::string name) {
  RegisterComponentType(std::move(name), typeid(T), [] { return std::make_unique<T>(); });
}

template <class T>
struct SceneCodec<Ref<T>> {
  static bool decode(const SceneValue& v, const SceneContext& c, Ref<T>& out, std::string& e) {
    GameObject object;
    if (!SceneCodec<GameObject>::decode(v, c, object, e)) return false;
    out = Ref<T>(object);
    return true;
  }
};

}  // namespace fc
