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
#include "tests/render/quiet_compositor.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"

namespace dc_app_test {
namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using wbsdk::user::UserInfo_s;
using wbsdk::user::UserRecord;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kLocalUser = 1;
constexpr uint64_t kActivePage = 10;
constexpr uint64_t kOtherPage = 11;

UserRecord User(uint32_t index, std::string name = "") {
  auto user = std::make_shared<UserInfo_s>();
  user->user_index = index;
  user->user_name = std::move(name);
  return user;
}

// The (op, args) of the calls one bridge object received.
std::vector<std::pair<uint32_t, std::vector<uint64_t>>> OpsOf(const std::vector<BridgeCall>& calls) {
  std::vector<std::pair<uint32_t, std::vector<uint64_t>>> ops;
  for (const BridgeCall& call : calls) ops.push_back({call.op, call.args});
  return ops;
}

uint32_t CurrentKind(CDCApp& app) {
  auto* current = dynamic_cast<CWbLoadingTransaction*>(app.Clock()->Current());
  return current != nullptr ? current->Kind() : 0;
}

// The view's face towards the indicators: the identity mapping on an 800 × 600 canvas.
class CanvasFace final : public CWbIndicatorMgrObserver {
 public:
  tagAnnoRectF GetCanvasBounds() override { return {0, 0, 800, 600}; }
  void DocToView(float*, float*) override {}
  uint32_t GetLocalUserIndex() override { return kLocalUser; }
};

class UserObserverTest : public DCAppTest {
 protected:
  void SetUp() override {
    DCAppTest::SetUp();
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(1.0));
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    indicators_.reset();
    DCAppTest::TearDown();
    ResetDpiScaleForTesting();
  }

