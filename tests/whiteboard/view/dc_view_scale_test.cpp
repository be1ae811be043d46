// The view's scale and offset as the user moves them: the scale table's steps about the frame's
// centre, scaling about a point and the magnify gesture, the magnification, panning, and what a
// change of the viewport does while following or leading.
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using anno_view_test::ViewEventRecord;

constexpr uint32_t kLeaveFollowingEvent = 42;
constexpr uint32_t kViewportEvent = 46;
constexpr uint32_t kToolbarScalePercent = 5;
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The viewport record view event 46 points to.
struct Viewport {
  uint64_t page_id;
  float rect[4];
};

class DCViewScaleTest : public DCViewTest {
 protected:
  float Scale() const { return view_->ViewState().scale; }
  float OffsetX() const { return view_->ViewState().offset.x; }
  float OffsetY() const { return view_->ViewState().offset.y; }
  void ExpectSeen(float scale, float offset_x, float offset_y) {
    EXPECT_FLOAT_EQ(Scale(), scale);
    EXPECT_FLOAT_EQ(OffsetX(), offset_x);
    EXPECT_FLOAT_EQ(OffsetY(), offset_y);
  }
  void Follow() {
    wbsdk::user::UserInfo_s user;
    user.user_index = 7;
    View().EnterFollowMode(&user);
  }
  // Copies of the viewport records of view event 46, read during the event.
  void RecordViewports() {
    observer_.on_event = [this](uint32_t id, const tagAnnoViewEvent& record) {
      if (id == kViewportEvent) sent_.push_back(*reinterpret_cast<const Viewport*>(record.value));
    };
  }
  std::vector<uint64_t> ScalePercentsReported() const {
    std::vector<uint64_t> percents;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kToolbar)) {
      if (call.op == kToolbarScalePercent && !call.args.empty()) percents.push_back(call.args[0]);
    }
    return percents;
  }

  std::vector<Viewport> sent_;
};

// ---- Scale steps --------------------------------------------------------------------------------

// Up: the next step, or the one after it when the scale lies past the middle between its steps.
// Down: mirrored. The steps are 0.25, 0.33333, 0.5, 0.666667, 1, 1.5, 2, 3, 4.
TEST_F(DCViewScaleTest, StepsMoveAlongTheScaleTable) {
  struct Case {
    float from;
    uint32_t up;
    float to;
  };
  const Case cases[] = {
      {1.0f, 1, 1.5f},        // on a step
      {1.2f, 1, 1.5f},        // 0.4 of the way from 1 to 1.5
      {1.3f, 1, 2.0f},        // 0.6 of the way: one step further
      {0.9f, 1, 1.5f},        // 0.7 of the way from 0.666667 to 1
      {3.6f, 1, 4.0f},        // past the middle, but 4 is the last step
      {4.0f, 1, 4.0f},        // at the top
      {0.2f, 1, 0.25f},       // below the table
      {1.0f, 0, 0.666667f},   // on a step
      {0.6f, 0, 0.5f},        // 0.4 of the way down from 0.666667 to 0.5
      {1.4f, 0, 1.0f},        // 0.2 of the way down from 1.5
      {1.1f, 0, 0.666667f},   // 0.8 of the way down from 1.5 to 1: one step further
      {0.26f, 0, 0.25f},      // past the middle, but 0.25 is the first step
      {0.25f, 0, 0.25f},      // at the bottom
      {5.0f, 0, 4.0f},        // above the table (a caller's scale)
      {4.0f, 0, 3.0f},        // from the top step
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.up != 0 ? " up" : " down"));
    SeeAt(c.from, 0, 0);
    EXPECT_EQ(View().StepScale(c.up), 0u);
    EXPECT_FLOAT_EQ(Scale(), c.to);
  }
}

// The page point at the frame's centre (400, 300) stays there.
TEST_F(DCViewScaleTest, AStepKeepsThePagePointAtTheFramesCentre) {
  Build();
  View().StepScale(1);
  ExpectSeen(1.5f, 400 - 1.5f * 400, 300 - 1.5f * 300);  // (-200, -150)
  // At scale 2 from (-100, -50) the centre shows page point (250, 175); at 1.5 it stays there.
  SeeAt(2, -100, -50);
  View().StepScale(0);
  ExpectSeen(1.5f, 400 - 1.5f * 250, 300 - 1.5f * 175);  // (25, 37.5)
  const DCPageViewState stored = doc_->GetPageViewState(first_page_->GetID());
  EXPECT_FLOAT_EQ(stored.scale, 1.5f);
  EXPECT_FLOAT_EQ(stored.offset_x, 25.0f);
}

