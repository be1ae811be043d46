// The whiteboard eraser: the segments it asks the page about, what leaves the page on a press and
// along a drag, its trail on the feedback layer, its defaults, and what it does without an owner
// or a layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "anno/tools/anno_cursor_post.h"
#include "render/anno_layer_draw_session.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/tools/dc_tool_eraser.h"

namespace dc_tool_test {
namespace {

constexpr uint32_t kHitTopmost = 7;
constexpr uint32_t kHitAll = 8;
constexpr uint32_t kRemove = 3;

struct Segment {
  int32_t x0, y0, x1, y1;
  friend bool operator==(const Segment&, const Segment&) = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
}

// The recording owner that also keeps the segment of every hit test it was asked.
class SegmentOwner : public RecordingDCOwner {
 public:
  uint32_t OnCmd(uint32_t code, void* parameter, bool& handled) override {
    if ((code == kHitTopmost || code == kHitAll) && parameter != nullptr) {
      const int32_t* v = static_cast<DCHitTestSegmentParam*>(parameter)->segment;
      segments.push_back({v[0], v[1], v[2], v[3]});
      if (answer != nullptr) *static_cast<DCHitTestSegmentParam*>(parameter)->result = answer;
    }
    return RecordingDCOwner::OnCmd(code, parameter, handled);
  }
  std::vector<Segment> segments;
  std::shared_ptr<CDCObj> answer;  // given to every segment hit test when set
};

class DCToolEraserTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    settings_.pointer_interval_ms = 0;  // every position is reported
    page_owner_.feedback_layer = layer_.get();
    page_owner_.client = client_.get();
    page_owner_.document = &doc_;
    page_owner_.hit_tests_from_document = true;
    page_owner_.remove_in_document = true;
  }
  void TearDown() override {
    page_owner_.feedback_layer = nullptr;
    SetShapeEditingCursorPoster({});
    DCToolTest::TearDown();
  }

  std::unique_ptr<CDCToolEraser> MakeEraser() {
    auto eraser = MakeTool<CDCToolEraser>(&settings_);
    eraser->SetOwner(&page_owner_);
    return eraser;
  }
  // The ids of the objects each removal named.
  std::vector<std::vector<uint64_t>> Removed() const {
    std::vector<std::vector<uint64_t>> removed;
    for (const auto& object : page_owner_.Sent(kRemove)) {
      const auto* collection = dynamic_cast<const CDCObjs*>(object.get());
      removed.push_back(collection != nullptr ? MemberIds(*collection) : std::vector<uint64_t>{});
    }
    return removed;
  }
  static uint64_t IdOf(const std::shared_ptr<wbsdk::data::IWBObj>& object) {
    return Wrap(object)->GetObjID();
  }
  std::array<uint8_t, 4> PixelAt(int x, int y) { return dc_tool_test::PixelAt(*layer_, x, y); }

  SegmentOwner page_owner_;
};

// ---- The segments asked about ---------------------------------------------------------------------

TEST_F(DCToolEraserTest, APressAsksForTheTopmostObjectInTheBoxAroundThePoint) {
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 150, 120);
  EXPECT_EQ(page_owner_.Codes(), (std::vector<uint32_t>{kHitTopmost}));
  EXPECT_EQ(page_owner_.segments, (std::vector<Segment>{{146, 116, 154, 124}}));
  EXPECT_EQ(eraser->PreviousPoint(), (tagAnnoPoint{150, 120}));
  EXPECT_EQ(page_owner_.states, (std::vector<uint32_t>{1}));
}

