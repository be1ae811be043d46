// The classic controller: its canvas, its right button and key releases, pointer entry with the
// full-screen presentation checks, and showing the window with the window manager's icon rule.
#include "platform/mac/anno_window_controller.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/anno_log.h"
#include "platform/mac/anno_window_list_checks.h"
#include "port/sys/platform_facts.h"
#include "port/sys/running_applications.h"
#include "port/ui/application.h"
#include "port/ui/window_list.h"

using port::gfx::Rect;
using port::ui::Event;

namespace {

constexpr port::sys::OperatingSystemVersion kRunningApplicationsSystem{10, 12, 0};
constexpr port::sys::OperatingSystemVersion kWindowManagerSystem{13, 0, 0};
constexpr uint32_t kOnScreenWithoutDesktop =
    port::ui::kWindowListOptionOnScreenOnly | port::ui::kWindowListExcludeDesktopElements;

using WindowChecker = std::function<bool(const port::ui::WindowInfo&)>;

// The first running application with the identifier is active and one of its on-screen windows
// passes the checker.
bool IsApplicationFullScreen(const char* bundle_identifier, const WindowChecker& checker) {
  const std::vector<port::sys::RunningApplication> found =
      port::sys::running_applications_with_bundle_identifier(bundle_identifier);
  if (found.empty() || !found.front().is_active) return false;
  const int pid = found.front().process_identifier;
  for (const port::ui::WindowInfo& window :
       port::ui::copy_window_info(kOnScreenWithoutDesktop, 0)) {
    if (window.owner_pid == pid && checker(window)) return true;
  }
  return false;
}

bool IsActiveApplication(int pid) {
  for (const port::sys::RunningApplication& app : port::sys::running_applications()) {
    if (app.process_identifier == pid) return app.is_active;
  }
  return false;
}

// Systems without running-application queries: any active application's window that covers its
// display counts.
bool IsCurrentActiveAppFullScreen() {
  for (const port::ui::WindowInfo& window :
       port::ui::copy_window_info(kOnScreenWithoutDesktop, 0)) {
    if (IsActiveApplication(window.owner_pid) && IsWindowCoveringDisplay(window)) return true;
  }
  return false;
}

bool IsPresentationFullScreen() {
  if (!port::sys::is_operating_system_at_least_version(kRunningApplicationsSystem)) {
    return IsCurrentActiveAppFullScreen();
  }
  return IsApplicationFullScreen(kPowerPointBundleIdentifier, IsWindowCoveringDisplay) ||
         IsApplicationFullScreen(kKeynoteBundleIdentifier, IsPresenterOrFullScreenWindow);
}

bool AppIconsShownAbove() {
  if (!port::sys::is_operating_system_at_least_version(kWindowManagerSystem)) return false;
  for (const port::ui::WindowInfo& window :
       port::ui::copy_window_info(port::ui::kWindowListOptionAll, 0)) {
    if (window.owner_name == kWindowManagerOwnerName && window.window_name == kAppIconWindowName) {
      return true;
    }
  }
  return false;
}

port::ui::ScreenRect ToScreenRect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

std::shared_ptr<CAnnoWindowController> CAnnoWindowController::Create() {
  std::shared_ptr<CAnnoWindowController> controller(new (std::nothrow) CAnnoWindowController);
  if (!controller) ANNO_LOG_ERROR("[CAnnoWindowController::Create] out of memory");
  return controller;
}

int CAnnoWindowController::CreateNoneDocShareCanvas(const Rect& requested) {
  const Rect rect = is_whiteboard_ ? CalWindowContentRect() : requested;
  canvas_window_ = CAnnoCanvasWindow::Create(ToScreenRect(rect), is_whiteboard_, is_presenter_);
  if (!canvas_window_) return kControllerFailed;
  canvas_window_->set_delegate(this);
  if (const std::shared_ptr<port::ui::Window> parent = ParentWindow()) {
    parent->add_child_window(*canvas_window_, port::ui::WindowOrderingMode::kAbove);
  }
  std::optional<port::ui::Screen> screen = canvas_window_->screen();
  if (!screen.has_value()) screen = port::ui::Screen::main_screen();
  if (!screen.has_value()) {
    ANNO_LOG_WARNING("[CAnnoWindowController::CreateNoneDocShareCanvas] no screen");
    return kControllerFailed;
  }
  canvas_view_kind_ = CanvasViewKindFor(false);
  canvas_view_ = MakeCanvasView(canvas_view_kind_, rect);
  if (!canvas_view_) return kControllerFailed;
  canvas_view_->SetDelegate(WeakViewDelegate(), anno_mode_);
  canvas_window_->set_content_view(canvas_view_);
  if (delegate_ == nullptr) return kControllerFailed;
  delegate_->OnScreenChanged(&*screen);
  ObserveApplicationActivation();
  return kControllerOk;
}

int CAnnoWindowController::SetWbWindowFrame(const Rect& /*frame*/, port::ui::View* /*parent*/) {
  return kControllerOk;
}

int CAnnoWindowController::ViewRightMouseDown(CAnnoCanvasView& /*view*/, const Event& /*event*/) {
  return kControllerOk;
}

int CAnnoWindowController::ViewRightMouseDragged(CAnnoCanvasView& /*view*/,
                                                 const Event& /*event*/) {
  return kControllerOk;
}

int CAnnoWindowController::ViewRightMouseUp(CAnnoCanvasView& view, const Event& event) {
  if (delegate_ == nullptr) return kControllerFailed;
  bool handled = false;
  return static_cast<int>(delegate_->OnMouseEvent(kAnnoInputRightUp, ViewPoint(view, event),
                                                  handled));
}

int CAnnoWindowController::ViewMouseEntered(CAnnoCanvasView& view, const Event& /*event*/) {
  if (delegate_ == nullptr) return kControllerFailed;
  port::ui::Application& application = port::ui::Application::shared();
  if (application.is_active()) {
    if (CAnnoCursorCenter* cursors = view.cursor_center()) cursors->MakeIntrinsicVisible();
    return kControllerOk;
  }
  // Taking the activation would end the presenter's full-screen show.
  if (IsPresentationFullScreen()) return kControllerOk;
  return application.activate(port::ui::kApplicationActivateIgnoringOtherApps) ? kControllerOk
                                                                               : kControllerFailed;
}

int CAnnoWindowController::ViewKeyUp(CAnnoCanvasView& /*view*/, const Event& /*event*/,
                                     bool* is_handled) {
  if (is_handled != nullptr) *is_handled = true;
  return kControllerOk;
}

void CAnnoWindowController::DoShowWindow() {
  if (HideOrShowWithoutWindow()) return;
  PlaceWhiteboardWindowBeforeShowing();
  if (canvas_window_->is_whiteboard()) {
    port::ui::Application::shared().activate(port::ui::kApplicationActivateIgnoringOtherApps);
  }
  if (AppIconsShownAbove()) canvas_window_->set_level(kCanvasLevelBesideAppIcons);
  canvas_window_->make_key_and_order_front();
}
