// The headless window server's screens: each with its frame, its visible frame (without the menu
// bar) and its backing scale factor, in y-up screen points. Hosts and tests configure the set.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace port::ui {

// A rectangle in screen points, origin at the bottom-left corner of the main screen, y upward.
struct ScreenRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One screen as it was when asked for: a value, so that holding it never dangles.
class Screen {
 public:
  Screen(uint32_t screen_number, ScreenRect frame, ScreenRect visible_frame,
         double backing_scale_factor);

  // Every screen and its main screen, as the window server has them now. The main screen is the
  // first one (the screen with the menu bar); none when the server has no screen at all.
  static std::vector<Screen> screens();
  static std::optional<Screen> main_screen();

  // Unique among the screens of the process; never 0.
  uint32_t screen_number() const { return screen_number_; }
  const ScreenRect& frame() const { return frame_; }
  const ScreenRect& visible_frame() const { return visible_frame_; }
  // Device pixels per point: finite and above zero.
  double backing_scale_factor() const { return backing_scale_factor_; }

 private:
  uint32_t screen_number_;
  ScreenRect frame_;
  ScreenRect visible_frame_;
  double backing_scale_factor_;
};

// The screen the server starts with: 1920 x 1080 points at one pixel per point, with a menu bar
// of 25 points along its top.
inline constexpr ScreenRect kDefaultScreenFrame{0, 0, 1920, 1080};
inline constexpr double kMenuBarHeight = 25;
inline constexpr ScreenRect kDefaultScreenVisibleFrame{0, 0, 1920, 1080 - kMenuBarHeight};
inline constexpr double kDefaultBackingScaleFactor = 1.0;

// ---- Configuration (hosts and tests) --------------------------------------------------------
// A backing scale factor must be finite and above zero; sizes must be finite and not negative,
// and the visible frame must lie inside the frame. Refused values are logged and change nothing.

// Sets the main screen's backing scale factor; false when refused or when there is no screen.
bool set_main_screen_backing_scale_factor(double factor);
// Adds a screen after the existing ones and returns its number; 0 when refused.
uint32_t add_screen(ScreenRect frame, ScreenRect visible_frame, double backing_scale_factor);
// Leaves the server without screens (main_screen() then answers none).
void remove_all_screens();
// Back to the one default screen, numbered 1.
void reset_screens();

}  // namespace port::ui
