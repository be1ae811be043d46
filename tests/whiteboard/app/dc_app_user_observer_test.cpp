// The application's user observer: the roster before and after the local user is known, record
// updates, the local user's record and privileges with the page-integrating step they start,
// push-activity and session requests, the followed user's viewport, other users' cursors as
// indicators, and the service closing the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "anno/view/anno_wb_indicator.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_ref_ptr.h"
#include "port/ui/screen.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"

namespace dc_app_test {
namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using wbsdk::user::UserInfo_s;
using wbsdk::user::UserRecord;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The user index handed to MakeLocalUser in UseIndicators. A cursor carrying it gets no indicator,
// so the peers in the cursor tests use other indices, from 2 up.
constexpr uint32_t kLocalUser = 1;
constexpr uint64_t kActivePage = 10;
constexpr uint64_t kOtherPage = 11;

// Only the index and name are set; every other field keeps its default. The record is
// shared-owned, so a test that needs a raw pointer copies `*User(n)` into a local first, and the
// pointer stays valid for as long as that local does.
UserRecord User(uint32_t index, std::string name = "") {
  auto user = std::make_shared<UserInfo_s>();
  user->user_index = index;
  user->user_name = std::move(name);
  return user;
}

// The (op, args) of the calls one bridge object received.
std::vector<std::pair<uint32_t, std::vector<uint64_t>>> OpsOf(const std::vector<BridgeCall>& calls) {
  // Call order is kept but the object each call went to is dropped. Comparing these lists
  // therefore proves order within one bridge object, not between the users object and the main
  // one.
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> ops;
  for (const BridgeCall& call : calls) ops.push_back({call.op, call.args});
  return ops;
}

// Answers 0 both when nothing is current and when the current transaction is no loading step, so a
// test that means "nothing current" must also check Current() for null. The clock is dereferenced
// unchecked: call this only on a started application.
uint32_t CurrentKind(CDCApp& app) {
  auto* current = dynamic_cast<CWbLoadingTransaction*>(app.Clock()->Current());
  return current != nullptr ? current->Kind() : 0;
}

// Adds a fake bridge and a fixed display scale to the application fixture. The tests call the
// application's observer methods directly, as the SDK's user client would, then read the result
// from the view, the fake bridge's recorded calls and the host observer's events and statuses.
class UserObserverTest : public DCAppTest {
 protected:
  void SetUp() override {
    DCAppTest::SetUp();
    // At scale 1 points and pixels are the same numbers, which the frame and cursor positions
    // below count on. The scale factor is set before the reset so that nothing computed from an
    // earlier factor is kept.
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(1.0));
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    DCAppTest::TearDown();
    // Reset after the base fixture has taken its objects down, so the scale they used is not
    // carried into the next test.
    ResetDpiScaleForTesting();
  }

  // A started application whose view's controller holds the fake bridge's proxy.
  CDCApp& StartWithBridge() {
    CDCApp& app = StartApp();
    // The proxy can only be set once StartApp has made the view. Calls recorded up to here are
    // then dropped, so a test sees just the operations its own reports cause.
    parts_.view->Controller().SetBridgeProxy(bridge_.Proxy());
    bridge_.calls.clear();
    return app;
  }
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> UsersOps() const {
    return OpsOf(bridge_.CallsTo(AnnoWBBridgePart::kUsers));
  }
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> MainOps() const {
    return OpsOf(bridge_.CallsTo(AnnoWBBridgePart::kMain));
  }

