// Cursors: the system cursors, image cursors with their checked hot spot, and the process-wide
// current cursor, hide count and test-recorded history under one mutex.
#include "port/ui/cursor.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "port/tkb/logger.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";

// The mutex guards every other field. Each method that touches them locks it for its whole body,
// and std::mutex is not recursive, so none of them may call another while holding it.
struct CursorState {
  std::mutex mutex;
  std::optional<Cursor> current;  // none: the arrow
  int hide_count = 0;
  bool recording = false;
  std::vector<std::string> history;  // empty unless recording
};

// Leaked on purpose: cursors may be set during exit handlers.
CursorState& state() {
  static auto* made = new CursorState;
  return *made;
}

}  // namespace

// Each expansion defines one accessor with its own function-local static, which C++ initialises
// once even when threads race. The object is never deleted, so the returned reference stays valid
// until the process ends.
#define PORT_UI_SYSTEM_CURSOR(function, name)            \
  const Cursor& Cursor::function() {                     \
    static const auto* cursor = new Cursor(name, {0, 0}, std::nullopt); \
    return *cursor;                                      \
  }

PORT_UI_SYSTEM_CURSOR(arrow, kArrowCursorName)
PORT_UI_SYSTEM_CURSOR(crosshair, kCrosshairCursorName)
PORT_UI_SYSTEM_CURSOR(i_beam, kIBeamCursorName)
PORT_UI_SYSTEM_CURSOR(pointing_hand, kPointingHandCursorName)
PORT_UI_SYSTEM_CURSOR(open_hand, kOpenHandCursorName)
PORT_UI_SYSTEM_CURSOR(closed_hand, kClosedHandCursorName)
PORT_UI_SYSTEM_CURSOR(resize_left, kResizeLeftCursorName)
PORT_UI_SYSTEM_CURSOR(resize_right, kResizeRightCursorName)
PORT_UI_SYSTEM_CURSOR(resize_left_right, kResizeLeftRightCursorName)
PORT_UI_SYSTEM_CURSOR(resize_up, kResizeUpCursorName)
PORT_UI_SYSTEM_CURSOR(resize_down, kResizeDownCursorName)
PORT_UI_SYSTEM_CURSOR(resize_up_down, kResizeUpDownCursorName)

#undef PORT_UI_SYSTEM_CURSOR

std::optional<Cursor> Cursor::create(const gfx::Image& image, gfx::Point hot_spot,
                                     std::string name) {
  if (name.empty()) {
    tkb::log(kLoggerName, tkb::log_level::warning, "[Cursor::create] no name");
    return std::nullopt;
  }
  // Must come before the clamp: comparisons with NaN are false, so std::clamp would pass a NaN
  // through into the cursor.
  if (!hot_spot.is_finite()) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Cursor::create] refused a hot spot that is not finite for %s", name.c_str());
    return std::nullopt;
  }
  // The upper bounds are the width and height themselves, not the last pixel. On a 32x32 image
  // (32, 32) is kept as it is, while (40, -3) becomes (32, 0) and is logged.
  const gfx::Point inside{std::clamp(hot_spot.x, 0.0, static_cast<double>(image.width())),
                          std::clamp(hot_spot.y, 0.0, static_cast<double>(image.height()))};
  if (!(inside == hot_spot)) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Cursor::create] hot spot (%g, %g) of %s moved into the %dx%d image", hot_spot.x,
              hot_spot.y, name.c_str(), image.width(), image.height());
  }
  return Cursor(std::move(name), inside, image);
}

// The current cursor and the history change under one lock, so the order of names matches the
// order in which cursors became current, even across threads.
void Cursor::set() const {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  cursors.current = *this;
  if (cursors.recording) cursors.history.push_back(name_);
}

Cursor Cursor::current() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  // Calling arrow() with the lock held cannot deadlock, since it never takes this mutex. The
  // result is a copy, so a later set() does not change it.
  return cursors.current ? *cursors.current : arrow();
}

void Cursor::hide() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  ++cursors.hide_count;
}

void Cursor::unhide() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  // Stops at zero. With a count of -1 after a stray unhide, the next hide would only reach 0 and
  // leave the cursor shown.
  if (cursors.hide_count > 0) --cursors.hide_count;
}

bool Cursor::is_hidden() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  return cursors.hide_count > 0;
}

void Cursor::record_history(bool on) {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  cursors.recording = on;
  // Switching recording on again keeps the names gathered so far.
  if (!on) cursors.history.clear();
}

std::vector<std::string> Cursor::history() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  return cursors.history;
}

void Cursor::clear_history() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  // Recording stays as it was, so later calls to set() are still appended if it is on.
  cursors.history.clear();
}

void Cursor::reset() {
  CursorState& cursors = state();
  std::lock_guard<std::mutex> lock(cursors.mutex);
  cursors.current.reset();
  cursors.hide_count = 0;
  cursors.recording = false;
  cursors.history.clear();
}

}  // namespace port::ui
