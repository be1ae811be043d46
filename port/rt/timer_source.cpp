// The schedule behind every timer source: deadlines on the process clock, fired in deadline order
// by the main queue's run loops or, under a manual clock, by advance_manual_clock.
#include "port/rt/timer_source.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "port/rt/timer_schedule.h"
#include "port/tkb/logger.h"

namespace port::rt {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr int64_t kMinPeriodMs = 1;

// Set while a handler runs on this thread: handlers never nest, as on the platform.
thread_local bool t_in_timer_handler = false;

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

class HandlerScope {
 public:
  HandlerScope() { t_in_timer_handler = true; }
  ~HandlerScope() { t_in_timer_handler = false; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

void run_handler(const TimerSource::Handler& handler) {
  HandlerScope scope;
  try {
    handler();
  } catch (const std::exception& e) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[TimerSource::fire] handler threw: %s",
              e.what());
  } catch (...) {
    tkb::log(kLoggerName, tkb::log_level::error, "[TimerSource::fire] handler threw");
  }
}

}  // namespace

// Every source's schedule under one mutex. No handler runs and no handler is destroyed while it is
// held, so handlers may create, change and cancel sources freely.
class TimerSchedule {
 public:
  // Leaked on purpose: sources may be cancelled while the process runs its exit handlers.
  static TimerSchedule& instance() {
    static auto* schedule = new TimerSchedule;
    return *schedule;
  }

  std::shared_ptr<TimerSource> create();
  void set_timer(TimerSource& source, int64_t start_delay_ms, int64_t period_ms);
  void set_handler(TimerSource& source, TimerSource::Handler handler);
  void resume(TimerSource& source);
  void suspend(TimerSource& source);
  void cancel(TimerSource& source);
  bool is_cancelled(const TimerSource& source) const;

  size_t fire_due();
  std::optional<int64_t> ms_until_next() const;
  bool advance(ManualClock& clock, int64_t ms);

  size_t live_count() const;
  size_t cancel_all();

 private:
  // What one fire needs, held outside the lock: the source stays alive (its address is someone's
  // key) and the handler too, even when the handler cancels its own source.
  struct Fire {
    std::shared_ptr<TimerSource> source;
    std::shared_ptr<const TimerSource::Handler> handler;
  };

  static bool can_fire(const TimerSource& source) {
    return !source.cancelled_ && source.suspend_count_ == 0 && source.deadline_ms_ &&
           source.handler_;
  }
  static bool fires_before(const TimerSource& a, const TimerSource& b) {
    if (*a.deadline_ms_ != *b.deadline_ms_) return *a.deadline_ms_ < *b.deadline_ms_;
    return a.serial_ < b.serial_;
  }

  std::shared_ptr<TimerSource> earliest_due_locked(int64_t limit) const;
  static Fire take_fire_locked(const std::shared_ptr<TimerSource>& source, int64_t now);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<TimerSource>> live_;  // created and not cancelled
  uint64_t next_serial_ = 1;
};

std::shared_ptr<TimerSource> TimerSchedule::create() {
  try {
    std::lock_guard lock(mutex_);
    std::shared_ptr<TimerSource> source(new TimerSource(next_serial_++));
    live_.push_back(source);
    return source;
  } catch (const std::bad_alloc&) {
    tkb::log(kLoggerName, tkb::log_level::error, "[TimerSource::create] out of memory");
    return nullptr;
  }
}

void TimerSchedule::set_timer(TimerSource& source, int64_t start_delay_ms, int64_t period_ms) {
  const bool period_raised = period_ms < kMinPeriodMs;
  {
    std::lock_guard lock(mutex_);
    if (source.cancelled_) return;
    source.period_ms_ = std::max(period_ms, kMinPeriodMs);
    source.deadline_ms_ = saturating_add(clock().now_ms(), std::max<int64_t>(start_delay_ms, 0));
  }
  if (period_raised) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[TimerSource::set_timer] period %lld ms raised to %lld ms",
              static_cast<long long>(period_ms), static_cast<long long>(kMinPeriodMs));
  }
  timer_schedule::wake_main_queue();
}

void TimerSchedule::set_handler(TimerSource& source, TimerSource::Handler handler) {
  std::shared_ptr<const TimerSource::Handler> installed;
  if (handler) installed = std::make_shared<const TimerSource::Handler>(std::move(handler));
  {
    std::lock_guard lock(mutex_);
    if (source.cancelled_) return;  // installed is dropped outside the lock
    std::swap(source.handler_, installed);
  }
  // installed now holds the replaced handler; it goes here, outside the lock.
  timer_schedule::wake_main_queue();
}

void TimerSchedule::resume(TimerSource& source) {
  bool over_resumed = false;
  {
    std::lock_guard lock(mutex_);
    if (source.cancelled_) return;
    if (source.suspend_count_ == 0) {
      over_resumed = true;
    } else {
      --source.suspend_count_;
    }
  }
  if (over_resumed) {
    tkb::log(kLoggerName, tkb::log_level::warning,
             "[TimerSource::resume] source is not suspended; ignored");
    return;
  }
  timer_schedule::wake_main_queue();
}

void TimerSchedule::suspend(TimerSource& source) {
  std::lock_guard lock(mutex_);
  if (source.cancelled_ || source.suspend_count_ == INT_MAX) return;
  ++source.suspend_count_;
}

