// The shared part of the window controllers: event conversion, the global hook, placing,
// showing and opacity on the main thread, pointer input, the whiteboard window rectangle and the
// window notifications.
#include "platform/mac/anno_window_controller_base.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

#include "anno/tools/anno_pointer_event.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view_layers.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/rt/notification_center.h"
#include "port/ui/application.h"
#include "port/ui/input_injection.h"

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::Event;
using port::ui::EventType;
using port::ui::ScreenRect;

namespace {

// Wheel steps: a twentieth of the view per notch, and a tenth of a zoom step for Command.
constexpr float kWheelStepFraction = 0.05f;
constexpr float kWheelMagnifyStep = 0.1f;
// The whiteboard window: the largest 16:9 box of the visible frame, at most 1200 points high,
// 86 % of it, a multiple of 9 high and 16:10, 40 points above the centre.
constexpr double kWideAspectWidth = 16;
constexpr double kWideAspectHeight = 9;
constexpr double kMaxWhiteboardBoxHeight = 1200;
constexpr float kWhiteboardHeightShare = 0.86f;
constexpr int kWhiteboardHeightMultiple = 9;
constexpr float kWhiteboardHeightToWidth = 0.625f;
constexpr double kWhiteboardRaise = 40;
constexpr int kMinSizeUnitDivisor = 36;

Rect ToRect(const ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }
ScreenRect ToScreenRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

bool IsZero(const Rect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }

bool Holds(uint64_t flags, uint64_t bit) { return (flags & bit) == bit; }

// The window notifications a controller follows for a host window its canvas view sits in.
constexpr const char* kHostWindowNotifications[] = {
    port::ui::kWindowDidMoveNotification, port::ui::kWindowDidMiniaturizeNotification,
    port::ui::kWindowDidDeminiaturizeNotification, port::ui::kWindowDidChangeScreenNotification,
    port::ui::kWindowWillCloseNotification};

uint32_t GlobalCodeFor(EventType type) {
  switch (type) {
    case EventType::kLeftMouseDown:
    case EventType::kOtherMouseDown:
      return kAnnoInputGlobalLeftDown;
    case EventType::kLeftMouseUp:
    case EventType::kOtherMouseUp:
      return kAnnoInputGlobalLeftUp;
    case EventType::kRightMouseDown:
      return kAnnoInputGlobalRightDown;
    case EventType::kRightMouseUp:
      return kAnnoInputGlobalRightUp;
    case EventType::kMouseMoved:
    case EventType::kLeftMouseDragged:
    case EventType::kRightMouseDragged:
    case EventType::kOtherMouseDragged:
      return kAnnoInputGlobalMove;
    default:
      return kAnnoInputGlobalOther;
  }
}

// The screen whose frame holds the pointer; none when no screen does.
std::optional<port::ui::Screen> ScreenUnderPointer() {
  const Point pointer = port::ui::mouse_location();
  for (const port::ui::Screen& screen : port::ui::Screen::screens()) {
    if (port::ui::mouse_in_rect(pointer, ToRect(screen.frame()), false)) return screen;
  }
  return std::nullopt;
}

}  // namespace

port::ui::EventMask HookEventMask(uint32_t flags) {
  port::ui::EventMask mask = 0;
  if (flags & kAnnoHookMoves) mask |= kHookMovesMask;
  if (flags & kAnnoHookLeft) mask |= kHookLeftMask;
  if (flags & kAnnoHookRight) mask |= kHookRightMask;
  if (flags & kAnnoHookOther) mask |= kHookOtherMask;
  return mask;
}

AnnoCanvasViewKind CanvasViewKindFor(bool whiteboard_canvas) {
  if (!whiteboard_canvas && CachedIsUniqueCriterion()) return AnnoCanvasViewKind::kPlain;
  return HasMetalDevice() ? AnnoCanvasViewKind::kMetal : AnnoCanvasViewKind::kOpenGLLayer;
}

std::shared_ptr<CAnnoCanvasView> MakeCanvasView(AnnoCanvasViewKind kind, const Rect& frame) {
  switch (kind) {
    case AnnoCanvasViewKind::kMetal:
      return CAnnoMetalView::Create(frame);
    case AnnoCanvasViewKind::kOpenGLLayer:
      return CAnnoOpenGLLayerView::Create(frame);
    case AnnoCanvasViewKind::kPlain:
      break;
  }
  return CAnnoCanvasView::Create(frame);
}

