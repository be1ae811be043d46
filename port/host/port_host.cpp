// The platform layer's C interface for hosts: attaching and running the main queue, choosing where
// log lines go, PNG snapshots, injected input and finding windows by title. Thin over
// port::rt::MainQueue, the tkb logger and port/ui.
#include "anno/port_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/gfx/png_codec.h"
#include "port/rt/main_queue.h"
#include "port/tkb/logger.h"
#include "port/ui/capture.h"
#include "port/ui/input_injection.h"
#include "port/ui/utf8.h"
#include "port/ui/view.h"
#include "port/ui/window.h"

// Wraps each exported call in the same pattern: check the thread, level, path or other arguments,
// forward to the layer that does the work, and turn the outcome into a plain C value. Calls
// returning int give 0 or 1 for the outcomes decided here, while window lookups give 0 and the
// open call gives null when there is nothing to return. State shared between calls lives in the
// main queue, the current log sink and the list of host windows. The view pointer from opening a
// host view is the handle for showing the screen in it and for closing it, and all three calls
// must come from the main thread.
#define ANNO_PORT_EXPORT __attribute__((visibility("default")))

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr char kLoggerName[] = "PORT";

// Writes *level only on success. The cast works because the ANNO_PORT_LOG_* numbers and the
// tkb::log_level values line up, so a level added to one must be added to the other at the same
// value.
bool to_log_level(int value, tkb::log_level* level) {
  if (value < ANNO_PORT_LOG_DEBUG || value > ANNO_PORT_LOG_ERROR) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[anno_port_log] unknown log level %d", value);
    return false;
  }
  *level = static_cast<tkb::log_level>(value);
  return true;
}

port::rt::MainQueue& main_queue() { return port::rt::MainQueue::instance(); }

// Returns kFailed so that an int function can log and leave in one statement; functions that
// return a pointer ignore the result and return null themselves.
int refuse(const char* caller, const char* reason) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, reason);
  return kFailed;
}

// A drag moves the left button when it is held, else the right one.
int inject_drag(port::gfx::Point point, uint64_t modifiers) {
  using port::ui::MouseButton;
  // A bit mask in which the bit at a button's enum value is set while that button is down. Left is
  // tested first, so it wins when both are held.
  const uint32_t held = port::ui::pressed_mouse_buttons();
  if ((held & (1u << static_cast<int>(MouseButton::kLeft))) != 0) {
    return port::ui::inject_mouse_drag(MouseButton::kLeft, point, modifiers);
  }
  if ((held & (1u << static_cast<int>(MouseButton::kRight))) != 0) {
    return port::ui::inject_mouse_drag(MouseButton::kRight, point, modifiers);
  }
  return refuse("anno_port_mouse", "a drag without a pressed button");
}

// The host windows opened for hosts; they live until closed.
std::vector<std::shared_ptr<port::ui::Window>>& host_windows() {
  // Built on first use and holding a strong reference to each window, which keeps a window alive
  // after the opening call returns. There is no lock: every exported call that reaches this list
  // checks for the main thread first.
  static std::vector<std::shared_ptr<port::ui::Window>> windows;
  return windows;
}

// Compares the host's pointer with each content view and never dereferences it, so a pointer that
// matches no open view just yields null. The shared pointer returned keeps the window alive while
// the caller works on it.
std::shared_ptr<port::ui::Window> host_window_of(void* view) {
  for (const std::shared_ptr<port::ui::Window>& window : host_windows()) {
    if (view != nullptr && window->content_view() == view) return window;
  }
  return nullptr;
}

// The screen area (points, y upward) as the screen shows it now, in the screen's pixels.
std::optional<port::gfx::Image> capture_area(const port::ui::Screen& screen, double x, double y,
                                             double width, double height) {
  // The finite tests are needed beside the size tests: NaN <= 0 is false, so a NaN width would
  // otherwise get through.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
      !std::isfinite(height) || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  const std::optional<port::gfx::Image> whole = port::ui::capture_screen();
  if (!whole) return std::nullopt;
  const double scale = screen.backing_scale_factor();
  const port::ui::ScreenRect& frame = screen.frame();
  // Turns the upward y into a distance down from the screen's top edge. With a frame at y 0 and
  // height 900, an area at y 100 and height 200 starts at 900 - 300 = 600 points, which at scale 2
  // is pixel row 1200, 400 rows high.
  const double top = frame.y + frame.height - (y + height);  // image rows run downward
  return whole->crop({(x - frame.x) * scale, top * scale, width * scale, height * scale});
}

}  // namespace

