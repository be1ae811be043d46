// The shared remote-pointer arrow window: its process-wide instance, the panel and view with
// their drawing and mouse handling, and the controller that moves the panel.
#include "platform/mac/anno_arrow_wnd_mac.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_text_conversion.h"
#include "port/ui/input_injection.h"
#include "port/text/font.h"
#include "port/text/string_drawing.h"

namespace {

using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Point;
using port::gfx::Rect;

// The one arrow window of the process; null while no window arrow holds it.
CAnnoArrowWnd* g_shared = nullptr;

// The fill lets more of the canvas through than the outline. The outline is stroked last, in the
// same colour darkened to 80 percent, so the arrow's edge stays distinct.
constexpr double kFillAlpha = 0.66;
constexpr double kOutlineAlpha = 0.88;
constexpr double kOutlineShade = 0.8;
constexpr double kXButtonShade = 0.7;
constexpr double kXButtonRadius = 2;
constexpr double kXButtonInset = 2;
constexpr double kXButtonLineWidth = 2;
constexpr double kTitleFontSize = 9;
// Colours whose luma is below this get white text and a white cross.
constexpr uint32_t kLightLuma = 129;
// As a non-activating panel the window can take clicks and drags without bringing the application
// to the front.
constexpr uint64_t kStyleMask = port::ui::kWindowStyleMaskNonactivatingPanel;
constexpr uint64_t kCollectionBehavior = port::ui::kWindowCollectionBehaviorCanJoinAllSpaces |
                                         port::ui::kWindowCollectionBehaviorFullScreenAuxiliary;
// Active always, because the panel shows while another application is in use. With the
// in-visible-rect option the area follows the view's visible part and needs no update on a resize.
constexpr uint64_t kTracking = port::ui::kTrackingMouseEnteredAndExited |
                               port::ui::kTrackingMouseMoved | port::ui::kTrackingActiveAlways |
                               port::ui::kTrackingAssumeInside | port::ui::kTrackingInVisibleRect;
// Distance of a cubic's control points from a quarter circle's ends, for radius 1.
constexpr double kQuarterCircleControl = 0.5522847498;

// Red sits in the low byte, so 0x000000FF is pure red. The result is 0 to 255, and callers divide
// by 255 for a colour component.
double Red(uint32_t color) { return color & 0xFF; }
double Green(uint32_t color) { return (color >> 8) & 0xFF; }
double Blue(uint32_t color) { return (color >> 16) & 0xFF; }

// The integer BT.601 luma of a colour with red in the low byte.
uint32_t Luma(uint32_t color) {
  const uint32_t r = color & 0xFF;
  const uint32_t g = (color >> 8) & 0xFF;
  const uint32_t b = (color >> 16) & 0xFF;
  // The 128 rounds the division by 256. The result runs from 16 for black to 235 for white: (220 *
  // 255 + 128) >> 8 is 219, plus 16.
  return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
}

// Pure red has luma 82 and gets white; pure green has 144 and gets black.
Color ContrastColor(uint32_t color) {
  return Luma(color) < kLightLuma ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
}

// Takes top as the smaller y, which is the lower edge in the window's upward coordinates. Width
// and height are subtracted as doubles, so far-apart edges cannot overflow an integer.
Rect RectOf(const tagAnnoRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.right) - rect.left, static_cast<double>(rect.bottom) - rect.top};
}

// All four edges count as inside. Slack widens the rectangle on every side: with left 10 and slack
// 2, x = 8 still hits. The rectangle must have left <= right and top <= bottom.
bool Contains(const tagAnnoRect& rect, Point point, double slack) {
  return point.x >= rect.left - slack && point.x <= rect.right + slack &&
         point.y >= rect.top - slack && point.y <= rect.bottom + slack;
}