TEST_F(DCToolEraserTest, AMoveAsksForEverythingAlongTheStepShortStepsWidened) {
  struct Case {
    tagAnnoPoint to;
    Segment asked;
  };
  // From (100, 100); a step of up to 7 on both axes has its ends pushed 4 apart on each.
  const Case cases[] = {
      {{105, 97}, {96, 104, 109, 93}},
      {{97, 103}, {104, 96, 93, 107}},
      {{107, 107}, {96, 96, 111, 111}},
      {{93, 93}, {104, 104, 89, 89}},
      {{100, 107}, {96, 96, 104, 111}},
      {{108, 100}, {100, 100, 108, 100}},  // 8 along x: as it is
      {{100, 92}, {100, 100, 100, 92}},    // 8 along y
      {{140, 60}, {100, 100, 140, 60}},
  };
  for (const Case& c : cases) {
    auto eraser = MakeEraser();
    Send(*eraser, kAnnoMsgLButtonDown, 100, 100);
    page_owner_.ClearRecords();
    page_owner_.segments.clear();
    Send(*eraser, kAnnoMsgMouseMove, c.to.x, c.to.y);
    EXPECT_EQ(page_owner_.Codes(), (std::vector<uint32_t>{kHitAll})) << c.asked;
    EXPECT_EQ(page_owner_.segments, (std::vector<Segment>{c.asked}));
    EXPECT_EQ(eraser->PreviousPoint(), c.to) << c.asked;
  }
}

TEST_F(DCToolEraserTest, EachStepStartsWhereTheLastEnded) {
  auto eraser = MakeEraser();
  Drag(*eraser, {{10, 10}, {40, 10}, {40, 50}});
  EXPECT_EQ(page_owner_.segments,
            (std::vector<Segment>{{6, 6, 14, 14}, {10, 10, 40, 10}, {40, 10, 40, 50}}));
}

TEST_F(DCToolEraserTest, AMoveBackToThePreviousPointDoesNothing) {
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 100, 100);
  Send(*eraser, kAnnoMsgMouseMove, 120, 100);
  page_owner_.ClearRecords();
  bool handled = false;
  EXPECT_EQ(Send(*eraser, kAnnoMsgMouseMove, 120, 100, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(page_owner_.commands.empty());
  EXPECT_TRUE(page_owner_.pointer_positions.empty());
  EXPECT_EQ(eraser->Trail().size(), 2u);
}

TEST_F(DCToolEraserTest, MovesWithoutAPressAreIgnored) {
  auto eraser = MakeEraser();
  bool handled = true;
  EXPECT_EQ(Send(*eraser, kAnnoMsgMouseMove, 50, 50, &handled), 0u);
  EXPECT_TRUE(page_owner_.commands.empty());
  EXPECT_TRUE(eraser->Trail().empty());
}

TEST_F(DCToolEraserTest, SegmentsAtTheEndsOfTheRangeStayWithinIt) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    tagAnnoPoint previous, current;
    DCEraserSegment expected;
  };
  const Case cases[] = {
      {{kMax, kMin}, {kMax, kMin}, {{kMax - 4, kMin}, {kMax, kMin + 4}}},
      {{kMin, kMax}, {kMin + 3, kMax - 3}, {{kMin, kMax}, {kMin + 7, kMax - 7}}},
      // Far apart: a difference beyond 32 bits must not look short.
      {{kMin, kMin}, {kMax, kMax}, {{kMin, kMin}, {kMax, kMax}}},
      {{kMax, 0}, {kMin, 3}, {{kMax, 0}, {kMin, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDCToolEraser::StepSegment(c.previous, c.current), c.expected);
  }
}

TEST_F(DCToolEraserTest, MessagePointsAtTheEndsOfTheirRangeAreWidenedPastThem) {
  // Packed message points are 16-bit; their widened segment reaches beyond that range.
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 32767, -32768);
  Send(*eraser, kAnnoMsgMouseMove, 32764, -32766);
  EXPECT_EQ(page_owner_.segments,
            (std::vector<Segment>{{32763, -32772, 32771, -32764},
                                  {32771, -32772, 32760, -32762}}));
}

// ---- What leaves the page -------------------------------------------------------------------------

TEST_F(DCToolEraserTest, APressOnAnObjectRemovesItFromThePage) {
  auto shape = AddShape();  // (0, 0) to (100, 50)
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 0, 25);
  EXPECT_EQ(page_owner_.Codes(), (std::vector<uint32_t>{kHitTopmost, kRemove}));
  EXPECT_EQ(Removed(), (std::vector<std::vector<uint64_t>>{{IdOf(shape)}}));
  EXPECT_TRUE(ZOrder().empty());
}

