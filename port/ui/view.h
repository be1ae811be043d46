// Views of the headless window server: a frame in the superview's coordinates, optional flipping,
// subviews, a backing store of pixels sized by the window's screen backing scale, draw-rect,
// needs-display bookkeeping, the drawing focus that hands out a bitmap context, and the responder
// methods, hit testing, point conversion and tracking areas through which input reaches a view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/gfx/image.h"
#include "port/ui/event.h"
#include "port/ui/text_input.h"

namespace port::ui {

class TrackingArea;
class Window;

// Frames beyond these are refused (logged): no window or view of a real screen comes near them,
// and a backing store for them could not be made.
inline constexpr double kMaxFrameSide = 16384;           // points
inline constexpr double kMaxFrameCoordinate = 1048576;   // points, either side of the origin

// True for a finite frame whose sides lie in 0..kMaxFrameSide and whose origin lies within
// ±kMaxFrameCoordinate. Logs the reason under `caller` otherwise.
bool is_acceptable_frame(const gfx::Rect& frame, const char* caller);

// The platform's two point-in-rectangle rules. point_in_rect counts the edges at the smaller
// coordinates (left, and bottom in y-up terms) and not the others. mouse_in_rect is the rule for
// the pointer, which stands on the pixel below and right of its point: the left and the top edge
// count, the right and the bottom edge do not, whichever way y runs (`flipped`: y downward).
bool point_in_rect(gfx::Point point, const gfx::Rect& rect);
bool mouse_in_rect(gfx::Point point, const gfx::Rect& rect, bool flipped);

// Views belong to the main thread, like the platform's.
//
// Coordinates. A view's own coordinates (its bounds) start at its bottom-left corner with y upward;
// a flipped view starts at its top-left corner with y downward. A subview's frame is given in its
// superview's own coordinates, so it is measured from the top when the superview is flipped.
//
// Backing store. Each view keeps its own premultiplied B, G, R, A pixels (row 0 at the top), of
// bounds size times the backing scale factor, rounded up. The store is made, or remade at a new
// size or scale (its pixels then cleared), when the view is displayed or focused.
//
// Responding. The window server hands each event to one view through the responder method named
// after its type (port/ui/input_injection.h says which view). The default of every one of them
// passes the event to the next responder, the superview; the top view drops it. A subclass that
// overrides one and calls View::mouse_down(event) therefore hands the event up, as calling the
// inherited method does on the platform. Editing commands climb the same chain
// (do_command_by_selector).
class View : public std::enable_shared_from_this<View> {
 public:
  // Called inside the drawing focus with the focused context and the dirty rectangle in the view's
  // own coordinates; the context is clipped to that rectangle.
  using DrawRectHandler = std::function<void(gfx::BitmapContext& context, const gfx::Rect& dirty)>;

  // A view with `frame`, not flipped, not hidden, needing display everywhere. Null (logged) for a
  // frame is_acceptable_frame refuses.
  static std::shared_ptr<View> create(const gfx::Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const gfx::Rect& frame() const { return frame_; }
  // Moves or resizes the view; a new size makes it need display everywhere. False (logged, nothing
  // changed) for a refused frame.
  bool set_frame(const gfx::Rect& frame);
  // (0, 0, width, height) in the view's own coordinates.
  gfx::Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }

  bool is_flipped() const { return flipped_; }
  void set_flipped(bool flipped);
  // A hidden view and its subviews are neither displayed nor composed.
  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }

  // ---- The view tree -------------------------------------------------------------------------
  Window* window() const { return window_; }
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds `view` in front of the other subviews, first taking it from its old superview or window.
  // False (logged) for a null view, the view itself or one of its ancestors.
  bool add_subview(std::shared_ptr<View> view);
  // Takes the view from its superview, or from its window when it is the content view (which
  // then has none).
  void remove_from_superview();

