// The whiteboard controller: its canvas in a window or a container, the right button, key
// releases, and the cursor over the canvas as windows gain and lose key status.
#include "platform/mac/anno_window_controller_nwb.h"

#include <algorithm>
#include <new>

#include "engine/anno_app_settings.h"
#include "engine/anno_log.h"
#include "port/rt/notification_center.h"
#include "port/ui/application.h"
#include "port/ui/input_injection.h"

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::Event;

namespace {

constexpr port::gfx::Color kSeparatorColor{0, 0, 0, 1};

port::ui::ScreenRect ToScreenRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect ToRect(const port::ui::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

// Where the separator lies in a container of that frame: its full height at the right edge (its
// left margin and height follow the container, as the platform's autoresizing would keep them).
Rect SeparatorFrame(const Rect& container) {
  return {std::max(0.0, container.width - kSeparatorWidth), 0, kSeparatorWidth, container.height};
}

// The 1-point line along the container's right edge, between the canvas and the host's panel.
std::shared_ptr<port::ui::View> MakeSeparator(const Rect& container) {
  std::shared_ptr<port::ui::View> separator = port::ui::View::create(SeparatorFrame(container));
  if (!separator) return nullptr;
  separator->set_draw_rect_handler([](port::gfx::BitmapContext& context, const Rect& dirty) {
    context.set_fill_color(kSeparatorColor);
    context.fill_rect(dirty);
  });
  return separator;
}

std::optional<port::ui::Screen> ScreenOf(const port::ui::Window& window) {
  std::optional<port::ui::Screen> screen = window.screen();
  return screen.has_value() ? screen : port::ui::Screen::main_screen();
}

}  // namespace

std::shared_ptr<CAnnoWindowControllerNWB> CAnnoWindowControllerNWB::Create() {
  std::shared_ptr<CAnnoWindowControllerNWB> controller(new (std::nothrow)
                                                           CAnnoWindowControllerNWB);
  if (!controller) ANNO_LOG_ERROR("[CAnnoWindowControllerNWB::Create] out of memory");
  return controller;
}

void CAnnoWindowControllerNWB::SetAnnoMode(int32_t anno_mode, bool presenter,
                                           CAnnoWindowControllerDelegate* delegate) {
  CAnnoWindowControllerBase::SetAnnoMode(anno_mode, presenter, delegate);
  std::weak_ptr<CAnnoWindowControllerBase> weak = weak_from_this();
  port::rt::NotificationCenter& center = port::rt::NotificationCenter::default_center();
  center.add_observer(
      port::ui::kWindowDidBecomeKeyNotification, nullptr,
      [weak](const port::rt::Notification& notification) {
        auto self = std::static_pointer_cast<CAnnoWindowControllerNWB>(weak.lock());
        if (self) self->WindowDidBecomeKey(notification.object);
      },
      this);
  center.add_observer(
      port::ui::kWindowDidResignKeyNotification, nullptr,
      [weak](const port::rt::Notification& notification) {
        auto self = std::static_pointer_cast<CAnnoWindowControllerNWB>(weak.lock());
        if (self) self->WindowDidResignKey(notification.object);
      },
      this);
}

// ---- Canvas ---------------------------------------------------------------------------------------

int CAnnoWindowControllerNWB::MakeContainer(const Rect& rect) {
  bridge_ = WhiteboardBridgeClass();
  if (bridge_ == nullptr) return kControllerFailed;  // logged by the look-up
  container_view_ = bridge_->create_container_view();
  if (!container_view_) {
    ANNO_LOG_WARNING("[CAnnoWindowControllerNWB::CreateDocShareCanvas] the bridge gave no "
                     "container");
    return kControllerFailed;
  }
  if (!container_view_->set_frame(rect)) return kControllerFailed;
  if (std::shared_ptr<port::ui::View> separator = MakeSeparator(rect)) {
    separator_ = separator;
    container_view_->add_subview(std::move(separator));
  }
  return kControllerOk;
}

int CAnnoWindowControllerNWB::CreateDocShareCanvas(const Rect& requested, port::ui::View* parent) {
  Rect rect = requested;
  std::optional<port::ui::Screen> screen;
  if (parent != nullptr) {
    const port::ui::Window* host = parent->window();
    if (host == nullptr) return kControllerFailed;
    screen = ScreenOf(*host);
    if (MakeContainer(rect) != kControllerOk) return kControllerFailed;
  } else {
    rect = CalWindowContentRect();
    canvas_window_ = CAnnoCanvasWindow::Create(ToScreenRect(rect), true, true);
    if (!canvas_window_) return kControllerFailed;
    canvas_window_->set_delegate(this);
    screen = ScreenOf(*canvas_window_);
  }
  if (!screen.has_value()) return kControllerFailed;
  canvas_view_kind_ = CanvasViewKindFor(true);
  canvas_view_ = MakeCanvasView(canvas_view_kind_, rect);
  if (!canvas_view_) return kControllerFailed;
  canvas_view_->SetDelegate(WeakViewDelegate(), static_cast<int32_t>(kAnnoModeWhiteboard));
  if (canvas_window_) {
    canvas_window_->set_content_view(canvas_view_);
  } else {
    parent->add_subview(container_view_);
    container_view_->add_subview(canvas_view_);
  }
  if (delegate_ == nullptr) return kControllerFailed;
  delegate_->OnScreenChanged(&*screen);
  ObserveApplicationActivation();
  return kControllerOk;
}

int CAnnoWindowControllerNWB::DisposeCanvas() {
  CAnnoWindowControllerBase::DisposeCanvas();
  if (container_view_) {
    if (bridge_ != nullptr) bridge_->destroy_container_view(container_view_);
    container_view_->remove_from_superview();
    container_view_.reset();
  }
  return kControllerOk;
}

int CAnnoWindowControllerNWB::SetWbWindowFrame(const Rect& frame, port::ui::View* parent) {
  if (canvas_window_) {
    if (ToRect(canvas_window_->frame()) != frame) canvas_window_->set_frame(ToScreenRect(frame));
    return kControllerOk;
  }
  if (!canvas_view_ || !container_view_) return kControllerFailed;
  if (container_view_->superview() != parent) {
    container_view_->remove_from_superview();
    if (parent != nullptr) parent->add_subview(container_view_);
  }
  const bool moved = container_view_->frame() != frame;
  container_view_->set_frame(frame);
  // The window server posts no frame notifications for views: the one place that sets the
  // container's frame tells the canvas itself.
  if (moved) OnViewFrameDidChange();
  return kControllerOk;
}

void CAnnoWindowControllerNWB::OnViewFrameDidChange() {
  if (!container_view_) return;
  const Rect container = container_view_->frame();
  if (const std::shared_ptr<port::ui::View> separator = separator_.lock()) {
    separator->set_frame(SeparatorFrame(container));
  }
  if (delegate_ == nullptr || !canvas_view_) return;
  const double width = std::max(0.0, container.width - kContainerRightInset);
  const double height = std::max(0.0, container.height - kContainerToolbarHeight);
  canvas_view_->set_frame({0, kContainerToolbarHeight, width, height});
  delegate_->OnWindowResized(static_cast<int64_t>(width), static_cast<int64_t>(height));
}

void CAnnoWindowControllerNWB::DoShowWindow() {
  if (HideOrShowWithoutWindow()) return;
  PlaceWhiteboardWindowBeforeShowing();
  canvas_window_->make_key_and_order_front();
}

// ---- Right button and keys ------------------------------------------------------------------------

int CAnnoWindowControllerNWB::ViewRightMouseDown(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  const Point point = ViewPoint(view, event);
  bool handled = false;
  if (event.click_count >= 2 && IsNear(point, last_right_down_)) {
    return static_cast<int>(
        delegate_->OnMouseEvent(kAnnoInputRightDoubleClick, point, handled));
  }
  last_right_down_ = point;
  return PressOrStartPanning(kAnnoInputRightDown, point, event, handled);
}

int CAnnoWindowControllerNWB::ViewRightMouseDragged(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  return SendMove(ViewPoint(view, event), handled);
}

int CAnnoWindowControllerNWB::ViewRightMouseUp(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  return static_cast<int>(delegate_->OnMouseEvent(kAnnoInputRightUp, ViewPoint(view, event),
                                                  handled));
}

int CAnnoWindowControllerNWB::ViewKeyUp(CAnnoCanvasView& /*view*/, const Event& event,
                                        bool* is_handled) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  const uint32_t result = delegate_->OnKeyEvent(kAnnoInputKeyUp, event, handled);
  if (is_handled != nullptr) *is_handled = handled;
  return static_cast<int>(result);
}

