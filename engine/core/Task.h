#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the
// engine once per frame. A sequence is a function returning Task that co_awaits
// one of the waits below (or another Task, which runs as a nested step).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

using CoroutineId = uint64_t;

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  /// Awaiting a Task runs it in place; the awaiting sequence continues when it ends.
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle h;
      bool await_ready() const noexcept { return !h || h.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h.promise().continuation = parent;
        return h;
      }
      void await_resume() const noexcept {}
    };
    return Awaiter{handle_};
  }

 private:
  Handle handle_;
};

namespace detail {
enum class WaitKind : uint8_t { NextFrame, ScaledTime, RealTime, Condition, EndOfFrame };
/// Records what the running sequence waits for; called from the awaiters below.
void suspendRunningSequence(std::coroutine_handle<> h, WaitKind kind, double seconds,
                            std::function<bool()> condition);
}  // namespace detail

/// Waits `seconds` of scaled game time (stands still at time scale 0).
struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::suspendRunningSequence(h, detail::WaitKind::ScaledTime, seconds, {});
  }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of real time (ignores the time scale).
struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::suspendRunningSequence(h, detail::WaitKind::RealTime, seconds, {});
  }
  void await_resume() const noexcept {}
};

/// Resumes at the sequence slot of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::suspendRunningSequence(h, detail::WaitKind::NextFrame, 0, {});
  }
  void await_resume() const noexcept {}
};

/// Resumes after this frame has rendered.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    detail::suspendRunningSequence(h, detail::WaitKind::EndOfFrame, 0, {});
  }
  void await_resume() const noexcept {}
};

/// Resumes in the first frame (from the next one on) in which `condition` returns true.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    detail::suspendRunningSequence(h, detail::WaitKind::Condition, 0, std::move(condition));
  }
  void await_resume() const noexcept {}
};

}  // namespace eng
