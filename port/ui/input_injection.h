// Input for the headless window server: pointer, wheel, magnify and key events injected at screen
// points (y upward), made into events with the platform's fields and routed as the platform
// routes them. Hosts reach it through anno/port_host.h, tests through port/test/input_injection.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "port/gfx/geometry.h"

namespace port::ui {

// Results of every injection.
inline constexpr int kInputDelivered = 0;  // a view or an event tap received the event
inline constexpr int kInputRefused = 1;    // bad arguments or state (logged); nothing happened
inline constexpr int kInputUnclaimed = 2;  // accepted, but no view and no tap received it

enum class MouseButton : int { kLeft = 0, kRight = 1, kOther = 2 };

// Routing, as the platform does it. Each event is first shown to the event taps
// (port/ui/event_tap.h), then:
//  - Pointer events go to the frontmost visible window (by level, then front order) whose frame
//    holds the screen point and that does not ignore mouse events; the location becomes window
//    coordinates and the content view's hit_test picks the view.
//  - A left press activates the application unless its window is a non-activating panel. On a
//    window that is not key and can become key it makes the window key and orders it front, and
//    reaches the view only when the view accepts_first_mouse. A left press that reaches a view
//    accepting first responder makes it the window's first responder.
//  - The view a press reaches becomes the pressed view of that button: it gets the drags and the
//    release of the button wherever they happen, in its window's coordinates, even outside the
//    window; when the pressed view is gone they reach nobody.
//  - Moves: tracking areas report entries, exits and moves (port/ui/tracking_area.h); then, when
//    the key window accepts mouse-moved events and the pointer is over it, its first responder
//    gets mouse_moved (unless a tracking area already reported this move to that view).
//  - Keys and flag changes go to the key window's first responder; they are dropped when there
//    is no key window or the window itself is its first responder. The input method's text goes
//    to that responder's input context.
//  - Scroll and magnify go to the view under the pointer, key window or not.
//  - Touches: a touch's start goes to the view under it (as for a press, but without making a
//    window key or a view first responder, and without moving the pointer); that view keeps the
//    touch: its moves and its end reach it wherever they happen, and nobody once it is gone.
// Click counts come from the caller as given. Events carry the port clock's time in seconds, the
// given modifier flags and, for keys, the pointer's location in the key window.
//
// Main thread only (the thread the main queue is attached to; any thread while none is). Points
// and deltas must be finite; click counts not negative. Refused input changes no state.

int inject_mouse_move(gfx::Point screen_point, uint64_t modifier_flags = 0);
int inject_mouse_down(MouseButton button, gfx::Point screen_point, int click_count,
                      uint64_t modifier_flags = 0);
int inject_mouse_up(MouseButton button, gfx::Point screen_point, int click_count,
                    uint64_t modifier_flags = 0);
// A drag of a pressed button; refused when that button is not pressed.
int inject_mouse_drag(MouseButton button, gfx::Point screen_point, uint64_t modifier_flags = 0);
// Wheel deltas in lines (a notched wheel, subtype 0) or in points when `precise` (a trackpad,
// subtype kEventSubtypeTabletPoint). The pointer moves to `screen_point` first.
int inject_scroll(gfx::Point screen_point, double delta_x, double delta_y, bool precise,
                  uint64_t modifier_flags = 0);
int inject_magnify(gfx::Point screen_point, double magnification, uint64_t modifier_flags = 0);
// A key press or release: the macOS virtual key code and the characters it types (valid UTF-8,
// may be empty).
int inject_key(bool down, uint16_t key_code, std::string_view utf8_characters,
               uint64_t modifier_flags = 0, bool is_repeat = false);
// The modifier keys changed to `modifier_flags` (key_code: the modifier key that changed).
int inject_flags_changed(uint64_t modifier_flags, uint16_t key_code = 0);

// The input method's text, handed to the input context (View::input_context) of the key window's
// first responder; unclaimed when there is none or that responder takes no text input. Event
// taps do not see it. A composition step shows `utf8` (valid UTF-8) as marked text with the
// UTF-16 units [selected_location, selected_location + selected_length) of it selected; an empty
// text ends the composition. A commit ends the composition and inserts `utf8`.
int inject_marked_text(std::string_view utf8, size_t selected_location, size_t selected_length);
int inject_committed_text(std::string_view utf8);

// A finger's touch starting, moving or ending at a screen point; touch_id tells the fingers
// apart. Refused: a start for a touch that has not ended, a move or an end for one that has not
// started.
enum class TouchKind : int { kDown = 0, kMove = 1, kUp = 2 };
int inject_touch(TouchKind kind, uint32_t touch_id, gfx::Point screen_point,
                 uint64_t modifier_flags = 0);
// The touches started and not ended.
size_t touches_down();

// The pointer's location in screen points, y upward (the platform's mouseLocation).
gfx::Point mouse_location();
// Bit i set while button i is held (left 1, right 2, other 4), as pressedMouseButtons.
uint32_t pressed_mouse_buttons();
// The modifier flags of the last injected event (modifierFlags of the event class).
uint64_t current_modifier_flags();

// Forgets the pointer location (back to (0, 0)), the pressed buttons, the pressed views, the
// touches and the modifiers (tests).
void reset_input_state();

}  // namespace port::ui
