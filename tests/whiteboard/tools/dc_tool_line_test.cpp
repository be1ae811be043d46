// The line and connector tool: Shift snapping, what each code commits, the click-click line,
// connectors between objects and onto the copies they place, the default line style, and the
// arrow preview read back from the feedback layer.
#include "whiteboard/tools/dc_tool_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "port/tkb/logger.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"

namespace dc_tool_test {
namespace {

// Wide enough for expected thirds written to two decimals (126.67 for 126.667), yet far too narrow
// to hide an end that was not rounded to a whole pixel.
constexpr float kPointTolerance = 0.01f;

// The fill colour and stroke the start shapes carry, so that their ghost shows.
constexpr uint32_t kShapeFill = 0xFF0000FF;  // opaque red, 0xRRGGBBAA

// Each test gets display scale 1 semantics from a reset on both sides, because the scale is shared
// state that outlives a test and some tests here change it.
class DCToolLineTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    ResetDpiScaleForTesting();
    settings_.pointer_interval_ms = 0;  // every position goes out
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    DCToolTest::TearDown();
  }

  std::unique_ptr<CDCToolLine> MakeLine(uint32_t code) {
    return MakeTool<CDCToolLine>(code, &settings_);
  }

  // A shape on the page with a visible stroke and fill, as a drawable.
  std::shared_ptr<CDCObj> AddStartShape(const wbsdk::data::WBObjRect& r) {
    auto data = AddShape(r);
    EXPECT_EQ(data->SetAttr23(2, 0x000000FF, 0, 2, 2, 2), 0u);
    EXPECT_EQ(data->SetFillColor(kShapeFill), 0u);
    return Wrap(data);
  }

  // The picker's hand-over: the pointer pressed on start's connection point index.
  static void HandOver(CDCToolLine& tool, const std::shared_ptr<CDCObj>& start, uint32_t index) {
    float x = 0;
    float y = 0;
    ASSERT_TRUE(GetObjConnectionPoint(start, index, &x, &y));
    tool.SetActivePointerId(7);
    tool.SetHandedOverPointerId(7);
    tool.SetStartObject(start);
    tool.SetStartIndex(index);
    tool.SetPressed(true);
    bool handled = false;
    // The casts drop any fraction, so the start shapes have connection points at whole
    // coordinates, such as (100, 25) for index 3 of a shape spanning (0, 0)-(100, 50).
    tool.OnLButtonDown(static_cast<int32_t>(x), static_cast<int32_t>(y), handled);
    EXPECT_TRUE(handled);
  }

  // The codes sent, without pointer capture and connector hit requests.
  std::vector<uint32_t> ActionCodes() const {
    std::vector<uint32_t> codes;
    for (uint32_t code : owner_.Codes()) {
      // Code 66 alone is filtered out here; the other codes keep their order, which the connector
      // tests compare as a whole.
      if (code != 66) codes.push_back(code);
    }
    return codes;
  }

