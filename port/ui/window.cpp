// Windows and the process-wide window list: numbering, ordering by level and recency, the screen
// a window lies on, and keeping the content view the size of the window.
#include "port/ui/window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "port/tkb/logger.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";

struct WindowRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<Window>> windows;  // creation order
  long next_number = 1;
};

// Leaked on purpose: windows held in static storage may go away while exit handlers run.
WindowRegistry& registry() {
  static auto* made = new WindowRegistry;
  return *made;
}

std::atomic<uint64_t> g_front_order_counter{0};

gfx::Rect to_rect(const ScreenRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

double overlap_area(const ScreenRect& a, const ScreenRect& b) {
  const gfx::Rect overlap = to_rect(a).intersection(to_rect(b));
  return overlap.is_null() ? 0 : overlap.width * overlap.height;
}

}  // namespace

Window::Window(long window_number, const ScreenRect& frame)
    : window_number_(window_number), frame_(frame) {}

std::shared_ptr<Window> Window::create(const ScreenRect& frame) {
  constexpr char kCaller[] = "Window::create";
  if (!is_acceptable_frame(to_rect(frame), kCaller)) return nullptr;
  std::shared_ptr<View> content = View::create({0, 0, frame.width, frame.height});
  if (!content) return nullptr;

  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  std::shared_ptr<Window> window(new (std::nothrow) Window(windows.next_number, frame));
  if (!window) {
    tkb::log(kLoggerName, tkb::log_level::warning, "[Window::create] out of memory");
    return nullptr;
  }
  ++windows.next_number;
  window->content_view_ = std::move(content);
  window->content_view_->set_window(window.get());
  windows.windows.push_back(window);
  return window;
}

Window::~Window() {
  if (content_view_) content_view_->set_window(nullptr);
  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  // This window's entry has expired by now; drop it with any others that have.
  std::erase_if(windows.windows, [](const std::weak_ptr<Window>& w) { return w.expired(); });
}

bool Window::set_frame(const ScreenRect& frame) {
  if (!is_acceptable_frame(to_rect(frame), "Window::set_frame")) return false;
  frame_ = frame;
  fit_content_view();
  return true;
}

bool Window::set_background_color(const gfx::Color& color) {
  if (!color.is_finite()) {
    tkb::log(kLoggerName, tkb::log_level::warning,
             "[Window::set_background_color] refused a colour that is not finite");
    return false;
  }
  background_ = color;
  return true;
}

void Window::order_front() {
  visible_ = true;
  front_order_ = ++g_front_order_counter;
}

bool Window::set_content_view(std::shared_ptr<View> view) {
  if (!view) {
    tkb::log(kLoggerName, tkb::log_level::warning, "[Window::set_content_view] no view");
    return false;
  }
  if (view == content_view_) return true;
  view->detach_from_parent();
  if (content_view_) content_view_->set_window(nullptr);
  content_view_ = std::move(view);
  content_view_->set_window(this);
  fit_content_view();
  return true;
}

void Window::fit_content_view() {
  if (content_view_) content_view_->set_frame({0, 0, frame_.width, frame_.height});
}

double Window::backing_scale_factor() const {
  const std::vector<Screen> screens = Screen::screens();
  if (screens.empty()) return 1.0;
  const Screen* best = &screens.front();
  double best_area = 0;
  for (const Screen& screen : screens) {
    const double area = overlap_area(screen.frame(), frame_);
    if (area > best_area) {
      best = &screen;
      best_area = area;
    }
  }
  return best->backing_scale_factor();
}

bool Window::display_if_needed() {
  return content_view_ ? content_view_->display_if_needed() : true;
}

std::vector<std::shared_ptr<Window>> Window::all_windows() {
  WindowRegistry& windows = registry();
  std::lock_guard<std::mutex> lock(windows.mutex);
  std::vector<std::shared_ptr<Window>> live;
  for (const std::weak_ptr<Window>& entry : windows.windows) {
    if (std::shared_ptr<Window> window = entry.lock()) live.push_back(std::move(window));
  }
  return live;
}

std::vector<std::shared_ptr<Window>> Window::window_list() {
  std::vector<std::shared_ptr<Window>> visible = all_windows();
  std::erase_if(visible, [](const std::shared_ptr<Window>& w) { return !w->is_visible(); });
  std::stable_sort(visible.begin(), visible.end(),
                   [](const std::shared_ptr<Window>& a, const std::shared_ptr<Window>& b) {
                     if (a->level() != b->level()) return a->level() > b->level();
                     return a->front_order() > b->front_order();
                   });
  return visible;
}

std::shared_ptr<Window> Window::with_number(long window_number) {
  for (std::shared_ptr<Window>& window : all_windows()) {
    if (window->window_number() == window_number) return std::move(window);
  }
  return nullptr;
}

}  // namespace port::ui
