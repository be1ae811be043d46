// The main-queue timer, its registry and its tick. Timers come and go on any thread while ticks
// arrive on the main thread, so the registry's lock guards every change and a tick's whole call.
#include "engine/anno_timer.h"

#include <map>
#include <mutex>
#include <utility>

#include "engine/anno_log.h"
#include "port/rt/timer_source.h"

namespace {

constexpr int64_t kTimerLeewayMs = 1;

struct TimerRegistry {
  // Recursive: a module's OnTimer, run under the lock, may create, change and destroy timers.
  std::recursive_mutex mutex;
  std::map<const port::rt::TimerSource*, CAnnoTimerMac*> timers;
};

// Built on first use and leaked on purpose: a timer destroyed while the process runs its exit
// handlers must still find the registry.
TimerRegistry& Registry() {
  static auto* registry = new TimerRegistry;
  return *registry;
}

}  // namespace

CAnnoTimerMac::CAnnoTimerMac(uint32_t period_ms) : source_(port::rt::TimerSource::create()) {
  if (!source_) {
    ANNO_LOG_ERROR("[CAnnoTimerMac::CAnnoTimerMac] no timer source; the timer never ticks");
    return;
  }
  const port::rt::TimerSource* key = source_.get();
  {
    std::lock_guard lock(Registry().mutex);
    Registry().timers.emplace(key, this);
    running_ = true;
  }
  source_->set_timer(period_ms, period_ms, kTimerLeewayMs);
  source_->set_handler([key] { AnnoTimerTick(key); });
  source_->resume();
}

CAnnoTimerMac::~CAnnoTimerMac() {
  std::shared_ptr<port::rt::TimerSource> source;
  {
    // Waits for a tick of this timer running on another thread.
    std::lock_guard lock(Registry().mutex);
    auto& timers = Registry().timers;
    if (source_) {
      const auto it = timers.find(source_.get());
      if (it != timers.end() && it->second == this) timers.erase(it);
    }
    running_ = false;
    module_ = nullptr;
    source = std::move(source_);
  }
  if (source) source->cancel();
}

uint32_t CAnnoTimerMac::SetModule(CAnnoTimerModule* module) {
  std::lock_guard lock(Registry().mutex);
  module_ = module;
  return 0;
}

uint32_t CAnnoTimerMac::ClearModule() {
  std::lock_guard lock(Registry().mutex);
  module_ = nullptr;
  return 0;
}

uint32_t CAnnoTimerMac::Stop() {
  std::lock_guard lock(Registry().mutex);
  running_ = false;
  return 0;
}

uint32_t CAnnoTimerMac::Start() {
  std::lock_guard lock(Registry().mutex);
  running_ = true;
  return 0;
}

std::unique_ptr<CAnnoTimer> CreateAnnoTimer(uint32_t period_ms) {
  return std::make_unique<CAnnoTimerMac>(period_ms);
}

void AnnoTimerTick(const port::rt::TimerSource* source) {
  // Held across OnTimer, so that no thread can clear the module or destroy the timer under it.
  std::lock_guard lock(Registry().mutex);
  const auto& timers = Registry().timers;
  const auto it = timers.find(source);
  if (it == timers.end()) return;
  const CAnnoTimerMac* timer = it->second;
  if (timer->module_ == nullptr || !timer->running_) return;
  // The timer may be destroyed by the call: nothing of it is touched afterwards.
  timer->module_->OnTimer();
}

size_t AnnoTimerRegistrySize() {
  std::lock_guard lock(Registry().mutex);
  return Registry().timers.size();
}