  // The view's canvas (800 × 600 at scale 1) with its indicator manager, kLocalUser the local
  // user; the document opens "doc-1" and, with show_page, shows kActivePage. Null when the view
  // made no indicator manager.
  CWbIndicatorMgr* UseIndicators(bool show_page = true) {
    // The layers come first because the indicator manager belongs to the canvas. The pointer
    // returned is the view's own: it must not be used after DestroyLayers, and a test should check
    // it for null before use.
    parts_.view->CreateLayers();
    MakeLocalUser(true, kLocalUser);
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one. A failure here is reported but the helper goes on.
    EXPECT_TRUE(OpenDocument(*app_));
    if (show_page) ShowPage(kActivePage);
    return parts_.view->IndicatorMgr();
  }
  // The page's stored view state as (scale, offset x, offset y).
  std::tuple<float, float, float> StoredView(uint64_t page_id) const {
    // A page that was never given a view state reads as (1, 0, 0). The tests use that triple to
    // show that a viewport was not applied to a page.
    const DCPageViewState state = parts_.doc->GetPageViewState(page_id);
    return {state.scale, state.offset_x, state.offset_y};
  }
  // The view follows user index (or leads).
  void Follow(uint32_t user_index) {
    // User() returns a temporary shared record, so it is copied into a local that lives through
    // the call. Passing a pointer into the temporary would only work within the one expression.
    const UserInfo_s user = *User(user_index);
    parts_.view->EnterFollowMode(&user);
  }

  WbAppTestContext context_;
  // A fixture member, so it is still alive while TearDown runs: gtest destroys the fixture only
  // afterwards, and a controller that still holds the proxy at that point does not outlive the
  // bridge.
  FakeWBBridge bridge_;
};

// The view's frame 800 × 600 points.
const DCViewState kFrame(0, 0, 800, 600);

WbUserCursors Cursors(std::initializer_list<std::tuple<uint64_t, uint32_t, float, float>> list) {
  WbUserCursors cursors;
  for (const auto& [page, user, x, y] : list) {
    wbsdk::proto::WBUserCursor* cursor = cursors.Add();
    // Cursors are appended in list order, and that order matters: indicators are given out first
    // come, first served. The generated name "user N" is what the label check further down
    // expects.
    cursor->set_page_id(page);
    cursor->set_user_index(user);
    cursor->set_user_name("user " + std::to_string(user));
    cursor->set_x(x);
    cursor->set_y(y);
  }
  return cursors;
}

google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserViewport> Viewports(
    std::initializer_list<std::pair<uint32_t, uint64_t>> list) {
  google::protobuf::RepeatedPtrField<wbsdk::proto::WBUserViewport> viewports;
  // Each entry gets its own 2 × 2 rectangle, 10 further along both axes than the one before: the
  // first is (1, 2, 3, 4), the second (11, 12, 13, 14), the third (21, 22, 23, 24). The stored
  // offsets thus tell which entry was shown.
  float base = 1;
  for (const auto& [user, page] : list) {
    wbsdk::proto::WBUserViewport* viewport = viewports.Add();
    viewport->set_user_index(user);
    viewport->set_page_id(page);
    viewport->set_left(base);
    viewport->set_top(base + 1);
    viewport->set_right(base + 2);
    viewport->set_bottom(base + 3);
    base += 10;
  }
  return viewports;
}

// ---- The roster ---------------------------------------------------------------------------------

TEST_F(UserObserverTest, BeforeTheLocalUserIsKnownTheViewCollectsRosterIndices) {
  // The application is started but no local user was made. The controller collects the indices in
  // a set, and the second argument replaces the pending value instead of adding to it: 5, then 4,
  // then 3. The bridge hears nothing although its proxy is in place.
  CDCApp& app = StartWithBridge();
  CAnnoWBController& controller = parts_.view->Controller();
  app.OnRosterAdded({User(3), User(4)}, 5);
  EXPECT_EQ(controller.PendingRosterIndices(), (std::set<uint32_t>{3, 4}));
  EXPECT_EQ(controller.PendingRosterValue(), 5u);
  app.OnRosterRemoved({User(3)}, 4);
  EXPECT_EQ(controller.PendingRosterIndices(), (std::set<uint32_t>{4}));
  EXPECT_EQ(controller.PendingRosterValue(), 4u);
  app.OnRosterRemoved({User(4)}, 3);
  EXPECT_TRUE(controller.PendingRosterIndices().empty());
  EXPECT_EQ(controller.PendingRosterValue(), 3u);
  EXPECT_TRUE(UsersOps().empty());
}