  // The one object command 1 added, and the line within it.
  std::shared_ptr<CDCObj> Added() const {
    const auto added = owner_.Sent(1);
    // Start shapes reach the page without command 1, so they do not count here. A connector and
    // the copy it places count as one object, since they are sent together in a CDCObjs.
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? nullptr : added[0];
  }
  // A commit is either a bare line or a collection with the placed copy first and the connector
  // last, hence back(). Anything else gives null.
  static std::shared_ptr<CDCObjLine> LineIn(const std::shared_ptr<CDCObj>& obj) {
    if (auto line = std::dynamic_pointer_cast<CDCObjLine>(obj)) return line;
    auto objs = std::dynamic_pointer_cast<CDCObjs>(obj);
    if (!objs || objs->Members().empty()) return nullptr;
    return std::dynamic_pointer_cast<CDCObjLine>(objs->Members().back());
  }
  static std::vector<tagAnnoPointF> PointsOf(const CDCObjLine& line) {
    std::vector<tagAnnoPointF> points;
    EXPECT_EQ(line.GetPoints(points), 0u);
    return points;
  }
  static void ExpectPoints(const std::vector<tagAnnoPointF>& points,
                           const std::vector<tagAnnoPointF>& expected) {
    // Stops before the loop when the counts differ, so that no index runs past the end of
    // expected.
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].x, expected[i].x, kPointTolerance) << "point " << i;
      EXPECT_NEAR(points[i].y, expected[i].y, kPointTolerance) << "point " << i;
    }
  }
  // Takes the getter as a member pointer so that both line ends go through the same checked read.
  // The start value 0 matches none of the expected ends, so a getter that writes nothing shows up.
  static uint32_t Attr(const CDCObjLine& line, uint32_t (wbsdk::data::IWBObjLine::*get)(uint32_t&)) {
    uint32_t value = 0;
    auto face = line.GetWBObj()->QueryLine();
    EXPECT_EQ(((*face).*get)(value), 0u);
    return value;
  }
  static uint32_t EndIndexOf(const CDCObjLine& line) {
    // No test expects index 99, so an output left unwritten cannot pass for a connection point.
    uint32_t index = 99;
    EXPECT_EQ(line.GetEndPointIndex(index), 0u);
    return index;
  }

  // The qualification is needed: inside the class this member hides the free function of the same
  // name.
  int AlphaAt(int x, int y) { return dc_tool_test::AlphaAt(*layer_, x, y); }
};

// ---- Shift snapping ----

struct SnapCase {
  tagAnnoPoint pointer;
  tagAnnoPoint expected;
};

TEST_F(DCToolLineTest, ShiftSnapsTheEndTo15DegreeStepsAndReportsThePointerAsItIs) {
  // The longer axis keeps its length and the other follows the nearest step, rounded to a whole
  // pixel. (100, 30) lies at 16.7 degrees, snaps to 15 and gives y = 100 * tan 15 = 26.8, so 27.
  // (50, 100) is 26.6 degrees off the vertical, snaps to 30 and gives x = 57.7, so 58. The
  // negative cases mirror these.
  const SnapCase cases[] = {
      {{100, 10}, {100, 0}},    {{100, 30}, {100, 27}},   {{100, 60}, {100, 58}},
      {{100, 100}, {100, 100}}, {{90, 100}, {100, 100}},  {{50, 100}, {58, 100}},
      {{20, 100}, {27, 100}},   {{5, 100}, {0, 100}},     {{0, 50}, {0, 50}},
      {{-100, 30}, {-100, 27}}, {{100, -30}, {100, -27}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer (" << c.pointer.x << ", " << c.pointer.y << ")");
    owner_.ClearRecords();
    // A new tool for each case, because Shift is held down and not released within the loop.
    auto tool = MakeLine(11);
    SendKey(*tool, kAnnoMsgKeyDown, kAnnoVirtualKeyShift);
    Drag(*tool, {{0, 0}, c.pointer});
    ASSERT_FALSE(owner_.pointer_positions.empty());
    // The reported position stays the raw pointer even while the line's end snaps, so the two are
    // checked separately.
    EXPECT_EQ(owner_.pointer_positions.back().x, c.pointer.x);
    EXPECT_EQ(owner_.pointer_positions.back().y, c.pointer.y);
    const auto line = LineIn(Added());
    ASSERT_NE(line, nullptr);
    ExpectPoints(PointsOf(*line), {{0, 0}, {static_cast<float>(c.expected.x),
                                           static_cast<float>(c.expected.y)}});
  }
}

TEST_F(DCToolLineTest, ShiftReleasedDrawsToThePointerAgain) {
  auto tool = MakeLine(11);
  bool handled = false;
  SendKey(*tool, kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled);
  EXPECT_TRUE(handled);
  SendKey(*tool, kAnnoMsgKeyUp, kAnnoVirtualKeyShift, &handled);
  EXPECT_TRUE(handled);
  // Cleared first so that the true left by the Shift messages is not taken for the answer to this
  // key.
  handled = false;
  SendKey(*tool, kAnnoMsgKeyDown, 65, &handled);  // another key is not the tool's
  EXPECT_FALSE(handled);
  Drag(*tool, {{0, 0}, {100, 10}});
  // With Shift still in force this end would have snapped to (100, 0), as in the first snapping
  // case.
  ExpectPoints(PointsOf(*LineIn(Added())), {{0, 0}, {100, 10}});
}

// ---- What each code commits ----

struct KindCase {
  uint32_t code;
  uint32_t line_type, start_end, finish_end;
};

TEST_F(DCToolLineTest, EachCodeCommitsItsLineTypeAndEnds) {
  // The ends follow the heads: 1 is a plain end and 3 an arrowhead, so code 20 has 3 twice. Codes
  // 12 and 13 commit the same line, and 42 differs from them in its line type.
  const KindCase cases[] = {{11, 1, 1, 1}, {12, 1, 1, 3}, {13, 1, 1, 3}, {20, 1, 3, 3},
                            {42, 3, 1, 3}};
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    owner_.ClearRecords();
    auto tool = MakeLine(c.code);
    // A connector needs a start object before it can be dragged. Connection point 3 of this shape
    // is (100, 25), where the drag below begins.
    if (c.code == 42) HandOver(*tool, AddStartShape({0, 0, 100, 50}), 3);
    Drag(*tool, {{100, 25}, {150, 40}});
    const auto line = LineIn(Added());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetLineType(), c.line_type);
    EXPECT_EQ(Attr(*line, &wbsdk::data::IWBObjLine::GetAttr32), c.start_end);
    EXPECT_EQ(Attr(*line, &wbsdk::data::IWBObjLine::GetAttr33), c.finish_end);
    EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
    // One change to drawing and one back to idle, also for the connector, whose hand-over comes
    // before the drag.
    EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1, 0}));
  }
}

