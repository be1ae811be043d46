// The controller's user records as the bundle reads them (the local user, the roster, the
// followed user, the permission mask), the follow state with its colour pair, and the bundle's
// requests to the host, posted to the view as controller event 23.
#include <array>
#include <string>
#include <vector>

#include "engine/anno_log.h"
#include "whiteboard/controller/anno_wb_controller.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace {

// Answers the bundle from what the controller holds (local_user_, followed_user_, users_,
// follow_state_, settings_) and asks the observer for the rest. Requests run the other way: a
// function builds a record on its stack, and PostRequest sends the kind and the record's address.
// A null list, record or text is refused with a warning before the observer is asked, and a call
// that needs a missing observer gives kFailed. The follow colours are worked out only in
// SetFollowState, so the followed user has to be set before the state.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint32_t kEventHostRequest = 23;  // a = the request kind, b = the record's address
// The follow-session steps; a = the user index or the flag.
constexpr uint32_t kEventRequestSession = 30;
// This step and the next name no user: their argument is sent as 0.
constexpr uint32_t kEventStopFollowing = 31;
constexpr uint32_t kEventStopLeading = 32;
constexpr uint32_t kEventRespondToUser = 33;
constexpr uint32_t kEventRespondWithFlag = 34;

constexpr uint32_t kSessionFlagManage = 1u << 3;
constexpr uint32_t kSessionFlagManageAll = 1u << 4;
// Every permission bit except bit 2.
constexpr uint32_t kMaskManage = 0xFFFFFFFB;
constexpr uint32_t kMaskManageAll = 0xFFFFFFFF;

// The two shades of one follow colour, picked together by one index so that they always match.
struct FollowColours {
  uint32_t strong;
  uint32_t light;
};
// ARGB, by the name's colour index.
constexpr std::array<FollowColours, 5> kFollowColours = {{
    {0xFF66CC84, 0xFFB8E0B8},
    {0xFFFFBF39, 0xFFFFEB99},
    {0xFFA477FF, 0xFFCFB2FF},
    {0xFF2D8CFF, 0xFF99BEFF},
    {0xFFF46670, 0xFFF7A1A1},
}};

// The bytes are summed as signed values, whatever `char` is where this is built, so that the
// same name gets the same colour on every client.
uint32_t FollowColourIndex(const std::string& name) {
  // An empty name keeps index 0, which is also the pair used when there is no name to go by.
  uint32_t index = 0;
  for (const char c : name) {
    // The cast through a signed type extends the sign, so byte 0xE9 becomes 0xFFFFFFE9 on every
    // platform before it is added.
    const auto byte = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    // Taking the remainder at each byte keeps the index within the table. For "Bo", 66 gives 1,
    // then 1 + 111 = 112 gives 2, the third pair.
    index = (index + byte) % kFollowColours.size();
  }
  return index;
}

// The observer is used without a null check, so callers test it first. The record's type is lost
// in the bridge word, which leaves the kind as the receiver's only clue to its layout: each kind
// must go with its own record type.
uint32_t PostRequest(CAnnoWBControllerObserver* observer, uint32_t kind, const void* record) {
  return observer->OnWBControllerEvent(kEventHostRequest, {kind, AnnoWBBridgeWord(record)});
}

// A list request (kinds 2, 4 and 5): the document id and the bundle's items.
uint32_t PostListRequest(CAnnoWBControllerObserver* observer, const std::string& doc_id,
                         uint32_t kind, const DCAsyncRequestItems* items) {
  // A null list is logged and refused, while a missing observer fails without a log line.
  if (items == nullptr) {
    ANNO_LOG_WARNING("[CAnnoWBController::PostListRequest] kind %u without item list",
                     static_cast<unsigned>(kind));
    return kFailed;
  }
  if (observer == nullptr) return kFailed;
  // The bundle's list may change while the request is taken over: the record points into a copy.
  const DCAsyncRequestItems copy = *items;
  // The copy, this vector and the record depend on one another in that order, so they have to stay
  // in one scope until PostRequest returns.
  const std::vector<tagAnnoRequestItem> host = DCHostRequestItems(copy);
  // An empty list is sent as a null pointer with length 0, because data() of an empty vector need
  // not be null.
  const tagAnnoListRequest record{
      0, 0, DCHostText(doc_id), {host.empty() ? nullptr : host.data(), host.size()}};
  return PostRequest(observer, kind, &record);
}

