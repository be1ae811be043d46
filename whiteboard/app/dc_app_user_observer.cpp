// What the whiteboard application does with the SDK's reports about users: roster changes, the
// local user's record and privileges, push-activity and session requests, other users' viewports
// and cursors, and the service closing the connection.
#include <optional>
#include <set>

#include "whiteboard/app/dc_app.h"
#include "whiteboard/app/dc_app_host_call_scope.h"

namespace {

// Host event that reports the local user's record (its role).
constexpr uint32_t kHostEventOwnUser = 782;
// Reported through the status call when the service closed the local user's connection.
constexpr uint32_t kStatusConnectionClosed = 124007;

// The bridge users object's operations for roster changes and record updates.
// The bridge main object's operation that hears of a session that did not come about, and its
// codes: a reply that refused it, a request the service found no peer for.
constexpr uint64_t kSessionReplyFailed = 5;
constexpr uint64_t kSessionRequestFailed = 4;

// Push-activity kinds.
constexpr uint32_t kPushPointerInterval = 0;
constexpr uint32_t kPushViewport = 2;
// A viewport push value at or above this one asks the local user to stop leading.
constexpr uint32_t kPushStopLeading = 0xFFFFF;

// Session answer statuses that reach the bridge: 0 and 1 replies, 2 the service's answer to a
// request.
constexpr uint32_t kLastBridgedSessionStatus = 2;
constexpr uint32_t kSessionStatusRequest = 2;

}  // namespace

uint32_t CDCApp::CurrentLoadingKind() const {
  if (clock_ == nullptr) return 0;
  const auto* current = dynamic_cast<const CWbLoadingTransaction*>(clock_->Current());
  return current != nullptr ? current->Kind() : 0;
}

uint64_t CDCApp::CallBridgeUsers(uint32_t op, std::initializer_list<uint64_t> args) {
  if (view_ == nullptr) return 0;
  return AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kUsers), op, args);
}

uint64_t CDCApp::CallBridgeMain(uint32_t op, std::initializer_list<uint64_t> args) {
  if (view_ == nullptr) return 0;
  return AnnoWBBridgeCall(view_->Controller().BridgePart(AnnoWBBridgePart::kMain), op, args);
}

// ---- The roster ---------------------------------------------------------------------------------

void CDCApp::ForwardRosterChange(const std::vector<wbsdk::user::UserRecord>& users,
                                 uint32_t roster_index, bool added) {
  for (const wbsdk::user::UserRecord& user : users) {
    if (view_ == nullptr) return;  // a bridge call may have stopped the application
    if (user == nullptr) continue;
    // Until the local user is known the bridge cannot place anyone: the view keeps the index.
    if (!view_->HasLocalUser()) {
      std::set<uint32_t>& pending = view_->PendingUserIndices();
      if (added) {
        pending.insert(user->user_index);
      } else {
        pending.erase(user->user_index);
      }
      view_->SetLastRosterIndex(roster_index);
      continue;
    }
    CallBridgeUsers(added ? kWBUsersRosterAdded : kWBUsersRosterRemoved,
                    {user->user_index, roster_index});
  }
}

void CDCApp::OnRosterAdded(const std::vector<wbsdk::user::UserRecord>& users,
                           uint32_t roster_index) {
  ForwardRosterChange(users, roster_index, true);
}

void CDCApp::OnRosterRemoved(const std::vector<wbsdk::user::UserRecord>& users,
                             uint32_t roster_index) {
  ForwardRosterChange(users, roster_index, false);
}

void CDCApp::OnRosterUpdated(const std::vector<const wbsdk::user::UserInfo_s*>& users) {
  if (sdk_client_ == nullptr || sdk_client_->GetUserClient() == nullptr) return;
  for (const wbsdk::user::UserInfo_s* user : users) {
    if (view_ == nullptr) return;
    if (user != nullptr) CallBridgeUsers(kWBUsersUpdated, {user->user_index});
  }
}

// ---- The local user -----------------------------------------------------------------------------

void CDCApp::TakeOwnUser(const wbsdk::user::UserInfo_s& user) {
  own_user_.user_index = user.user_index;
  own_user_.user_name = user.user_name;
  own_user_.avatar = user.avatar;
  own_user_.user_id = user.user_id;
  own_user_.role = user.role;
  own_user_.email = user.email;
  own_user_.privilege_known = user.privilege_known;
  own_user_.privileges = user.privileges;
  own_user_.extra_3 = user.extra_3;
}

