// Timed sequences: resumable routines started on a script, written as C++20 coroutines.
//
//   TimedSequence ShowHints() {
//     co_await WaitSeconds(2.0f);      // scaled time; stands still while time is frozen
//     co_await WaitRealSeconds(1.0f);  // real time
//     co_await NextFrame();
//     co_await WaitUntilDone(request); // any object with bool IsDone() const
//   }
//   StartSequence(ShowHints());
//
// A sequence runs at once up to its first wait, then resumes in the sequence pass of the frame
// whose clock reaches its wait. It ends (frame destroyed, locals released) when its script's
// object is deactivated or removed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

enum class WaitKind { None, Scaled, Real, Frame, Until };

class TimedSequence {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;       // clock value for Scaled/Real waits
    std::uint64_t frame = 0;  // frame number for Frame waits
    bool (*pred)(const void*) = nullptr;
    const void* predTarget = nullptr;
    std::function<bool()> predFn;  // for WaitUntil(callable)

    TimedSequence get_return_object() {
      return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedSequence() = default;
  explicit TimedSequence(Handle h) : handle_(h) {}
  TimedSequence(TimedSequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  TimedSequence& operator=(TimedSequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  TimedSequence(const TimedSequence&) = delete;
  ~TimedSequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// The clocks a wait needs; the engine provides them (defined in Engine.cpp).
double SequenceScaledClock();
double SequenceRealClock();
std::uint64_t SequenceFrameNumber();

struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    h.promise().wait = WaitKind::Scaled;
    h.promise().until = SequenceScaledClock() + seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    h.promise().wait = WaitKind::Real;
    h.promise().until = SequenceRealClock() + seconds;
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    h.promise().wait = WaitKind::Frame;
    h.promise().frame = SequenceFrameNumber() + 1;
  }
  void await_resume() const noexcept {}
};

// Waits for an object with `bool IsDone() const` (a web request, a loading task...). The object
// must outlive the wait.
template <class T>
struct WaitUntilDone {
  const T* target;
  explicit WaitUntilDone(const T& t) : target(&t) {}
  bool await_ready() const { return target->IsDone(); }
  void await_suspend(TimedSequence::Handle h) const noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().predTarget = target;
    h.promise().pred = [](const void* p) { return static_cast<const T*>(p)->IsDone(); };
  }
  void await_resume() const noexcept {}
};

// Waits until a condition holds, checked once per frame.
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(TimedSequence::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().pred = nullptr;
    h.promise().predFn = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace platform