TEST_F(DCToolEraserTest, APressRemovesOnlyTheTopmostOfTheObjectsUnderIt) {
  auto lower = AddShape({0, 0, 100, 50});
  auto upper = AddShape({0, 10, 100, 60});
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 0, 30);
  EXPECT_EQ(Removed(), (std::vector<std::vector<uint64_t>>{{IdOf(upper)}}));
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{IdOf(lower)}));
}

TEST_F(DCToolEraserTest, APressOnEmptySpaceRemovesNothing) {
  AddShape();
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 200, 200);
  EXPECT_EQ(page_owner_.Codes(), (std::vector<uint32_t>{kHitTopmost}));
  EXPECT_EQ(ZOrder().size(), 1u);
}

TEST_F(DCToolEraserTest, AFastDragRemovesEveryObjectBetweenTwoSampledPoints) {
  // One step from inside A to inside B crosses A's edge, a stroke neither end comes near, and
  // B's edge.
  auto a = AddShape({0, 0, 100, 50});
  auto b = AddShape({200, 0, 300, 50});
  auto aside = AddShape({0, 200, 100, 250});
  auto stroke = MakeObj(6, {140, 0, 160, 50});
  ASSERT_EQ(stroke->QueryScribble()->SetPoints({{0, -25}, {0, 25}}), 0u);  // x = 150
  ASSERT_EQ(ActiveDataPage()->AddObj(stroke), 0u);
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 50, 25);
  Send(*eraser, kAnnoMsgMouseMove, 250, 25);
  ASSERT_FALSE(Removed().empty());
  std::vector<uint64_t> removed = Removed().back();
  std::sort(removed.begin(), removed.end());
  std::vector<uint64_t> crossed = {IdOf(a), IdOf(b), IdOf(stroke)};
  std::sort(crossed.begin(), crossed.end());
  EXPECT_EQ(removed, crossed);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{IdOf(aside)}));
}

TEST_F(DCToolEraserTest, AShortMoveErasesAlongItsWidenedSegment) {
  // The step from (104, 20) to (106, 22) misses the shape's edge at x = 100; widened it reaches it.
  auto shape = AddShape({0, 0, 100, 50});
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 110, 20);  // nothing within 4
  Send(*eraser, kAnnoMsgMouseMove, 104, 20);
  EXPECT_EQ(Removed(), (std::vector<std::vector<uint64_t>>{{IdOf(shape)}}));
}

// ---- The trail ------------------------------------------------------------------------------------

TEST_F(DCToolEraserTest, TheTrailKeepsTheLastThreePositionsDrawnInTheEraserColour) {
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 10, 100);
  EXPECT_EQ(PaintedPixels(), 0);  // the press draws nothing
  for (int32_t x : {40, 70, 100, 130}) Send(*eraser, kAnnoMsgMouseMove, x, 100);
  EXPECT_EQ(std::vector<tagAnnoPoint>(eraser->Trail().begin(), eraser->Trail().end()),
            (std::vector<tagAnnoPoint>{{70, 100}, {100, 100}, {130, 100}}));
  // Bytes B, G, R, A: the line is opaque pale yellow along the trail.
  EXPECT_EQ(PixelAt(110, 100), (std::array<uint8_t, 4>{0xFF, 0xFF, 0x96, 0xFF}));
  EXPECT_TRUE(PaintedAround(*layer_, 129, 100));
  // What the older trail covered was cleared.
  EXPECT_EQ(AlphaAt(*layer_, 20, 100), 0);
  EXPECT_EQ(AlphaAt(*layer_, 50, 100), 0);
  // The rectangle last covered: the trail's bounds grown by the width.
  const tagAnnoRectF rect = eraser->TrailRect();
  EXPECT_FLOAT_EQ(rect.left, 64.0f);
  EXPECT_FLOAT_EQ(rect.top, 94.0f);
  EXPECT_FLOAT_EQ(rect.right, 136.0f);
  EXPECT_FLOAT_EQ(rect.bottom, 106.0f);
}

