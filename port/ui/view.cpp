// Views: the view tree, needs-display bookkeeping, the backing store at the backing scale, the
// drawing focus over it, coordinate conversion and hit testing, and the tracking areas a view
// holds. The responder methods' defaults are in port/ui/view_responder.cpp.
#include "port/ui/view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "port/gfx/gfx_types.h"
#include "port/tkb/logger.h"
#include "port/ui/screen.h"
#include "port/ui/tracking_area.h"
#include "port/ui/window.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";
constexpr gfx::PixelFormat kStoreFormat = gfx::PixelFormat::kPremultipliedFirst32Little;
// Products such as 10 × 1.1 come out a hair above the whole number they stand for.
constexpr double kPixelRoundingSlack = 1e-9;

void warn(const char* caller, const char* text) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, text);
}

bool is_within(double value, double limit) { return value >= -limit && value <= limit; }

// The smallest rectangle holding both, so it can cover points that lie in neither: (0, 0, 10, 10)
// and (20, 20, 10, 10) give (0, 0, 30, 30). An empty side adds nothing, not even its origin.
gfx::Rect united(const gfx::Rect& a, const gfx::Rect& b) {
  if (a.is_empty()) return b;
  if (b.is_empty()) return a;
  const double left = std::min(a.min_x(), b.min_x());
  const double bottom = std::min(a.min_y(), b.min_y());
  const double right = std::max(a.max_x(), b.max_x());
  const double top = std::max(a.max_y(), b.max_y());
  return {left, bottom, right - left, top - bottom};
}

// The pixels covering `points` at `scale`. A count no bitmap may have (or no number at all) comes
// back as one more than the largest side, before any cast, so that the size check refuses it
// with its reason logged.
int pixels_for(double points, double scale) {
  // Rounds up so that a partly covered pixel is counted: 10.3 points at scale 2 are 20.6 pixels
  // and need 21.
  const double pixels = std::ceil(points * scale - kPixelRoundingSlack);
  // Written as a negated range so that a NaN, which fails both comparisons, takes this branch too;
  // casting it to int would be undefined.
  if (!(pixels >= 0 && pixels <= gfx::kMaxBitmapSide)) return gfx::kMaxBitmapSide + 1;
  return static_cast<int>(pixels);
}

// Takes any two opposite corners. A conversion between flipped and unflipped views swaps the lower
// and the upper one, which gives a negative height that standardized() turns round.
gfx::Rect rect_between(gfx::Point a, gfx::Point b) {
  return gfx::Rect{a.x, a.y, b.x - a.x, b.y - a.y}.standardized();
}

}  // namespace

// Half-open on both axes, so rectangles that share an edge never both claim a point on it: for x
// from 0 to 10, 0 is inside and 10 is not.
bool point_in_rect(gfx::Point point, const gfx::Rect& rect) {
  const gfx::Rect r = rect.standardized();
  return point.x >= r.min_x() && point.x < r.max_x() && point.y >= r.min_y() &&
         point.y < r.max_y();
}

// Unlike point_in_rect, this counts the visually upper edge as inside and the lower one as
// outside, whichever way y runs. For y from 0 to 10, a flipped rectangle holds 0 but not 10, and
// an unflipped one holds 10 but not 0.
bool mouse_in_rect(gfx::Point point, const gfx::Rect& rect, bool flipped) {
  const gfx::Rect r = rect.standardized();
  if (!(point.x >= r.min_x() && point.x < r.max_x())) return false;
  if (flipped) return point.y >= r.min_y() && point.y < r.max_y();
  return point.y > r.min_y() && point.y <= r.max_y();
}

