// The application's asynchronous host requests: how view event 30 makes one, how the host's answer
// (operation 70) finds and delivers it, what a request delivers when no answer came in time, the
// cached key answers, and the follow-mode steps of view events 42 to 45.
#include <cstring>
#include <string>
#include <vector>

#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "whiteboard/app/dc_app.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr uint32_t kLastKind = 11;
// RespondSession's answer of the steps of view events 44 and 45.
constexpr uint32_t kSessionAnswer = 0;
// The bridge users object's operations for a user request: no answer in time, the host's answer.

DCAsyncRequestItems CopyItems(const tagAnnoRequestItemList& list) {
  DCAsyncRequestItems items;
  if (list.items == nullptr) return items;
  items.reserve(list.count);
  for (uint64_t i = 0; i < list.count; ++i) {
    const tagAnnoRequestItem& item = list.items[i];
    items.push_back({DCAsyncText(item.text1), DCAsyncText(item.text2), DCAsyncText(item.text3),
                     item.value, DCAsyncText(item.text4)});
  }
  return items;
}

CWbAsyncRequestTransaction::ListBlock ListBlockOf(const void* record) {
  const auto& request = *static_cast<const tagAnnoListRequest*>(record);
  return {request.request_id, DCAsyncText(request.text), CopyItems(request.list)};
}

CWbAsyncRequestTransaction::TextBlock TextBlockOf(const void* record) {
  const auto& request = *static_cast<const tagAnnoTextRequest*>(record);
  return {request.request_id, DCAsyncText(request.text)};
}

bool MadeKind(uint32_t kind) { return kind >= 1 && kind <= kLastKind && kind != 7 && kind != 8; }

void WriteRequestId(void* record, uint32_t id) { std::memcpy(record, &id, sizeof(id)); }

bool IsListKind(uint32_t kind) {
  return kind == kDCAsyncListRequest || kind == kDCAsyncSecondListRequest ||
         kind == kDCAsyncThirdListRequest;
}

}  // namespace

std::string DCAsyncText(const tagAnnoText& text) {
  if (text.bytes == nullptr) return {};
  return std::string(text.bytes, text.length);
}

tagAnnoText DCHostText(const std::string& text) { return {text.data(), text.size(), 0}; }

std::vector<tagAnnoRequestItem> DCHostRequestItems(const DCAsyncRequestItems& items) {
  std::vector<tagAnnoRequestItem> host;
  host.reserve(items.size());
  for (const DCAsyncRequestItem& item : items) {
    host.push_back({DCHostText(item.text1), DCHostText(item.text2), DCHostText(item.text3),
                    item.value, DCHostText(item.text4)});
  }
  return host;
}

std::wstring DCAsyncWideText(const tagAnnoWideText& text) {
  if (text.chars == nullptr) return {};
  return std::wstring(text.chars, text.length);
}

// ---- The request transaction --------------------------------------------------------------------

CWbAsyncRequestTransaction::CWbAsyncRequestTransaction(CDCApp* owner, uint32_t timeout_ms)
    : CAnnoTransaction(timeout_ms), owner_(owner) {}

void CWbAsyncRequestTransaction::SetRequestData(uint32_t kind, const void* record) {
  if (record == nullptr) return;
  switch (kind) {
    case kDCAsyncListRequest: list_ = ListBlockOf(record); break;
    case kDCAsyncUserRequest: user_ = TextBlockOf(record); break;
    case kDCAsyncSecondListRequest: second_list_ = ListBlockOf(record); break;
    case kDCAsyncThirdListRequest: third_list_ = ListBlockOf(record); break;
    case kDCAsyncPairRequest: {
      const auto& request = *static_cast<const tagAnnoPairRequest*>(record);
      pair_ = {request.request_id, DCAsyncText(request.text), request.value_a, request.value_b};
      break;
    }
    case kDCAsyncTextListRequest: text_list_ = TextBlockOf(record); break;
    case kDCAsyncPlainRequest: {
      const auto& request = *static_cast<const tagAnnoWideTextRequest*>(record);
      wide_text_ = {request.request_id, DCAsyncText(request.text),
                    DCAsyncWideText(request.wide_text)};
      break;
    }
    default: return;
  }
  request_kind_ = kind;
}