TEST_F(DCToolEraserTest, ReleaseClearsTheLayerAndTheTrailAndLeavesDrawing) {
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 10, 100);
  Send(*eraser, kAnnoMsgMouseMove, 60, 100);
  ASSERT_GT(PaintedPixels(), 0);
  bool handled = false;
  Send(*eraser, kAnnoMsgLButtonUp, 60, 100, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(PaintedPixels(), 0);
  EXPECT_TRUE(eraser->Trail().empty());
  EXPECT_EQ(page_owner_.states, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(page_owner_.pointer_positions,
            (std::vector<tagAnnoPoint>{{10, 100}, {60, 100}, {60, 100}}));
}

TEST_F(DCToolEraserTest, ResetDropsTheTrailAndAsksToReleaseAndCancel) {
  auto eraser = MakeEraser();
  Send(*eraser, kAnnoMsgLButtonDown, 10, 100);
  page_owner_.ClearRecords();
  EXPECT_EQ(eraser->Reset(), 0u);
  EXPECT_TRUE(eraser->Trail().empty());
  std::vector<uint32_t> codes;
  for (const auto& c : page_owner_.commands) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<uint32_t>{kAnnoToolCmdReleasePointer, kAnnoToolCmdCancelCurrentTool}));
  EXPECT_EQ(page_owner_.states, (std::vector<uint32_t>{0}));
  EXPECT_EQ(eraser->DrawingState(), uint32_t{kAnnoToolIdle});
}

// ---- Other messages and defaults ------------------------------------------------------------------

TEST_F(DCToolEraserTest, DoubleClickIsTakenRightPressIsNot) {
  auto eraser = MakeEraser();
  bool handled = false;
  Send(*eraser, kAnnoMsgLButtonDoubleClick, 10, 10, &handled);
  EXPECT_TRUE(handled);
  Send(*eraser, kAnnoMsgLButtonUp, 10, 10);
  page_owner_.ClearRecords();
  handled = true;
  bool right_handled = true;
  EXPECT_EQ(eraser->HandleMessage({kAnnoMsgRButtonDown, 0, 0}, handled), 0u);
  EXPECT_FALSE(handled);
  eraser->HandleMessage({kAnnoMsgRButtonUp, 0, 0}, right_handled);
  EXPECT_EQ(page_owner_.Codes(), (std::vector<uint32_t>{kAnnoToolCmdRightClick}));
  EXPECT_TRUE(page_owner_.segments.empty());
}

TEST_F(DCToolEraserTest, CursorFlagsAndFormat) {
  std::vector<uint64_t> posted;
  SetShapeEditingCursorPoster([&](uint64_t id) { posted.push_back(id); });
  PostShapeEditingCursor(104);  // the memo is forgotten by UpdateCursor
  posted.clear();
  for (uint32_t sharer : {0u, 1u}) {
    settings_.sharer = sharer;
    auto eraser = MakeEraser();
    EXPECT_EQ(eraser->DefaultCursorId(), 104u);
    EXPECT_EQ(eraser->Flags() & kAnnoToolClearsFeedbackAtEnd, kAnnoToolClearsFeedbackAtEnd);
    const tagAnnoColorLine& line = eraser->Format().line.color_line;
    EXPECT_EQ(line.color, 0xFFFF96u);
    EXPECT_FLOAT_EQ(line.alpha, 1.0f);
    EXPECT_EQ(line.width, 6u);
    EXPECT_EQ(line.dash_style, 0);
    EXPECT_EQ(eraser->Format().line.kind, 1);
  }
  auto eraser = MakeEraser();
  bool handled = false;
  eraser->OnSetCursor(handled, 0);
  EXPECT_TRUE(handled);
  EXPECT_EQ(posted, (std::vector<uint64_t>{104}));
}

