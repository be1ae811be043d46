// The user-level side of a whiteboard connection: announcing the local user (join, leave,
// rename), the roster of the other users as the service reports it, the own privileges and the
// service's token, connection control, live activity, subscriptions and the one-to-one session
// protocol. It sends through its SDK client and reports to the host through IWBUserObserver.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbsdk::user {

// One user, held shared as a constant record.
struct UserInfo_s {
  uint32_t user_index = 0;
  std::string user_name;
  std::string avatar;
  std::string user_id;
  uint32_t role = 0;
  std::string email;
  uint32_t extra_1 = 0;  // roster field 9
  uint64_t extra_2 = 0;  // roster field 5
  bool privilege_known = false;
  std::array<uint32_t, 7> privileges{};  // own record: privilege fields 1 to 7
  uint32_t extra_3 = 0;  // roster field 10
};

using UserRecord = std::shared_ptr<const UserInfo_s>;
using UserRoster = std::map<uint32_t, UserRecord>;

// What the host hears. Lists are copies made for the call; records and message lists stay valid
// only during the call.
class IWBUserObserver {
 public:
  virtual void OnRosterAdded(const std::vector<UserRecord>& users, uint32_t index_bound) = 0;
  virtual void OnRosterRemoved(const std::vector<UserRecord>& users, uint32_t index_bound) = 0;
  virtual void OnRosterUpdated(const std::vector<const UserInfo_s*>& users) = 0;
  virtual void OnMyInfoUpdated(const std::vector<const UserInfo_s*>& users) = 0;
  virtual void OnDcsTokenChanged(const std::string& token) = 0;
  virtual void OnCloseConnection(const std::string& reason) = 0;
  virtual void OnMyPrivilege(const std::string& connection_id) = 0;
  virtual void OnUserCursors(
      const google::protobuf::RepeatedPtrField<proto::WBUserCursor>& cursors) = 0;
  virtual void OnRequestPushActivity(uint32_t kind, uint32_t value) = 0;
  virtual void OnSessionChanged(const UserInfo_s* peer) = 0;
  virtual void OnUserActivity(
      const google::protobuf::RepeatedPtrField<proto::WBUserViewport>& viewports) = 0;
  virtual void OnReqSession(const std::vector<UserRecord>& users) = 0;
  virtual void OnActivityNotifyAction(const std::vector<uint32_t>& user_indexes) = 0;
  virtual void OnReqSub(const std::vector<UserRecord>& users) = 0;
  virtual void OnReqSessionResp(uint32_t status, bool accepted) = 0;

 protected:
  ~IWBUserObserver() = default;
};

// The user client's face of its SDK client: the local document and the sync client's outgoing
// buffer.
class IWBUserClientOwner {
 public:
  static constexpr uint32_t kNoRegistry = 2;

  virtual ~IWBUserClientOwner() = default;
  // 0 with the id of the first open document; kNoRegistry without a document registry; another
  // non-zero code when no document is open.
  virtual uint32_t GetLocalDocID(std::string& doc_id) = 0;
  // Hands an envelope to the sync client's outgoing buffer (which may fold it into the buffered
  // one); false without sync client, the envelope then being dropped.
  virtual bool PushOutgoing(std::unique_ptr<proto::WBMessage> message) = 0;
};

class IWBUserClient {
 public:
  // Results.
  static constexpr uint32_t kOk = 0;
  static constexpr uint32_t kSendFailed = 1;
  static constexpr uint32_t kNotFound = 3;
  static constexpr uint32_t kBadArgument = 4;
  static constexpr uint32_t kNothingStored = 6;
  static constexpr uint32_t kWrongState = 7;

  virtual ~IWBUserClient() = default;
  virtual void SetSDKClient(IWBUserClientOwner* owner) = 0;
  virtual void RecvUserMsg(const proto::WBMessage& message) = 0;
  virtual void RecvControlMsg(const proto::WBMessage& message) = 0;
  virtual uint32_t Join(const UserInfo_s& me, const std::string& account_id,
                        uint32_t app_value) = 0;
  virtual uint32_t Leave() = 0;
  virtual uint32_t UpdateUserName(const std::string& name) = 0;
  virtual uint32_t SendCursor(uint64_t page_id, uint32_t param, float x, float y) = 0;
  virtual uint32_t SubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) = 0;
  virtual uint32_t UnsubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) = 0;
  virtual uint32_t RequestSession(uint32_t target) = 0;
  virtual uint32_t UpdateActivitySubscription() = 0;
  virtual uint32_t RespondSession(const std::vector<uint32_t>& users, uint32_t answer) = 0;
  virtual uint32_t SendViewport(uint64_t page_id, float left, float top, float right,
                                float bottom) = 0;
  virtual uint32_t EndSession() = 0;
  virtual uint32_t GetDcsToken(std::string& token) const = 0;
  virtual uint32_t GetMyUserIndex() const = 0;
  virtual uint32_t GetAllUsers(std::shared_ptr<UserRoster>& roster, uint32_t& count) const = 0;
  virtual uint32_t ClearUsers() = 0;
  virtual uint32_t GetUserInfo(UserRecord& user, uint32_t index) const = 0;
  virtual uint32_t SetUserObserver(IWBUserObserver* observer) = 0;
};

