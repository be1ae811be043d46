// Input for tests at screen points (y upward): moves, presses, clicks, double clicks, drags along
// a path, touches, scrolling, magnifying, keys, typed text and input-method compositions, through
// port/ui/input_injection.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/ui/input_injection.h"

namespace port::test {

using port::ui::MouseButton;

// Each returns the window server's result (port::ui::kInputDelivered, kInputRefused,
// kInputUnclaimed); helpers that inject several events return the first result that is not
// kInputDelivered, or kInputDelivered when all were.

int move_mouse(gfx::Point point, uint64_t modifier_flags = 0);
int press(gfx::Point point, MouseButton button = MouseButton::kLeft, int click_count = 1,
          uint64_t modifier_flags = 0);
int release(gfx::Point point, MouseButton button = MouseButton::kLeft, int click_count = 1,
            uint64_t modifier_flags = 0);
// Press and release at one point.
int click(gfx::Point point, MouseButton button = MouseButton::kLeft, uint64_t modifier_flags = 0);
// Press and release with click count 1, then again with click count 2.
int double_click(gfx::Point point, MouseButton button = MouseButton::kLeft,
                 uint64_t modifier_flags = 0);
// A press at the first point, a drag to each further point, the release at the last point. A
// path of one point is a click; an empty path is refused.
int drag_along(const std::vector<gfx::Point>& path, MouseButton button = MouseButton::kLeft,
               uint64_t modifier_flags = 0);
// One finger's touch: its start, moves and end (touch_id tells fingers apart).
int touch_down(uint32_t touch_id, gfx::Point point);
int touch_move(uint32_t touch_id, gfx::Point point);
int touch_up(uint32_t touch_id, gfx::Point point);
// A touch that starts at the first point, moves to each further point and ends at the last one;
// an empty path is refused.
int touch_along(uint32_t touch_id, const std::vector<gfx::Point>& path);
int scroll(gfx::Point point, double delta_x, double delta_y, bool precise = false,
           uint64_t modifier_flags = 0);
int magnify(gfx::Point point, double magnification, uint64_t modifier_flags = 0);
// Key down then key up with the same key code, characters and modifiers.
int press_key(uint16_t key_code, std::string_view utf8_characters = {},
              uint64_t modifier_flags = 0);
// One press_key per character, with the character's ANSI key code (port/ui/key_codes.h) and
// Shift added for upper-case letters and shifted punctuation. Text holding a character without a
// key (outside printable ASCII, tab and newline) is refused before anything is injected.
int type_text(std::string_view ascii_text, uint64_t modifier_flags = 0);

// An input method composing: each step shown as marked text in turn, then `committed` committed
// (all valid UTF-8).
int compose(const std::vector<std::string>& steps, std::string_view committed);

}  // namespace port::test