  // ---- Geometry ------------------------------------------------------------------------------
  // The view's frame in its window's coordinates: points from the window's bottom-left corner, y
  // upward, whatever the flipping of the views in between. Without a window: in the coordinates
  // of the top view of its tree, as that view's superview would have them.
  gfx::Rect frame_in_window() const;
  // Converts between this view's own coordinates and those of `view` (null: the window's
  // coordinates, points from its bottom-left corner, y upward). Both views are expected to share
  // a window; rectangles come back standardized.
  gfx::Point convert_point_from_view(gfx::Point point, const View* view) const;
  gfx::Point convert_point_to_view(gfx::Point point, const View* view) const;
  gfx::Rect convert_rect_from_view(const gfx::Rect& rect, const View* view) const;
  gfx::Rect convert_rect_to_view(const gfx::Rect& rect, const View* view) const;
  // The part of the bounds that the superviews' frames do not cut away, in own coordinates; the
  // zero rectangle when nothing is left or the view or an ancestor is hidden.
  gfx::Rect visible_rect() const;
  // The deepest view of this tree, not hidden, that holds `point` (given in the superview's
  // coordinates, as the frame is): subviews in front (added later) win; null when the point is
  // not in this view (mouse_in_rect, with the superview's flipping) or the view is hidden.
  View* hit_test(gfx::Point point_in_superview);
  // Device pixels per point: the scale of the screen the view's window lies on, the main screen's
  // without a window, and 1 without screens.
  double backing_scale_factor() const;

  // ---- Drawing -------------------------------------------------------------------------------
  void set_draw_rect_handler(DrawRectHandler handler) { draw_rect_handler_ = std::move(handler); }
  // Draws the dirty part of the view into the focused context (focus_context()). Subclasses
  // override it; the default calls the draw-rect handler, if any.
  virtual void draw_rect(const gfx::Rect& dirty);

  // Adds `rect` (own coordinates) to the area to redraw; it is cut to the bounds. Non-finite
  // rectangles are refused (logged).
  void set_needs_display(const gfx::Rect& rect);
  void set_needs_display_everywhere() { set_needs_display(bounds()); }
  bool needs_display() const { return !dirty_.is_empty(); }
  // The area to redraw in own coordinates; the null rectangle when there is none.
  const gfx::Rect& dirty_rect() const { return dirty_; }

  // Clears the dirty area of the backing store, then runs draw_rect for it inside the focus, and
  // does the same for the subviews that need display. Nothing to do counts as success; false
  // (logged) when a backing store cannot be made or focused.
  bool display_if_needed();
  // Marks the whole view dirty and displays it.
  bool display();

  // Takes the drawing focus: a fresh context over the backing store (its own graphics state), its
  // user space in points and in the view's own coordinates (top-down for a flipped view). Focus
  // nests: an inner lock returns the same context. False (logged) when there is no store to draw
  // into (an empty view, or one whose store cannot be made).
  bool lock_focus();
  // The focused context; null without focus.
  gfx::BitmapContext* focus_context() { return focus_.get(); }
  // Gives the focus back; drawing done in it is in the backing store from then on. An unlock
  // without a lock is ignored (logged).
  void unlock_focus();

  // The backing store's size in pixels (0 × 0 before it is first made).
  int backing_pixel_width() const { return store_width_; }
  int backing_pixel_height() const { return store_height_; }
  // Device pixels per point the store was made at (0 before it is first made).
  double backing_store_scale() const { return store_scale_; }
  // A copy of the backing store; none before it is first made.
  std::optional<gfx::Image> backing_image() const;

  // ---- Responding to events ------------------------------------------------------------------
  // The next responder: the superview (null for the top view, which drops what reaches it).
  View* next_responder() const { return superview_; }
  virtual void mouse_down(const Event& event);
  virtual void mouse_dragged(const Event& event);
  virtual void mouse_up(const Event& event);
  virtual void mouse_moved(const Event& event);
  virtual void right_mouse_down(const Event& event);
  virtual void right_mouse_dragged(const Event& event);
  virtual void right_mouse_up(const Event& event);
  virtual void other_mouse_down(const Event& event);
  virtual void other_mouse_dragged(const Event& event);
  virtual void other_mouse_up(const Event& event);
  virtual void mouse_entered(const Event& event);
  virtual void mouse_exited(const Event& event);
  virtual void scroll_wheel(const Event& event);
  virtual void magnify(const Event& event);
  virtual void key_down(const Event& event);
  virtual void key_up(const Event& event);
  virtual void flags_changed(const Event& event);
  // Direct touches, by phase (kDirectTouch events).
  virtual void touches_began(const Event& event);
  virtual void touches_moved(const Event& event);
  virtual void touches_ended(const Event& event);
  // Calls the responder method of the event's type (the tap-only types reach nobody).
  void dispatch_event(const Event& event);

