// The user client: the sending operations through the SDK client, the received user and control
// events, the roster and the subscription sets.
#include "wbsdk/src/user/wb_user_client.h"

#include <algorithm>

#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace wbsdk::user {
namespace {

constexpr int kLogError = 3;
constexpr int kLogWarning = 2;
constexpr int kLogInfo = 0;

constexpr uint32_t kSessionRequest = 2;   // session action: ask, or (from the service) established
constexpr uint32_t kSessionAnswerMax = 1;  // the asked user's answers are 0 and 1
constexpr uint32_t kSessionStatusReply = 0;
constexpr uint32_t kSessionConflict = 409;  // a reply that refuses because of another session
constexpr uint32_t kSubscribe = 0;
constexpr uint32_t kUnsubscribe = 1;

using proto::WBUserEvent;
using sync::ProtoFactory;

// Copies the roster fields only. privilege_known stays false and the privileges stay zero, because
// a roster entry carries no permissions; Privileges fills those in, and only for the local user's
// own record.
std::shared_ptr<UserInfo_s> RecordFromRoster(const proto::WBUserRoaster& roster) {
  auto user = std::make_shared<UserInfo_s>();
  user->user_index = roster.user_index();
  user->user_name = roster.user_name();
  user->avatar = roster.user_avatar();
  user->user_id = roster.user_id();
  user->role = roster.user_role();
  user->email = roster.user_email();
  user->extra_1 = static_cast<uint32_t>(roster.aux_enum_1());
  user->extra_2 = roster.aux_1();
  user->extra_3 = roster.aux_flags();
  return user;
}

bool Contains(const google::protobuf::RepeatedField<uint32_t>& values, uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

// The pointer may be null: sends then return kSendFailed and received messages are dropped before
// they are looked at.
void CWBUserClient::SetSDKClient(IWBUserClientOwner* owner) {
  WB_ASSERT_WHITEBOARD_THREAD();
  owner_ = owner;
}

// The new observer is not told what was stored earlier. A host that sets it late has to fetch the
// roster and the token through the getters.
uint32_t CWBUserClient::SetUserObserver(IWBUserObserver* observer) {
  WB_ASSERT_WHITEBOARD_THREAD();
  observer_ = observer;
  return kOk;
}

// Every outgoing message of this class passes through here. The builder runs only once the
// document id is known, so its lambda may rely on a valid id, and it can still stop the send by
// returning null. kOk means the envelope was handed to the outgoing buffer, not that the service
// has received it.
template <typename Builder>
uint32_t CWBUserClient::Send(const Builder& build) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (owner_ == nullptr) return kSendFailed;
  std::string doc_id;
  // Any non-zero code ends the send, so a missing registry and a document that is not open look
  // the same to the caller.
  if (owner_->GetLocalDocID(doc_id) != 0) return kSendFailed;
  std::unique_ptr<proto::WBMessage> message = build(doc_id);
  if (!message) return kSendFailed;
  return owner_->PushOutgoing(std::move(message)) ? kOk : kSendFailed;
}

// ---- Join, leave, rename ----

uint32_t CWBUserClient::Join(const UserInfo_s& me, const std::string& account_id,
                             uint32_t app_value) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The record is stored before the send and stays even if the send fails. The builder below reads
  // me_, as do later messages, so this line has to come first.
  me_ = me;
  // The sync side keeps its own notion of the local index. It is set here from the caller's value
  // and again in Privileges, once the service reports the index.
  sync::SetMyUserIndex(me_.user_index);
  return Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateUserJoin(doc_id, me_.user_index, me_.user_name, me_.role,
                                        me_.avatar, me_.user_id, me_.email, account_id,
                                        app_value, me_.extra_3);
  });
}

uint32_t CWBUserClient::Leave() {
  // The goodbye needs the index and user id from me_, and me_ itself is not reset below, so only
  // what the service reported is forgotten.
  const uint32_t result = Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateUserLeave(doc_id, me_.user_index, me_.user_id);
  });
  // What the service told about this document's users ends with leaving it, whether the
  // goodbye could be sent or not: a later join starts from what the service tells then.
  all_users_.reset();
  // The bound must go together with the roster: GetAllUsers and AddRoaster both take a maximum
  // with it, so an old value would inflate the counts of the next document.
  index_bound_ = 0;
  // Dropping the whole map also ends the session, since the session peer is kept as the set of
  // kSessionKind. References obtained from SubscriptionSet end here too.
  subscriptions_.clear();
  dcs_token_.clear();
  // With no connection id stored, RecvControlMsg ignores a close addressed to a single connection
  // until the next privilege message supplies one.
  connection_id_.clear();
  return result;
}