TEST_F(DCToolLineTest, AClickWithoutMovingLeavesTheLineOpenUntilTheNextClick) {
  auto tool = MakeLine(12);
  Send(*tool, kAnnoMsgLButtonDown, 10, 20);
  // The release is at the point of the press, so it does not commit a line of no length; the tool
  // stays in its drawing state and waits for a second press.
  Send(*tool, kAnnoMsgLButtonUp, 10, 20);
  EXPECT_TRUE(owner_.Sent(1).empty());
  EXPECT_EQ(tool->DrawingState(), kAnnoToolDrawing);

  // Moves without the button still preview the line.
  Send(*tool, kAnnoMsgMouseMove, 80, 60);
  EXPECT_GT(PaintedPixels(), 0);
  // The second press commits by itself, without waiting for its release.
  Send(*tool, kAnnoMsgLButtonDown, 80, 60);
  const auto line = LineIn(Added());
  ASSERT_NE(line, nullptr);
  ExpectPoints(PointsOf(*line), {{10, 20}, {80, 60}});
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(PaintedPixels(), 0);  // the preview is cleared at the end
}

TEST_F(DCToolLineTest, EndingTheToolDropsTheOpenLine) {
  auto tool = MakeLine(11);
  Send(*tool, kAnnoMsgLButtonDown, 10, 20);
  Send(*tool, kAnnoMsgMouseMove, 80, 60);
  // Makes sure there was a preview to begin with; otherwise the zero after EndEditing would prove
  // nothing.
  ASSERT_GT(PaintedPixels(), 0);
  EXPECT_EQ(tool->EndEditing(), 0u);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(PaintedPixels(), 0);
  EXPECT_TRUE(owner_.Sent(1).empty());
  EXPECT_EQ(tool->EndEditing(), 0u);  // nothing open: nothing to do
}

TEST_F(DCToolLineTest, ALineTheOwnerCannotMakeLeavesTheToolDrawing) {
  owner_.refuse_objects = true;
  auto tool = MakeLine(11);
  Send(*tool, kAnnoMsgLButtonDown, 10, 20);
  Send(*tool, kAnnoMsgMouseMove, 80, 60);
  // The low bit of the result marks the failure. The test masks it out and leaves the rest of the
  // value open.
  EXPECT_EQ(Send(*tool, kAnnoMsgLButtonUp, 80, 60) & 1u, 1u);
  EXPECT_TRUE(owner_.Sent(1).empty());
  EXPECT_EQ(tool->DrawingState(), kAnnoToolDrawing);
}

// ---- Line style ----

