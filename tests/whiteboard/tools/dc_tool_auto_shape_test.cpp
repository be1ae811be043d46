// The shape tools' drag: the rectangle a click or a drag creates, the Shift square, the preview on
// the feedback layer, the order of what the owner hears, the line styles and the failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/tools/anno_cursor_post.h"
#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_tool_auto_shape.h"
#include "whiteboard/tools/dc_tool_path_auto_shape.h"
#include "whiteboard/tools/dc_tool_shape_factory.h"

namespace dc_tool_test {
namespace {

constexpr uint32_t kRightClickCommand = 33;

// What the owner heard, commands and drawing states in one sequence.
class SequenceOwner : public RecordingDCOwner {
 public:
  uint32_t OnCmd(uint32_t code, void* parameter, bool& handled) override {
    if (code != kAnnoToolCmdCapturePointer && code != kAnnoToolCmdReleasePointer) {
      sequence.push_back("command " + std::to_string(code));
    }
    return RecordingDCOwner::OnCmd(code, parameter, handled);
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState) sequence.push_back("state " + std::to_string(value));
    if (code == kAnnoNotifyPointerPosition) {
      const auto* xy = reinterpret_cast<const int32_t*>(value);
      positions.push_back({xy[0], xy[1]});
    }
    return RecordingDCOwner::OnNotify(code, parameter, value);
  }
  std::vector<std::string> sequence;
  std::vector<tagAnnoPoint> positions;  // the pointer positions reported
};

// A path tool whose drawing state a test can set, as an open text edit would leave it.
class EditableShapeTool : public CDCToolPathAutoShape {
 public:
  explicit EditableShapeTool(const CAnnoAppSettings* settings)
      : CDCToolPathAutoShape(1, 14, settings) {}
  using CAnnoTool::SetDrawingState;
};

struct Box {
  int32_t left, top, right, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

class DCToolAutoShapeTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    ResetDpiScaleForTesting();
    settings_.pointer_interval_ms = 0;  // every pointer position reaches the owner
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    DCToolTest::TearDown();
  }

  std::unique_ptr<CAnnoTool> MakeShapeTool(int32_t code) {
    std::unique_ptr<CAnnoTool> tool(DCCreateShapeTool(code, &settings_));
    if (tool == nullptr) return nullptr;
    tool->SetOwner(&owner_);
    tool->UpdateCursor();
    tool->InitFormat();
    tool->InitFlags();
    return tool;
  }

  // The box of the one shape created: its size about the centre its transform puts it on.
  Box CreatedBox() {
    EXPECT_EQ(owner_.created.size(), 1u);
    if (owner_.created.empty()) return {};
    const std::shared_ptr<CDCObj>& object = owner_.created.back();
    const tagAnnoSize size = GetObjTextSize(object->GetWBObj());
    const tagAnnoTransform m = object->GetWorldTransform();
    EXPECT_EQ(m.a, 1.0f);
    EXPECT_EQ(m.d, 1.0f);
    const auto left = static_cast<int32_t>(m.tx - static_cast<float>(size.width) / 2);
    const auto top = static_cast<int32_t>(m.ty - static_cast<float>(size.height) / 2);
    return {left, top, left + size.width, top + size.height};
  }
  uint32_t CreatedShapeType() {
    if (owner_.created.empty()) return 0;
    auto shape = std::dynamic_pointer_cast<CDCObjShape>(owner_.created.back());
    return shape ? shape->GetShapeType() : 0;
  }
  size_t PointerReports() { return owner_.NoticesOf(kAnnoNotifyPointerPosition).size(); }

  int AlphaAt(int x, int y) { return dc_tool_test::AlphaAt(*layer_, x, y); }
  bool PaintedAround(int x, int y) { return dc_tool_test::PaintedAround(*layer_, x, y); }
};

// ---- The rectangle created -----------------------------------------------------------------------