TEST_F(UserObserverTest, OnceTheLocalUserIsKnownTheBridgeHearsEachRosterChange) {
  CDCApp& app = StartWithBridge();
  MakeLocalUser();
  // Calls made while the local user was being set up are dropped, so the list compared below holds
  // the roster operations alone.
  bridge_.calls.clear();
  app.OnRosterAdded({User(3), User(4)}, 5);
  app.OnRosterRemoved({User(3)}, 4);
  using Ops = std::vector<std::pair<uint32_t, std::vector<uint64_t>>>;
  // One operation per user: 3 for an added one, 4 for a removed one, each with the index and the
  // value of its report. Users 3 and 4 came in one report, so both carry 5; it is no running
  // count.
  EXPECT_EQ(UsersOps(), (Ops{{3, {3, 5}}, {3, {4, 5}}, {4, {3, 4}}}));
  EXPECT_TRUE(parts_.view->PendingUserIndices().empty());
  EXPECT_EQ(parts_.view->Controller().PendingRosterValue(), 0u);
}

TEST_F(UserObserverTest, UpdatedRecordsReachTheBridgeByUserIndex) {
  CDCApp& app = StartWithBridge();
  const UserInfo_s first = *User(6);
  const UserInfo_s second = *User(9);
  // The null entry in the middle is skipped without ending the walk: user 9, listed after it,
  // still reaches the bridge.
  app.OnRosterUpdated({&first, nullptr, &second});
  using Ops = std::vector<std::pair<uint32_t, std::vector<uint64_t>>>;
  EXPECT_EQ(UsersOps(), (Ops{{5, {6}}, {5, {9}}}));
}

TEST_F(UserObserverTest, RosterReportsWithoutViewOrSdkClientChangeNothing) {
  // No view yet.
  CDCApp& app = MakeApp();
  // With no view the reports are dropped, and they must not cause one to be made either.
  app.OnRosterAdded({User(3)}, 5);
  app.OnRosterRemoved({User(3)}, 4);
  EXPECT_EQ(parts_.views_made, 0);
  // A view without an SDK client: updates need the user client.
  tagAnnoCreateRecord record{};
  record.mode = kAnnoModeWhiteboard;
  record.user_id = kAppId;
  ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);
  parts_.view->Controller().SetBridgeProxy(bridge_.Proxy());
  bridge_.calls.clear();
  const UserInfo_s user = *User(6);
  app.OnRosterUpdated({&user});
  EXPECT_TRUE(UsersOps().empty());
}

// ---- The local user -----------------------------------------------------------------------------

TEST_F(UserObserverTest, TheLocalUsersRecordGoesToTheViewThenTheHost) {
  CDCApp& app = StartApp();
  UserInfo_s other = *User(7, "Bo");
  UserInfo_s me = *User(0, "Ann");  // the user client's own index before any privilege
  me.avatar = "av";
  me.user_id = "u-1";
  me.role = 2;
  me.email = "a@x";
  me.privileges = {1, 2, 3, 4, 5, 6, 7};
  me.extra_3 = 3;
  // The local user is found by matching the user client's own index, 0 here, and not by position:
  // user 7 comes first in the list and is passed over.
  app.OnMyInfoUpdated({&other, &me});
  EXPECT_EQ(app.OwnUser().user_name, "Ann");
  EXPECT_EQ(app.OwnUser().avatar, "av");
  EXPECT_EQ(app.OwnUser().user_id, "u-1");
  EXPECT_EQ(app.OwnUser().role, 2u);
  EXPECT_EQ(app.OwnUser().email, "a@x");
  EXPECT_EQ(app.OwnUser().privileges, (std::array<uint32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(app.OwnUser().extra_3, 3u);
  ASSERT_NE(parts_.view->Controller().LocalUser(), nullptr);
  EXPECT_EQ(parts_.view->Controller().LocalUser()->user_name, "Ann");
  EXPECT_EQ(parts_.view->Controller().LocalUser()->privileges[3], 4u);
  // Two records were reported but the host gets one event, for the local user alone. Its data is
  // the role, 2 here.
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 782u);
  EXPECT_EQ(observer_.events[0].data, 2u);
  EXPECT_EQ(observer_.events[0].value, 0u);
}

TEST_F(UserObserverTest, WhileLoadingTheLocalUserOnlyReachesTheHost) {
  CDCApp& app = StartApp();
  // LoadDoc puts a loading step on the clock, and that is what holds the record back from the
  // view. The application's own copy and the host's event do not depend on it: the data below is
  // again the role, now 1.
  ASSERT_EQ(app.LoadDoc(), 0u);
  UserInfo_s me = *User(0, "Ann");
  me.role = 1;
  app.OnMyInfoUpdated({&me});
  EXPECT_EQ(app.OwnUser().user_name, "Ann");
  EXPECT_EQ(parts_.view->Controller().LocalUser(), nullptr);  // the view is not told
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 782u);
  EXPECT_EQ(observer_.events[0].data, 1u);
}