class CWBUserClient final : public IWBUserClient {
 public:
  // Users a roster holds at most; entries beyond are refused with a log (a meeting has far
  // fewer, and a peer must not grow the table without end).
  static constexpr size_t kMaxRosterUsers = 10000;
  // Users one subscription set holds at most.
  static constexpr size_t kMaxSubscribedUsers = kMaxRosterUsers;
  // Activity kinds with a meaning: cursor and the session kind.
  static constexpr int32_t kCursorKind = 0;
  static constexpr int32_t kSessionKind = 2;
  // In a subscription list: every user.
  static constexpr uint32_t kEveryUser = 1;

  CWBUserClient() = default;
  CWBUserClient(const CWBUserClient&) = delete;
  CWBUserClient& operator=(const CWBUserClient&) = delete;

  void SetSDKClient(IWBUserClientOwner* owner) override;
  void RecvUserMsg(const proto::WBMessage& message) override;
  void RecvControlMsg(const proto::WBMessage& message) override;
  uint32_t Join(const UserInfo_s& me, const std::string& account_id,
                uint32_t app_value) override;
  uint32_t Leave() override;
  uint32_t UpdateUserName(const std::string& name) override;
  uint32_t SendCursor(uint64_t page_id, uint32_t param, float x, float y) override;
  uint32_t SubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) override;
  uint32_t UnsubscribeActivity(int32_t kind, const std::vector<uint32_t>& users) override;
  uint32_t RequestSession(uint32_t target) override;
  uint32_t UpdateActivitySubscription() override;
  uint32_t RespondSession(const std::vector<uint32_t>& users, uint32_t answer) override;
  uint32_t SendViewport(uint64_t page_id, float left, float top, float right,
                        float bottom) override;
  uint32_t EndSession() override;
  uint32_t GetDcsToken(std::string& token) const override;
  uint32_t GetMyUserIndex() const override;
  uint32_t GetAllUsers(std::shared_ptr<UserRoster>& roster, uint32_t& count) const override;
  uint32_t ClearUsers() override;
  uint32_t GetUserInfo(UserRecord& user, uint32_t index) const override;
  uint32_t SetUserObserver(IWBUserObserver* observer) override;

  // The users of an activity kind's subscription set (empty for a kind never touched).
  std::vector<uint32_t> SubscribedUsers(int32_t kind) const;

 private:
  // The send sequence: the local document id, the envelope the builder makes for it, the sync
  // client's buffer. 1 when any of them is missing.
  template <typename Builder>
  uint32_t Send(const Builder& build);

  uint32_t ChangeSubscription(int32_t kind, const std::vector<uint32_t>& users, uint32_t action);
  void AddRoaster(const proto::WBUserAddRoaster& added);
  void RemoveRoaster(const proto::WBUserRemoveRoaster& removed);
  void UpdateRoaster(const proto::WBUserUpdateRoaster& updated);
  void Privileges(const proto::WBUserPrivileges& privileges);
  void Activity(const proto::WBUserActivity& activity);
  void ReqSession(const proto::WBUserReqSession& request);
  void ReqSessionResp(const proto::WBUserReqSessionResp& response);
  void NotifyEndSession(const proto::WBUserNotifyEndSession& notify);
  void ReqSub(const proto::WBUserReqSub& request);
  void ReqSubStatus(const proto::WBUserReqSubStatus& request);
  void ActivityNotifyAction(const proto::WBUserActivityNotifyAction& notify);
  void SwitchSubscription(const proto::WBUserSwitchSubscription& request);

  // The roster entry of an index; null without roster or entry.
  UserRecord FindUser(uint32_t index) const;
  std::unordered_set<uint32_t>& SubscriptionSet(int32_t kind);
  bool SessionPeer(uint32_t& peer) const;

  IWBUserClientOwner* owner_ = nullptr;        // not owned; the SDK client outlives it
  IWBUserObserver* observer_ = nullptr;        // not owned; may be null
  UserInfo_s me_;
  std::string dcs_token_;
  std::string connection_id_;                  // of the own privilege
  uint32_t index_bound_ = 0;
  std::shared_ptr<UserRoster> all_users_;      // null until the first roster message
  std::map<int32_t, std::unordered_set<uint32_t>> subscriptions_;
};

std::unique_ptr<IWBUserClient> CreateUserClient();

}  // namespace wbsdk::user
