// The window server's input routing: each injected event is checked, shown to the event taps,
// and handed to the view the platform would hand it to: the view under the pointer, the pressed
// view of a button, the owners of tracking areas, or the key window's first responder.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "port/rt/clock.h"
#include "port/rt/main_queue.h"
#include "port/tkb/logger.h"
#include "port/ui/application.h"
#include "port/ui/event_tap.h"
#include "port/ui/input_injection.h"
#include "port/ui/text_view.h"
#include "port/ui/tracking_area.h"
#include "port/ui/utf8.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr size_t kButtonCount = 3;
// More fingers than any touch screen follows at once; starts beyond it are refused, so that a
// host that never ends its touches cannot grow the table without bound.
constexpr size_t kMaxTouches = 20;

struct InputState {
  gfx::Point location{0, 0};
  uint32_t buttons = 0;
  uint64_t modifiers = 0;
  std::array<std::weak_ptr<View>, kButtonCount> pressed;
  // The view each touch started on, by touch id.
  std::map<uint32_t, std::weak_ptr<View>> touches;
};

// Main thread only, like the windows and views the events reach.
InputState& input() {
  static auto* state = new InputState;  // leaked: hosts may inject during exit handlers
  return *state;
}

int refuse(const char* caller, const char* reason) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, reason);
  return kInputRefused;
}

bool on_the_right_thread() {
  const rt::MainQueue& queue = rt::MainQueue::instance();
  return !queue.is_attached() || queue.is_main_thread();
}

size_t index_of(MouseButton button) { return static_cast<size_t>(button); }
uint32_t bit_of(MouseButton button) { return 1u << index_of(button); }

bool is_known(MouseButton button) {
  return button == MouseButton::kLeft || button == MouseButton::kRight ||
         button == MouseButton::kOther;
}

Event make_event(EventType type, uint64_t modifier_flags) {
  Event event;
  event.type = type;
  event.timestamp = static_cast<double>(rt::clock().now_ms()) / 1000.0;
  event.modifier_flags = modifier_flags;
  return event;
}

// The event as a tap sees it: no window, the location in screen points.
bool show_to_taps(Event event, gfx::Point screen_point) {
  event.window_number = 0;
  event.location_in_window = screen_point;
  return show_event_to_taps(event);
}

// Addresses `event` to `window` at the screen point and hands it to `view`.
void deliver(View& view, const Window& window, Event event, gfx::Point screen_point) {
  event.window_number = window.window_number();
  event.location_in_window = window.convert_point_from_screen(screen_point);
  view.dispatch_event(event);
}

int result_of(bool delivered) { return delivered ? kInputDelivered : kInputUnclaimed; }

// ---- Where the pointer is --------------------------------------------------------------------

// The frontmost visible window at the point that takes pointer events.
std::shared_ptr<Window> window_under(gfx::Point screen_point) {
  for (std::shared_ptr<Window>& window : Window::window_list()) {
    if (window->ignores_mouse_events()) continue;
    const ScreenRect& f = window->frame();
    if (mouse_in_rect(screen_point, {f.x, f.y, f.width, f.height}, false)) return window;
  }
  return nullptr;
}

// The view of `window` at the screen point; null when its content view does not hold it. Held,
// so that what runs before the delivery (taps, notifications of a window becoming key) cannot
// pull it away.
std::shared_ptr<View> view_under(const Window& window, gfx::Point screen_point) {
  View* content = window.content_view();
  if (content == nullptr) return nullptr;
  View* hit = content->hit_test(window.convert_point_from_screen(screen_point));
  return hit != nullptr ? hit->shared_from_this() : nullptr;
}

std::shared_ptr<View> held(View* view) { return view != nullptr ? view->shared_from_this() : nullptr; }

// ---- Tracking areas ----------------------------------------------------------------------------

enum class TrackingPass { kMove, kDrag, kButton };

struct TrackingReport {
  std::shared_ptr<View> owner;
  std::shared_ptr<TrackingArea> area;  // kept alive until delivered
  // Not held: a handler told earlier may let the window go, and a window that is gone is told
  // nothing more.
  std::weak_ptr<Window> window;
  EventType type;
};

bool is_shown(const View& view) {
  for (const View* v = &view; v != nullptr; v = v->superview()) {
    if (v->is_hidden()) return false;
  }
  return true;
}

