// The foreign-window facts behind port/sys/foreign_windows.h, checked when set and kept under
// one mutex.
#include "port/sys/foreign_windows.h"

#include <cmath>
#include <mutex>

#include "port/tkb/logger.h"

namespace port::sys {
namespace {

struct ForeignWindowFacts {
  std::mutex mutex;
  std::vector<ForeignWindow> windows;
};

// Leaked on purpose: readers may run during the process's exit handlers.
ForeignWindowFacts& facts() {
  static auto* made = new ForeignWindowFacts;
  return *made;
}

// Zero sizes and an alpha of exactly 0 or 1 pass. Alpha needs no isfinite test: a NaN fails both
// comparisons and an infinity fails one of them.
bool is_acceptable(const ForeignWindow& window) {
  const DisplayRect& b = window.bounds;
  const bool finite = std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
                      std::isfinite(b.height);
  return window.number > 0 && finite && b.width >= 0 && b.height >= 0 && window.alpha >= 0 &&
         window.alpha <= 1;
}

}  // namespace

// Returns a copy made under the lock, so a caller can walk the list while another thread replaces
// it.
std::vector<ForeignWindow> foreign_windows() {
  ForeignWindowFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.windows;
}

bool set_foreign_windows(std::vector<ForeignWindow> windows) {
  // The whole list is checked before the stored one is touched, so one bad entry in ten leaves all
  // the old windows in place. An empty list passes and clears the facts. Numbers are not compared
  // with each other.
  for (const ForeignWindow& window : windows) {
    if (!is_acceptable(window)) {
      tkb::logf("PORT", tkb::log_level::warning,
                "[ForeignWindows::set_foreign_windows] refused window %ld \"%s\"", window.number,
                window.window_name.c_str());
      return false;
    }
  }
  ForeignWindowFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.windows = std::move(windows);
  return true;
}

void reset_foreign_windows() {
  ForeignWindowFacts& state = facts();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.windows.clear();
}

}  // namespace port::sys
