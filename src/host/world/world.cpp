// The scene tree (see world.h): the engine host's own object model, headless, single-threaded.
// Moments are delivered by small tree walks; changes made by a moment to the tree are seen by
// the walk only where they touch objects it has not reached yet.
#include "host/world/world.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/tasks/tasks.h"

namespace fc::host {

World::~World() {
  // Objects go without moments: the host is shutting down.
  for (auto& o : objects_) o.components.clear();
}

GameObject World::create(std::string name, int scene, bool creating) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(objects_.size());
    objects_.emplace_back();
  }
  ObjectData& o = objects_[index];
  o = ObjectData{};
  // One counter serves all slots, so a reused slot gets a new number. After slot 3 of generation 7
  // is freed and reused as generation 12, the old handle (3, 7) finds nothing.
  o.generation = ++lastGeneration_;
  o.alive = true;
  o.name = std::move(name);
  o.scene = scene;
  o.creating = creating;
  // An object under construction stays hidden until finishCreation, while any other is a root and
  // shown at once.
  o.shown = !creating;
  ++liveCount_;
  GameObject handle(index, o.generation);
  rootOrder_.push_back(handle);
  return handle;
}

ObjectData* World::get(GameObject h) {
  if (h.index() >= objects_.size()) return nullptr;
  ObjectData& o = objects_[h.index()];
  return o.alive && o.generation == h.generation() ? &o : nullptr;
}

const ObjectData* World::get(GameObject h) const { return const_cast<World*>(this)->get(h); }

Component* World::attach(GameObject object, std::unique_ptr<Component> component, std::string typeName,
                         bool runMoments) {
  ObjectData* o = get(object);
  if (!o) return nullptr;
  Component* c = component.get();
  // All bookkeeping is done before OnCreate, so the moment can already use its object, its type
  // name and the kind lists.
  ComponentAccess::bind(*c, object, std::move(typeName));
  ComponentAccess::index(*c) = components_.size();
  components_.push_back(c);
  kinds_.attached(*c, ComponentAccess::index(*c));
  o->components.push_back(std::move(component));
  ComponentAccess::shown(*c) = o->shown;
  listsDirty_ = true;
  awaitingFirstFrame_.push_back(ComponentAccess::index(*c));
  if (runMoments) {
    c->OnCreate();
    // Looked up again because OnCreate may have hidden or destroyed the object, and OnEnabled is
    // due only if it is still shown.
    ObjectData* now = get(object);
    if (now && now->shown && !ComponentAccess::destroyed(*c)) c->OnEnabled();
  }
  return c;
}

// Ends the build of a tree whose components were attached without moments. The list is breadth
// first, so parents get OnCreate before their children, and the whole tree has had it before the
// enabling walk below starts.
void World::finishCreation(GameObject root) {
  std::vector<GameObject> order{root};
  for (std::size_t i = 0; i < order.size(); ++i)
    if (ObjectData* o = get(order[i])) {
      o->creating = false;
      for (GameObject child : o->children) order.push_back(child);
    }
  for (GameObject h : order) {
    ObjectData* o = get(h);
    for (std::size_t i = 0; o && i < o->components.size(); ++i, o = get(h)) o->components[i]->OnCreate();
  }
  if (ObjectData* o = get(root); o && o->activeSelf) {
    ObjectData* p = get(o->parent);
    // Under a hidden parent nothing is enabled now; the parent's own deliverEnabled reaches this
    // tree later.
    if (!p || p->shown) deliverEnabled(root);
  }
}

void World::deliverEnabled(GameObject h) {
  ObjectData* o = get(h);
  if (!o || o->shown || !o->activeSelf || o->creating) return;
  // Marked before the moments run, so OnEnabled sees its object as active and a nested call for
  // the same object returns at the check above.
  setShown(*o, true);
  for (std::size_t i = 0; i < o->components.size(); ++i) {
    o->components[i]->OnEnabled();
    o = get(h);
    if (!o || !o->shown) return;  // the moment hid or destroyed its own object
  }
  // Walks a copy, since a moment may add, move or destroy children. The parent is checked again
  // before each child, because a sibling's moment may have hidden it.
  std::vector<GameObject> children = o->children;
  for (GameObject child : children) {
    o = get(h);
    if (!o || !o->shown) return;
    deliverEnabled(child);
  }
}

