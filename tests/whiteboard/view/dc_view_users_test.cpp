// The participants as the view hands them to the bundle: the local user and what the option and
// users objects hear of it, users joining, leaving and changing, the asynchronous results and
// the end of a document's loading.
#include <functional>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using wbsdk::user::UserInfo_s;
using wbsdk::user::UserRecord;

constexpr uint32_t kUsersPart = static_cast<uint32_t>(AnnoWBBridgePart::kUsers);
constexpr uint32_t kOptionPart = static_cast<uint32_t>(AnnoWBBridgePart::kOption);
// Bit 3 of the settings' third word, that is 8.
constexpr uint32_t kSessionFlagManage = 1u << 3;

UserInfo_s MakeUser(uint32_t index, uint32_t role = 0) {
  UserInfo_s user;
  user.user_index = index;
  user.user_name = "user " + std::to_string(index);
  user.role = role;
  return user;
}

// Copies the user into a constant record, so later changes to the argument do not reach the view.
UserRecord Shared(const UserInfo_s& user) { return std::make_shared<const UserInfo_s>(user); }

// A text the bundle is handed, read while the call lasts.
std::string Text(uint64_t word) {
  // Bridge arguments are 64-bit words, so a text arrives as the address of its record. The copy is
  // bounded by the stored length and needs no terminator.
  const auto* text = reinterpret_cast<const tagAnnoText*>(static_cast<uintptr_t>(word));
  return std::string(text->bytes, text->length);
}

class DCViewUsersTest : public DCViewTest {
 protected:
  // (part, op) of every call to the users and option objects, in order.
  std::vector<std::pair<uint32_t, uint32_t>> UserCalls() const {
    // Walks the full call list rather than CallsTo, which filters by one part and would lose the
    // order between the option and users objects.
    std::vector<std::pair<uint32_t, uint32_t>> found;
    for (const BridgeCall& call : bridge_.calls) {
      if (call.part == kUsersPart || call.part == kOptionPart) found.push_back({call.part, call.op});
    }
    return found;
  }
  std::vector<BridgeCall> UsersCalls(uint32_t op) const {
    std::vector<BridgeCall> found;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kUsers)) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }
};

// ---- The local user ---------------------------------------------------------------------------

TEST_F(DCViewUsersTest, TheLocalUserManagesTheSessionOnlyInTheWhiteboardsModeWithThePrivilege) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t session_flags;
    uint32_t role;
    uint64_t expected;
  };
  // Against the first row, the second changes only the role (2 to 3) and the fourth only the mode,
  // and each turns the answer from 1 to 0. All three conditions must hold together.
  const Case cases[] = {
      {"whiteboard, flag 3, role 2", kAnnoModeWhiteboard, kSessionFlagManage, 2, 1},
      {"whiteboard, flag 3, role 3", kAnnoModeWhiteboard, kSessionFlagManage, 3, 0},
      {"whiteboard without flag 3", kAnnoModeWhiteboard, 0, 0, 0},
      {"mode 1, flag 3, role 2", 1, kSessionFlagManage, 2, 0},
  };
  Build();
  ConnectBridge();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings change after the view is built, so the view has to read mode and flags at each
    // SetLocalUser call and must not keep them from its construction.
    settings_.mode = c.mode;
    settings_.third_word = c.session_flags;
    Forget();

    View().SetLocalUser(MakeUser(5, c.role));

    const auto option = bridge_.CallsTo(AnnoWBBridgePart::kOption);
    ASSERT_EQ(option.size(), 1u);
    EXPECT_EQ(option[0].op, kBridgeOptionA);
    // Both words carry the same answer.
    EXPECT_EQ(option[0].args, (std::vector<uint64_t>{c.expected, c.expected}));
    // The option object hears of the rights first, through operation 0, and only then does
    // operation 14 announce the user to the users object.
    EXPECT_EQ(UserCalls(), (std::vector<std::pair<uint32_t, uint32_t>>{{kOptionPart, 0},
                                                                        {kUsersPart, 14}}));
    const auto& local = View().Controller().LocalUser();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->user_index, 5u);
    // MakeUser sets no state, so the kept record has to be marked as local on the way in.
    EXPECT_EQ(local->state, kDCUserStateLocal);
  }
}