bool is_acceptable_frame(const gfx::Rect& frame, const char* caller) {
  if (!frame.is_finite()) {
    warn(caller, "refused a frame that is not finite");
    return false;
  }
  // Negative sides are refused, not standardized. Zero sides are allowed, and display_if_needed
  // skips drawing for them.
  const bool sides_ok = frame.width >= 0 && frame.height >= 0 && frame.width <= kMaxFrameSide &&
                        frame.height <= kMaxFrameSide;
  if (!sides_ok || !is_within(frame.x, kMaxFrameCoordinate) ||
      !is_within(frame.y, kMaxFrameCoordinate)) {
    tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] refused frame %gx%g at (%g, %g)", caller,
              frame.width, frame.height, frame.x, frame.y);
    return false;
  }
  return true;
}

std::shared_ptr<View> View::create(const gfx::Rect& frame) {
  if (!is_acceptable_frame(frame, "View::create")) return nullptr;
  std::shared_ptr<View> view(new (std::nothrow) View(frame));
  if (!view) warn("View::create", "out of memory");
  if (view) view->set_needs_display_everywhere();
  return view;
}

// Subviews and tracking areas may outlive this view through other shared pointers, so their raw
// pointers back to it are cleared. set_window(nullptr) also reaches everything below each subview.
View::~View() {
  for (const std::shared_ptr<TrackingArea>& area : tracking_areas_) area->view_ = nullptr;
  for (const std::shared_ptr<View>& subview : subviews_) {
    subview->superview_ = nullptr;
    subview->set_window(nullptr);
  }
}

bool View::set_frame(const gfx::Rect& frame) {
  if (!is_acceptable_frame(frame, "View::set_frame")) return false;
  // The backing store is in the view's own coordinates, so a mere move leaves its pixels valid and
  // only a new size asks for a redraw.
  const bool resized = frame.width != frame_.width || frame.height != frame_.height;
  frame_ = frame;
  if (resized) set_needs_display_everywhere();
  return true;
}

void View::set_flipped(bool flipped) {
  if (flipped == flipped_) return;
  flipped_ = flipped;
  set_needs_display_everywhere();
}

// ---- The view tree ---------------------------------------------------------------------------

bool View::add_subview(std::shared_ptr<View> view) {
  if (!view) {
    warn("View::add_subview", "no view");
    return false;
  }
  // The walk starts at this view, which also catches adding a view to itself. A cycle would make
  // the loops and recursions along superview_ run forever.
  for (const View* ancestor = this; ancestor != nullptr; ancestor = ancestor->superview_) {
    if (ancestor == view.get()) {
      warn("View::add_subview", "a view cannot hold itself or one of its ancestors");
      return false;
    }
  }
  // The by-value parameter keeps the view alive while its old parent lets go of it. Adding a view
  // that is already a subview here moves it to the end of the list, which hit_test treats as the
  // front.
  view->detach_from_parent();
  view->superview_ = this;
  // A view that changes parents within one window gets view_did_move_to_window twice: once for the
  // null window set by the detach, and once here.
  view->set_window(window_);
  subviews_.push_back(std::move(view));
  return true;
}

void View::remove_from_superview() {
  // The parent may hold the last reference: keep the view alive until the detach is done.
  const std::shared_ptr<View> keep_alive = weak_from_this().lock();
  detach_from_parent();
}

// Releases the view from its superview or, for a window's content view, from the window. The
// caller must hold a shared pointer, as add_subview and remove_from_superview do, because the
// holder may drop the last reference while this method still uses the view.
void View::detach_from_parent() {
  if (superview_ != nullptr) {
    std::vector<std::shared_ptr<View>>& siblings = superview_->subviews_;
    std::erase_if(siblings, [this](const std::shared_ptr<View>& v) { return v.get() == this; });
    superview_ = nullptr;
    set_window(nullptr);
    return;
  }
  if (window_ != nullptr && window_->content_view_.get() == this) {
    // set_window(nullptr) clears window_, so the window is remembered here to reset its content
    // view afterwards.
    Window* window = window_;
    set_window(nullptr);
    window->content_view_.reset();
  }
}

// Hands the window down the whole subtree, parents before children. The hook runs only for views
// whose window differs, but the descent goes on either way.
void View::set_window(Window* window) {
  const bool moved = window != window_;
  window_ = window;
  if (moved) view_did_move_to_window();
  // Copied: the hook may change the subviews.
  const std::vector<std::shared_ptr<View>> subviews = subviews_;
  for (const std::shared_ptr<View>& subview : subviews) subview->set_window(window);
}

