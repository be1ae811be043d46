// The utility framework's worker threads: each worker is a real thread draining a FIFO queue of
// messages, running and then releasing each. The manager and its workers live until the process
// ends, so a worker still busy at exit never touches a destroyed object.
#include "port/tkb/thread_mgr.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/rt/thread_id.h"
#include "port/tkb/logger.h"

namespace tkb {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr size_t kMaxThreadNameLength = 15;  // the kernel keeps 16 bytes with the NUL

uint64_t port_now_ms() { return static_cast<uint64_t>(port::rt::clock().now_ms()); }

// A worker thread with an unbounded FIFO queue (the queue limit given to spawn is not enforced:
// dropping an engine message would lose work the engine cannot retry).
class fifo_worker final : public thread_wrapper_t {
 public:
  fifo_worker() = default;
  fifo_worker(const fifo_worker&) = delete;
  fifo_worker& operator=(const fifo_worker&) = delete;

  // Starts the thread and waits until it knows its id. False when no thread could be created.
  bool start(const std::string& name);

  int post_msg(msg_it* msg, void* queue_sink) override;
  tid_t get_tid() const override { return tid_; }
  bool wait_idle(int timeout_ms) override;

 private:
  void thread_main(const std::string& name);
  [[noreturn]] void drain_forever();
  msg_it* wait_for_message();
  void finish_message();

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable state_changed_;  // started, or went idle
  std::deque<msg_it*> queue_;
  bool running_message_ = false;
  tid_t tid_ = 0;  // written once by the thread before start() returns
};

void name_current_thread(const std::string& name) {
  if (name.empty()) return;
  pthread_setname_np(pthread_self(), name.substr(0, kMaxThreadNameLength).c_str());
}

void run_and_release(msg_it* msg) {
  try {
    msg->run();
  } catch (const std::exception& e) {
    logf(kLoggerName, log_level::error, "[Worker::run] message type %u threw: %s", msg->type(),
         e.what());
  } catch (...) {
    logf(kLoggerName, log_level::error, "[Worker::run] message type %u threw", msg->type());
  }
  msg->release();
}

bool fifo_worker::start(const std::string& name) {
  try {
    std::thread thread([this, name] { thread_main(name); });
    thread.detach();  // workers are never joined: they run until the process ends
  } catch (const std::system_error& e) {
    logf(kLoggerName, log_level::error, "[thread_mgr_t::spawn] no thread: %s", e.what());
    return false;
  }
  std::unique_lock lock(mutex_);
  state_changed_.wait(lock, [this] { return tid_ != 0; });
  return true;
}

void fifo_worker::thread_main(const std::string& name) {
  name_current_thread(name);
  {
    std::lock_guard lock(mutex_);
    tid_ = port::rt::current_thread_id();
  }
  state_changed_.notify_all();
  drain_forever();
}

void fifo_worker::drain_forever() {
  for (;;) {
    run_and_release(wait_for_message());
    finish_message();
  }
}

msg_it* fifo_worker::wait_for_message() {
  std::unique_lock lock(mutex_);
  work_ready_.wait(lock, [this] { return !queue_.empty(); });
  msg_it* msg = queue_.front();
  queue_.pop_front();
  running_message_ = true;
  return msg;
}

void fifo_worker::finish_message() {
  std::lock_guard lock(mutex_);
  running_message_ = false;
  if (queue_.empty()) state_changed_.notify_all();
}

int fifo_worker::post_msg(msg_it* msg, void* /*queue_sink*/) {
  if (msg == nullptr) {
    log(kLoggerName, log_level::warning, "[thread_wrapper_t::post_msg] null message");
    return 1;
  }
  mark_posted(*msg, port_now_ms());
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(msg);
  }
  work_ready_.notify_one();
  return 0;
}

bool fifo_worker::wait_idle(int timeout_ms) {
  std::unique_lock lock(mutex_);
  // The worker waiting for itself would wait for the message it is running.
  if (port::rt::current_thread_id() == tid_) return queue_.empty() && !running_message_;
  const auto timeout = std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0);
  return state_changed_.wait_for(lock, timeout,
                                 [this] { return queue_.empty() && !running_message_; });
}

struct manager_state {
  mutable std::mutex mutex;
  std::vector<std::unique_ptr<fifo_worker>> workers;
  spawn_request last_request;
  bool fail_next = false;
};

// Leaked with the manager: running workers point into it until the process ends.
manager_state& manager() {
  static auto* state = new manager_state;
  return *state;
}

}  // namespace

msg_it::msg_it(uint32_t type, uint32_t priority, uint32_t timeout_ms, bool wait_for_result)
    : type_(type),
      priority_(priority),
      timeout_ms_(timeout_ms),
      wait_for_result_(wait_for_result),
      posted_ms_(port_now_ms()) {}

msg_it::~msg_it() = default;

void msg_it::release() { delete this; }

bool msg_it::overtime(uint64_t now_ms) const {
  if (now_ms < posted_ms_) return false;
  return now_ms - posted_ms_ >= timeout_ms_;
}

void msg_it::dump(std::string& out) const {
  out += "msg type=" + std::to_string(type_) + " priority=" + std::to_string(priority_) +
         " timeout_ms=" + std::to_string(timeout_ms_) +
         " wait=" + (wait_for_result_ ? "yes" : "no") + " posted_ms=" + std::to_string(posted_ms_);
}

int msg_it::reserved4() { return 0; }

tid_t thread_base_t::get_cur_tid() { return port::rt::current_thread_id(); }

thread_mgr_t& thread_mgr_t::instance() {
  static auto* manager = new thread_mgr_t;
  return *manager;
}

thread_wrapper_t* thread_mgr_t::spawn(int priority, int stack_kb, int queue_limit, bool detached,
                                      const char* name, uint32_t affinity) {
  auto& state = manager();
  std::lock_guard lock(state.mutex);
  state.last_request = {priority, stack_kb,
                        queue_limit, detached,
                        name != nullptr ? name : std::string(), affinity};
  if (state.fail_next) {
    state.fail_next = false;
    log(kLoggerName, log_level::warning, "[thread_mgr_t::spawn] failing as the test asked");
    return nullptr;
  }
  auto worker = std::make_unique<fifo_worker>();
  if (!worker->start(state.last_request.name)) return nullptr;
  state.workers.push_back(std::move(worker));
  return state.workers.back().get();
}

int thread_mgr_t::spawned_count() const {
  auto& state = manager();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.workers.size());
}

void thread_mgr_t::fail_next_spawn() {
  auto& state = manager();
  std::lock_guard lock(state.mutex);
  state.fail_next = true;
}

spawn_request thread_mgr_t::last_spawn_request() const {
  auto& state = manager();
  std::lock_guard lock(state.mutex);
  return state.last_request;
}

}  // namespace tkb
