// The view's navigation entries: a page rectangle shown (fitted to the frame, kept as the page's
// view state, the page switched to or asked for), leading and following, the viewport sent while
// leading, the right to change tools and the page commands.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using wbsdk::user::UserInfo_s;

constexpr uint32_t kShowUnheldPageEvent = 35;
constexpr uint32_t kViewportEvent = 46;
constexpr uint64_t kAllOnes = ~uint64_t{0};

UserInfo_s User(uint32_t index) {
  UserInfo_s user;
  user.user_index = index;
  return user;
}

// The viewport record view events 35 and 46 point to.
struct Viewport {
  uint64_t page_id;
  float rect[4];
};

using Seen3 = std::tuple<float, float, float>;  // scale, offset x, offset y

class DCViewNavigationTest : public DCViewTest {
 protected:
  uint64_t ActivePageId() const { return first_page_->GetID(); }
  Seen3 StoredView(uint64_t page_id) const {
    const DCPageViewState state = doc_->GetPageViewState(page_id);
    return {state.scale, state.offset_x, state.offset_y};
  }
  Seen3 Seen() const {
    const DCViewState& state = view_->ViewState();
    return {state.scale, state.offset.x, state.offset.y};
  }
  // Copies of the viewport records of view event 46, read during the event.
  void RecordViewports() {
    observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
      if (id == kViewportEvent) sent_.push_back(*reinterpret_cast<const Viewport*>(record.value));
    };
  }
  std::optional<uint32_t> Followed() const { return view_->FollowedUserIndex(); }
  // Calls of the bundle's users object's operation 18 (the followers are gone).
  size_t UsersObjectTold() const {
    size_t count = 0;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kUsers)) {
      count += call.op == kBridgeUsersRemoved;
    }
    return count;
  }
  // Neither leading nor following, nobody in the user list, the document back, at scale 1.
  void Settle() {
    View().SetLeading(false);
    View().EnterFollowMode(nullptr);
    View().Controller().Users().clear();
    View().SetDocument(doc_.get());
    DCViewState state = View().ViewState();
    state.scale = 1;
    View().SetViewState(state);
    sent_.clear();
  }

  std::vector<Viewport> sent_;
};

// ---- ShowPageRect -------------------------------------------------------------------------------

// The rectangle fills the 800 × 600 frame at the largest scale that fits it (within 0.25..4),
// centred; the active page takes it at once.
TEST_F(DCViewNavigationTest, TheActivePageIsShownAtTheFittingScaleCentred) {
  struct Case {
    const char* name;
    float rect[4];
    float scale, offset_x, offset_y;
  };
  const Case cases[] = {
      // min(800 / 400, 600 / 200) = 2: ((800 - 800) / 2 - 200, (600 - 400) / 2 - 100).
      {"fits at 2", {100, 50, 500, 250}, 2.0f, -200.0f, 0.0f},
      // min(800 / 100, 600 / 100) = 6, kept at 4: ((800 - 400) / 2 - 0, (600 - 400) / 2 - 0).
      {"at most 4", {0, 0, 100, 100}, 4.0f, 200.0f, 100.0f},
      // 800 / 8000 = 0.1, kept at 0.25: ((800 - 2000) / 2, (600 - 25) / 2).
      {"at least 0.25", {0, 0, 8000, 100}, 0.25f, -600.0f, 287.5f},
      // A leader's viewport at scale 2 from (-100, -50): min(800 / 400, 600 / 300) = 2, and
      // (0 - 50 × 2, 0 - 25 × 2).
      {"a leader's viewport", {50, 25, 450, 325}, 2.0f, -100.0f, -50.0f},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen3 expected{c.scale, c.offset_x, c.offset_y};
    EXPECT_EQ(View().ShowPageRect(ActivePageId(), c.rect), 0u);
    EXPECT_EQ(Seen(), expected);
    EXPECT_EQ(StoredView(ActivePageId()), expected);
    EXPECT_TRUE(observer_.Of(kShowUnheldPageEvent).empty());
  }
}

