// The system window list and display geometry as the platform's window-server functions give
// them: window-information entries for this process's windows and the foreign ones of
// port/sys/foreign_windows.h, the bounds of each display and the displays a rectangle touches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/sys/foreign_windows.h"
#include "port/ui/screen.h"

namespace port::ui {

using sys::DisplayRect;

// The platform's list options.
inline constexpr uint32_t kWindowListOptionAll = 0;
inline constexpr uint32_t kWindowListOptionOnScreenOnly = 1;
inline constexpr uint32_t kWindowListOptionOnScreenAboveWindow = 2;
inline constexpr uint32_t kWindowListOptionOnScreenBelowWindow = 4;
inline constexpr uint32_t kWindowListOptionIncludingWindow = 8;
inline constexpr uint32_t kWindowListExcludeDesktopElements = 16;

// One window's information, with the platform's keys as fields.
struct WindowInfo {
  long number = 0;          // window number
  std::string owner_name;   // owner name
  int owner_pid = 0;        // owner process id
  std::string window_name;  // window name (the title)
  DisplayRect bounds;       // bounds, y downward from the main display's top-left corner
  int layer = 0;            // layer: the window level
  double alpha = 1;         // alpha
  bool is_on_screen = false;

  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The windows the options ask for, front to back. The list holds this process's windows (owner:
// port/sys current_application) and the foreign ones, merged by layer, higher first; within a
// layer this process's windows come first, then the foreign ones in their order. Windows not on
// screen follow the on-screen ones.
//   kWindowListOptionAll: every window; relative_window is not used.
//   kWindowListOptionOnScreenOnly: the on-screen windows.
//   ..OnScreenAboveWindow / ..OnScreenBelowWindow: the on-screen windows in front of or behind
//     relative_window (both together: all but it); with relative_window 0, all on-screen ones.
//   kWindowListOptionIncludingWindow: adds relative_window to the above or below list, or alone
//     is just that window.
//   kWindowListExcludeDesktopElements (with any of them): leaves out desktop elements.
// An unknown relative_window (not 0) gives an empty list for the relative options. Main thread
// only, like the windows whose fields it reads.
std::vector<WindowInfo> copy_window_info(uint32_t option, long relative_window);

// ---- Displays --------------------------------------------------------------------------------
// Display ids are the screen numbers of port/ui/screen.h; the main display is the main screen.

// The main display's id; 0 when there is no screen.
uint32_t main_display_id();
// The display's bounds in global display coordinates; the zero rectangle for an unknown id.
DisplayRect display_bounds(uint32_t display_id);
// The displays that `rect` overlaps, in screen order, at most max_displays of them. None (logged)
// for a rectangle that is not finite or has a negative size.
std::optional<std::vector<uint32_t>> displays_with_rect(const DisplayRect& rect,
                                                        uint32_t max_displays);

// Between y-up screen points and y-down global display coordinates (both anchored at the main
// screen; without a screen the flip is about y = 0).
DisplayRect to_display_rect(const ScreenRect& rect);
ScreenRect to_screen_rect(const DisplayRect& rect);

}  // namespace port::ui