  // Whether Window::make_first_responder may choose this view (a left press on it does so too).
  virtual bool accepts_first_responder() const { return false; }
  // Whether the press that makes the view's window key also reaches the view (`event` is that
  // press; may be null).
  virtual bool accepts_first_mouse(const Event* event) const;
  // Whether keyboard navigation may move to the view; this server has no keyboard navigation.
  virtual bool can_become_key_view() const { return false; }
  // Asked when the view is about to become or stop being its window's first responder; false
  // refuses the change.
  virtual bool become_first_responder() { return true; }
  virtual bool resign_first_responder() { return true; }
  // Called after the view's window changed (window() has the new one, possibly null), for the
  // view and then for each of its subviews.
  virtual void view_did_move_to_window() {}

  // ---- Editing commands and text input ---------------------------------------------------------
  // Runs the view's action method for `command`; false when the view has none (the default), so
  // that the command goes on to the next responder.
  virtual bool try_to_perform(TextCommand command);
  // Hands `command` along the responder chain, from this view up its superviews, to the first
  // that has an action method for it; dropped when none has.
  virtual void do_command_by_selector(TextCommand command);
  // The input context of a view that takes text input (a TextInputClient), which its key_down
  // hands key events to and which receives the input method's text; null for other views.
  virtual TextInputContext* input_context() { return nullptr; }

  // ---- Tracking areas ------------------------------------------------------------------------
  // Adds an area (port/ui/tracking_area.h) to this view; an area already held by another view
  // moves here. False (logged) for a null area.
  bool add_tracking_area(std::shared_ptr<TrackingArea> area);
  // Removes the area; unknown areas are ignored.
  void remove_tracking_area(const TrackingArea* area);
  const std::vector<std::shared_ptr<TrackingArea>>& tracking_areas() const {
    return tracking_areas_;
  }

 protected:
  explicit View(const gfx::Rect& frame) : frame_(frame) {}

 private:
  friend class Window;
  // The window of a view and all its subviews; also the window's content view attachment.
  void set_window(Window* window);
  void detach_from_parent();
  // One step of the coordinate chain: own coordinates to the superview's (the window's for the
  // top view), and back; and the whole chain to and from the window.
  gfx::Point to_superview(gfx::Point point) const;
  gfx::Point from_superview(gfx::Point point) const;
  gfx::Point to_window(gfx::Point point) const;
  gfx::Point from_window(gfx::Point point) const;
  // Makes the store fit the bounds at the current scale; false (logged) when it cannot.
  bool ensure_backing_store();
  bool display_dirty_area();

  gfx::Rect frame_;
  bool flipped_ = false;
  bool hidden_ = false;
  Window* window_ = nullptr;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  DrawRectHandler draw_rect_handler_;
  gfx::Rect dirty_ = gfx::Rect::null();

  std::vector<uint32_t> store_;  // premultiplied B, G, R, A, one word per pixel
  int store_width_ = 0;
  int store_height_ = 0;
  double store_scale_ = 0;
  std::unique_ptr<gfx::BitmapContext> focus_;
  int focus_depth_ = 0;
  std::vector<std::shared_ptr<TrackingArea>> tracking_areas_;
};

// Holds a view's drawing focus for a scope.
class FocusLock {
 public:
  explicit FocusLock(View& view) : view_(view), locked_(view.lock_focus()) {}
  ~FocusLock() {
    if (locked_) view_.unlock_focus();
  }
  FocusLock(const FocusLock&) = delete;
  FocusLock& operator=(const FocusLock&) = delete;

  // The focused context; null when the focus could not be taken.
  gfx::BitmapContext* context() { return locked_ ? view_.focus_context() : nullptr; }

 private:
  View& view_;
  bool locked_;
};

}  // namespace port::ui