bool IsLayerBacked(AnnoCanvasViewKind kind) { return kind != AnnoCanvasViewKind::kPlain; }

// ---- Life ---------------------------------------------------------------------------------------

CAnnoWindowControllerBase::~CAnnoWindowControllerBase() {
  port::rt::NotificationCenter::default_center().remove_all_for(this);
  CAnnoWindowControllerBase::DisposeCanvas();
}

void CAnnoWindowControllerBase::SetAnnoMode(int32_t anno_mode, bool presenter,
                                            CAnnoWindowControllerDelegate* delegate) {
  anno_mode_ = anno_mode;
  is_whiteboard_ = anno_mode == 1;
  is_presenter_ = presenter;
  delegate_ = delegate;
}

int CAnnoWindowControllerBase::CreateNoneDocShareCanvas(const Rect& /*rect*/) {
  return kControllerFailed;
}

int CAnnoWindowControllerBase::CreateDocShareCanvas(const Rect& /*rect*/,
                                                    port::ui::View* /*parent*/) {
  return kControllerFailed;
}

int CAnnoWindowControllerBase::DisposeCanvas() {
  port::rt::NotificationCenter::default_center().remove_all_for(this);
  CancelQueuedWork();
  TearDownHook();
  if (tracking_area_ && canvas_view_) canvas_view_->remove_tracking_area(tracking_area_.get());
  tracking_area_.reset();
  if (canvas_view_ && !canvas_window_) canvas_view_->remove_from_superview();
  canvas_view_.reset();
  if (canvas_window_) {
    if (port::ui::Window* parent = canvas_window_->parent_window()) {
      parent->remove_child_window(*canvas_window_);
    }
    canvas_window_->set_delegate(nullptr);
    canvas_window_->close();
    canvas_window_.reset();
  }
  delegate_ = nullptr;
  return kControllerOk;
}

std::weak_ptr<CAnnoCanvasViewDelegate> CAnnoWindowControllerBase::WeakViewDelegate() {
  std::shared_ptr<CAnnoWindowControllerBase> self = shared_from_this();
  return std::shared_ptr<CAnnoCanvasViewDelegate>(self, static_cast<CAnnoCanvasViewDelegate*>(this));
}

std::shared_ptr<port::ui::Window> CAnnoWindowControllerBase::ParentWindow() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return parent_wnd_.lock();
}

void CAnnoWindowControllerBase::ObserveApplicationActivation() {
  std::weak_ptr<CAnnoWindowControllerBase> weak = weak_from_this();
  port::rt::NotificationCenter::default_center().add_observer(
      port::ui::kApplicationDidBecomeActiveNotification, nullptr,
      [weak](const port::rt::Notification&) {
        if (auto self = weak.lock()) self->OnApplicationDidBecomeActive();
      },
      this);
}

void CAnnoWindowControllerBase::ReportScreenChange(const port::ui::Window* window) {
  std::optional<port::ui::Screen> screen =
      window != nullptr ? window->screen() : std::optional<port::ui::Screen>();
  if (!screen.has_value()) screen = port::ui::Screen::main_screen();
  // Only a layer-backed view follows its screen: a plain view reports no screen change.
  if (!screen.has_value() || !canvas_view_ || !IsLayerBacked(canvas_view_kind_)) return;
  if (delegate_ != nullptr) delegate_->OnScreenChanged(&*screen);
}

bool CAnnoWindowControllerBase::IsWhiteboardWindow() const {
  return canvas_window_ && canvas_window_->is_whiteboard();
}

// ---- Placing, showing, opacity -------------------------------------------------------------------

int CAnnoWindowControllerBase::SetAnnoWindowFrame(const Rect& frame, port::ui::Window* parent) {
  if (!canvas_window_) return kControllerFailed;
  if (ToRect(canvas_window_->frame()) == frame) return kControllerOk;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    wnd_frame_ = frame;
    parent_wnd_ = parent != nullptr ? parent->weak_from_this() : std::weak_ptr<port::ui::Window>();
  }
  RunOnMainThread(MainThreadWork::kFrame);
  return kControllerOk;
}

