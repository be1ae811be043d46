// What the view does with the events the whiteboard bundle's controller posts: document commands
// (undo, pages, clipboard, order), scale steps and the reset, tool choices and formats, saving,
// and the follow-session steps handed on to the application.
#include <string>

#include "engine/anno_log.h"
#include "platform/mac/anno_text_conversion.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kFailed = 1;

// Document commands the events run.
constexpr uint32_t kCmdUndo = 29;
constexpr uint32_t kCmdRedo = 30;
constexpr uint32_t kCmdAddPage = 38;
constexpr uint32_t kCmdRemovePage = 39;
constexpr uint32_t kCmdSwitchPage = 42;
constexpr uint32_t kCmdCopy = 57;
constexpr uint32_t kCmdDuplicate = 59;

// View events the controller events raise.
constexpr uint32_t kViewEventToolFormat = 29;
constexpr uint32_t kViewEventAsyncRequest = 30;
constexpr uint32_t kViewEventSavePath = 31;
constexpr uint32_t kViewEventReceivePaused = 33;
constexpr uint32_t kViewEventHostEvent786 = 38;
constexpr uint32_t kHostEvent786Word = 6;
// Controller events 30 to 34 (the follow-session steps) are view events 41 to 45.
constexpr uint32_t kFirstSessionEvent = 30;
constexpr uint32_t kLastSessionEvent = 34;
constexpr uint32_t kFirstSessionViewEvent = 41;

// Controller events that are one document command each, with nothing before or after.
struct CommandEvent {
  uint32_t event;
  uint32_t command;
};
constexpr CommandEvent kCommandEvents[] = {
    {13, 55},  // group
    {14, 56},  // ungroup
    {16, 58},  // paste
    {18, 60},  // delete
    {19, 61},  // bring forward
    {20, 62},  // send backward
    {21, 63},  // bring to front
    {22, 64},  // send to back
};

const CommandEvent* FindCommandEvent(uint32_t code) {
  for (const CommandEvent& entry : kCommandEvents) {
    if (entry.event == code) return &entry;
  }
  return nullptr;
}

void* Param(uint64_t word) { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }

}  // namespace

uint32_t CDCView::OnWBControllerEvent(uint32_t code, const AnnoWBControllerEvent& event) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (const CommandEvent* entry = FindCommandEvent(code)) {
    return RunCommand(entry->command, nullptr);
  }
  if (code >= kFirstSessionEvent && code <= kLastSessionEvent) {
    return SendViewEvent(kFirstSessionViewEvent + (code - kFirstSessionEvent), event.a, event.b);
  }
  switch (code) {
    case 0:
      return CommitSelectionFormat(static_cast<const std::shared_ptr<CDCObj>*>(Param(event.b)));
    case 1:
      return RedrawContent();
    case 2:
      return WriteDocumentTitle(static_cast<const std::wstring*>(Param(event.b)));
    case 3:
      return SelectTool(static_cast<uint32_t>(event.a));
    case 4: {
      const uint32_t result =
          SendViewEvent(kViewEventToolFormat, static_cast<uint32_t>(event.a), event.b);
      return result | controller_.ReportToolFormat(current_tool_);
    }
    case 5:
      return EndToolAndRunCommand(kCmdUndo, nullptr, false);
    case 6:
      return EndToolAndRunCommand(kCmdRedo, nullptr, false);
    case 7:
      return EndToolAndRunCommand(kCmdAddPage, nullptr, true);
    case 8:
      return EndToolAndRunCommand(kCmdRemovePage, Param(event.b), true);
    case 9:
      return EndToolAndRunCommand(kCmdSwitchPage, Param(event.b), true);
    case 10:
    case 11:
      StepScale(code == 10 ? 1 : 0);
      return 0;
    case 12:
      return ResetViewport();
    case 15:
    case 17:
      // The picker's text editing ends first, so that what was typed is copied too.
      if (current_tool_ != nullptr) current_tool_->EndTextEditing();
      return RunCommand(code == 15 ? kCmdCopy : kCmdDuplicate, nullptr);
    case 23:
      return SendViewEvent(kViewEventAsyncRequest, event.a, event.b);
    case 24:
      return SaveDocument(event.a);
    case 25:
      return event.b != 0 && file_saver_ == nullptr ? kFailed : 0;
    case 26:
      if (app_observer_ != nullptr) app_observer_->ViewObserverOp2(event.a, 0);
      return 0;
    case 27:
      if (app_observer_ == nullptr) return 0;
      return SendViewEvent(kViewEventReceivePaused, event.a, 0);
    case 29:
      return SendViewEvent(kViewEventHostEvent786, kHostEvent786Word, 0);
    default:
      return 0;  // 28 (the recent tools handed back) and codes the view does not know
  }
}

uint32_t CDCView::RunCommand(uint32_t command, void* param) {
  bool handled = false;
  const uint32_t result = OnCmd(command, param, handled);
  return handled ? result : result | kFailed;
}

uint32_t CDCView::EndToolAndRunCommand(uint32_t command, void* param, bool viewport_changed) {
  uint32_t result = EndToolEditing();
  result |= RunCommand(command, param);
  if (viewport_changed) result |= NotifyViewportChanged();
  return result;
}

uint32_t CDCView::CommitSelectionFormat(const std::shared_ptr<CDCObj>* selected) {
  if (selected == nullptr || *selected == nullptr) return 0;
  return CommitDocument();
}

uint32_t CDCView::WriteDocumentTitle(const std::wstring* title) {
  wbsdk::data::CWBDoc* data_doc = document_ != nullptr ? document_->DataDoc() : nullptr;
  if (data_doc == nullptr || title == nullptr) return kFailed;
  size_t replaced = 0;
  const std::string utf8 = Utf16UnitsToUtf8(*title, &replaced);
  if (replaced != 0) {
    ANNO_LOG_WARNING("[CDCView::WriteDocumentTitle] %zu units of the title were no text, "
                     "written as U+FFFD", replaced);
  }
  return data_doc->SetAttr10(utf8) != 0 ? kFailed : 0;
}

uint32_t CDCView::ResetViewport() {
  DCViewState reset = view_state_;
  reset.scale = 1.0f;
  reset.offset.x = 0;
  reset.offset.y = 0;
  uint32_t result = SetViewState(reset);
  result |= ApplyViewTransform();
  return result | NotifyViewportChanged();
}

uint32_t CDCView::SaveDocument(uint64_t kind) {
  if (kind > UINT32_MAX || !IsAnnoSaveKind(static_cast<uint32_t>(kind)) ||
      file_saver_ == nullptr || app_observer_ == nullptr) {
    return kFailed;
  }
  std::wstring path;  // the application writes the path the user chose
  uint32_t result = SendViewEvent(kViewEventSavePath, kind, AnnoWBBridgeWord(&path));
  result |= file_saver_->Save(static_cast<uint32_t>(kind), path, document_);
  return result;
}