// ---- Scaling about a point ----------------------------------------------------------------------

TEST_F(DCViewScaleTest, ScalingAboutAPointKeepsThePagePointUnderIt) {
  struct Case {
    const char* name;
    float scale, offset;  // before (offset on both axes), at magnification 2
    float asked;
    float held, offset_after;
  };
  // At scale 1, offset 0 and magnification 2, view point (100, 100) shows page point (50, 50):
  // the new offset is 100 - held × 50 × 2.
  const Case cases[] = {
      {"1.5", 1, 0, 1.5f, 1.5f, -50},
      {"10 is held at 4", 1, 0, 10, 4, -300},
      {"0.1 is held at 0.25", 1, 0, 0.1f, 0.25f, 75},
      // Scale 0 shows no page point: the point itself is taken, 100 - 2 × 100 × 2.
      {"from scale 0", 0, 10, 2, 2, -300},
  };
  Build();
  View().SetMagnificationValue(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeeAt(c.scale, c.offset, c.offset);
    EXPECT_EQ(View().SetScaleAt(100, 100, c.asked), 0u);
    ExpectSeen(c.held, c.offset_after, c.offset_after);
  }
}

TEST_F(DCViewScaleTest, AMagnifyGestureScalesAboutItsPointUnlessItIsATremor) {
  Build();
  for (float tremor : {0.0005f, -0.0009f}) {
    SCOPED_TRACE(tremor);
    EXPECT_EQ(View().OnMagnify({100, 100}, tremor), 0u);
    ExpectSeen(1, 0, 0);
  }
  // Scale 1 + 0.5 about (100, 100): 100 - 1.5 × 100.
  EXPECT_EQ(View().OnMagnify({100, 100}, 0.5f), 0u);
  ExpectSeen(1.5f, -50, -50);
  EXPECT_EQ(View().OnMagnify({100, 100}, -0.5f), 0u);
  ExpectSeen(1, 0, 0);
}

// A gesture's point or scale of no value leaves the view where it was instead of nowhere.
TEST_F(DCViewScaleTest, ScalesAndPointsOfNoValueAreRefused) {
  Build();
  SeeAt(2, -100, -50);
  EXPECT_EQ(View().SetScaleAt(100, 100, kNaN), 1u);
  EXPECT_EQ(View().SetScaleAt(kNaN, 100, 2), 1u);
  EXPECT_EQ(View().OnMagnify({100, 100}, kNaN), 1u);
  // From scale 1 to 4 about a point at the float's end the offset would be three times past it.
  SeeAt(1, 0, 0);
  EXPECT_EQ(View().SetScaleAt(-kFloatMax, 0, 4), 1u);
  ExpectSeen(1, 0, 0);
  EXPECT_TRUE(observer_.events.empty());
}

// ---- Magnification ------------------------------------------------------------------------------

TEST_F(DCViewScaleTest, TheMagnificationIsHeldInRangeAndHidesEveryIndicator) {
  BuildWithCanvas();
  ConnectBridge();
  CWbIndicatorMgr* indicators = View().IndicatorMgr();
  ASSERT_NE(indicators, nullptr);
  ASSERT_NE(indicators->CreateIndicator(11), nullptr);
  ASSERT_NE(indicators->CreateIndicator(12), nullptr);

  EXPECT_EQ(View().SetMagnification(8), 0u);
  EXPECT_FLOAT_EQ(View().Magnification(), 4.0f);
  EXPECT_EQ(indicators->IndicatorCount(), 0u);
  // The layers see the page four times as large: y up from the frame's bottom (600).
  CAnnoTransform transform;
  ASSERT_NE(ContentLayer(), nullptr);
  ContentLayer()->DeviceContext()->GetTransform(transform);
  EXPECT_FLOAT_EQ(transform.Matrix().a, 4.0f);
  EXPECT_FLOAT_EQ(transform.Matrix().d, -4.0f);
  EXPECT_FLOAT_EQ(transform.Matrix().ty, 600.0f);
  // The percent is the scale's: the magnification stays local.
  EXPECT_EQ(ScalePercentsReported(), std::vector<uint64_t>{100});

  EXPECT_EQ(View().SetMagnification(0.1f), 0u);
  EXPECT_FLOAT_EQ(View().Magnification(), 0.25f);
  EXPECT_EQ(View().SetMagnification(kNaN), 1u);
  EXPECT_FLOAT_EQ(View().Magnification(), 0.25f);
}

