// The engine host and its frame order: Host::step runs the steps of kFrameOrder (frame_order.h,
// the one place the order is written down; docs/architecture.md repeats it) in turn.
#include "host/loop/host.h"
#include "host/world/registry.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/loop/log.h"
#include "host/scenes/resources.h"
#include "host/scenes/scenes.h"
#include "host/tasks/tasks.h"
#include "host/world/world.h"

namespace fc::host {

Host::Host(HostConfig config) : config_(std::move(config)) {
  if (current_) throw std::logic_error("a host is already running");
  if (config_.fps <= 0) throw std::invalid_argument("the frame rate must be positive");
  RegisterHostComponents();
  ResetStaticState();
  log_ = std::make_unique<Log>([this] { return frame_; }, config_.logToStderr, config_.logFile);
  current_ = this;
  try {
    world_ = std::make_unique<World>(*this);
    resources_ = std::make_unique<Resources>(config_.assetsDir / "resources");
    scenes_ = std::make_unique<Scenes>(*this, config_.assetsDir / "scenes");
    tasks_ = std::make_unique<TaskScheduler>(*this);
    DeclareServices(*this);
  } catch (...) {
    tearDown();
    throw;
  }
}

Host::~Host() { tearDown(); }

// The world's objects go first, so components may reach the services until their destruction.
void Host::tearDown() {
  world_.reset();
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_[*it].made.reset();
  current_ = nullptr;
}

void Host::noHost() {
  std::cerr << "no engine host is running\n";
  std::abort();
}

std::size_t Host::nextServiceIndex() {
  static std::size_t next = 0;
  return next++;
}

double Host::time() const { return static_cast<double>(frame_) / config_.fps; }

void Host::declare(std::size_t index, const char* type) {
  if (index >= services_.size()) services_.resize(index + 1);
  Service& service = services_[index];
  if (service.rank != kUnranked || service.made)
    throw std::logic_error(std::string("the service ") + type + " is declared twice or after its first use");
  service.rank = declared_++;
}

std::size_t Host::rankOf(std::size_t index, const char* type) const {
  if (index >= services_.size() || services_[index].rank == kUnranked)
    throw std::logic_error(std::string("the service ") + type +
                           " hooks into the frame order but is not in the host's service list");
  return services_[index].rank;
}

void Host::insertHook(Slot slot, std::size_t rank, std::function<void()> hook) {
  if (!StepRunsSlot(slot))
    throw std::logic_error("a hook for slot " + std::to_string(static_cast<unsigned>(slot)) +
                           ", which the frame order does not run");
  SlotHooks& slotHooks = hooks_[static_cast<std::size_t>(slot)];
  auto& hooks = slotHooks.hooks;
  auto at = std::upper_bound(hooks.begin(), hooks.end(), rank, [](std::size_t r, const Hook& h) { return r < h.rank; });
  const auto place = static_cast<std::size_t>(at - hooks.begin());
  hooks.insert(at, {rank, std::move(hook)});
  if (slotHooks.running != kUnranked && place <= slotHooks.running) ++slotHooks.running;
}

void Host::runHooks(Slot slot) {
  SlotHooks& slotHooks = hooks_[static_cast<std::size_t>(slot)];
  for (slotHooks.running = 0; slotHooks.running < slotHooks.hooks.size(); ++slotHooks.running) {
    // A copy: the hook may add hooks to its own slot while it runs.
    auto run = slotHooks.hooks[slotHooks.running].run;
    run();
  }
  slotHooks.running = kUnranked;
}

void Host::firstFrameMoments() {
  // Components wait here until their object is first shown at a frame start.
  std::vector<std::size_t> awaiting;
  awaiting.swap(world_->awaitingFirstFrame());
  std::vector<std::size_t> still;
  for (std::size_t index : awaiting) {
    Component* c = world_->components()[index];
    if (!c) continue;
    if (!ComponentAccess::shown(*c)) {
      still.push_back(index);
      continue;
    }
    ComponentAccess::firstFrameDone(*c) = true;
    c->OnFirstFrame();
  }
  auto& added = world_->awaitingFirstFrame();  // components attached by those moments
  still.insert(still.end(), added.begin(), added.end());
  added.swap(still);
}

// Calls `moment` on each listed component that is shown and past its first frame. The list holds
// only components that want the moment, and only this walk calls it, so none stops wanting it
// before its turn; one that does not override it drops out at the list's next rebuild (its base
// moment asks for that).
template <class Moment>
void Host::deliverMoment(const std::vector<Component*>& list, Moment moment) {
  // Moments do not rebuild the list (it waits for the next call of its getter), so it stays put.
  for (Component* c : list)
    if (ComponentAccess::takesMoments(*c)) (c->*moment)();
}

void Host::runPhysicsSteps(Slot hooks) {
  while ((physicsSteps_ + 1) * kPhysicsStep <= time() + 1e-9) {
    ++physicsSteps_;
    runHooks(hooks);
    deliverMoment(world_->physicsComponents(), &Component::OnAfterPhysics);
    tasks_->resumePhysicsStep();
  }
}

void Host::step() {
  ++frame_;
  frameStartSlot_ = nextSlot();
  world_->compactComponents();
  for (const FrameOrderRow& row : kFrameOrder) runStep(row);
}

// Runs one row of the frame order; a row with a slot runs that slot's hooks, the one it names.
void Host::runStep(const FrameOrderRow& row) {
  switch (row.step) {
    case FrameStep::HandOver:
      return handOverBackgroundWork();
    case FrameStep::FirstFrameMoments:
      return firstFrameMoments();
    case FrameStep::Input:
    case FrameStep::Tracking:
    case FrameStep::Taps:
    case FrameStep::AfterFrame:
      return runHooks(row.hooks);
    case FrameStep::PhysicsSteps:
      return runPhysicsSteps(row.hooks);
    case FrameStep::ScriptLines:
      return runScriptLines();
    case FrameStep::FrameMoments:
      return deliverMoment(world_->frameComponents(), &Component::OnFrame);
    case FrameStep::FrameTasks:
      return tasks_->resumeNextFrame();
    case FrameStep::DestructionPass:
    case FrameStep::SecondDestructionPass:
      return world_->destructionPass();
    case FrameStep::Drawing:
      if (tasks_->anyWaitsForEndOfFrame() || drawingWanted_) runHooks(row.hooks);
      drawingWanted_ = false;
      return;
    case FrameStep::EndOfFrameTasks:
      return tasks_->resumeEndOfFrame();
    case FrameStep::DueDestroys:
      return world_->destroyDue(time());
    case FrameStep::SceneSwitch:
      return scenes_->switchSlot();
  }
}

void Host::handOverBackgroundWork() {
  for (const std::string& what : background_.handOver(frame_))
    log_->error(what + " was still unfinished after the wait limit of " + FormatNumber(config_.waitLimitSeconds) +
                " s; the run goes on, and it is handed over when it finishes");
}

void Host::runScriptLines() {
  std::vector<std::function<void()>> actions;
  actions.swap(actions_);
  for (auto& action : actions) action();
}

}  // namespace fc::host
