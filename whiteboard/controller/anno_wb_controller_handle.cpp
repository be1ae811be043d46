// The handle face the bundle is registered with: the canvas's place, the session's flags as the
// bundle reads them, saving, the host's notices, the users' indicators and the recent tools.
#include "engine/anno_log.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/app/dc_app_bridge_flag.h"
#include "whiteboard/controller/anno_wb_controller.h"

namespace {

// Answers the bundle's calls on the handle face in three ways: from the controller's own settings
// and recent tools, by asking the observer directly, or by posting a numbered event with two
// 64-bit words. Each operation first asserts the whiteboard thread, because settings_, observer_
// and recent_tools_ are used here without a lock. Output pointers are checked before anything is
// written, and a null one is logged and refused with 1.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// These numbers are shared with the observer that receives them, so a change here must be made
// there too. Words a and b hold either a plain value or an address.
enum HandleEvent : uint32_t {
  kEventDocumentAttr10 = 2,  // b = the text's address
  kEventSave = 24,           // a = the save type
  kEventQuerySave = 25,      // a = the save type, b = the value's address
  kEventForwardToHost = 26,  // a = the value
  kEventReceivePaused = 27,  // a = the flag
  kEventHostEvent786 = 29,
};

constexpr uint32_t kAnnoModeAnnotation1 = 1;
// The bit positions belong to different words: bit 5 is tested in third_word by kSessionFlag5 and
// in second_flags by kWordBModeFlag, so equal values don't mean the same flag.
constexpr uint32_t kSessionFlagBridgeOff = 1u << 0;
constexpr uint32_t kSessionFlag2 = 1u << 2;
constexpr uint32_t kSessionFlag5 = 1u << 5;
constexpr uint32_t kWordBModeFlag = 1u << 5;
constexpr uint32_t kWordAModeFlag = 1u << 7;

// Returns the failure code so that a caller can log and leave in one statement.
uint32_t RefuseMissing(const char* operation, const char* what) {
  ANNO_LOG_WARNING("[CAnnoWBController::%s] no %s", operation, what);
  return kFailed;
}

bool IsWhiteboard(const CAnnoAppSettings* settings) {
  return settings != nullptr && settings->mode == kAnnoModeWhiteboard;
}

// A session flag the bundle may read only in the whiteboard's mode.
uint32_t ReadWhiteboardFlag(const CAnnoAppSettings* settings, uint32_t bit, bool* flag,
                            const char* operation) {
  // Checked first because the flag is written in every other case. With bit 1u << 2, a third_word
  // of 0x24 gives true in the whiteboard's mode; any other mode, or no settings, gives false and
  // still 0.
  if (flag == nullptr) return RefuseMissing(operation, "flag");
  *flag = IsWhiteboard(settings) && (settings->third_word & bit) != 0;
  return kOk;
}

}  // namespace

uint32_t CAnnoWBController::GetCanvasInfo(tagAnnoRect* frame, CAnnoCanvasView** canvas_view) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (frame == nullptr || canvas_view == nullptr) {
    return RefuseMissing("GetCanvasInfo", "rectangle or canvas view");
  }
  // A missing observer gives 1 without a log line, unlike a null pointer.
  return observer_ != nullptr ? observer_->GetFrameAndCanvasView(frame, canvas_view) : kFailed;
}

uint32_t CAnnoWBController::SetDocumentAttr10(const std::wstring* text) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (text == nullptr) return RefuseMissing("SetDocumentAttr10", "text");
  // Passes the address of the bundle's string, not a copy, so the receiver may use it only until
  // this call returns.
  return PostEvent(kEventDocumentAttr10, 0, AnnoWBBridgeWord(text));
}

uint32_t CAnnoWBController::GetSessionFlag2(bool* flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return ReadWhiteboardFlag(settings_, kSessionFlag2, flag, "GetSessionFlag2");
}

uint32_t CAnnoWBController::GetModeFlag(bool* flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (flag == nullptr) return RefuseMissing("GetModeFlag", "flag");
  // The mode decides which word is read: second_flags bit 5 in mode 1, third_word bit 0 in the
  // whiteboard's mode, flags bit 7 otherwise. Missing settings count as false, not as a failure.
  if (settings_ == nullptr) {
    *flag = false;
  } else if (settings_->mode == kAnnoModeAnnotation1) {
    *flag = (settings_->second_flags & kWordBModeFlag) != 0;
  } else if (settings_->mode == kAnnoModeWhiteboard) {
    *flag = (settings_->third_word & kSessionFlagBridgeOff) != 0;
  } else {
    *flag = (settings_->flags & kWordAModeFlag) != 0;
  }
  return kOk;
}

uint32_t CAnnoWBController::SaveDocument(uint32_t save_type) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventSave, save_type);
}

// The view answers through the value's address while the call lasts.
uint32_t CAnnoWBController::QuerySave(uint32_t save_type, uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The address is that of this call's own parameter, which ends with the call, so the receiver
  // must not keep it.
  return PostEvent(kEventQuerySave, save_type, AnnoWBBridgeWord(&value));
}

// Needs neither settings nor observer, since the value comes from an application-wide function.
uint32_t CAnnoWBController::GetBridgeFlag(bool* flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (flag == nullptr) return RefuseMissing("GetBridgeFlag", "flag");
  *flag = DCAppBridgeFlag();
  return kOk;
}

uint32_t CAnnoWBController::NotifyHostEvent786() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventHostEvent786);
}

uint32_t CAnnoWBController::ForwardToHost(uint64_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostEvent(kEventForwardToHost, value);
}

uint32_t CAnnoWBController::SetReceivePaused(uint32_t flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The flag goes on as given, not reduced to 0 or 1.
  return PostEvent(kEventReceivePaused, flag);
}

uint32_t CAnnoWBController::GetSessionFlag5(bool* flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return ReadWhiteboardFlag(settings_, kSessionFlag5, flag, "GetSessionFlag5");
}

uint32_t CAnnoWBController::ShowIndicators(uint8_t flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Any non-zero byte counts as on, so 2 enables the indicators just as 1 does.
  return observer_ != nullptr ? observer_->SetIndicatorsEnabled(flag != 0) : kFailed;
}

uint32_t CAnnoWBController::GetShowIndicators(bool* flag) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (flag == nullptr) return RefuseMissing("GetShowIndicators", "flag");
  return observer_ != nullptr ? observer_->GetIndicatorsEnabled(flag) : kFailed;
}

void CAnnoWBController::GetRecentTools(std::vector<uint32_t>* tools) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // With no result to return, a null list leaves a warning as its one trace. Otherwise the
  // bundle's list is replaced, not extended, and receives a copy that later tool changes don't
  // touch.
  if (tools == nullptr) {
    RefuseMissing("GetRecentTools", "list");
    return;
  }
  *tools = recent_tools_;
}