TEST_F(DCToolAutoShapeTest, AClickCreatesTheDefaultSizeCentredOnIt) {
  struct Case {
    int32_t code;
    tagAnnoPoint click;
    Box box;
    uint32_t shape_type;
  };
  const Case cases[] = {
      {38, {150, 120}, {100, 70, 200, 170}, 3},   // the constructor's 100 × 100
      {49, {100, 100}, {60, 71, 140, 129}, 1001},  // data: 80 × 58
      {88, {100, 100}, {60, 90, 140, 110}, 3001},  // minus: 80 × 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    owner_.created.clear();
    auto tool = MakeShapeTool(c.code);
    ASSERT_NE(tool, nullptr);
    Send(*tool, kAnnoMsgLButtonDown, c.click.x, c.click.y);
    Send(*tool, kAnnoMsgLButtonUp, c.click.x, c.click.y);
    EXPECT_EQ(CreatedBox(), c.box);
    EXPECT_EQ(CreatedShapeType(), c.shape_type);
    EXPECT_EQ(LastAutoShapeSize().width, static_cast<float>(c.box.right - c.box.left));
    EXPECT_EQ(LastAutoShapeSize().height, static_cast<float>(c.box.bottom - c.box.top));
  }
}

TEST_F(DCToolAutoShapeTest, ADragUnderFiveUnitsEitherWayIsTakenAsAClick) {
  struct Case {
    std::vector<tagAnnoPoint> drag;
    Box box;
  };
  const Case cases[] = {
      {{{100, 50}, {104, 250}}, {54, 200, 154, 300}},  // 4 wide: default size about the last point
      {{{100, 50}, {300, 53}}, {250, 3, 350, 103}},    // 3 high
      {{{100, 50}, {105, 55}}, {100, 50, 105, 55}},    // 5 × 5 keeps its own size
      {{{200, 150}, {120, 90}}, {120, 90, 200, 150}},  // up and to the left: normalised
  };
  for (const Case& c : cases) {
    owner_.created.clear();
    auto tool = MakeTool<CDCToolPathAutoEllipse>(&settings_);
    Drag(*tool, c.drag);
    EXPECT_EQ(CreatedBox(), c.box) << c.box;
  }
}

TEST_F(DCToolAutoShapeTest, ShiftKeepsTheDragSquare) {
  SequenceOwner owner;
  owner.feedback_layer = layer_.get();
  owner.client = client_.get();
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  tool->SetOwner(&owner);
  bool handled = false;
  SendKey(*tool, kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled);
  EXPECT_TRUE(handled);
  Send(*tool, kAnnoMsgLButtonDown, 100, 100);
  Send(*tool, kAnnoMsgMouseMove, 130, 90);
  const tagAnnoRect& rect = tool->DragRect();
  EXPECT_EQ((Box{rect.left, rect.top, rect.right, rect.bottom}), (Box{100, 70, 130, 100}));
  // The view hears where the pointer is, not the square's corner.
  ASSERT_EQ(owner.positions.size(), 2u);
  EXPECT_EQ(owner.positions[1].y, 90);
  Send(*tool, kAnnoMsgLButtonUp, 130, 90);
  owner_.created = owner.created;
  EXPECT_EQ(CreatedBox(), (Box{100, 70, 130, 100}));
  owner.feedback_layer = nullptr;
}

TEST_F(DCToolAutoShapeTest, SquareAndCircleToolsStaySquareUntilShiftGoesDownAndUp) {
  for (int32_t code : {39, 38}) {
    SCOPED_TRACE(code);
    auto tool = MakeShapeTool(code);
    auto& shape_tool = static_cast<CDCToolAutoShape&>(*tool);
    EXPECT_TRUE(shape_tool.IsConstrained());
    Send(*tool, kAnnoMsgLButtonDown, 100, 100);
    Send(*tool, kAnnoMsgMouseMove, 150, 120);
    EXPECT_EQ(shape_tool.DragRect().right, 150);
    EXPECT_EQ(shape_tool.DragRect().bottom, 150);
    Send(*tool, kAnnoMsgLButtonUp, 150, 120);

    SendKey(*tool, kAnnoMsgKeyDown, kAnnoVirtualKeyShift);
    SendKey(*tool, kAnnoMsgKeyUp, kAnnoVirtualKeyShift);
    EXPECT_FALSE(shape_tool.IsConstrained());
    Send(*tool, kAnnoMsgLButtonDown, 100, 100);
    Send(*tool, kAnnoMsgMouseMove, 150, 120);
    EXPECT_EQ(shape_tool.DragRect().bottom, 120);
    Send(*tool, kAnnoMsgLButtonUp, 150, 120);
  }
}

