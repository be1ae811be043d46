// The local view as its tools' owner: the commands it runs against the documents, the window or
// itself, the tools' notifications (tool input becomes a tool-input PDU), new objects with fresh
// ids, and the layers and name tags the tools ask for.
#include <iterator>
#include <memory>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_local_view_impl_p.h"
#include "anno/view/anno_pdu_classes.h"
#include "anno/view/anno_remote_view_impl.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"

using namespace anno_local_view;

namespace {

// Commands the view treats itself (the rest reach the documents).
enum ViewCommand : uint32_t {
  // The main-document-only commands (14, 15, 67 and 68) skip the viewer document, which a command
  // without a case of its own reaches first.
  kCmdBeginEditObj = 14,
  kCmdEndEditObj = 15,
  kCmdRemoveUserObj = 25,
  kCmdRemoveOthersObj = 26,
  kCmdRemoveAllObj = 27,
  kCmdRemoveAllObjByHost = 28,
  kCmdCapturePointer = 31,
  kCmdReleasePointer = 32,
  kCmdRightClick = 33,
  kCmdPickerFromRightClick = 34,
  kCmdCancelTool = 36,
  kCmdRedraw = 37,
  kCmdAddPage = 38,
  kCmdPrevPage = 40,
  kCmdNextPage = 41,
  kCmdSetCursorAndRedraw = 49,
  kCmdToolCursorAndRedraw = 50,
  kCmdSelectPicker = 51,
  kCmdMainDocument67 = 67,
  kCmdMainDocument68 = 68,
};

// The cursor command 49 shows.
constexpr uint32_t kRedrawCursor = 5;

// Notification codes of the tools.
enum ToolNotice : uint32_t {
  // These codes are case labels of one switch in OnNotify, so the shared constants and the local
  // literals must stay distinct.
  kNoticeToolInput = kAnnoNotifyToolInput,
  kNoticeRefresh = 1,
  kNoticeEditing = 3,
  kNoticeSelectTool = 4,
  kNoticePreviousTool = 5,
  kNoticeDrawingState = kAnnoNotifyDrawingState,
  kNoticePointerPosition = kAnnoNotifyPointerPosition,
};

// Layer numbers of GetLayer.
constexpr uint32_t kLayerNumberMain = 2;
constexpr uint32_t kLayerNumberFade = 3;
constexpr uint32_t kLayerNumberFeedback = kAnnoFeedbackLayer;

// Object kinds of the remote-pointer arrows.
constexpr uint32_t kArrowKind = 6;
// Both kinds leave CreateObj early for CreateArrow, which keeps one arrow per user instead of
// making a new object each time.
constexpr uint32_t kWindowArrowKind = 7;

// The tool-input info record: five words.
enum ToolInputInfo : size_t {
  // OnToolInput overwrites the first three words with the view's own ids; the last two pass
  // through as the tool set them.
  kInfoUserId = 0,
  kInfoDocId = 1,
  kInfoPageId = 2,
  kInfoFirstValue = 3,
  kInfoSecondValue = 4,
};

// An absent document counts as success here and leaves handled as it was, unlike the remove
// commands, which answer kFailed without a document.
uint32_t RunOnDocument(CAnnoDoc* doc, uint32_t command, uintptr_t parameter, uint8_t& handled) {
  return doc != nullptr ? doc->DoCommand(command, parameter, handled) : kOk;
}

}  // namespace

// ---- Commands -----------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnCmd(uint32_t command, void* parameter, bool& handled) {
  // The caller's mark goes in as 0 or 1 and comes back from whatever the command left, so a
  // command that does not touch it keeps the caller's value.
  uint8_t flag = handled ? 1 : 0;
  const uint32_t result = ExecuteCommand(command, reinterpret_cast<uintptr_t>(parameter), flag);
  handled = flag != 0;
  return result;
}

// The argument is only 32 bits wide, so a command that needs a pointer has to come through OnCmd,
// where the parameter keeps its full width.
uint32_t CAnnoLocalViewImpl::DoCommand(uint32_t code, uint32_t argument, uint8_t& flag) {
  return ExecuteCommand(code, argument, flag);
}

