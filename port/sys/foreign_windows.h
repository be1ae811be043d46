// Windows of other processes, as facts for the system window list: set by tests and hosts, so
// that code which looks for another application's window has something to find.
#pragma once

#include <string>
#include <vector>

namespace port::sys {

// A rectangle in global display coordinates, as the platform's window list and display bounds
// give them: points from the top-left corner of the main display, y downward.
struct DisplayRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const DisplayRect&, const DisplayRect&) = default;
};

struct ForeignWindow {
  long number = 0;  // the window number; the caller keeps it apart from this process's windows
  std::string owner_name;
  int owner_pid = 0;
  std::string window_name;
  DisplayRect bounds;
  int layer = 0;  // the window level
  double alpha = 1;
  bool is_on_screen = true;
  // Desktop pictures, icons and the like: left out when the list excludes desktop elements.
  bool is_desktop_element = false;

  friend bool operator==(const ForeignWindow&, const ForeignWindow&) = default;
};

// The foreign windows, front to back within each layer. Thread-safe.
std::vector<ForeignWindow> foreign_windows();
// Replaces them. Refused (logged; false, nothing changed) when an entry has a number not above
// 0, a bounds value that is not finite or a negative size, or an alpha outside 0..1.
bool set_foreign_windows(std::vector<ForeignWindow> windows);
void reset_foreign_windows();

}  // namespace port::sys