TEST_F(UserObserverTest, TheDcsTokenAndTheClosedConnectionAreTaken) {
  CDCApp& app = StartApp();
  app.OnDcsTokenChanged("tok");
  EXPECT_EQ(app.DcsToken(), "tok");
  // The host gets a status code for the closing; the text passed in is not part of what is
  // checked.
  app.OnCloseConnection("kicked");
  EXPECT_EQ(observer_.statuses, (std::vector<uint32_t>{124007}));
}

TEST_F(UserObserverTest, WithoutSdkClientOrClockTheLocalUserGoesNowhere) {
  CDCApp& app = MakeApp();
  tagAnnoCreateRecord record{};
  record.mode = kAnnoModeWhiteboard;
  record.user_id = kAppId;
  ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);  // view and document, no SDK client, no clock
  UserInfo_s me = *User(0, "Ann");
  app.OnMyInfoUpdated({&me});
  EXPECT_EQ(app.OwnUser().user_name, "");
  // Unlike the user record, the connection id is kept even without a clock or an SDK client, so it
  // must be stored before either is looked for.
  app.OnMyPrivilege("conn-7");
  EXPECT_EQ(app.ConnectionId(), "conn-7");
  EXPECT_EQ(parts_.view->Controller().LocalUser(), nullptr);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(UserObserverTest, WithoutViewTheUserReportsChangeNothing) {
  CDCApp& app = MakeApp();
  const UserInfo_s peer = *User(9);
  app.OnRequestPushActivity(2, 5);
  app.OnSessionChanged(&peer);
  app.OnUserActivity(Viewports({{9, 5}}));
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  app.OnReqSession({User(2)});
  app.OnActivityNotifyAction({4});
  app.OnReqSub({User(6)});
  app.OnReqSessionResp(0, false);
  EXPECT_EQ(parts_.views_made, 0);
  EXPECT_EQ(parts_.journal, Journal{});
  EXPECT_TRUE(bridge_.calls.empty());
}

// ---- Privileges and the page-integrating step ---------------------------------------------------