uint32_t CAnnoLocalViewImpl::ExecuteCommand(uint32_t command, uintptr_t parameter,
                                            uint8_t& handled) {
  // Without an observer no command runs at all, not even those that would report nothing, and
  // handled stays unchanged.
  if (observer == nullptr) return kFailed;
  switch (command) {
    case kCmdBeginEditObj:
    case kCmdEndEditObj:
    case kCmdMainDocument67:
    case kCmdMainDocument68:
      return RunOnDocument(document, command, parameter, handled);
    case kCmdRemoveUserObj:
    case kCmdRemoveOthersObj:
    case kCmdRemoveAllObj: {
      uint32_t result =
          document != nullptr ? document->DoCommand(command, parameter, handled) : kFailed;
      // The window becomes key even when the document failed. Results are OR-ed, so a failure in
      // either step survives the other's success.
      if (window != nullptr) result |= window->MakeKey();
      handled = 1;
      return result;
    }
    case kCmdRemoveAllObjByHost: {
      // The feedback layer is cleared whatever the document made of it.
      uint32_t result =
          document != nullptr ? document->DoCommand(command, parameter, handled) : kFailed;
      // Handled is left to the document here, while the three remove commands above set it
      // themselves.
      return result | CAnnoTool::ClearFeedbackLayer(this);
    }
    case kCmdCapturePointer:
    case kCmdReleasePointer:
      handled = 1;
      // Command 31 passes true and 32 passes false. Without a window there is nothing to capture,
      // yet the command still counts as handled.
      return window != nullptr ? window->SetCapture(command == kCmdCapturePointer) : kOk;
    case kCmdRightClick:
      handled = 1;
      // The right click asks for the picker only in the second annotation mode; in other modes it
      // reports tool type 0.
      return settings_.mode == kModeSecondAnnotation ? Report(kEventSelectTool, kToolPicker, 0)
                                                     : Report(kEventSelectTool, 0, 0);
    case kCmdPickerFromRightClick:
      handled = 1;
      return Report(kEventSelectTool, kToolPicker, 0);
    case kCmdCancelTool: {
      // With no current tool there is nothing to cancel: the answer is success and handled stays
      // as it came.
      if (current_tool == nullptr) return kOk;
      bool tool_handled = handled != 0;
      const uint32_t result =
          current_tool->HandleMouseEvent({kAnnoInputCancel, 0, 0}, tool_handled);
      handled = tool_handled ? 1 : 0;
      return result;
    }
    case kCmdRedraw:
      handled = 1;
      return Refresh();
    case kCmdSetCursorAndRedraw:
    case kCmdToolCursorAndRedraw: {
      uint32_t result = kOk;
      // Command 49 shows the fixed cursor 5, while command 50 uses the current tool's type as the
      // cursor number.
      const uint32_t cursor = command == kCmdSetCursorAndRedraw ? kRedrawCursor : GetToolType();
      if (window != nullptr) result |= window->SetToolCursor(cursor);
      handled = 1;
      return result | Refresh();
    }
    case kCmdSelectPicker: {
      const uint32_t result = Report(kEventSelectTool, kToolPicker, 0);
      // The tool type is read after the report, so success requires the observer to have switched
      // to the picker before Report returned.
      return GetToolType() == kToolPicker ? result : kFailed;
    }
    default: {
      // The viewer document keeps an attendee's own strokes until the presenter has them; the
      // main document sends them on.
      uint32_t result = RunOnDocument(viewer_document, command, parameter, handled);
      // The main document is asked even when the viewer document handled or failed the command.
      // Both share one mark, so the second sees what the first left in it.
      return result | RunOnDocument(document, command, parameter, handled);
    }
  }
}

uint32_t CAnnoLocalViewImpl::OnMenuButtonClick(uint32_t button, uint8_t& handled) {
  // The button number is an index: 0 gives command 38, 1 gives 40 and 2 gives 41. The command
  // numbers have a gap, so they cannot be computed by adding the index to 38.
  constexpr uint32_t kMenuCommands[] = {kCmdAddPage, kCmdPrevPage, kCmdNextPage};
  // An unknown button is ignored as a success, before any editing is ended.
  if (button >= std::size(kMenuCommands)) return kOk;
  // Editing ends before the command can change the page. A failure here does not stop the command
  // but stays in the result.
  const uint32_t result = EndToolEditing();
  return result | ExecuteCommand(kMenuCommands[button], 0, handled);
}