uint32_t PostSessionStep(CAnnoWBControllerObserver* observer, uint32_t code, uint64_t a) {
  // The thread check sits here for all the follow-session steps, which is why those functions have
  // none of their own.
  WB_ASSERT_WHITEBOARD_THREAD();
  return observer != nullptr ? observer->OnWBControllerEvent(code, {a, 0}) : kFailed;
}

uint32_t RefuseMissing(const char* operation, const char* what) {
  ANNO_LOG_WARNING("[CAnnoWBController::%s] no %s", operation, what);
  return kFailed;
}

// The roster users other than the local user, appended in index order; those without a record
// are skipped.
void AppendOthers(const wbsdk::user::UserRoster& roster, uint32_t local_index,
                  std::vector<CDCUser>& list) {
  for (const auto& [index, record] : roster) {
    // The local user is recognised by the roster's key, not by the index inside the record.
    if (record == nullptr || index == local_index) continue;
    CDCUser user;
    // The fresh record starts with state 0, so a user added here can carry no state bit but bit 0.
    user.CopyFrom(*record);
    list.push_back(std::move(user));
  }
}

}  // namespace

// ---- Follow state ------------------------------------------------------------------------------

void CAnnoWBController::SetFollowState(uint32_t state) {
  // Stored before the bridge call, which passes this member's address, and kept even when there is
  // no users part to tell.
  follow_state_ = state;
  uint32_t index = 0;
  // The colour follows the leader's name: the local user's own when leading, the followed user's
  // when following. Both sides thus reach the same pair from the same name. Any other state, or a
  // missing user, falls back to index 0.
  if (state == kDCLeading && local_user_ != nullptr) {
    index = FollowColourIndex(local_user_->user_name);
  } else if (state == kDCFollowing && followed_user_ != nullptr) {
    index = FollowColourIndex(followed_user_->user_name);
  }
  AnnoWBBridgeObject* users = BridgePart(AnnoWBBridgePart::kUsers);
  if (users == nullptr) return;
  // The controller's own word: it stays valid for as long as the bundle may read it.
  const FollowColours colours = kFollowColours[index];
  // The state goes by address, the two colours by value.
  AnnoWBBridgeCall(users, kWBUsersFollowColours,
                   {AnnoWBBridgeWord(&follow_state_), colours.strong, colours.light});
}

void CAnnoWBController::SetFollowUser(const wbsdk::user::UserInfo_s* user) {
  if (user == nullptr) {
    followed_user_.reset();
    return;
  }
  // A new copy replaces the old one, so the caller's record may change or go away afterwards. No
  // colours are sent from here; they change with the next SetFollowState.
  followed_user_ = std::make_shared<const wbsdk::user::UserInfo_s>(*user);
}

// ---- The bundle's user questions --------------------------------------------------------------

uint32_t CAnnoWBController::GetUsers(std::vector<CDCUser>* list, uint32_t* value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (list == nullptr) return RefuseMissing("GetUsers", "list");
  if (local_user_ == nullptr) return kFailed;
  // The users are appended to whatever the list holds, unlike in GetMeAndOthers, which clears it.
  // The local user comes first and stays in the list even when a later step fails.
  list->push_back(*local_user_);
  if (observer_ == nullptr) return kFailed;
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  // The observer fills the shared pointer through its address, so the variable's type must be
  // exactly the one it writes.
  const uint32_t result =
      observer_->CheckRosterComplete(AnnoWBBridgeWord(&roster), AnnoWBBridgeWord(value));
  if (roster == nullptr) return kFailed;
  AppendOthers(*roster, local_user_->user_index, *list);
  // This is the observer's own answer, so a value other than 0 can come with a filled list.
  return result;
}

