// The one main queue. On the platform the host's application loop drains it; here the host (or a
// test) attaches it to its main thread and runs it. Any thread may post; tasks run on the main
// thread in the order they were posted.
#pragma once

#include <cstdint>
#include <functional>

namespace port::rt {

class MainQueue {
 public:
  using Token = uint64_t;  // 0 is never a valid token

  static MainQueue& instance();

  // Binds the queue to the calling thread (re-binding moves it). Returns 0.
  int attach_current_thread();
  // Forgets the main thread and drops every queued task (tests).
  void detach();
  bool is_attached() const;
  bool is_main_thread() const;

  // Queues a task; thread-safe. Returns its token.
  Token post(std::function<void()> task);
  // Removes a queued task; false when it already ran or was never queued.
  bool cancel(Token token);
  // Tasks queued and not yet run.
  size_t pending() const;

  // The three loops below also fire the timer sources that are due (port/rt/timer_source.h) and
  // never sleep past the next timer deadline.
  // Main thread only. Runs the tasks queued at the time of the call and those they queue, until
  // none is left or max_ms of real time passed. True when the queue is empty.
  bool run_until_idle(int max_ms);
  // Main thread only. Runs tasks as they arrive for ms of real time.
  void run_for(int ms);
  // Main thread only. Runs tasks as they arrive until stop() is called (from any thread).
  void run();
  // Makes run() or run_for() return after the task in progress. A stop issued while no loop runs
  // is kept for the next one, so a stop from another thread is never lost to a race.
  void stop();

 private:
  MainQueue() = default;
};

}  // namespace port::rt