uint32_t CAnnoLocalViewImpl::OnMenuButtonClick(uint32_t button, bool* handled) {
  uint8_t acted = 0;
  const uint32_t result = OnMenuButtonClick(button, acted);
  // The caller's mark is only ever raised, never cleared, and the pointer may be null.
  if (handled != nullptr && acted != 0) *handled = true;
  return result;
}

// ---- Notifications ------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) {
  // The meaning of value depends on the code: for tool input it is the address of a notice, for
  // editing a data pointer, for a tool switch the address of a point.
  switch (code) {
    case kNoticeToolInput:
      return OnToolInput(reinterpret_cast<const tagAnnoToolInputNotice*>(value));
    case kNoticeRefresh:
      return Refresh();
    case kNoticeEditing:
      return window != nullptr ? window->SetFlagData(parameter != 0, reinterpret_cast<void*>(value))
                               : kOk;
    case kNoticeSelectTool:
      return OnToolSwitchNotice(parameter, value);
    case kNoticePreviousTool:
      return Report(kEventSelectTool, previous_tool_type_, 0);
    case kNoticeDrawingState:
      return Report(kEventDrawingState, parameter, value);
    case kNoticePointerPosition:
      return Report(kEventPointerPosition, parameter, value);
    default:
      return kFailed;
  }
}

