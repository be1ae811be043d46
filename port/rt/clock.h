// The clock every timed thing reads: a system clock in production, a manual clock in tests so
// that time only moves when a test says so.
#pragma once

#include <cstdint>
#include <mutex>

namespace port::rt {

// Wall-clock time as seconds since the epoch and the milliseconds within that second.
struct WallTime {
  int64_t seconds = 0;
  int32_t milliseconds = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary origin.
  virtual int64_t now_ms() const = 0;
  virtual WallTime wall_now() const = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t now_ms() const override;
  WallTime wall_now() const override;
};

// Time that moves only by set_wall / step. Thread-safe.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime start = {1'700'000'000, 0});
  int64_t now_ms() const override;
  WallTime wall_now() const override;
  // Moves both the monotonic and the wall time forward by ms, running nothing.
  void step(int64_t ms);
  // Sets the wall time (the monotonic time is unchanged).
  void set_wall(WallTime wall);

 private:
  mutable std::mutex mutex_;  // guards both times: tests step the clock while workers read it
  int64_t mono_ms_ = 0;
  WallTime wall_;
};

// The process-wide clock. set_clock(nullptr) restores the system clock; the caller keeps the clock
// alive while it is installed.
Clock& clock();
void set_clock(Clock* clock);

}  // namespace port::rt