TEST_F(DCToolLineTest, TheDefaultLineIsThreeWideInTheToolBlue) {
  auto tool = MakeLine(11);
  EXPECT_EQ(tool->StrokeStyle(), (AnnoToolStrokeStyle{3, 0x00A2E8FF, 0, 2, 2, 2}));
  Drag(*tool, {{0, 0}, {50, 50}});
  EXPECT_EQ(Added()->GetStrokeFormat(), (wbsdk::data::WBLineStyle{3, 0x00A2E8FF, 0, 2, 2, 2}));
}

TEST_F(DCToolLineTest, AtDisplayScaleTwoTheFormatIsScaledAndTheRecordIsNot) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  CDCToolLine tool(11, &settings_);
  // The tool scale comes before InitFormat, which puts the default width 3 into the format as 3 *
  // 2 = 6. StrokeStyle divides by the scale again and returns 3.
  ASSERT_EQ(tool.SetToolScale(2.0f), 0u);
  tool.InitFormat();
  EXPECT_EQ(tool.Format().line.color_line.width, 6u);
  EXPECT_EQ(tool.StrokeStyle().width, 3u);
}

// ---- The preview ----

TEST_F(DCToolLineTest, AnArrowShorterThanNineWidthsPreviewsNineWidthsLong) {
  // Width 3: the tip is pushed from x 110 to x 127.
  auto arrow = MakeLine(12);
  // Nine widths are 9 * 3 = 27, which puts the tip at 100 + 27 = 127. The probes at 120 and 124
  // lie past the pointer but before the tip, and 130 lies beyond it.
  Send(*arrow, kAnnoMsgLButtonDown, 100, 150);
  Send(*arrow, kAnnoMsgMouseMove, 110, 150);
  EXPECT_GT(AlphaAt(105, 150), 0);
  EXPECT_GT(AlphaAt(120, 150), 0);
  EXPECT_GT(AlphaAt(124, 150), 0);
  EXPECT_EQ(AlphaAt(130, 150), 0);
  EXPECT_EQ(AlphaAt(120, 160), 0);

  // A plain line is drawn as it is.
  auto line = MakeLine(11);
  Send(*line, kAnnoMsgLButtonDown, 100, 150);
  Send(*line, kAnnoMsgMouseMove, 110, 150);
  EXPECT_GT(AlphaAt(105, 150), 0);
  EXPECT_EQ(AlphaAt(120, 150), 0);
}

TEST_F(DCToolLineTest, TheDoubleArrowPreviewHasAHeadAtEachEnd) {
  auto arrow = MakeLine(20);
  Send(*arrow, kAnnoMsgLButtonDown, 100, 150);
  Send(*arrow, kAnnoMsgMouseMove, 200, 150);
  // Width 3: the heads are 14 across at 12 from their tips, the body 3 across.
  EXPECT_GT(AlphaAt(111, 155), 0);
  // Both head probes are 11 from a tip and 5 off the axis. A head is there about 6.4 to each side,
  // so it covers them, while the body reaches just 1.5 and leaves (150, 155) empty.
  EXPECT_GT(AlphaAt(189, 155), 0);
  EXPECT_EQ(AlphaAt(150, 155), 0);
  EXPECT_GT(AlphaAt(150, 150), 0);
}

TEST_F(DCToolLineTest, WithoutADrawnLinePartNothingIsPreviewed) {
  auto tool = MakeLine(11);
  tagAnnoToolFormat format = tool->Format();
  // Starting from the tool's own format and changing the kind alone keeps colour and width valid,
  // so the empty preview comes from the missing line part.
  format.line.kind = 0;
  tool->SetFormat({}, format);
  Send(*tool, kAnnoMsgLButtonDown, 100, 150);
  Send(*tool, kAnnoMsgMouseMove, 200, 150);
  EXPECT_EQ(PaintedPixels(), 0);
}

// ---- Connectors ----

