// Test input over the window server's injection: each helper is a short sequence of injected
// events, reporting the first result that is not a delivery.
#include "port/test/input_injection.h"

#include <initializer_list>

#include "port/ui/event.h"
#include "port/ui/key_codes.h"
#include "port/ui/text_view.h"

namespace port::test {
namespace {

// Folds one more result into a sequence's result: the first one that is not a delivery stays.
void keep_first_failure(int& so_far, int next) {
  if (so_far == port::ui::kInputDelivered) so_far = next;
}

}  // namespace

int move_mouse(gfx::Point point, uint64_t modifier_flags) {
  return port::ui::inject_mouse_move(point, modifier_flags);
}

int press(gfx::Point point, MouseButton button, int click_count, uint64_t modifier_flags) {
  return port::ui::inject_mouse_down(button, point, click_count, modifier_flags);
}

int release(gfx::Point point, MouseButton button, int click_count, uint64_t modifier_flags) {
  return port::ui::inject_mouse_up(button, point, click_count, modifier_flags);
}

int click(gfx::Point point, MouseButton button, uint64_t modifier_flags) {
  int result = press(point, button, 1, modifier_flags);
  keep_first_failure(result, release(point, button, 1, modifier_flags));
  return result;
}

int double_click(gfx::Point point, MouseButton button, uint64_t modifier_flags) {
  int result = port::ui::kInputDelivered;
  for (int clicks : {1, 2}) {
    keep_first_failure(result, press(point, button, clicks, modifier_flags));
    keep_first_failure(result, release(point, button, clicks, modifier_flags));
  }
  return result;
}

int drag_along(const std::vector<gfx::Point>& path, MouseButton button, uint64_t modifier_flags) {
  if (path.empty()) return port::ui::kInputRefused;
  int result = press(path.front(), button, 1, modifier_flags);
  for (size_t i = 1; i < path.size(); ++i) {
    keep_first_failure(result, port::ui::inject_mouse_drag(button, path[i], modifier_flags));
  }
  keep_first_failure(result, release(path.back(), button, 1, modifier_flags));
  return result;
}

int touch_down(uint32_t touch_id, gfx::Point point) {
  return port::ui::inject_touch(port::ui::TouchKind::kDown, touch_id, point);
}

int touch_move(uint32_t touch_id, gfx::Point point) {
  return port::ui::inject_touch(port::ui::TouchKind::kMove, touch_id, point);
}

int touch_up(uint32_t touch_id, gfx::Point point) {
  return port::ui::inject_touch(port::ui::TouchKind::kUp, touch_id, point);
}

int touch_along(uint32_t touch_id, const std::vector<gfx::Point>& path) {
  if (path.empty()) return port::ui::kInputRefused;
  int result = touch_down(touch_id, path.front());
  for (size_t i = 1; i < path.size(); ++i) keep_first_failure(result, touch_move(touch_id, path[i]));
  keep_first_failure(result, touch_up(touch_id, path.back()));
  return result;
}

int scroll(gfx::Point point, double delta_x, double delta_y, bool precise,
           uint64_t modifier_flags) {
  return port::ui::inject_scroll(point, delta_x, delta_y, precise, modifier_flags);
}

int magnify(gfx::Point point, double magnification, uint64_t modifier_flags) {
  return port::ui::inject_magnify(point, magnification, modifier_flags);
}

int press_key(uint16_t key_code, std::string_view utf8_characters, uint64_t modifier_flags) {
  int result = port::ui::inject_key(true, key_code, utf8_characters, modifier_flags);
  keep_first_failure(result, port::ui::inject_key(false, key_code, utf8_characters, modifier_flags));
  return result;
}

int type_text(std::string_view ascii_text, uint64_t modifier_flags) {
  for (char c : ascii_text) {
    if (!port::ui::key_stroke_for_ascii(c)) return port::ui::kInputRefused;
  }
  int result = port::ui::kInputDelivered;
  for (char c : ascii_text) {
    const port::ui::KeyStroke stroke = *port::ui::key_stroke_for_ascii(c);
    const uint64_t flags = modifier_flags | (stroke.shift ? port::ui::kEventModifierFlagShift : 0);
    keep_first_failure(result, press_key(stroke.key_code, std::string_view(&c, 1), flags));
  }
  return result;
}

int compose(const std::vector<std::string>& steps, std::string_view committed) {
  int result = port::ui::kInputDelivered;
  for (const std::string& step : steps) {
    // The caret stands after the composition, as input methods leave it.
    const size_t end = port::ui::utf16_from_utf8(step).size();
    keep_first_failure(result, port::ui::inject_marked_text(step, end, 0));
  }
  keep_first_failure(result, port::ui::inject_committed_text(committed));
  return result;
}

}  // namespace port::test
