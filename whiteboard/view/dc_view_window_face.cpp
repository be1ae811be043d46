// The whiteboard view as its canvas window's observer: window events (tool switches, host events,
// redraw and present), the window's moves, resizes and screen changes, and the face's small
// operations (tool commands, view-event relay, compositing on the window's request).
#include "anno/doc/anno_float_convert.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Window event codes.
enum WindowEvent : uint32_t {
  kWindowActivated = 1,
  kWindowThicknessPenEnded = 2,
  kWindowSmoothPenEnded = 3,
  kWindowEraserToggle = 4,
  kWindowBackToSaved = 5,
  kWindowHostNotice15 = 6,
  kWindowRedraw = 7,
  kWindowPresent = 8,
  kWindowHostNotice18 = 9,
  kWindowEndEditReport = 10,
};

// The view events the window events become.
constexpr uint32_t kEventWindowActivated = 10;
constexpr uint32_t kEventWindowNotice15 = 15;
constexpr uint32_t kEventWindowNotice18 = 18;
// Event 20 {what, window number}: the canvas window moved, was resized or is closing.
constexpr uint32_t kEventCanvasWindow = 20;
constexpr uint64_t kCanvasWindowMoved = 4;
constexpr uint64_t kCanvasWindowResized = 5;
constexpr uint64_t kCanvasWindowClosing = 6;

constexpr uint32_t kToolPen = 1;
constexpr uint32_t kToolEraser = 7;
constexpr uint32_t kToolThicknessPens = 30;


bool SameOrigin(const tagAnnoRect& a, const tagAnnoRect& b) {
  return a.left == b.left && a.top == b.top;
}

}  // namespace

// ---- Window events ------------------------------------------------------------------------------

uint32_t CDCView::OnWindowEvent(uint32_t code) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (app_observer_ == nullptr) return kFailed;
  switch (code) {
    case kWindowActivated:
      return SendViewEvent(kEventWindowActivated, 0, 0);
    case kWindowThicknessPenEnded:
      if (GetToolType() != kToolThicknessPens) return kOk;
      return SelectToolKeepingSaved(kToolPen);
    case kWindowSmoothPenEnded:
      if (GetToolType() != kToolPen) return kOk;
      return SelectToolKeepingSaved(kToolThicknessPens);
    case kWindowEraserToggle:
      return SelectTool(GetToolType() != kToolEraser ? kToolEraser : saved_tool_type_);
    case kWindowBackToSaved:
      return SelectTool(saved_tool_type_);
    case kWindowHostNotice15:
      return SendViewEvent(kEventWindowNotice15, 0, 0);
    case kWindowRedraw: {
      const uint32_t result = RedrawContent();
      AnnoWBBridgeCall(controller_.BridgePart(AnnoWBBridgePart::kMain), kWBMainRedrawn);
      return result;
    }
    case kWindowPresent:
      return PresentNow();
    case kWindowHostNotice18:
      return SendViewEvent(kEventWindowNotice18, 0, 0);
    case kWindowEndEditReport:
      end_edit_report_pending_ = true;
      return kOk;
    default:
      ANNO_LOG_WARNING("[CDCView::OnWindowEvent] unknown window event %u", code);
      return kFailed;
  }
}

// ---- The input helper's own ----

uint32_t CDCView::SelectToolKeepingSaved(uint32_t tool_type) {
  // The pen and the thickness pens stand in for each other; the tool before them stays saved.
  const uint32_t saved = saved_tool_type_;
  const uint32_t result = SelectTool(tool_type);
  saved_tool_type_ = saved;
  return result;
}

uint32_t CDCView::ReportWindowChange(uint32_t what) {
  // The bundle's answer to a placement is not needed; it may not be there at all.
  controller_.ReportFrame(view_state_.rect, window_->GetCanvasView());
  return SendViewEvent(kEventCanvasWindow, what,
                       static_cast<uint64_t>(window_->GetWindowNumber()));
}

// ---- Window geometry ----------------------------------------------------------------------------

