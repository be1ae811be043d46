// The utility framework's worker threads: a manager that spawns FIFO worker threads, each running
// posted messages (tkb::msg_it) one after another and releasing each after it ran.
#pragma once

#include <cstdint>
#include <string>

namespace tkb {

using tid_t = uint64_t;

// A unit of work for a worker thread. The worker calls run() and then release(); release() frees
// the message. The order of the virtual operations is part of the framework's contract.
class msg_it {
 public:
  msg_it(uint32_t type, uint32_t priority, uint32_t timeout_ms, bool wait_for_result);
  msg_it(const msg_it&) = delete;
  msg_it& operator=(const msg_it&) = delete;

  virtual void run() = 0;
  virtual void release();                          // frees the message
  virtual bool overtime(uint64_t now_ms) const;    // true once the timeout has passed
  virtual void dump(std::string& out) const;       // a line describing the message
  virtual int reserved4();                         // returns 0
  virtual ~msg_it();

  uint32_t type() const { return type_; }

 private:
  uint32_t type_;
  uint32_t priority_;
  uint32_t timeout_ms_;
  bool wait_for_result_;
  uint64_t posted_ms_ = 0;
  friend class thread_wrapper_t;
};

class thread_base_t {
 public:
  // The calling thread's id (the kernel thread id).
  static tid_t get_cur_tid();
};

class thread_wrapper_t : public thread_base_t {
 public:
  virtual ~thread_wrapper_t() = default;
  // Queues the message; the worker owns it from now on. Returns 0, or 1 when msg is null or the
  // worker has stopped (the message is then released at once).
  virtual int post_msg(msg_it* msg, void* queue_sink) = 0;
  // The worker's own thread id.
  virtual tid_t get_tid() const = 0;
  // Waits (real time, up to timeout_ms) until the queue is empty and no message is running.
  // For tests and orderly shut-down; true when the worker is idle.
  virtual bool wait_idle(int timeout_ms) = 0;

 protected:
  // Workers stamp a message with the time it was queued; overtime() counts from there.
  static void mark_posted(msg_it& msg, uint64_t now_ms) { msg.posted_ms_ = now_ms; }
};

// The arguments of a spawn() call, kept for tests.
struct spawn_request {
  int priority = 0;
  int stack_kb = 0;
  int queue_limit = 0;
  bool detached = false;
  std::string name;  // empty when none was given
  uint32_t affinity = 0;
};

class thread_mgr_t {
 public:
  static thread_mgr_t& instance();

  // Starts a worker thread. Returns nullptr when the thread cannot be started. The worker lives
  // until the process ends.
  thread_wrapper_t* spawn(int priority, int stack_kb, int queue_limit, bool detached,
                          const char* name, uint32_t affinity);

  // How many workers spawn() has started in this process.
  int spawned_count() const;
  // Tests: make the next spawn() fail.
  void fail_next_spawn();
  // What the last spawn() call was given (whether it succeeded or not).
  spawn_request last_spawn_request() const;

 private:
  thread_mgr_t() = default;
};

}  // namespace tkb