uint32_t CWBUserClient::UpdateUserName(const std::string& name) {
  return Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateUserUpdate(doc_id, me_.user_index, me_.user_id, name);
  });
}

// ---- Activity, subscriptions, sessions ----

uint32_t CWBUserClient::SendCursor(uint64_t page_id, uint32_t param, float x, float y) {
  return Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateUserCursor(doc_id, GetMyUserIndex(), me_.user_name, page_id, param,
                                          x, y);
  });
}

uint32_t CWBUserClient::SendViewport(uint64_t page_id, float left, float top, float right,
                                     float bottom) {
  return Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateUserViewport(doc_id, page_id, GetMyUserIndex(), me_.user_name,
                                            left, top, right, bottom);
  });
}

uint32_t CWBUserClient::SubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) {
  return ChangeSubscription(kind, users, kSubscribe);
}

uint32_t CWBUserClient::UnsubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) {
  return ChangeSubscription(kind, users, kUnsubscribe);
}

// Shared by both subscription calls. The whole list goes out in one message and the local set is
// changed afterwards, so a failed send leaves the set as it was.
uint32_t CWBUserClient::ChangeSubscription(int32_t kind, const std::vector<uint32_t>& users,
                                           uint32_t action) {
  // An empty list counts as success without a message, even when no SDK client is set.
  if (users.empty()) return kOk;
  const uint32_t result = Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateActivitySubscription(doc_id, GetMyUserIndex(),
                                                    static_cast<uint32_t>(kind), action, users);
  });
  if (result != kOk) return result;
  // The set follows the list only once the message is on its way; "every user" ends the walk.
  std::unordered_set<uint32_t>& set = SubscriptionSet(kind);
  for (uint32_t user : users) {
    if (user == kEveryUser) {
      // The marker replaces whatever the set held, including entries added earlier in this same
      // list. Subscribing {5, 1, 7} inserts 5, clears it, stores 1 and never reaches 7, which
      // leaves {1}; unsubscribing the same list leaves the set empty.
      set.clear();
      if (action == kSubscribe) set.insert(kEveryUser);
      break;
    }
    if (action == kUnsubscribe) {
      set.erase(user);
    } else if (set.size() < kMaxSubscribedUsers) {
      set.insert(user);
    } else {
      util::SdkLog(kLogError, "[CWBUserClient::SubscribeActivity] too many users; %u not kept.",
                   user);
    }
  }
  return kOk;
}

uint32_t CWBUserClient::RequestSession(uint32_t target) {
  return Send([&](const std::string& doc_id) {
    const uint32_t me = GetMyUserIndex();
    // The asking user is also the only member listed. No local session state changes here: the
    // peer is recorded when ReqSessionResp receives the established action.
    return ProtoFactory::CreateReqSession(doc_id, kSessionKind, me, target, {me},
                                          kSessionRequest);
  });
}

uint32_t CWBUserClient::RespondSession(const std::vector<uint32_t>& users, uint32_t answer) {
  // Checked before anything is built: an answer of 2 would carry the same action value as
  // kSessionRequest and read as a request instead of a reply.
  if (answer > kSessionAnswerMax) return kBadArgument;
  return Send([&](const std::string& doc_id) {
    const uint32_t me = GetMyUserIndex();
    // Here the local index fills both index arguments, and the users being answered travel in the
    // member list.
    return ProtoFactory::CreateReqSession(doc_id, kSessionKind, me, me, users, answer);
  });
}

uint32_t CWBUserClient::EndSession() {
  return Send([&](const std::string& doc_id) {
    const uint32_t me = GetMyUserIndex();
    return ProtoFactory::CreateReqEndSession(doc_id, kSessionKind, me, me);
  });
}