void TimerSchedule::cancel(TimerSource& source) {
  // Both are released after the lock: the handler's captures may do anything.
  std::shared_ptr<const TimerSource::Handler> handler;
  std::shared_ptr<TimerSource> kept;
  std::lock_guard lock(mutex_);
  if (source.cancelled_) return;
  source.cancelled_ = true;
  handler = std::move(source.handler_);
  const auto it = std::find_if(live_.begin(), live_.end(),
                               [&source](const auto& live) { return live.get() == &source; });
  if (it == live_.end()) return;
  kept = std::move(*it);
  live_.erase(it);
}

bool TimerSchedule::is_cancelled(const TimerSource& source) const {
  std::lock_guard lock(mutex_);
  return source.cancelled_;
}

std::shared_ptr<TimerSource> TimerSchedule::earliest_due_locked(int64_t limit) const {
  std::shared_ptr<TimerSource> earliest;
  for (const auto& source : live_) {
    if (!can_fire(*source) || *source->deadline_ms_ > limit) continue;
    if (!earliest || fires_before(*source, *earliest)) earliest = source;
  }
  return earliest;
}

// Moves the deadline to the first point of the source's period grid after now, so that deadlines
// missed while the thread was busy (or the source suspended) come as this one fire.
TimerSchedule::Fire TimerSchedule::take_fire_locked(const std::shared_ptr<TimerSource>& source,
                                                    int64_t now) {
  const int64_t due = *source->deadline_ms_;
  const int64_t period = source->period_ms_;
  int64_t next = saturating_add(due, period);
  if (next <= now) next = saturating_add(now - (now - due) % period, period);
  source->deadline_ms_ = next;
  return {source, source->handler_};
}

size_t TimerSchedule::fire_due() {
  if (t_in_timer_handler) return 0;
  std::vector<std::shared_ptr<TimerSource>> due;
  int64_t now = 0;
  {
    std::lock_guard lock(mutex_);
    now = clock().now_ms();
    for (const auto& source : live_) {
      if (can_fire(*source) && *source->deadline_ms_ <= now) due.push_back(source);
    }
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return fires_before(*a, *b); });
  }
  size_t fired = 0;
  for (const auto& source : due) {
    Fire fire;  // released outside the lock
    {
      std::lock_guard lock(mutex_);
      // An earlier handler may have cancelled, suspended or re-timed this one.
      if (!can_fire(*source) || *source->deadline_ms_ > now) continue;
      fire = take_fire_locked(source, now);
    }
    run_handler(*fire.handler);
    ++fired;
  }
  return fired;
}

std::optional<int64_t> TimerSchedule::ms_until_next() const {
  if (t_in_timer_handler) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto earliest = earliest_due_locked(std::numeric_limits<int64_t>::max());
  if (!earliest) return std::nullopt;
  const int64_t now = clock().now_ms();
  const int64_t deadline = *earliest->deadline_ms_;
  return deadline > now ? deadline - now : 0;
}

bool TimerSchedule::advance(ManualClock& manual, int64_t ms) {
  if (&clock() != &manual) {
    tkb::log(kLoggerName, tkb::log_level::warning,
             "[advance_manual_clock] the clock is not the process clock; nothing stepped");
    return false;
  }
  if (ms < 0) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[advance_manual_clock] %lld ms: time never runs backwards",
              static_cast<long long>(ms));
    return false;
  }
  if (t_in_timer_handler) {
    tkb::log(kLoggerName, tkb::log_level::warning,
             "[advance_manual_clock] called from a timer handler; nothing stepped");
    return false;
  }
  const int64_t target = saturating_add(manual.now_ms(), ms);
  for (;;) {
    Fire fire;  // released outside the lock
    {
      std::lock_guard lock(mutex_);
      const auto source = earliest_due_locked(target);
      if (!source) break;
      const int64_t now = manual.now_ms();
      if (*source->deadline_ms_ > now) manual.step(*source->deadline_ms_ - now);
      fire = take_fire_locked(source, manual.now_ms());
    }
    run_handler(*fire.handler);
  }
  const int64_t now = manual.now_ms();
  if (target > now) manual.step(target - now);
  return true;
}

size_t TimerSchedule::live_count() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

size_t TimerSchedule::cancel_all() {
  std::vector<std::shared_ptr<TimerSource>> sources;
  {
    std::lock_guard lock(mutex_);
    sources = live_;
  }
  for (const auto& source : sources) source->cancel();
  return sources.size();
}

std::shared_ptr<TimerSource> TimerSource::create() { return TimerSchedule::instance().create(); }

void TimerSource::set_timer(int64_t start_delay_ms, int64_t period_ms, int64_t /*leeway_ms*/) {
  TimerSchedule::instance().set_timer(*this, start_delay_ms, period_ms);
}

void TimerSource::set_handler(Handler handler) {
  TimerSchedule::instance().set_handler(*this, std::move(handler));
}

void TimerSource::resume() { TimerSchedule::instance().resume(*this); }
void TimerSource::suspend() { TimerSchedule::instance().suspend(*this); }
void TimerSource::cancel() { TimerSchedule::instance().cancel(*this); }
bool TimerSource::is_cancelled() const { return TimerSchedule::instance().is_cancelled(*this); }

bool advance_manual_clock(ManualClock& clock, int64_t ms) {
  return TimerSchedule::instance().advance(clock, ms);
}

size_t live_timer_source_count() { return TimerSchedule::instance().live_count(); }
size_t cancel_all_timer_sources() { return TimerSchedule::instance().cancel_all(); }

namespace timer_schedule {

size_t fire_due() { return TimerSchedule::instance().fire_due(); }
std::optional<int64_t> ms_until_next() { return TimerSchedule::instance().ms_until_next(); }

}  // namespace timer_schedule
}  // namespace port::rt