class DCToolConnectorTest : public DCToolLineTest {
 protected:
  void SetUp() override {
    DCToolLineTest::SetUp();
    a_ = AddStartShape({0, 0, 100, 50});
    tool_ = MakeLine(42);
  }
  // No button-down message is sent, as the hand-over has already delivered the press. The release
  // repeats the last move's position, so moves must not be empty.
  void DragFromRightOfA(const std::vector<tagAnnoPoint>& moves) {
    HandOver(*tool_, a_, 3);
    for (const tagAnnoPoint& p : moves) Send(*tool_, kAnnoMsgMouseMove, p.x, p.y);
    Send(*tool_, kAnnoMsgLButtonUp, moves.back().x, moves.back().y);
  }

  std::shared_ptr<CDCObj> a_;
  std::unique_ptr<CDCToolLine> tool_;
};

TEST_F(DCToolConnectorTest, DroppedOnEmptyCanvasItEndsOnACopyOfTheStartShape) {
  DragFromRightOfA({{140, 25}, {180, 25}});

  // One add command carries the copy and the connector together. Codes 14 and 21 then each carry
  // the copy, as checked below.
  EXPECT_EQ(ActionCodes(), (std::vector<uint32_t>{1, 34, 14, 21}));
  auto both = std::dynamic_pointer_cast<CDCObjs>(Added());
  ASSERT_NE(both, nullptr);
  ASSERT_EQ(both->Members().size(), 2u);
  const std::shared_ptr<CDCObj> copy = both->Members()[0];
  const auto line = std::dynamic_pointer_cast<CDCObjLine>(both->Members()[1]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(copy->GetObjType(), 1u);
  const tagAnnoTransform placed = copy->GetWorldTransform();
  // The translation is the shape's centre. The copy keeps the 100 by 50 size and has its left side
  // at the drop, x 180, so its centre is at x 230.
  EXPECT_NEAR(placed.tx, 230, kPointTolerance);
  EXPECT_NEAR(placed.ty, 25, kPointTolerance);
  EXPECT_EQ(copy->GetFillColor(), kShapeFill);
  EXPECT_EQ(copy->GetStrokeFormat(), a_->GetStrokeFormat());

  EXPECT_EQ(line->GetLineType(), 3u);
  uint32_t start_index = 99;
  EXPECT_EQ(line->GetStartPointIndex(start_index), 0u);
  EXPECT_EQ(start_index, 3u);
  EXPECT_EQ(EndIndexOf(*line), 2u);
  EXPECT_EQ(line->GetStartObj(), a_);
  EXPECT_EQ(line->GetEndObj(), copy);
  // The inner points divide the run into thirds: 80 / 3 = 26.67, so 126.67 and 153.33.
  ExpectPoints(PointsOf(*line), {{100, 25}, {126.67f, 25}, {153.33f, 25}, {180, 25}});

  EXPECT_EQ(owner_.Sent(14), (std::vector<std::shared_ptr<CDCObj>>{copy}));
  EXPECT_EQ(owner_.Sent(21), (std::vector<std::shared_ptr<CDCObj>>{copy}));
  EXPECT_EQ(ZOrder().size(), 3u);  // A, the copy and the connector
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  // The start object is let go after the commit, so the next connector needs a new hand-over.
  EXPECT_EQ(tool_->StartObject(), nullptr);
}

TEST_F(DCToolConnectorTest, ReleasedOnAConnectionPointItAttachesThere) {
  const std::shared_ptr<CDCObj> b = AddStartShape({200, 0, 300, 50});
  // Confirms that the release point really is B's left connection point; without that the test
  // would fall into the case that places a copy.
  ASSERT_EQ(b->HitTestHandle({200, 25}, nullptr, false), kDCHandleConnectLeft);
  DragFromRightOfA({{150, 25}, {200, 25}});

  // Code 21 is absent because it goes with a placed copy, and here the connector ends on B itself.
  EXPECT_EQ(ActionCodes(), (std::vector<uint32_t>{1, 34, 14}));
  const auto line = std::dynamic_pointer_cast<CDCObjLine>(Added());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetEndObj(), b);
  EXPECT_EQ(EndIndexOf(*line), 2u);
  ExpectPoints(PointsOf(*line), {{100, 25}, {133.33f, 25}, {166.67f, 25}, {200, 25}});
  EXPECT_EQ(owner_.Sent(14), (std::vector<std::shared_ptr<CDCObj>>{b}));
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{2}));  // no copy
}

