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