TEST_F(DCViewUsersTest, PendingIndicesGoToTheUsersObjectInOrderAfterTheLocalUserIsAnnounced) {
  Build();
  ConnectBridge();
  // The container is an ordered set, so 7, 3, 5 goes out as 3, 5, 7 whatever the order of
  // insertion.
  View().PendingUserIndices() = {7, 3, 5};
  View().SetLastRosterIndex(9);

  View().SetLocalUser(MakeUser(1));

  const auto users = bridge_.CallsTo(AnnoWBBridgePart::kUsers);
  // One announcement (operation 14) and then one operation 3 for each of the three indices. Each
  // of those carries the index and the roster index, 9.
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[0].op, 14u);
  for (size_t i = 1; i < users.size(); ++i) EXPECT_EQ(users[i].op, 3u);
  EXPECT_EQ(users[1].args, (std::vector<uint64_t>{3, 9}));
  EXPECT_EQ(users[2].args, (std::vector<uint64_t>{5, 9}));
  EXPECT_EQ(users[3].args, (std::vector<uint64_t>{7, 9}));
  EXPECT_TRUE(View().PendingUserIndices().empty());
  // Once handed over, both the set and the roster value are cleared, so a later local user does
  // not send them a second time.
  EXPECT_EQ(View().Controller().PendingRosterValue(), 0u);
}

TEST_F(DCViewUsersTest, WithoutTheUsersObjectTheLocalUserIsKeptAndThePendingIndicesStay) {
  Build();
  ConnectBridge();
  // Only the users object is taken away, yet the option object hears nothing either: the missing
  // users object stops the whole report. The record is still stored, and the indices and roster
  // value wait unchanged instead of being lost.
  bridge_.SetAvailable(AnnoWBBridgePart::kUsers, false);
  View().PendingUserIndices() = {4};
  View().SetLastRosterIndex(2);

  View().SetLocalUser(MakeUser(1));

  EXPECT_TRUE(bridge_.CallsTo(AnnoWBBridgePart::kOption).empty());
  EXPECT_TRUE(View().HasLocalUser());
  EXPECT_EQ(View().PendingUserIndices(), (std::set<uint32_t>{4}));
  EXPECT_EQ(View().Controller().PendingRosterValue(), 2u);
}

TEST_F(DCViewUsersTest, TheLocalUsersFlag3AndIndexComeFromItsRecord) {
  Build();
  EXPECT_FALSE(View().IsLocalUserFlag3Set());
  // With no local user the index reads 0, so a caller needs HasLocalUser to tell that case apart.
  EXPECT_EQ(View().GetLocalUserIndex(), 0u);

  struct Case {
    uint32_t third_privilege;
    bool expected;
  };
  // Only bit 3 of the third privilege value decides: 0xF8 (1111 1000) contains it, 0x7 (0111) does
  // not, whatever the other bits are.
  for (const Case c : {Case{0x8, true}, Case{0x7, false}, Case{0xF8, true}, Case{0, false}}) {
    SCOPED_TRACE(c.third_privilege);
    UserInfo_s user = MakeUser(6);
    user.privileges[2] = c.third_privilege;
    user.privileges[3] = 0xFF;  // another privilege value never counts
    // No bundle is connected here, and each call still replaces the record that both getters read.
    View().SetLocalUser(user);
    EXPECT_EQ(View().IsLocalUserFlag3Set(), c.expected);
    EXPECT_EQ(View().GetLocalUserIndex(), 6u);
  }
}

// ---- The user list ----------------------------------------------------------------------------

TEST_F(DCViewUsersTest, AddedUsersJoinTheListAndTheUsersObjectIsTold) {
  Build();
  ConnectBridge();

  // The null record in the middle is skipped: three entries go in, two users join, in the given
  // order.
  View().OnUsersAdded({Shared(MakeUser(2)), nullptr, Shared(MakeUser(3))});

  const std::vector<CDCUser>& users = View().Controller().Users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].user_index, 2u);
  EXPECT_EQ(users[0].user_name, "user 2");
  EXPECT_EQ(users[1].user_index, 3u);
  // One operation 17 covers the whole batch; it is not sent per user.
  EXPECT_EQ(UserCalls(), (std::vector<std::pair<uint32_t, uint32_t>>{{kUsersPart, 17}}));
}