// Takes back the subscription to the current session peer. It needs exactly one peer in the
// session set and otherwise returns kWrongState without sending.
uint32_t CWBUserClient::UpdateActivitySubscription() {
  uint32_t peer = 0;
  if (!SessionPeer(peer)) return kWrongState;
  const uint32_t result = Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateActivitySubscription(doc_id, GetMyUserIndex(), kSessionKind,
                                                    kUnsubscribe, {peer});
  });
  // Cleared only after a successful send, so a failed call can be repeated with the same peer.
  if (result == kOk) SubscriptionSet(kSessionKind).clear();
  return result;
}

// ---- Queries ----

uint32_t CWBUserClient::GetDcsToken(std::string& token) const {
  // The caller's string is left untouched when no token has arrived yet.
  if (dcs_token_.empty()) return kNothingStored;
  token = dcs_token_;
  return kOk;
}

// Privileges may replace the index given to Join, so senders read it at the time of each message
// instead of keeping a copy.
uint32_t CWBUserClient::GetMyUserIndex() const { return me_.user_index; }

// Hands out the live map, not a copy: the holder sees later additions and removals until
// ClearUsers or Leave detaches it. Without a roster the pointer is null and the count is 0, still
// with kOk.
uint32_t CWBUserClient::GetAllUsers(std::shared_ptr<UserRoster>& roster, uint32_t& count) const {
  roster = all_users_;
  // The service's count may exceed the entries received so far. With 3 entries and a bound of 5
  // the result is 5; with 3 entries and a bound of 0 it is 3.
  count = all_users_ ? std::max(static_cast<uint32_t>(all_users_->size()), index_bound_) : 0;
  return kOk;
}

// Forgets the roster but, unlike Leave, keeps the subscriptions, the token and the connection id.
// A map already handed out by GetAllUsers lives on with its holder, and the next AddRoaster starts
// a new one.
uint32_t CWBUserClient::ClearUsers() {
  WB_ASSERT_WHITEBOARD_THREAD();
  all_users_.reset();
  index_bound_ = 0;
  return kOk;
}

uint32_t CWBUserClient::GetUserInfo(UserRecord& user, uint32_t index) const {
  // The local user is answered from me_ before the roster is consulted, so this works without a
  // roster and includes the privileges, which roster entries lack. The result is a snapshot that
  // later privilege messages do not change.
  if (index == me_.user_index) {
    user = std::make_shared<const UserInfo_s>(me_);
    return kOk;
  }
  // The two failures differ: kNothingStored means there is no roster at all, kNotFound that the
  // roster lacks this index.
  if (!all_users_) return kNothingStored;
  const auto found = all_users_->find(index);
  if (found == all_users_->end()) return kNotFound;
  user = found->second;
  return kOk;
}

std::vector<uint32_t> CWBUserClient::SubscribedUsers(int32_t kind) const {
  const auto found = subscriptions_.find(kind);
  if (found == subscriptions_.end()) return {};
  std::vector<uint32_t> users(found->second.begin(), found->second.end());
  // An unordered set has no fixed order, so sorting makes the result the same for equal sets.
  std::sort(users.begin(), users.end());
  return users;
}

UserRecord CWBUserClient::FindUser(uint32_t index) const {
  if (!all_users_) return nullptr;
  const auto found = all_users_->find(index);
  return found == all_users_->end() ? nullptr : found->second;
}

// Creates an empty set for a kind seen for the first time, so readers that must not add an entry
// use find on the map instead. Adding other kinds leaves the returned reference valid, as std::map
// does not move its elements.
std::unordered_set<uint32_t>& CWBUserClient::SubscriptionSet(int32_t kind) {
  auto [entry, created] = subscriptions_.try_emplace(kind);
  if (created) entry->second.max_load_factor(1.0f);
  return entry->second;
}

// The session state is the set of kSessionKind, and a session exists only when that set holds
// exactly one user. With none or several the call returns false and does not write to peer.
bool CWBUserClient::SessionPeer(uint32_t& peer) const {
  const auto found = subscriptions_.find(kSessionKind);
  if (found == subscriptions_.end() || found->second.size() != 1) return false;
  peer = *found->second.begin();
  return true;
}

// ---- Received user events ----