// The mirror of deliverEnabled: the flag falls from the top down, but the children get OnDisabled
// before their parent does.
void World::deliverDisabled(GameObject h) {
  ObjectData* o = get(h);
  if (!o || !o->shown) return;
  setShown(*o, false);
  std::vector<GameObject> children = o->children;
  for (GameObject child : children) deliverDisabled(child);
  o = get(h);
  for (std::size_t i = 0; o && i < o->components.size(); ++i, o = get(h)) {
    Component& c = *o->components[i];
    c.OnDisabled();
    // Killed after the moment, so a task started inside OnDisabled ends too.
    host_.tasks().kill(c);
  }
}

// Reads the kept flag instead of walking up the tree, so each change of activity or parent has to
// go through the deliver functions.
bool World::activeInHierarchy(GameObject h) const {
  const ObjectData* o = get(h);
  return o && o->shown;
}

// Under a hidden parent, switching on merely records activeSelf; the moments follow when the
// parent is shown.
void World::setActive(GameObject h, bool active) {
  ObjectData* o = get(h);
  if (!o || o->activeSelf == active) return;
  o->activeSelf = active;
  if (!active) {
    deliverDisabled(h);
    return;
  }
  ObjectData* p = get(o->parent);
  if (!p || p->shown) deliverEnabled(h);
}

// `child` must be alive. It stands in one list, either its parent's children or rootOrder_, and
// the caller must put it in one again unless it is being destroyed.
void World::removeFromParent(GameObject child) {
  ObjectData* o = get(child);
  if (ObjectData* p = get(o->parent))
    std::erase(p->children, child);
  else
    std::erase(rootOrder_, child);
  o->parent = {};
}

void World::setParent(GameObject child, GameObject parent, bool keepWorldPose) {
  ObjectData* o = get(child);
  if (!o || child == parent) return;
  int parentDepth = 0;
  // Counts the levels down to and including the new parent, and 0 for a root. A parent on level 3
  // taking a tree of height 2 makes 5 levels to hold against the limit.
  for (GameObject up = parent; get(up); up = get(up)->parent, ++parentDepth)
    if (up == child) return;  // would make a cycle
  if (parentDepth + height(child) > kMaxTreeDepth) {
    host_.log().error(o->name + ": not placed under " + get(parent)->name + ": the tree would nest deeper than " +
                      std::to_string(kMaxTreeDepth));
    return;
  }
  // The world pose is read while the old parent chain is still in place; after the move it would
  // be the new one's.
  Vec3 position = worldPosition(child);
  Quat rotation = worldRotation(child);
  Vec3 scale = worldScale(child);
  removeFromParent(child);
  ObjectData* p = get(parent);
  if (p) {
    o->parent = parent;
    o->scene = p->scene;
    p->children.push_back(child);
  } else {
    rootOrder_.push_back(child);
  }
  if (keepWorldPose) {
    glm::mat4 toLocal = p ? glm::inverse(localToWorld(parent)) : glm::mat4(1);
    o->localPosition = Vec3(toLocal * glm::vec4(position, 1));
    o->localRotation = p ? glm::normalize(glm::inverse(worldRotation(parent)) * rotation) : rotation;
    Vec3 parentScale = p ? worldScale(parent) : Vec3(1);
    // Scales are divided per axis: a world scale of 6 under a parent of 2 is stored as 3.
    o->localScale = scale / parentScale;
  }
  // Moments go out only if the move changes what is shown, so moving between two shown parents is
  // silent.
  bool shouldShow = o->activeSelf && !o->creating && (!p || p->shown);
  if (shouldShow && !o->shown)
    deliverEnabled(child);
  else if (!shouldShow && o->shown)
    deliverDisabled(child);
}