// Newcomers get a leader's viewport at the next 200 ms tick; without leading nothing goes out.
TEST_F(DCViewUsersTest, AddedUsersGetTheViewportAtTheNextTickOnlyWhileLeading) {
  constexpr uint32_t kViewportEvent = 46;
  Build();
  ConnectBridge();

  // A full period passes without leading, and the viewport event must not appear.
  View().OnUsersAdded({Shared(MakeUser(2))});
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  EXPECT_TRUE(observer_.Of(kViewportEvent).empty());

  View().Controller().SetFollowState(kDCLeading);
  View().OnUsersAdded({Shared(MakeUser(3))});
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  EXPECT_EQ(observer_.Of(kViewportEvent).size(), 1u);
  // The observer is not cleared between the two checks, so a count still at 1 after a second
  // period means that a join causes one send and does not start a repeating one.
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  EXPECT_EQ(observer_.Of(kViewportEvent).size(), 1u);
}

TEST_F(DCViewUsersTest, RemovedUsersLeaveTheListAndTheUsersObjectIsTold) {
  Build();
  ConnectBridge();
  View().OnUsersAdded({Shared(MakeUser(1)), Shared(MakeUser(2)), Shared(MakeUser(3))});
  // Drops the operation 17 call of the setup, so that only the removal is compared below.
  Forget();

  // The indices are neither in list order nor all known: 9 matches nobody and is ignored, 3 and 1
  // go, and user 2 moves to the front of the list.
  View().OnUsersRemoved({3, 1, 9});

  const std::vector<CDCUser>& users = View().Controller().Users();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].user_index, 2u);
  EXPECT_EQ(UserCalls(), (std::vector<std::pair<uint32_t, uint32_t>>{{kUsersPart, 18}}));
}

TEST_F(DCViewUsersTest, ChangedUsersReachTheUsersObjectWithoutTheLocalUser) {
  Build();
  ConnectBridge();
  View().SetLocalUser(MakeUser(4));
  Forget();

  // With the local user filtered out nothing is left, and then no call is made at all, not even
  // one with an empty list.
  View().OnUsersChanged({Shared(MakeUser(4))});
  EXPECT_TRUE(bridge_.calls.empty());

  std::vector<uint32_t> handed;
  // The first argument is the address of an array of users and the second its count. The indices
  // are copied inside the call, so the test does not rely on the array lasting longer.
  bridge_.on_call = [&handed](const BridgeCall& call) {
    if (call.part != kUsersPart || call.op != 19) return;
    const auto* first = reinterpret_cast<const CDCUser*>(static_cast<uintptr_t>(call.args.at(0)));
    for (uint64_t i = 0; i < call.args.at(1); ++i) handed.push_back(first[i].user_index);
  };
  View().OnUsersChanged({Shared(MakeUser(4)), Shared(MakeUser(8)), Shared(MakeUser(2))});

  EXPECT_EQ(UsersCalls(19).size(), 1u);
  // User 4 is dropped as the local one; the others keep the order in which they were given, 8
  // before 2.
  EXPECT_EQ(handed, (std::vector<uint32_t>{8, 2}));
}

// ---- Loading and asynchronous results ----------------------------------------------------------

TEST_F(DCViewUsersTest, EndingTheLoadingClearsTheMarkAndTellsTheMainObject) {
  Build();
  ConnectBridge();
  // Sets the loading mark that EndDocLoading has to clear.
  View().Controller().NotifyDocLoading();
  Forget();

  // The return value tells whether the main object was reached, not how the loading ended: 124001
  // is passed on as the second argument and the call still returns 0, while below a code of 0
  // returns 1 because the object is gone.
  EXPECT_EQ(View().EndDocLoading(124001), 0u);

  EXPECT_FALSE(View().IsDocLoading());
  const auto main = bridge_.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].op, 6u);
  EXPECT_EQ(main[0].args, (std::vector<uint64_t>{0, 124001}));

  bridge_.SetAvailable(AnnoWBBridgePart::kMain, false);
  View().Controller().NotifyDocLoading();
  EXPECT_EQ(View().EndDocLoading(0), 1u);
  // The mark is cleared even when nobody can be told, so a missing bundle cannot leave the view
  // loading forever.
  EXPECT_FALSE(View().IsDocLoading());
}