void CWBUserClient::RecvUserMsg(const proto::WBMessage& message) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (owner_ == nullptr || !message.has_user_event()) return;
  std::string local_doc_id;
  const uint32_t doc_result = owner_->GetLocalDocID(local_doc_id);
  // Having no document registry is passed over quietly, while any other failure to get the id is
  // logged.
  if (doc_result == IWBUserClientOwner::kNoRegistry) return;
  if (doc_result != 0) {
    util::SdkLog(kLogError, "[CWBUserClient::RecvUserMsg] doc id unavailable");
    return;
  }
  const WBUserEvent& event = message.user_event();
  // Events of another document stop here, so the handlers below can change the roster and the
  // session without checking the document again.
  if (event.doc_id() != local_doc_id) {
    util::SdkLog(kLogError,
                 "[CWBUserClient::RecvUserMsg] doc id does not match. Local doc is = "
                 "{E}%s{/E}, msg doc id = {E}%s{/E}",
                 local_doc_id.c_str(), event.doc_id().c_str());
    return;
  }
  switch (event.user_msg_case()) {
    // These three are what Join, Leave and UpdateUserName send, so they are expected to travel
    // only towards the service.
    case WBUserEvent::kUserJoin:
    case WBUserEvent::kUserLeave:
    case WBUserEvent::kUserUpdate:
      util::SdkLog(kLogError,
                   "[CWBUserClient::RecvUserMsg] Client should not receive this message");
      return;
    case WBUserEvent::kAddRoaster: return AddRoaster(event.add_roaster());
    case WBUserEvent::kRemoveRoaster: return RemoveRoaster(event.remove_roaster());
    case WBUserEvent::kUpdateRoaster: return UpdateRoaster(event.update_roaster());
    case WBUserEvent::kActivity: return Activity(event.activity());
    case WBUserEvent::kPrivileges: return Privileges(event.privileges());
    case WBUserEvent::kRequestPushActivity:
      if (observer_ == nullptr) return;
      // One message becomes three calls, with kind 0 for the cursor value, 1 for the selection and
      // 2 for the viewport.
      observer_->OnRequestPushActivity(0, event.request_push_activity().cursor());
      observer_->OnRequestPushActivity(1, event.request_push_activity().selection());
      observer_->OnRequestPushActivity(2, event.request_push_activity().viewport());
      return;
    case WBUserEvent::kReqSession: return ReqSession(event.req_session());
    case WBUserEvent::kReqSessionResp: return ReqSessionResp(event.req_session_resp());
    case WBUserEvent::kReqEndSession:
      // Only informs the host; the session set is changed by NotifyEndSession, not here.
      if (observer_ != nullptr && event.req_end_session().activity_type() == kSessionKind) {
        observer_->OnSessionChanged(nullptr);
      }
      return;
    case WBUserEvent::kNotifyEndSession: return NotifyEndSession(event.notify_end_session());
    case WBUserEvent::kReqSub: return ReqSub(event.req_sub());
    case WBUserEvent::kReqSubStatus: return ReqSubStatus(event.req_sub_status());
    // Listed so that this known type is passed over silently instead of being logged as unknown by
    // the default branch.
    case WBUserEvent::kActivitySummoners: return;
    case WBUserEvent::kActivityNotifyAction:
      return ActivityNotifyAction(event.activity_notify_action());
    case WBUserEvent::kSwitchSubscription: return SwitchSubscription(event.switch_subscription());
    default:
      util::SdkLog(kLogError, "[CWBUserClient::RecvUserMsg] Unknown user msg type");
      return;
  }
}

