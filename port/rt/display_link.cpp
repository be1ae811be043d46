// The display link: a periodic timer source whose handler posts each tick to the main queue, and
// the run generation that lets a stop drop ticks still queued.
#include "port/rt/display_link.h"

#include <mutex>

#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "port/tkb/logger.h"

namespace port::rt {

struct DisplayLink::State {
  std::mutex mutex;
  Callback callback;
  std::shared_ptr<TimerSource> timer;
  // Grows with every start and stop; a queued tick runs only in the generation that posted it.
  uint64_t generation = 0;
};

// On the main thread.
void DisplayLink::deliver_tick(const std::weak_ptr<State>& weak_state, uint64_t generation) {
  const std::shared_ptr<State> state = weak_state.lock();
  if (!state) return;
  DisplayLink::Callback callback;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->generation != generation || !state->timer) return;
    callback = state->callback;  // a copy: the callback may replace itself or stop the link
  }
  if (callback) callback();
}

void DisplayLink::post_tick(const std::weak_ptr<State>& weak_state, uint64_t generation) {
  MainQueue::instance().post([weak_state, generation] { deliver_tick(weak_state, generation); });
}

DisplayLink::DisplayLink() : state_(std::make_shared<State>()) {}

DisplayLink::~DisplayLink() { stop(); }

void DisplayLink::set_callback(Callback callback) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->callback = std::move(callback);
}

int DisplayLink::start() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->timer) return 0;
  std::shared_ptr<TimerSource> timer = TimerSource::create();
  if (!timer) {
    tkb::log("PORT", tkb::log_level::warning, "[DisplayLink::start] no timer source");
    return 1;
  }
  const uint64_t generation = ++state_->generation;
  const std::weak_ptr<State> weak_state = state_;
  timer->set_timer(kFramePeriodMs, kFramePeriodMs, 0);
  timer->set_handler([weak_state, generation] { post_tick(weak_state, generation); });
  timer->resume();
  state_->timer = std::move(timer);
  return 0;
}

int DisplayLink::stop() {
  std::shared_ptr<TimerSource> timer;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->timer) return 0;
    ++state_->generation;
    timer = std::move(state_->timer);
  }
  timer->cancel();  // outside the lock: a fire in progress may be waiting for it
  return 0;
}

bool DisplayLink::is_running() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->timer != nullptr;
}

}  // namespace port::rt
