// The controller's user records as the bundle reads them, the follow state the users object
// hears with its colour pair, the permission mask and the host requests posted to the observer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/controller/anno_wb_controller_test_support.h"
#include "whiteboard/controller/anno_wb_controller.h"

namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using wb_controller_test::FakeControllerObserver;
using wbsdk::user::UserInfo_s;
using wbsdk::user::UserRecord;
using wbsdk::user::UserRoster;

constexpr uint32_t kOk = 0;
// These two are the controller's own answers. Where a test wants to see an answer passed on, it
// lets the observer return another number, such as 3, 4 or 6.
constexpr uint32_t kFailed = 1;
// The one event code of all host requests. Word a of the event holds the request's kind, and word
// b the address of a record whose type depends on that kind.
constexpr uint32_t kHostRequestEvent = 23;
constexpr uint32_t kUsersFollowState = 16;

using wb_controller_test::Pointed;

UserInfo_s Named(uint32_t index, const std::string& name, uint32_t extra_3 = 0) {
  UserInfo_s user;
  user.user_index = index;
  user.user_name = name;
  user.extra_3 = extra_3;
  return user;
}

UserInfo_s MakeUser(uint32_t index, uint32_t extra_3 = 0) {
  return Named(index, "user " + std::to_string(index), extra_3);
}

// Makes a copy the roster can share, so changing the caller's user afterwards does not change the
// record.
UserRecord Shared(const UserInfo_s& user) { return std::make_shared<const UserInfo_s>(user); }

// Reads by length and not up to a terminating zero. A null pointer gives the empty string as well,
// so tests using this cannot tell a null text from an empty one.
std::string Text(const tagAnnoText& text) {
  return text.bytes != nullptr ? std::string(text.bytes, text.length) : std::string();
}

// The controller keeps the local user, the followed user and the follow state itself, and asks the
// observer for the roster and for single records. Tests fill those sources, call the controller,
// and compare what comes back or what reached the observer or the bridge.
class AnnoWBControllerUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetPermissionMask writes a mask in this mode but not in modes 0 and 1, so the permission
    // tests depend on it.
    settings_.mode = kAnnoModeWhiteboard;
    controller_.SetObserver(&observer_);
  }
  // The local user as the view makes it (state word 4).
  void MakeLocalUser(uint32_t index, const std::string& name) {
    controller_.SetLocalUser(std::make_shared<CDCUser>(Named(index, name), kDCUserStateLocal));
  }
  // Roster {1, 2, 3} and an index without record; user 2 is the local one.
  void UseRosterWithLocalUser2() {
    MakeLocalUser(2, "user 2");
    // The roster holds the local user too, so a list that does not filter it would show user 2
    // twice. User 3 has third extra value 1, which has to turn up as bit 0 of its state, and the
    // null record of index 4 has to be skipped.
    observer_.roster = std::make_shared<UserRoster>(UserRoster{
        {3, Shared(MakeUser(3, 1))}, {1, Shared(MakeUser(1))}, {2, Shared(MakeUser(2))},
        {4, nullptr}});
  }
  // Reduces a list to its indices, so one comparison checks who is listed, in what order and how
  // often.
  static std::vector<uint32_t> Indices(const std::vector<CDCUser>& users) {
    std::vector<uint32_t> found;
    for (const CDCUser& user : users) found.push_back(user.user_index);
    return found;
  }

  // The settings and the observer are declared before the controller, which is given the address
  // of both, and so outlive it. The permission test changes the settings after construction and
  // expects the controller to notice, so it has to read them through the pointer and not from a
  // copy.
  CAnnoAppSettings settings_;
  FakeControllerObserver observer_;
  CAnnoWBController controller_{&settings_};
};

// ---- The front end's user record ------------------------------------------------------------