TEST_F(DCToolEraserTest, TheWidthFollowsTheScaleAndAHostWidthStaysInHostUnits) {
  struct Case {
    float scale;
    uint32_t default_width;
  };
  for (const Case& c : {Case{1.0f, 6u}, Case{2.0f, 12u}, Case{1.5f, 9u}}) {
    auto eraser = std::make_unique<CDCToolEraser>(&settings_);
    eraser->SetOwner(&page_owner_);
    ASSERT_EQ(eraser->SetToolScale(c.scale), 0u);
    eraser->InitFormat();
    EXPECT_EQ(eraser->Format().line.color_line.width,
              static_cast<uint32_t>(ScaleIntByFactor(6, c.scale)));
    EXPECT_EQ(eraser->Format().line.color_line.width, c.default_width);
    tagAnnoToolFormat host = eraser->Format();
    host.line.color_line.width = 4;
    eraser->SetFormat({}, host);
    EXPECT_EQ(eraser->Format().line.color_line.width, 4u) << c.scale;
  }
}

// ---- Without owner or layer -----------------------------------------------------------------------

TEST_F(DCToolEraserTest, WithoutALayerTheErasingStillRuns) {
  auto a = AddShape({0, 0, 100, 50});
  auto b = AddShape({200, 0, 300, 50});
  page_owner_.feedback_layer = nullptr;
  auto eraser = MakeEraser();
  EXPECT_EQ(Send(*eraser, kAnnoMsgLButtonDown, 0, 25), 1u);
  EXPECT_EQ(Send(*eraser, kAnnoMsgMouseMove, 250, 25), 1u);
  EXPECT_EQ(Removed(), (std::vector<std::vector<uint64_t>>{{IdOf(a)}, {IdOf(b)}}));
  EXPECT_TRUE(ZOrder().empty());
  EXPECT_EQ(eraser->Trail().size(), 2u);
}

TEST_F(DCToolEraserTest, WithoutAnOwnerNothingIsRemovedAndOneIsReported) {
  AddShape();
  CDCToolEraser eraser(&settings_);
  eraser.InitFormat();
  bool handled = false;
  EXPECT_EQ(eraser.HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(0, 25)}, handled),
            1u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(eraser.DrawingState(), uint32_t{kAnnoToolDrawing});
  eraser.SetPressed(true);
  EXPECT_EQ(eraser.HandleMessage({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(300, 25)}, handled),
            1u);
  EXPECT_EQ(eraser.Trail().size(), 2u);
  EXPECT_EQ(eraser.PreviousPoint(), (tagAnnoPoint{300, 25}));
  EXPECT_EQ(ZOrder().size(), 1u);
  EXPECT_EQ(eraser.Reset(), 1u);
  EXPECT_TRUE(eraser.Trail().empty());
  EXPECT_EQ(eraser.DrawingState(), uint32_t{kAnnoToolIdle});
}

TEST_F(DCToolEraserTest, AnAnswerThatIsNoCollectionOrIsEmptyRemovesNothing) {
  auto shape = AddShape();
  page_owner_.hit_tests_from_document = false;
  for (const std::shared_ptr<CDCObj>& answer :
       {Wrap(shape), std::shared_ptr<CDCObj>(std::make_shared<CDCObjs>())}) {
    page_owner_.answer = answer;
    auto eraser = MakeEraser();
    Send(*eraser, kAnnoMsgLButtonDown, 0, 25);
    Send(*eraser, kAnnoMsgMouseMove, 300, 25);
    Send(*eraser, kAnnoMsgLButtonUp, 300, 25);
    EXPECT_EQ(page_owner_.Sent(kRemove).size(), 0u);
    EXPECT_EQ(ZOrder().size(), 1u);
  }
}

TEST_F(DCToolEraserTest, DrawingWithoutATrailOrWidthDrawsNothing) {
  auto eraser = MakeEraser();
  {
    CAnnoLayerDrawSession session(layer_.get());
    EXPECT_EQ(eraser->Draw(session), 1u);  // empty trail
    session.End();
  }
  Send(*eraser, kAnnoMsgLButtonDown, 50, 50);
  Send(*eraser, kAnnoMsgMouseMove, 80, 50);
  CAnnoLayerDrawSession session(layer_.get());
  EXPECT_EQ(eraser->Draw(session), 0u);
  tagAnnoToolFormat zero = eraser->Format();
  zero.line.color_line.width = 0;
  eraser->SetFormat({}, zero);
  EXPECT_EQ(eraser->Draw(session), 1u);
  session.End();
}

}  // namespace
}  // namespace dc_tool_test