void CWbAsyncRequestTransaction::SetKeyRequest(const tagAnnoKeyRequest* record) {
  if (record == nullptr) return;
  key_ = {record->request_id, DCAsyncText(record->key), DCAsyncText(record->text)};
  request_kind_ = kDCAsyncKeyRequest;
}

void CWbAsyncRequestTransaction::SetAllRostersRequest(const tagAnnoTextRequest* record) {
  if (record == nullptr) return;
  all_rosters_ = {record->request_id, DCAsyncText(record->text), {}};
  request_kind_ = kDCAsyncAllRostersRequest;
}

const CWbAsyncRequestTransaction::ListBlock& CWbAsyncRequestTransaction::List(
    uint32_t kind) const {
  if (kind == kDCAsyncSecondListRequest) return second_list_;
  if (kind == kDCAsyncThirdListRequest) return third_list_;
  return list_;
}

uint32_t CWbAsyncRequestTransaction::Execute() {
  const uint32_t kind = request_kind_;
  if (!MadeKind(kind)) return kOk;
  if (kind == kDCAsyncAllRostersRequest) {
    if (owner_ != nullptr) owner_->SetRosterRequested(false);
    return kOk;
  }
  CDCView* view = owner_ != nullptr ? owner_->View() : nullptr;
  if (view == nullptr) return kFailed;
  if (kind == kDCAsyncKeyRequest) {
    if (const std::wstring* cached = owner_->CachedAnswer(key_.key)) {
      view->ForwardAsyncResult(kOk, *cached, key_.key);
      return kOk;
    }
    tagAnnoKeyAnswer unanswered{};
    unanswered.head.status = kTimedOutCode;
    unanswered.key = {key_.key.data(), key_.key.size(), 0};
    owner_->StoreAnswer(unanswered);
    view->ForwardAsyncResult(kTimedOutCode, std::wstring(), key_.key);
    return kOk;
  }
  if (IsListKind(kind)) {
    view->ForwardAsyncResult(static_cast<DCAsyncRequestKind>(kind), kTimedOutCode, List(kind).list);
  } else if (kind == kDCAsyncUserRequest) {
    owner_->ForwardUserAnswer(kWBUsersRequestTimedOut, kTimedOutCode, tagAnnoUserAnswer{});
  } else if (kind == kDCAsyncPairRequest) {
    view->ForwardAsyncResult(kTimedOutCode, std::string(), pair_.value_a, pair_.value_b);
  } else if (kind == kDCAsyncTextListRequest) {
    view->ForwardAsyncResult(kTimedOutCode, text_list_.text, std::vector<std::string>());
  } else {
    view->ForwardAsyncResult(kTimedOutCode);
  }
  return kOk;
}

// ---- The follow-mode step -----------------------------------------------------------------------

CWbExitFollowModeTransaction::CWbExitFollowModeTransaction(CDCApp* owner, uint32_t mode)
    : CAnnoTransaction(0), owner_(owner), mode_(mode) {}

uint32_t CWbExitFollowModeTransaction::Execute() {
  if (mode_ != kStopFollowing && mode_ != kStopLeading) return kOk;
  wbsdk::CWBSDKClient* sdk = owner_ != nullptr ? owner_->SdkClient() : nullptr;
  wbsdk::user::IWBUserClient* users = sdk != nullptr ? sdk->GetUserClient() : nullptr;
  CDCView* view = owner_ != nullptr ? owner_->View() : nullptr;
  if (users == nullptr || view == nullptr) return kFailed;
  if (mode_ == kStopLeading) {
    users->EndSession();
    view->SetLeading(false);
  } else {
    users->UpdateActivitySubscription();
    view->EnterFollowMode(nullptr);
  }
  return kOk;
}

// ---- Making requests (view event 30) ------------------------------------------------------------

uint32_t CDCApp::MakeAsyncRequest(uint32_t kind, void* record) {
  if (!MadeKind(kind)) return kOk;
  if (clock_ == nullptr) return kFailed;
  if (kind == kDCAsyncKeyRequest) return MakeKeyRequest(static_cast<tagAnnoKeyRequest*>(record));
  const auto request = CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(
      new CWbAsyncRequestTransaction(this, CWbAsyncRequestTransaction::kTimeoutMs));
  if (kind == kDCAsyncAllRostersRequest) {
    request->SetAllRostersRequest(static_cast<const tagAnnoTextRequest*>(record));
  } else {
    request->SetRequestData(kind, record);
  }
  return StoreAsyncRequest(request, kind, record, true);
}