Rect CAnnoWindowControllerBase::GetAnnoWindowContentRect() const {
  if (canvas_window_) {
    return ToRect(canvas_window_->content_rect_for_frame_rect(canvas_window_->frame()));
  }
  if (canvas_view_) return canvas_view_->frame();
  return {};
}

int CAnnoWindowControllerBase::SetWindowVisible(bool show) {
  if (!canvas_window_) return kControllerOk;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    should_show_wnd_ = show;
  }
  RunOnMainThread(MainThreadWork::kShow);
  return kControllerOk;
}

int CAnnoWindowControllerBase::SetWindowOpaqueness(bool opaque) {
  if (!canvas_window_) return kControllerOk;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    opaque_ = opaque;
  }
  RunOnMainThread(MainThreadWork::kOpacity);
  return kControllerOk;
}

void CAnnoWindowControllerBase::RunOnMainThread(MainThreadWork work) {
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  const auto run = [work](CAnnoWindowControllerBase& self) {
    switch (work) {
      case MainThreadWork::kFrame:
        self.DoSetWindowFrame();
        break;
      case MainThreadWork::kShow:
        self.DoShowWindow();
        break;
      case MainThreadWork::kOpacity:
        self.DoSetWindowOpaqueness();
        break;
    }
  };
  if (queue.is_main_thread()) {
    // Held for the call: the window's notifications may reach a host that ends the canvas.
    const std::shared_ptr<CAnnoWindowControllerBase> keep = weak_from_this().lock();
    run(*this);
    return;
  }
  const auto slot = static_cast<size_t>(work);
  std::lock_guard<std::mutex> lock(request_mutex_);
  if (queued_[slot] != 0) return;  // the queued task applies the request just stored
  std::weak_ptr<CAnnoWindowControllerBase> weak = weak_from_this();
  queued_[slot] = queue.post([weak, slot, run] {
    std::shared_ptr<CAnnoWindowControllerBase> self = weak.lock();
    if (!self) return;
    {
      std::lock_guard<std::mutex> inner(self->request_mutex_);
      self->queued_[slot] = 0;
    }
    run(*self);
  });
}

void CAnnoWindowControllerBase::CancelQueuedWork() {
  std::lock_guard<std::mutex> lock(request_mutex_);
  for (port::rt::MainQueue::Token& token : queued_) {
    if (token != 0) port::rt::MainQueue::instance().cancel(token);
    token = 0;
  }
}

void CAnnoWindowControllerBase::DoSetWindowFrame() {
  // Held locally: the move and resize notifications may end the canvas while they run.
  const std::shared_ptr<CAnnoCanvasWindow> window = canvas_window_;
  if (!window) return;
  Rect frame;
  std::shared_ptr<port::ui::Window> parent;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    frame = wnd_frame_;
    parent = parent_wnd_.lock();
  }
  window->set_frame(ToScreenRect(frame));
  if (canvas_window_ != window) return;  // the canvas went during the notifications
  port::ui::Window* current = window->parent_window();
  if (current == parent.get()) return;
  if (current != nullptr) current->remove_child_window(*window);
  if (parent) parent->add_child_window(*window, port::ui::WindowOrderingMode::kAbove);
}

void CAnnoWindowControllerBase::DoSetWindowOpaqueness() {
  if (!canvas_window_) return;
  bool opaque;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    opaque = opaque_;
  }
  canvas_window_->set_opaque(opaque);
  canvas_window_->set_background_color(opaque ? port::gfx::Color{1, 1, 1, 1}
                                              : port::gfx::Color{0, 0, 0, 0});
}

// Subclasses read the stored visibility through this.
bool CAnnoWindowControllerBase::ShouldShowWindow() const {
  std::lock_guard<std::mutex> lock(request_mutex_);
  return should_show_wnd_;
}

bool CAnnoWindowControllerBase::HideOrShowWithoutWindow() {
  if (!canvas_window_) {
    if (canvas_view_) canvas_view_->set_hidden(!ShouldShowWindow());
    return true;
  }
  if (ShouldShowWindow()) return false;
  canvas_window_->order_out();
  return true;
}