// Replaces the context's current path and leaves painting to the caller. The outline starts after
// the bottom-left corner and runs along the smaller y first, one cubic for each corner.
void AddRoundedRect(BitmapContext& context, const Rect& rect, double radius) {
  // Caps the radius at half the shorter side so that opposite corners cannot overlap: radius 2 on
  // a rectangle 3 wide becomes 1.5.
  const double r = std::min({radius, rect.width / 2, rect.height / 2});
  const double k = r * kQuarterCircleControl;
  const double l = rect.x, b = rect.y, rt = rect.x + rect.width, t = rect.y + rect.height;
  context.begin_path();
  context.move_to({l + r, b});
  context.add_line_to({rt - r, b});
  context.add_curve_to({rt - r + k, b}, {rt, b + r - k}, {rt, b + r});
  context.add_line_to({rt, t - r});
  context.add_curve_to({rt, t - r + k}, {rt - r + k, t}, {rt - r, t});
  context.add_line_to({l + r, t});
  context.add_curve_to({l + r - k, t}, {l, t - r + k}, {l, t - r});
  context.add_line_to({l, b + r});
  context.add_curve_to({l, b + r - k}, {l + r - k, b}, {l + r, b});
  context.close_path();
}

// A screen distance as the arrow's i32: truncated toward zero, clamped to the range.
int32_t Truncated(double value) {
  // NaN and both infinities count as no movement.
  if (!std::isfinite(value)) return 0;
  // The clamp must come before the cast, since converting a double outside the target's range is
  // undefined behaviour. Fractions are then dropped toward zero: -3.7 becomes -3.
  const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(std::trunc(clamped));
}

}  // namespace

// ---- CAnnoArrowWnd ----------------------------------------------------------------------------

CAnnoArrowWnd* CAnnoArrowWnd::Shared() { return g_shared; }

// Stores the bare pointer and takes no reference, so the slot does not keep the window alive; the
// arrows' references do.
void CAnnoArrowWnd::SetShared(CAnnoArrowWnd* window) { g_shared = window; }

// The object must have come from new, and nothing may touch it after this call.
void CAnnoArrowWnd::Destroy() { delete this; }

CAnnoArrowWnd::~CAnnoArrowWnd() {
  // Only the process's own instance is forgotten: a stray one going never clears another's slot.
  if (g_shared == this) g_shared = nullptr;
}

// ---- CAnnoArrowView ---------------------------------------------------------------------------

std::shared_ptr<CAnnoArrowView> CAnnoArrowView::Create(const Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoArrowView::Create")) return nullptr;
  std::shared_ptr<CAnnoArrowView> view(new (std::nothrow) CAnnoArrowView(frame));
  if (view == nullptr) return nullptr;
  // The tracking area gets a plain pointer to the view, so it is made only once the view exists.
  // Failing to get one is not fatal: the view is returned without it.
  view->tracking_area_ = port::ui::TrackingArea::create(view->bounds(), kTracking, view.get());
  if (view->tracking_area_ != nullptr) view->add_tracking_area(view->tracking_area_);
  return view;
}

// A null source view means window coordinates. The result can be compared with the delegate's
// rectangles, which are in the view's coordinates.
Point CAnnoArrowView::InView(const port::ui::Event& event) const {
  return convert_point_from_view(event.location_in_window, nullptr);
}

// The rectangle is asked for on each test because the arrow shown may have changed. Without a
// delegate or a rectangle nothing is hit.
bool CAnnoArrowView::HitTestXButton(Point point) const {
  const tagAnnoRect* rect = delegate_ != nullptr ? delegate_->GetXButtonRect() : nullptr;
  return rect != nullptr && Contains(*rect, point, kXButtonSlack);
}

// Tested without slack, unlike the close button: this area only decides whether the cross is
// shown.
bool CAnnoArrowView::HitTestTitle(Point point) const {
  const tagAnnoRect* rect = delegate_ != nullptr ? delegate_->GetTitleRect() : nullptr;
  return rect != nullptr && Contains(*rect, point, 0);
}

void CAnnoArrowView::Redraw() {
  set_needs_display_everywhere();
  // Nothing else displays this window: it is no canvas with a compositor of its own.
  if (port::ui::Window* shown_in = window(); shown_in != nullptr) shown_in->display_if_needed();
}

