// The view's command gate and the tools' notifications: every document command a tool, the
// controller or a window operation sends reaches the document through OnCmd, with the view's own
// work (selection reports, redraws, tool switches, the connector start) around some codes.
//
// OnNotify(code, parameter, value) takes the tools' notifications: 0 fills the tool-input record
// that value points to (three u32; 1 when value is 0); 4 selects the tool type given as the
// parameter itself, and for the picker value points to the click point (tagAnnoPoint, view
// pixels); 6 and 9 become events 19 and 36 {parameter, value}; 8's value points to a delta pair
// {f32 dx, f32 dy}.
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/tools/dc_tool_line.h"
#include "whiteboard/tools/dc_tool_pan.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// The gate's codes that do more than reach the document.
enum GateCommand : uint32_t {
  kCmdRemoveObj = 3,
  kCmdSelectObj = 14,
  kCmdClearSelection = 15,
  kCmdReportEndEdit = 16,
  kCmdEditText = 21,
  kCmdPanBy = 22,
  kCmdClearFeedback = 28,
  kCmdCapturePointer = 31,
  kCmdReleasePointer = 32,
  kCmdPickerAfterRightClick = 33,
  kCmdPickerAfterRightClickAlso = 34,
  kCmdPanByRightPress = 35,
  kCmdCancelTool = 36,
  kCmdRedraw = 37,
  kCmdRedrawDropReport = 47,
  kCmdShowSelection = 48,
  kCmdRedrawWithEraserCursor = 49,
  kCmdRedrawWithToolCursor = 50,
  kCmdSelectPicker = 51,
  kCmdReportSelectionAgain = 52,
  kCmdDropSelectionReport = 53,
  kCmdCommit = 54,
  kCmdStartConnector = 65,
  kCmdSelectObjAlso = 67,
  kCmdClearSelectionAlso = 68,
  kCmdEndToolEditing = 69,
};

// Notification codes.
enum ToolNotice : uint32_t {
  kNoticeToolInput = 0,
  kNoticeRefresh = 1,
  kNoticeEditing = 3,
  kNoticeSelectTool = 4,
  kNoticeSavedTool = 5,
  kNoticeDrawingState = 6,
  kNoticePanBy = 8,
  kNoticePointerPosition = 9,
};

// View events.
constexpr uint32_t kEventEndEdit = 18;
constexpr uint32_t kEventDrawingState = 19;
constexpr uint32_t kEventPointerPosition = 36;

constexpr uint32_t kPickerType = 9;
constexpr uint32_t kConnectorType = 42;
constexpr uint32_t kEraserCursorType = 5;
constexpr uint32_t kNoId = 0xFFFFFFFF;

// The feedback layer is cleared to transparent white.
constexpr uint32_t kClearColor = 0xFFFFFF;
constexpr float kClearAlpha = 0.0f;

// The object a parameter holds: it points to a shared CDCObj; empty for a null parameter or an
// empty pointer.
std::shared_ptr<CDCObj> ObjectOf(void* param) {
  const auto* object = static_cast<const std::shared_ptr<CDCObj>*>(param);
  return object != nullptr ? *object : nullptr;
}

// A coordinate of a connection point as the tool's integer point, truncated toward zero; none
// for one that is not a number or lies beyond the integer range (an object's geometry may come
// from a peer).
bool TruncateCoordinate(float value, int32_t* out) {
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  if (!std::isfinite(value) || std::fabs(value) > kLimit) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Connection indexes 0 to 3 name the middles of the object's four sides.
constexpr uint32_t kConnectionIndexCount = 4;

// The line tool carries on with the pointer that pressed on the object's connection point: it
// takes the pointer, the start object and index, is pressed, and its drag starts at the middle
// of the side the index names. An index that names no side starts nothing: a pressed tool
// without a start would drag from wherever its last line began.
uint32_t PressAtConnectionPoint(CDCToolLine& line, const ConnectorStartRequest& request) {
  if (request.connection_index >= kConnectionIndexCount) return kOk;
  float side_x = 0;
  float side_y = 0;
  int32_t x = 0;
  int32_t y = 0;
  if (!GetObjConnectionPoint(request.object, request.connection_index, &side_x, &side_y) ||
      !TruncateCoordinate(side_x, &x) || !TruncateCoordinate(side_y, &y)) {
    ANNO_LOG_WARNING("[CDCView::OnCmd] connection point beyond the tool's coordinates; no start");
    return kFailed;
  }
  line.SetActivePointerId(request.pointer_id);
  line.SetHandedOverPointerId(request.pointer_id);
  line.SetStartObject(request.object);
  line.SetStartIndex(request.connection_index);
  line.SetPressed(true);
  bool handled = false;
  return line.OnLButtonDown(x, y, handled);
}

}  // namespace

