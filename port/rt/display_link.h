// A display link: a frame tick at display rate that always reaches its callback on the main
// thread, as the platform's display link does through a hop to the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace port::rt {

// Each tick comes from a timer source (port/rt/timer_source.h) and is posted to the main queue;
// the callback runs when the main queue runs that task. In production the main queue's run loops
// fire the timer; under a manual clock the test's advance(ms) fires it, and pump() then runs the
// queued ticks. Ticks queued before a stop, or before the link is destroyed, are dropped.
class DisplayLink {
 public:
  using Callback = std::function<void()>;

  // 60 Hz is 16⅔ ms; timers count whole milliseconds, so a frame is 16 ms: the link runs a little
  // fast (62.5 Hz) rather than ever letting a 60 Hz display wait for a frame.
  static constexpr int64_t kFramePeriodMs = 16;

  DisplayLink();
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Replaces the callback; may be called from the callback itself.
  void set_callback(Callback callback);

  // The first tick comes one period after the start. Starting a running link changes nothing.
  // 0, or 1 (logged) when no timer source can be made.
  int start();
  // No tick reaches the callback after this returns, not even one already queued. 0; stopping a
  // stopped link changes nothing.
  int stop();
  bool is_running() const;

 private:
  struct State;
  // Posts a tick of `generation` to the main queue; there it reaches the callback unless the link
  // stopped (or went away) in between.
  static void post_tick(const std::weak_ptr<State>& weak_state, uint64_t generation);
  static void deliver_tick(const std::weak_ptr<State>& weak_state, uint64_t generation);

  std::shared_ptr<State> state_;
};

}  // namespace port::rt
