// The utility framework's plain thread object: runs one routine on a thread of its own with a
// chosen stack size, for work that must not wait behind the engine worker's queue (the PDF
// writer). The worker threads of thread_mgr.h are the other kind of framework thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/tkb/thread_mgr.h"

namespace tkb {

using thread_routine_t = void* (*)(void* arg);

class thread_t : public thread_base_t {
 public:
  thread_t() = default;
  thread_t(const thread_t&) = delete;
  thread_t& operator=(const thread_t&) = delete;
  // Waits for a started thread to end first.
  virtual ~thread_t();

  // Runs routine(arg) on a new thread with stack_bytes of stack (0: the system's default;
  // smaller sizes are raised to the system's minimum). flags is reserved and must be 0.
  // Returns the new thread's id once it runs, or 0 when no thread was started (a second start,
  // a null routine, non-zero flags, or the system refused).
  virtual tid_t start(thread_routine_t routine, void* arg, size_t stack_bytes, uint32_t flags);
  // Waits until the routine has returned; nothing when the thread was never started or was
  // stopped already. Must not be called from the thread itself.
  virtual void stop();

  // Tests: make the next start() of any thread object fail.
  static void fail_next_start();

  struct state;  // the running thread's record, private to thread.cpp

 private:
  state* state_ = nullptr;  // owned; set while a started thread has not been stopped
};

}  // namespace tkb