void CAnnoWindowControllerBase::PlaceWhiteboardWindowBeforeShowing() {
  if (canvas_window_ && canvas_window_->is_whiteboard() && !canvas_window_->is_visible()) {
    canvas_window_->set_frame(ToScreenRect(CalWindowContentRect()));
  }
}

// ---- Pointer input ------------------------------------------------------------------------------

int CAnnoWindowControllerBase::RunInput() {
  if (!canvas_view_) return kControllerFailed;
  if (canvas_window_) {
    canvas_window_->set_ignores_mouse_events(false);
    canvas_window_->make_key_window();
  }
  if (!tracking_area_) {
    tracking_area_ = port::ui::TrackingArea::create(canvas_view_->visible_rect(),
                                                    kCanvasTrackingOptions, canvas_view_.get());
    if (tracking_area_) canvas_view_->add_tracking_area(tracking_area_);
  }
  return kControllerOk;
}

int CAnnoWindowControllerBase::StopInput() {
  if (!canvas_view_) return kControllerFailed;
  if (tracking_area_) canvas_view_->remove_tracking_area(tracking_area_.get());
  tracking_area_.reset();
  if (canvas_window_) canvas_window_->set_ignores_mouse_events(true);
  return kControllerOk;
}

int CAnnoWindowControllerBase::MakeKey() {
  if (canvas_window_) canvas_window_->make_key_window();
  return kControllerOk;
}

void CAnnoWindowControllerBase::SetWbWindowTitle(const std::string& utf8_title) {
  if (canvas_window_) canvas_window_->set_title(utf8_title);
}

// ---- Global hook ----------------------------------------------------------------------------------

int CAnnoWindowControllerBase::HookInput(uint32_t flags) {
  // The old tap goes first; a new one that cannot be made leaves the hook off altogether.
  TearDownHook();
  mouse_hook_flags_ = 0;
  std::weak_ptr<CAnnoWindowControllerBase> weak = weak_from_this();
  event_tap_ = port::ui::EventTap::create(HookEventMask(flags), [weak](const Event& event) {
    if (auto self = weak.lock()) self->OnGlobalMouseEvent(event);
  });
  if (event_tap_) {
    event_tap_->enable(true);
    mouse_hook_flags_ = flags;
  }
  return kControllerOk;
}

void CAnnoWindowControllerBase::TearDownHook() {
  if (!event_tap_) return;
  event_tap_->enable(false);
  event_tap_->invalidate();
  event_tap_.reset();
}

int CAnnoWindowControllerBase::UnhookInput() {
  TearDownHook();
  mouse_hook_flags_ = 0;
  return kControllerOk;
}

bool CAnnoWindowControllerBase::IsInputHooked(uint32_t flags) const {
  if (flags == 0) return mouse_hook_flags_ != 0;
  return mouse_hook_flags_ == flags && event_tap_ != nullptr;
}

void CAnnoWindowControllerBase::OnGlobalMouseEvent(const Event& event) {
  if (event.type == EventType::kTapDisabledByTimeout ||
      event.type == EventType::kTapDisabledByUserInput) {
    if (event_tap_) event_tap_->enable(true);
    return;
  }
  const uint32_t code = GlobalCodeFor(event.type);
  // A tap's event carries the pointer's screen point.
  const Point screen_point = event.location_in_window;
  const port::ui::Window* window = canvas_window_ ? canvas_window_.get()
                                   : canvas_view_ ? canvas_view_->window()
                                                  : nullptr;
  const Point window_point = window != nullptr ? window->convert_point_from_screen(screen_point)
                                               : Point{};
  const Point view_point =
      canvas_view_ ? canvas_view_->convert_point_from_view(window_point, nullptr) : window_point;
  if (delegate_ == nullptr) return;
  bool handled = false;
  delegate_->OnGlobalMouseEvent(code, screen_point, view_point, 0, handled);
}

// ---- Whiteboard window rectangle -----------------------------------------------------------------