bool is_active(const TrackingArea& area, const Window& window) {
  const uint64_t options = area.options();
  if ((options & kTrackingActiveAlways) != 0) return true;
  if (!Application::shared().is_active()) return false;
  if ((options & kTrackingActiveInActiveApp) != 0) return true;
  if (!window.is_key_window()) return false;
  if ((options & kTrackingActiveInKeyWindow) != 0) return true;
  return (options & kTrackingActiveWhenFirstResponder) != 0 &&
         window.first_responder() == area.owner();
}

bool holds_pointer(const TrackingArea& area, const View& view, gfx::Point window_point) {
  const gfx::Rect rect =
      (area.options() & kTrackingInVisibleRect) != 0 ? view.visible_rect() : area.rect();
  const gfx::Point local = view.convert_point_from_view(window_point, nullptr);
  return mouse_in_rect(local, rect, view.is_flipped());
}

void collect_areas(View& view, std::vector<std::pair<View*, std::shared_ptr<TrackingArea>>>& out) {
  for (const std::shared_ptr<TrackingArea>& area : view.tracking_areas()) out.emplace_back(&view, area);
  for (const std::shared_ptr<View>& subview : view.subviews()) collect_areas(*subview, out);
}

}  // namespace

// Friend of TrackingArea: the one place that moves an area's inside state.
class EventRouter {
 public:
  // Brings every tracking area up to date with the pointer at `screen_point` and returns what
  // their owners are to be told: exits first, then entries, then (on moves) moves.
  static std::vector<TrackingReport> track(gfx::Point screen_point, TrackingPass pass) {
    const std::shared_ptr<Window> target = window_under(screen_point);
    std::vector<TrackingReport> exits;
    std::vector<TrackingReport> entries;
    std::vector<TrackingReport> moves;
    for (const std::shared_ptr<Window>& window : Window::all_windows()) {
      View* content = window->content_view();
      if (content == nullptr) continue;
      std::vector<std::pair<View*, std::shared_ptr<TrackingArea>>> areas;
      collect_areas(*content, areas);
      const gfx::Point window_point = window->convert_point_from_screen(screen_point);
      for (auto& [view, area] : areas) {
        const uint64_t options = area->options();
        if (pass == TrackingPass::kDrag && (options & kTrackingEnabledDuringMouseDrag) == 0) continue;
        if (!is_active(*area, *window)) {
          area->inside_ = false;  // silently: an active area reports its entry later
          continue;
        }
        const bool inside = window == target && window->is_visible() && is_shown(*view) &&
                            holds_pointer(*area, *view, window_point);
        const std::shared_ptr<View> owner = area->owner_.lock();
        if (inside != area->inside_) {
          area->inside_ = inside;
          if ((options & kTrackingMouseEnteredAndExited) != 0 && owner) {
            (inside ? entries : exits)
                .push_back({owner, area, window,
                            inside ? EventType::kMouseEntered : EventType::kMouseExited});
          }
        }
        if (pass == TrackingPass::kMove && inside && (options & kTrackingMouseMoved) != 0 && owner) {
          moves.push_back({owner, area, window, EventType::kMouseMoved});
        }
      }
    }
    exits.insert(exits.end(), entries.begin(), entries.end());
    exits.insert(exits.end(), moves.begin(), moves.end());
    return exits;
  }
};