// ---- Cursor ---------------------------------------------------------------------------------------

int CAnnoWindowControllerNWB::ViewMouseEntered(CAnnoCanvasView& /*view*/, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  if (!port::ui::Application::shared().is_active()) return kControllerOk;
  UpdateCursorWhenMouseEntersCanvas(event.location_in_window);
  return kControllerOk;
}

bool CAnnoWindowControllerNWB::DoesMouseHitCanvas(Point window_point) const {
  if (!canvas_view_) return false;
  // In its own window the canvas view is the whole content.
  if (!container_view_) return true;
  const port::ui::View* superview = container_view_->superview();
  const Point in_superview =
      superview != nullptr ? superview->convert_point_from_view(window_point, nullptr)
                           : window_point;
  return container_view_->hit_test(in_superview) == canvas_view_.get();
}

void CAnnoWindowControllerNWB::UpdateCursorWhenMouseEntersCanvas(Point window_point) {
  if (!canvas_view_) return;
  if (CAnnoCursorCenter* cursors = canvas_view_->cursor_center()) {
    cursors->SetVisibleCursorToArrow(!DoesMouseHitCanvas(window_point));
  }
}

void CAnnoWindowControllerNWB::UpdateCursorDueToMousePosition() {
  if (!container_view_) return;
  const port::ui::Window* window = container_view_->window();
  if (window == nullptr) return;
  const Point point = window->convert_point_from_screen(port::ui::mouse_location());
  const Rect bounds = container_view_->convert_rect_to_view(container_view_->bounds(), nullptr);
  if (port::ui::point_in_rect(point, bounds)) UpdateCursorWhenMouseEntersCanvas(point);
}

void CAnnoWindowControllerNWB::WindowDidBecomeKey(const void* window) {
  if (container_view_ && window != nullptr && container_view_->window() == window) {
    UpdateCursorDueToMousePosition();
  }
}

void CAnnoWindowControllerNWB::WindowDidResignKey(const void* window) {
  if (!canvas_view_ || window == nullptr || canvas_view_->window() != window) return;
  if (CAnnoCursorCenter* cursors = canvas_view_->cursor_center()) {
    cursors->SetVisibleCursorToArrow(true);
  }
}
