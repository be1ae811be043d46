// The system window list: this process's windows and the foreign ones merged front to back,
// filtered by the list options; and display bounds in global display coordinates.
#include "port/ui/window_list.h"

#include <algorithm>
#include <cmath>

#include "port/sys/running_applications.h"
#include "port/tkb/logger.h"
#include "port/ui/window.h"

namespace port::ui {
namespace {

struct ListedWindow {
  WindowInfo info;
  bool is_desktop_element = false;
};

// The flip between y-up screen points and y-down display coordinates is about the main
// screen's top edge.
double main_screen_top() {
  const std::optional<Screen> main = Screen::main_screen();
  return main ? main->frame().y + main->frame().height : 0;
}

std::vector<ListedWindow> own_windows() {
  const sys::RunningApplication self = sys::current_application();
  std::vector<ListedWindow> listed;
  for (const std::shared_ptr<Window>& window : Window::all_windows()) {
    WindowInfo info;
    info.number = window->window_number();
    info.owner_name = self.localized_name;
    info.owner_pid = self.process_identifier;
    info.window_name = window->title();
    info.bounds = to_display_rect(window->frame());
    info.layer = window->level();
    info.alpha = 1;
    info.is_on_screen = window->is_visible();
    listed.push_back({std::move(info), false});
  }
  return listed;
}

// Front to back: on-screen windows by layer, this process's first within a layer (in window-list
// order), then the foreign ones in their order; then the windows not on screen.
std::vector<ListedWindow> every_window_front_to_back() {
  std::vector<ListedWindow> own = own_windows();
  std::vector<long> order;
  for (const std::shared_ptr<Window>& window : Window::window_list()) {
    order.push_back(window->window_number());
  }
  const auto rank = [&order](long number) {
    auto it = std::find(order.begin(), order.end(), number);
    return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin());
  };
  std::stable_sort(own.begin(), own.end(), [&rank](const ListedWindow& a, const ListedWindow& b) {
    return rank(a.info.number) < rank(b.info.number);
  });
  std::vector<ListedWindow> all = std::move(own);
  for (const sys::ForeignWindow& f : sys::foreign_windows()) {
    all.push_back({{f.number, f.owner_name, f.owner_pid, f.window_name, f.bounds, f.layer,
                    f.alpha, f.is_on_screen},
                   f.is_desktop_element});
  }
  std::stable_sort(all.begin(), all.end(), [](const ListedWindow& a, const ListedWindow& b) {
    if (a.info.is_on_screen != b.info.is_on_screen) return a.info.is_on_screen;
    return a.info.is_on_screen && a.info.layer > b.info.layer;
  });
  return all;
}

std::vector<ListedWindow> select(std::vector<ListedWindow> all, uint32_t option,
                                 long relative_window) {
  const bool above = (option & kWindowListOptionOnScreenAboveWindow) != 0;
  const bool below = (option & kWindowListOptionOnScreenBelowWindow) != 0;
  const bool including = (option & kWindowListOptionIncludingWindow) != 0;
  const bool on_screen_only = (option & kWindowListOptionOnScreenOnly) != 0;
  if (!above && !below && !including) {
    if (on_screen_only) std::erase_if(all, [](const ListedWindow& w) { return !w.info.is_on_screen; });
    return all;
  }
  const auto relative = std::find_if(all.begin(), all.end(), [relative_window](const ListedWindow& w) {
    return w.info.number == relative_window;
  });
  if (!above && !below) {  // the one window alone
    if (relative == all.end()) return {};
    return {*relative};
  }
  std::vector<ListedWindow> chosen;
  if (relative_window == 0) {
    for (const ListedWindow& w : all) {
      if (w.info.is_on_screen) chosen.push_back(w);
    }
    return chosen;
  }
  if (relative == all.end()) return {};
  for (auto it = all.begin(); it != all.end(); ++it) {
    const bool in_front = it < relative;
    const bool is_relative = it == relative;
    const bool wanted = is_relative ? including : (in_front ? above : below);
    if (wanted && (it->info.is_on_screen || is_relative)) chosen.push_back(*it);
  }
  return chosen;
}

bool is_usable(const DisplayRect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width >= 0 && rect.height >= 0;
}

bool overlaps(const DisplayRect& a, const DisplayRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

}  // namespace

std::vector<WindowInfo> copy_window_info(uint32_t option, long relative_window) {
  std::vector<ListedWindow> listed =
      select(every_window_front_to_back(), option, relative_window);
  if ((option & kWindowListExcludeDesktopElements) != 0) {
    std::erase_if(listed, [](const ListedWindow& w) { return w.is_desktop_element; });
  }
  std::vector<WindowInfo> infos;
  infos.reserve(listed.size());
  for (ListedWindow& w : listed) infos.push_back(std::move(w.info));
  return infos;
}

uint32_t main_display_id() {
  const std::optional<Screen> main = Screen::main_screen();
  return main ? main->screen_number() : 0;
}

DisplayRect display_bounds(uint32_t display_id) {
  for (const Screen& screen : Screen::screens()) {
    if (screen.screen_number() == display_id) return to_display_rect(screen.frame());
  }
  return {};
}

std::optional<std::vector<uint32_t>> displays_with_rect(const DisplayRect& rect,
                                                        uint32_t max_displays) {
  if (!is_usable(rect)) {
    tkb::log("PORT", tkb::log_level::warning,
             "[WindowList::displays_with_rect] refused a rectangle that is not finite");
    return std::nullopt;
  }
  std::vector<uint32_t> displays;
  for (const Screen& screen : Screen::screens()) {
    if (displays.size() >= max_displays) break;
    if (overlaps(rect, to_display_rect(screen.frame()))) displays.push_back(screen.screen_number());
  }
  return displays;
}

DisplayRect to_display_rect(const ScreenRect& rect) {
  return {rect.x, main_screen_top() - (rect.y + rect.height), rect.width, rect.height};
}

ScreenRect to_screen_rect(const DisplayRect& rect) {
  return {rect.x, main_screen_top() - (rect.y + rect.height), rect.width, rect.height};
}

}  // namespace port::ui