TEST_F(DCToolAutoShapeTest, TheSquareCornerGoesToTheNegativeSideOfALevelAxis) {
  CDCToolPathAutoRectangle tool(&settings_);
  struct Case {
    tagAnnoPoint point, expected;
  };
  const Case cases[] = {
      {{130, 90}, {130, 70}},  {{70, 110}, {70, 130}}, {{100, 120}, {80, 120}},
      {{140, 100}, {140, 60}}, {{100, 100}, {100, 100}},
  };
  for (const Case& c : cases) {
    tagAnnoPoint point = c.point;
    tool.ConstrainToSquare(point, {100, 100});
    EXPECT_EQ(point.x, c.expected.x) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(point.y, c.expected.y) << c.point.x << ", " << c.point.y;
  }
}

// ---- What the owner hears ------------------------------------------------------------------------

TEST_F(DCToolAutoShapeTest, TheOwnerGetsTheObjectBeforeTheIdleStateAndThePickerLast) {
  SequenceOwner owner;
  owner.feedback_layer = layer_.get();
  owner.client = client_.get();
  owner.document = &doc_;
  auto tool = MakeTool<CDCToolAutoEllipse>(&settings_);
  tool->SetOwner(&owner);
  Drag(*tool, {{50, 50}, {150, 120}});
  EXPECT_EQ(owner.sequence, (std::vector<std::string>{"state 1", "command 1", "state 0",
                                                       "command 21"}));
  ASSERT_EQ(owner.Sent(1).size(), 1u);
  EXPECT_EQ(owner.Sent(21), owner.Sent(1));
  EXPECT_EQ(owner.created_types, (std::vector<uint32_t>{1}));
  EXPECT_EQ(ZOrder().size(), 1u);  // on the page
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  owner.feedback_layer = nullptr;
}

TEST_F(DCToolAutoShapeTest, ToolsOfOneRowReportTheRowsFirstCode) {
  for (int32_t code : {14, 15, 21}) {
    owner_.ClearRecords();
    auto tool = MakeShapeTool(code);
    Drag(*tool, {{50, 50}, {150, 120}});
    const auto states = owner_.NoticesOf(kAnnoNotifyDrawingState);
    ASSERT_EQ(states.size(), 2u) << code;
    EXPECT_EQ(states[0].parameter, 14u) << code;
    EXPECT_EQ(states[1].parameter, 14u) << code;
  }
}

TEST_F(DCToolAutoShapeTest, AMoveToTheLastPointDrawsAndSendsNothing) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool, kAnnoMsgMouseMove, 150, 120);
  EXPECT_GT(PaintedPixels(), 0);
  ASSERT_EQ(CAnnoTool::ClearFeedbackLayer(&owner_), 0u);
  const size_t reports = PointerReports();
  bool handled = false;
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 150, 120, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(PaintedPixels(), 0);
  EXPECT_EQ(PointerReports(), reports);
}

TEST_F(DCToolAutoShapeTest, ARightReleaseCancelsTheDragButNotWhileEditingText) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool, kAnnoMsgMouseMove, 150, 120);
  bool handled = true;
  Send(*tool, kAnnoMsgRButtonDown, 150, 120, &handled);
  Send(*tool, kAnnoMsgRButtonUp, 150, 120);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(PaintedPixels(), 0);
  Send(*tool, kAnnoMsgLButtonUp, 150, 120);
  EXPECT_TRUE(owner_.created.empty());
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kRightClickCommand}));

  owner_.ClearRecords();
  auto editing = MakeTool<EditableShapeTool>(&settings_);
  editing->SetDrawingState(kAnnoToolEditingText);
  owner_.ClearRecords();
  EXPECT_EQ(Send(*editing, kAnnoMsgRButtonDown, 10, 10), 0u);
  EXPECT_EQ(Send(*editing, kAnnoMsgRButtonUp, 10, 10), 0u);
  EXPECT_EQ(editing->DrawingState(), kAnnoToolEditingText);
  EXPECT_TRUE(owner_.Codes().empty());
}