TEST_F(DCToolConnectorTest, ReleasedOnAnObjectsBodyItPlacesACopyAsOnEmptyCanvas) {
  const std::shared_ptr<CDCObj> b = AddStartShape({200, 0, 300, 50});
  // The drag first touches B's left connection point and then ends at B's centre. A target picked
  // up on the way must be dropped again, or the connector would attach to B.
  DragFromRightOfA({{200, 25}, {250, 25}});
  EXPECT_EQ(tool_->EndTarget(), nullptr);  // released with the rest

  EXPECT_EQ(ActionCodes(), (std::vector<uint32_t>{1, 34, 14, 21}));
  auto both = std::dynamic_pointer_cast<CDCObjs>(Added());
  ASSERT_NE(both, nullptr);
  ASSERT_EQ(both->Members().size(), 2u);
  const std::shared_ptr<CDCObj> copy = both->Members()[0];
  float x = 0;
  float y = 0;
  ASSERT_TRUE(GetObjConnectionPoint(copy, 2, &x, &y));
  EXPECT_NEAR(x, 250, kPointTolerance);
  EXPECT_NEAR(y, 25, kPointTolerance);
  EXPECT_EQ(LineIn(both)->GetEndObj(), copy);
}

TEST_F(DCToolConnectorTest, FromAnImageTheEndStaysFreeAtTheDrop) {
  const std::shared_ptr<CDCObj> image = Wrap(AddObj(8, {0, 100, 100, 150}));
  HandOver(*tool_, image, 3);  // from (100, 125)
  Send(*tool_, kAnnoMsgMouseMove, 180, 125);
  Send(*tool_, kAnnoMsgLButtonUp, 180, 125);

  // With no object at the end there is nothing for code 14 to carry, so the connector is added
  // alone and not within a collection.
  EXPECT_EQ(ActionCodes(), (std::vector<uint32_t>{1, 34}));
  const auto line = std::dynamic_pointer_cast<CDCObjLine>(Added());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetStartObj(), image);
  EXPECT_EQ(line->GetEndObj(), nullptr);
  const std::vector<tagAnnoPointF> points = PointsOf(*line);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[0].x, 100, kPointTolerance);
  EXPECT_NEAR(points[3].x, 180, kPointTolerance);
  EXPECT_NEAR(points[3].y, 125, kPointTolerance);
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{2}));
}