  // A started application whose view's controller holds the fake bridge's proxy.
  CDCApp& StartWithBridge() {
    CDCApp& app = StartApp();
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

  // The view gets an indicator manager; the document opens "doc-1" and, with show_page, shows
  // kActivePage.
  CWbIndicatorMgr& UseIndicators(bool show_page = true) {
    indicators_ = std::make_unique<CWbIndicatorMgr>(&compositor_, &canvas_);
    parts_.view->indicator_mgr = indicators_.get();
    EXPECT_TRUE(OpenDocument(*app_));
    if (show_page) ShowPage(kActivePage);
    return *indicators_;
  }

  WbAppTestContext context_;
  FakeWBBridge bridge_;
  anno_test::QuietCompositor compositor_;
  CanvasFace canvas_;
  std::unique_ptr<CWbIndicatorMgr> indicators_;
};

WbUserCursors Cursors(std::initializer_list<std::tuple<uint64_t, uint32_t, float, float>> list) {
  WbUserCursors cursors;
  for (const auto& [page, user, x, y] : list) {
    wbsdk::proto::WBUserCursor* cursor = cursors.Add();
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
  CDCApp& app = StartWithBridge();
  app.OnRosterAdded({User(3), User(4)}, 5);
  EXPECT_EQ(parts_.view->pending_user_indices, (std::set<uint32_t>{3, 4}));
  EXPECT_EQ(parts_.view->last_roster_index, 5u);
  app.OnRosterRemoved({User(3)}, 4);
  EXPECT_EQ(parts_.view->pending_user_indices, (std::set<uint32_t>{4}));
  EXPECT_EQ(parts_.view->last_roster_index, 4u);
  app.OnRosterRemoved({User(4)}, 3);
  EXPECT_TRUE(parts_.view->pending_user_indices.empty());
  EXPECT_EQ(parts_.view->last_roster_index, 3u);
  EXPECT_TRUE(UsersOps().empty());
}

TEST_F(UserObserverTest, OnceTheLocalUserIsKnownTheBridgeHearsEachRosterChange) {
  CDCApp& app = StartWithBridge();
  parts_.view->has_local_user = true;
  app.OnRosterAdded({User(3), User(4)}, 5);
  app.OnRosterRemoved({User(3)}, 4);
  using Ops = std::vector<std::pair<uint32_t, std::vector<uint64_t>>>;
  EXPECT_EQ(UsersOps(), (Ops{{3, {3, 5}}, {3, {4, 5}}, {4, {3, 4}}}));
  EXPECT_TRUE(parts_.view->pending_user_indices.empty());
  EXPECT_EQ(parts_.view->last_roster_index, 0u);
}

TEST_F(UserObserverTest, UpdatedRecordsReachTheBridgeByUserIndex) {
  CDCApp& app = StartWithBridge();
  const UserInfo_s first = *User(6);
  const UserInfo_s second = *User(9);
  app.OnRosterUpdated({&first, nullptr, &second});
  using Ops = std::vector<std::pair<uint32_t, std::vector<uint64_t>>>;
  EXPECT_EQ(UsersOps(), (Ops{{5, {6}}, {5, {9}}}));
}

TEST_F(UserObserverTest, RosterReportsWithoutViewOrSdkClientChangeNothing) {
  // No view yet.
  CDCApp& app = MakeApp();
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
  app.OnMyInfoUpdated({&other, &me});
  EXPECT_EQ(app.OwnUser().user_name, "Ann");
  EXPECT_EQ(app.OwnUser().avatar, "av");
  EXPECT_EQ(app.OwnUser().user_id, "u-1");
  EXPECT_EQ(app.OwnUser().role, 2u);
  EXPECT_EQ(app.OwnUser().email, "a@x");
  EXPECT_EQ(app.OwnUser().privileges, (std::array<uint32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(app.OwnUser().extra_3, 3u);
  EXPECT_EQ(parts_.view->local_user.user_name, "Ann");
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 782u);
  EXPECT_EQ(observer_.events[0].data, 2u);
  EXPECT_EQ(observer_.events[0].value, 0u);
}

TEST_F(UserObserverTest, WhileLoadingTheLocalUserOnlyReachesTheHost) {
  CDCApp& app = StartApp();
  ASSERT_EQ(app.LoadDoc(), 0u);
  parts_.journal.clear();
  UserInfo_s me = *User(0, "Ann");
  me.role = 1;
  app.OnMyInfoUpdated({&me});
  EXPECT_EQ(app.OwnUser().user_name, "Ann");
  EXPECT_EQ(parts_.journal, Journal{});  // no SetLocalUser
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].code, 782u);
  EXPECT_EQ(observer_.events[0].data, 1u);
}

TEST_F(UserObserverTest, TheDcsTokenAndTheClosedConnectionAreTaken) {
  CDCApp& app = StartApp();
  app.OnDcsTokenChanged("tok");
  EXPECT_EQ(app.DcsToken(), "tok");
  app.OnCloseConnection("kicked");
  EXPECT_EQ(observer_.statuses, (std::vector<uint32_t>{124007}));
}

TEST_F(UserObserverTest, WithoutSdkClientOrClockTheLocalUserGoesNowhere) {
  CDCApp& app = MakeApp();
  tagAnnoCreateRecord record{};
  record.mode = kAnnoModeWhiteboard;
  record.user_id = kAppId;
  ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);  // view and document, no SDK client, no clock
  parts_.journal.clear();
  UserInfo_s me = *User(0, "Ann");
  app.OnMyInfoUpdated({&me});
  EXPECT_EQ(app.OwnUser().user_name, "");
  app.OnMyPrivilege("conn-7");
  EXPECT_EQ(app.ConnectionId(), "conn-7");
  EXPECT_EQ(parts_.journal, Journal{});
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
    CDCApp& app = StartApp();
    c.make_current(app);
    app.OnMyPrivilege("conn-7");
    EXPECT_EQ(app.ConnectionId(), "conn-7");
    EXPECT_EQ(CurrentKind(app), c.kind_after);
    if (c.kind_after == 0) {
      EXPECT_EQ(app.Clock()->Current(), nullptr);
    }
  }
}

