// The user client: what it sends through its SDK client (a recording fake) and what it tells
// its observer (a recording fake) for each received user and control event.
#include "wbsdk/src/user/wb_user_client.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "port/test/port_test.h"
#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace wbsdk::user {
namespace {

using proto::WBMessage;
using proto::WBUserEvent;

// Stands in for the SDK client. The two fields doc_result and accepts choose which of the client's
// two requests fails, so a test can make sending fail at either step.
class RecordingOwner : public IWBUserClientOwner {
 public:
  uint32_t GetLocalDocID(std::string& doc_id) override {
    // On failure the caller's string stays as it was, so the result has to be checked before
    // doc_id is used.
    if (doc_result == 0) doc_id = doc;
    return doc_result;
  }
  bool PushOutgoing(std::unique_ptr<WBMessage> message) override {
    // The message was taken by value, so a refused one is destroyed here and leaves no trace in
    // sent.
    if (!accepts) return false;
    sent.push_back(std::move(message));
    return true;
  }
  // Needs at least one sent message, since back() on an empty vector is undefined. The vector
  // holds pointers, so a returned reference survives later sends and ends only when its message is
  // destroyed, as in JoinAs.
  const WBUserEvent& Last() const { return sent.back()->user_event(); }

  std::string doc = "doc-1";
  uint32_t doc_result = 0;
  bool accepts = true;
  std::vector<std::unique_ptr<WBMessage>> sent;
};

// Each call as one line, with what it carried.
class RecordingObserver : public IWBUserObserver {
 public:
  // Every index brings its own leading space, so an empty list adds nothing and the line reads
  // "removed bound 7".
  static std::string Indexes(const std::vector<UserRecord>& users) {
    std::string text;
    for (const auto& user : users) text += " " + std::to_string(user->user_index);
    return text;
  }
  // This overload also writes the role, because updates are about roles: user 5 with role 9
  // becomes " 5/r9".
  static std::string Indexes(const std::vector<const UserInfo_s*>& users) {
    std::string text;
    for (const auto* user : users) {
      text += " " + std::to_string(user->user_index) + "/r" + std::to_string(user->role);
    }
    return text;
  }
  void OnRosterAdded(const std::vector<UserRecord>& users, uint32_t bound) override {
    calls.push_back("added" + Indexes(users) + " bound " + std::to_string(bound));
  }
  void OnRosterRemoved(const std::vector<UserRecord>& users, uint32_t bound) override {
    calls.push_back("removed" + Indexes(users) + " bound " + std::to_string(bound));
  }
  void OnRosterUpdated(const std::vector<const UserInfo_s*>& users) override {
    calls.push_back("updated" + Indexes(users));
  }
  void OnMyInfoUpdated(const std::vector<const UserInfo_s*>& users) override {
    calls.push_back("my info" + Indexes(users));
  }
  void OnDcsTokenChanged(const std::string& token) override { calls.push_back("token " + token); }
  void OnCloseConnection(const std::string& reason) override { calls.push_back("close " + reason); }
  void OnMyPrivilege(const std::string& connection) override {
    // The quotes make an empty connection id visible as privilege ''.
    calls.push_back("privilege '" + connection + "'");
  }
  void OnUserCursors(const google::protobuf::RepeatedPtrField<proto::WBUserCursor>& c) override {
    calls.push_back("cursors " + std::to_string(c.size()));
  }
  void OnRequestPushActivity(uint32_t kind, uint32_t value) override {
    calls.push_back("push " + std::to_string(kind) + "=" + std::to_string(value));
  }
  void OnSessionChanged(const UserInfo_s* peer) override {
    // A null peer means that no session is left and is written as "none".
    calls.push_back("session " + (peer ? std::to_string(peer->user_index) : std::string("none")));
  }
  void OnUserActivity(const google::protobuf::RepeatedPtrField<proto::WBUserViewport>& v) override {
    calls.push_back("viewports " + std::to_string(v.size()));
  }
  void OnReqSession(const std::vector<UserRecord>& users) override {
    calls.push_back("req session" + Indexes(users));
  }
  void OnActivityNotifyAction(const std::vector<uint32_t>& indexes) override {
    std::string text = "notify action";
    for (uint32_t index : indexes) text += " " + std::to_string(index);
    calls.push_back(text);
  }
  void OnReqSub(const std::vector<UserRecord>& users) override {
    calls.push_back("req sub" + Indexes(users));
  }
  void OnReqSessionResp(uint32_t status, bool accepted) override {
    calls.push_back("resp " + std::to_string(status) + (accepted ? " yes" : " no"));
  }
  // All callbacks share one list, so a comparison checks their order across kinds as well as their
  // content.
  std::vector<std::string> calls;
};

class UserClientTest : public ::testing::Test {
 protected:
  // Both pointers refer to members of this fixture. Tests that need a client without an owner
  // create their own.
  UserClientTest() {
    context_.SetLogger(&logger_);
    client_.SetSDKClient(&owner_);
    client_.SetUserObserver(&observer_);
  }