Rect CAnnoWindowControllerBase::CalWindowContentRect() {
  // macOS always reports the pointer on some screen; where it lies on none (the headless
  // server's starting point on the main screen's bottom edge, or while screens change), the
  // window goes on the main screen rather than get no size, with which its canvas never draws.
  std::optional<port::ui::Screen> screen = ScreenUnderPointer();
  if (!screen.has_value()) screen = port::ui::Screen::main_screen();
  const Rect visible = screen.has_value() ? ToRect(screen->visible_frame()) : Rect{};
  const Rect frame = screen.has_value() ? ToRect(screen->frame()) : Rect{};
  if (!IsZero(initial_wb_rect_)) {
    const Point centre{initial_wb_rect_.x + initial_wb_rect_.width / 2,
                       initial_wb_rect_.y + initial_wb_rect_.height / 2};
    const bool flipped = canvas_view_ && canvas_view_->is_flipped();
    if (port::ui::mouse_in_rect(centre, frame, flipped)) return initial_wb_rect_;
  }
  if (visible.width == 0 || visible.height == 0) return initial_wb_rect_;
  const double box_height = visible.width * kWideAspectHeight < visible.height * kWideAspectWidth
                                ? visible.width * kWideAspectHeight / kWideAspectWidth
                                : visible.height;
  const auto share = static_cast<int>(
      std::trunc(std::min(box_height, kMaxWhiteboardBoxHeight) * kWhiteboardHeightShare + 0.5));
  const int height = share / kWhiteboardHeightMultiple * kWhiteboardHeightMultiple;
  const auto width = static_cast<int>(
      std::trunc(static_cast<float>(height) / kWhiteboardHeightToWidth));
  initial_wb_rect_ = {visible.x + (visible.width - width) / 2,
                      visible.y + (visible.height - height) / 2 - kWhiteboardRaise,
                      static_cast<double>(width), static_cast<double>(height)};
  const int unit = height / kMinSizeUnitDivisor;
  min_wb_size_ = {static_cast<double>(unit) * kWideAspectWidth,
                  static_cast<double>(unit) * kWideAspectHeight};
  return initial_wb_rect_;
}

// ---- Event conversion ----------------------------------------------------------------------------

bool CAnnoWindowControllerBase::IsNear(Point a, Point b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx > -kDoubleClickDistance && dx < kDoubleClickDistance &&
         dy > -kDoubleClickDistance && dy < kDoubleClickDistance;
}

Point CAnnoWindowControllerBase::ViewPoint(const CAnnoCanvasView& view, const Event& event) {
  return view.convert_point_from_view(event.location_in_window, nullptr);
}

int CAnnoWindowControllerBase::PressOrStartPanning(uint32_t code, Point point, const Event& event,
                                                   bool& handled) {
  if (Holds(event.modifier_flags, port::ui::kEventModifierFlagCommand)) {
    panning_ = true;
    pan_point_ = point;
    return kControllerOk;
  }
  return static_cast<int>(delegate_->OnMouseEvent(code, point, handled));
}

int CAnnoWindowControllerBase::SendMove(Point point, bool& handled) {
  const uint32_t moved = delegate_->OnMouseEvent(kAnnoInputMouseMove, point, handled);
  // The move may have ended the canvas (the host stopped the annotation from a callback).
  if (delegate_ == nullptr) return static_cast<int>(moved | kControllerFailed);
  const uint32_t cursor = delegate_->OnMouseEvent(kAnnoInputSetCursor, point, handled);
  return static_cast<int>(moved | cursor);
}

int CAnnoWindowControllerBase::ViewMouseDown(CAnnoCanvasView& view, const Event& event,
                                             bool* is_handled) {
  if (Holds(event.modifier_flags, port::ui::kEventModifierFlagControl)) return kControllerOk;
  if (delegate_ == nullptr) return kControllerFailed;
  const Point point = ViewPoint(view, event);
  bool handled = false;
  int result;
  if (event.click_count >= 2 && IsNear(point, last_left_down_)) {
    result = static_cast<int>(delegate_->OnMouseEvent(kAnnoInputLeftDoubleClick, point, handled));
  } else {
    last_left_down_ = point;
    result = PressOrStartPanning(kAnnoInputLeftDown, point, event, handled);
  }
  if (is_handled != nullptr) *is_handled = handled;
  return result;
}

