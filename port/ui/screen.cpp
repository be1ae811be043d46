// The process's screen set behind port::ui::Screen: one default screen until a host or a test
// configures others; every change is checked so that no screen ever holds an unusable value.
#include "port/ui/screen.h"

#include <cmath>
#include <mutex>

#include "port/tkb/logger.h"

namespace port::ui {
namespace {

// Keeps an ordered list of screens under one mutex and hands out copies, so a Screen obtained
// earlier keeps its old values after a change. The first access builds the list with the default
// screen in it. The front entry counts as the main one, so the first screen added after
// remove_all_screens becomes main. Adding and rescaling check their arguments before they take the
// lock.
constexpr char kLoggerName[] = "PORT";
constexpr uint32_t kDefaultScreenNumber = 1;

struct ScreenSet {
  std::mutex mutex;
  std::vector<Screen> screens;
  uint32_t next_number = kDefaultScreenNumber;
};

Screen make_default_screen() {
  return Screen(kDefaultScreenNumber, kDefaultScreenFrame, kDefaultScreenVisibleFrame,
                kDefaultBackingScaleFactor);
}

// Takes no lock itself: reset_screens already holds the mutex, and screen_set calls it before the
// set is visible to anyone else. Numbering resumes at 2, so numbers given out before a reset are
// given out again.
void put_default_screen(ScreenSet& set) {
  set.screens.clear();
  set.screens.push_back(make_default_screen());
  set.next_number = kDefaultScreenNumber + 1;
}

// Leaked on purpose: window code may ask for screens while the process runs its exit handlers.
ScreenSet& screen_set() {
  // The initializer of a function-local static runs once even when threads race to it, so no
  // caller sees the set without its default screen.
  static auto* set = [] {
    auto* made = new ScreenSet;
    put_default_screen(*made);
    return made;
  }();
  return *set;
}

bool is_valid_factor(double factor) { return std::isfinite(factor) && factor > 0; }

// NaN and infinities fail here. Negative origins pass, as a screen may lie left of or below the
// main one, and so do zero sizes.
bool is_valid_rect(const ScreenRect& rect) {
  return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
         std::isfinite(rect.height) && rect.width >= 0 && rect.height >= 0;
}

// Shared edges count as inside: the default visible frame ends at 1055 within a frame ending at
// 1080, and one ending at 1080 would pass too.
bool contains(const ScreenRect& outer, const ScreenRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

}  // namespace

Screen::Screen(uint32_t screen_number, ScreenRect frame, ScreenRect visible_frame,
               double backing_scale_factor)
    : screen_number_(screen_number),
      frame_(frame),
      visible_frame_(visible_frame),
      backing_scale_factor_(backing_scale_factor) {}

std::vector<Screen> Screen::screens() {
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  return set.screens;
}

std::optional<Screen> Screen::main_screen() {
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  if (set.screens.empty()) return std::nullopt;
  return set.screens.front();
}

bool set_main_screen_backing_scale_factor(double factor) {
  if (!is_valid_factor(factor)) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Screen::set_main_screen_backing_scale_factor] refused factor %g", factor);
    return false;
  }
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  if (set.screens.empty()) {
    tkb::log(kLoggerName, tkb::log_level::warning,
             "[Screen::set_main_screen_backing_scale_factor] there is no screen");
    return false;
  }
  const Screen& main = set.screens.front();
  // Screen has no setters, so the whole entry is replaced. The new value is complete before the
  // assignment overwrites the element that main refers to.
  set.screens.front() = Screen(main.screen_number(), main.frame(), main.visible_frame(), factor);
  return true;
}

uint32_t add_screen(ScreenRect frame, ScreenRect visible_frame, double backing_scale_factor) {
  if (!is_valid_factor(backing_scale_factor) || !is_valid_rect(frame) ||
      !is_valid_rect(visible_frame) || !contains(frame, visible_frame)) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Screen::add_screen] refused screen %gx%g at (%g, %g), factor %g", frame.width,
              frame.height, frame.x, frame.y, backing_scale_factor);
    return 0;
  }
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  // Taken after the checks, so a refused call uses up no number. Next to the default screen 1, the
  // first added screen gets 2.
  const uint32_t number = set.next_number++;
  set.screens.emplace_back(number, frame, visible_frame, backing_scale_factor);
  return number;
}

void remove_all_screens() {
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  // next_number stays as it is: a screen added after this gets a fresh number, not that of a
  // removed one.
  set.screens.clear();
}

void reset_screens() {
  ScreenSet& set = screen_set();
  std::lock_guard<std::mutex> lock(set.mutex);
  put_default_screen(set);
}

}  // namespace port::ui