// ---- Tool commands ----------------------------------------------------------------------------

uint32_t CDCView::OnCmd(uint32_t code, void* param, bool& handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (app_observer_ == nullptr) return kFailed;
  switch (code) {
    case kCmdRemoveObj:
    case kCmdSelectObj:
    case kCmdClearSelection:
    case kCmdReportEndEdit:
    case kCmdRedrawDropReport:
    case kCmdReportSelectionAgain:
    case kCmdDropSelectionReport:
    case kCmdSelectObjAlso:
    case kCmdClearSelectionAlso:
      return SelectionCommand(code, param, handled);
    case kCmdEditText:
    case kCmdPickerAfterRightClick:
    case kCmdPickerAfterRightClickAlso:
    case kCmdPanByRightPress:
    case kCmdSelectPicker:
    case kCmdStartConnector:
      return ToolSwitchCommand(code, param, handled);
    case kCmdClearFeedback:
    case kCmdRedraw:
    case kCmdShowSelection:
    case kCmdRedrawWithEraserCursor:
    case kCmdRedrawWithToolCursor:
    case kCmdCommit:
      return DrawingCommand(code, param, handled);
    case kCmdPanBy: {
      const auto* delta = static_cast<const float* const*>(param);
      if (delta == nullptr || *delta == nullptr) return kFailed;
      return Pan((*delta)[0], (*delta)[1]);
    }
    case kCmdCapturePointer:
    case kCmdReleasePointer:
      // The canvas window's pointer capture has nothing to do on this platform.
      handled = true;
      return kOk;
    case kCmdCancelTool:
      if (current_tool_ == nullptr) return kOk;
      return current_tool_->HandleMouseEvent({kAnnoMsgCancelDrawing, 0, 0}, handled);
    case kCmdEndToolEditing:
      return EndToolEditing();
    default:
      return PassToDocument(code, param, handled);
  }
}

uint32_t CDCView::OnCmd(uint32_t code, uint64_t argument) {
  bool handled = false;
  return OnCmd(code, &argument, handled);
}

uint32_t CDCView::PassToDocument(uint32_t code, void* param, bool& handled) {
  return document_ != nullptr ? document_->DoCommand(code, param, &handled) : kOk;
}

// The bundle may not be there (yet): its reports do not make a command fail.
uint32_t CDCView::SelectionCommand(uint32_t code, void* param, bool& handled) {
  switch (code) {
    case kCmdRemoveObj:
      controller_.ClearSelectionReport();
      return PassToDocument(code, param, handled);
    case kCmdSelectObj:
    case kCmdSelectObjAlso: {
      const uint32_t result = PassToDocument(code, param, handled);
      if (const std::shared_ptr<CDCObj> object = ObjectOf(param)) {
        // A new selection: the editing that ended before it is not reported.
        end_edit_report_pending_ = false;
        ReportSelectedObject(object);
      }
      return result;
    }
    case kCmdClearSelection:
    case kCmdClearSelectionAlso: {
      const uint32_t result = PassToDocument(code, param, handled);
      controller_.ClearSelectionReport();
      end_edit_report_pending_ = false;
      return result;
    }
    case kCmdReportEndEdit:
      if (!end_edit_report_pending_) return kOk;
      end_edit_report_pending_ = false;
      return SendViewEvent(kEventEndEdit, 0, 0);
    case kCmdRedrawDropReport: {
      const uint32_t result = RedrawContent();
      controller_.ClearSelectionReport();
      return result;
    }
    case kCmdReportSelectionAgain:
      if (const std::shared_ptr<CDCObj> object = ObjectOf(param)) {
        controller_.ClearSelectionReport();
        ReportSelectedObject(object);
      }
      return kOk;
    default:  // kCmdDropSelectionReport
      controller_.ClearSelectionReport();
      return kOk;
  }
}

uint32_t CDCView::ToolSwitchCommand(uint32_t code, void* param, bool& handled) {
  switch (code) {
    case kCmdEditText: {
      uint32_t result = SelectTool(kPickerType);
      const std::shared_ptr<CDCObj> object = ObjectOf(param);
      const bool picker = current_tool_ != nullptr && current_tool_->ToolType() == kPickerType;
      if (picker && object != nullptr) result |= current_tool_->BeginTextEditing(object);
      return result;
    }
    case kCmdPickerAfterRightClick:
    case kCmdPickerAfterRightClickAlso:
      handled = true;
      return SelectTool(kPickerType);
    case kCmdPanByRightPress: {
      handled = true;
      const uint32_t result = SelectTool(kPanToolType);
      // Releasing the button then returns to the picker, even after a drag.
      auto* pan = dynamic_cast<CDCToolPan*>(current_tool_);
      if (pan == nullptr) return result | kFailed;
      pan->SetEnteredByRightPress(true);
      return result;
    }
    case kCmdSelectPicker: {
      const uint32_t result = SelectTool(kPickerType);
      const bool picker = current_tool_ != nullptr && current_tool_->ToolType() == kPickerType;
      return result | (picker ? kOk : kFailed);
    }
    default:  // kCmdStartConnector
      return StartConnector(param);
  }
}