// Stores the users even when no observer is set, so the queries work regardless. The observer
// hears only of users that were new, with the bound already updated.
void CWBUserClient::AddRoaster(const proto::WBUserAddRoaster& added) {
  if (!all_users_) {
    util::SdkLog(kLogInfo, "[CWBUserClient::RecvUserMsg], all_users_ is nullptr.");
    all_users_ = std::make_shared<UserRoster>();
  }
  util::SdkLog(kLogInfo, "[CWBUserClient::RecvUserMsg] num of users to be added: %d",
               added.roasters_size());
  std::vector<UserRecord> added_users;
  for (const proto::WBUserRoaster& roster : added.roasters()) {
    // This also catches an index that appears twice within one message, because earlier entries
    // are already in the map.
    if (all_users_->count(roster.user_index()) != 0) {
      // The first report of an index stands; a repeat must not replace it silently.
      util::SdkLog(kLogWarning, "[CWBUserClient::RecvUserMsg] user index already exists: %d",
                   static_cast<int>(roster.user_index()));
      continue;
    }
    if (all_users_->size() >= kMaxRosterUsers) {
      util::SdkLog(kLogError, "[CWBUserClient::RecvUserMsg] roster full; user %u not added.",
                   roster.user_index());
      continue;
    }
    UserRecord user = RecordFromRoster(roster);
    all_users_->emplace(roster.user_index(), user);
    added_users.push_back(std::move(user));
  }
  // Additions can only raise the bound and removals only lower it. From a bound of 5, an add
  // message with count 3 leaves 5, and a remove message with count 4 then gives 4.
  index_bound_ = std::max(index_bound_, added.user_count());
  if (observer_ == nullptr) {
    util::SdkLog(kLogError, "[CWBUserClient::RecvUserMsg] User Observer is not set");
    return;
  }
  if (!added_users.empty()) observer_->OnRosterAdded(added_users, index_bound_);
}

void CWBUserClient::RemoveRoaster(const proto::WBUserRemoveRoaster& removed) {
  if (!all_users_) return;
  std::vector<UserRecord> removed_users;
  for (uint32_t index : removed.user_indices()) {
    const auto found = all_users_->find(index);
    if (found == all_users_->end()) continue;
    // The record is saved before the erase so that the observer can still read who left. Unknown
    // indices are skipped, so the reported list may be empty.
    removed_users.push_back(found->second);
    all_users_->erase(found);
  }
  index_bound_ = std::min(index_bound_, removed.user_count());
  if (observer_ != nullptr) observer_->OnRosterRemoved(removed_users, index_bound_);
}

// Applies role changes only. An entry counts when its mask names user_role and also user_index or
// user_id to identify the user; other fields named in the mask are ignored.
void CWBUserClient::UpdateRoaster(const proto::WBUserUpdateRoaster& updated) {
  if (!all_users_) return;
  std::vector<const UserInfo_s*> updated_users;
  for (const proto::WBUserRoaster& roster : updated.roasters()) {
    if (!roster.has_update_mask()) continue;
    const auto& paths = roster.update_mask().paths();
    const auto has = [&](const char* path) {
      return std::find(paths.begin(), paths.end(), path) != paths.end();
    };
    const bool by_index = has("user_index");
    if (!has("user_role") || !(by_index || has("user_id"))) continue;
    UserRoster::iterator entry = all_users_->end();
    // The index wins when the mask names both keys. The search by user id walks the map in index
    // order, so with equal ids the lowest index is taken.
    if (by_index) {
      entry = all_users_->find(roster.user_index());
    } else {
      entry = std::find_if(all_users_->begin(), all_users_->end(), [&](const auto& user) {
        return user.second->user_id == roster.user_id();
      });
    }
    if (entry == all_users_->end()) continue;
    // Records are shared as constants with whoever fetched them, so the change is made on a copy
    // that then replaces the map entry. Earlier holders keep seeing the old role.
    auto copy = std::make_shared<UserInfo_s>(*entry->second);
    copy->role = roster.user_role();
    entry->second = copy;
    updated_users.push_back(copy.get());
  }
  if (observer_ != nullptr) observer_->OnRosterUpdated(updated_users);
}