uint32_t CAnnoWBController::GetMeAndOthers(CDCUser* me, std::vector<CDCUser>* list,
                                           uint32_t* value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (me == nullptr || list == nullptr || value == nullptr) {
    return RefuseMissing("GetMeAndOthers", "record, list or value");
  }
  if (local_user_ == nullptr) return kFailed;
  // Read before me is written: the bundle may hand in the local user's own record.
  const uint32_t local_index = local_user_->user_index;
  *me = *local_user_;
  // The outputs are set before the observer is asked: without one, the caller gets kFailed but
  // also its own record, an empty list and the value 1.
  list->clear();
  *value = 1;
  if (observer_ == nullptr) return kFailed;
  std::shared_ptr<wbsdk::user::UserRoster> roster;
  // The answer is dropped here, unlike in GetUsers: kOk from this function says only that a roster
  // came back.
  observer_->CheckRosterComplete(AnnoWBBridgeWord(&roster), AnnoWBBridgeWord(value));
  if (roster == nullptr) return kFailed;
  AppendOthers(*roster, local_index, *list);
  return kOk;
}

uint32_t CAnnoWBController::GetUserInfo(uint32_t user_index, CDCUser* user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (user == nullptr) return RefuseMissing("GetUserInfo", "record");
  // The local user is answered without the observer, and the whole record is assigned, state word
  // included.
  if (local_user_ != nullptr && local_user_->user_index == user_index) {
    *user = *local_user_;
    return kOk;
  }
  if (observer_ == nullptr) return kFailed;
  wbsdk::user::UserRecord record;
  const uint32_t result = observer_->GetUserInfo(user_index, AnnoWBBridgeWord(&record));
  if (record == nullptr) return kFailed;
  // CopyFrom leaves the caller's state word as it was apart from possibly adding bit 0, so a
  // reused record keeps its earlier bits. When no record came back, the caller's is not touched.
  user->CopyFrom(*record);
  return result;
}

uint32_t CAnnoWBController::GetMyUserInfo(CDCUser* user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (user == nullptr) return RefuseMissing("GetMyUserInfo", "record");
  if (local_user_ == nullptr) return kFailed;
  *user = *local_user_;
  return kOk;
}

uint32_t CAnnoWBController::GetFollowState(uint32_t* state) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (state == nullptr) return RefuseMissing("GetFollowState", "state");
  *state = follow_state_;
  return kOk;
}

uint32_t CAnnoWBController::GetFollowedUser(CDCUser* user) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (user == nullptr) return RefuseMissing("GetFollowedUser", "record");
  if (followed_user_ == nullptr) return kFailed;
  // As in GetUserInfo, the caller's state word survives this copy.
  user->CopyFrom(*followed_user_);
  return kOk;
}

uint32_t CAnnoWBController::GetUserList(std::vector<CDCUser>* list) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (list == nullptr) return RefuseMissing("GetUserList", "list");
  // The bundle may pass the controller's own list, in which case there is nothing to copy.
  if (list != &users_) *list = users_;
  return kOk;
}

uint32_t CAnnoWBController::GetPermissionMask(uint32_t* mask) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (mask == nullptr) return RefuseMissing("GetPermissionMask", "mask");
  if (observer_ == nullptr) return kFailed;
  // Here and at the next test kOk is returned with the mask unwritten, so the caller has to set a
  // starting value itself.
  if (settings_ == nullptr || settings_->mode != kAnnoModeWhiteboard) return kOk;
  const uint32_t flags = settings_->third_word;
  // The first flag decides whether a mask is written, the second only which one. Flags 0x08 give
  // 0xFFFFFFFB and 0x18 give 0xFFFFFFFF, but 0x10 alone leaves the mask as it was.
  if ((flags & kSessionFlagManage) == 0) return kOk;
  *mask = (flags & kSessionFlagManageAll) != 0 ? kMaskManageAll : kMaskManage;
  return kOk;
}

// ---- Passed on to the observer --------------------------------------------------------------

uint32_t CAnnoWBController::PostHostEvent781(uint32_t value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return observer_ != nullptr ? observer_->Report781(value, 0) : kFailed;
}

uint32_t CAnnoWBController::ForwardReserved(uint64_t a, uint64_t b) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return observer_ != nullptr ? observer_->AppOperation6(a, b) : kFailed;
}

uint32_t CAnnoWBController::PostHostEvent783() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return observer_ != nullptr ? observer_->Report783(0, 0) : kFailed;
}