TEST_F(DCToolConnectorTest, WithoutADragItSelectsTheStartObject) {
  HandOver(*tool_, a_, 3);
  Send(*tool_, kAnnoMsgLButtonUp, 100, 25);
  // The same 34 and 14 as after a commit, but without the add, and 14 now carries the start
  // object.
  EXPECT_EQ(ActionCodes(), (std::vector<uint32_t>{34, 14}));
  EXPECT_EQ(owner_.Sent(14), (std::vector<std::shared_ptr<CDCObj>>{a_}));
  EXPECT_TRUE(owner_.created_types.empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
}

TEST_F(DCToolConnectorTest, MovesWithoutThePressAreIgnored) {
  HandOver(*tool_, a_, 3);
  tool_->SetPressed(false);
  bool handled = false;
  // The move is consumed, with handled true and result 0, yet it changes nothing: the last point
  // stays at the x 100 of the hand-over.
  EXPECT_EQ(Send(*tool_, kAnnoMsgMouseMove, 180, 25, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool_->LastPoint().x, 100);
  EXPECT_EQ(PaintedPixels(), 0);
}

TEST_F(DCToolConnectorTest, ThePreviewShowsTheGhostOfTheCopy) {
  HandOver(*tool_, a_, 3);
  Send(*tool_, kAnnoMsgMouseMove, 180, 25);
  // The copy would span (180, 0)-(280, 50): its half-transparent fill shows inside it.
  const int inside = AlphaAt(240, 30);
  EXPECT_GT(inside, 0);
  // Strictly between empty and opaque, which tells the ghost's blended fill from a shape painted
  // at full strength.
  EXPECT_LT(inside, 255);
  EXPECT_EQ(AlphaAt(330, 30), 0);
  EXPECT_GT(AlphaAt(140, 25), 0);  // the curve
}

TEST_F(DCToolConnectorTest, OverAConnectionPointThePreviewShowsTheTargetsPoints) {
  const std::shared_ptr<CDCObj> b = AddStartShape({200, 0, 300, 50});
  HandOver(*tool_, a_, 3);
  Send(*tool_, kAnnoMsgMouseMove, 200, 25);
  EXPECT_EQ(tool_->EndTarget(), b);
  EXPECT_TRUE(tool_->IsEndIndexValid());
  EXPECT_EQ(tool_->EndIndex(), 2u);
  // No ghost; B's top connection point is marked.
  EXPECT_EQ(AlphaAt(240, 30), 0);
  EXPECT_GT(AlphaAt(250, 2), 0);
}

// ---- Geometry a peer sent ----

// A shape whose corners came from a peer as no numbers.
class NonFiniteShape final : public CDCObjShape {
 public:
  using CDCObjShape::CDCObjShape;
  // Just the x values are NaN and the y values stay finite, so looking at y alone would not reveal
  // the bad corners.
  CDCObjOutline GetTransformedOrientedBounds() const override {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {{{nan, 0}, {nan, 0}, {nan, 50}, {nan, 50}}, true};
  }
};

TEST_F(DCToolConnectorTest, AStartObjectWithoutFiniteGeometryMakesNoConnector) {
  auto shape = std::make_shared<NonFiniteShape>(AddShape({0, 100, 100, 150}));
  // The state is set by hand because HandOver asserts that the start object yields a connection
  // point.
  tool_->SetStartObject(shape);
  tool_->SetStartIndex(3);
  tool_->SetPressed(true);
  bool handled = false;
  tool_->OnLButtonDown(100, 125, handled);
  Send(*tool_, kAnnoMsgMouseMove, 180, 125);

  auto sink = std::make_shared<tkb::memory_log_sink>();
  // The sink is in place for the release alone, so the logged text comes from the commit and not
  // from the press or the move. It is taken out before the checks.
  tkb::set_log_sink(sink, tkb::log_level::info);
  const uint32_t result = Send(*tool_, kAnnoMsgLButtonUp, 180, 125);
  tkb::reset_log_sink();

  EXPECT_EQ(result & 1u, 1u);
  EXPECT_TRUE(owner_.Sent(1).empty());
  EXPECT_TRUE(sink->contains("CommitConnector"));
}

TEST_F(DCToolConnectorTest, TheCopyOfAGroupMemberLandsAtTheDrop) {
  // S inside a group moved down by 100: S's own transform says y 25, the page shows it at 125.
  auto s = AddShape({0, 0, 100, 50});
  auto group = AddGroup({s});
  wbsdk::data::WBMatrix moved{};
  ASSERT_EQ(group->GetTransform(moved), 0u);
  // Element 5 is the vertical translation, so this moves the group, and S with it, down by 100.
  moved[5] += 100;
  ASSERT_EQ(group->SetTransform(moved), 0u);
  const std::shared_ptr<CDCObj> member = Wrap(s);
  ASSERT_NEAR(member->GetWorldTransform().ty, 125, kPointTolerance);

  HandOver(*tool_, member, 3);  // from (100, 125)
  Send(*tool_, kAnnoMsgMouseMove, 180, 125);
  Send(*tool_, kAnnoMsgLButtonUp, 180, 125);

  auto both = std::dynamic_pointer_cast<CDCObjs>(Added());
  ASSERT_NE(both, nullptr);
  const std::shared_ptr<CDCObj> copy = both->Members()[0];
  float x = 0;
  float y = 0;
  ASSERT_TRUE(GetObjConnectionPoint(copy, 2, &x, &y));
  EXPECT_NEAR(x, 180, kPointTolerance);
  // Placing the copy by S's own transform would miss the group's shift and leave this point at y
  // 25.
  EXPECT_NEAR(y, 125, kPointTolerance);
}

}  // namespace
}  // namespace dc_tool_test
