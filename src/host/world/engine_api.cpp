// The platform's engine calls (platform/engine.h), answered by the running host.
// Every accessor on an absent handle acts on nothing and reads defaults.
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"
#include "host/scenes/scenes.h"
#include "host/tasks/tasks.h"
#include "host/world/registry.h"
#include "host/world/world.h"

namespace fc {

using host::ComponentAccess;
using host::Host;
using host::ObjectData;

namespace {
host::World& world() { return Host::current().world(); }
// Null when no host runs as well as when the handle is stale, so the accessors built on it work
// before start and after shutdown. world() has no such check and needs a running host.
ObjectData* data(GameObject h) { return Host::exists() ? Host::current().world().get(h) : nullptr; }
// The getters that return a reference need a string that outlives the call when the object is
// absent.
const std::string& emptyText() {
  static const std::string empty;
  return empty;
}
}  // namespace

bool GameObject::alive() const noexcept { return data(*this) != nullptr; }
const std::string& GameObject::name() const {
  auto* o = data(*this);
  return o ? o->name : emptyText();
}
void GameObject::setName(std::string n) const {
  if (auto* o = data(*this)) o->name = std::move(n);
}
const std::string& GameObject::tag() const {
  auto* o = data(*this);
  return o ? o->tag : emptyText();
}
void GameObject::setTag(std::string t) const {
  if (auto* o = data(*this)) o->tag = std::move(t);
}
bool GameObject::activeSelf() const {
  auto* o = data(*this);
  return o && o->activeSelf;
}
bool GameObject::activeInHierarchy() const { return alive() && world().activeInHierarchy(*this); }
void GameObject::setActive(bool active) const {
  if (alive()) world().setActive(*this, active);
}

// The parent is looked up too, so a handle to a destroyed parent reads as no parent.
GameObject GameObject::parent() const {
  auto* o = data(*this);
  return o && data(o->parent) ? o->parent : GameObject{};
}
void GameObject::setParent(GameObject p, bool keepWorldPose) const {
  if (alive()) world().setParent(*this, p, keepWorldPose);
}
// Returns a copy, so a caller can reparent or destroy objects while going through it.
std::vector<GameObject> GameObject::children() const {
  auto* o = data(*this);
  return o ? o->children : std::vector<GameObject>{};
}
std::size_t GameObject::childCount() const {
  auto* o = data(*this);
  return o ? o->children.size() : 0;
}
GameObject GameObject::child(std::size_t i) const {
  auto* o = data(*this);
  return o && i < o->children.size() ? o->children[i] : GameObject{};
}

Vec3 GameObject::localPosition() const {
  auto* o = data(*this);
  return o ? o->localPosition : Vec3(0);
}
void GameObject::setLocalPosition(Vec3 p) const {
  if (auto* o = data(*this)) o->localPosition = p;
}
Quat GameObject::localRotation() const {
  auto* o = data(*this);
  return o ? o->localRotation : Quat(1, 0, 0, 0);
}
void GameObject::setLocalRotation(Quat r) const {
  // Kept at unit length, since repeated products such as those of rotateLocal drift away from it
  // and the world transforms take it as a pure rotation.
  if (auto* o = data(*this)) o->localRotation = glm::normalize(r);
}

// Takes the angles out in the order setLocalEulerAngles puts them in. The same rotation can come
// back as another triple, because x is kept within 90 degrees of zero: an x of 100 alone reads as
// x 80 with y and z turned by 180.
Vec3 GameObject::localEulerAngles() const {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(localRotation()), y, x, z);
  return glm::degrees(Vec3(x, y, z));
}

void GameObject::setLocalEulerAngles(Vec3 d) const {
  Vec3 r = glm::radians(d);
  // Applied about z first, then x, then y.
  setLocalRotation(glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
                   glm::angleAxis(r.z, Vec3(0, 0, 1)));
}

Vec3 GameObject::localScale() const {
  auto* o = data(*this);
  return o ? o->localScale : Vec3(1);
}
void GameObject::setLocalScale(Vec3 s) const {
  if (auto* o = data(*this)) o->localScale = s;
}
Vec3 GameObject::position() const { return alive() ? world().worldPosition(*this) : Vec3(0); }
Quat GameObject::rotation() const { return alive() ? world().worldRotation(*this) : Quat(1, 0, 0, 0); }
Vec3 GameObject::lossyScale() const { return alive() ? world().worldScale(*this) : Vec3(1); }

// The world point goes through the inverse of the parent's whole transform, scale included. Under
// a parent at x 10 with scale 2, a world x of 14 is stored as a local x of 2.
void GameObject::setPosition(Vec3 p) const {
  auto* o = data(*this);
  if (!o) return;
  glm::mat4 toLocal = data(o->parent) ? glm::inverse(world().localToWorld(o->parent)) : glm::mat4(1);
  o->localPosition = Vec3(toLocal * glm::vec4(p, 1));
}

void GameObject::setRotation(Quat r) const {
  auto* o = data(*this);
  if (!o) return;
  // Takes the parent's turn off from the left: under a parent turned 90 degrees about y, a world
  // turn of 120 about y is stored as 30.
  o->localRotation = glm::normalize(data(o->parent) ? glm::inverse(world().worldRotation(o->parent)) * r : r);
}

