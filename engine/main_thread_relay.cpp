// Main-thread relay: the liveness check and the work run under one lock, so the owner's
// destruction never overlaps work of its own on the main thread.
#include "engine/main_thread_relay.h"

#include "port/rt/main_queue.h"

CAnnoMainThreadRelay::CAnnoMainThreadRelay() : state_(std::make_shared<State>()) {}

CAnnoMainThreadRelay::~CAnnoMainThreadRelay() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->alive = false;
}

uint32_t CAnnoMainThreadRelay::Run(std::function<uint32_t()> work) {
  auto& queue = port::rt::MainQueue::instance();
  if (!queue.is_attached() || queue.is_main_thread()) return work();
  queue.post([state = state_, work = std::move(work)] {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->alive) work();
  });
  return 0;
}

uint32_t CAnnoMainThreadRelay::RunNewest(std::function<uint32_t()> work) {
  auto& queue = port::rt::MainQueue::instance();
  const bool here = !queue.is_attached() || queue.is_main_thread();
  {
    std::lock_guard<std::mutex> lock(state_->newest_mutex);
    if (here) {
      state_->newest = nullptr;  // older than this request
    } else {
      const bool queued = static_cast<bool>(state_->newest);
      state_->newest = std::move(work);
      if (queued) return 0;  // the task already queued runs the work just stored
    }
  }
  if (here) return work();
  queue.post([state = state_] {
    std::function<uint32_t()> newest;
    {
      std::lock_guard<std::mutex> lock(state->newest_mutex);
      newest.swap(state->newest);
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->alive && newest) newest();
  });
  return 0;
}