TEST_F(DCToolAutoShapeTest, ACancelEndsTheDrag) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool, kAnnoMsgMouseMove, 150, 120);
  bool handled = false;
  EXPECT_EQ(tool->HandleMouseEvent({kAnnoMsgCancelDrawing, 0, 0}, handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(PaintedPixels(), 0);
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(DCToolAutoShapeTest, WithoutAnObjectNothingIsSentAndTheDragHoldsUntilCancelled) {
  owner_.refuse_objects = true;
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool, kAnnoMsgMouseMove, 150, 120);
  EXPECT_EQ(Send(*tool, kAnnoMsgLButtonUp, 150, 120), 1u);
  EXPECT_EQ(owner_.Codes(), std::vector<uint32_t>{});
  EXPECT_EQ(tool->DrawingState(), kAnnoToolDrawing);
  // Further presses only move the anchor.
  Send(*tool, kAnnoMsgLButtonDown, 10, 20);
  EXPECT_EQ(tool->Anchor().x, 10);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1}));
  Send(*tool, kAnnoMsgLButtonUp, 10, 20);
  bool handled = false;
  tool->HandleMouseEvent({kAnnoMsgCancelDrawing, 0, 0}, handled);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
}

TEST_F(DCToolAutoShapeTest, WithoutOwnerOrLayerTheDragGoesOnAndAnswersOne) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  owner_.feedback_layer = nullptr;
  Send(*tool, kAnnoMsgLButtonDown, 50, 50);
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 150, 120), 1u);
  EXPECT_EQ(tool->DragRect().right, 150);
  Send(*tool, kAnnoMsgLButtonUp, 150, 120);
  EXPECT_EQ(owner_.created.size(), 1u);  // the shape is still made
  owner_.feedback_layer = layer_.get();

  // The input entry stops a press without owner; the tool's own handler still follows it.
  CDCToolPathAutoRectangle alone(&settings_);
  bool handled = false;
  const auto message = [](uint32_t id, int32_t x, int32_t y) {
    return AnnoToolMessage{id, 0, AnnoPackMessagePoint(x, y)};
  };
  alone.SetPressed(true);
  EXPECT_EQ(alone.HandleMessage(message(kAnnoMsgLButtonDown, 50, 50), handled), 1u);
  EXPECT_EQ(alone.DrawingState(), kAnnoToolDrawing);
  EXPECT_EQ(alone.HandleMessage(message(kAnnoMsgMouseMove, 70, 80), handled), 1u);
  EXPECT_EQ(alone.DragRect().bottom, 80);
  EXPECT_EQ(alone.HandleMessage(message(kAnnoMsgLButtonUp, 70, 80), handled), 1u);
}

// ---- Preview -----------------------------------------------------------------------------------

TEST_F(DCToolAutoShapeTest, ThePreviewIsStrokedUnlessTheFormatFills) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  Send(*tool, kAnnoMsgLButtonDown, 100, 100);
  Send(*tool, kAnnoMsgMouseMove, 200, 180);
  EXPECT_TRUE(PaintedAround(100, 140));
  EXPECT_TRUE(PaintedAround(150, 180));
  EXPECT_EQ(AlphaAt(150, 140), 0);
  EXPECT_EQ(AlphaAt(50, 50), 0);
  Send(*tool, kAnnoMsgLButtonUp, 200, 180);

  tagAnnoToolFormat format = tool->Format();
  format.fill.kind = 1;
  format.fill.color_fill.color = 0x0000FF;
  format.fill.color_fill.alpha = 1.0f;
  ASSERT_EQ(tool->SetFormat(tool->SizeRect(), format), 0u);
  Send(*tool, kAnnoMsgLButtonDown, 100, 100);
  Send(*tool, kAnnoMsgMouseMove, 200, 180);
  EXPECT_EQ(AlphaAt(150, 140), 255);
  EXPECT_EQ(AlphaAt(50, 50), 0);
  Send(*tool, kAnnoMsgLButtonUp, 200, 180);

  format.fill.kind = 0;
  format.line.kind = 0;
  ASSERT_EQ(tool->SetFormat(tool->SizeRect(), format), 0u);
  Send(*tool, kAnnoMsgLButtonDown, 100, 100);
  EXPECT_EQ(Send(*tool, kAnnoMsgMouseMove, 200, 180), 0u);
  EXPECT_EQ(PaintedPixels(), 0);  // only cleared
}