uint32_t CDCView::StartConnector(void* param) {
  const auto* request = static_cast<const ConnectorStartRequest*>(param);
  const uint32_t result = SelectTool(kConnectorType);
  auto* line = dynamic_cast<CDCToolLine*>(current_tool_);
  if (line == nullptr || current_tool_->ToolType() != kConnectorType || request == nullptr) {
    return result | kFailed;
  }
  if (request->object == nullptr) return result;
  return result | PressAtConnectionPoint(*line, *request);
}

uint32_t CDCView::DrawingCommand(uint32_t code, void* param, bool& handled) {
  switch (code) {
    case kCmdClearFeedback: {
      const uint32_t result = PassToDocument(code, param, handled);
      return result | CAnnoTool::ClearFeedbackLayer(this);
    }
    case kCmdRedraw: {
      const uint32_t result = RedrawContent();
      return result | PassToDocument(code, param, handled);
    }
    case kCmdShowSelection:
      if (param == nullptr) return kOk;
      return RedrawContent() | ShowSelectionOnFeedback(ObjectOf(param));
    case kCmdRedrawWithEraserCursor: {
      uint32_t result = window_ != nullptr ? window_->SetToolCursor(kEraserCursorType) : kOk;
      result |= RedrawContent();
      return result | PassToDocument(code, param, handled);
    }
    case kCmdRedrawWithToolCursor: {
      handled = true;
      uint32_t result = kOk;
      if (window_ != nullptr && current_tool_ != nullptr) {
        result |= window_->SetToolCursor(current_tool_->ToolType());
      }
      result |= RedrawContent();
      return result | CommitDocument();
    }
    default:  // kCmdCommit
      return CommitDocument();
  }
}

uint32_t CDCView::ShowSelectionOnFeedback(const std::shared_ptr<CDCObj>& object) {
  if (object == nullptr) return kOk;
  CAnnoLayer* layer = FindLayer(feedback_layer_id_);
  if (layer == nullptr) return kFailed;
  uint32_t color = kClearColor;
  float alpha = kClearAlpha;
  if (document_ != nullptr) document_->GetPageBackground(&color, &alpha);
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  uint32_t result = context != nullptr ? context->ClearAndInvalidate(&color, alpha) : kFailed;
  ReportSelectedObject(object);
  result |= CommitDocument();
  return result | session.End();
}

// ---- Tool notifications -----------------------------------------------------------------------

uint32_t CDCView::OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  switch (code) {
    case kNoticeToolInput: {
      auto* record = reinterpret_cast<uint32_t*>(value);
      if (record == nullptr) return kFailed;
      record[0] = settings_.user_id;
      record[1] = document_ != nullptr ? document_->GetDocId() : kNoId;
      record[2] = kNoId;
      return kOk;
    }
    case kNoticeRefresh:
      return RedrawContent();
    case kNoticeEditing:
      if (window_ != nullptr) window_->SetFlagData(parameter != 0, reinterpret_cast<void*>(value));
      return kOk;
    case kNoticeSelectTool:
      return SelectToolAndClick(parameter, reinterpret_cast<const tagAnnoPoint*>(value));
    case kNoticeSavedTool:
      return SelectTool(saved_tool_type_);
    case kNoticeDrawingState:
      return SendViewEvent(kEventDrawingState, parameter, value);
    case kNoticePanBy: {
      const auto* delta = reinterpret_cast<const float*>(value);
      if (delta != nullptr) Pan(delta[0], delta[1]);
      return kOk;
    }
    case kNoticePointerPosition:
      return SendViewEvent(kEventPointerPosition, parameter, value);
    default:
      return kFailed;
  }
}

uint32_t CDCView::SelectToolAndClick(uint32_t tool_type, const tagAnnoPoint* point) {
  uint32_t result = SelectTool(tool_type);
  if (tool_type != kPickerType || point == nullptr) return result;
  // The picker takes over where the tool stopped: a click there, through the view's own input
  // path, so the point is mapped like any mouse input.
  const uint64_t packed = AnnoPackMessagePoint(point->x, point->y);
  for (const uint32_t message : {kAnnoInputLeftDown, kAnnoInputLeftUp}) {
    bool handled = false;
    result |= OnInputEvent({message, 0, packed}, handled);
  }
  return result;
}