// A control-click is the platform's secondary click and starts no drag.
void CAnnoArrowView::mouse_down(const port::ui::Event& event) {
  if ((event.modifier_flags & port::ui::kEventModifierFlagControl) != 0) return;
  // The close button acts on the release.
  if (HitTestXButton(InView(event))) return;
  // Passed on in window coordinates, not the view's, because the controller compares it with later
  // drag points given the same way.
  if (delegate_ != nullptr) delegate_->ViewMouseDown(event.location_in_window);
}

void CAnnoArrowView::mouse_dragged(const port::ui::Event& event) {
  if ((event.modifier_flags & port::ui::kEventModifierFlagControl) != 0) return;
  if (delegate_ != nullptr) delegate_->ViewMouseDragged(event.location_in_window);
}

// A release on the close button ends in ViewToCloseArrow and any other in ViewMouseUp, so one
// release never reports both a close and a move.
void CAnnoArrowView::mouse_up(const port::ui::Event& event) {
  const Point point = InView(event);
  if (HitTestXButton(point)) {
    // Cleared without a redraw because the window is about to be hidden. The next visible
    // DrawArrowAt marks the whole view, which then draws without the cross.
    mouse_hover_ = false;
    if (delegate_ != nullptr) delegate_->ViewToCloseArrow();
    return;
  }
  if (delegate_ != nullptr) delegate_->ViewMouseUp(point);
}

void CAnnoArrowView::mouse_moved(const port::ui::Event& event) {
  const bool hovered = HitTestTitle(InView(event));
  // Redraws only when the pointer enters or leaves the title, not on every move within it.
  if (hovered == mouse_hover_) return;
  mouse_hover_ = hovered;
  Redraw();
}

// A fast pointer can leave the window without a last move outside the title, so the cross is also
// taken away here.
void CAnnoArrowView::mouse_exited(const port::ui::Event& /*event*/) {
  mouse_hover_ = false;
  Redraw();
}

// Paints everything whatever the dirty rectangle. The order is the stacking: title over arrow, and
// the cross on top while the title is hovered.
void CAnnoArrowView::draw_rect(const Rect& /*dirty*/) {
  BitmapContext* context = focus_context();
  if (context == nullptr) return;
  DrawArrow(*context);
  DrawTitle(*context);
  if (mouse_hover_) DrawXButton(*context);
}

void CAnnoArrowView::DrawArrow(BitmapContext& context) const {
  if (delegate_ == nullptr) return;
  const std::vector<tagAnnoPoint>* points = delegate_->GetArrowPoints();
  const uint32_t* color = delegate_->GetArrowColor();
  if (points == nullptr || points->empty() || color == nullptr) return;
  // Builds the polygon from scratch for each use, so the stroke does not depend on the path
  // surviving the fill. close_path adds the edge from the last point back to the first.
  const auto add_path = [&] {
    context.begin_path();
    context.move_to({static_cast<double>(points->front().x),
                     static_cast<double>(points->front().y)});
    for (size_t i = 1; i < points->size(); ++i) {
      context.add_line_to({static_cast<double>((*points)[i].x),
                           static_cast<double>((*points)[i].y)});
    }
    context.close_path();
  };
  // The fill's components are single precision on the platform.
  const auto component = [](double byte) {
    // Divides as float and only then widens, to keep single-precision rounding.
    return static_cast<double>(static_cast<float>(byte) / 255.0f);
  };
  add_path();
  context.set_fill_color(
      {component(Red(*color)), component(Green(*color)), component(Blue(*color)), kFillAlpha});
  context.fill_path();
  add_path();
  // Each channel is darkened and scaled in one step: 200 becomes 200 * 0.8 / 255, about 0.63.
  context.set_stroke_color({Red(*color) * kOutlineShade / 255, Green(*color) * kOutlineShade / 255,
                            Blue(*color) * kOutlineShade / 255, kOutlineAlpha});
  context.set_line_width(1);
  context.set_line_join(port::gfx::LineJoin::kRound);
  context.stroke_path();
}

