// The one main queue: tasks posted from any thread, run in post order on the thread the host (or a
// test) attached, with the due timer sources fired between them. No task runs, and no task is
// destroyed, while the queue's mutex is held, so tasks may post and cancel freely.
#include "port/rt/main_queue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "port/rt/thread_id.h"
#include "port/rt/timer_schedule.h"
#include "port/tkb/logger.h"

namespace port::rt {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr uint64_t kNoThread = 0;  // kernel thread ids are never 0
// A waiting loop looks at the timers again at least this often, so that a far deadline never turns
// into a time point that overflows.
constexpr int64_t kMaxTimerWaitMs = 60'000;

// The loops' budgets are real time: a test's manual clock must not stall them.
using RealClock = std::chrono::steady_clock;

struct QueuedTask {
  MainQueue::Token token;
  std::function<void()> run;
};

struct QueueState {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<QueuedTask> tasks;
  MainQueue::Token next_token = 1;
  bool stop_requested = false;
  bool timers_changed = false;  // a timer source changed since the waiting loop last looked
  std::atomic<uint64_t> main_thread{kNoThread};
};

// Leaked on purpose: workers may post while the process runs its exit handlers.
QueueState& state() {
  static auto* queue = new QueueState;
  return *queue;
}

bool on_main_thread(const QueueState& queue) {
  const uint64_t main = queue.main_thread.load(std::memory_order_acquire);
  return main != kNoThread && main == current_thread_id();
}

bool require_main_thread(const QueueState& queue, const char* method) {
  if (on_main_thread(queue)) return true;
  tkb::logf(kLoggerName, tkb::log_level::warning,
            "[MainQueue::%s] not called on the attached main thread", method);
  return false;
}

RealClock::time_point deadline_after(int ms) {
  return RealClock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
}

std::function<void()> pop_front_locked(QueueState& queue) {
  std::function<void()> task = std::move(queue.tasks.front().run);
  queue.tasks.pop_front();
  return task;
}

std::optional<std::function<void()>> take_next(QueueState& queue) {
  std::lock_guard lock(queue.mutex);
  if (queue.tasks.empty()) return std::nullopt;
  return pop_front_locked(queue);
}

// Runs and then destroys the task, both outside the lock.
void run_task(std::function<void()> task) {
  try {
    task();
  } catch (const std::exception& e) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[MainQueue::run] task threw: %s", e.what());
  } catch (...) {
    tkb::log(kLoggerName, tkb::log_level::error, "[MainQueue::run] task threw");
  }
}

bool take_stop_locked(QueueState& queue) {
  if (!queue.stop_requested) return false;
  queue.stop_requested = false;
  return true;
}

// Starts a round of the waiting loop: a pending stop ends the loop; otherwise the timer changes
// made so far are about to be looked at.
bool begin_round(QueueState& queue) {
  std::lock_guard lock(queue.mutex);
  if (take_stop_locked(queue)) return false;
  queue.timers_changed = false;
  return true;
}

// When a waiting loop must look again: its own deadline or the next timer's, whichever is first.
std::optional<RealClock::time_point> wake_time(std::optional<RealClock::time_point> deadline,
                                               std::optional<int64_t> next_timer_ms) {
  if (!next_timer_ms) return deadline;
  const auto timer_wake =
      RealClock::now() + std::chrono::milliseconds(std::min(*next_timer_ms, kMaxTimerWaitMs));
  if (!deadline) return timer_wake;
  return std::min(*deadline, timer_wake);
}

