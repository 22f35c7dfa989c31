#pragma once
// The engine host: one instance runs the app headless on the virtual clock and implements the
// platform headers. It owns the subsystems below and runs the frame order (Host::step in host.cpp).
// Limits: one host per process at a time (the platform's free functions reach Host::current()).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/loop/background.h"
#include "host/loop/frame_order.h"
#include "platform/android.h"
#include "platform/clock.h"
#include "platform/engine.h"

namespace fc::host {

class World;
class Log;
class Resources;
class Scenes;
class TaskScheduler;

struct HostConfig {
  std::filesystem::path assetsDir;  // scenes/, resources/, streaming/
  std::filesystem::path deviceDir;  // empty: a fresh temporary folder, removed at exit
  std::string appId = "com.flashcards.app";
  int fps = 60;
  int screenWidth = 1080;
  int screenHeight = 1920;
  RuntimePlatform platform = RuntimePlatform::Android;
  LocalDateTime clockStart{2026, 1, 1, 9, 0, 0};
  bool realtime = false;          // a live run: cameras give their newest picture, the runner paces by the wall clock
  double waitLimitSeconds = 10;   // bound on the frame-start wait for background work
  double loadSeconds = 0;         // a background scene load lasts at least this long
  std::filesystem::path logFile;  // empty: stderr only
  bool logToStderr = true;
};

class Host {
 public:
  explicit Host(HostConfig config);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  static Host& current() {  // the running host; aborts when there is none
    if (!current_) noHost();
    return *current_;
  }
  static bool exists() { return current_ != nullptr; }

  const HostConfig& config() const { return config_; }
  World& world() { return *world_; }
  Log& log() { return *log_; }
  Resources& resources() { return *resources_; }
  Scenes& scenes() { return *scenes_; }
  TaskScheduler& tasks() { return *tasks_; }

  // Virtual clock.
  std::uint64_t frame() const { return frame_; }
  double time() const;  // seconds at the current frame
  float frameTime() const { return 1.0f / static_cast<float>(config_.fps); }
  std::uint64_t nextSlot() { return ++slot_; }
  std::uint64_t slot() const { return slot_; }
  std::uint64_t frameStartSlot() const { return frameStartSlot_; }  // the slot counter as this frame began

  // Runs one frame in the frame order. It never sleeps or waits: the front end paces the frames
  // and waits, if it will, for background work before a step (pacer.h).
  void step();
  // The headless runner: `frames` steps, each after the wait for the work due (DueWorkPacer).
  void run(std::uint64_t frames);

  // Work for the taps-and-buttons slot of the next frame (script clicks and calls), in order.
  void queueAction(std::function<void()> action) { actions_.push_back(std::move(action)); }

  // Hooks hung into the frame order (tracking, physics, audio, drawing...). Inside one slot the
  // hooks of services run in the order of the host's service list (declared at host start, see
  // DeclareServices), one service's hooks in the order it added them; hooks that belong to no
  // service run after those, in the order they were added. A hook added while its slot runs
  // runs in that same pass only when its place is still ahead. A slot the frame order does not
  // run (Slot::Count) is refused.
  using Slot = host::Slot;  // the slots of the frame order (frame_order.h)
  template <class S>
  void addHook(Slot slot, S& /*service*/, std::function<void()> hook) {
    insertHook(slot, rankOf(serviceIndex<S>(), typeid(S).name()), std::move(hook));
  }
  void addHook(Slot slot, std::function<void()> hook) { insertHook(slot, kUnranked, std::move(hook)); }

  // Backends that other parts of the host add (audio, physics, tracking, requests...): made on
  // first use as T(Host&), destroyed after the world's objects, so components may reach them
  // until their own destruction. A service that hooks into the frame order must be in the
  // service list, declared before its first use; its hooks are refused otherwise.
  template <class T>
  void declareService() {
    declare(serviceIndex<T>(), typeid(T).name());
  }
  template <class T>
  T& service() {
    const std::size_t i = serviceIndex<T>();
    if (i >= services_.size()) services_.resize(i + 1);
    if (!services_[i].made) {
      services_[i].made = std::make_shared<T>(*this);
      serviceOrder_.push_back(i);
    }
    return *static_cast<T*>(services_[i].made.get());
  }
  template <class T>
  T* findService() {
    const std::size_t i = serviceIndex<T>();
    return i < services_.size() ? static_cast<T*>(services_[i].made.get()) : nullptr;
  }
  BackgroundWork& background() { return background_; }
  void wantDrawing() { drawingWanted_ = true; }  // an output asks for this frame to be drawn

  // The simulated phone.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  void recordOpenedUrl(std::string url) { openedUrls_.push_back(std::move(url)); }
  // Physics steps taken so far (every 0.02 s of virtual time).
  std::uint64_t physicsSteps() const { return physicsSteps_; }
  static constexpr double kPhysicsStep = 0.02;

 private:
  [[noreturn]] static void noHost();
  void tearDown();
  inline static Host* current_ = nullptr;
  static constexpr std::size_t kUnranked = static_cast<std::size_t>(-1);
  void declare(std::size_t index, const char* type);
  std::size_t rankOf(std::size_t index, const char* type) const;
  void insertHook(Slot slot, std::size_t rank, std::function<void()> hook);
  void runHooks(Slot slot);
  void runStep(const FrameOrderRow& row);
  void handOverBackgroundWork();
  void runScriptLines();
  void runPhysicsSteps(Slot hooks);
  void firstFrameMoments();
  template <class Moment>
  void deliverMoment(const std::vector<Component*>& list, Moment moment);
  static std::size_t nextServiceIndex();
  template <class T>
  static std::size_t serviceIndex() {
    static const std::size_t index = nextServiceIndex();
    return index;
  }

  HostConfig config_;
  std::unique_ptr<Log> log_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<TaskScheduler> tasks_;
  std::uint64_t frame_ = 0;
  std::uint64_t slot_ = 0;
  std::uint64_t frameStartSlot_ = 0;
  std::uint64_t physicsSteps_ = 0;
  bool quit_ = false;
  std::vector<std::function<void()>> actions_;
  struct Hook {
    std::size_t rank;
    std::function<void()> run;
  };
  struct SlotHooks {
    std::vector<Hook> hooks;
    std::size_t running = kUnranked;
  };  // `running`: the hook being run
  SlotHooks hooks_[static_cast<std::size_t>(Slot::Count)];
  std::vector<std::string> openedUrls_;
  BackgroundWork background_;
  bool drawingWanted_ = false;
  struct Service {
    std::size_t rank = kUnranked;
    std::shared_ptr<void> made;
  };
  std::vector<Service> services_;  // by service type index
  std::size_t declared_ = 0;
  std::vector<std::size_t> serviceOrder_;  // made in this order, destroyed in the reverse
};

// Runs every registered reset of the system's process-wide state (static_state.cpp); every new
// host does so first.
void ResetStaticState();

// The host's services in their hook order (written in src/host/services.cpp); every new host
// declares them first, and makes those that must exist before anything runs (the device folder).
void DeclareServices(Host& host);

}  // namespace fc::host