void CDCApp::OnMyInfoUpdated(const std::vector<const wbsdk::user::UserInfo_s*>& users) {
  if (sdk_client_ == nullptr) return;
  wbsdk::user::IWBUserClient* user_client = sdk_client_->GetUserClient();
  if (user_client == nullptr) return;
  const uint32_t my_index = user_client->GetMyUserIndex();
  for (const wbsdk::user::UserInfo_s* user : users) {
    if (user != nullptr && user->user_index == my_index) TakeOwnUser(*user);
  }
  if (clock_ == nullptr) return;
  // While a document loads the view waits for its pages; it takes the user when they are in.
  if (CurrentLoadingKind() == 0 && view_ != nullptr) view_->SetLocalUser(own_user_);
  Report(kHostEventOwnUser, own_user_.role, 0);
}

void CDCApp::OnDcsTokenChanged(const std::string& token) { dcs_token_ = token; }

void CDCApp::OnCloseConnection(const std::string& reason) {
  if (observer_ == nullptr || sending_stopped_) return;
  const CHostCallScope scope(host_call_depth_);
  observer_->OnAppCall4(kStatusConnectionClosed, reinterpret_cast<uint64_t>(reason.c_str()),
                        reason.size());
}

void CDCApp::OnMyPrivilege(const std::string& connection_id) {
  connection_id_ = connection_id;
  // Granted while a document loads: the first page is what is awaited next.
  if (CurrentLoadingKind() != 0) clock_->SetCurrent(new CWbPageIntegratingTransaction(this));
}

// ---- Activity, sessions and follow mode ---------------------------------------------------------

void CDCApp::OnRequestPushActivity(uint32_t kind, uint32_t value) {
  if (value == 0) return;
  if (kind == kPushPointerInterval) {
    settings_.pointer_interval_ms = value;
  } else if (kind == kPushViewport && view_ != nullptr) {
    view_->SetLeading(value < kPushStopLeading);
  }
}

void CDCApp::OnSessionChanged(const wbsdk::user::UserInfo_s* peer) {
  if (view_ != nullptr) view_->EnterFollowMode(peer);
}

void CDCApp::OnUserActivity(
    const google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserViewport>& viewports) {
  if (viewports.empty() || view_ == nullptr || view_->FollowState() != kDCFollowing) return;
  const std::optional<uint32_t> followed = view_->FollowedUserIndex();
  if (!followed.has_value()) return;
  // The followed user's latest viewport; a report without one leaves the view where it is (there
  // is no page 0 to show).
  const wbsdk::proto::WBUserViewport* latest = nullptr;
  for (const wbsdk::proto::WBUserViewport& message : viewports) {
    if (message.user_index() == *followed) latest = &message;
  }
  if (latest == nullptr) return;
  const float rect[4] = {latest->left(), latest->top(), latest->right(), latest->bottom()};
  view_->ShowPageRect(latest->page_id(), rect);
}

void CDCApp::OnUserCursors(const WbUserCursors& cursors) {
  if (view_ == nullptr || doc_ == nullptr) return;
  CWbIndicatorMgr* indicators = view_->IndicatorMgr();
  const uint64_t active_page = doc_->GetActivePageID();
  if (indicators == nullptr || active_page == kDCNoElementId) return;
  WbShowUserCursors(*indicators, active_page, cursors);
}

void CDCApp::OnReqSession(const std::vector<wbsdk::user::UserRecord>& users) {
  if (view_ != nullptr) view_->OnUsersAdded(users);
}

void CDCApp::OnActivityNotifyAction(const std::vector<uint32_t>& user_indexes) {
  if (view_ != nullptr) view_->OnUsersRemoved(user_indexes);
}

void CDCApp::OnReqSub(const std::vector<wbsdk::user::UserRecord>& users) {
  if (view_ != nullptr) view_->OnUsersChanged(users);
}

void CDCApp::OnReqSessionResp(uint32_t status, bool accepted) {
  if (accepted || status > kLastBridgedSessionStatus) return;
  CallBridgeMain(kWBMainNotice,
                 {status == kSessionStatusRequest ? kSessionRequestFailed : kSessionReplyFailed});
}
