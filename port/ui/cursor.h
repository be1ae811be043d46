// Mouse cursors of the headless window server: the system cursors by name, cursors made from an
// image and a hot spot, the current cursor, hiding, and (while a test records it) a history of
// every cursor set.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/gfx/image.h"

namespace port::ui {

// The names the system cursors carry.
inline constexpr char kArrowCursorName[] = "arrow";
inline constexpr char kCrosshairCursorName[] = "crosshair";
inline constexpr char kIBeamCursorName[] = "IBeam";
inline constexpr char kPointingHandCursorName[] = "pointingHand";
inline constexpr char kOpenHandCursorName[] = "openHand";
inline constexpr char kClosedHandCursorName[] = "closedHand";
inline constexpr char kResizeLeftCursorName[] = "resizeLeft";
inline constexpr char kResizeRightCursorName[] = "resizeRight";
inline constexpr char kResizeLeftRightCursorName[] = "resizeLeftRight";
inline constexpr char kResizeUpCursorName[] = "resizeUp";
inline constexpr char kResizeDownCursorName[] = "resizeDown";
inline constexpr char kResizeUpDownCursorName[] = "resizeUpDown";

// A cursor is a value: its name, its hot spot (in points from the image's top-left corner) and,
// for an image cursor, the image. Copies are the same cursor. Cursor state is process-wide and
// thread-safe; the platform uses it from the main thread.
class Cursor {
 public:
  // The system cursors: no image, hot spot (0, 0).
  static const Cursor& arrow();
  static const Cursor& crosshair();
  static const Cursor& i_beam();
  static const Cursor& pointing_hand();
  static const Cursor& open_hand();
  static const Cursor& closed_hand();
  static const Cursor& resize_left();
  static const Cursor& resize_right();
  static const Cursor& resize_left_right();
  static const Cursor& resize_up();
  static const Cursor& resize_down();
  static const Cursor& resize_up_down();

  // A cursor showing `image` whose active point is `hot_spot`. A hot spot outside the image is
  // moved to its nearest edge (logged). None (logged) for an empty name or a hot spot that is
  // not finite.
  static std::optional<Cursor> create(const gfx::Image& image, gfx::Point hot_spot,
                                      std::string name);

  const std::string& name() const { return name_; }
  gfx::Point hot_spot() const { return hot_spot_; }
  // The image of an image cursor; none for a system cursor.
  const std::optional<gfx::Image>& image() const { return image_; }

  // Makes this the current cursor and, while the history is recorded, appends its name to it.
  void set() const;
  static Cursor current();
  // Hiding nests: each hide needs an unhide; unhide without hide does nothing.
  static void hide();
  static void unhide();
  static bool is_hidden();

  // The name of every cursor set while recording, oldest first, since the last clear. Only tests
  // read it, so a process records nothing until a test switches recording on (the test fixture
  // does); switching it off also forgets what was recorded.
  static void record_history(bool on);
  static std::vector<std::string> history();
  static void clear_history();
  // Back to the arrow, shown, with an empty history that is not recorded (tests).
  static void reset();

 private:
  Cursor(std::string name, gfx::Point hot_spot, std::optional<gfx::Image> image)
      : name_(std::move(name)), hot_spot_(hot_spot), image_(std::move(image)) {}

  std::string name_;
  gfx::Point hot_spot_;
  std::optional<gfx::Image> image_;
};

}  // namespace port::ui