uint32_t CAnnoWBController::GetCachedAnswer(const std::string* key, std::wstring* answer) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (key == nullptr || answer == nullptr) return RefuseMissing("GetCachedAnswer", "key or answer");
  if (observer_ == nullptr) return kFailed;
  // Both strings cross as bare addresses and the answer is written in place, so the types declared
  // here must match those the observer expects.
  return observer_->GetCachedAnswer(AnnoWBBridgeWord(key), AnnoWBBridgeWord(answer));
}

uint32_t CAnnoWBController::GetDocFlag62(bool* value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (value == nullptr) return RefuseMissing("GetDocFlag62", "value");
  return observer_ != nullptr ? observer_->GetDocAttr62(value) : kFailed;
}

// ---- Follow-session steps -----------------------------------------------------------------------

uint32_t CAnnoWBController::RequestSession(uint32_t user_index) {
  return PostSessionStep(observer_, kEventRequestSession, user_index);
}

uint32_t CAnnoWBController::StopFollowing() {
  return PostSessionStep(observer_, kEventStopFollowing, 0);
}

uint32_t CAnnoWBController::StopLeading() {
  return PostSessionStep(observer_, kEventStopLeading, 0);
}

uint32_t CAnnoWBController::RespondToUser(uint32_t user_index) {
  return PostSessionStep(observer_, kEventRespondToUser, user_index);
}

uint32_t CAnnoWBController::RespondWithFlag(uint8_t flag) {
  return PostSessionStep(observer_, kEventRespondWithFlag, flag);
}

// ---- Host requests ------------------------------------------------------------------------------
// Each record lives in the caller's frame for the call; the application copies what it keeps.

uint32_t CAnnoWBController::Request1(const std::string* key, const std::string* text) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (key == nullptr || text == nullptr) return RefuseMissing("Request1", "key or text");
  if (observer_ == nullptr) return kFailed;
  // This request carries the caller's key and text and no document id, unlike the list requests.
  const tagAnnoKeyRequest record{0, 0, DCHostText(*key), DCHostText(*text)};
  return PostRequest(observer_, kDCAsyncKeyRequest, &record);
}

uint32_t CAnnoWBController::Request2(const DCAsyncRequestItems* items) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostListRequest(observer_, doc_id_, kDCAsyncListRequest, items);
}

uint32_t CAnnoWBController::Request3() {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (observer_ == nullptr) return kFailed;
  // The document id is the whole content of this request.
  const tagAnnoTextRequest record{0, 0, DCHostText(doc_id_)};
  return PostRequest(observer_, kDCAsyncUserRequest, &record);
}

uint32_t CAnnoWBController::Request4(const DCAsyncRequestItems* items) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostListRequest(observer_, doc_id_, kDCAsyncSecondListRequest, items);
}

uint32_t CAnnoWBController::Request5(const DCAsyncRequestItems* items) {
  WB_ASSERT_WHITEBOARD_THREAD();
  return PostListRequest(observer_, doc_id_, kDCAsyncThirdListRequest, items);
}

uint32_t CAnnoWBController::Request6(uint32_t value_a, uint32_t value_b) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (observer_ == nullptr) return kFailed;
  const tagAnnoPairRequest record{0, 0, DCHostText(doc_id_), value_a, value_b};
  return PostRequest(observer_, kDCAsyncPairRequest, &record);
}

uint32_t CAnnoWBController::Request9(const std::string* text) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (text == nullptr) return RefuseMissing("Request9", "text");
  if (observer_ == nullptr) return kFailed;
  // The same record type as in Request3, but holding the caller's text; the kind tells the two
  // apart.
  const tagAnnoTextRequest record{0, 0, DCHostText(*text)};
  return PostRequest(observer_, kDCAsyncTextListRequest, &record);
}

uint32_t CAnnoWBController::Request10(const std::wstring* text) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (text == nullptr) return RefuseMissing("Request10", "text");
  if (observer_ == nullptr) return kFailed;
  // The record points straight at the caller's characters and gives their count, so the string
  // must not change until the call returns.
  const tagAnnoWideTextRequest record{
      0, 0, DCHostText(doc_id_), {text->data(), text->size(), 0}};
  return PostRequest(observer_, kDCAsyncPlainRequest, &record);
}