uint32_t CAnnoLocalViewImpl::OnToolSwitchNotice(uint32_t tool_type, uintptr_t point) {
  // The switch is reported before the click is replayed, so an observer that switches at once has
  // the picker in place to receive it.
  uint32_t result = Report(kEventSelectTool, tool_type, 0);
  if (tool_type != kToolPicker) return result;
  // The picker takes over at the point where the tool stopped: a click there selects.
  const auto* xy = reinterpret_cast<const int32_t*>(point);
  // The point must be two consecutive 32-bit integers, x then y. If it is null, the switch has
  // already been reported and only the click is left out.
  if (xy == nullptr) return result | kFailed;
  const uint64_t packed = AnnoPackMessagePoint(xy[0], xy[1]);
  // The release follows even when the press failed, so the press is not left without its
  // counterpart.
  for (const uint32_t message : {kAnnoInputLeftDown, kAnnoInputLeftUp}) {
    bool handled = false;
    result |= OnInputEvent({message, 0, packed}, handled);
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::OnToolInput(const tagAnnoToolInputNotice* notice) {
  if (notice == nullptr || notice->info == nullptr) return kFailed;
  uint32_t* info = notice->info;
  CAnnoPage* page = document != nullptr ? document->CurrentPage() : nullptr;
  // The ids are written into the notice's own record before the later checks, so the tool finds
  // them there even when the input is then held back.
  info[kInfoUserId] = settings_.user_id;
  info[kInfoDocId] = document != nullptr ? document->GetDocId() : kAnnoDocNoDoc;
  info[kInfoPageId] = page != nullptr ? page->GetPageId() : kAnnoDocNoPage;
  if (notice->input == nullptr) return kFailed;
  const AnnoToolMessage& input = *notice->input;
  // The interval is an unsigned difference, so it survives a wrap of the counter: a last time of
  // 4294967290 and a now of 20 give 26, which is below 67, and a move is held back.
  const uint32_t now = AnnoMsClockNow();
  // Moves are sent on at most every 67 ms; presses and releases always.
  if (input.message == kAnnoMsgMouseMove && has_tool_input_time_ &&
      now - last_tool_input_time_ < kToolInputMoveIntervalMs) {
    return kOk;
  }
  if (remote_view == nullptr) return kFailed;
  QueueToolInputPdu(info, input);
  // The flag lets the very first move through, since no time value could stand for "none yet".
  // Presses and releases also restart the interval, so a move 30 ms after a press is held back.
  has_tool_input_time_ = true;
  last_tool_input_time_ = now;
  return kOk;
}

// Input that is not sent is dropped without a result, so OnToolInput still returns kOk and has
// restarted the interval.
void CAnnoLocalViewImpl::QueueToolInputPdu(const uint32_t* info, const AnnoToolMessage& input) {
  auto* remote = dynamic_cast<CAnnoRemoteViewImpl*>(remote_view);
  if (remote == nullptr) return;
  // The mode test is a comparison, so it relies on the order of the mode values: a mode numbered
  // above kModeSecondAnnotation does not send.
  const bool sends = settings_.sharer != 0 && settings_.mode <= kModeSecondAnnotation;
  // Input the presenter replays from another participant is not sent back out.
  if (!sends || remote->IsApplying()) return;
  auto pdu = std::make_unique<CAnnoPduToolInput>();
  // Sender and input must be set before Encode, which builds the PDU from them.
  pdu->SetSender(info[kInfoUserId]);
  pdu->SetInput({info[kInfoDocId], info[kInfoPageId], info[kInfoFirstValue], info[kInfoSecondValue],
                 input.message, input.wParam, input.lParam});
  // An encoding that would not fit a PDU is dropped; Encode has logged why.
  if (pdu->Encode() != kOk) return;
  pdu->SetOwner(remote);
  // Ownership of the PDU moves to the remote view's queue; it must not be used here afterwards.
  remote->QueueForSending(std::move(pdu));
}

// ---- Objects ------------------------------------------------------------------------------------

CAnnoRefPtr<CAnnoObj> CAnnoLocalViewImpl::CreateObj(uint32_t object_type) {
  if (document == nullptr) return nullptr;
  if (object_type == kArrowKind || object_type == kWindowArrowKind) return CreateArrow(object_type);
  CAnnoObjFactory& factory = document->ObjFactory();
  CAnnoRefPtr<CAnnoObj> object = factory.Create(static_cast<int32_t>(object_type));
  // The factory may make nothing for a kind; returning here means no id is drawn for it.
  if (!object) return nullptr;
  const uint32_t user_id = factory.LocalUserId();
  object->SetObjId(NextAnnoObjId(user_id));
  CAnnoPage* page = document->CurrentPage();
  // The object belongs to the page that is current now. Without a page it is still made, marked
  // kAnnoDocNoPage, whereas an arrow is refused.
  object->SetOwner(user_id, document->GetDocId(),
                   page != nullptr ? page->GetPageId() : kAnnoDocNoPage);
  object->SetFrameStyle(factory.Mode());
  return object;
}

// The caller must have checked document, which is used here without a test. A user who already has
// an arrow of kind 6 and asks for kind 7 gets the existing one back.
CAnnoRefPtr<CAnnoObj> CAnnoLocalViewImpl::CreateArrow(uint32_t object_type) {
  if (document->CurrentPage() == nullptr) return nullptr;
  CAnnoArrowFactory& arrows = document->ArrowFactory();
  const uint32_t user_id = arrows.LocalUserId();
  // Arrows are kept by user id, so without a real id there is no key to store one under.
  if (user_id == kAnnoUnsetUserId) return nullptr;
  // Every participant has one arrow per document, whichever kind is asked for.
  if (CAnnoObj* known = arrows.FindArrow(user_id)) return CAnnoRefPtr<CAnnoObj>::AddRef(known);
  const auto make_arrow = AnnoPduObjMakers().new_arrow;
  if (make_arrow == nullptr) return nullptr;
  CAnnoRefPtr<CAnnoObj> arrow = make_arrow(*document, object_type);
  if (!arrow) return nullptr;
  // Numbered like every other object, so that no id of a received arrow can equal it.
  arrow->SetObjId(NextAnnoObjId(user_id));
  // Registering the arrow is what lets the next call for this user find it instead of making a
  // second.
  arrows.SetArrow(user_id, arrow.Get());
  return arrow;
}

// ---- Layers and name tags -----------------------------------------------------------------------

CAnnoLayer* CAnnoLocalViewImpl::GetLayer(uint32_t layer_number, uint32_t layer_id) {
  if (compositor_ == nullptr) return nullptr;
  // The layer_id argument matters only for kLayerById; the numbers 2, 3 and the feedback number
  // map to the view's own layers.
  switch (layer_number) {
    case kLayerNumberMain:
      return ViewLayer(kMainLayer);
    case kLayerNumberFade:
      return ViewLayer(kFadeLayer);
    case kLayerNumberFeedback:
      return ViewLayer(kFeedbackLayer);
    case kLayerById:
      return compositor_->FindLayer(layer_id);
    default:
      return nullptr;
  }
}

CAnnoNameTag* CAnnoLocalViewImpl::GetNameTag(uint32_t user_id) {
  return name_tags != nullptr ? name_tags->GetNameTag(user_id) : nullptr;
}

// The result only tells how the report went; the name itself is not returned here.
uint32_t CAnnoLocalViewImpl::RequestUserName(uint32_t user_id) {
  return Report(kEventUserName, user_id, 0);
}
