#pragma once
// Stepwise tasks (C++20 coroutines) owned by a component, and the waits they may co_await.
// The host resumes each wait at its slot of the frame order.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/time_log.h"

namespace fc {

// What a suspended task waits for; the host resumes it at the matching slot of the frame order.
struct TaskWait {
  enum class Kind : std::uint8_t { None, NextFrame, EndOfFrame, PhysicsStep, Seconds, Condition };
  Kind kind = Kind::None;  // the wait begun last; None before the first step and once the task ended
  std::uint64_t slot = 0;  // the host's slot counter when the wait began
  // One wait at a time, so its two kinds share a place: a small task's frame then fits in one
  // cache line.
  union {
    double due = 0;                      // Seconds: how long; once begun, the virtual time to resume at
    const std::function<bool()>* ready;  // Condition: resumed once this holds (the awaiter's)
  };
};

// A task's step threw: the host logs it, and the task ends (implemented by the host).
void ReportTaskFailure(std::exception_ptr failure) noexcept;
// Task frames start on a cache line, and a small one is that one line, the one a slot touches.
// Small frames lie one after another in the order they were made (implemented by the host).
void* AllocateTaskFrame(std::size_t size);
void FreeTaskFrame(void* frame, std::size_t size) noexcept;

// The waits a task may co_await. Each marks itself in the task's wait as its co_await begins;
// the host notes when it began once the step hands control back, so a wait costs no call into
// the host.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
  void begin(TaskWait& wait) const noexcept { wait.kind = TaskWait::Kind::NextFrame; }
};
struct EndOfFrame : WaitBase {
  void begin(TaskWait& wait) const noexcept { wait.kind = TaskWait::Kind::EndOfFrame; }
};
struct NextPhysicsStep : WaitBase {
  void begin(TaskWait& wait) const noexcept { wait.kind = TaskWait::Kind::PhysicsStep; }
};
struct WaitSeconds : WaitBase {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  void begin(TaskWait& wait) const noexcept {
    wait.kind = TaskWait::Kind::Seconds;
    wait.due = seconds;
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
  void begin(TaskWait& wait) const noexcept { wait.kind = TaskWait::Kind::Condition; }
  // g++ awaits a moved copy of the object the wait began with: the condition is taken from the
  // one awaited, which lives in the frame until the task resumes.
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> task) const noexcept {
    task.promise().wait.ready = &condition;
  }
};

class [[nodiscard]] Task {
 public:
  struct promise_type {
    TaskWait wait;
    // From the host's frame pool: see AllocateTaskFrame.
    static void* operator new(std::size_t size) { return AllocateTaskFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeTaskFrame(frame, size); }
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      wait.kind = TaskWait::Kind::None;  // ended: the host reads that where it reads the new wait
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { ReportTaskFailure(std::current_exception()); }
    // The wait marks itself here, then the task suspends as a bare coroutine does. (Marked in
    // await_suspend, through the handle that g++ keeps in the frame and reads back, a step of a
    // small task costs half as much again.)
    template <class Wait>
    Wait&& await_transform(Wait&& w) noexcept {
      static_assert(std::is_base_of_v<WaitBase, std::remove_cvref_t<Wait>>,
                    "a task co_awaits only the waits of task.h (NextFrame, WaitSeconds, WaitUntil...)");
      w.begin(wait);
      return std::forward<Wait>(w);
    }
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
  ~Task() {
    if (handle_) handle_.destroy();
  }  // kills the task: its locals' destructors run

  bool done() const noexcept { return !handle_ || handle_.done(); }
  Handle handle() const noexcept { return handle_; }

 private:
  Handle handle_;
};

}  // namespace fc