extern "C" {

ANNO_PORT_EXPORT int anno_port_attach_main_thread(void) {
  return main_queue().attach_current_thread();
}

ANNO_PORT_EXPORT int anno_port_run_for(int ms) {
  if (!main_queue().is_main_thread()) return kFailed;
  main_queue().run_for(ms);
  return kOk;
}

// A call off the main thread and a false from the queue give the same result, so the host cannot
// tell them apart by the return value.
ANNO_PORT_EXPORT int anno_port_run_until_idle(int max_ms) {
  if (!main_queue().is_main_thread()) return kFailed;
  return main_queue().run_until_idle(max_ms) ? kOk : kFailed;
}

ANNO_PORT_EXPORT int anno_port_log_to_stderr(int min_level) {
  tkb::log_level level{};
  // Checked before the sink is replaced, so a bad level leaves the current logging as it was.
  if (!to_log_level(min_level, &level)) return kFailed;
  tkb::set_log_sink(tkb::make_stderr_log_sink(), level);
  return kOk;
}

ANNO_PORT_EXPORT int anno_port_log_to_file(const char* path, int min_level) {
  tkb::log_level level{};
  if (!to_log_level(min_level, &level)) return kFailed;
  if (path == nullptr || *path == '\0') {
    tkb::log(kLoggerName, tkb::log_level::warning, "[anno_port_log_to_file] no path");
    return kFailed;
  }
  auto sink = tkb::make_file_log_sink(path);
  // The new sink is installed only once the file has opened; on failure the former sink stays and
  // receives this warning.
  if (!sink) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[anno_port_log_to_file] cannot open %s for appending", path);
    return kFailed;
  }
  tkb::set_log_sink(std::move(sink), level);
  return kOk;
}

ANNO_PORT_EXPORT int anno_port_log_to_memory(int min_level) {
  tkb::log_level level{};
  if (!to_log_level(min_level, &level)) return kFailed;
  // Each call installs a fresh sink, so lines still held by an earlier memory sink can no longer
  // be fetched through anno_port_log_take.
  tkb::set_log_sink(std::make_shared<tkb::memory_log_sink>(), level);
  return kOk;
}

// A call without room (null buffer or capacity 0) only asks for the size: the lines stay, since
// nothing of them could be handed over.
ANNO_PORT_EXPORT size_t anno_port_log_take(char* buffer, size_t capacity) {
  // The cast gives null when the current sink is of another kind, and the call then reports 0
  // without touching the buffer.
  auto memory = std::dynamic_pointer_cast<tkb::memory_log_sink>(tkb::current_log_sink());
  if (!memory) return 0;
  if (buffer == nullptr || capacity == 0) return memory->text().size();
  const std::string text = memory->take_text();
  // One byte is kept for the terminating NUL; capacity is at least 1 here, so the subtraction
  // cannot wrap. With 10 bytes of text and capacity 4, 3 bytes are copied, the NUL goes to index 3
  // and 10 is returned, so a result of capacity or more means the text was cut.
  const size_t copied = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return text.size();
}

ANNO_PORT_EXPORT int anno_port_snapshot_png(long window_number, const char* path) {
  if (path == nullptr || *path == '\0') {
    tkb::log(kLoggerName, tkb::log_level::warning, "[anno_port_snapshot_png] no path");
    return kFailed;
  }
  const std::optional<port::gfx::Image> image = port::ui::snapshot_window(window_number);
  if (!image) return kFailed;  // the reason is logged
  return port::gfx::write_png_file(*image, path) ? kOk : kFailed;
}

ANNO_PORT_EXPORT int anno_port_mouse(int kind, double x, double y, int click_count,
                                     unsigned modifiers) {
  using port::ui::MouseButton;
  const port::gfx::Point point{x, y};
  const uint64_t flags = modifiers;
  switch (kind) {
    case ANNO_PORT_MOUSE_MOVE: return port::ui::inject_mouse_move(point, flags);
    case ANNO_PORT_MOUSE_LEFT_DOWN:
      return port::ui::inject_mouse_down(MouseButton::kLeft, point, click_count, flags);
    case ANNO_PORT_MOUSE_LEFT_UP:
      return port::ui::inject_mouse_up(MouseButton::kLeft, point, click_count, flags);
    case ANNO_PORT_MOUSE_RIGHT_DOWN:
      return port::ui::inject_mouse_down(MouseButton::kRight, point, click_count, flags);
    case ANNO_PORT_MOUSE_RIGHT_UP:
      return port::ui::inject_mouse_up(MouseButton::kRight, point, click_count, flags);
    case ANNO_PORT_MOUSE_DRAG:
      // Tested before the held buttons are looked at, so a bad point is reported as such even when
      // no button is down.
      if (!point.is_finite()) return refuse("anno_port_mouse", "a point that is not finite");
      return inject_drag(point, flags);
    default:
      tkb::logf(kLoggerName, tkb::log_level::warning, "[anno_port_mouse] unknown kind %d", kind);
      return kFailed;
  }
}

