// The system clock (steady for intervals, system for wall time), the manual clock tests drive, and
// the process-wide choice between them.
#include "port/rt/clock.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace port::rt {
namespace {

constexpr int64_t kMillisPerSecond = 1000;

std::atomic<Clock*> g_installed_clock{nullptr};

// Leaked on purpose: workers may read the clock while the process runs its exit handlers.
Clock& system_clock() {
  static auto* clock = new SystemClock;
  return *clock;
}

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

// Keeps the milliseconds within 0..999, carrying whole seconds.
WallTime normalised(int64_t seconds, int64_t milliseconds) {
  int64_t carry = milliseconds / kMillisPerSecond;
  int64_t rest = milliseconds % kMillisPerSecond;
  if (rest < 0) {
    rest += kMillisPerSecond;
    --carry;
  }
  return {saturating_add(seconds, carry), static_cast<int32_t>(rest)};
}

}  // namespace

int64_t SystemClock::now_ms() const {
  const auto since_origin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_origin).count();
}

WallTime SystemClock::wall_now() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return normalised(0, millis);
}

ManualClock::ManualClock(WallTime start) : wall_(normalised(start.seconds, start.milliseconds)) {}

int64_t ManualClock::now_ms() const {
  std::lock_guard lock(mutex_);
  return mono_ms_;
}

WallTime ManualClock::wall_now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

void ManualClock::step(int64_t ms) {
  if (ms <= 0) return;  // time never runs backwards
  std::lock_guard lock(mutex_);
  mono_ms_ = saturating_add(mono_ms_, ms);
  wall_ = normalised(saturating_add(wall_.seconds, ms / kMillisPerSecond),
                     wall_.milliseconds + ms % kMillisPerSecond);
}

void ManualClock::set_wall(WallTime wall) {
  std::lock_guard lock(mutex_);
  wall_ = normalised(wall.seconds, wall.milliseconds);
}

Clock& clock() {
  Clock* installed = g_installed_clock.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : system_clock();
}

void set_clock(Clock* clock) { g_installed_clock.store(clock, std::memory_order_release); }

}  // namespace port::rt
