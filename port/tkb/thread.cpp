// The plain thread object over POSIX threads: the new thread reports its kernel id before it
// runs the routine, so start() can hand the id back.
#include "port/tkb/thread.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "port/rt/thread_id.h"
#include "port/tkb/logger.h"

namespace tkb {
namespace {

constexpr char kLoggerName[] = "PORT";

// One flag for the whole process: a second request made before the next start() adds nothing.
std::atomic<bool> g_fail_next_start{false};

}  // namespace

// Shared by both threads, so it lives on the heap and is freed only after a join, or when no
// thread was created.
struct thread_t::state {
  pthread_t handle{};
  thread_routine_t routine = nullptr;
  void* arg = nullptr;
  std::mutex mutex;
  std::condition_variable started;
  tid_t tid = 0;  // written once by the new thread
};

namespace {

void* thread_entry(void* raw) {
  auto* state = static_cast<thread_t::state*>(raw);
  const thread_routine_t routine = state->routine;
  void* const arg = state->arg;
  {
    // The id is set under the mutex that start() waits with, so the wake-up cannot fall between
    // its check and its sleep.
    std::lock_guard lock(state->mutex);
    state->tid = port::rt::current_thread_id();
  }
  state->started.notify_all();
  return routine(arg);
}

}  // namespace

thread_t::~thread_t() { stop(); }

tid_t thread_t::start(thread_routine_t routine, void* arg, size_t stack_bytes, uint32_t flags) {
  if (state_ != nullptr || routine == nullptr || flags != 0) {
    log(kLoggerName, log_level::warning, "[thread_t::start] refused: started already or bad arguments");
    return 0;
  }
  // Reads and clears in one step, so one request fails one start; calls refused above leave it
  // set.
  if (g_fail_next_start.exchange(false)) {
    log(kLoggerName, log_level::warning, "[thread_t::start] failing as the test asked");
    return 0;
  }
  auto* fresh = new state;
  fresh->routine = routine;
  fresh->arg = arg;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete fresh;
    return 0;
  }
  if (stack_bytes != 0) {
    pthread_attr_setstacksize(&attr, std::max(stack_bytes, static_cast<size_t>(PTHREAD_STACK_MIN)));
  }
  const int error = pthread_create(&fresh->handle, &attr, thread_entry, fresh);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    logf(kLoggerName, log_level::error, "[thread_t::start] no thread: %s", std::strerror(error));
    delete fresh;
    return 0;
  }
  // Set only once the thread exists, so a failed start leaves the object ready for another try.
  state_ = fresh;
  std::unique_lock lock(fresh->mutex);
  // Returns at once if the id is already there, and ignores spurious wake-ups.
  fresh->started.wait(lock, [fresh] { return fresh->tid != 0; });
  return fresh->tid;
}

void thread_t::stop() {
  if (state_ == nullptr) return;
  // The join must come before the delete, as the new thread still uses the record; the routine's
  // result is dropped.
  pthread_join(state_->handle, nullptr);
  delete state_;
  // Makes a repeated stop() do nothing and lets start() be used again.
  state_ = nullptr;
}

void thread_t::fail_next_start() { g_fail_next_start.store(true); }

}  // namespace tkb