// ---- Geometry --------------------------------------------------------------------------------

gfx::Rect View::frame_in_window() const {
  // Works up to the top view and gives y-up window coordinates, whatever the flips on the way. In
  // a flipped superview 100 high at the window's origin, a frame with y 10 and height 20 comes out
  // at y = 100 - (10 + 20) = 70.
  if (superview_ == nullptr) return frame_;
  // The superview's own coordinates are y-up from its corner, or y-down from its top when flipped.
  const gfx::Rect parent = superview_->frame_in_window();
  const double y = superview_->flipped_ ? parent.y + parent.height - (frame_.y + frame_.height)
                                        : parent.y + frame_.y;
  return {parent.x + frame_.x, y, frame_.width, frame_.height};
}

// A point in own coordinates, in the superview's (the window's for the top view).
gfx::Point View::to_superview(gfx::Point point) const {
  // y is mirrored only when the two views run in opposite directions. With a frame at y 10 and
  // height 20, a point at y 5 becomes 20 - 5 + 10 = 25 if they differ, and 15 if they agree.
  const bool superview_flipped = superview_ != nullptr && superview_->flipped_;
  const double y = flipped_ != superview_flipped ? frame_.height - point.y : point.y;
  return {frame_.x + point.x, frame_.y + y};
}

// Undoes to_superview by taking off the frame's origin before mirroring: 25 in the example there
// gives 25 - 10 = 15, then 20 - 15 = 5.
gfx::Point View::from_superview(gfx::Point point) const {
  const bool superview_flipped = superview_ != nullptr && superview_->flipped_;
  const double y = point.y - frame_.y;
  return {point.x - frame_.x, flipped_ != superview_flipped ? frame_.height - y : y};
}

gfx::Point View::to_window(gfx::Point point) const {
  for (const View* view = this; view != nullptr; view = view->superview_) {
    point = view->to_superview(point);
  }
  return point;
}

// Recurses to the top view first, because each from_superview step needs a point already in its
// superview's coordinates.
gfx::Point View::from_window(gfx::Point point) const {
  if (superview_ != nullptr) point = superview_->from_window(point);
  return from_superview(point);
}

// Goes by way of window coordinates, so neither view need be an ancestor of the other. A null view
// stands for the window itself.
gfx::Point View::convert_point_from_view(gfx::Point point, const View* view) const {
  const gfx::Point in_window = view != nullptr ? view->to_window(point) : point;
  return from_window(in_window);
}

gfx::Point View::convert_point_to_view(gfx::Point point, const View* view) const {
  const gfx::Point in_window = to_window(point);
  return view != nullptr ? view->from_window(in_window) : in_window;
}

// Two opposite corners are enough, since conversions between views only shift and mirror and never
// rotate.
gfx::Rect View::convert_rect_from_view(const gfx::Rect& rect, const View* view) const {
  const gfx::Rect r = rect.standardized();
  return rect_between(convert_point_from_view({r.min_x(), r.min_y()}, view),
                      convert_point_from_view({r.max_x(), r.max_y()}, view));
}

gfx::Rect View::convert_rect_to_view(const gfx::Rect& rect, const View* view) const {
  const gfx::Rect r = rect.standardized();
  return rect_between(convert_point_to_view({r.min_x(), r.min_y()}, view),
                      convert_point_to_view({r.max_x(), r.max_y()}, view));
}

// Takes the bounds to window coordinates, cuts them by the frame of each ancestor, and converts
// what is left back. A hidden view anywhere on the way up, this one included, leaves nothing.
gfx::Rect View::visible_rect() const {
  constexpr gfx::Rect kNothing{0, 0, 0, 0};
  gfx::Rect visible = convert_rect_to_view(bounds(), nullptr);
  for (const View* view = this; view != nullptr; view = view->superview_) {
    if (view->hidden_) return kNothing;
    if (view != this) visible = visible.intersection(view->frame_in_window());
    if (visible.is_empty()) return kNothing;
  }
  return convert_rect_from_view(visible, nullptr);
}

