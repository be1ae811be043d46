// Listen-only event taps: a callback that sees the window server's input events of the types its
// mask names, before they are routed to a window, as the platform's global event taps do.
#pragma once

#include <functional>
#include <memory>

#include "port/ui/event.h"

namespace port::ui {

// Every injected event (port/ui/input_injection.h) is shown to every enabled, valid tap whose
// mask holds its type, before routing, in the order the taps were created. The event the
// callback gets has window_number 0 and its location in screen points (y up). Callbacks run on
// the thread that injects (the main thread), synchronously within the injection; they may
// enable, disable or invalidate taps, and make new ones, which see the next event.
//
// Privacy: a tap sees only the events this process's window server is given, never input meant
// for other processes: there is no system-wide input stream to listen to here.
class EventTap {
 public:
  using Callback = std::function<void(const Event& event)>;

  // A valid tap, enabled (as the platform makes them), listening for the types in `mask`
  // (event_mask_bit of each). Null (logged) for a mask of 0 or without a callback.
  static std::shared_ptr<EventTap> create(EventMask mask, Callback callback);
  ~EventTap();
  EventTap(const EventTap&) = delete;
  EventTap& operator=(const EventTap&) = delete;

  EventMask mask() const { return mask_; }
  // A disabled tap sees nothing until it is enabled again; an invalid one stays deaf.
  void enable(bool enabled) { enabled_ = enabled; }
  bool is_enabled() const { return enabled_ && valid_; }
  // Ends the tap for good: it is never called again.
  void invalidate() { valid_ = false; }
  bool is_valid() const { return valid_; }

  // What the platform does to a tap whose callback took too long (tests): the tap is disabled and
  // its callback is called once with an event of type kTapDisabledByTimeout. Nothing for an
  // invalid tap.
  void disable_by_timeout();

  // The event as this tap's callback would get it (used by the window server).
  void deliver(const Event& event) const;

 private:
  EventTap(EventMask mask, Callback callback) : mask_(mask), callback_(std::move(callback)) {}

  const EventMask mask_;
  const Callback callback_;
  bool enabled_ = true;
  bool valid_ = true;
};

// The window server's side: shows `event` (already in screen points) to the enabled taps that
// listen for its type. True when at least one tap saw it.
bool show_event_to_taps(const Event& event);

}  // namespace port::ui
