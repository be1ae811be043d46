// Input events of the headless window server, with the platform's fields: the event type
// numbers, the modifier-flag mask bits, macOS virtual key codes, click counts, scrolling deltas
// with the precise flag and magnification.
#pragma once

#include <cstdint>
#include <string>

#include "port/gfx/geometry.h"

namespace port::ui {

class TrackingArea;

// The platform's event type numbers.
enum class EventType : uint32_t {
  kLeftMouseDown = 1,
  kLeftMouseUp = 2,
  kRightMouseDown = 3,
  kRightMouseUp = 4,
  kMouseMoved = 5,
  kLeftMouseDragged = 6,
  kRightMouseDragged = 7,
  kMouseEntered = 8,
  kMouseExited = 9,
  kKeyDown = 10,
  kKeyUp = 11,
  kFlagsChanged = 12,
  kCursorUpdate = 17,
  kScrollWheel = 22,
  kOtherMouseDown = 25,
  kOtherMouseUp = 26,
  kOtherMouseDragged = 27,
  kMagnify = 30,
  // A finger on a touch screen: one event per touch and phase (touch_phase, touch_id).
  kDirectTouch = 37,
  // What an event tap's callback receives when the tap was switched off.
  kTapDisabledByTimeout = 0xFFFFFFFE,
  kTapDisabledByUserInput = 0xFFFFFFFF,
};

// The platform's modifier-flag mask bits.
inline constexpr uint64_t kEventModifierFlagCapsLock = 0x10000;
inline constexpr uint64_t kEventModifierFlagShift = 0x20000;
inline constexpr uint64_t kEventModifierFlagControl = 0x40000;
inline constexpr uint64_t kEventModifierFlagOption = 0x80000;
inline constexpr uint64_t kEventModifierFlagCommand = 0x100000;
inline constexpr uint64_t kEventModifierFlagDeviceIndependentMask = 0xFFFF0000;

// Bit i of an event mask stands for the event type numbered i (event taps listen by mask).
using EventMask = uint64_t;
constexpr EventMask event_mask_bit(EventType type) {
  return static_cast<uint32_t>(type) < 64 ? EventMask{1} << static_cast<uint32_t>(type) : 0;
}

// The subtype of a scroll-wheel event from a device with precise deltas (a trackpad); a notched
// mouse wheel gives subtype 0.
inline constexpr int16_t kEventSubtypeTabletPoint = 1;

// The phases of a direct touch, with the platform's phase bits.
enum class TouchPhase : uint32_t {
  kBegan = 1,
  kMoved = 2,
  kEnded = 8,
};

// One event as a view or an event tap receives it.
struct Event {
  EventType type = EventType::kMouseMoved;
  // Seconds on the port's clock when the event was made.
  double timestamp = 0;
  // The window the event is addressed to (0 for none, as for events only a tap sees) and the
  // location in that window's coordinates: points from its bottom-left corner, y upward. For
  // events without a window the location is in screen points.
  long window_number = 0;
  gfx::Point location_in_window{};
  uint64_t modifier_flags = 0;
  // Pointer presses and releases: 1 for a single click, 2 for the second of a double click...
  int click_count = 0;
  // Pointer events: 0 for the left button, 1 for the right one, 2 and up for the others.
  int button_number = 0;
  // Scroll wheel.
  double scrolling_delta_x = 0;
  double scrolling_delta_y = 0;
  bool has_precise_scrolling_deltas = false;
  int16_t subtype = 0;
  // Magnify: the change of scale, positive to zoom in.
  double magnification = 0;
  // Keys: the macOS virtual key code and the UTF-8 characters typed.
  uint16_t key_code = 0;
  std::string characters;
  bool is_a_repeat = false;
  // Direct touches: the phase and the touch's identity, the same from its start to its end.
  TouchPhase touch_phase = TouchPhase::kBegan;
  uint32_t touch_id = 0;
  // Entered and exited events: the tracking area that reported it (not owned).
  TrackingArea* tracking_area = nullptr;
};

}  // namespace port::ui