// ---- Pan ----------------------------------------------------------------------------------------

TEST_F(DCViewScaleTest, APanMovesTheOffsetUnlessItIsNothing) {
  Build();
  Follow();  // a change would end the following at once
  EXPECT_EQ(View().Pan(0, 1e-7f), 0u);
  EXPECT_EQ(View().Pan(-1e-7f, 0), 0u);
  ExpectSeen(1, 0, 0);
  EXPECT_TRUE(observer_.events.empty());

  View().EnterFollowMode(nullptr);
  EXPECT_EQ(View().Pan(5, -3), 0u);
  EXPECT_EQ(View().Pan(0.5f, 0), 0u);
  ExpectSeen(1, 5.5f, -3);
  EXPECT_FLOAT_EQ(doc_->GetPageViewState(first_page_->GetID()).offset_x, 5.5f);
}

// Scroll deltas arrive held at the float's ends; a second one would put the page at infinity.
TEST_F(DCViewScaleTest, APanToNoPlaceIsRefused) {
  Build();
  EXPECT_EQ(View().Pan(kFloatMax, 0), 0u);
  EXPECT_EQ(View().Pan(kFloatMax, 0), 1u);
  EXPECT_FLOAT_EQ(OffsetX(), kFloatMax);
  EXPECT_EQ(View().Pan(0, kNaN), 1u);
  EXPECT_FLOAT_EQ(OffsetY(), 0.0f);
}

// ---- Changes of the viewport while following or leading --------------------------------------

// Each change of the local viewport while following someone tells the application at once, which
// ends the following.
TEST_F(DCViewScaleTest, EveryViewportChangeWhileFollowingEndsTheFollowing) {
  struct Case {
    const char* name;
    std::function<uint32_t(CDCView&)> change;
  };
  const Case cases[] = {
      {"pan", [](CDCView& view) { return view.Pan(5, 0); }},
      {"step", [](CDCView& view) { return view.StepScale(1); }},
      {"scale at", [](CDCView& view) { return view.SetScaleAt(10, 10, 2); }},
      {"magnify", [](CDCView& view) { return view.OnMagnify({10, 10}, 0.5f); }},
  };
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeeAt(1, 0, 0);
    Follow();
    observer_.events.clear();
    EXPECT_EQ(c.change(View()), 0u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0], (ViewEventRecord{kLeaveFollowingEvent, 0, 0}));
  }
  // Without the following nothing is said.
  View().EnterFollowMode(nullptr);
  observer_.events.clear();
  View().Pan(5, 0);
  EXPECT_TRUE(observer_.events.empty());
}

// Three pans within one viewport period go out as one viewport, the last one: offset (-100, -50)
// at scale 2 on the 800 × 600 frame shows (50, 25)-(450, 325); the magnification stays out.
TEST_F(DCViewScaleTest, WhileLeadingPansWithinAPeriodGoOutAsOneViewport) {
  Build();
  RecordViewports();
  SeeAt(2, -97, -48);
  View().SetMagnificationValue(2);
  View().SetLeading(true);
  advance(CDCView::kViewportSendPeriodMs);
  pump();
  ASSERT_EQ(sent_.size(), 1u);  // the viewport of the start of leading
  sent_.clear();

  View().Pan(-1, -1);
  advance(50);
  pump();
  View().Pan(-1, -1);
  advance(50);
  pump();
  View().Pan(-1, 0);
  pump();
  EXPECT_TRUE(sent_.empty());
  advance(CDCView::kViewportSendPeriodMs - 100);
  pump();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].page_id, first_page_->GetID());
  EXPECT_FLOAT_EQ(sent_[0].rect[0], 50.0f);
  EXPECT_FLOAT_EQ(sent_[0].rect[1], 25.0f);
  EXPECT_FLOAT_EQ(sent_[0].rect[2], 450.0f);
  EXPECT_FLOAT_EQ(sent_[0].rect[3], 325.0f);
  EXPECT_TRUE(observer_.Of(kLeaveFollowingEvent).empty());
}

}  // namespace
}  // namespace dc_view_test