void CAnnoArrowView::DrawTitle(BitmapContext& context) const {
  if (delegate_ == nullptr) return;
  const uint32_t* color = delegate_->GetArrowColor();
  const tagAnnoRect* rect = delegate_->GetTitleRect();
  const std::wstring* title = delegate_->GetArrowTitle();
  if (color == nullptr || rect == nullptr || title == nullptr) return;
  const std::optional<port::text::Font> font = port::text::Font::bold_system_font(kTitleFontSize);
  // Without a font only the name is missing; the arrow is already drawn.
  if (!font.has_value()) return;
  port::text::StringAttributes attributes{*font};
  attributes.foreground_color = ContrastColor(*color);
  // A name too long for the title rectangle is cut at its end.
  attributes.line_break_mode = port::text::LineBreakMode::kTruncatingTail;
  // Names hold UTF-16 units, as everywhere in the engine; a broken one shows U+FFFD.
  port::text::draw_string_in_rect(context, Utf16UnitsToUtf8(*title), RectOf(*rect), attributes,
                                  port::text::CoordinateSpace::kYUp);
}

void CAnnoArrowView::DrawXButton(BitmapContext& context) const {
  if (delegate_ == nullptr) return;
  const uint32_t* color = delegate_->GetArrowColor();
  const tagAnnoRect* rect = delegate_->GetXButtonRect();
  if (color == nullptr || rect == nullptr) return;
  AddRoundedRect(context, RectOf(*rect), kXButtonRadius);
  // Opaque, unlike the arrow, and darker than its outline, so the button stands out wherever it
  // lies.
  context.set_fill_color({Red(*color) * kXButtonShade / 255, Green(*color) * kXButtonShade / 255,
                          Blue(*color) * kXButtonShade / 255, 1});
  context.fill_path();
  // The cross keeps 2 units from each edge: a button from 10 to 22 gets strokes from 12 to 20.
  const double l = rect->left + kXButtonInset, r = rect->right - kXButtonInset;
  const double t = rect->top + kXButtonInset, b = rect->bottom - kXButtonInset;
  context.begin_path();
  context.move_to({l, t});
  context.add_line_to({r, b});
  // A second move_to starts a separate line; add_line_to here would join the two diagonals along
  // one side.
  context.move_to({l, b});
  context.add_line_to({r, t});
  // Chosen from the arrow's own colour, not the darkened button's, so cross and title text always
  // match.
  context.set_stroke_color(ContrastColor(*color));
  context.set_line_width(kXButtonLineWidth);
  context.stroke_path();
}

// ---- CAnnoArrowWindow -------------------------------------------------------------------------

CAnnoArrowWindow::CAnnoArrowWindow(CreationKey key, const port::ui::ScreenRect& frame)
    : Window(key, frame) {
  set_style_mask(kStyleMask);
  set_title(kAnnoArrowWindowTitle);
  set_ignores_mouse_events(false);
  // Needed for the hover test: the view learns of the title being entered through mouse-moved
  // events.
  set_accepts_mouse_moved_events(true);
  // Together with the clear background and the missing shadow this leaves only what the view
  // paints visible, not the window's rectangle.
  set_opaque(false);
  set_released_when_closed(true);
  // Panels may vanish when their application loses focus; this one has to stay while the user
  // works elsewhere.
  set_hides_on_deactivate(false);
  set_level(kAnnoArrowWindowLevel);
  set_background_color({0, 0, 0, 0});
  set_has_shadow(false);
  set_collection_behavior(kCollectionBehavior);
}

// ---- CAnnoArrowWndController ------------------------------------------------------------------

std::unique_ptr<CAnnoArrowWndController> CAnnoArrowWndController::Create(const Rect& frame) {
  // Builds window, view and their link in that order. On any failure the partly built controller
  // is destroyed on return and the caller gets null.
  std::unique_ptr<CAnnoArrowWndController> controller(new (std::nothrow)
                                                          CAnnoArrowWndController());
  if (controller == nullptr) return nullptr;
  controller->window_ = port::ui::Window::create<CAnnoArrowWindow>(
      port::ui::ScreenRect{frame.x, frame.y, frame.width, frame.height});
  if (controller->window_ == nullptr) {
    ANNO_LOG_ERROR("[CAnnoArrowWndController::initWithFrame] the arrow window could not be made");
    return nullptr;
  }
  controller->view_ = CAnnoArrowView::Create({0, 0, frame.width, frame.height});
  if (controller->view_ == nullptr || !controller->window_->set_content_view(controller->view_)) {
    ANNO_LOG_ERROR("[CAnnoArrowWndController::initWithFrame] the arrow view could not be made");
    return nullptr;  // the destructor closes the window
  }
  // Linked last, once both parts exist; until then the view has no delegate and draws nothing.
  controller->view_->SetDelegate(controller.get());
  return controller;
}