void CWBUserClient::Privileges(const proto::WBUserPrivileges& privileges) {
  // An empty token means no news and leaves the stored one in place; a repeated token is not
  // reported again.
  if (!privileges.dcs_token().empty() && privileges.dcs_token() != dcs_token_) {
    dcs_token_ = privileges.dcs_token();
    if (observer_ != nullptr) observer_->OnDcsTokenChanged(dcs_token_);
  }
  if (privileges.privileges_size() > 1) {
    util::SdkLog(kLogError,
                 "[CWBUserClient::RecvUserMsg] received multiple privileges...must receive my "
                 "own privilege.");
  }
  std::vector<const UserInfo_s*> updated;
  std::string connection_id;
  if (privileges.privileges_size() >= 1) {
    // Only the first entry is used, and it is taken as the local user's without comparing the
    // index. Further entries are merely logged above.
    const proto::WBUserPrivilege& own = privileges.privileges(0);
    me_.privilege_known = true;
    me_.privileges = {own.permission_1(), own.permission_2(), own.permission_3(),
                      own.permission_4(), own.permission_5(), own.permission_6(),
                      own.permission_7()};
    me_.role = own.user_role();
    me_.user_index = own.user_index();
    // The service's index replaces the one from Join, and the sync side has to follow at once so
    // that both keep using the same index.
    sync::SetMyUserIndex(own.user_index());
    connection_id_ = own.connection_id();
    connection_id = connection_id_;
    updated.push_back(&me_);
  }
  if (observer_ == nullptr) return;
  // Both calls are made even when the message carried only a token. The list and the connection id
  // passed are then empty, while the stored connection_id_ keeps its value.
  observer_->OnMyInfoUpdated(updated);
  observer_->OnMyPrivilege(connection_id);
}

void CWBUserClient::Activity(const proto::WBUserActivity& activity) {
  if (observer_ == nullptr) return;
  const auto cursor_set = subscriptions_.find(kCursorKind);
  // Cursors pass only while at least one cursor subscription is held, but they are not filtered by
  // user: one subscribed user lets the whole list through. Viewports are forwarded without looking
  // at any subscription.
  if (activity.cursors_size() > 0 && cursor_set != subscriptions_.end() &&
      !cursor_set->second.empty()) {
    observer_->OnUserCursors(activity.cursors());
  }
  if (activity.viewports_size() > 0) observer_->OnUserActivity(activity.viewports());
}

void CWBUserClient::ReqSession(const proto::WBUserReqSession& request) {
  if (observer_ == nullptr || request.activity_type() != kSessionKind ||
      request.target_index() != GetMyUserIndex()) {
    return;
  }
  std::vector<UserRecord> users;
  for (uint32_t index : request.member_indices()) {
    // Members missing from the roster are left out, so the host may receive fewer users than the
    // request names, or none.
    if (UserRecord user = FindUser(index)) users.push_back(std::move(user));
  }
  observer_->OnReqSession(users);
}

// Handles two actions: 0, a status reply to a session request, and 2, a session now established.
// Other values are ignored.
void CWBUserClient::ReqSessionResp(const proto::WBUserReqSessionResp& response) {
  if (observer_ == nullptr || response.activity_type() != kSessionKind) return;
  const uint32_t me = GetMyUserIndex();
  const uint32_t status = static_cast<uint32_t>(response.session_action());
  if (status == kSessionStatusReply) {
    if (response.target_index() == me) return;
    // Every status code except 409 counts as accepted, so a reply with code 0 is reported as true.
    observer_->OnReqSessionResp(kSessionStatusReply, response.status_code() != kSessionConflict);
    return;
  }
  if (status != kSessionRequest || !Contains(response.member_indices(), me)) return;
  std::unordered_set<uint32_t>& session = SubscriptionSet(kSessionKind);
  // The old peer is dropped before the new one is looked up, so when the new peer is unknown, or
  // is the local user, no session remains and the host is told so.
  session.clear();
  const UserRecord peer = response.target_index() != me ? FindUser(response.target_index())
                                                        : nullptr;
  if (!peer) {
    observer_->OnReqSessionResp(kSessionRequest, false);
    observer_->OnSessionChanged(nullptr);
    return;
  }
  observer_->OnReqSessionResp(kSessionRequest, true);
  observer_->OnSessionChanged(peer.get());
  session.insert(response.target_index());
}

void CWBUserClient::NotifyEndSession(const proto::WBUserNotifyEndSession& notify) {
  if (observer_ == nullptr || notify.activity_type() != kSessionKind) return;
  std::unordered_set<uint32_t>& session = SubscriptionSet(kSessionKind);
  // An end notice counts only when it names a user in the current session set, so a late notice
  // about an earlier peer does not end the present session.
  if (session.count(notify.target_index()) == 0) return;
  session.clear();
  observer_->OnSessionChanged(nullptr);
}