int CAnnoWindowControllerBase::ViewMouseMoved(CAnnoCanvasView& view, const Event& event) {
  if (Holds(event.modifier_flags, port::ui::kEventModifierFlagControl)) return kControllerOk;
  if (delegate_ == nullptr) return kControllerFailed;
  const Point point = ViewPoint(view, event);
  if (panning_) {
    const Point delta{point.x - pan_point_.x, point.y - pan_point_.y};
    pan_point_ = point;
    return static_cast<int>(delegate_->OnScroll(delta));
  }
  bool handled = false;
  return SendMove(point, handled);
}

int CAnnoWindowControllerBase::ViewMouseUp(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  panning_ = false;
  const uint32_t code = Holds(event.modifier_flags, port::ui::kEventModifierFlagControl)
                            ? kAnnoInputRightUp
                            : kAnnoInputLeftUp;
  bool handled = false;
  return static_cast<int>(delegate_->OnMouseEvent(code, ViewPoint(view, event), handled));
}

int CAnnoWindowControllerBase::ViewMouseExited(CAnnoCanvasView& view, const Event& /*event*/) {
  if (CAnnoCursorCenter* cursors = view.cursor_center()) cursors->SetVisibleCursorToArrow(true);
  return kControllerOk;
}

int CAnnoWindowControllerBase::ViewScrollWheel(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  if (event.subtype != 0) {
    return static_cast<int>(
        delegate_->OnScroll({event.scrolling_delta_x, event.scrolling_delta_y}));
  }
  if (Holds(event.modifier_flags, port::ui::kEventModifierFlagCommand)) {
    const float delta = event.scrolling_delta_y < 0 ? kWheelMagnifyStep : -kWheelMagnifyStep;
    return static_cast<int>(delegate_->OnMagnify(ViewPoint(view, event), delta));
  }
  const Rect bounds = canvas_view_ ? canvas_view_->bounds() : Rect{};
  Point delta{};
  if (Holds(event.modifier_flags, port::ui::kEventModifierFlagShift)) {
    const float step = static_cast<float>(bounds.width) * kWheelStepFraction;
    delta.x = event.scrolling_delta_x < 0 ? step : -step;
  } else {
    const float step = static_cast<float>(bounds.height) * kWheelStepFraction;
    delta.y = event.scrolling_delta_y > 0 ? step : -step;
  }
  return static_cast<int>(delegate_->OnScroll(delta));
}

int CAnnoWindowControllerBase::ViewTouch(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  uint32_t code = kAnnoPointerUpdate;
  if (event.touch_phase == port::ui::TouchPhase::kBegan) code = kAnnoPointerDown;
  if (event.touch_phase == port::ui::TouchPhase::kEnded) code = kAnnoPointerUp;
  bool handled = false;
  return static_cast<int>(
      delegate_->OnTouchEvent(code, event.touch_id, ViewPoint(view, event), handled));
}

int CAnnoWindowControllerBase::ViewMagnify(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  const double clamped = std::clamp(event.magnification, -static_cast<double>(FLT_MAX),
                                    static_cast<double>(FLT_MAX));
  const float magnification =
      std::isnan(event.magnification) ? NAN : static_cast<float>(clamped);
  return static_cast<int>(delegate_->OnMagnify(ViewPoint(view, event), magnification));
}

int CAnnoWindowControllerBase::ViewKeyDown(CAnnoCanvasView& /*view*/, const Event& event,
                                           bool* is_handled) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  const uint32_t result = delegate_->OnKeyEvent(kAnnoInputKeyDown, event, handled);
  if (is_handled != nullptr) *is_handled = handled;
  return static_cast<int>(result);
}

int CAnnoWindowControllerBase::ViewFlagsChanged(CAnnoCanvasView& /*view*/, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  return static_cast<int>(delegate_->OnKeyEvent(kAnnoInputModifiersChanged, event, handled));
}

int CAnnoWindowControllerBase::ViewDrawInGLContext(CAnnoCanvasView& /*view*/, void* gl_context) {
  if (delegate_ == nullptr) return kControllerFailed;
  return static_cast<int>(delegate_->OnDrawInGLContext(gl_context));
}