CAnnoArrowWndController::~CAnnoArrowWndController() {
  // The window holds the view as its content and may keep it beyond this controller, so the view's
  // pointer back is cut before anything is torn down.
  if (view_ != nullptr) view_->SetDelegate(nullptr);
  view_.reset();
  if (window_ != nullptr) {
    window_->set_delegate(nullptr);
    window_->close();
  }
  window_.reset();
  delegate_ = nullptr;
}

Point CAnnoArrowWndController::Origin() const {
  if (window_ == nullptr) return {0, 0};
  return {window_->frame().x, window_->frame().y};
}

// Moves the window without changing its size, also when hiding it. The visible flag is recorded
// even without a window, and the result is 0 in every case.
uint32_t CAnnoArrowWndController::DrawArrowAt(Point origin, bool visible) {
  if (window_ != nullptr) {
    const port::ui::ScreenRect frame = window_->frame();
    window_->set_frame({origin.x, origin.y, frame.width, frame.height});
    if (visible) {
      window_->order_front();
      // The arrow's shape, colour or name may have changed since the last showing, so the whole
      // view is marked before it is displayed.
      if (view_ != nullptr) view_->set_needs_display_everywhere();
      window_->display_if_needed();
    } else {
      window_->order_out();
    }
  }
  visible_ = visible;
  return 0;
}

// The view's questions pass through here to CAnnoArrowWndMac and on to its observer. A missing
// link anywhere gives null, and the view then skips that part of the drawing.
const std::vector<tagAnnoPoint>* CAnnoArrowWndController::GetArrowPoints() const {
  return delegate_ != nullptr ? delegate_->GetArrowPoints() : nullptr;
}
const std::wstring* CAnnoArrowWndController::GetArrowTitle() const {
  return delegate_ != nullptr ? delegate_->GetArrowTitle() : nullptr;
}
const uint32_t* CAnnoArrowWndController::GetArrowColor() const {
  return delegate_ != nullptr ? delegate_->GetArrowColor() : nullptr;
}
const tagAnnoRect* CAnnoArrowWndController::GetXButtonRect() const {
  return delegate_ != nullptr ? delegate_->GetXButtonRect() : nullptr;
}
const tagAnnoRect* CAnnoArrowWndController::GetTitleRect() const {
  return delegate_ != nullptr ? delegate_->GetTitleRect() : nullptr;
}

// Keeps the press twice. The window point lets the window follow the pointer; the screen point
// measures the whole move, which window coordinates cannot do once the window itself moves.
void CAnnoArrowWndController::ViewMouseDown(Point point) {
  initial_location_ = point;
  initial_location_on_screen_ = port::ui::mouse_location();
}

void CAnnoArrowWndController::ViewMouseDragged(Point point) {
  // The window follows the pointer; the arrow hears of the whole move on the release.
  const Point origin = Origin();
  // Shifts the window by the pointer's distance from where it was grabbed. Grabbed at x = 10 and
  // now at 14, the window moves 4 right, which puts the pointer back at 10 within it.
  DrawArrowAt({origin.x + point.x - initial_location_.x, origin.y + point.y - initial_location_.y},
              true);
}

void CAnnoArrowWndController::ViewMouseUp(Point /*point*/) {
  if (delegate_ == nullptr) return;
  // From (100, 200) to (130, 180) on the screen the arrow is told (30, 20): right and down. A
  // click without movement is reported as (0, 0).
  const Point now = port::ui::mouse_location();
  // Screen y grows upward, the canvas's downward.
  delegate_->OnArrowMoved(Truncated(now.x - initial_location_on_screen_.x),
                          Truncated(initial_location_on_screen_.y - now.y));
}