TEST_F(DCToolAutoShapeTest, FixedShapesWithoutTemplateDrawWithTheirRoutines) {
  // Built directly: the base's empty fallback is still loaded.
  auto octagon = MakeTool<CDCToolAutoOctagon>(&settings_);
  EXPECT_FALSE(octagon->HasOutlineTemplate());
  Send(*octagon, kAnnoMsgLButtonDown, 100, 100);
  EXPECT_EQ(Send(*octagon, kAnnoMsgMouseMove, 200, 200), 0u);
  EXPECT_TRUE(PaintedAround(150, 100));
  EXPECT_EQ(AlphaAt(101, 101), 0);  // a corner the octagon cuts off
  Send(*octagon, kAnnoMsgLButtonUp, 200, 200);
  EXPECT_EQ(CreatedShapeType(), 15u);
}

// ---- Formats and cursor ------------------------------------------------------------------------

TEST_F(DCToolAutoShapeTest, LineStylesOfTheShapeTools) {
  using Style = AnnoToolStrokeStyle;
  const Style round{3, 0x00A2E8FF, 0, 2, 2, 2};
  const Style bevel{3, 0x00A2E8FF, 0, 3, 1, 1};
  struct Case {
    int32_t code;
    Style style;
  };
  const Case cases[] = {{38, round}, {39, round}, {14, bevel}, {18, bevel}, {24, bevel},
                        {41, bevel}, {50, bevel}, {67, bevel}, {70, bevel}, {92, bevel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    owner_.created.clear();
    auto tool = MakeShapeTool(c.code);
    EXPECT_EQ(tool->StrokeStyle(), c.style);
    Drag(*tool, {{10, 10}, {60, 60}});
    ASSERT_EQ(owner_.created.size(), 1u);
    const wbsdk::data::WBLineStyle stored = owner_.created[0]->GetStrokeFormat();
    EXPECT_EQ(stored, (wbsdk::data::WBLineStyle{c.style.width, c.style.color, c.style.dash,
                                                c.style.join, c.style.start_cap,
                                                c.style.end_cap}));
  }
}

TEST_F(DCToolAutoShapeTest, TheDisplayScaleWidensTheFormatNotTheRecord) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  for (int32_t code : {38, 47, 70}) {
    auto tool = MakeShapeTool(code);
    EXPECT_EQ(tool->Format().line.color_line.width, 6u) << code;
    EXPECT_EQ(tool->StrokeStyle().width, 3u) << code;
  }
}

TEST_F(DCToolAutoShapeTest, AHostWidthIsTakenOutOfTheDisplayScale) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  tagAnnoToolFormat format = tool->Format();
  format.line.color_line.width = 9;
  ASSERT_EQ(tool->SetFormat(tool->SizeRect(), format), 0u);
  EXPECT_EQ(tool->Format().line.color_line.width, 5u);  // trunc(9 / 2 + 0.5)
}

TEST_F(DCToolAutoShapeTest, TheShapeCursorIsPostedOnceAfterEachUpdate) {
  std::vector<uint64_t> posted;
  SetShapeEditingCursorPoster([&](uint64_t id) { posted.push_back(id); });
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  bool handled = false;
  tool->OnSetCursor(handled, 0);
  EXPECT_TRUE(handled);
  tool->OnSetCursor(handled, 0);
  tool->UpdateCursor();
  tool->OnSetCursor(handled, 0);
  EXPECT_EQ(posted, (std::vector<uint64_t>{106, 106}));
  SetShapeEditingCursorPoster({});
}

TEST_F(DCToolAutoShapeTest, TheSharerFlagKeepsTheShapeSelectedAndClearsAtTheEnd) {
  auto tool = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  EXPECT_EQ(tool->Flags(), kAnnoToolKeepsShapeSelected | kAnnoToolClearsFeedbackAtEnd);
  settings_.sharer = 0;
  auto quiet = MakeTool<CDCToolPathAutoRectangle>(&settings_);
  EXPECT_EQ(quiet->Flags(), 0);
  Send(*quiet, kAnnoMsgLButtonDown, 100, 100);
  Send(*quiet, kAnnoMsgMouseMove, 200, 180);
  Send(*quiet, kAnnoMsgLButtonUp, 200, 180);
  EXPECT_GT(PaintedPixels(), 0);  // the last preview stays
}

}  // namespace
}  // namespace dc_tool_test