  // Joins and then drops the join message, so that sent holds just what the test itself causes.
  // ASSERT_EQ leaves this helper on failure, not the calling test.
  void JoinAs(uint32_t index, const std::string& user_id = "me") {
    UserInfo_s me;
    me.user_index = index;
    me.user_id = user_id;
    me.user_name = "Me";
    ASSERT_EQ(client_.Join(me, "account", 0), 0u);
    owner_.sent.clear();
  }

  // A received user event for the local document; fill selects and fills the payload.
  template <typename Fill>
  void Receive(Fill fill, const std::string& doc = "doc-1") {
    // The document id is set before fill runs, so a test that wants a mismatch passes another doc
    // and leaves fill alone.
    WBMessage message;
    message.mutable_user_event()->set_doc_id(doc);
    fill(*message.mutable_user_event());
    client_.RecvUserMsg(message);
  }

  // Ids and names derive from the index: 5 becomes "u5" and "user 5". Tests look users up by
  // these, so keep the pattern. With the default count of 0 the event announces no larger bound.
  void AddUsers(std::initializer_list<uint32_t> indexes, uint32_t count = 0) {
    Receive([&](WBUserEvent& event) {
      auto* add = event.mutable_add_roaster();
      for (uint32_t index : indexes) {
        auto* roster = add->add_roasters();
        roster->set_user_index(index);
        roster->set_user_id("u" + std::to_string(index));
        roster->set_user_name("user " + std::to_string(index));
      }
      add->set_user_count(count);
    });
  }

  // The service reports a session of this client (index 4) with the peer.
  void EstablishSession(uint32_t peer) {
    Receive([&](WBUserEvent& event) {
      auto* r = event.mutable_req_session_resp();
      r->set_activity_type(proto::kActivityViewport);
      r->set_session_action(proto::kSessionRequest);
      r->set_target_index(peer);
      // A session answer counts for the client only if its own index is among the members, so the
      // caller must have joined as 4. The status code is left at its default 0, which is taken as
      // success.
      r->add_member_indices(4);
    });
  }