// Counts levels breadth first without recursion; a lone object has height 1.
int World::height(GameObject root) const {
  int levels = 0;
  for (std::vector<GameObject> level{root}, next; !level.empty(); level.swap(next), next.clear()) {
    ++levels;
    for (GameObject h : level)
      if (const ObjectData* o = get(h)) next.insert(next.end(), o->children.begin(), o->children.end());
  }
  return levels;
}

glm::mat4 World::localToWorld(GameObject h) const {
  const ObjectData* o = get(h);
  if (!o) return glm::mat4(1);
  // Scale applies first, then rotation, then position, and the parent's transform last. A local x
  // of 3 under a parent at x 10 with scale 2 lands at 16.
  glm::mat4 local = glm::translate(glm::mat4(1), o->localPosition) * glm::mat4_cast(o->localRotation) *
                    glm::scale(glm::mat4(1), o->localScale);
  return get(o->parent) ? localToWorld(o->parent) * local : local;
}

Vec3 World::worldPosition(GameObject h) const { return Vec3(localToWorld(h)[3]); }

Quat World::worldRotation(GameObject h) const {
  const ObjectData* o = get(h);
  if (!o) return Quat(1, 0, 0, 0);
  return get(o->parent) ? worldRotation(o->parent) * o->localRotation : o->localRotation;
}

// Multiplies scales per axis and leaves rotations out, so below a turned child of an unevenly
// scaled parent it only approximates the real stretch.
Vec3 World::worldScale(GameObject h) const {
  const ObjectData* o = get(h);
  if (!o) return Vec3(1);
  return get(o->parent) ? worldScale(o->parent) * o->localScale : o->localScale;
}

void World::requestDestroy(GameObject h) {
  ObjectData* o = get(h);
  if (!o || o->destroyRequested) return;
  o->destroyRequested = true;
  destroyQueue_.push_back(h);
}

void World::destructionPass() {
  while (!destroyQueue_.empty()) {
    std::vector<GameObject> queue;
    // Moments may request more destruction while this batch runs. Those requests go to the emptied
    // queue, not the one being walked, and get a round of their own.
    queue.swap(destroyQueue_);
    for (GameObject h : queue) destroyNow(h);
  }
}

void World::destroyNow(GameObject h) {
  // A queued object may already have gone with its parent.
  if (!get(h)) return;
  deliverDisabled(h);
  destroyTree(h);
}

// Children go before their parent's OnDestroying, so the parent's moment finds them gone. Each
// lookup is repeated after a moment, which may have changed the tree.
void World::destroyTree(GameObject h) {
  ObjectData* o = get(h);
  if (!o) return;
  std::vector<GameObject> children = o->children;
  for (GameObject child : children) destroyTree(child);
  o = get(h);
  // A tree that failed to build never had its creation moments, so it gets no destroying ones.
  for (std::size_t i = 0; o && !o->creating && i < o->components.size(); ++i, o = get(h)) {
    Component& c = *o->components[i];
    c.OnDestroying();
    host_.tasks().kill(c);
  }
  if (!(o = get(h))) return;
  listsDirty_ = true;
  for (auto& c : o->components) {
    host_.tasks().forget(*c);
    ComponentAccess::destroyed(*c) = true;
    // The entry is nulled rather than erased, so the indexes held by other components, the kind
    // lists and awaitingFirstFrame_ stay right until compactComponents.
    components_[ComponentAccess::index(*c)] = nullptr;
    ++nullComponents_;
  }
  removeFromParent(h);
  // The components are freed last, from a local list, so a destructor that looks up its object
  // finds it dead and can't disturb the list being cleared.
  auto doomed = std::move(o->components);
  o->alive = false;
  o->children.clear();
  --liveCount_;
  free_.push_back(h.index());
  doomed.clear();
}