void CWBUserClient::ReqSub(const proto::WBUserReqSub& request) {
  if (observer_ == nullptr || request.activity_type() != kSessionKind) return;
  const uint32_t me = GetMyUserIndex();
  if (request.pusher_index() == me) return;
  // The request concerns this client when its targets list the local index or the marker for every
  // user. Targets {1} therefore reach every client that gets the message.
  if (!Contains(request.target_indices(), me) && !Contains(request.target_indices(), kEveryUser)) {
    return;
  }
  UserRecord requester = FindUser(request.pusher_index());
  if (!requester) return;
  observer_->OnReqSub({std::move(requester)});
}

void CWBUserClient::ReqSubStatus(const proto::WBUserReqSubStatus& request) {
  if (observer_ == nullptr || request.activity_type() != kSessionKind) return;
  uint32_t peer = 0;
  // Without a session the reply still goes out and carries 0 as the peer.
  if (!SessionPeer(peer)) peer = 0;
  Send([&](const std::string& doc_id) {
    return ProtoFactory::CreateRespSubStatus(doc_id,
                                             static_cast<uint32_t>(request.activity_type()),
                                             request.initiator_index(), peer);
  });
}

void CWBUserClient::ActivityNotifyAction(const proto::WBUserActivityNotifyAction& notify) {
  if (observer_ == nullptr || notify.activity_type() != kSessionKind || !all_users_) return;
  std::vector<UserRecord> users;
  for (const proto::WBUserRoaster& roster : notify.users()) {
    // These records come from the message itself, not from the roster, so users the roster does
    // not know are reported too. A roster must exist all the same, or the whole notice is ignored.
    users.push_back(RecordFromRoster(roster));
  }
  if (!users.empty()) observer_->OnReqSession(users);
  if (notify.user_indices_size() > 0) {
    observer_->OnActivityNotifyAction(
        std::vector<uint32_t>(notify.user_indices().begin(), notify.user_indices().end()));
  }
}

void CWBUserClient::SwitchSubscription(const proto::WBUserSwitchSubscription& request) {
  if (observer_ == nullptr || request.activity_type() != kSessionKind) return;
  // Only the host is told; the session set is not changed. The local shared pointer keeps the
  // record alive during the call even if the host clears the roster meanwhile.
  if (UserRecord peer = FindUser(request.target_index())) observer_->OnSessionChanged(peer.get());
}

// ---- Received control events ----

void CWBUserClient::RecvControlMsg(const proto::WBMessage& message) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (owner_ == nullptr || !message.has_control_event()) return;
  std::string local_doc_id;
  const uint32_t doc_result = owner_->GetLocalDocID(local_doc_id);
  if (doc_result == IWBUserClientOwner::kNoRegistry) return;
  if (doc_result != 0) {
    util::SdkLog(kLogError, "[CWBUserClient::RecvControlMsg] doc id unavailable");
    return;
  }
  if (!message.control_event().has_close_connection()) return;
  const proto::WBControlCloseConnection& close = message.control_event().close_connection();
  if (close.doc_id() != local_doc_id) {
    util::SdkLog(kLogError, "[CWBUserClient::RecvControlMsg] doc id does not match");
    return;
  }
  // Stays false for a message without a target, so such a message closes nothing.
  bool for_me = false;
  switch (close.disconnect_target_case()) {
    case proto::WBControlCloseConnection::kDisconnectUserId:
      if (close.disconnect_user_id() != me_.user_id) {
        util::SdkLog(kLogError,
                     "[CWBUserClient::RecvControlMsg] disconnect user_id doesn't match. ");
        return;
      }
      for_me = true;
      break;
    case proto::WBControlCloseConnection::kDisconnectAll: for_me = true; break;
    case proto::WBControlCloseConnection::kDisconnectConnId:
      // Addressed to one connection: ours only when it names the connection of our privilege.
      for_me = !connection_id_.empty() && close.disconnect_conn_id() == connection_id_;
      break;
    default: break;
  }
  if (for_me && observer_ != nullptr) observer_->OnCloseConnection(close.reason_desc());
}

std::unique_ptr<IWBUserClient> CreateUserClient() { return std::make_unique<CWBUserClient>(); }

}  // namespace wbsdk::user