TEST_F(DCViewUsersTest, EachResultKindReachesItsUsersObjectOperation) {
  Build();
  ConnectBridge();
  // What the bundle read during each call.
  std::vector<std::string> read;
  // The arguments are followed and turned into text inside the call, which is the only time their
  // pointers are relied on.
  bridge_.on_call = [&read](const BridgeCall& call) {
    if (call.part != kUsersPart) return;
    std::string seen = "op " + std::to_string(call.op) + " code " + std::to_string(call.args[0]);
    switch (call.op) {
      // Reports the length in wide characters and not the text itself, so the wide string needs no
      // conversion: "value" gives 5.
      case 6: {
        const auto* value =
            reinterpret_cast<const tagAnnoWideText*>(static_cast<uintptr_t>(call.args[1]));
        seen += " " + std::to_string(std::wstring(value->chars, value->length).size()) +
                " units, key " + Text(call.args[2]);
        break;
      }
      // The three list operations share one argument layout and differ only in their number.
      case 7:
      case 10:
      case 11: {
        const auto* list =
            reinterpret_cast<const tagAnnoRequestItemList*>(static_cast<uintptr_t>(call.args[1]));
        seen += " items " + std::to_string(list->count);
        for (uint64_t i = 0; i < list->count; ++i) {
          const tagAnnoRequestItem& item = list->items[i];
          seen += " [" + std::string(item.text1.bytes, item.text1.length) + " " +
                  std::string(item.text4.bytes, item.text4.length) + " " +
                  std::to_string(item.value) + "]";
        }
        break;
      }
      case 12:
        seen += " " + Text(call.args[1]) + " " + std::to_string(call.args[2]) + " " +
                std::to_string(call.args[3]);
        break;
      case 13: {
        // Must match the memory passed with operation 13: the pointer first, then a 64-bit count.
        // Swapping the fields would read the count as an address.
        struct TextList {
          const tagAnnoText* texts;
          uint64_t count;
        };
        const auto* list = reinterpret_cast<const TextList*>(static_cast<uintptr_t>(call.args[2]));
        seen += " " + Text(call.args[1]) + " texts " + std::to_string(list->count);
        for (uint64_t i = 0; i < list->count; ++i) {
          seen += " " + std::string(list->texts[i].bytes, list->texts[i].length);
        }
        break;
      }
      // Other operations have no known layout here, so only the number of words is noted;
      // operation 15 carries the result code alone.
      default:
        seen += " words " + std::to_string(call.args.size());
    }
    read.push_back(seen);
  };
  DCAsyncRequestItems items(2);
  items[0].text1 = "a";
  items[0].text4 = "d";
  items[0].value = 11;
  items[1].text1 = "b";
  items[1].text4 = "e";
  items[1].value = 12;

  // The argument types pick the operation. This call and the "pair" one below both begin with 0,
  // yet a wide string with a key becomes operation 6 and a string with two numbers operation 12.
  // For lists the types are the same, so the request kind is passed first and selects 7, 10 or 11.
  View().ForwardAsyncResult(0, std::wstring(L"value"), std::string("key-1"));
  View().ForwardAsyncResult(kDCAsyncListRequest, 2, items);
  // An empty list is still delivered, with a count of 0, so the bundle learns that the request
  // finished.
  View().ForwardAsyncResult(kDCAsyncSecondListRequest, 0, DCAsyncRequestItems{});
  View().ForwardAsyncResult(kDCAsyncThirdListRequest, 1, DCAsyncRequestItems{items[1]});
  View().ForwardAsyncResult(0, std::string("pair"), 5u, 6u);
  View().ForwardAsyncResult(2, std::string("asked"), std::vector<std::string>{"x", "yz"});
  View().ForwardAsyncResult(2);

  EXPECT_EQ(read, (std::vector<std::string>{
                      "op 6 code 0 5 units, key key-1",
                      "op 7 code 2 items 2 [a d 11] [b e 12]",
                      "op 10 code 0 items 0",
                      "op 11 code 1 items 1 [b e 12]",
                      "op 12 code 0 pair 5 6",
                      "op 13 code 2 asked texts 2 x yz",
                      "op 15 code 2 words 1",
                  }));
}

TEST_F(DCViewUsersTest, ResultsWithoutTheUsersObjectOrOfAKindWithoutListGoNowhere) {
  Build();
  ConnectBridge();
  // The users object is available at this point, so the silence comes from the kind alone: a pair
  // request has no list operation.
  View().ForwardAsyncResult(kDCAsyncPairRequest, 0, DCAsyncRequestItems{});
  EXPECT_TRUE(bridge_.CallsTo(AnnoWBBridgePart::kUsers).empty());

  // Now the kinds are valid and the object is missing; such results are dropped, not queued.
  bridge_.SetAvailable(AnnoWBBridgePart::kUsers, false);
  View().ForwardAsyncResult(0, std::wstring(L"v"), std::string("k"));
  View().ForwardAsyncResult(2);
  EXPECT_TRUE(bridge_.CallsTo(AnnoWBBridgePart::kUsers).empty());
}

}  // namespace
}  // namespace dc_view_test