namespace {

// Tells the owners what track() found; returns the views told of a move, and whether any view
// was told anything.
bool report_tracking(const std::vector<TrackingReport>& reports, gfx::Point screen_point,
                     uint64_t modifier_flags, std::vector<const View*>* moved) {
  bool told = false;
  for (const TrackingReport& report : reports) {
    // A handler told earlier may have let the window go or taken the area's view from it.
    const std::shared_ptr<Window> window = report.window.lock();
    const View* area_view = report.area->view();
    if (!window || area_view == nullptr || area_view->window() != window.get()) continue;
    told = true;
    Event event = make_event(report.type, modifier_flags);
    if (report.type != EventType::kMouseMoved) event.tracking_area = report.area.get();
    if (report.type == EventType::kMouseMoved && moved != nullptr) moved->push_back(report.owner.get());
    // The owner's window is the one whose coordinates the report uses.
    deliver(*report.owner, *window, event, screen_point);
  }
  return told;
}

bool track_and_report(gfx::Point screen_point, TrackingPass pass, uint64_t modifier_flags,
                      std::vector<const View*>* moved = nullptr) {
  return report_tracking(EventRouter::track(screen_point, pass), screen_point, modifier_flags,
                         moved);
}

// ---- Checks --------------------------------------------------------------------------------

int check_pointer(const char* caller, gfx::Point screen_point) {
  if (!on_the_right_thread()) return refuse(caller, "input is injected on the main thread only");
  if (!screen_point.is_finite()) return refuse(caller, "refused a point that is not finite");
  return kInputDelivered;
}

EventType press_type(MouseButton button) {
  switch (button) {
    case MouseButton::kLeft: return EventType::kLeftMouseDown;
    case MouseButton::kRight: return EventType::kRightMouseDown;
    case MouseButton::kOther: break;
  }
  return EventType::kOtherMouseDown;
}

EventType release_type(MouseButton button) {
  switch (button) {
    case MouseButton::kLeft: return EventType::kLeftMouseUp;
    case MouseButton::kRight: return EventType::kRightMouseUp;
    case MouseButton::kOther: break;
  }
  return EventType::kOtherMouseUp;
}

EventType drag_type(MouseButton button) {
  switch (button) {
    case MouseButton::kLeft: return EventType::kLeftMouseDragged;
    case MouseButton::kRight: return EventType::kRightMouseDragged;
    case MouseButton::kOther: break;
  }
  return EventType::kOtherMouseDragged;
}

// A left press on a window that is not key: the window becomes key and comes front, the
// application becomes active unless the window is a non-activating panel. True when the press
// still reaches `view` (the view accepts the first mouse, or the window was key already).
bool activate_for_press(Window& window, View* view, const Event& press) {
  const bool activating = (window.style_mask() & kWindowStyleMaskNonactivatingPanel) == 0;
  if (activating && !Application::shared().is_active()) Application::shared().activate();
  if (window.is_key_window() || !window.can_become_key_window()) return true;
  window.make_key_window();
  window.order_front();
  return view != nullptr && view->accepts_first_mouse(&press);
}

}  // namespace

// ---- Injection ---------------------------------------------------------------------------------