// Returns the deepest view under the point. Subviews are tried from last to first, so a later one
// wins where siblings overlap. A part of a subview that sticks out of its superview cannot be hit,
// because the superview's own test fails first.
View* View::hit_test(gfx::Point point_in_superview) {
  if (hidden_) return nullptr;
  const bool superview_flipped = superview_ != nullptr && superview_->flipped_;
  if (!mouse_in_rect(point_in_superview, frame_, superview_flipped)) return nullptr;
  const gfx::Point local = from_superview(point_in_superview);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (View* hit = (*it)->hit_test(local)) return hit;
  }
  return this;
}

// ---- Tracking areas --------------------------------------------------------------------------

bool View::add_tracking_area(std::shared_ptr<TrackingArea> area) {
  if (!area) {
    warn("View::add_tracking_area", "no tracking area");
    return false;
  }
  // Adding the area again to the same view changes nothing, so its inside state survives.
  if (area->view_ == this) return true;
  // An area belongs to one view at a time. The parameter keeps it alive while the former view
  // drops its reference.
  if (area->view_ != nullptr) area->view_->remove_tracking_area(area.get());
  area->view_ = this;
  area->inside_ = (area->options_ & kTrackingAssumeInside) != 0;
  tracking_areas_.push_back(std::move(area));
  return true;
}

void View::remove_tracking_area(const TrackingArea* area) {
  auto it = std::find_if(tracking_areas_.begin(), tracking_areas_.end(),
                         [area](const std::shared_ptr<TrackingArea>& a) { return a.get() == area; });
  if (it == tracking_areas_.end()) return;
  (*it)->view_ = nullptr;
  // Erasing may destroy the area, so its view pointer has to be cleared before this.
  tracking_areas_.erase(it);
}

double View::backing_scale_factor() const {
  if (window_ != nullptr) return window_->backing_scale_factor();
  const std::optional<Screen> main = Screen::main_screen();
  return main ? main->backing_scale_factor() : 1.0;
}

// ---- Drawing ---------------------------------------------------------------------------------

void View::draw_rect(const gfx::Rect& dirty) {
  // The handler needs a focused context, so calling this outside lock_focus and unlock_focus draws
  // nothing.
  if (draw_rect_handler_ && focus_) draw_rect_handler_(*focus_, dirty);
}

void View::set_needs_display(const gfx::Rect& rect) {
  if (rect.is_null()) return;
  if (!rect.is_finite()) {
    warn("View::set_needs_display", "refused a rectangle that is not finite");
    return;
  }
  // Cut to the bounds before merging: in a view of 100 by 100, (-10, -10, 30, 30) marks only (0,
  // 0, 20, 20).
  const gfx::Rect inside = rect.standardized().intersection(bounds());
  if (inside.is_empty()) return;
  dirty_ = united(dirty_, inside);
}

bool View::display() {
  set_needs_display_everywhere();
  return display_if_needed();
}

bool View::display_if_needed() {
  // A hidden view counts as success and keeps its dirty area for when it is shown again. Its
  // subviews are not visited.
  if (hidden_) return true;
  // A draw-rect handler may drop the last other reference to this view while it draws.
  const std::shared_ptr<View> keep = weak_from_this().lock();
  bool ok = true;
  const bool has_area = frame_.width > 0 && frame_.height > 0;
  // Must come before the needs_display() test, because making a new store marks the whole view
  // dirty.
  if (has_area) ok = ensure_backing_store();
  if (ok && has_area && needs_display()) ok = display_dirty_area();
  if (!has_area) dirty_ = gfx::Rect::null();  // nothing to draw into
  // Copied: a draw-rect may change the subviews.
  const std::vector<std::shared_ptr<View>> subviews = subviews_;
  for (const std::shared_ptr<View>& subview : subviews) {
    // A failure is remembered but does not stop the other subviews from being drawn.
    if (!subview->display_if_needed()) ok = false;
  }
  return ok;
}