  // Searches the lines of every level since the start of the test. Nothing clears them, so a text
  // logged once also satisfies later checks.
  bool Logged(const std::string& text) const {
    for (const auto& [level, line] : logger_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Hands over the calls recorded so far and leaves the list empty, so each comparison covers the
  // steps since the previous one. Called without using the result, it discards the calls of the
  // setup.
  std::vector<std::string> TakeCalls() { return std::exchange(observer_.calls, {}); }

  data::test::CapturingLogger logger_;
  WBSdkContext context_;
  // Must follow context_, which it refers to: members are built in this order and destroyed in
  // reverse.
  ScopedWBSdkContext scope_{context_};
  RecordingOwner owner_;
  RecordingObserver observer_;
  // Declared last and so destroyed first, while the owner and observer it points to still exist.
  CWBUserClient client_;
};

using Calls = std::vector<std::string>;

// ---- Sending ----

TEST_F(UserClientTest, JoinSetsTheLocalIndexAndSendsTheRecord) {
  // The numbers all differ (0x21, 3, 4, 77), so two fields swapped on the way into the message
  // would fail a check.
  UserInfo_s me;
  me.user_index = 0x21;
  me.user_name = "Ann";
  me.user_id = "u-ann";
  me.role = 3;
  me.extra_3 = 4;
  EXPECT_EQ(client_.Join(me, "acct", 77), 0u);
  // The index is readable in two places, through the sync function and through the client, and
  // Join has to set both.
  EXPECT_EQ(sync::GetMyUserIndex(), 0x21u);
  EXPECT_EQ(client_.GetMyUserIndex(), 0x21u);
  ASSERT_EQ(owner_.sent.size(), 1u);
  const proto::WBUserJoin& join = owner_.Last().user_join();
  EXPECT_EQ(owner_.Last().doc_id(), "doc-1");
  EXPECT_EQ(join.roaster().user_index(), 0x21u);
  EXPECT_EQ(join.roaster().user_name(), "Ann");
  EXPECT_EQ(join.roaster().user_role(), 3u);
  // The record's extra_3 travels under another name, as aux_flags.
  EXPECT_EQ(join.roaster().aux_flags(), 4u);
  EXPECT_EQ(join.account_id(), "acct");
  EXPECT_EQ(join.app_id(), 77u);
}

TEST_F(UserClientTest, SendingFailsWithoutDocumentOwnerOrSyncClient) {
  // First failure: the document id is unavailable. The owner's 6 is not passed on; the caller gets
  // 1, as in the other failures of this test.
  owner_.doc_result = 6;
  EXPECT_EQ(client_.UpdateUserName("x"), 1u);
  owner_.doc_result = 0;
  // Second failure: the id is known but the message is not accepted.
  owner_.accepts = false;
  EXPECT_EQ(client_.SendCursor(1, 0, 1, 2), 1u);
  // Third failure: no owner was ever set, so there is nobody to ask for the document.
  CWBUserClient orphan;
  EXPECT_EQ(orphan.EndSession(), 1u);
  // The index is set before anything is checked.
  UserInfo_s me;
  me.user_index = 12;
  EXPECT_EQ(orphan.Join(me, "", 0), 1u);
  // Join failed, yet its index stays in force: a failed join does not restore the earlier value.
  EXPECT_EQ(sync::GetMyUserIndex(), 12u);
  EXPECT_TRUE(owner_.sent.empty());
}

TEST_F(UserClientTest, RenameKeepsTheOldNameUntilTheServiceReports) {
  JoinAs(4);
  EXPECT_EQ(client_.UpdateUserName("New"), 0u);
  EXPECT_EQ(owner_.Last().user_update().roaster().user_name(), "New");
  // The update mask names the one field the message is meant to change.
  EXPECT_EQ(owner_.Last().user_update().roaster().update_mask().paths(0), "user_name");
  UserRecord me;
  ASSERT_EQ(client_.GetUserInfo(me, 4), 0u);
  // "Me" comes from JoinAs. Sending the new name leaves the own record alone, so a rename the
  // service never confirms does not show locally.
  EXPECT_EQ(me->user_name, "Me");
}

TEST_F(UserClientTest, SessionMessagesCarryTheOwnIndex) {
  JoinAs(4);
  // The caller names just the peer. The client adds itself as initiator and as the single member.
  EXPECT_EQ(client_.RequestSession(9), 0u);
  const proto::WBUserReqSession& request = owner_.Last().req_session();
  EXPECT_EQ(request.activity_type(), 2);
  EXPECT_EQ(request.initiator_index(), 4u);
  EXPECT_EQ(request.target_index(), 9u);
  EXPECT_EQ(std::vector<uint32_t>(request.member_indices().begin(), request.member_indices().end()),
            std::vector<uint32_t>{4});
  EXPECT_EQ(request.session_action(), 2);

  EXPECT_EQ(client_.RespondSession({9}, 1), 0u);
  // In an answer the places are reversed: the own index 4 is the target, while 9, the user being
  // answered, is passed as a member.
  EXPECT_EQ(owner_.Last().req_session().target_index(), 4u);
  EXPECT_EQ(owner_.Last().req_session().session_action(), 1);
  // Remembered to show that the refused call below sends nothing. Its result 4 differs from the 1
  // of a failed send, because the action is turned down before any message is handed over.
  const size_t sent = owner_.sent.size();
  EXPECT_EQ(client_.RespondSession({9}, 2), 4u);
  EXPECT_EQ(owner_.sent.size(), sent);

  EXPECT_EQ(client_.EndSession(), 0u);
  EXPECT_EQ(owner_.Last().req_end_session().target_index(), 4u);

  EXPECT_EQ(client_.SendViewport(3, 1, 2, 3, 4), 0u);
  // Index and name are filled in from the own record; the caller passes neither.
  EXPECT_EQ(owner_.Last().activity().viewports(0).user_index(), 4u);
  EXPECT_EQ(owner_.Last().activity().viewports(0).user_name(), "Me");
}

TEST_F(UserClientTest, SubscriptionSetsFollowTheSentLists) {
  JoinAs(4);
  // An empty list is a success without a message, not an error.
  EXPECT_EQ(client_.SubscribeActivity(0, {}), 0u);
  EXPECT_TRUE(owner_.sent.empty());
  // The 1 in the middle takes over the whole set: 5, met before it, is gone afterwards, and 7,
  // behind it, is not added. The expected set is {1}.
  EXPECT_EQ(client_.SubscribeActivity(0, {5, 1, 7}), 0u);
  EXPECT_EQ(client_.SubscribedUsers(0), std::vector<uint32_t>{1});  // the walk stops at 1
  EXPECT_EQ(owner_.Last().activity_subscription().action(), proto::kSubscribe);

  EXPECT_EQ(client_.SubscribeActivity(3, {5, 6}), 0u);
  // Traced for kind 3: {5, 6} without 5 leaves {6}, and the call with {1, 6} below then leaves
  // nothing.
  EXPECT_EQ(client_.UnsubscribeActivity(3, {5}), 0u);
  EXPECT_EQ(client_.SubscribedUsers(3), std::vector<uint32_t>{6});
  EXPECT_EQ(owner_.Last().activity_subscription().action(), proto::kUnsubscribe);
  EXPECT_EQ(client_.UnsubscribeActivity(3, {1, 6}), 0u);
  EXPECT_TRUE(client_.SubscribedUsers(3).empty());

  // Nothing changes when the message could not be handed over.
  owner_.accepts = false;
  EXPECT_EQ(client_.SubscribeActivity(3, {8}), 1u);
  // The set changes only after the message was accepted. Otherwise it would list user 8 although
  // the service was never asked for that user.
  EXPECT_TRUE(client_.SubscribedUsers(3).empty());
}

// ---- Roster ----

TEST_F(UserClientTest, DuplicateRosterIndexKeepsTheOldEntry) {
  JoinAs(4);
  AddUsers({5, 6}, 3);
  EXPECT_EQ(TakeCalls(), (Calls{"added 5 6 bound 3"}));
  // The same index arrives with another name. The entry already present wins, so a second add
  // cannot rename or replace a user.
  Receive([](WBUserEvent& event) {
    auto* roster = event.mutable_add_roaster()->add_roasters();
    roster->set_user_index(5);
    roster->set_user_name("impostor");
  });
  EXPECT_TRUE(Logged("[CWBUserClient::RecvUserMsg] user index already exists: 5"));
  EXPECT_TRUE(TakeCalls().empty());  // all present: no observer call
  UserRecord user;
  ASSERT_EQ(client_.GetUserInfo(user, 5), 0u);
  EXPECT_EQ(user->user_name, "user 5");
  // Result 3 means that a roster exists but lacks the index. With no roster at all the result is
  // 6, as the leave test shows.
  EXPECT_EQ(client_.GetUserInfo(user, 77), 3u);
}

TEST_F(UserClientTest, IndexBoundGrowsWithAddsAndShrinksWithRemoves) {
  JoinAs(4);
  std::shared_ptr<UserRoster> roster;
  // Starts at a value other than 0, so the check proves that the call writes the count even when
  // there is no roster.
  uint32_t count = 99;
  client_.GetAllUsers(roster, count);
  EXPECT_EQ(count, 0u);
  // Joining alone creates no roster; the pointer stays null until users are added.
  EXPECT_FALSE(roster);

  // An add can raise the bound but not lower it: 10 first, then 8, leaves 10.
  AddUsers({5}, 10);
  AddUsers({6}, 8);
  EXPECT_EQ(TakeCalls(), (Calls{"added 5 bound 10", "added 6 bound 10"}));
  Receive([](WBUserEvent& event) {
    event.mutable_remove_roaster()->add_user_indices(42);  // not in the roster
    event.mutable_remove_roaster()->set_user_count(7);
  });
  // A removal that matches nobody is still reported, with an empty list, because its count may
  // lower the bound: the smaller of 10 and 7 is 7.
  EXPECT_EQ(TakeCalls(), (Calls{"removed bound 7"}));
  Receive([](WBUserEvent& event) {
    event.mutable_remove_roaster()->add_user_indices(5);
    event.mutable_remove_roaster()->set_user_count(9);
  });
  // The reverse of adding: a removal cannot raise the bound, so 7 stays although the event says 9.
  EXPECT_EQ(TakeCalls(), (Calls{"removed 5 bound 7"}));
  client_.GetAllUsers(roster, count);
  ASSERT_TRUE(roster);
  EXPECT_EQ(roster->size(), 1u);
  // The count returned is the bound and not the size: one user is left, user 6, and the count is
  // 7.
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(client_.ClearUsers(), 0u);
  client_.GetAllUsers(roster, count);
  EXPECT_FALSE(roster);
  EXPECT_EQ(count, 0u);
}

TEST_F(UserClientTest, RosterIsBounded) {
  JoinAs(4);
  Receive([](WBUserEvent& event) {
    for (uint32_t i = 0; i < CWBUserClient::kMaxRosterUsers + 5; ++i) {
      // The indexes run from 100 without repeats, so the five users left out are dropped for lack
      // of room and not as duplicates.
      event.mutable_add_roaster()->add_roasters()->set_user_index(100 + i);
    }
  });
  std::shared_ptr<UserRoster> roster;
  uint32_t count = 0;
  client_.GetAllUsers(roster, count);
  EXPECT_EQ(roster->size(), CWBUserClient::kMaxRosterUsers);
  EXPECT_TRUE(Logged("roster full"));
}

TEST_F(UserClientTest, UpdateRosterChangesRolesOnlyWhenTheMaskSaysSo) {
  JoinAs(4);
  AddUsers({5, 6});
  TakeCalls();
  // Each update carries role 9 and the name "renamed". Just the user's index, the user's id and
  // the mask vary, so a difference in the outcome comes from those.
  const auto update = [&](uint32_t index, const std::string& user_id,
                          std::initializer_list<const char*> paths) {
    Receive([&](WBUserEvent& event) {
      auto* roster = event.mutable_update_roaster()->add_roasters();
      roster->set_user_index(index);
      roster->set_user_id(user_id);
      roster->set_user_role(9);
      roster->set_user_name("renamed");
      for (const char* path : paths) roster->mutable_update_mask()->add_paths(path);
    });
  };
  // Neither of these two masks is enough. The first does not name the role; the second names it
  // but no field to find the user by. The observer is still called, with an empty list.
  update(5, "", {"user_name"});
  update(5, "", {"user_role"});
  EXPECT_EQ(TakeCalls(), (Calls{"updated", "updated"}));
  update(5, "", {"user_role", "user_index"});
  // The mask also decides how the user is found. Here it names user_id, so "u6" leads to user 6
  // and the index 0 plays no part.
  update(0, "u6", {"user_id", "user_role"});
  EXPECT_EQ(TakeCalls(), (Calls{"updated 5/r9", "updated 6/r9"}));
  UserRecord user;
  client_.GetUserInfo(user, 5);
  EXPECT_EQ(user->role, 9u);
  EXPECT_EQ(user->user_name, "user 5");  // only the role changes
}

TEST_F(UserClientTest, PrivilegesTokenAndConnection) {
  JoinAs(4);
  // Entry i gets index 0x30 + i and connection "conn-" followed by i, which shows later which
  // entry was taken as the own one.
  const auto privileges = [&](const std::string& token, int count) {
    Receive([&](WBUserEvent& event) {
      event.mutable_privileges()->set_dcs_token(token);
      for (int i = 0; i < count; ++i) {
        auto* own = event.mutable_privileges()->add_privileges();
        own->set_user_index(0x30 + i);
        own->set_user_role(2);
        own->set_permission_1(11);
        own->set_permission_7(17);
        own->set_connection_id("conn-" + std::to_string(i));
      }
    });
  };
  std::string token;
  // Before the first token the call fails with 6 instead of returning an empty string.
  EXPECT_EQ(client_.GetDcsToken(token), 6u);
  privileges("tok", 1);
  // The order matters: token, own record, then connection. Index 0x30 is printed in decimal as 48.
  EXPECT_EQ(TakeCalls(), (Calls{"token tok", "my info 48/r2", "privilege 'conn-0'"}));
  // The service may assign another index than the one joined with: 4 becomes 0x30 here, and the
  // own record has to be found under the new one.
  EXPECT_EQ(sync::GetMyUserIndex(), 0x30u);
  UserRecord me;
  ASSERT_EQ(client_.GetUserInfo(me, 0x30), 0u);
  EXPECT_TRUE(me->privilege_known);
  // The numbered permissions fill an array that starts at 0, so permission_1 lands in slot 0 and
  // permission_7 in slot 6.
  EXPECT_EQ(me->privileges[0], 11u);
  EXPECT_EQ(me->privileges[6], 17u);

  privileges("tok", 2);  // same token: no token call; the first privilege is ours
  EXPECT_TRUE(Logged("received multiple privileges"));
  EXPECT_EQ(TakeCalls(), (Calls{"my info 48/r2", "privilege 'conn-0'"}));
  // An event without token or entries still reaches the observer, with no user and an empty
  // connection id. The empty token does not replace the known one, so "tok" can still be read
  // below.
  privileges("", 0);
  EXPECT_EQ(TakeCalls(), (Calls{"my info", "privilege ''"}));
  EXPECT_EQ(client_.GetDcsToken(token), 0u);
  EXPECT_EQ(token, "tok");
}

TEST_F(UserClientTest, MessagesOfAnotherDocumentOrKindAreRefused) {
  JoinAs(4);
  // This would add user 5 if it were accepted; the null roster at the end proves that it was not.
  Receive(
      [](WBUserEvent& event) { event.mutable_add_roaster()->add_roasters()->set_user_index(5); },
      "doc-2");
  EXPECT_TRUE(
      Logged("doc id does not match. Local doc is = {E}doc-1{/E}, msg doc id = {E}doc-2{/E}"));
  // Without a local id there is nothing to compare with, so the event is dropped even though its
  // own id would match.
  owner_.doc_result = 6;
  // Calling the mutable accessor is enough to mark a payload as present, so an event with no field
  // set still selects its kind.
  Receive([](WBUserEvent& event) { event.mutable_add_roaster(); });
  EXPECT_TRUE(Logged("[CWBUserClient::RecvUserMsg] doc id unavailable"));
  owner_.doc_result = 0;
  Receive([](WBUserEvent& event) { event.mutable_user_join(); });
  EXPECT_TRUE(Logged("Client should not receive this message"));
  Receive([](WBUserEvent& event) { event.mutable_join_res(); });
  EXPECT_TRUE(Logged("Unknown user msg type"));
  EXPECT_TRUE(TakeCalls().empty());
  std::shared_ptr<UserRoster> roster;
  uint32_t count = 0;
  client_.GetAllUsers(roster, count);
  // None of the add events above may leave a roster behind, not even an empty one.
  EXPECT_FALSE(roster);
}

TEST_F(UserClientTest, LeaveClearsWhatTheServiceToldAboutTheDocument) {
  JoinAs(4);
  // Builds up the state that leaving has to clear: a roster with its bound, a subscription and,
  // below, a token.
  AddUsers({5, 6}, 6);
  client_.SubscribeActivity(0, {5});
  Receive([](WBUserEvent& event) { event.mutable_privileges()->set_dcs_token("tok"); });
  EXPECT_EQ(client_.Leave(), 0u);
  // The leave message still carries the own index and id, although the call also clears the
  // document's state.
  EXPECT_EQ(owner_.Last().user_leave().user_index(), 4u);
  EXPECT_EQ(owner_.Last().user_leave().user_id(), "me");
  std::shared_ptr<UserRoster> roster;
  uint32_t count = 1;
  client_.GetAllUsers(roster, count);
  EXPECT_FALSE(roster);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(client_.SubscribedUsers(0).empty());
  std::string token;
  // The token is forgotten too, so the result is again that of a client that never got one.
  EXPECT_EQ(client_.GetDcsToken(token), 6u);
  UserRecord user;
  EXPECT_EQ(client_.GetUserInfo(user, 4), 0u);  // the own record needs no roster
  EXPECT_EQ(client_.GetUserInfo(user, 5), 6u);
}

// ---- Received bytes from outside ----

// Mutated bytes of valid user and control events, parsed under the cap and handed in as the sync
// client would: whatever parses is handled without crash, and the roster stays bounded.
TEST_F(UserClientTest, MutatedEventsAreHandledOrDropped) {
  JoinAs(4);
  // Four valid messages cover user and control events, so that changed bytes often still parse and
  // reach the handlers.
  std::vector<std::string> seeds;
  {
    WBMessage add;
    add.mutable_user_event()->set_doc_id("doc-1");
    for (uint32_t i = 5; i < 9; ++i) {
      add.mutable_user_event()->mutable_add_roaster()->add_roasters()->set_user_index(i);
    }
    seeds.push_back(add.SerializeAsString());
    WBMessage privileges;
    privileges.mutable_user_event()->set_doc_id("doc-1");
    privileges.mutable_user_event()->mutable_privileges()->add_privileges()->set_user_index(4);
    privileges.mutable_user_event()->mutable_privileges()->set_dcs_token("t");
    seeds.push_back(privileges.SerializeAsString());
    WBMessage close;
    close.mutable_control_event()->mutable_close_connection()->set_doc_id("doc-1");
    close.mutable_control_event()->mutable_close_connection()->set_disconnect_user_id("me");
    seeds.push_back(close.SerializeAsString());
  }
  auto session = sync::ProtoFactory::CreateReqSession("doc-1", 2, 5, 4, {5, 6}, 2);
  seeds.push_back(session->SerializeAsString());
  // The fixed seed makes every run draw the same numbers, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[random() % seeds.size()];
    // Between one and four bytes are overwritten. A position can be drawn twice or receive the
    // value it already had, so some rounds deliver a seed unchanged.
    for (int flips = 1 + random() % 4; flips > 0; --flips) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    WBMessage message;
    if (!sync::ProtoFactory::ParseWBMessage(&message, bytes.data(), bytes.size())) continue;
    // Both handlers get each parsed message whatever event it holds, so each must also cope with a
    // message meant for the other.
    client_.RecvUserMsg(message);
    client_.RecvControlMsg(message);
  }
  std::shared_ptr<UserRoster> roster;
  uint32_t count = 0;
  client_.GetAllUsers(roster, count);
  ASSERT_TRUE(roster);  // the seeds' roster survives some rounds
  EXPECT_LE(roster->size(), CWBUserClient::kMaxRosterUsers);
}

// ---- Connection control ----

TEST_F(UserClientTest, CloseConnectionByTarget) {
  JoinAs(4, "me");
  // Teaches the client its own connection id, which the last close below needs in order to match.
  Receive([](WBUserEvent& event) {
    event.mutable_privileges()->add_privileges()->set_connection_id("my-conn");
  });
  TakeCalls();
  // Targets are plain function pointers, so the lambdas passed here cannot capture anything.
  const auto close = [&](const std::string& doc,
                         void (*target)(proto::WBControlCloseConnection&)) {
    WBMessage message;
    auto* close_connection = message.mutable_control_event()->mutable_close_connection();
    close_connection->set_doc_id(doc);
    close_connection->set_reason_desc("bye");
    target(*close_connection);
    client_.RecvControlMsg(message);
  };
  close("doc-1", [](proto::WBControlCloseConnection& c) { c.set_disconnect_user_id("other"); });
  EXPECT_TRUE(Logged("[CWBUserClient::RecvControlMsg] disconnect user_id doesn't match. "));
  close("doc-1", [](proto::WBControlCloseConnection& c) { c.set_disconnect_conn_id("other"); });
  // With no target selected the event applies to nobody and the connection stays open.
  close("doc-1", [](proto::WBControlCloseConnection&) {});
  // The document is checked as well: even a close for everyone has no effect when it names another
  // document.
  close("doc-2", [](proto::WBControlCloseConnection& c) { c.set_disconnect_all(true); });
  EXPECT_TRUE(Logged("[CWBUserClient::RecvControlMsg] doc id does not match"));
  EXPECT_TRUE(TakeCalls().empty());

  // Selecting this target is what counts here, not the value in it: the connection closes with
  // false as well.
  close("doc-1", [](proto::WBControlCloseConnection& c) { c.set_disconnect_all(false); });
  close("doc-1", [](proto::WBControlCloseConnection& c) { c.set_disconnect_user_id("me"); });
  close("doc-1", [](proto::WBControlCloseConnection& c) { c.set_disconnect_conn_id("my-conn"); });
  EXPECT_EQ(TakeCalls(), (Calls{"close bye", "close bye", "close bye"}));

  // The end of the history is a control event too, but the observer is not told about it.
  WBMessage history;
  history.mutable_control_event()->mutable_history_msg_end();
  client_.RecvControlMsg(history);
  EXPECT_TRUE(TakeCalls().empty());
}

// ---- Activity and sessions ----

TEST_F(UserClientTest, CursorsArriveOnlyWhileSubscribed) {
  JoinAs(4);
  const auto activity = [&] {
    // One event carries a cursor, a selection and a viewport, so a single call shows which parts
    // are passed on.
    Receive([](WBUserEvent& event) {
      event.mutable_activity()->add_cursors()->set_user_index(5);
      event.mutable_activity()->add_selections();
      event.mutable_activity()->add_viewports();
    });
  };
  activity();
  // Viewports are reported without a subscription of kind 0; the cursor waits for one. The
  // selection causes no call in either round.
  EXPECT_EQ(TakeCalls(), (Calls{"viewports 1"}));
  client_.SubscribeActivity(0, {5});
  activity();
  EXPECT_EQ(TakeCalls(), (Calls{"cursors 1", "viewports 1"}));
  // The field for kind 1 is left unset and is reported as 0, so the observer gets three calls in
  // the order of the kinds.
  Receive([](WBUserEvent& event) {
    event.mutable_request_push_activity()->set_cursor(1);
    event.mutable_request_push_activity()->set_viewport(3);
  });
  EXPECT_EQ(TakeCalls(), (Calls{"push 0=1", "push 1=0", "push 2=3"}));
}

TEST_F(UserClientTest, SessionRequestAndAnswers) {
  JoinAs(4);
  AddUsers({5, 9});
  TakeCalls();
  const auto request = [&](uint32_t target, std::initializer_list<uint32_t> members) {
    Receive([&](WBUserEvent& event) {
      auto* r = event.mutable_req_session();
      r->set_activity_type(proto::kActivityViewport);
      r->set_target_index(target);
      for (uint32_t m : members) r->add_member_indices(m);
    });
  };
  // User 77 is not in the roster and is left out of the report; 9 remains.
  request(4, {9, 77});
  request(5, {9});  // addressed to someone else
  EXPECT_EQ(TakeCalls(), (Calls{"req session 9"}));

  const auto response = [&](uint32_t action, uint32_t target, uint32_t status,
                            std::initializer_list<uint32_t> members) {
    Receive([&](WBUserEvent& event) {
      auto* r = event.mutable_req_session_resp();
      r->set_activity_type(proto::kActivityViewport);
      r->set_session_action(static_cast<proto::WBSessionAction>(action));
      r->set_target_index(target);
      r->set_status_code(status);
      for (uint32_t m : members) r->add_member_indices(m);
    });
  };
  // For action 0 the status decides between yes and no: 0 is accepted, 409 is not. Neither answer
  // starts a session.
  response(0, 9, 0, {});
  response(0, 9, 409, {});
  response(0, 4, 0, {});  // our own reply: nothing
  EXPECT_EQ(TakeCalls(), (Calls{"resp 0 yes", "resp 0 no"}));
  // The member list has 5 but not the own index 4, so the answer concerns another user and is
  // ignored.
  response(2, 9, 0, {5});  // not for us
  EXPECT_TRUE(TakeCalls().empty());
  // Now 4 is a member. The observer first hears the answer and then the new peer, and the set of
  // kind 2 becomes {9}.
  response(2, 9, 0, {4});
  EXPECT_EQ(TakeCalls(), (Calls{"resp 2 yes", "session 9"}));
  EXPECT_EQ(client_.SubscribedUsers(2), std::vector<uint32_t>{9});
  response(2, 77, 0, {4});  // a user the roster lacks: the session ends
  EXPECT_EQ(TakeCalls(), (Calls{"resp 2 no", "session none"}));
  EXPECT_TRUE(client_.SubscribedUsers(2).empty());
}

TEST_F(UserClientTest, SessionEndsAndSwitches) {
  JoinAs(4);
  // Both users must be in the roster: 9 as the first peer and 5 as the one the session switches
  // to.
  AddUsers({5, 9});
  EstablishSession(9);
  TakeCalls();
  // Sends an unsubscribe for the users in the set, here 9, and then empties it. That is why the
  // same call right after it finds nothing to do and answers 7.
  EXPECT_EQ(client_.UpdateActivitySubscription(), 0u);
  EXPECT_EQ(owner_.Last().activity_subscription().target_indices(0), 9u);
  EXPECT_EQ(owner_.Last().activity_subscription().action(), proto::kUnsubscribe);
  EXPECT_EQ(client_.UpdateActivitySubscription(), 7u);  // the set is empty now

  Receive([](WBUserEvent& event) {
    event.mutable_req_end_session()->set_activity_type(proto::kActivityViewport);
  });
  Receive([](WBUserEvent& event) {
    event.mutable_switch_subscription()->set_activity_type(proto::kActivityViewport);
    event.mutable_switch_subscription()->set_target_index(5);
  });
  // A switch for cursors does not touch the session. The three events therefore give two calls.
  Receive([](WBUserEvent& event) {
    event.mutable_switch_subscription()->set_activity_type(proto::kActivityCursor);
    event.mutable_switch_subscription()->set_target_index(5);
  });
  EXPECT_EQ(TakeCalls(), (Calls{"session none", "session 5"}));
}

TEST_F(UserClientTest, NotifyEndSessionOnlyForThePeer) {
  JoinAs(4);
  AddUsers({9});
  EstablishSession(9);
  TakeCalls();
  const auto notify = [&](uint32_t target) {
    Receive([&](WBUserEvent& event) {
      event.mutable_notify_end_session()->set_activity_type(proto::kActivityViewport);
      event.mutable_notify_end_session()->set_target_index(target);
    });
  };
  // User 5 is not the peer, so the session with 9 goes on.
  notify(5);
  EXPECT_TRUE(TakeCalls().empty());
  notify(9);
  EXPECT_EQ(TakeCalls(), (Calls{"session none"}));
  // The end of the session also removes the peer from the set of kind 2.
  EXPECT_TRUE(client_.SubscribedUsers(2).empty());
}

TEST_F(UserClientTest, SubscriptionRequestsAndStatus) {
  JoinAs(4);
  AddUsers({5});
  TakeCalls();
  const auto req_sub = [&](uint32_t pusher, std::initializer_list<uint32_t> targets) {
    Receive([&](WBUserEvent& event) {
      auto* r = event.mutable_req_sub();
      r->set_activity_type(proto::kActivityViewport);
      r->set_pusher_index(pusher);
      for (uint32_t t : targets) r->add_target_indices(t);
    });
  };
  req_sub(5, {1});      // everyone
  req_sub(5, {4});      // us
  req_sub(5, {7});      // someone else
  req_sub(4, {1});      // our own request
  req_sub(66, {1});     // a requester the roster lacks
  // Of the five requests the first two pass: the target list has to name 1 or the own index, and
  // the requester has to be another user whom the roster knows.
  EXPECT_EQ(TakeCalls(), (Calls{"req sub 5", "req sub 5"}));

  const auto status = [&] {
    Receive([](WBUserEvent& event) {
      event.mutable_req_sub_status()->set_activity_type(proto::kActivityViewport);
      event.mutable_req_sub_status()->set_initiator_index(5);
    });
  };
  // A status query is answered by the client itself with a message. JoinAs cleared sent, so this
  // is the first one; with no session the target in it is 0.
  status();
  ASSERT_EQ(owner_.sent.size(), 1u);
  EXPECT_EQ(owner_.Last().resp_sub_status().initiator_index(), 5u);
  EXPECT_EQ(owner_.Last().resp_sub_status().target_index(), 0u);
  EXPECT_EQ(owner_.Last().doc_id(), "doc-1");
  EstablishSession(5);
  status();
  // With a session the same query is answered with the peer's index.
  EXPECT_EQ(owner_.Last().resp_sub_status().target_index(), 5u);
}

TEST_F(UserClientTest, NotifyActionReportsItsUsersAndIndexes) {
  JoinAs(4);
  const auto notify = [&] {
    Receive([](WBUserEvent& event) {
      auto* n = event.mutable_activity_notify_action();
      n->set_activity_type(proto::kActivityViewport);
      n->add_users()->set_user_index(12);  // not looked up in the roster
      n->add_user_indices(3);
      n->add_user_indices(8);
    });
  };
  notify();
  // The whole event is dropped while there is no roster, although its users would not be looked up
  // in it.
  EXPECT_TRUE(TakeCalls().empty());  // no roster yet
  AddUsers({5});
  TakeCalls();
  notify();
  // User 12 is reported straight from the message through the session request callback, followed
  // by the two bare indexes in their own call.
  EXPECT_EQ(TakeCalls(), (Calls{"req session 12", "notify action 3 8"}));
}

TEST_F(UserClientTest, WithoutObserverNothingIsAskedOfIt) {
  // Replaces the observer set by the fixture before anything is received, so every event below
  // meets a null observer.
  client_.SetUserObserver(nullptr);
  JoinAs(4);
  AddUsers({5});
  EXPECT_TRUE(Logged("[CWBUserClient::RecvUserMsg] User Observer is not set"));
  Receive([](WBUserEvent& event) {
    event.mutable_privileges()->add_privileges()->set_user_index(4);
  });
  Receive([](WBUserEvent& event) {
    event.mutable_req_sub_status()->set_activity_type(proto::kActivityViewport);
  });
  // The status query, which is answered when an observer is set, sends nothing here.
  EXPECT_TRUE(owner_.sent.empty());
  UserRecord user;
  // The roster is kept up to date even when there is nobody to tell.
  EXPECT_EQ(client_.GetUserInfo(user, 5), 0u);
}

}  // namespace
}  // namespace wbsdk::user

