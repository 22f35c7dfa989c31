// The engine host and its frame order. This file is the one place where the order of a frame is
// written down (docs/architecture.md repeats it):
//   1  hand-over of background work (waiting for it in virtual-clock mode)
//   2  before-the-first-frame moments of components made since the last frame
//   3  input
//   4  tracking notifications
//   5  physics steps due by now: simulation and trigger contacts, after-physics moments, tasks
//      waiting for a physics step
//   6  taps, button presses, then the script's click and call lines in script order
//   7  every-frame moments
//   8  tasks waiting for the next frame, seconds or background work
//   9  destruction pass
//  10  drawing (when a task waits for the end of this frame or an output asks for the frame)
//  11  tasks waiting for the end of the frame
//  12  destruction pass
//  13  due delayed destroys
//  14  scene switch
//  15  after the frame: audio advances by one frame time
#include "host/host.h"

#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "host/device.h"
#include "host/input_state.h"
#include "host/log.h"
#include "host/resources.h"
#include "host/scenes.h"
#include "host/tasks.h"
#include "host/ui_host.h"
#include "host/world.h"

namespace fc::host {
namespace {
Host* g_current = nullptr;

std::filesystem::path makeTempDevice() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("flashcards-device-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

Host::Host(HostConfig config) : config_(std::move(config)) {
  if (g_current) throw std::logic_error("a host is already running");
  if (config_.fps <= 0) throw std::invalid_argument("the frame rate must be positive");
  g_current = this;
  log_ = std::make_unique<Log>([this] { return frame_; }, config_.logToStderr, config_.logFile);
  if (config_.deviceDir.empty()) tempDevice_ = makeTempDevice();
  device_ = std::make_unique<Device>(config_.deviceDir.empty() ? tempDevice_ : config_.deviceDir, config_.appId,
                                     config_.assetsDir / "streaming");
  world_ = std::make_unique<World>(*this);
  input_ = std::make_unique<InputState>();
  resources_ = std::make_unique<Resources>(config_.assetsDir / "resources");
  scenes_ = std::make_unique<Scenes>(*this, config_.assetsDir / "scenes");
  ui_ = std::make_unique<Ui>(*this);
  wallStart_ = std::chrono::steady_clock::now();
}

Host::~Host() {
  world_.reset();
  services_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  if (!tempDevice_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDevice_, ec);
  }
  g_current = nullptr;
}

Host& Host::current() {
  if (!g_current) {
    std::cerr << "no engine host is running\n";
    std::abort();
  }
  return *g_current;
}

bool Host::exists() { return g_current != nullptr; }

double Host::time() const { return static_cast<double>(frame_) / config_.fps; }

void Host::runHooks(Slot slot) {
  for (std::size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].slot == slot) hooks_[i].run();
}

void Host::firstFrameMoments() {
  auto& components = world_->components();
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (!c || ComponentAccess::firstFrameDone(*c) || !world_->activeInHierarchy(c->gameObject())) continue;
    ComponentAccess::firstFrameDone(*c) = true;
    c->OnFirstFrame();
  }
}

void Host::everyFrameMoments() {
  auto& components = world_->components();
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components[i];
    if (!c || !ComponentAccess::wantsFrame(*c) || !ComponentAccess::firstFrameDone(*c)) continue;
    if (world_->activeInHierarchy(c->gameObject())) c->OnFrame();
  }
}

void Host::runPhysicsSteps() {
  auto& scheduler = service<TaskScheduler>();
  while ((physicsSteps_ + 1) * kPhysicsStep <= time() + 1e-9) {
    ++physicsSteps_;
    runHooks(Slot::Physics);
    auto& components = world_->components();
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = components[i];
      if (!c || !ComponentAccess::wantsPhysics(*c) || !ComponentAccess::firstFrameDone(*c)) continue;
      if (world_->activeInHierarchy(c->gameObject())) c->OnAfterPhysics();
    }
    scheduler.resume({TaskWait::Kind::PhysicsStep});
  }
}

void Host::step() {
  ++frame_;
  auto& scheduler = service<TaskScheduler>();
  world_->compactComponents();
  background_.handOver(frame_, config_.realtime, config_.waitLimitSeconds);
  firstFrameMoments();
  input_->beginFrame();
  runHooks(Slot::Input);
  runHooks(Slot::Tracking);
  runPhysicsSteps();
  runHooks(Slot::Taps);
  ui_->pressSlot();
  std::vector<std::function<void()>> actions;
  actions.swap(actions_);
  for (auto& action : actions) action();
  everyFrameMoments();
  scheduler.resume({TaskWait::Kind::NextFrame, TaskWait::Kind::Seconds, TaskWait::Kind::Condition});
  world_->destructionPass();
  if (scheduler.endOfFrameWaits() > 0 || drawingWanted_) runHooks(Slot::Drawing);
  drawingWanted_ = false;
  scheduler.resume({TaskWait::Kind::EndOfFrame});
  world_->destructionPass();
  world_->destroyDue(time());
  scenes_->switchSlot();
  runHooks(Slot::AfterFrame);
  if (config_.realtime) paceToWallClock();
}

void Host::paceToWallClock() {
  auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(time()));
  std::this_thread::sleep_until(due);
}

}  // namespace fc::host