bool View::display_dirty_area() {
  const gfx::Rect dirty = dirty_;
  dirty_ = gfx::Rect::null();  // what draw_rect marks now waits for the next display
  FocusLock focus(*this);
  gfx::BitmapContext* context = focus.context();
  if (context == nullptr) return false;
  // The clip comes first so that drawing cannot touch pixels outside the dirty area. The clearing
  // then keeps old pixels from showing through where draw_rect paints nothing or paints with
  // transparency.
  context->clip_to_rect(dirty);
  context->clear_rect(dirty);
  draw_rect(dirty);
  return true;
}

bool View::ensure_backing_store() {
  const double scale = backing_scale_factor();
  const int width = pixels_for(frame_.width, scale);
  const int height = pixels_for(frame_.height, scale);
  // An unchanged size and scale keeps the store with its pixels, so only the dirty area has to be
  // drawn again.
  if (width == store_width_ && height == store_height_ && scale == store_scale_) return true;
  if (focus_depth_ > 0) return true;  // never pull the memory from under a focused context
  if (!gfx::is_valid_bitmap_size(width, height, "View::ensure_backing_store")) return false;
  // Filled apart from store_, so running out of memory leaves the old store and its recorded size
  // as they were.
  std::vector<uint32_t> store;
  try {
    store.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    warn("View::ensure_backing_store", "out of memory");
    return false;
  }
  store_ = std::move(store);
  store_width_ = width;
  store_height_ = height;
  store_scale_ = scale;
  set_needs_display_everywhere();  // the old pixels are gone
  return true;
}

// Calls nest: only the outermost one makes the context, inner ones share it, and each success
// needs its own unlock_focus. A failure leaves the depth at 0 and must not be unlocked.
bool View::lock_focus() {
  if (focus_depth_ > 0) {
    ++focus_depth_;
    return true;
  }
  if (!ensure_backing_store() || store_.empty()) {
    warn("View::lock_focus", "the view has no backing store to draw into");
    return false;
  }
  const size_t bytes_per_row = static_cast<size_t>(store_width_) * gfx::kBytesPerPixel;
  focus_ = gfx::BitmapContext::create_with_data(reinterpret_cast<uint8_t*>(store_.data()),
                                                store_width_, store_height_, bytes_per_row,
                                                kStoreFormat);
  if (!focus_) return false;
  // Lets drawing code work in points while the store is in pixels.
  focus_->scale_ctm(store_scale_, store_scale_);
  // Turns y-down drawing into the context's y-up space. In a view 100 high at scale 2, y 0 goes to
  // 100 and then to pixel row edge 200, the top; y 30 goes to 70 and then 140.
  if (flipped_) {
    focus_->translate_ctm(0, frame_.height);
    focus_->scale_ctm(1, -1);
  }
  focus_depth_ = 1;
  return true;
}

void View::unlock_focus() {
  if (focus_depth_ == 0) {
    warn("View::unlock_focus", "the view is not focused");
    return;
  }
  // Inner unlocks only count down. The context is flushed and dropped by the last one, after which
  // ensure_backing_store may replace the memory again.
  if (--focus_depth_ > 0) return;
  focus_->flush();
  focus_.reset();
}

std::optional<gfx::Image> View::backing_image() const {
  if (store_.empty()) return std::nullopt;
  // While the view is focused, drawing may still be pending in the context, so it is written to
  // the store before the pixels are read.
  if (focus_) focus_->flush();
  const size_t bytes_per_row = static_cast<size_t>(store_width_) * gfx::kBytesPerPixel;
  const auto* bytes = reinterpret_cast<const uint8_t*>(store_.data());
  return gfx::Image::create(store_width_, store_height_, bytes_per_row, kStoreFormat,
                            {bytes, store_.size() * sizeof(uint32_t)});
}

}  // namespace port::ui