namespace wbsdk::user {
namespace {

// The clients' entry check: the main thread (or, with no main thread attached, any thread).
class WhiteboardThreadTest : public port::test::PortTest {};

TEST_F(WhiteboardThreadTest, OnlyTheMainThreadIsTheWhiteboardThread) {
  EXPECT_TRUE(util::OnWhiteboardThread());
  // Starts as true, so the test passes only if the other thread really ran and wrote false. The
  // join comes before the read and keeps the two threads from touching the variable at once.
  bool elsewhere = true;
  std::thread other([&] { elsewhere = util::OnWhiteboardThread(); });
  other.join();
  EXPECT_FALSE(elsewhere);
}

#ifndef NDEBUG
// Built only without NDEBUG, where a call from a wrong thread ends the process. EXPECT_DEATH runs
// the block in a child process and looks for the text in its error output. The join lets the block
// finish normally if the check does not fire, which then counts as a failure.
TEST_F(WhiteboardThreadTest, ClientEntriesRefuseOtherThreads) {
  CWBUserClient client;
  EXPECT_DEATH(
      {
        std::thread other([&] { client.RecvUserMsg(proto::WBMessage()); });
        other.join();
      },
      "OnWhiteboardThread");
}
#endif

}  // namespace
}  // namespace wbsdk::user