// On a narrower frame the width decides: min(400 / 400, 600 / 300) = 1, the rectangle's 300
// points of height centred in 600: ((400 - 400) / 2 - 50, (600 - 300) / 2 - 25).
TEST_F(DCViewNavigationTest, ANarrowFrameFitsTheRectangleByItsWidth) {
  DCViewSetup setup;
  setup.content_rect = {0, 0, 400, 600};
  Build(setup);
  const float rect[4] = {50, 25, 450, 325};
  EXPECT_EQ(View().ShowPageRect(ActivePageId(), rect), 0u);
  EXPECT_EQ(Seen(), Seen3(1.0f, -50.0f, 125.0f));
  EXPECT_EQ(StoredView(ActivePageId()), Seen3(1.0f, -50.0f, 125.0f));
}

TEST_F(DCViewNavigationTest, APageTheDocumentDoesNotHoldIsAskedForWithItsViewKept) {
  Build();
  Viewport asked{};
  observer_.on_event = [&](uint32_t id, const tagAnnoViewEvent& record) {
    if (id == kShowUnheldPageEvent) asked = *reinterpret_cast<const Viewport*>(record.value);
  };
  const float rect[4] = {0, 0, 400, 300};
  View().ShowPageRect(77, rect);
  ASSERT_EQ(observer_.Of(kShowUnheldPageEvent).size(), 1u);
  EXPECT_EQ(observer_.Of(kShowUnheldPageEvent)[0].data, 0u);
  EXPECT_EQ(asked.page_id, 77u);
  EXPECT_EQ(asked.rect[2], 400.0f);
  EXPECT_EQ(StoredView(77), Seen3(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(Seen(), Seen3(1.0f, 0.0f, 0.0f));  // the page shown stays as it was
}

TEST_F(DCViewNavigationTest, AnotherHeldPageIsSwitchedToAfterTheToolEnds) {
  Build();
  const auto second = AddPage();
  RecordingWBTool& tool = Tool(43);  // the pan tool needs no canvas
  View().SetCurrentTool(&tool);
  journal_.clear();
  const float rect[4] = {0, 0, 400, 300};
  View().ShowPageRect(second->GetID(), rect);
  EXPECT_EQ(doc_->GetActivePageID(), second->GetID());
  EXPECT_EQ(StoredView(second->GetID()), Seen3(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "tool43.EndEditing none"), 1);
}

// A followed peer's viewport arrives as it was sent: a rectangle of infinite, undefined or
// crossed edges would give the view a scale or offset of no value, and page 0 (what a peer that
// named no page sends) would become the page the application waits for.
TEST_F(DCViewNavigationTest, RectanglesThatNameNoPlaceAndPagesThatAreNoneAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float largest = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    bool active_page;  // else page 0
    float rect[4];
  };
  const Case cases[] = {
      {"page 0", false, {0, 0, 100, 100}},
      {"infinite right", true, {0, 0, inf, 100}},
      {"undefined top", true, {0, nan, 100, 100}},
      {"no width", true, {50, 0, 50, 100}},
      {"right of left crossed", true, {100, 0, 50, 100}},
      {"bottom above top", true, {0, 100, 100, 50}},
      {"nothing at all", true, {0, 0, 0, 0}},
      // Finite edges whose width is not.
      {"width past the float", true, {-largest, 0, largest, 100}},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t page = c.active_page ? ActivePageId() : 0;
    EXPECT_EQ(View().ShowPageRect(page, c.rect), 1u);
    EXPECT_EQ(Seen(), Seen3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(StoredView(ActivePageId()), Seen3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(StoredView(0), StoredView(kAllOnes - 1));  // nothing stored for page 0
    EXPECT_TRUE(observer_.events.empty());
  }
  const float good[4] = {0, 0, 100, 100};
  EXPECT_EQ(View().ShowPageRect(kAllOnes, good), 1u);
  View().SetDocument(nullptr);
  EXPECT_EQ(View().ShowPageRect(ActivePageId(), good), 1u);
  View().SetDocument(doc_.get());
  EXPECT_TRUE(observer_.events.empty());
}

// ---- Leading and following ----------------------------------------------------------------------

enum class FollowStep { kFollow9, kFollowNobody, kLead, kStopLeading };

// The state after each step from each state; the bundle's users object hears of the end of
// leading (operation 18), and the start of leading sends the viewport at the next tick.
TEST_F(DCViewNavigationTest, FollowModeMovesBetweenItsThreeStates) {
  struct Case {
    const char* name;
    uint32_t from;  // reached by following 7 (1) or leading (2)
    FollowStep step;
    uint32_t state;
    std::optional<uint32_t> followed;
    bool bundle_told;
    bool viewport_sent;
  };
  const std::optional<uint32_t> nobody;
  const Case cases[] = {
      {"none, follow", kDCFollowNone, FollowStep::kFollow9, kDCFollowing, 9u, false, false},
      {"none, follow nobody", kDCFollowNone, FollowStep::kFollowNobody, kDCFollowNone, nobody,
       false, false},
      {"none, lead", kDCFollowNone, FollowStep::kLead, kDCLeading, nobody, false, true},
      {"none, stop leading", kDCFollowNone, FollowStep::kStopLeading, kDCFollowNone, nobody,
       false, false},
      {"following, follow another", kDCFollowing, FollowStep::kFollow9, kDCFollowing, 9u, false,
       false},
      {"following, follow nobody", kDCFollowing, FollowStep::kFollowNobody, kDCFollowNone, nobody,
       false, false},
      {"following, lead", kDCFollowing, FollowStep::kLead, kDCLeading, nobody, false, true},
      {"following, stop leading", kDCFollowing, FollowStep::kStopLeading, kDCFollowing, 7u, false,
       false},
      {"leading, follow", kDCLeading, FollowStep::kFollow9, kDCFollowing, 9u, true, false},
      {"leading, follow nobody", kDCLeading, FollowStep::kFollowNobody, kDCLeading, nobody, false,
       false},
      {"leading, lead", kDCLeading, FollowStep::kLead, kDCLeading, nobody, false, false},
      {"leading, stop leading", kDCLeading, FollowStep::kStopLeading, kDCFollowNone, nobody, true,
       false},
  };
  Build();
  ConnectBridge();
  RecordViewports();
  const UserInfo_s seven = User(7), nine = User(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    if (c.from == kDCFollowing) View().EnterFollowMode(&seven);
    if (c.from == kDCLeading) {
      View().SetLeading(true);
      advance(CDCView::kViewportSendPeriodMs);  // the viewport of the start of leading
      pump();
    }
    ASSERT_EQ(View().FollowState(), c.from);
    sent_.clear();
    bridge_.calls.clear();
    switch (c.step) {
      case FollowStep::kFollow9:
        View().EnterFollowMode(&nine);
        break;
      case FollowStep::kFollowNobody:
        View().EnterFollowMode(nullptr);
        break;
      case FollowStep::kLead:
        View().SetLeading(true);
        break;
      case FollowStep::kStopLeading:
        View().SetLeading(false);
        break;
    }
    EXPECT_EQ(View().FollowState(), c.state);
    EXPECT_EQ(Followed(), c.followed);
    EXPECT_EQ(UsersObjectTold(), c.bundle_told ? 1u : 0u);
    advance(CDCView::kViewportSendPeriodMs);
    pump();
    EXPECT_EQ(sent_.size(), c.viewport_sent ? 1u : 0u);
  }
}

// The users who followed the leader are forgotten when the leading ends, whichever way.
TEST_F(DCViewNavigationTest, TheEndOfLeadingForgetsTheFollowers) {
  Build();
  const UserInfo_s nine = User(9);
  for (bool by_following : {false, true}) {
    SCOPED_TRACE(by_following);
    Settle();
    View().SetLeading(true);
    View().OnUsersAdded({std::make_shared<const UserInfo_s>(User(3))});
    ASSERT_EQ(View().Controller().Users().size(), 1u);
    if (by_following) {
      View().EnterFollowMode(&nine);
    } else {
      View().SetLeading(false);
    }
    EXPECT_TRUE(View().Controller().Users().empty());
  }
}

// The followed user's record is the view's own copy.
TEST_F(DCViewNavigationTest, TheFollowedUserIsACopy) {
  Build();
  UserInfo_s user = User(9);
  View().EnterFollowMode(&user);
  user.user_index = 4;
  EXPECT_EQ(Followed(), std::optional<uint32_t>{9});
}

// ---- The viewport sent while leading ------------------------------------------------------------

// Offset (-100, -50) at scale 2 on the 800 × 600 frame shows (50, 25)-(450, 325) of the page; the
// magnification stays out of it.
TEST_F(DCViewNavigationTest, WhileLeadingTheViewportGoesOutAtTheNextViewportTick) {
  Build();
  RecordViewports();
  SeeAt(2, -100, -50);
  View().SetMagnificationValue(3);
  View().SetLeading(true);
  EXPECT_TRUE(sent_.empty());
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(observer_.Of(kViewportEvent)[0].data, 0u);
  EXPECT_EQ(sent_[0].page_id, ActivePageId());
  EXPECT_EQ(sent_[0].rect[0], 50.0f);
  EXPECT_EQ(sent_[0].rect[1], 25.0f);
  EXPECT_EQ(sent_[0].rect[2], 450.0f);
  EXPECT_EQ(sent_[0].rect[3], 325.0f);
  // Nothing more until asked again.
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(DCViewNavigationTest, NoViewportGoesOutUnlessLeadingWithADocumentAndAScale) {
  Build();
  RecordViewports();
  struct Case {
    const char* name;
    std::function<void()> set_up;
  };
  const Case cases[] = {
      {"not leading", [this] { View().OnUsersAdded({}); }},
      {"no document",
       [this] {
         View().SetLeading(true);
         View().SetDocument(nullptr);
       }},
      // A scale of 0 would send the others infinite edges.
      {"scale 0",
       [this] {
         DCViewState zero = View().ViewState();
         zero.scale = 0;
         View().SetViewState(zero);
         View().SetLeading(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    c.set_up();
    advance(CDCView::kViewportSendPeriodMs);
    pump();
    EXPECT_TRUE(sent_.empty());
  }
  Settle();
}

// ---- Shortcuts and commands ---------------------------------------------------------------------

// Bit 1 of the local user's fourth privilege value; no local user, no right.
TEST_F(DCViewNavigationTest, ToolChangesNeedTheLocalUsersShortcutRight) {
  Build();
  EXPECT_FALSE(View().CanUseShortcuts());
  const std::vector<std::pair<uint32_t, bool>> cases = {{2, true}, {3, true}, {1, false}, {4, false}};
  for (const auto& [privilege, allowed] : cases) {
    SCOPED_TRACE(privilege);
    UserInfo_s user = User(1);
    user.privileges[3] = privilege;
    View().SetLocalUser(user);
    EXPECT_EQ(View().CanUseShortcuts(), allowed);
  }
}

TEST_F(DCViewNavigationTest, PageCommandsReachTheDocument) {
  Build();
  const auto second = AddPage();
  EXPECT_EQ(View().OnCmd(42, second->GetID()), 0u);
  EXPECT_EQ(doc_->GetActivePageID(), second->GetID());
  EXPECT_EQ(View().OnCmd(39, ActivePageId()), 0u);  // the first page goes
  uint32_t pages = 0;
  data_doc_->GetPageCount(pages);
  EXPECT_EQ(pages, 1u);

  View().SetDocument(nullptr);
  EXPECT_EQ(View().OnCmd(42, second->GetID()), 0u);  // nothing to command
  View().SetAppObserver(nullptr);
  EXPECT_EQ(View().OnCmd(42, second->GetID()), 1u);
  View().SetDocument(doc_.get());
}

}  // namespace
}  // namespace dc_view_test