TEST_F(UserObserverTest, ThePageIntegratingStepReports124004AtItsTimeOutWithNoPageLoaded) {
  CDCApp& app = StartApp();
  app.LoadDoc();
  app.OnMyPrivilege("conn-7");
  advance(30'000 - CWbAppClock::kTickMs);
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(CurrentKind(app), 3u);
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(observer_.statuses, (std::vector<uint32_t>{124004}));
  EXPECT_NE(std::find(parts_.journal.begin(), parts_.journal.end(), "view.EndDocLoading 124004"),
            parts_.journal.end());
  EXPECT_EQ(app.Clock()->Current(), nullptr);
}

TEST_F(UserObserverTest, ThePageIntegratingStepEndsQuietlyOnceAPageIsLoaded) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  app.LoadDoc();
  app.OnMyPrivilege("conn-7");
  MarkPagesLoaded({kActivePage});
  advance(30'000);
  EXPECT_TRUE(observer_.statuses.empty());
  EXPECT_EQ(app.Clock()->Current(), nullptr);
}

TEST_F(UserObserverTest, ThePageIntegratingStepFailsWithoutDocument) {
  CDCApp& app = MakeApp();  // no document
  const auto step = CAnnoRefPtr<CWbPageIntegratingTransaction>::AddRef(
      new CWbPageIntegratingTransaction(&app));
  EXPECT_EQ(step->Kind(), 3u);
  EXPECT_EQ(step->Interval(), 30'000u);
  EXPECT_EQ(step->Execute(), 1u);
  EXPECT_TRUE(observer_.statuses.empty());
}

// ---- Push activity, sessions, follow mode -------------------------------------------------------

TEST_F(UserObserverTest, PushActivitySetsThePointerIntervalOrTheLeading) {
  struct Case {
    uint32_t kind;
    uint32_t value;
    uint32_t interval;
    Journal journal;
  };
  const Case cases[] = {
      {0, 250, 250, {}},
      {0, 0, 100, {}},
      {1, 5, 100, {}},
      {2, 0, 100, {}},
      {2, 0xFFFFE, 100, {"view.SetLeading true"}},
      {2, 0xFFFFF, 100, {"view.SetLeading false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << ", " << c.value);
    CDCApp& app = StartApp();
    parts_.journal.clear();
    app.OnRequestPushActivity(c.kind, c.value);
    EXPECT_EQ(app.Settings().pointer_interval_ms, c.interval);
    EXPECT_EQ(parts_.journal, c.journal);
  }
}

TEST_F(UserObserverTest, SessionAnswersReachTheBridgesMainObject) {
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
  CDCApp& app = StartApp();
  parts_.journal.clear();
  const UserInfo_s peer = *User(9);
  app.OnSessionChanged(&peer);
  app.OnSessionChanged(nullptr);
  app.OnReqSession({User(2), User(3)});
  app.OnActivityNotifyAction({4, 5});
  app.OnReqSub({User(6)});
  EXPECT_EQ(parts_.journal,
            (Journal{"view.EnterFollowMode 9", "view.EnterFollowMode none", "view.OnUsersAdded 2 3",
                     "view.OnUsersRemoved 4 5", "view.OnUsersChanged 6"}));
}

TEST_F(UserObserverTest, TheFollowedUsersLastViewportIsShown) {
  CDCApp& app = StartApp();
  parts_.view->follow_state = kDCFollowing;
  parts_.view->followed_user = 9;
  app.OnUserActivity(Viewports({{9, 5}, {3, 7}, {9, 6}, {4, 8}}));
  ASSERT_EQ(parts_.view->shown_rects.size(), 1u);
  EXPECT_EQ(parts_.view->shown_rects[0].page_id, 6u);
  EXPECT_EQ(parts_.view->shown_rects[0].rect, (std::array<float, 4>{21, 22, 23, 24}));
}

TEST_F(UserObserverTest, ViewportsAreShownOnlyWhileFollowingSomeone) {
  CDCApp& app = StartApp();
  app.OnUserActivity(Viewports({{9, 5}}));  // not following
  parts_.view->follow_state = kDCLeading;
  app.OnUserActivity(Viewports({{9, 5}}));
  parts_.view->follow_state = kDCFollowing;
  app.OnUserActivity(Viewports({}));  // nothing reported
  EXPECT_TRUE(parts_.view->shown_rects.empty());
}

// Without a message of the followed user there is no viewport to show: showing page 0 with an
// empty rectangle would send the view to a page that does not exist.
TEST_F(UserObserverTest, ActivityWithoutTheFollowedUsersMessageShowsNothing) {
  CDCApp& app = StartApp();
  parts_.view->follow_state = kDCFollowing;
  parts_.view->followed_user = 9;
  app.OnUserActivity(Viewports({{3, 5}, {4, 6}}));
  EXPECT_TRUE(parts_.view->shown_rects.empty());
}

// ---- Cursors ------------------------------------------------------------------------------------

TEST_F(UserObserverTest, CursorsOfEightOtherUsersShowSixIndicators) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr& indicators = UseIndicators();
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
  CWbIndicatorMgr& indicators = UseIndicators();
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}, {kActivePage, 3, 200, 50}}));
  const std::shared_ptr<CWbIndicator> second = indicators.FindByUser(2);
  ASSERT_NE(second, nullptr);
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
  CWbIndicatorMgr& indicators = UseIndicators(/*show_page=*/false);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  ShowPage(kActivePage);
  indicators.SetEnabled(false);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  parts_.view->indicator_mgr = nullptr;
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
}