void CAnnoArrowWndController::ViewToCloseArrow() {
  // Read before the arrow is told, so the hide below uses the position at the click even if the
  // observer moves the window.
  const Point origin = Origin();
  if (delegate_ != nullptr) delegate_->OnArrowClose(origin.x, origin.y);
  DrawArrowAt(origin, false);
}

// ---- CAnnoArrowWndMac -------------------------------------------------------------------------

CAnnoRefPtr<CAnnoArrowWnd> CAnnoArrowWndMac::AcquireShared(const tagAnnoRect& bounds) {
  // An existing window is shared as it is; bounds count only for the call that creates it.
  if (CAnnoArrowWnd* shared = Shared(); shared != nullptr) {
    return CAnnoRefPtr<CAnnoArrowWnd>::AddRef(shared);
  }
  CAnnoArrowWndMac* made = new (std::nothrow) CAnnoArrowWndMac(bounds);
  if (made == nullptr) return nullptr;
  SetShared(made);
  return CAnnoRefPtr<CAnnoArrowWnd>::AddRef(made);
}

CAnnoArrowWndMac::CAnnoArrowWndMac(const tagAnnoRect& bounds)
    : controller_(CAnnoArrowWndController::Create(RectOf(bounds))) {
  // If the controller could not be made, the object still exists and can be shared, but each
  // DrawArrowAt on it answers 1.
  if (controller_ != nullptr) controller_->SetDelegate(this);
}

CAnnoArrowWndMac::~CAnnoArrowWndMac() {
  // Detached first, so that closing the window cannot call back into an object already being
  // destroyed.
  if (controller_ != nullptr) controller_->SetDelegate(nullptr);
  controller_.reset();
}

uint32_t CAnnoArrowWndMac::DrawArrowAt(CAnnoCanvasView* view, const int32_t point[2],
                                       bool visible) {
  // These refusals apply to hiding as well: a window already showing stays where it is.
  if (controller_ == nullptr || view == nullptr || point == nullptr) return 1;
  port::ui::Window* window = view->window();
  if (window == nullptr) return 1;
  // The canvas point goes to window coordinates (null target view) and then to the screen, where
  // the panel is placed.
  const Point in_window = view->convert_point_to_view(
      {static_cast<double>(point[0]), static_cast<double>(point[1])}, nullptr);
  return controller_->DrawArrowAt(window->convert_point_to_screen(in_window), visible);
}

uint32_t CAnnoArrowWndMac::OnArrowMoved(int32_t dx, int32_t dy) {
  // With no arrow attached the answer is 1, the same value DrawArrowAt gives when it does nothing.
  CAnnoArrowWndObserver* observer = Observer();
  return observer != nullptr ? observer->OnArrowMoved(dx, dy) : 1;
}

uint32_t CAnnoArrowWndMac::OnArrowClose(double x, double y) {
  CAnnoArrowWndObserver* observer = Observer();
  return observer != nullptr ? observer->OnArrowClose(x, y) : 1;
}

// The observer is looked up at each call, so after SetObserver the next drawing already shows the
// new arrow.
const std::vector<tagAnnoPoint>* CAnnoArrowWndMac::GetArrowPoints() const {
  return Observer() != nullptr ? Observer()->GetArrowPoints() : nullptr;
}
const std::wstring* CAnnoArrowWndMac::GetArrowTitle() const {
  return Observer() != nullptr ? Observer()->GetArrowTitle() : nullptr;
}
const uint32_t* CAnnoArrowWndMac::GetArrowColor() const {
  return Observer() != nullptr ? Observer()->GetArrowColor() : nullptr;
}
const tagAnnoRect* CAnnoArrowWndMac::GetXButtonRect() const {
  return Observer() != nullptr ? Observer()->GetXButtonRect() : nullptr;
}
const tagAnnoRect* CAnnoArrowWndMac::GetTitleRect() const {
  return Observer() != nullptr ? Observer()->GetTitleRect() : nullptr;
}