int inject_mouse_move(gfx::Point screen_point, uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_mouse_move";
  if (const int checked = check_pointer(kCaller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  InputState& state = input();
  state.location = screen_point;
  state.modifiers = modifier_flags;
  const Event event = make_event(EventType::kMouseMoved, modifier_flags);
  bool delivered = show_to_taps(event, screen_point);

  std::vector<const View*> moved;
  if (track_and_report(screen_point, TrackingPass::kMove, modifier_flags, &moved)) delivered = true;

  const std::shared_ptr<Window> key = Window::key_window();
  if (key && key->accepts_mouse_moved_events() && window_under(screen_point) == key) {
    const std::shared_ptr<View> responder = held(key->first_responder());
    if (responder && std::find(moved.begin(), moved.end(), responder.get()) == moved.end()) {
      deliver(*responder, *key, event, screen_point);
      delivered = true;
    }
  }
  return result_of(delivered);
}

int inject_mouse_down(MouseButton button, gfx::Point screen_point, int click_count,
                      uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_mouse_down";
  if (const int checked = check_pointer(kCaller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  if (!is_known(button)) return refuse(kCaller, "unknown mouse button");
  if (click_count < 0) return refuse(kCaller, "refused a negative click count");
  InputState& state = input();
  state.location = screen_point;
  state.modifiers = modifier_flags;
  state.buttons |= bit_of(button);
  state.pressed[index_of(button)].reset();
  Event event = make_event(press_type(button), modifier_flags);
  event.click_count = click_count;
  event.button_number = static_cast<int>(index_of(button));
  bool delivered = show_to_taps(event, screen_point);
  if (track_and_report(screen_point, TrackingPass::kButton, modifier_flags)) delivered = true;

  const std::shared_ptr<Window> window = window_under(screen_point);
  if (!window) return result_of(delivered);
  const std::shared_ptr<View> view = view_under(*window, screen_point);
  if (button == MouseButton::kLeft) {
    Event addressed = event;
    addressed.window_number = window->window_number();
    addressed.location_in_window = window->convert_point_from_screen(screen_point);
    if (!activate_for_press(*window, view.get(), addressed)) return result_of(delivered);
    if (view && view->accepts_first_responder()) window->make_first_responder(view.get());
  }
  if (view == nullptr) return result_of(delivered);
  state.pressed[index_of(button)] = view->weak_from_this();
  deliver(*view, *window, event, screen_point);
  return kInputDelivered;
}

int inject_mouse_drag(MouseButton button, gfx::Point screen_point, uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_mouse_drag";
  if (const int checked = check_pointer(kCaller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  if (!is_known(button)) return refuse(kCaller, "unknown mouse button");
  InputState& state = input();
  if ((state.buttons & bit_of(button)) == 0) return refuse(kCaller, "the button is not pressed");
  state.location = screen_point;
  state.modifiers = modifier_flags;
  Event event = make_event(drag_type(button), modifier_flags);
  event.button_number = static_cast<int>(index_of(button));
  bool delivered = show_to_taps(event, screen_point);
  if (track_and_report(screen_point, TrackingPass::kDrag, modifier_flags)) delivered = true;

  const std::shared_ptr<View> pressed = state.pressed[index_of(button)].lock();
  if (!pressed || pressed->window() == nullptr) return result_of(delivered);
  deliver(*pressed, *pressed->window(), event, screen_point);
  return kInputDelivered;
}

int inject_mouse_up(MouseButton button, gfx::Point screen_point, int click_count,
                    uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_mouse_up";
  if (const int checked = check_pointer(kCaller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  if (!is_known(button)) return refuse(kCaller, "unknown mouse button");
  if (click_count < 0) return refuse(kCaller, "refused a negative click count");
  InputState& state = input();
  state.location = screen_point;
  state.modifiers = modifier_flags;
  state.buttons &= ~bit_of(button);
  const std::shared_ptr<View> pressed = state.pressed[index_of(button)].lock();
  state.pressed[index_of(button)].reset();
  Event event = make_event(release_type(button), modifier_flags);
  event.click_count = click_count;
  event.button_number = static_cast<int>(index_of(button));
  bool delivered = show_to_taps(event, screen_point);
  if (pressed && pressed->window() != nullptr) {
    deliver(*pressed, *pressed->window(), event, screen_point);
    delivered = true;
  }
  // Entries and exits held back during the drag arrive after the release.
  if (track_and_report(screen_point, TrackingPass::kButton, modifier_flags)) delivered = true;
  return result_of(delivered);
}

namespace {

// Scroll and magnify: to the view under the pointer.
int inject_at_pointer(const char* caller, Event event, gfx::Point screen_point) {
  if (const int checked = check_pointer(caller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  InputState& state = input();
  state.location = screen_point;
  state.modifiers = event.modifier_flags;
  bool delivered = show_to_taps(event, screen_point);
  if (track_and_report(screen_point, TrackingPass::kButton, event.modifier_flags)) delivered = true;
  const std::shared_ptr<Window> window = window_under(screen_point);
  const std::shared_ptr<View> view = window ? view_under(*window, screen_point) : nullptr;
  if (!view) return result_of(delivered);
  deliver(*view, *window, event, screen_point);
  return kInputDelivered;
}

// Keys and flag changes: to the key window's first responder.
int inject_to_first_responder(const Event& event) {
  const bool tapped = show_to_taps(event, input().location);
  const std::shared_ptr<Window> key = Window::key_window();
  const std::shared_ptr<View> responder = key ? held(key->first_responder()) : nullptr;
  if (!responder) return result_of(tapped);
  deliver(*responder, *key, event, input().location);
  return kInputDelivered;
}

}  // namespace

int inject_scroll(gfx::Point screen_point, double delta_x, double delta_y, bool precise,
                  uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_scroll";
  if (!std::isfinite(delta_x) || !std::isfinite(delta_y)) {
    return refuse(kCaller, "refused a delta that is not finite");
  }
  Event event = make_event(EventType::kScrollWheel, modifier_flags);
  event.scrolling_delta_x = delta_x;
  event.scrolling_delta_y = delta_y;
  event.has_precise_scrolling_deltas = precise;
  event.subtype = precise ? kEventSubtypeTabletPoint : 0;
  return inject_at_pointer(kCaller, event, screen_point);
}

int inject_magnify(gfx::Point screen_point, double magnification, uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_magnify";
  if (!std::isfinite(magnification)) {
    return refuse(kCaller, "refused a magnification that is not finite");
  }
  Event event = make_event(EventType::kMagnify, modifier_flags);
  event.magnification = magnification;
  return inject_at_pointer(kCaller, event, screen_point);
}

int inject_key(bool down, uint16_t key_code, std::string_view utf8_characters,
               uint64_t modifier_flags, bool is_repeat) {
  constexpr char kCaller[] = "inject_key";
  if (!on_the_right_thread()) return refuse(kCaller, "input is injected on the main thread only");
  if (!is_valid_utf8(utf8_characters)) {
    return refuse(kCaller, "refused characters that are not valid UTF-8");
  }
  input().modifiers = modifier_flags;
  Event event = make_event(down ? EventType::kKeyDown : EventType::kKeyUp, modifier_flags);
  event.key_code = key_code;
  event.characters.assign(utf8_characters);
  event.is_a_repeat = is_repeat;
  return inject_to_first_responder(event);
}

int inject_flags_changed(uint64_t modifier_flags, uint16_t key_code) {
  if (!on_the_right_thread()) {
    return refuse("inject_flags_changed", "input is injected on the main thread only");
  }
  input().modifiers = modifier_flags;
  Event event = make_event(EventType::kFlagsChanged, modifier_flags);
  event.key_code = key_code;
  return inject_to_first_responder(event);
}

namespace {

// Hands the input method's text to the input context it talks to: the key window's first
// responder's. Unclaimed when there is none.
template <typename HandOver>
int inject_input_method_text(const char* caller, std::string_view utf8, HandOver hand_over) {
  if (!on_the_right_thread()) return refuse(caller, "input is injected on the main thread only");
  if (!is_valid_utf8(utf8)) return refuse(caller, "refused text that is not valid UTF-8");
  const std::shared_ptr<Window> key = Window::key_window();
  const std::shared_ptr<View> responder = key ? held(key->first_responder()) : nullptr;
  TextInputContext* context = responder ? responder->input_context() : nullptr;
  if (context == nullptr) return kInputUnclaimed;
  hand_over(*context, utf16_from_utf8(utf8));
  return kInputDelivered;
}

}  // namespace

int inject_marked_text(std::string_view utf8, size_t selected_location, size_t selected_length) {
  const TextRange selected{selected_location, selected_length};
  return inject_input_method_text(
      "inject_marked_text", utf8, [selected](TextInputContext& context, std::u16string_view text) {
        context.show_composition(text, selected);
      });
}

int inject_committed_text(std::string_view utf8) {
  return inject_input_method_text(
      "inject_committed_text", utf8, [](TextInputContext& context, std::u16string_view text) {
        context.commit_composition(text);
      });
}

int inject_touch(TouchKind kind, uint32_t touch_id, gfx::Point screen_point,
                 uint64_t modifier_flags) {
  constexpr char kCaller[] = "inject_touch";
  if (const int checked = check_pointer(kCaller, screen_point); checked != kInputDelivered) {
    return checked;
  }
  InputState& state = input();
  const auto known = state.touches.find(touch_id);
  Event event = make_event(EventType::kDirectTouch, modifier_flags);
  event.touch_id = touch_id;
  switch (kind) {
    case TouchKind::kDown:
      if (known != state.touches.end()) return refuse(kCaller, "the touch has already started");
      if (state.touches.size() >= kMaxTouches) return refuse(kCaller, "too many touches at once");
      event.touch_phase = TouchPhase::kBegan;
      break;
    case TouchKind::kMove:
    case TouchKind::kUp:
      if (known == state.touches.end()) return refuse(kCaller, "the touch has not started");
      event.touch_phase = kind == TouchKind::kMove ? TouchPhase::kMoved : TouchPhase::kEnded;
      break;
    default:
      return refuse(kCaller, "unknown touch kind");
  }
  state.modifiers = modifier_flags;
  bool delivered = show_to_taps(event, screen_point);

  std::shared_ptr<View> view;
  std::shared_ptr<Window> window;
  if (kind == TouchKind::kDown) {
    window = window_under(screen_point);
    view = window ? view_under(*window, screen_point) : nullptr;
    // Kept even without a view: its moves and end are then accepted and reach nobody.
    state.touches.emplace(touch_id, view ? view->weak_from_this() : std::weak_ptr<View>{});
  } else {
    view = known->second.lock();
    if (kind == TouchKind::kUp) state.touches.erase(known);
    if (view && view->window() != nullptr) window = view->window()->shared_from_this();
  }
  if (!view || !window) return result_of(delivered);
  deliver(*view, *window, event, screen_point);
  return kInputDelivered;
}

size_t touches_down() { return input().touches.size(); }

gfx::Point mouse_location() { return input().location; }
uint32_t pressed_mouse_buttons() { return input().buttons; }
uint64_t current_modifier_flags() { return input().modifiers; }

void reset_input_state() { input() = InputState{}; }

}  // namespace port::ui
