#pragma once
// The engine as the system sees it.
//
//   GameObject        generation handle of a scene object: identity, hierarchy, transform, components
//   Component         base of everything attached to objects: lifecycle moments, tasks, scene schema
//   Task + waits      stepwise tasks (C++20 coroutines) owned by a component
//   Schema            what a component type lets scene files set and buttons call
//   resources         templates loaded by path, instances of them
//   scenes            loading by name, at once or in the background with a hold
//   destroy           deferred to the frame's destruction pass, or after a delay (cancellable)
//   time, log         the virtual clock's frame time; the developer log
//
// Every call here is made on the main thread. A handle never dangles: once its object is
// destroyed it tests false and every accessor acts on nothing (reads give defaults).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

class Component;
class Collider;
namespace host { struct ComponentAccess; }

// ---- scene objects -------------------------------------------------------------------------

class GameObject {
 public:
  GameObject() = default;
  GameObject(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  [[nodiscard]] bool alive() const noexcept;                // set and not destroyed
  explicit operator bool() const noexcept { return alive(); }
  bool operator==(const GameObject&) const = default;
  std::uint32_t index() const noexcept { return index_; }
  std::uint32_t generation() const noexcept { return generation_; }

  const std::string& name() const;                          // "" when absent
  void setName(std::string name) const;
  const std::string& tag() const;
  void setTag(std::string tag) const;

  bool activeSelf() const;                                  // the object's own flag
  bool activeInHierarchy() const;                           // own flag and every ancestor's
  void setActive(bool active) const;                        // shown objects get enabled/disabled moments

  GameObject parent() const;
  void setParent(GameObject parent, bool keepWorldPose = true) const;  // absent parent: scene root
  std::vector<GameObject> children() const;                 // in order
  std::size_t childCount() const;
  GameObject child(std::size_t index) const;                // absent when out of range

  Vec3 localPosition() const;
  void setLocalPosition(Vec3 position) const;
  Quat localRotation() const;
  void setLocalRotation(Quat rotation) const;
  Vec3 localEulerAngles() const;                            // degrees; about z, then x, then y
  void setLocalEulerAngles(Vec3 degrees) const;
  Vec3 localScale() const;
  void setLocalScale(Vec3 scale) const;
  Vec3 position() const;                                    // world
  void setPosition(Vec3 position) const;
  Quat rotation() const;                                    // world
  void setRotation(Quat rotation) const;
  Vec3 lossyScale() const;                                  // world scale, ignoring shear
  Vec3 forward() const;                                     // world +z of the object
  void rotateLocal(Vec3 axis, float degrees) const;         // about the object's own local axis
  void lookAt(Vec3 worldTarget) const;                      // forward toward target, world up kept
  Vec3 transformPoint(Vec3 local) const;                    // local point to world

  void surviveSceneLoads() const;                           // kept when scenes are replaced

  std::vector<Component*> components() const;
  template <class T> T* getComponent() const;               // first component of type T
  template <class T> T* addComponent() const;               // creation moment runs at once

 private:
  Component* attach(std::unique_ptr<Component> component, const std::type_info& type) const;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

GameObject CreateObject(std::string name);                  // empty object in the active scene
GameObject FindObject(std::string_view name);               // first active object of that name
void Destroy(GameObject object);                            // in the frame's next destruction pass

// A destroy scheduled after a delay; the earliest due schedule on an object wins.
class ScheduledDestroy {
 public:
  ScheduledDestroy() = default;
  explicit ScheduledDestroy(std::uint64_t id) : id_(id) {}
  void cancel() const;
  void moveTo(double secondsFromNow) const;
  bool pending() const;
 private:
  std::uint64_t id_ = 0;
};
ScheduledDestroy DestroyAfter(GameObject object, double seconds);

// ---- stepwise tasks ------------------------------------------------------------------------

// What a suspended task waits for; the host resumes it at the matching slot of the frame order.
struct TaskWait {
  enum class Kind { None, NextFrame, EndOfFrame, PhysicsStep, Seconds, Condition };
  Kind kind = Kind::None;
  std::uint64_t slot = 0;                    // host's slot counter when the wait began
  std::uint64_t frame = 0;                   // frame when the wait began
  double due = 0;                            // Seconds: virtual time to resume at
  std::function<bool()> ready;               // Condition: resumed once this holds
};

// Marks when and where a wait begins (implemented by the host).
void BeginWait(TaskWait& wait, TaskWait::Kind kind);
double Now();                                // virtual seconds since the run began

class [[nodiscard]] Task {
 public:
  struct promise_type {
    TaskWait wait;
    std::exception_ptr failure;
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { if (handle_) handle_.destroy(); }  // kills the task: its locals' destructors run

  bool done() const noexcept { return !handle_ || handle_.done(); }
  Handle handle() const noexcept { return handle_; }

 private:
  Handle handle_;
};

// The waits a task may co_await.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
  void await_suspend(Task::Handle h) const { BeginWait(h.promise().wait, TaskWait::Kind::NextFrame); }
};
struct EndOfFrame : WaitBase {
  void await_suspend(Task::Handle h) const { BeginWait(h.promise().wait, TaskWait::Kind::EndOfFrame); }
};
struct NextPhysicsStep : WaitBase {
  void await_suspend(Task::Handle h) const { BeginWait(h.promise().wait, TaskWait::Kind::PhysicsStep); }
};
struct WaitSeconds : WaitBase {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  void await_suspend(Task::Handle h) const {
    BeginWait(h.promise().wait, TaskWait::Kind::Seconds);
    h.promise().wait.due = Now() + seconds;
  }
};
// Resumed once `condition` holds, checked once a frame. Pass a named condition: g++ 12 destroys
// a lambda written inside a co_await expression twice, so the constructor refuses temporaries.
struct WaitUntil : WaitBase {
  std::function<bool()> condition;
  template <class Condition>
  explicit WaitUntil(Condition&& c) : condition(c) {
    static_assert(std::is_lvalue_reference_v<Condition>,
                  "name the condition first: auto ready = [..] {..}; co_await WaitUntil(ready);");
  }
  void await_suspend(Task::Handle h) const {
    BeginWait(h.promise().wait, TaskWait::Kind::Condition);
    h.promise().wait.ready = condition;
  }
};

// ---- scene schema --------------------------------------------------------------------------

// A value written in a scene file or passed by a button: objects and resources are paths.
using SceneValue = std::variant<std::monostate, bool, double, std::string, std::vector<std::string>>;

// Resolves what a scene value names, in the scene being built.
class SceneContext {
 public:
  virtual ~SceneContext() = default;
  virtual GameObject resolveObject(const std::string& path) const = 0;
};

// How a field or argument type reads a scene value; false with `error` set when it cannot.
template <class T> struct SceneCodec;

class Schema {
 public:
  using Setter = std::function<bool(const SceneValue&, const SceneContext&, std::string& error)>;
  using Invoker = std::function<bool(Component&, const SceneValue&, const SceneContext&, std::string& error)>;

  template <class T> void field(std::string name, T& target) {
    setters_.push_back({std::move(name), [&target](const SceneValue& v, const SceneContext& c, std::string& e) {
                          return SceneCodec<T>::decode(v, c, target, e);
                        }});
  }
  template <class C> void operation(std::string name, void (C::*method)()) {
    invokers_.push_back({std::move(name), [method](Component& self, const SceneValue&, const SceneContext&, std::string&) {
                           (static_cast<C&>(self).*method)();
                           return true;
                         }});
  }
  template <class C, class A> void operation(std::string name, void (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    invokers_.push_back({std::move(name), [method](Component& self, const SceneValue& v, const SceneContext& c, std::string& e) {
                           Arg arg{};
                           if (!SceneCodec<Arg>::decode(v, c, arg, e)) return false;
                           (static_cast<C&>(self).*method)(arg);
                           return true;
                         }});
  }

  struct NamedSetter { std::string name; Setter set; };
  struct NamedInvoker { std::string name; Invoker invoke; };
  const std::vector<NamedSetter>& fields() const { return setters_; }
  const std::vector<NamedInvoker>& operations() const { return invokers_; }

 private:
  std::vector<NamedSetter> setters_;
  std::vector<NamedInvoker> invokers_;
};

// What the dump shows of a component's public state.
class StateWriter {
 public:
  virtual ~StateWriter() = default;
  virtual void write(std::string_view key, double value) = 0;
  virtual void write(std::string_view key, bool value) = 0;
  virtual void write(std::string_view key, std::string_view value) = 0;
  void write(std::string_view key, const char* value) { write(key, std::string_view(value)); }
  virtual void write(std::string_view key, Vec3 value) = 0;
};

// ---- components ----------------------------------------------------------------------------

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject gameObject() const noexcept { return object_; }
  const std::string& typeName() const noexcept { return typeName_; }

  // Lifecycle moments, in the order the host calls them.
  virtual void OnCreate() {}               // when the object is created or the component attached
  virtual void OnEnabled() {}              // each time the object becomes shown, the first included
  virtual void OnDisabled() {}             // each time it stops being shown
  virtual void OnFirstFrame() {}           // before its first every-frame moment
  virtual void OnFrame() { wantsFrame_ = false; }           // every frame
  virtual void OnAfterPhysics() { wantsPhysics_ = false; }  // after each physics step
  // At a physics step, before the after-physics moments: `other` began to overlap a trigger
  // collider on this object (see physics.h for who takes part).
  virtual void OnTriggerContact(Collider& /*other*/) {}
  virtual void OnTapped() {}               // its object's collider was tapped
  virtual void OnDestroying() {}           // before the object is destroyed

  virtual void Describe(Schema&) {}        // fields scene files set, operations buttons call
  virtual void DumpState(StateWriter&) const {}

  // Starts a task owned by this component; its first step runs before this returns.
  void StartTask(Task task);
  void StopAllTasks();
  std::size_t runningTasks() const;

 private:
  friend struct host::ComponentAccess;     // the host's back door
  GameObject object_;
  std::string typeName_;
  std::vector<Task> tasks_;
  bool wantsFrame_ = true;
  bool wantsPhysics_ = true;
  bool firstFrameDone_ = false;
  bool destroyed_ = false;
  bool shown_ = false;                                      // its object is active in the hierarchy
  std::size_t hostIndex_ = static_cast<std::size_t>(-1);   // place in the host's component list
  std::size_t taskSlot_ = static_cast<std::size_t>(-1);    // place in the scheduler's list of owners
};

template <class T> T* GameObject::getComponent() const {
  for (Component* c : components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}
template <class T> T* GameObject::addComponent() const {
  return static_cast<T*>(attach(std::make_unique<T>(), typeid(T)));
}

// A reference to a component that stays safe when its object goes.
template <class T> class Ref {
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

// Registers a component type under its scene-file name, from its own .cpp file.
using ComponentFactory = std::function<std::unique_ptr<Component>()>;
bool RegisterComponentType(std::string name, const std::type_info& type, ComponentFactory factory);
#define FC_REGISTER_COMPONENT(Type) \
  static const bool fc_registered_##Type = ::fc::RegisterComponentType(#Type, typeid(Type), [] { return std::make_unique<Type>(); })

// ---- resources -----------------------------------------------------------------------------

// An object template from the resource store; instances are full copies of it.
class Template {
 public:
  virtual ~Template() = default;
  virtual const std::string& path() const = 0;
};
std::shared_ptr<const Template> LoadTemplate(std::string_view path);   // null when none at path
GameObject Instantiate(const Template& tpl);                            // at the template's own pose
GameObject Instantiate(const Template& tpl, Vec3 position, Quat rotation);

// ---- scenes --------------------------------------------------------------------------------

class SceneLoad {
 public:
  virtual ~SceneLoad() = default;
  virtual float progress() const = 0;      // 0..1; stops at 0.9 while held once loaded
  virtual bool isDone() const = 0;         // the loaded scene has taken over
  virtual void setHold(bool hold) = 0;     // held: the loaded scene waits to take over
};
std::shared_ptr<SceneLoad> LoadSceneInBackground(std::string_view name);  // null for an unknown name
bool LoadScene(std::string_view name);     // switches at this frame's scene-switch slot
std::string ActiveSceneName();

// ---- time and log --------------------------------------------------------------------------

float FrameTime();                         // seconds of the current frame (1 / frame rate)
std::uint64_t FrameCount();
void LogInfo(std::string_view text);
void LogError(std::string_view text);
std::string FormatNumber(double value);    // up to 7 significant digits, no trailing zeros

// ---- codecs of the built-in field kinds ----------------------------------------------------

template <> struct SceneCodec<bool> {
  static bool decode(const SceneValue& v, const SceneContext&, bool& out, std::string& e);
};
template <> struct SceneCodec<double> {
  static bool decode(const SceneValue& v, const SceneContext&, double& out, std::string& e);
};
template <> struct SceneCodec<float> {
  static bool decode(const SceneValue& v, const SceneContext&, float& out, std::string& e);
};
template <> struct SceneCodec<int> {
  static bool decode(const SceneValue& v, const SceneContext&, int& out, std::string& e);
};
template <> struct SceneCodec<std::uint32_t> {
  static bool decode(const SceneValue& v, const SceneContext&, std::uint32_t& out, std::string& e);
};
template <> struct SceneCodec<std::string> {
  static bool decode(const SceneValue& v, const SceneContext&, std::string& out, std::string& e);
};
template <> struct SceneCodec<GameObject> {
  static bool decode(const SceneValue& v, const SceneContext&, GameObject& out, std::string& e);
};
template <> struct SceneCodec<std::vector<GameObject>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::vector<GameObject>& out, std::string& e);
};
template <class T> struct SceneCodec<Ref<T>> {
  static bool decode(const SceneValue& v, const SceneContext& c, Ref<T>& out, std::string& e) {
    GameObject object;
    if (!SceneCodec<GameObject>::decode(v, c, object, e)) return false;
    out = Ref<T>(object);
    return true;
  }
};
template <> struct SceneCodec<std::shared_ptr<const Template>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::shared_ptr<const Template>& out, std::string& e);
};

}  // namespace fc