TEST_F(UserObserverTest, PrivilegesWhileLoadingStartThePageIntegratingStep) {
  // make_current puts the clock in a given state before the privilege arrives, and kind_after is
  // the kind of the loading step expected afterwards, 0 for none. Privileges start the step only
  // when a loading is already under way.
  struct Case {
    const char* name;
    std::function<void(CDCApp&)> make_current;
    uint32_t kind_after;
  };
  const Case cases[] = {
      {"nothing current", [](CDCApp&) {}, 0},
      {"document loading", [](CDCApp& app) { app.LoadDoc(); }, 3},
      {"document joining",
       [](CDCApp& app) { app.Clock()->SetCurrent(new CWbDocJoiningTransaction(&app)); }, 3},
      {"page integrating",
       [](CDCApp& app) { app.Clock()->SetCurrent(new CWbPageIntegratingTransaction(&app)); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts an application of its own, so a step left on the clock by one case is not
    // current in the next.
    CDCApp& app = StartApp();
    c.make_current(app);
    app.OnMyPrivilege("conn-7");
    EXPECT_EQ(app.ConnectionId(), "conn-7");
    EXPECT_EQ(CurrentKind(app), c.kind_after);
    if (c.kind_after == 0) {
      // CurrentKind alone would also answer 0 for a transaction that is no loading step; this
      // rules that out.
      EXPECT_EQ(app.Clock()->Current(), nullptr);
    }
  }
}

TEST_F(UserObserverTest, ThePageIntegratingStepReports124004AtItsTimeOutWithNoPageLoaded) {
  CDCApp& app = StartWithBridge();
  app.LoadDoc();
  app.OnMyPrivilege("conn-7");
  // The step's 30 s run from the privilege report. Time is advanced to one clock tick short of
  // that, where the step must still be current and silent, and then by that last tick, which makes
  // it execute.
  advance(30'000 - CWbAppClock::kTickMs);
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(CurrentKind(app), 3u);
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(observer_.statuses, (std::vector<uint32_t>{124004}));
  // The view ends its loading with the code (main object operation 6).
  const auto main_ops = MainOps();
  // Searched for instead of comparing the whole list, because loading may send the main object
  // other operations as well.
  EXPECT_NE(std::find(main_ops.begin(), main_ops.end(),
                      std::pair<uint32_t, std::vector<uint64_t>>{6, {0, 124004}}),
            main_ops.end());
  EXPECT_FALSE(parts_.view->IsDocLoading());
  EXPECT_EQ(app.Clock()->Current(), nullptr);
}

TEST_F(UserObserverTest, ThePageIntegratingStepEndsQuietlyOnceAPageIsLoaded) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  app.LoadDoc();
  app.OnMyPrivilege("conn-7");
  // The page is marked loaded while the step is still waiting. The step executes at its interval
  // all the same, finds a loaded page, and leaves the clock without reporting a status.
  MarkPagesLoaded({kActivePage});
  advance(30'000);
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(app.Clock()->Current(), nullptr);
}

TEST_F(UserObserverTest, ThePageIntegratingStepFailsWithoutDocument) {
  CDCApp& app = MakeApp();  // no document
  // No clock takes this step, so the test keeps it alive through its own reference and calls
  // Execute directly. With no document to ask about pages, Execute answers 1 and reports no
  // status, not even 124004.
  const auto step = CAnnoRefPtr<CWbPageIntegratingTransaction>::AddRef(
      new CWbPageIntegratingTransaction(&app));
  EXPECT_EQ(step->Kind(), 3u);
  EXPECT_EQ(step->Interval(), 30'000u);
  EXPECT_EQ(step->Execute(), 1u);
  EXPECT_TRUE(observer_.statuses.empty());
}

// ---- Push activity, sessions, follow mode -------------------------------------------------------

TEST_F(UserObserverTest, PushActivitySetsThePointerIntervalOrTheLeading) {
  // Kind 0 sets the pointer interval, and a value of 0 leaves it at the 100 of a fresh
  // application. Kind 2 governs leading: 0xFFFFE starts it and 0xFFFFF ends it. Kind 1 changes
  // neither.
  struct Case {
    uint32_t kind;
    uint32_t value;
    uint32_t interval;
    bool leading_before;
    uint32_t follow_state;  // after the report
  };
  const Case cases[] = {
      {0, 250, 250, false, kDCFollowNone},
      {0, 0, 100, false, kDCFollowNone},
      {1, 5, 100, false, kDCFollowNone},
      {2, 0, 100, true, kDCLeading},  // value 0: nothing, not even the end of leading
      {2, 0xFFFFE, 100, false, kDCLeading},
      {2, 0xFFFFF, 100, true, kDCFollowNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << ", " << c.value);
    CDCApp& app = StartApp();
    if (c.leading_before) parts_.view->SetLeading(true);
    app.OnRequestPushActivity(c.kind, c.value);
    // Both results are checked in every row, so a kind that touched the other kind's setting would
    // show up.
    EXPECT_EQ(app.Settings().pointer_interval_ms, c.interval);
    EXPECT_EQ(parts_.view->FollowState(), c.follow_state);
  }
}

TEST_F(UserObserverTest, SessionAnswersReachTheBridgesMainObject) {
  // With the flag false, statuses 0 and 1 send operation 11 with 5, status 2 sends it with 4, and
  // status 3 sends nothing. With the flag true, the same statuses 0 and 2 stay silent.
  struct Case {
    uint32_t status;
    bool flag;
    std::vector<std::pair<uint32_t, std::vector<uint64_t>>> ops;
  };
  const Case cases[] = {
      {0, false, {{11, {5}}}}, {1, false, {{11, {5}}}}, {2, false, {{11, {4}}}},
      {3, false, {}},          {0, true, {}},           {2, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.status << ", " << c.flag);
    CDCApp& app = StartWithBridge();
    app.OnReqSessionResp(c.status, c.flag);
    EXPECT_EQ(MainOps(), c.ops);
  }
}

TEST_F(UserObserverTest, SessionAndUserListReportsPassToTheView) {
  CDCApp& app = StartWithBridge();
  const UserInfo_s peer = *User(9);
  app.OnSessionChanged(&peer);
  EXPECT_EQ(parts_.view->FollowState(), kDCFollowing);
  EXPECT_EQ(parts_.view->FollowedUserIndex(), std::optional<uint32_t>{9});
  // A null peer ends the session: the view leaves follow mode and forgets the followed index.
  app.OnSessionChanged(nullptr);
  EXPECT_EQ(parts_.view->FollowState(), kDCFollowNone);
  EXPECT_EQ(parts_.view->FollowedUserIndex(), std::nullopt);

  auto indices = [&] {
    std::vector<uint32_t> found;
    for (const CDCUser& user : parts_.view->Controller().Users()) found.push_back(user.user_index);
    return found;
  };
  app.OnReqSession({User(2), User(3)});
  EXPECT_EQ(indices(), (std::vector<uint32_t>{2, 3}));
  // Removing 3 and 5 from the list {2, 3} leaves 2; index 5 was never in the list and is ignored.
  app.OnActivityNotifyAction({3, 5});
  EXPECT_EQ(indices(), std::vector<uint32_t>{2});
  app.OnReqSub({User(6)});
  // The bundle's users object hears of the two follow states (16), then of users added (17),
  // removed (18) and changed (19).
  std::vector<uint32_t> ops;
  // Only the operation codes are compared. Each report makes one call however many users it names:
  // adding users 2 and 3 gives a single 17. The change report gives its 19 although user 6 is not
  // in the list.
  for (const auto& [op, args] : UsersOps()) ops.push_back(op);
  EXPECT_EQ(ops, (std::vector<uint32_t>{16, 16, 17, 18, 19}));
}

// A viewport is shown by keeping it as its page's view state: the 2 × 2 rectangle at (21, 22)
// fills the 800 × 600 frame at the largest scale, 4, centred: offset ((800 - 8) / 2 - 84,
// (600 - 8) / 2 - 88) = (312, 208).
TEST_F(UserObserverTest, TheFollowedUsersLastViewportIsShown) {
  CDCApp& app = StartApp();
  parts_.view->SetViewState(kFrame);
  Follow(9);
  // User 9 appears twice, and the later entry wins: page 6 with the third rectangle, from (21, 22)
  // to (23, 24). Filling the frame would take a scale of min(800 / 2, 600 / 2) = 300, so the limit
  // of 4 decides.
  app.OnUserActivity(Viewports({{9, 5}, {3, 7}, {9, 6}, {4, 8}}));
  EXPECT_EQ(StoredView(6), std::make_tuple(4.0f, 312.0f, 208.0f));
  // Page 5 belongs to the followed user's earlier entry, which must not be applied even briefly,
  // since a stored state would remain. Pages 7 and 8 belong to other users.
  for (uint64_t page : {5u, 7u, 8u}) {
    EXPECT_EQ(StoredView(page), std::make_tuple(1.0f, 0.0f, 0.0f)) << page;
  }
}

TEST_F(UserObserverTest, ViewportsAreShownOnlyWhileFollowingSomeone) {
  CDCApp& app = StartApp();
  parts_.view->SetViewState(kFrame);
  app.OnUserActivity(Viewports({{9, 5}}));  // not following
  parts_.view->SetLeading(true);
  app.OnUserActivity(Viewports({{9, 5}}));
  // Leading is ended before following starts, so the last report is tested in follow mode and
  // fails to show anything only because it is empty. The single check at the end covers all three
  // reports.
  parts_.view->SetLeading(false);
  Follow(9);
  app.OnUserActivity(Viewports({}));  // nothing reported
  EXPECT_EQ(StoredView(5), std::make_tuple(1.0f, 0.0f, 0.0f));
}

// Without a message of the followed user there is no viewport to show: showing page 0 with an
// empty rectangle would send the view to a page that does not exist.
TEST_F(UserObserverTest, ActivityWithoutTheFollowedUsersMessageShowsNothing) {
  CDCApp& app = StartApp();
  parts_.view->SetViewState(kFrame);
  Follow(9);
  app.OnUserActivity(Viewports({{3, 5}, {4, 6}}));
  // Page 0 is checked along with the reported pages because that is what an unset page id reads as
  // in a protobuf message.
  for (uint64_t page : {0u, 5u, 6u}) {
    EXPECT_EQ(StoredView(page), std::make_tuple(1.0f, 0.0f, 0.0f)) << page;
  }
}

// ---- Cursors ------------------------------------------------------------------------------------

TEST_F(UserObserverTest, CursorsOfEightOtherUsersShowSixIndicators) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr* shown = UseIndicators();
  ASSERT_NE(shown, nullptr);
  CWbIndicatorMgr& indicators = *shown;
  // These two entries come first and must not use up an indicator: one is the local user's, the
  // other lies on a page that is not active. The eight that follow compete for six places in list
  // order, so users 2 to 7 get them and 8 and 9 go without.
  WbUserCursors cursors = Cursors({{kActivePage, kLocalUser, 5, 50}, {kOtherPage, 20, 5, 50}});
  for (uint32_t user = 2; user <= 9; ++user) {
    wbsdk::proto::WBUserCursor* cursor = cursors.Add();
    cursor->set_page_id(kActivePage);
    cursor->set_user_index(user);
    cursor->set_x(static_cast<float>(user * 10));
    cursor->set_y(50);
  }
  app.OnUserCursors(cursors);
  EXPECT_EQ(indicators.IndicatorCount(), 6u);
  for (uint32_t user = 2; user <= 7; ++user) {
    SCOPED_TRACE(user);
    const std::shared_ptr<CWbIndicator> indicator = indicators.FindByUser(user);
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(indicator->Layer(), nullptr);
    EXPECT_FALSE(indicator->Layer()->IsHidden());
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().x, static_cast<float>(user * 10));
    EXPECT_FLOAT_EQ(indicator->Layer()->Position().y, 22.0f);  // the anchor: 28 points above
  }
  for (uint32_t user : {kLocalUser, 8u, 9u, 20u}) {
    EXPECT_EQ(indicators.FindByUser(user), nullptr) << user;
  }
}

TEST_F(UserObserverTest, AShownUserMovesAndAHiddenIndicatorIsHandedToANewcomer) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr* shown = UseIndicators();
  ASSERT_NE(shown, nullptr);
  CWbIndicatorMgr& indicators = *shown;
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}, {kActivePage, 3, 200, 50}}));
  // Kept across the next report, so the position checks below prove that user 2's existing
  // indicator was moved and not replaced by a new one.
  const std::shared_ptr<CWbIndicator> second = indicators.FindByUser(2);
  ASSERT_NE(second, nullptr);
  // Hiding user 3's indicator makes it free to reuse. User 4 then takes it over with a new label
  // and position and it is shown again: the count stays 2 and user 3 can no longer be found.
  indicators.SetShown(*indicators.FindByUser(3), false);
  app.OnUserCursors(Cursors({{kActivePage, 2, 300, 60}, {kActivePage, 4, 400, 70}}));
  EXPECT_FLOAT_EQ(second->Layer()->Position().x, 300.0f);
  EXPECT_FLOAT_EQ(second->Layer()->Position().y, 32.0f);
  EXPECT_EQ(indicators.IndicatorCount(), 2u);
  EXPECT_EQ(indicators.FindByUser(3), nullptr);
  const std::shared_ptr<CWbIndicator> reused = indicators.FindByUser(4);
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(reused->Label(), L"user 4");
  EXPECT_FALSE(reused->Layer()->IsHidden());
  EXPECT_FLOAT_EQ(reused->Layer()->Position().x, 400.0f);
}