uint32_t CDCApp::MakeKeyRequest(tagAnnoKeyRequest* record) {
  if (record == nullptr) return kFailed;
  const std::string key = DCAsyncText(record->key);
  const bool cached = CachedAnswer(key) != nullptr;
  if (!cached && pending_answer_keys_.contains(key)) return kOk;
  // A cached key is answered from the cache at the next tick, without asking the host.
  const uint32_t timeout = cached ? 0 : CWbAsyncRequestTransaction::kTimeoutMs;
  const auto request = CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(
      new CWbAsyncRequestTransaction(this, timeout));
  request->SetKeyRequest(record);
  if (!cached) pending_answer_keys_.insert(key);
  return StoreAsyncRequest(request, kDCAsyncKeyRequest, record, !cached);
}

uint32_t CDCApp::StoreAsyncRequest(const CAnnoRefPtr<CWbAsyncRequestTransaction>& request,
                                   uint32_t kind, void* record, bool announce) {
  const uint32_t id = request_ids_.Take();
  AddPendingRequest(clock_.get(), id, request.Get());
  if (record == nullptr) return kFailed;
  WriteRequestId(record, id);
  if (!announce) return kOk;
  return Report(kHostEventAsyncRequest, kind, reinterpret_cast<uint64_t>(record));
}

// ---- Follow-mode steps (view events 42 to 45) ---------------------------------------------------

uint32_t CDCApp::StoreFollowModeStep(uint32_t mode) {
  if (clock_ == nullptr) return kFailed;
  const auto step = CAnnoRefPtr<CWbExitFollowModeTransaction>::AddRef(
      new CWbExitFollowModeTransaction(this, mode));
  AddPendingRequest(clock_.get(), request_ids_.Take(), step.Get());
  return kOk;
}

uint32_t CDCApp::RespondSession(const std::vector<uint32_t>& users) {
  wbsdk::user::IWBUserClient* user_client =
      sdk_client_ != nullptr ? sdk_client_->GetUserClient() : nullptr;
  if (user_client == nullptr) return kFailed;
  user_client->RespondSession(users, kSessionAnswer);
  return kOk;
}

uint32_t CDCApp::StopFollowingEvent() {
  return StoreFollowModeStep(CWbExitFollowModeTransaction::kStopFollowing);
}

uint32_t CDCApp::StopLeadingEvent() {
  return StoreFollowModeStep(CWbExitFollowModeTransaction::kStopLeading);
}

uint32_t CDCApp::RespondToUserEvent(uint64_t user_index) {
  if (StoreFollowModeStep(CWbExitFollowModeTransaction::kStopFollowing) != kOk) return kFailed;
  return RespondSession({static_cast<uint32_t>(user_index)});
}

uint32_t CDCApp::RespondWithFlagEvent() {
  if (StoreFollowModeStep(CWbExitFollowModeTransaction::kStopFollowing) != kOk) return kFailed;
  return RespondSession({});
}

// ---- Cached answers -----------------------------------------------------------------------------

void CDCApp::StoreAnswer(const tagAnnoKeyAnswer& answer) {
  const std::string key = DCAsyncText(answer.key);
  if (answer.head.status == kOk) cached_answers_.try_emplace(key, DCAsyncWideText(answer.value));
  pending_answer_keys_.erase(key);
}

const std::wstring* CDCApp::CachedAnswer(const std::string& key) const {
  const auto found = cached_answers_.find(key);
  return found != cached_answers_.end() ? &found->second : nullptr;
}

// ---- The host's answers (operation 70) ----------------------------------------------------------

