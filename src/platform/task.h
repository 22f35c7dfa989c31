#pragma once
// Stepwise tasks (C++20 coroutines) owned by a component, and the waits they may co_await.
// The host resumes each wait at its slot of the frame order.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/time_log.h"

namespace fc {

// What a suspended task waits for; the host resumes it at the matching slot of the frame order.
struct TaskWait {
  enum class Kind : std::uint8_t { None, NextFrame, EndOfFrame, PhysicsStep, Seconds, Condition };
  Kind kind = Kind::None;
  std::uint64_t slot = 0;                        // the host's slot counter when the wait began
  double due = 0;                                // Seconds: how long; once begun, the virtual time to resume at
  const std::function<bool()>* ready = nullptr;  // Condition: resumed once this holds (the awaiter's)
};

// Marks which wait begins. The host notes when (slot, due) as soon as the step that began it
// hands control back, so a wait costs no call into the host.
inline void BeginWait(TaskWait& wait, TaskWait::Kind kind) noexcept { wait.kind = kind; }
// A task's step threw: the host logs it, and the task ends (implemented by the host).
void ReportTaskFailure(std::exception_ptr failure) noexcept;

class [[nodiscard]] Task {
 public:
  struct promise_type {
    TaskWait wait;
    // Frames start on a cache line: a small task's frame is then the one line a slot touches.
    static void* operator new(std::size_t size) { return ::operator new (size, std::align_val_t{64}); }
    // Unsized: clang leaves sized deallocation off by default, and the aligned form needs no size.
    static void operator delete(void* frame) { ::operator delete (frame, std::align_val_t{64}); }
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { ReportTaskFailure(std::current_exception()); }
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
    h.promise().wait.due = seconds;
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
    h.promise().wait.ready = &condition;  // this awaiter lives in the frame until the task resumes
  }
};

}  // namespace fc