TEST_F(UserObserverTest, CursorsChangeNothingWithoutActivePageOrWithIndicatorsOff) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr* shown = UseIndicators(/*show_page=*/false);
  ASSERT_NE(shown, nullptr);
  CWbIndicatorMgr& indicators = *shown;
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  // The page is now active, so the disabled manager is the only thing left to stop the second
  // report.
  ShowPage(kActivePage);
  indicators.SetEnabled(false);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  // Once the canvas is gone there is no manager to show them.
  parts_.view->DestroyLayers();
  // The manager is asked for again because the reference taken above is no longer valid once the
  // layers are destroyed.
  EXPECT_EQ(parts_.view->IndicatorMgr(), nullptr);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
}

// A seventh user finds no indicator; the users after it in the list still have theirs moved.
TEST_F(UserObserverTest, ASeventhUsersCursorIsSkippedAndTheWalkGoesOn) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr* shown = UseIndicators();
  ASSERT_NE(shown, nullptr);
  CWbIndicatorMgr& indicators = *shown;
  app.OnUserCursors(Cursors({{kActivePage, 2, 10, 50},
                             {kActivePage, 3, 10, 50},
                             {kActivePage, 4, 10, 50},
                             {kActivePage, 5, 10, 50},
                             {kActivePage, 6, 10, 50},
                             {kActivePage, 7, 10, 50}}));
  ASSERT_EQ(indicators.IndicatorCount(), 6u);
  // User 8 stands before user 2 on purpose: a walk that stopped at the first user without an
  // indicator would leave user 2 at x = 10. None of the six is hidden, so there is none to reuse.
  app.OnUserCursors(Cursors({{kActivePage, 8, 10, 50}, {kActivePage, 2, 300, 60}}));
  EXPECT_EQ(indicators.FindByUser(8), nullptr);
  EXPECT_FLOAT_EQ(indicators.FindByUser(2)->Layer()->Position().x, 300.0f);
}

// A cursor at a point that is not finite names no place: no indicator is made, reused or shown.
TEST_F(UserObserverTest, CursorsAtPointsThatAreNotFiniteAreSkipped) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr* shown = UseIndicators();
  ASSERT_NE(shown, nullptr);
  CWbIndicatorMgr& indicators = *shown;
  const float infinity = std::numeric_limits<float>::infinity();
  // One bad coordinate is enough: the first cursor has only a bad x, the second only a bad y.
  app.OnUserCursors(Cursors({{kActivePage, 2, kNaN, 50}, {kActivePage, 3, 10, infinity}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  ASSERT_NE(indicators.FindByUser(2), nullptr);
  // A hidden indicator is now there for the taking. User 3's cursor must be rejected before one is
  // looked for, or user 2 would lose the indicator to a user with no valid position.
  indicators.SetShown(*indicators.FindByUser(2), false);
  app.OnUserCursors(Cursors({{kActivePage, 3, kNaN, 50}}));
  EXPECT_EQ(indicators.FindByUser(3), nullptr);
  EXPECT_TRUE(indicators.FindByUser(2)->Layer()->IsHidden());
}

}  // namespace
}  // namespace dc_app_test