uint32_t CDCApp::OnAsyncResponse(void* response) {
  if (view_ == nullptr || clock_ == nullptr) return kFailed;
  if (response == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::OnAsyncResponse] no answer record");
    return kFailed;
  }
  const auto& outer = *static_cast<const tagAnnoAsyncResponse*>(response);
  const uint32_t kind = outer.kind;
  if (!MadeKind(kind)) return kOk;
  if (outer.answer == nullptr) {
    ANNO_LOG_WARNING("[CDCApp::OnAsyncResponse] kind %u without its answer", kind);
    return kFailed;
  }
  // A late key answer still fills the cache.
  if (kind == kDCAsyncKeyRequest) StoreAnswer(*static_cast<const tagAnnoKeyAnswer*>(outer.answer));
  const uint32_t id = static_cast<const tagAnnoAnswerHead*>(outer.answer)->request_id;
  // This count keeps the request while the view and the bridge hear of it.
  const auto request =
      CAnnoRefPtr<CWbAsyncRequestTransaction>::AddRef(FindPendingRequest(clock_.get(), id));
  if (!request) return kOk;
  if (!MadeKind(request->RequestKind())) return kFailed;
  // An answer of another kind cannot be read against this request's parameters; the request
  // waits on for its own answer or its time-out.
  if (request->RequestKind() != kind) {
    ANNO_LOG_WARNING("[CDCApp::OnAsyncResponse] answer of kind %u to request %u of kind %u", kind,
                     id, request->RequestKind());
    return kFailed;
  }
  const uint32_t result = DeliverAnswer(kind, *request, outer.answer);
  RemovePendingRequest(clock_.get(), id);
  return result;
}

uint32_t CDCApp::DeliverAnswer(uint32_t kind, const CWbAsyncRequestTransaction& request,
                               const void* answer) {
  const uint32_t status = static_cast<const tagAnnoAnswerHead*>(answer)->status;
  if (kind == kDCAsyncAllRostersRequest) {
    const auto& data = *static_cast<const tagAnnoDataAnswer*>(answer);
    if (status == kOk && data.data != nullptr && data.size != 0 && sdk_client_ != nullptr) {
      sdk_client_->OnRecvWBMessage(channel_id_, data.data, data.size, AnnoMsClockNow());
    }
    // Cleared whatever the answer, so that a failed one does not bar every later request.
    roster_request_ = false;
    return kOk;
  }
  if (kind == kDCAsyncUserRequest) {
    ForwardUserAnswer(kWBUsersRequestAnswered, status, *static_cast<const tagAnnoUserAnswer*>(answer));
    return kOk;
  }
  if (view_ == nullptr) return kFailed;
  if (kind == kDCAsyncKeyRequest) {
    const auto& key_answer = *static_cast<const tagAnnoKeyAnswer*>(answer);
    view_->ForwardAsyncResult(status, DCAsyncWideText(key_answer.value),
                              DCAsyncText(key_answer.key));
  } else if (IsListKind(kind)) {
    view_->ForwardAsyncResult(static_cast<DCAsyncRequestKind>(kind), status,
                              request.List(kind).list);
  } else if (kind == kDCAsyncPairRequest) {
    const auto& pair = *static_cast<const tagAnnoPairAnswer*>(answer);
    view_->ForwardAsyncResult(status, DCAsyncText(pair.text), pair.value_a, pair.value_b);
  } else if (kind == kDCAsyncTextListRequest) {
    const auto& text = *static_cast<const tagAnnoTextAnswer*>(answer);
    view_->ForwardAsyncResult(status, request.TextList().text,
                              std::vector<std::string>{DCAsyncText(text.text)});
  } else {
    view_->ForwardAsyncResult(status);
  }
  return kOk;
}

// The bundle is handed a copy in the answer's own layout: the host's texts need not outlive its
// call, the copy lives through the bundle's.
void CDCApp::ForwardUserAnswer(uint32_t op, uint32_t code, const tagAnnoUserAnswer& user) {
  AnnoWBBridgeObject* users =
      view_ != nullptr ? view_->Controller().BridgePart(AnnoWBBridgePart::kUsers) : nullptr;
  if (users == nullptr) return;
  const std::string text1 = DCAsyncText(user.text1), text2 = DCAsyncText(user.text2),
                    text3 = DCAsyncText(user.text3);
  std::vector<std::string> list;
  if (user.list != nullptr) {
    for (uint64_t i = 0; i < user.list_count; ++i) list.push_back(DCAsyncText(user.list[i]));
  }
  std::vector<tagAnnoText> list_texts;
  for (const std::string& text : list) list_texts.push_back({text.data(), text.size(), 0});
  const tagAnnoUserAnswer copy{{user.head.request_id, code},
                               {text1.data(), text1.size(), 0},
                               {text2.data(), text2.size(), 0},
                               {text3.data(), text3.size(), 0},
                               user.value1,
                               user.value2,
                               list_texts.empty() ? nullptr : list_texts.data(),
                               list_texts.size()};
  AnnoWBBridgeCall(users, op, {code, AnnoWBBridgeWord(&copy)});
}