TEST(DCUserTest, CopyingARecordTakesEveryFieldAndOnlyAddsBit0ToTheStateWord) {
  // The fields get different values, so two fields swapped in the copy would show.
  UserInfo_s info;
  info.user_index = 7;
  info.user_name = "name";
  info.avatar = "avatar";
  info.user_id = "id";
  info.role = 2;
  info.email = "mail";
  info.extra_1 = 11;
  info.extra_2 = 0x1122334455667788;
  info.privilege_known = true;
  info.privileges = {1, 2, 3, 4, 5, 6, 7};
  struct Case {
    uint32_t before;
    uint32_t extra_3;
    uint32_t state;
  };
  // The new state is the old one with bit 0 of extra_3 added. Old 4 and extra 3 give 4 | (3 & 1) =
  // 5, while extra 2 has bit 0 clear and leaves 0 at 0. The last case shows that the bit is never
  // taken away: 5 stays 5 with extra 0.
  for (const Case& c : {Case{0, 2, 0}, Case{0, 1, 1}, Case{4, 3, 5}, Case{5, 0, 5}}) {
    SCOPED_TRACE(::testing::Message() << c.before << ", " << c.extra_3);
    info.extra_3 = c.extra_3;
    CDCUser user;
    user.state = c.before;
    user.CopyFrom(info);
    EXPECT_EQ(user.state, c.state);
    EXPECT_EQ(user.user_index, 7u);
    EXPECT_EQ(user.user_name, "name");
    EXPECT_EQ(user.avatar, "avatar");
    EXPECT_EQ(user.user_id, "id");
    EXPECT_EQ(user.role, 2u);
    EXPECT_EQ(user.email, "mail");
    EXPECT_EQ(user.extra_1, 11u);
    EXPECT_EQ(user.extra_2, 0x1122334455667788u);
    EXPECT_TRUE(user.privilege_known);
    EXPECT_EQ(user.privileges, (std::array<uint32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    // Building a user from a record and a state word has to give the same state as copying the
    // record into a user that already had that word.
    EXPECT_EQ(CDCUser(info, c.before).state, c.state);
  }
}

// ---- The users the bundle asks for ----------------------------------------------------------

TEST_F(AnnoWBControllerUsersTest, GetUsersGivesTheLocalUserFirstThenTheOtherRosterUsers) {
  UseRosterWithLocalUser2();
  observer_.roster_result = 6;  // what the view answers is passed on
  uint32_t value = 0;
  std::vector<CDCUser> users;
  EXPECT_EQ(controller_.GetUsers(&users, &value), 6u);
  // User 2 comes first from the local record, then 1 and 3 from the roster. The roster's own entry
  // for 2 and the empty entry 4 are left out.
  EXPECT_EQ(Indices(users), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(users[0].state, kDCUserStateLocal);
  EXPECT_EQ(users[1].state, 0u);
  EXPECT_EQ(users[2].state, 1u);  // bit 0 of its third extra value
  EXPECT_EQ(users[2].user_name, "user 3");
  // The observer was handed the caller's own pointer, not the address of a local inside the
  // controller.
  EXPECT_EQ(observer_.roster_value, &value);
}

TEST_F(AnnoWBControllerUsersTest, GetUsersWithoutWhatItNeeds) {
  struct Case {
    const char* name;
    bool local_user;
    bool observer;
    bool roster;
    std::vector<uint32_t> listed;  // after the one entry the list already held
  };
  // GetUsers appends, so the 9 already in the list stays. The local user is added before the
  // observer and the roster are looked at: when one of those is missing, the call fails but 2 is
  // in the list by then. A caller therefore cannot take a failed call to mean an unchanged list.
  const Case cases[] = {
      {"no local user", false, true, true, {9}},
      {"no observer", true, false, true, {9, 2}},
      {"no roster", true, true, false, {9, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up again in each round, because the round before took one of the three parts away.
    UseRosterWithLocalUser2();
    if (!c.local_user) controller_.SetLocalUser(nullptr);
    if (!c.observer) controller_.ClearObserver();
    if (!c.roster) observer_.roster.reset();
    std::vector<CDCUser> users{CDCUser(MakeUser(9))};
    uint32_t value = 0;
    EXPECT_EQ(controller_.GetUsers(&users, &value), kFailed);
    EXPECT_EQ(Indices(users), c.listed);
    controller_.SetObserver(&observer_);
  }
  EXPECT_EQ(controller_.GetUsers(nullptr, nullptr), kFailed);
}

TEST_F(AnnoWBControllerUsersTest, GetMeAndOthersFillsAllThree) {
  UseRosterWithLocalUser2();
  observer_.roster_result = 6;  // not the result: the roster's coming back is
  CDCUser me;
  // Unlike GetUsers, this call empties the list first, so the 9 must be gone. The local user goes
  // into `me` and is not repeated among the others.
  std::vector<CDCUser> others{CDCUser(MakeUser(9))};
  uint32_t value = 0;
  EXPECT_EQ(controller_.GetMeAndOthers(&me, &others, &value), kOk);
  EXPECT_EQ(me.user_index, 2u);
  EXPECT_EQ(me.state, kDCUserStateLocal);
  EXPECT_EQ(Indices(others), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(value, 1u);

  // Without a roster the call fails, but the list is emptied all the same, so the old entry does
  // not survive the failure.
  observer_.roster.reset();
  others = {CDCUser(MakeUser(9))};
  EXPECT_EQ(controller_.GetMeAndOthers(&me, &others, &value), kFailed);
  EXPECT_TRUE(others.empty());
  controller_.ClearObserver();
  EXPECT_EQ(controller_.GetMeAndOthers(&me, &others, &value), kFailed);
  EXPECT_EQ(controller_.GetMeAndOthers(&me, nullptr, &value), kFailed);
  EXPECT_EQ(controller_.GetMeAndOthers(nullptr, &others, &value), kFailed);
  EXPECT_EQ(controller_.GetMeAndOthers(&me, &others, nullptr), kFailed);
}

// The bundle may ask for the local user by handing in the local user's own record.
TEST_F(AnnoWBControllerUsersTest, GetMeAndOthersIntoTheLocalUserItself) {
  UseRosterWithLocalUser2();
  std::vector<CDCUser> others;
  uint32_t value = 0;
  // Here the output is the very record the controller copies from. The copy onto itself has to
  // leave the index intact, since the index is what keeps user 2 out of the others: {1, 3} shows
  // that it was still 2 when the roster was filtered.
  EXPECT_EQ(controller_.GetMeAndOthers(controller_.LocalUser().get(), &others, &value), kOk);
  EXPECT_EQ(Indices(others), (std::vector<uint32_t>{1, 3}));
}

TEST_F(AnnoWBControllerUsersTest, GetUserInfoAnswersTheLocalUserItselfAndAsksForOthers) {
  UseRosterWithLocalUser2();
  // Index 5 is not in the roster. It can be found just through the observer's lookup of single
  // records, which user_asks counts.
  observer_.records[5] = Shared(Named(5, "five", 1));
  CDCUser user;
  EXPECT_EQ(controller_.GetUserInfo(2, &user), kOk);
  EXPECT_EQ(user.user_index, 2u);
  EXPECT_EQ(user.state, kDCUserStateLocal);
  // The local user is answered from the controller's own record, without asking the observer. That
  // is why the last call of this test still succeeds after the observer has been cleared.
  EXPECT_EQ(observer_.user_asks, 0);

  user.state = kDCUserStateLocal;  // the caller's own state word stays, bit 0 joins it
  // The record's extra value 1 joins the caller's 4, giving 5. An output that is used again thus
  // carries its old state bits into the next user.
  EXPECT_EQ(controller_.GetUserInfo(5, &user), kOk);
  EXPECT_EQ(user.user_name, "five");
  EXPECT_EQ(user.state, 5u);
  EXPECT_EQ(observer_.user_asks, 1);

  // No record exists for 6. The call fails and leaves the output as it was, so the name is still
  // the one from user 5.
  EXPECT_EQ(controller_.GetUserInfo(6, &user), kFailed);
  EXPECT_EQ(user.user_name, "five");
  EXPECT_EQ(controller_.GetUserInfo(5, nullptr), kFailed);
  controller_.ClearObserver();
  EXPECT_EQ(controller_.GetUserInfo(5, &user), kFailed);
  EXPECT_EQ(controller_.GetUserInfo(2, &user), kOk);
}

TEST_F(AnnoWBControllerUsersTest, TheOwnRecordsAreCopiedOut) {
  CDCUser user;
  // Before a local or a followed user has been set there is nothing to copy, and both calls fail.
  EXPECT_EQ(controller_.GetMyUserInfo(&user), kFailed);
  EXPECT_EQ(controller_.GetFollowedUser(&user), kFailed);
  MakeLocalUser(2, "me");
  EXPECT_EQ(controller_.GetMyUserInfo(&user), kOk);
  EXPECT_EQ(user.user_name, "me");

  UserInfo_s followed = Named(9, "them", 1);
  controller_.SetFollowUser(&followed);
  followed.user_name = "changed";  // the controller keeps its own copy
  CDCUser copy;
  EXPECT_EQ(controller_.GetFollowedUser(&copy), kOk);
  EXPECT_EQ(copy.user_name, "them");
  EXPECT_EQ(copy.state, 1u);
  // A null user ends the following: the controller drops its copy, and FollowedUser gives null
  // again.
  controller_.SetFollowUser(nullptr);
  EXPECT_EQ(controller_.FollowedUser(), nullptr);

  controller_.Users() = {CDCUser(MakeUser(3)), CDCUser(MakeUser(4))};
  // GetUserList replaces what the list held, so the 9 disappears. GetUsers differs in that it
  // appends.
  std::vector<CDCUser> list{CDCUser(MakeUser(9))};
  EXPECT_EQ(controller_.GetUserList(&list), kOk);
  EXPECT_EQ(Indices(list), (std::vector<uint32_t>{3, 4}));
  // The output is the controller's own list. Clearing it before copying would lose both users, so
  // the call has to cope with source and target being the same.
  EXPECT_EQ(controller_.GetUserList(&controller_.Users()), kOk);
  EXPECT_EQ(Indices(controller_.Users()), (std::vector<uint32_t>{3, 4}));

  // Both methods have the same signature, so one loop over member pointers checks the null output
  // for each.
  for (auto out : {&CAnnoWBController::GetMyUserInfo, &CAnnoWBController::GetFollowedUser}) {
    EXPECT_EQ((controller_.*out)(nullptr), kFailed);
  }
  EXPECT_EQ(controller_.GetUserList(nullptr), kFailed);
  EXPECT_EQ(controller_.GetFollowState(nullptr), kFailed);
}

// ---- Follow state -------------------------------------------------------------------------------

TEST_F(AnnoWBControllerUsersTest, TheFollowStateReachesTheUsersObjectWithTheUsersColours) {
  struct Case {
    const char* name;
    uint32_t state;
    std::optional<std::string> local;
    std::optional<std::string> followed;
    uint32_t strong;
    uint32_t light;
  };
  const uint32_t strong0 = 0xFF66CC84, light0 = 0xFFB8E0B8;
  const uint32_t strong3 = 0xFF2D8CFF, light3 = 0xFF99BEFF;
  // The colour pair is picked by the sum of the name's bytes modulo 5. The local user's name
  // counts while leading and the followed user's while following; with no such user, or in state
  // none, row 0 is used. "ab" gives row 0 and "Alice" row 3, so pairing them shows at once when
  // the wrong user's name was taken.
  const Case cases[] = {
      // 97 + 98 = 195, a multiple of 5.
      {"leading as ab", kDCLeading, "ab", "Alice", strong0, light0},
      {"leading, empty name", kDCLeading, "", "Alice", strong0, light0},
      // 65 108 105 99 101 add up to 478: 3 after dividing by 5.
      {"leading as Alice", kDCLeading, "Alice", "ab", strong3, light3},
      {"following Alice", kDCFollowing, "ab", "Alice", strong3, light3},
      // 99 - 1 (0xFF as a signed byte) = 98: 3.
      {"following c\\xFF", kDCFollowing, "ab", "c\xFF", strong3, light3},
      // 0 - 1 wraps to 2^32 - 1, a multiple of 5: 0 (not -1 mod 5 = 4).
      {"following \\xFF", kDCFollowing, "ab", "\xFF", strong0, light0},
      {"none", kDCFollowNone, "Alice", "Alice", strong0, light0},
      {"leading without local user", kDCLeading, std::nullopt, "Alice", strong0, light0},
      {"following nobody", kDCFollowing, "Alice", std::nullopt, strong0, light0},
  };
  FakeWBBridge bridge;
  controller_.SetBridgeProxy(bridge.Proxy());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the local user of the previous case, so that a case without one really has none.
    controller_.SetLocalUser(nullptr);
    if (c.local) MakeLocalUser(2, *c.local);
    const UserInfo_s followed = Named(9, c.followed.value_or("x"));
    controller_.SetFollowUser(c.followed ? &followed : nullptr);
    // Cleared after both users are set, so the single call expected below is the one
    // SetFollowState makes.
    bridge.calls.clear();
    std::optional<uint32_t> state_read;
    // The state is passed by address, so it is read while the call lasts. state_read stays empty
    // if no such call arrives, and the comparison below then fails instead of seeing an old value.
    bridge.on_call = [&](const BridgeCall& call) {
      if (call.op == kUsersFollowState) state_read = *Pointed<const uint32_t>(call.args.at(0));
    };

    controller_.SetFollowState(c.state);
    const std::vector<BridgeCall> calls = bridge.CallsTo(AnnoWBBridgePart::kUsers);
    ASSERT_EQ(calls.size(), 1u);
    const BridgeCall& call = calls[0];
    EXPECT_EQ(call.op, kUsersFollowState);
    EXPECT_EQ(state_read, c.state);
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(call.args[1], c.strong);
    EXPECT_EQ(call.args[2], c.light);
    uint32_t state = 99;
    EXPECT_EQ(controller_.GetFollowState(&state), kOk);
    EXPECT_EQ(state, c.state);
  }
  // The fake bridge is local to this test and is destroyed before the fixture's controller, so the
  // proxy is detached first.
  controller_.SetBridgeProxy(nullptr);
}

TEST_F(AnnoWBControllerUsersTest, TheFollowStateIsKeptWithoutTheUsersObject) {
  FakeWBBridge bridge;
  // The proxy is there but its users part is not. SetFollowState then has to store the state and
  // skip the call. The end of this test does the same with no proxy at all.
  bridge.SetAvailable(AnnoWBBridgePart::kUsers, false);
  controller_.SetBridgeProxy(bridge.Proxy());
  controller_.SetFollowState(kDCLeading);
  EXPECT_EQ(controller_.FollowState(), kDCLeading);
  EXPECT_TRUE(bridge.CallsTo(AnnoWBBridgePart::kUsers).empty());
  controller_.SetBridgeProxy(nullptr);
  controller_.SetFollowState(kDCFollowing);
  EXPECT_EQ(controller_.FollowState(), kDCFollowing);
}

// ---- What the observer answers ------------------------------------------------------------------

TEST_F(AnnoWBControllerUsersTest, PassedOnOperationsReachTheirObserverSlot) {
  const std::string key = "key";
  std::wstring answer;
  bool flag = false;
  using Call = FakeControllerObserver::PassedCall;
  struct Case {
    const char* name;
    std::function<uint32_t(CAnnoWBController&)> operation;
    Call call;
  };
  // Each expected call is the observer's slot number followed by two argument words, with 0 for
  // words not used. Where the caller passes pointers, the words are their addresses, so the
  // observer has to get the caller's own variables.
  const Case cases[] = {
      {"host event 781", [](CAnnoWBController& c) { return c.PostHostEvent781(0x781); },
       {13, 0x781, 0}},
      {"reserved", [](CAnnoWBController& c) { return c.ForwardReserved(1, 2); }, {14, 1, 2}},
      {"host event 783", [](CAnnoWBController& c) { return c.PostHostEvent783(); }, {9, 0, 0}},
      {"cached answer", [&](CAnnoWBController& c) { return c.GetCachedAnswer(&key, &answer); },
       {10, AnnoWBBridgeWord(&key), AnnoWBBridgeWord(&answer)}},
      {"attribute 62", [&](CAnnoWBController& c) { return c.GetDocFlag62(&flag); },
       {17, AnnoWBBridgeWord(&flag), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer_.passed.clear();
    // The previous round ended by clearing the observer, so it is set again. The second half of
    // the round then shows that the operation fails without one, and the list still holding one
    // entry shows that nothing was passed on.
    controller_.SetObserver(&observer_);
    EXPECT_EQ(c.operation(controller_), 5u);
    EXPECT_EQ(observer_.passed, std::vector<Call>{c.call});
    controller_.ClearObserver();
    EXPECT_EQ(c.operation(controller_), kFailed);
    EXPECT_EQ(observer_.passed.size(), 1u);
  }
  // The observer is put back before the null checks. Without it the calls would fail anyway and
  // say nothing about their arguments.
  controller_.SetObserver(&observer_);
  EXPECT_EQ(controller_.GetCachedAnswer(nullptr, &answer), kFailed);
  EXPECT_EQ(controller_.GetCachedAnswer(&key, nullptr), kFailed);
  EXPECT_EQ(controller_.GetDocFlag62(nullptr), kFailed);
}

TEST_F(AnnoWBControllerUsersTest, FollowSessionStepsArePostedAsEvents30To34) {
  struct Case {
    std::function<uint32_t(CAnnoWBController&)> step;
    uint32_t code;
    uint64_t a;
  };
  const Case cases[] = {
      {[](CAnnoWBController& c) { return c.RequestSession(7); }, 30, 7},
      {[](CAnnoWBController& c) { return c.StopFollowing(); }, 31, 0},
      {[](CAnnoWBController& c) { return c.StopLeading(); }, 32, 0},
      {[](CAnnoWBController& c) { return c.RespondToUser(8); }, 33, 8},
      {[](CAnnoWBController& c) { return c.RespondWithFlag(1); }, 34, 1},
  };
  // 3 is neither kOk nor kFailed, so the first answer in each round comes from the observer and
  // the second, after it is cleared, from the controller.
  observer_.event_result = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    observer_.events.clear();
    controller_.SetObserver(&observer_);
    EXPECT_EQ(c.step(controller_), 3u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, c.code);
    EXPECT_EQ(observer_.events[0].event.a, c.a);
    // The argument travels in word a alone, and b stays 0, so a receiver of these codes must not
    // treat b as an address.
    EXPECT_EQ(observer_.events[0].event.b, 0u);
    controller_.ClearObserver();
    EXPECT_EQ(c.step(controller_), kFailed);
    EXPECT_EQ(observer_.events.size(), 1u);
  }
}

// ---- Permission mask ----------------------------------------------------------------------------

TEST_F(AnnoWBControllerUsersTest, ThePermissionMaskComesFromTheSessionFlags) {
  // A start value that differs from both masks the call can write here, so an output left alone
  // can be told from one that was set.
  constexpr uint32_t kUntouched = 0x12345678;
  struct Case {
    uint32_t mode;
    uint32_t flags;
    uint32_t mask;
  };
  // In whiteboard mode flag 0x08 decides whether a mask is written at all, and 0x10 then decides
  // bit 0x4 of it: 0x08 alone gives 0xFFFFFFFB, both together 0xFFFFFFFF. With 0x10 alone, or in
  // another mode, the mask is not touched, yet the answer is still kOk. A caller therefore has to
  // initialise the mask and cannot read kOk as proof that it was written.
  const Case cases[] = {
      {kAnnoModeWhiteboard, 0x08, 0xFFFFFFFB}, {kAnnoModeWhiteboard, 0x18, 0xFFFFFFFF},
      {kAnnoModeWhiteboard, 0x10, kUntouched}, {kAnnoModeWhiteboard, 0x00, kUntouched},
      {1, 0x18, kUntouched},                   {0, 0x08, kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mode << ", " << c.flags);
    settings_.mode = c.mode;
    settings_.third_word = c.flags;
    uint32_t mask = kUntouched;
    EXPECT_EQ(controller_.GetPermissionMask(&mask), kOk);
    EXPECT_EQ(mask, c.mask);
  }
  controller_.ClearObserver();
  settings_ = {};
  settings_.mode = kAnnoModeWhiteboard;
  // These settings would give 0xFFFFFFFB with an observer, so the failure and the untouched mask
  // come from the missing observer.
  settings_.third_word = 0x08;
  uint32_t mask = kUntouched;
  EXPECT_EQ(controller_.GetPermissionMask(&mask), kFailed);
  EXPECT_EQ(mask, kUntouched);
  EXPECT_EQ(controller_.GetPermissionMask(nullptr), kFailed);
}

// ---- Host requests ------------------------------------------------------------------------------

// What one request record held, read while the event lasted.
struct SeenRequest {
  uint64_t kind = 0;
  // Starts at 99, so the 0 expected later has to come from a record that was really read.
  uint32_t first_word = 99;
  std::vector<std::string> texts;
  std::vector<uint32_t> values;
  std::wstring wide_text;
  std::vector<DCAsyncRequestItem> items;
};

// The address carries no type, so the kind alone decides which record is read behind it. Kind and
// record type must match; a wrong pair would read memory through the wrong layout. Everything is
// copied into strings and vectors of the result, which stay valid after the event is over.
SeenRequest ReadRequest(uint64_t kind, uint64_t address) {
  SeenRequest seen;
  seen.kind = kind;
  // The records share a leading 32-bit word, so it can be read before the kind is looked at.
  seen.first_word = *Pointed<const uint32_t>(address);
  switch (kind) {
    case 1: {
      const auto& record = *Pointed<const tagAnnoKeyRequest>(address);
      seen.texts = {Text(record.key), Text(record.text)};
      break;
    }
    // These three kinds share one record: a text and a list given as pointer and count. The loop
    // runs by the count, so with 0 items the pointer is never followed.
    case 2:
    case 4:
    case 5: {
      const auto& record = *Pointed<const tagAnnoListRequest>(address);
      seen.texts = {Text(record.text)};
      for (uint64_t i = 0; i < record.list.count; ++i) {
        const tagAnnoRequestItem& item = record.list.items[i];
        seen.items.push_back({Text(item.text1), Text(item.text2), Text(item.text3), item.value,
                              Text(item.text4)});
      }
      break;
    }
    case 3:
    case 9:
      seen.texts = {Text(Pointed<const tagAnnoTextRequest>(address)->text)};
      break;
    case 6: {
      const auto& record = *Pointed<const tagAnnoPairRequest>(address);
      seen.texts = {Text(record.text)};
      seen.values = {record.value_a, record.value_b};
      break;
    }
    case 10: {
      const auto& record = *Pointed<const tagAnnoWideTextRequest>(address);
      seen.texts = {Text(record.text)};
      seen.wide_text.assign(record.wide_text.chars, record.wide_text.length);
      break;
    }
    // An unlisted kind leaves the texts and values empty, and the test then fails on its
    // comparison instead of reading a record of unknown layout.
    default:
      break;
  }
  return seen;
}

class AnnoWBControllerRequestTest : public AnnoWBControllerUsersTest {
 protected:
  void SetUp() override {
    AnnoWBControllerUsersTest::SetUp();
    observer_.on_event = [this](uint32_t code, const AnnoWBControllerEvent& event) {
      // The filter is needed because word b is not a request record in other events; the follow
      // steps, for one, leave it 0.
      if (code == kHostRequestEvent) seen_.push_back(ReadRequest(event.a, event.b));
    };
  }
  std::vector<SeenRequest> seen_;
};

TEST_F(AnnoWBControllerRequestTest, EachRequestPostsItsKindAndRecord) {
  const std::string key = "key", text = "text", x = "x";
  const std::wstring wide = L"wide";
  // The second item has an empty text in the middle, which has to arrive as empty without shifting
  // the texts after it. The number stands fourth, before the last text.
  const DCAsyncRequestItems items = {{"a", "b", "c", 7, "d"}, {"e", "", "f", 8, "g"}};
  struct Case {
    const char* name;
    std::function<uint32_t(CAnnoWBController&)> request;
    uint64_t kind;
    std::vector<std::string> texts;
    std::vector<uint32_t> values = {};
    std::wstring wide_text = {};
    DCAsyncRequestItems items = {};
  };
  // Most kinds put the document id in the record's text. Requests 1 and 9 do not and send just the
  // caller's own texts. Request 6 adds its two numbers in the order given, and 10 a wide text.
  const Case cases[] = {
      {"1", [&](CAnnoWBController& c) { return c.Request1(&key, &text); }, 1, {"key", "text"}},
      {"2", [&](CAnnoWBController& c) { return c.Request2(&items); }, 2, {"doc-7"}, {}, {}, items},
      {"3", [](CAnnoWBController& c) { return c.Request3(); }, 3, {"doc-7"}},
      {"4", [&](CAnnoWBController& c) { return c.Request4(&items); }, 4, {"doc-7"}, {}, {}, items},
      {"5", [&](CAnnoWBController& c) { return c.Request5(&items); }, 5, {"doc-7"}, {}, {}, items},
      {"6", [](CAnnoWBController& c) { return c.Request6(5, 9); }, 6, {"doc-7"}, {5, 9}},
      {"9", [&](CAnnoWBController& c) { return c.Request9(&x); }, 9, {"x"}},
      {"10", [&](CAnnoWBController& c) { return c.Request10(&wide); }, 10, {"doc-7"}, {}, wide},
  };
  // Set before the requests, since each record takes the id at the time of the request.
  controller_.SetDocId("doc-7");
  observer_.event_result = 4;  // the observer's result is the request's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen_.clear();
    observer_.events.clear();
    EXPECT_EQ(c.request(controller_), 4u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, kHostRequestEvent);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].kind, c.kind);
    EXPECT_EQ(seen_[0].first_word, 0u);
    EXPECT_EQ(seen_[0].texts, c.texts);
    EXPECT_EQ(seen_[0].values, c.values);
    EXPECT_EQ(seen_[0].wide_text, c.wide_text);
    EXPECT_EQ(seen_[0].items, c.items);
  }
}

TEST_F(AnnoWBControllerRequestTest, BeforeAJoinTheDocumentIdIsEmpty) {
  // No id has been set, but the request is posted all the same, with an empty text, instead of
  // being refused.
  EXPECT_EQ(controller_.Request6(5, 9), kOk);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].texts, std::vector<std::string>{""});
  EXPECT_EQ(seen_[0].values, (std::vector<uint32_t>{5, 9}));
}

TEST_F(AnnoWBControllerRequestTest, AnEmptyListGoesOutAsNoItems) {
  const DCAsyncRequestItems none;
  // An empty list is a valid argument, in contrast to a null one, so the event goes out and its
  // record counts 0 items.
  EXPECT_EQ(controller_.Request2(&none), kOk);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(seen_[0].items.empty());
}

// Without observer, or with an argument the bundle left null, nothing is posted.
TEST_F(AnnoWBControllerRequestTest, RequestsThatCannotBeMadeAnswer1) {
  const std::string text = "t";
  const std::wstring wide = L"w";
  const DCAsyncRequestItems items;
  // The observer is still set during these calls, so each failure is due to the null argument.
  // Request1 is tried with either of its two texts missing.
  const std::function<uint32_t(CAnnoWBController&)> missing_argument[] = {
      [&](CAnnoWBController& c) { return c.Request1(nullptr, &text); },
      [&](CAnnoWBController& c) { return c.Request1(&text, nullptr); },
      [](CAnnoWBController& c) { return c.Request2(nullptr); },
      [](CAnnoWBController& c) { return c.Request4(nullptr); },
      [](CAnnoWBController& c) { return c.Request5(nullptr); },
      [](CAnnoWBController& c) { return c.Request9(nullptr); },
      [](CAnnoWBController& c) { return c.Request10(nullptr); },
  };
  for (const auto& request : missing_argument) EXPECT_EQ(request(controller_), kFailed);
  controller_.ClearObserver();
  // Now the arguments are complete and the observer is gone, so the failures have the other cause.
  // Requests 3 and 6 appear just here because they take no pointer that could be null.
  const std::function<uint32_t(CAnnoWBController&)> without_observer[] = {
      [&](CAnnoWBController& c) { return c.Request1(&text, &text); },
      [&](CAnnoWBController& c) { return c.Request2(&items); },
      [](CAnnoWBController& c) { return c.Request3(); },
      [&](CAnnoWBController& c) { return c.Request4(&items); },
      [&](CAnnoWBController& c) { return c.Request5(&items); },
      [](CAnnoWBController& c) { return c.Request6(1, 2); },
      [&](CAnnoWBController& c) { return c.Request9(&text); },
      [&](CAnnoWBController& c) { return c.Request10(&wide); },
  };
  for (const auto& request : without_observer) EXPECT_EQ(request(controller_), kFailed);
  // Checked once at the end, so it covers both groups: the refused arguments must not have posted
  // anything while the observer was still listening.
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
