// Timer sources on the main queue, shaped like the platform's dispatch timer sources: a source
// fires its handler on the main thread first after its start delay and then once every period.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "port/rt/clock.h"

namespace port::rt {

class TimerSchedule;

// Deadlines are read on the process clock (port::rt::clock()). In production the main queue's run
// loops fire the sources that are due; under a ManualClock, advance_manual_clock fires them.
// Every operation may be called from any thread; handlers run on the thread that fires them.
class TimerSource {
 public:
  using Handler = std::function<void()>;

  // A new source, suspended, with neither timer nor handler; null (logged) when memory runs out.
  // The schedule keeps the source alive until it is cancelled, as the platform does.
  static std::shared_ptr<TimerSource> create();

  TimerSource(const TimerSource&) = delete;
  TimerSource& operator=(const TimerSource&) = delete;
  ~TimerSource() = default;

  // First fire start_delay_ms from now, then every period_ms. A negative delay counts as 0; a
  // period below 1 ms is raised to 1 ms (logged) so that a timer can never spin. leeway_ms is how
  // late a fire may come; fires here are never deliberately late, so it changes nothing.
  void set_timer(int64_t start_delay_ms, int64_t period_ms, int64_t leeway_ms);
  void set_handler(Handler handler);

  // A source fires only while resumed. Suspends nest; a resume without a suspend is ignored
  // (logged). Deadlines that pass while suspended come as one fire when it is resumed.
  void resume();
  void suspend();

  // Final: no fire starts after cancel returns (one already running finishes) and the handler is
  // released. A handler may cancel its own source.
  void cancel();
  bool is_cancelled() const;

 private:
  friend class TimerSchedule;
  explicit TimerSource(uint64_t serial) : serial_(serial) {}

  const uint64_t serial_;  // creation order: breaks ties between equal deadlines
  // The rest is guarded by the schedule's mutex.
  std::optional<int64_t> deadline_ms_;  // none until set_timer
  int64_t period_ms_ = 1;
  int suspend_count_ = 1;  // sources start suspended
  bool cancelled_ = false;
  std::shared_ptr<const Handler> handler_;  // shared so that a fire in progress keeps it alive
};

// Steps clock, which must be the installed process clock, forward by ms deadline by deadline and
// fires every timer that falls due within the step on the calling thread, in deadline order (equal
// deadlines in creation order): a periodic timer fires once for each of its deadlines passed, and
// each fire sees the clock at its own deadline. Ends with the clock at start + ms. False (logged,
// nothing stepped) when clock is not the process clock, ms is negative, or a timer handler calls.
bool advance_manual_clock(ManualClock& clock, int64_t ms);

// Sources created and not yet cancelled.
size_t live_timer_source_count();
// Cancels every live source, so that a test's leftover timers never fire in the next test.
// Returns how many were cancelled.
size_t cancel_all_timer_sources();

}  // namespace port::rt