std::uint64_t World::scheduleDestroy(GameObject object, double due) {
  // Nothing is scheduled for an absent object, and ScheduledDestroy::pending reads the 0 as not
  // pending.
  if (!get(object)) return 0;
  scheduled_.push_back({nextScheduleId_, object, due});
  return nextScheduleId_++;
}

void World::cancelScheduled(std::uint64_t id) {
  std::erase_if(scheduled_, [id](const Scheduled& s) { return s.id == id; });
}

void World::moveScheduled(std::uint64_t id, double due) {
  for (auto& s : scheduled_)
    if (s.id == id) s.due = due;
}

bool World::scheduled(std::uint64_t id) const {
  return std::any_of(scheduled_.begin(), scheduled_.end(),
                     [&](const Scheduled& s) { return s.id == id && get(s.object); });
}

void World::destroyDue(double now) {
  // Absorbs rounding in summed times: ten steps of 0.1 add up to just under 1.0, yet should meet a
  // due time of 1.0.
  constexpr double kEpsilon = 1e-9;
  // Collected first, because moments run by destroyNow may schedule or cancel and so change
  // scheduled_.
  std::vector<GameObject> due;
  for (const auto& s : scheduled_)
    if (s.due <= now + kEpsilon) due.push_back(s.object);
  for (GameObject h : due) destroyNow(h);
  // Also drops entries whose object was destroyed some other way before its time.
  std::erase_if(scheduled_, [this](const Scheduled& s) { return !get(s.object); });
}

GameObject World::find(std::string_view name) const {
  // Pushed in reverse so the first root, and below the first child, is popped first: the search is
  // depth first in tree order. A hidden object is skipped with everything under it.
  std::vector<GameObject> stack(rootOrder_.rbegin(), rootOrder_.rend());
  while (!stack.empty()) {
    GameObject h = stack.back();
    stack.pop_back();
    const ObjectData* o = get(h);
    if (!o || !o->shown) continue;
    if (o->name == name) return h;
    for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(*it);
  }
  return {};
}

std::vector<GameObject> World::roots(int scene) const {
  std::vector<GameObject> out;
  for (GameObject h : rootOrder_)
    if (const ObjectData* o = get(h); o && o->scene == scene) out.push_back(h);
  return out;
}

std::vector<GameObject> World::allRoots() const {
  std::vector<GameObject> out;
  for (GameObject h : rootOrder_)
    if (get(h)) out.push_back(h);
  return out;
}

void World::setShown(ObjectData& o, bool shown) {
  o.shown = shown;
  // Copied into each component so ComponentAccess::takesMoments needs no lookup of the object.
  for (auto& c : o.components) ComponentAccess::shown(*c) = shown;
}

// The lists hold plain pointers, and destroyTree frees components still in them, so refresh after
// a destruction before walking them.
void World::refreshLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  frameList_.clear();
  physicsList_.clear();
  for (Component* c : components_) {
    if (!c) continue;
    if (ComponentAccess::wantsFrame(*c)) frameList_.push_back(c);
    if (ComponentAccess::wantsPhysics(*c)) physicsList_.push_back(c);
  }
}

void World::compactComponents() {
  // Waits for at least 64 nulls making up half the list, to keep the cost rare: 100 of 300 stay,
  // 150 of 300 go.
  if (nullComponents_ < 64 || nullComponents_ * 2 < components_.size()) return;
  std::vector<std::size_t> moved(components_.size(), ComponentKinds::kGone);
  for (std::size_t i = 0, next = 0; i < components_.size(); ++i)
    if (components_[i]) moved[i] = next++;
  kinds_.compacted(moved);
  std::erase(components_, nullptr);
  // Its old indexes no longer fit, so it is rebuilt from the components that have not had their
  // first frame.
  awaitingFirstFrame_.clear();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    ComponentAccess::index(*components_[i]) = i;
    if (!ComponentAccess::firstFrameDone(*components_[i])) awaitingFirstFrame_.push_back(i);
  }
  nullComponents_ = 0;
}

}  // namespace fc::host
