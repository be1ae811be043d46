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

// A followed peer's viewport arrives as it was sent: a rectangle of infinite or undefined edges
// would give the view an offset of no value.
TEST_F(DCViewNavigationTest, RectanglesThatNameNoPlaceAndPagesThatAreNoneAreRefused) {
  Build();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinite_right[4] = {0, 0, inf, 100};
  const float undefined_top[4] = {0, nan, 100, 100};
  const float good[4] = {0, 0, 100, 100};
  EXPECT_EQ(View().ShowPageRect(ActivePageId(), infinite_right), 1u);
  EXPECT_EQ(View().ShowPageRect(ActivePageId(), undefined_top), 1u);
  EXPECT_EQ(View().ShowPageRect(kAllOnes, good), 1u);
  EXPECT_EQ(Seen(), Seen3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(StoredView(ActivePageId()), Seen3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(observer_.events.empty());
  View().SetDocument(nullptr);
  EXPECT_EQ(View().ShowPageRect(ActivePageId(), good), 1u);
  View().SetDocument(doc_.get());
}

// ---- Leading and following ----------------------------------------------------------------------

enum class FollowStep { kFollow9, kFollowNobody, kLead, kStopLeading };

TEST_F(DCViewNavigationTest, FollowModeMovesBetweenItsThreeStates) {
  struct Case {
    const char* name;
    uint32_t from;  // reached by following 7 (1) or leading (2)
    FollowStep step;
    uint32_t state;
    std::optional<uint32_t> followed;
  };
  const std::optional<uint32_t> nobody;
  const Case cases[] = {
      {"none, follow", kDCFollowNone, FollowStep::kFollow9, kDCFollowing, 9u},
      {"none, follow nobody", kDCFollowNone, FollowStep::kFollowNobody, kDCFollowNone, nobody},
      {"none, lead", kDCFollowNone, FollowStep::kLead, kDCLeading, nobody},
      {"none, stop leading", kDCFollowNone, FollowStep::kStopLeading, kDCFollowNone, nobody},
      {"following, follow another", kDCFollowing, FollowStep::kFollow9, kDCFollowing, 9u},
      {"following, follow nobody", kDCFollowing, FollowStep::kFollowNobody, kDCFollowNone, nobody},
      {"following, lead", kDCFollowing, FollowStep::kLead, kDCLeading, nobody},
      {"following, stop leading", kDCFollowing, FollowStep::kStopLeading, kDCFollowing, 7u},
      {"leading, follow", kDCLeading, FollowStep::kFollow9, kDCFollowing, 9u},
      {"leading, follow nobody", kDCLeading, FollowStep::kFollowNobody, kDCLeading, nobody},
      {"leading, lead", kDCLeading, FollowStep::kLead, kDCLeading, nobody},
      {"leading, stop leading", kDCLeading, FollowStep::kStopLeading, kDCFollowNone, nobody},
  };
  Build();
  const UserInfo_s seven = User(7), nine = User(9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    if (c.from == kDCFollowing) View().EnterFollowMode(&seven);
    if (c.from == kDCLeading) View().SetLeading(true);
    ASSERT_EQ(View().FollowState(), c.from);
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