bool CAnnoWindowControllerBase::CanDrawInOpenGLContext() {
  return delegate_ != nullptr && delegate_->CanDrawInGLContext();
}

// ---- Window notifications ------------------------------------------------------------------------

void CAnnoWindowControllerBase::AddWindowNotificationObserver() {
  if (!canvas_view_) return;
  port::ui::Window* host = canvas_view_->window();
  if (host == nullptr || host == canvas_window_.get()) return;
  std::weak_ptr<CAnnoWindowControllerBase> weak = weak_from_this();
  using Handler = void (CAnnoWindowControllerBase::*)();
  constexpr Handler kHandlers[] = {
      &CAnnoWindowControllerBase::OnWindowDidMove,
      &CAnnoWindowControllerBase::OnWindowDidMiniaturize,
      &CAnnoWindowControllerBase::OnWindowDidDeminiaturize,
      &CAnnoWindowControllerBase::OnWindowDidChangeScreen,
      &CAnnoWindowControllerBase::OnWindowWillClose};
  for (size_t i = 0; i < std::size(kHostWindowNotifications); ++i) {
    const Handler handler = kHandlers[i];
    port::rt::NotificationCenter::default_center().add_observer(
        kHostWindowNotifications[i], host,
        [weak, handler](const port::rt::Notification&) {
          if (auto self = weak.lock()) ((*self).*handler)();
        },
        this);
  }
}

void CAnnoWindowControllerBase::RemoveWindowNotificationObserver() {
  for (const char* name : kHostWindowNotifications) {
    port::rt::NotificationCenter::default_center().remove_observers(this, name);
  }
}

port::ui::Size CAnnoWindowControllerBase::window_will_resize(port::ui::Window& /*window*/,
                                                             port::ui::Size proposed) {
  if (!IsWhiteboardWindow()) return proposed;
  return {std::max(proposed.width, min_wb_size_.width),
          std::max(proposed.height, min_wb_size_.height)};
}

void CAnnoWindowControllerBase::window_did_resize(port::ui::Window& /*window*/) {
  if (delegate_ == nullptr || !canvas_view_) return;
  const Rect frame = canvas_view_->frame();
  delegate_->OnWindowResized(static_cast<int64_t>(frame.width),
                             static_cast<int64_t>(frame.height));
}

void CAnnoWindowControllerBase::window_did_move(port::ui::Window& /*window*/) { OnWindowDidMove(); }

void CAnnoWindowControllerBase::window_did_miniaturize(port::ui::Window& /*window*/) {
  OnWindowDidMiniaturize();
}

void CAnnoWindowControllerBase::window_did_deminiaturize(port::ui::Window& /*window*/) {
  OnWindowDidDeminiaturize();
}

void CAnnoWindowControllerBase::window_will_close(port::ui::Window& /*window*/) {
  OnWindowWillClose();
}

void CAnnoWindowControllerBase::window_did_change_screen(port::ui::Window& /*window*/) {
  if (!canvas_window_) return;
  ReportScreenChange(canvas_window_.get());
}

void CAnnoWindowControllerBase::OnWindowDidMove() {
  if (delegate_ != nullptr) delegate_->OnWindowPlacementChanged(false);
}

void CAnnoWindowControllerBase::OnWindowDidMiniaturize() {
  if (delegate_ != nullptr) delegate_->OnWindowPlacementChanged(true);
}

void CAnnoWindowControllerBase::OnWindowDidDeminiaturize() {
  if (delegate_ != nullptr) delegate_->OnWindowPlacementChanged(false);
}

void CAnnoWindowControllerBase::OnWindowDidChangeScreen() {
  if (!canvas_view_) return;
  ReportScreenChange(canvas_view_->window());
}

void CAnnoWindowControllerBase::OnWindowWillClose() {
  if (delegate_ != nullptr) delegate_->OnWindowWillClose();
}

void CAnnoWindowControllerBase::OnApplicationDidBecomeActive() {
  if (canvas_window_ && canvas_window_->ignores_mouse_events()) return;
  if (!canvas_view_) return;
  if (CAnnoCursorCenter* cursors = canvas_view_->cursor_center()) cursors->MakeIntrinsicVisible();
}