Vec3 GameObject::forward() const { return rotation() * Vec3(0, 0, 1); }
// The new turn is multiplied on the right, so the axis is read in the object's own frame. The axis
// must not be zero, as it is normalized.
void GameObject::rotateLocal(Vec3 axis, float degrees) const {
  setLocalRotation(localRotation() * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

void GameObject::lookAt(Vec3 target) const {
  Vec3 direction = target - position();
  // A target at the object's own place gives no direction, and normalizing it would yield NaNs, so
  // the rotation stays as it is.
  if (glm::length(direction) < 1e-6f) return;
  direction = glm::normalize(direction);
  Vec3 up(0, 1, 0);
  // Within about 0.8 degrees of straight up or down, the view direction and the y axis no longer
  // span a plane, so z takes over as the up hint.
  if (std::abs(glm::dot(direction, up)) > 0.9999f) up = Vec3(0, 0, 1);
  // The left-handed form points +z at the target, which is the axis forward() returns.
  setRotation(glm::quatLookAtLH(direction, up));
}

Vec3 GameObject::transformPoint(Vec3 local) const {
  return alive() ? Vec3(world().localToWorld(*this) * glm::vec4(local, 1)) : local;
}

void GameObject::surviveSceneLoads() const {
  auto* o = data(*this);
  if (!o) return;
  // A child shares its parent's fate when the parent is destroyed, so it could not keep the
  // promise alone.
  if (data(o->parent)) {
    Host::current().log().error("only a root object can survive scene loads: " + o->name);
    return;
  }
  // Leaving its old scene's number takes the object out of World::roots for that scene.
  o->scene = host::Scenes::kSurvivors;
  o->survives = true;
}

// The pointers are borrowed: the object still owns its components, and a pointer ends with its
// component.
std::vector<Component*> GameObject::components() const {
  std::vector<Component*> out;
  if (auto* o = data(*this))
    for (auto& c : o->components) out.push_back(c.get());
  return out;
}

// For an absent object the component is destroyed on return and the caller gets null. Otherwise
// OnCreate, and OnEnabled if the object is shown, run before this returns.
Component* GameObject::attach(std::unique_ptr<Component> component, const std::type_info& type) const {
  if (!alive()) return nullptr;
  return world().attach(*this, std::move(component), host::TypeNameOf(type), true);
}

GameObject CreateObject(std::string name) {
  Host& host = Host::current();
  GameObject object = host.world().create(std::move(name), host.scenes().activeScene());
  return object;
}

GameObject FindObject(std::string_view name) { return world().find(name); }
// Only queues the object. It stays alive and readable until the world's next destruction pass.
void Destroy(GameObject object) {
  if (object) world().requestDestroy(object);
}

ScheduledDestroy DestroyAfter(GameObject object, double seconds) {
  return ScheduledDestroy(world().scheduleDestroy(object, Host::current().time() + seconds));
}
void ScheduledDestroy::cancel() const {
  if (Host::exists()) world().cancelScheduled(id_);
}
// Counts from the present moment, not from the earlier due time: an object due at 13 and moved by
// 5 at time 12 is due at 17.
void ScheduledDestroy::moveTo(double s) const {
  if (Host::exists()) world().moveScheduled(id_, Host::current().time() + s);
}
bool ScheduledDestroy::pending() const { return id_ != 0 && Host::exists() && world().scheduled(id_); }

// Rethrowing is how the type behind an exception_ptr is found, so `failure` must not be null.
// Being noexcept, an exception that left this function would end the program.
void ReportTaskFailure(std::exception_ptr failure) noexcept {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    Host::current().log().error(std::string("task failed: ") + e.what());
  } catch (...) {
    Host::current().log().error("task failed");
  }
}

double Now() { return Host::current().time(); }

void Component::StartTask(Task task) { Host::current().tasks().start(*this, std::move(task)); }
void Component::StopAllTasks() { Host::current().tasks().kill(*this); }
std::size_t Component::runningTasks() const { return ComponentAccess::state(*this).tasks.size(); }

std::shared_ptr<const Template> LoadTemplate(std::string_view path) {
  return Host::current().resources().loadTemplate(path);
}

namespace {
// The cast is unchecked, so `tpl` must be a FileTemplate. One description goes in, so the front of
// the result is its root. A SceneFileError is logged and gives an absent handle, while other
// exceptions pass to the caller.
GameObject instantiate(const Template& tpl, std::optional<std::pair<Vec3, Quat>> pose) {
  Host& host = Host::current();
  const auto& desc = static_cast<const host::FileTemplate&>(tpl).desc();
  try {
    return host::BuildObjects(host, {desc}, host.scenes().activeScene(), "template " + tpl.path(), pose).front();
  } catch (const host::SceneFileError& e) {
    host.log().error(e.what());
    return {};
  }
}
}  // namespace

GameObject Instantiate(const Template& tpl) { return instantiate(tpl, std::nullopt); }
GameObject Instantiate(const Template& tpl, Vec3 position, Quat rotation) {
  return instantiate(tpl, std::pair{position, rotation});
}

std::shared_ptr<SceneLoad> LoadSceneInBackground(std::string_view name) {
  return Host::current().scenes().loadInBackground(name);
}
bool LoadScene(std::string_view name) { return Host::current().scenes().requestSwitch(name); }
std::string ActiveSceneName() { return Host::current().scenes().activeName(); }

float FrameTime() { return Host::current().frameTime(); }
std::uint64_t FrameCount() { return Host::current().frame(); }
void LogInfo(std::string_view text) { Host::current().log().info(text); }
void LogError(std::string_view text) { Host::current().log().error(text); }

std::string FormatNumber(double value) {
  if (value == 0) return "0";  // also for -0
  char buffer[32];
  // Seven significant digits hide float noise: 0.1f widened to double prints as 0.1, and 12345678
  // prints as 1.234568e+07. The longest results, such as -1.234568e-308, fit the buffer easily.
  std::snprintf(buffer, sizeof buffer, "%.7g", value);
  return buffer;
}

}  // namespace fc