ANNO_PORT_EXPORT int anno_port_touch(int phase, unsigned pointer_id, double x, double y) {
  using port::ui::TouchKind;
  const port::gfx::Point point{x, y};
  switch (phase) {
    case ANNO_PORT_TOUCH_DOWN: return port::ui::inject_touch(TouchKind::kDown, pointer_id, point);
    case ANNO_PORT_TOUCH_MOVE: return port::ui::inject_touch(TouchKind::kMove, pointer_id, point);
    case ANNO_PORT_TOUCH_UP: return port::ui::inject_touch(TouchKind::kUp, pointer_id, point);
    default:
      tkb::logf(kLoggerName, tkb::log_level::warning, "[anno_port_touch] unknown phase %d", phase);
      return kFailed;
  }
}

ANNO_PORT_EXPORT int anno_port_key(int down, unsigned short mac_key_code, const char* utf8_chars,
                                   unsigned modifiers) {
  // Only 0 and 1 are taken; another nonzero value such as 2 is refused instead of counting as a
  // press.
  if (down != 0 && down != 1) return refuse("anno_port_key", "down is neither 0 nor 1");
  if (utf8_chars == nullptr) return refuse("anno_port_key", "no characters (pass \"\" for none)");
  return port::ui::inject_key(down == 1, mac_key_code, utf8_chars, modifiers);
}

ANNO_PORT_EXPORT long anno_port_front_window(const char* title_utf8) {
  if (title_utf8 == nullptr) return 0;
  for (const std::shared_ptr<port::ui::Window>& window : port::ui::Window::window_list()) {
    // An exact byte comparison; when several windows share the title, the first in the window list
    // is returned.
    if (window->title() == title_utf8) return window->window_number();
  }
  return 0;
}

ANNO_PORT_EXPORT long anno_port_window_at(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  for (const std::shared_ptr<port::ui::Window>& window : port::ui::Window::window_list()) {
    const port::ui::ScreenRect& frame = window->frame();
    // The pointer's edge rule, as input routing applies it: the top edge counts, the bottom not.
    if (port::ui::mouse_in_rect({x, y}, {frame.x, frame.y, frame.width, frame.height}, false)) {
      return window->window_number();
    }
  }
  return 0;
}

ANNO_PORT_EXPORT void* anno_port_open_host_view(const char* title_utf8, double x, double y,
                                                double width, double height) {
  constexpr char kCaller[] = "anno_port_open_host_view";
  if (!main_queue().is_main_thread()) {
    refuse(kCaller, "called off the main thread");
    return nullptr;
  }
  if (title_utf8 == nullptr || !port::ui::is_valid_utf8(title_utf8)) {
    refuse(kCaller, "a null or invalid title");
    return nullptr;
  }
  std::shared_ptr<port::ui::Window> window =
      port::ui::Window::create(port::ui::ScreenRect{x, y, width, height});
  if (window == nullptr) return nullptr;  // the window server logged the refused frame
  window->set_title(title_utf8);
  window->order_front();
  host_windows().push_back(window);
  // The host gets a plain pointer without ownership; the entry just added to the list is what
  // keeps the window behind it alive.
  return window->content_view();
}

ANNO_PORT_EXPORT int anno_port_host_view_show_screen(void* view, double x, double y,
                                                     double width, double height) {
  constexpr char kCaller[] = "anno_port_host_view_show_screen";
  if (!main_queue().is_main_thread()) return refuse(kCaller, "called off the main thread");
  const std::shared_ptr<port::ui::Window> window = host_window_of(view);
  if (window == nullptr) return refuse(kCaller, "not a host view");
  const std::optional<port::ui::Screen> screen = port::ui::Screen::main_screen();
  if (!screen) return refuse(kCaller, "there is no screen");
  const std::optional<port::gfx::Image> frame = capture_area(*screen, x, y, width, height);
  if (!frame) return refuse(kCaller, "the area holds no pixel of the screen");
  port::ui::View* content = window->content_view();
  // The handler owns a copy of the image because `frame` ends with this call. It draws a still
  // picture into the bounds the view has now, so the host must call again to show a later state of
  // the screen.
  content->set_draw_rect_handler(
      [image = *frame, bounds = content->bounds()](port::gfx::BitmapContext& context,
                                                   const port::gfx::Rect&) {
        context.draw_image(bounds, image);
      });
  content->set_needs_display_everywhere();
  return window->display_if_needed() ? kOk : kFailed;
}

ANNO_PORT_EXPORT int anno_port_close_host_view(void* view) {
  constexpr char kCaller[] = "anno_port_close_host_view";
  if (!main_queue().is_main_thread()) return refuse(kCaller, "called off the main thread");
  std::vector<std::shared_ptr<port::ui::Window>>& windows = host_windows();
  // Searches by itself instead of using host_window_of because the erase below needs the iterator.
  const auto it = std::find_if(windows.begin(), windows.end(), [view](const auto& window) {
    return view != nullptr && window->content_view() == view;
  });
  if (it == windows.end()) return refuse(kCaller, "not a host view");
  // Out of the list before closing: will-close observers may open or close host views.
  const std::shared_ptr<port::ui::Window> window = std::move(*it);
  windows.erase(it);
  window->close();
  return kOk;
}

}  // extern "C"
