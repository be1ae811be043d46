// Windows of the headless window server: a frame in y-up screen points, a level, opaque or clear,
// visible or not, a window number unique in the process and a content view; and the process-wide
// window list in front-to-back order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "port/gfx/gfx_types.h"
#include "port/ui/screen.h"
#include "port/ui/view.h"

namespace port::ui {

// Window levels as the platform numbers them: higher levels lie above lower ones.
inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kStatusWindowLevel = 25;
inline constexpr int kScreenSaverWindowLevel = 1000;

// The colour an opaque window shows where its views draw nothing.
inline constexpr gfx::Color kDefaultWindowBackground{0.93, 0.93, 0.93, 1};

// Windows belong to the main thread; the window list may be read from any thread. This server
// draws no title bar: a window's frame is its content area, which its content view fills.
class Window {
 public:
  // A new window, hidden, opaque, at kNormalWindowLevel, with an empty content view filling it.
  // Null (logged) for a frame is_acceptable_frame refuses. The window leaves the window list when
  // its last reference goes.
  static std::shared_ptr<Window> create(const ScreenRect& frame);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Unique among the windows of the process, never reused, never 0 (0 stands for the whole screen).
  long window_number() const { return window_number_; }

  const ScreenRect& frame() const { return frame_; }
  // Moves or resizes the window, and the content view with it. False (logged, nothing changed)
  // for a refused frame.
  bool set_frame(const ScreenRect& frame);

  int level() const { return level_; }
  void set_level(int level) { level_ = level; }

  // An opaque window covers what lies below with its background colour first; a clear one shows
  // it through wherever its views leave pixels transparent or translucent.
  bool is_opaque() const { return opaque_; }
  void set_opaque(bool opaque) { opaque_ = opaque; }
  const gfx::Color& background_color() const { return background_; }
  // False (logged) for a colour with a non-finite channel.
  bool set_background_color(const gfx::Color& color);

  bool is_visible() const { return visible_; }
  // Shows the window in front of the others of its level.
  void order_front();
  // Hides the window.
  void order_out() { visible_ = false; }

  // Null only after the content view was taken away (View::remove_from_superview).
  View* content_view() const { return content_view_.get(); }
  // Replaces the content view, which is resized to fill the window; a null view is refused.
  bool set_content_view(std::shared_ptr<View> view);

  // The backing scale factor of the screen holding most of the window (the main screen's when
  // none overlaps it; 1 without screens).
  double backing_scale_factor() const;
  // Displays every view of the window that needs display; false when one failed.
  bool display_if_needed();

  // Visible windows, front to back: higher levels first, then the most recently ordered front.
  static std::vector<std::shared_ptr<Window>> window_list();
  // Every window of the process, visible or not, in creation order.
  static std::vector<std::shared_ptr<Window>> all_windows();
  // The window with this number; null when there is none.
  static std::shared_ptr<Window> with_number(long window_number);

  // When the window was last ordered front: a value that grows with each order_front.
  uint64_t front_order() const { return front_order_; }

 private:
  friend class View;
  Window(long window_number, const ScreenRect& frame);
  void fit_content_view();

  const long window_number_;
  ScreenRect frame_;
  int level_ = kNormalWindowLevel;
  bool opaque_ = true;
  gfx::Color background_ = kDefaultWindowBackground;
  bool visible_ = false;
  uint64_t front_order_ = 0;
  std::shared_ptr<View> content_view_;
};

}  // namespace port::ui
