// Event taps: the process's taps in creation order, behind weak references, and the showing of
// each injected event to those listening for its type.
#include "port/ui/event_tap.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"

namespace port::ui {
namespace {

struct TapRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<EventTap>> taps;  // creation order
};

// Leaked on purpose: taps held in static storage may go away while exit handlers run.
TapRegistry& registry() {
  static auto* made = new TapRegistry;
  return *made;
}

std::vector<std::shared_ptr<EventTap>> live_taps() {
  TapRegistry& taps = registry();
  std::lock_guard<std::mutex> lock(taps.mutex);
  std::vector<std::shared_ptr<EventTap>> live;
  for (const std::weak_ptr<EventTap>& entry : taps.taps) {
    if (std::shared_ptr<EventTap> tap = entry.lock()) live.push_back(std::move(tap));
  }
  return live;
}

}  // namespace

std::shared_ptr<EventTap> EventTap::create(EventMask mask, Callback callback) {
  constexpr char kCaller[] = "[EventTap::create]";
  if (mask == 0) {
    tkb::logf("PORT", tkb::log_level::warning, "%s refused an empty event mask", kCaller);
    return nullptr;
  }
  if (!callback) {
    tkb::logf("PORT", tkb::log_level::warning, "%s no callback", kCaller);
    return nullptr;
  }
  std::shared_ptr<EventTap> tap(new (std::nothrow) EventTap(mask, std::move(callback)));
  if (!tap) {
    tkb::logf("PORT", tkb::log_level::warning, "%s out of memory", kCaller);
    return nullptr;
  }
  TapRegistry& taps = registry();
  std::lock_guard<std::mutex> lock(taps.mutex);
  taps.taps.push_back(tap);
  return tap;
}

EventTap::~EventTap() {
  TapRegistry& taps = registry();
  std::lock_guard<std::mutex> lock(taps.mutex);
  std::erase_if(taps.taps, [](const std::weak_ptr<EventTap>& t) { return t.expired(); });
}

void EventTap::disable_by_timeout() {
  if (!valid_) return;
  enabled_ = false;
  Event event;
  event.type = EventType::kTapDisabledByTimeout;
  event.timestamp = static_cast<double>(rt::clock().now_ms()) / 1000.0;
  callback_(event);
}

void EventTap::deliver(const Event& event) const { callback_(event); }

bool show_event_to_taps(const Event& event) {
  const EventMask bit = event_mask_bit(event.type);
  bool seen = false;
  for (const std::shared_ptr<EventTap>& tap : live_taps()) {
    // Asked again for each tap: an earlier callback may have switched this one off.
    if (!tap->is_enabled() || (tap->mask() & bit) == 0) continue;
    tap->deliver(event);
    seen = true;
  }
  return seen;
}

}  // namespace port::ui