uint32_t CDCView::OnWindowPlacementChanged(bool miniaturized) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (miniaturized) return kOk;
  if (window_ == nullptr) return kFailed;
  const tagAnnoRect content = window_->GetContentRect();
  // A change of size alone is the resize's.
  if (SameOrigin(content, view_state_.rect)) return kOk;
  view_state_.rect = content;
  uint32_t result = EndToolEditing();
  result |= RedrawContent();
  return result | ReportWindowChange(kCanvasWindowMoved);
}

uint32_t CDCView::OnWindowResized(tagAnnoSize /*size*/) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (window_ == nullptr) return kFailed;
  view_state_.rect = window_->GetContentRect();
  uint32_t result = EndToolEditing();
  ResizeLayers();
  result |= ResizeCapture();
  return result | ReportWindowChange(kCanvasWindowResized);
}

uint32_t CDCView::OnWindowWillClose() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (window_ == nullptr || app_observer_ == nullptr) return kFailed;
  return SendViewEvent(kEventCanvasWindow, kCanvasWindowClosing,
                       static_cast<uint64_t>(window_->GetWindowNumber()));
}

uint32_t CDCView::OnScreenChanged(const port::ui::Screen* screen) {
  WB_ASSERT_WHITEBOARD_THREAD();
  uint32_t result = EndToolEditing();
  if (window_ == nullptr) return result | kFailed;
  view_state_.rect = window_->GetContentRect();
  const float before = GetDpiScale().BackingScale();
  const tagAnnoScreenRecord record{screen, settings_.mode == kAnnoModeWhiteboard};
  result |= GetDpiScale().UpdateBackingScale(&record);
  const float after = GetDpiScale().BackingScale();
  // The layers' bitmaps follow the new backing scale; a scale of nothing cannot divide.
  if (compositor_ != nullptr && !CountsAsZero(before)) {
    result |= compositor_->SetScale(after / before);
  }
  ResizeLayers();
  return result | ResizeCapture();
}

// ---- The face's small operations ----------------------------------------------------------------

uint32_t CDCView::OnToolCommand(uint32_t command, uint32_t /*ignored*/, void* parameter,
                                bool& handled) {
  return OnCmd(command, parameter, handled);
}

uint32_t CDCView::ForwardViewEvent(uint32_t event, const uint64_t record[2]) {
  if (app_observer_ == nullptr) return kFailed;
  tagAnnoViewEvent copy{record != nullptr ? record[0] : 0, record != nullptr ? record[1] : 0};
  return app_observer_->OnViewEvent(event, &copy);
}

// The classic view's tool record; the whiteboard keeps none.
uint32_t CDCView::SetToolRecord(const uint32_t[4]) { return kOk; }

uint32_t CDCView::OnScroll(const tagAnnoPointF& delta) { return Pan(delta.x, delta.y); }

uint32_t CDCView::OnRefreshRequested() { return RequestRefresh(); }

bool CDCView::CanDrawInGLContext() {
  if (compositor_ == nullptr) return false;
  tagAnnoRect area = kAnnoEmptyArea;
  return compositor_->CollectDirtyArea(&area);
}

uint32_t CDCView::OnDrawInGLContext(void* /*gl_context*/) {
  if (compositor_ == nullptr) return kFailed;
  return static_cast<uint32_t>(compositor_->Refresh());
}

uint32_t CDCView::GetToolType() { return current_tool_ != nullptr ? current_tool_->ToolType() : 0; }

void* CDCView::GetTextInput() { return current_tool_; }

uint32_t CDCView::PresentNow() {
  if (compositor_ == nullptr) return kOk;
  return static_cast<uint32_t>(compositor_->Refresh());
}

uint32_t CDCView::SelectedCount() {
  // The document answers 1 when it cannot count; that is no selection.
  if (document_ == nullptr || document_->GetActivePage() == nullptr) return 0;
  return document_->GetSelectedCount();
}

bool CDCView::HasClipboardObjects() {
  if (document_ == nullptr) return false;
  const std::shared_ptr<CDCObj>& clipboard = document_->Clipboard();
  if (!clipboard) return false;
  return !clipboard->IsObjs() || static_cast<const CDCObjs&>(*clipboard).Count() != 0;
}