// The waiting loop of run() and run_for(): no deadline means until stop(). Each round fires the
// due timers, then runs one task or sleeps until a task, a stop, a timer change or the next
// deadline.
void run_loop(QueueState& queue, std::optional<RealClock::time_point> deadline) {
  const auto has_work = [&queue] {
    return !queue.tasks.empty() || queue.stop_requested || queue.timers_changed ||
           !on_main_thread(queue);
  };
  while (on_main_thread(queue)) {
    if (!begin_round(queue)) return;
    timer_schedule::fire_due();
    const auto wake_at = wake_time(deadline, timer_schedule::ms_until_next());
    std::unique_lock lock(queue.mutex);
    if (take_stop_locked(queue)) return;  // a timer handler stopped the loop
    if (!queue.tasks.empty()) {
      auto task = pop_front_locked(queue);
      lock.unlock();
      run_task(std::move(task));
    } else if (wake_at) {
      queue.wake.wait_until(lock, *wake_at, has_work);
    } else {
      queue.wake.wait(lock, has_work);
    }
    if (deadline && RealClock::now() >= *deadline) return;
  }
}

}  // namespace

MainQueue& MainQueue::instance() {
  static auto* queue = new MainQueue;
  return *queue;
}

int MainQueue::attach_current_thread() {
  auto& queue = state();
  queue.main_thread.store(current_thread_id(), std::memory_order_release);
  queue.wake.notify_all();
  return 0;
}

void MainQueue::detach() {
  auto& queue = state();
  std::deque<QueuedTask> dropped;
  {
    std::lock_guard lock(queue.mutex);
    queue.main_thread.store(kNoThread, std::memory_order_release);
    queue.stop_requested = false;
    dropped.swap(queue.tasks);
  }
  queue.wake.notify_all();
  // dropped is destroyed here, outside the lock: a task's captures may post or cancel.
}

bool MainQueue::is_attached() const {
  return state().main_thread.load(std::memory_order_acquire) != kNoThread;
}

bool MainQueue::is_main_thread() const { return on_main_thread(state()); }

MainQueue::Token MainQueue::post(std::function<void()> task) {
  if (!task) {
    tkb::log(kLoggerName, tkb::log_level::warning, "[MainQueue::post] empty task ignored");
    return 0;
  }
  auto& queue = state();
  Token token = 0;
  {
    std::lock_guard lock(queue.mutex);
    token = queue.next_token++;
    queue.tasks.push_back({token, std::move(task)});
  }
  queue.wake.notify_all();
  return token;
}

bool MainQueue::cancel(Token token) {
  auto& queue = state();
  std::function<void()> cancelled;
  {
    std::lock_guard lock(queue.mutex);
    for (auto it = queue.tasks.begin(); it != queue.tasks.end(); ++it) {
      if (it->token != token) continue;
      cancelled = std::move(it->run);
      queue.tasks.erase(it);
      return true;  // cancelled is destroyed after the lock is released
    }
  }
  return false;
}

size_t MainQueue::pending() const {
  auto& queue = state();
  std::lock_guard lock(queue.mutex);
  return queue.tasks.size();
}

bool MainQueue::run_until_idle(int max_ms) {
  auto& queue = state();
  if (!require_main_thread(queue, "run_until_idle")) return false;
  const auto deadline = deadline_after(max_ms);
  while (on_main_thread(queue)) {
    timer_schedule::fire_due();
    auto task = take_next(queue);
    if (!task) return true;
    run_task(std::move(*task));
    if (RealClock::now() >= deadline) break;  // each call runs at least one task
  }
  return pending() == 0;
}

void MainQueue::run_for(int ms) {
  auto& queue = state();
  if (!require_main_thread(queue, "run_for")) return;
  run_loop(queue, deadline_after(ms));
}

void MainQueue::run() {
  auto& queue = state();
  if (!require_main_thread(queue, "run")) return;
  run_loop(queue, std::nullopt);
}

void MainQueue::stop() {
  auto& queue = state();
  {
    std::lock_guard lock(queue.mutex);
    queue.stop_requested = true;
  }
  queue.wake.notify_all();
}

namespace timer_schedule {

void wake_main_queue() {
  auto& queue = state();
  {
    // Set under the lock: a loop between its look at the timers and its wait cannot miss it.
    std::lock_guard lock(queue.mutex);
    queue.timers_changed = true;
  }
  queue.wake.notify_all();
}

}  // namespace timer_schedule
}  // namespace port::rt