// A seventh user finds no indicator; the users after it in the list still have theirs moved.
TEST_F(UserObserverTest, ASeventhUsersCursorIsSkippedAndTheWalkGoesOn) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr& indicators = UseIndicators();
  app.OnUserCursors(Cursors({{kActivePage, 2, 10, 50},
                             {kActivePage, 3, 10, 50},
                             {kActivePage, 4, 10, 50},
                             {kActivePage, 5, 10, 50},
                             {kActivePage, 6, 10, 50},
                             {kActivePage, 7, 10, 50}}));
  ASSERT_EQ(indicators.IndicatorCount(), 6u);
  app.OnUserCursors(Cursors({{kActivePage, 8, 10, 50}, {kActivePage, 2, 300, 60}}));
  EXPECT_EQ(indicators.FindByUser(8), nullptr);
  EXPECT_FLOAT_EQ(indicators.FindByUser(2)->Layer()->Position().x, 300.0f);
}

// A cursor at a point that is not finite names no place: no indicator is made, reused or shown.
TEST_F(UserObserverTest, CursorsAtPointsThatAreNotFiniteAreSkipped) {
  CDCApp& app = StartApp();
  CWbIndicatorMgr& indicators = UseIndicators();
  const float infinity = std::numeric_limits<float>::infinity();
  app.OnUserCursors(Cursors({{kActivePage, 2, kNaN, 50}, {kActivePage, 3, 10, infinity}}));
  EXPECT_EQ(indicators.IndicatorCount(), 0u);
  app.OnUserCursors(Cursors({{kActivePage, 2, 100, 50}}));
  ASSERT_NE(indicators.FindByUser(2), nullptr);
  indicators.SetShown(*indicators.FindByUser(2), false);
  app.OnUserCursors(Cursors({{kActivePage, 3, kNaN, 50}}));
  EXPECT_EQ(indicators.FindByUser(3), nullptr);
  EXPECT_TRUE(indicators.FindByUser(2)->Layer()->IsHidden());
}

}  // namespace
}  // namespace dc_app_test
