// Tests of the auto-shape tools: which shape and default format each tool-type code gets, the
// drag from press to release that commits one auto-shape object, the Shift constraint of boxes
// and lines, the circle and square codes, the preview area renewed on the feedback layer, and the
// capability flags that keep a new shape selected for editing.
#include "anno/tools/anno_tool_auto_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "render/anno_layer_draw_session.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Corners;

// One call of the tool to its owner, kept in the order received so that tests can check sequences
// as well as contents.
struct Command {
  uint32_t code;
  // Holds no reference. The objects stay readable after the tool lets go of them because
  // ShapeOwner::created refers to them.
  CAnnoObj* object;
};

// Makes auto-shape objects by kind and records commands and notifications. Beginning an edit
// marks the object as being edited, as the document does.
class ShapeOwner final : public anno_test::FeedbackLayerOwner {
 public:
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    // The command's parameter is taken as an object without a check, so the stored pointer may be
    // dereferenced just for commands known to carry one. Sent() filters by code before it looks at
    // the object.
    auto* object = static_cast<CAnnoObj*>(parameter);
    commands.push_back({command, object});
    if (command == kAnnoToolCmdBeginEditObj && object != nullptr) {
      object->SetStateFlags(object->StateFlags() | CAnnoObj::kStateEditing);
    }
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    // Stored as three plain numbers, with the value cut to 32 bits, so that a test can compare
    // whole lists such as {6, 14, 1}.
    notices.push_back({code, parameter, static_cast<uint32_t>(value)});
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    // The type is noted before the object is made, so an empty created_types proves that the tool
    // did not ask at all, not merely that making the object failed.
    created_types.push_back(object_type);
    CAnnoRefPtr<CAnnoObj> object = CreateAnnoObjByKind(static_cast<int32_t>(object_type));
    // This extra reference keeps the raw pointers in commands valid for the rest of the test, even
    // after commands.clear() or a change of tool.
    if (object) created.push_back(object);
    return object;
  }

  // The shapes sent with a command code.
  std::vector<const CAnnoObjAutoShape*> Sent(uint32_t code) const {
    std::vector<const CAnnoObjAutoShape*> shapes;
    for (const Command& c : commands) {
      // An object that is no auto shape yields a null entry rather than being dropped, so the
      // count still equals the number of commands. Callers check for null before reading a shape.
      if (c.code == code) shapes.push_back(dynamic_cast<const CAnnoObjAutoShape*>(c.object));
    }
    return shapes;
  }
  std::vector<uint32_t> CommandCodes() const {
    std::vector<uint32_t> codes;
    for (const Command& c : commands) codes.push_back(c.code);
    return codes;
  }

  std::vector<Command> commands;
  std::vector<std::vector<uint32_t>> notices;
  std::vector<uint32_t> created_types;
  std::vector<CAnnoRefPtr<CAnnoObj>> created;
};

// A test sets settings_, calls MakeTool, sends mouse or key messages and then reads what owner_
// recorded. The owner outlives the tools: a test that makes several must clear the recorded
// commands between them, or shapes of earlier tools are counted again.
class AnnoToolAutoShapeTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The layer covers 400 by 400 pixels. Some line cases move the pointer beyond it, to x = 1000
    // or to negative points, and the committed corners are still expected unclipped.
    feedback_ = CAnnoLayer::Create(nullptr, nullptr,
                                   {{0, 0, 400, 400}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(feedback_, nullptr);
    // The owner borrows the layer; feedback_ keeps ownership.
    owner_.feedback_layer = feedback_.get();
  }

  // The factory's tool for code, set up as the tool set does and owned by the test's owner.
  CAnnoToolAutoShape* MakeTool(int32_t code) {
    // The raw pointer belongs to the caller. It is either handed to tool_ below or deleted when
    // the cast fails, which does no harm if it is null.
    CAnnoTool* tool = AnnoCreateTool(code, &settings_);
    auto* shape_tool = dynamic_cast<CAnnoToolAutoShape*>(tool);
    EXPECT_NE(shape_tool, nullptr) << "code " << code;
    if (shape_tool == nullptr) {
      delete tool;
      return nullptr;
    }
    // Destroys the tool of an earlier call, so state such as a held Shift or a selected object
    // does not carry over to the next case.
    tool_.reset(shape_tool);
    tool_->UpdateCursor();
    // Format and flags are worked out here, before the owner is attached. Tests that depend on
    // mode or sharer therefore change settings_ before calling MakeTool.
    tool_->InitFormat();
    tool_->InitFlags();
    tool_->SetOwner(&owner_);
    return shape_tool;
  }

  uint32_t Send(uint32_t message, tagAnnoPoint p = {}, uint64_t key = 0) {
    bool handled = false;
    // The handled flag is dropped here; tests that care about it call HandleMouseEvent themselves.
    return tool_->HandleMouseEvent({message, key, AnnoPackMessagePoint(p.x, p.y)}, handled);
  }

  void Drag(tagAnnoPoint from, const std::vector<tagAnnoPoint>& moves) {
    Send(kAnnoMsgLButtonDown, from);
    for (const tagAnnoPoint& p : moves) Send(kAnnoMsgMouseMove, p);
    // The release repeats the last move's point, or the press point without moves, so the release
    // itself adds no movement.
    Send(kAnnoMsgLButtonUp, moves.empty() ? from : moves.back());
  }

  // The corners of the one shape added; empty (with a failure) when not exactly one was.
  std::vector<int32_t> AddedCorners() {
    // Looks at the add command alone. A shape that stays selected is sent with
    // kAnnoToolCmdCreateObj instead, and tests of that case read it through Sent().
    const std::vector<const CAnnoObjAutoShape*> added = owner_.Sent(kAnnoToolCmdAddObj);
    EXPECT_EQ(added.size(), 1u);
    // EXPECT_EQ records a failure but lets the function go on, so the size and the pointer are
    // checked again before the first entry is read.
    if (added.size() != 1 || added[0] == nullptr) return {};
    return Corners(added[0]->ShapeRect().rect);
  }

  void TearDown() override {
    // The tool goes first, while the owner, the layer and the settings it was given still exist.
    tool_.reset();
    PortTest::TearDown();
  }

  struct ToolDeleter {
    void operator()(CAnnoTool* tool) const { delete tool; }
  };

  CAnnoAppSettings settings_;
  ShapeOwner owner_;
  std::unique_ptr<CAnnoLayer> feedback_;
  // Declared last so that, even without TearDown, it would be destroyed before the members it
  // points to.
  std::unique_ptr<CAnnoToolAutoShape, ToolDeleter> tool_;
};

// ---- Codes, shapes and default formats -----------------------------------------------------------

TEST_F(AnnoToolAutoShapeTest, EachCodeDrawsItsShapeWithItsDefaultFormat) {
  struct Case {
    int32_t code;
    int32_t shape;
    int32_t line_kind;
    uint32_t width;
    uint32_t color;
    int32_t join;
    int32_t cap;
    int32_t fill_kind;
    float fill_alpha;
  };
  // Several codes share one shape and differ in format. Codes 14, 15, 21 and 39 all give shape 12:
  // 14 and 39 as an outline of width 3, 15 filled with alpha 0.25 and 21 filled with alpha 1.
  // Filled tools have line kind 0 and a zeroed line.
  const std::vector<Case> cases = {
      {11, 9, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},      {12, 10, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},
      {13, 11, 1, 6, 0x008000, 1, 1, 0, 0.0f},     {20, 15, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},
      {14, 12, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},     {15, 12, 0, 0, 0, 0, 0, 1, 0.25f},
      {21, 12, 0, 0, 0, 0, 0, 1, 1.0f},            {39, 12, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},
      {16, 13, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},     {17, 13, 0, 0, 0, 0, 0, 1, 0.25f},
      {22, 13, 0, 0, 0, 0, 0, 1, 1.0f},            {18, 14, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},
      {19, 14, 0, 0, 0, 0, 0, 1, 0.25f},           {23, 14, 0, 0, 0, 0, 0, 1, 1.0f},
      {38, 14, 1, 3, 0xE8A200, 1, 1, 0, 0.0f},     {24, 16, 1, 3, 0xE8A200, 2, 0, 0, 0.0f},
      {41, 28, 1, 3, 0xE8A200, 2, 0, 0, 0.0f},
  };
  // Pins the scale so that the widths come out as listed; at scale 2 a width of 3 would be 6.
  settings_.scale = 1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CAnnoToolAutoShape* tool = MakeTool(c.code);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetShapeCode(), c.shape);
    const tagAnnoToolFormat& format = tool->Format();
    EXPECT_EQ(format.line.kind, c.line_kind);
    EXPECT_EQ(format.line.color_line.width, c.width);
    EXPECT_EQ(format.line.color_line.color, c.color);
    EXPECT_EQ(format.line.color_line.join, c.join);
    EXPECT_EQ(format.line.color_line.cap, c.cap);
    EXPECT_EQ(format.line.color_line.dash_style, 0);
    EXPECT_EQ(format.fill.kind, c.fill_kind);
    // An unfilled tool's fill colour and alpha are not checked, so the 0.0 in its rows states no
    // expectation.
    if (c.fill_kind == 1) {
      EXPECT_EQ(format.fill.color_fill.color, 0x00FFFFu);
      EXPECT_FLOAT_EQ(format.fill.color_fill.alpha, c.fill_alpha);
    }
  }
}

// The default widths are host units: a tool at display scale 2 draws them twice as wide.
TEST_F(AnnoToolAutoShapeTest, DefaultWidthsFollowTheToolsScale) {
  for (int32_t code : {11, 13, 24}) {
    SCOPED_TRACE(code);
    CAnnoToolAutoShape* tool = MakeTool(code);
    ASSERT_NE(tool, nullptr);
    // Read before the scale changes, as the base to compare with: a width of 3 must become 6 once
    // InitFormat has run again.
    const uint32_t host_width = tool->Format().line.color_line.width;
    tool->SetToolScale(2.0f);
    EXPECT_EQ(tool->InitFormat(), 0u);
    EXPECT_EQ(tool->Format().line.color_line.width, 2 * host_width);
  }
}

// ---- A drag creates one shape -----------------------------------------------------------------

TEST_F(AnnoToolAutoShapeTest, ADragAddsOneShapeFromThePressToTheReleaseWithTheToolsFormat) {
  struct Case {
    int32_t code;
    // Serves twice: as the type the tool asks its owner for and as the kind of the object it then
    // sends.
    uint32_t kind;
  };
  for (const Case& c : std::vector<Case>{{11, 9}, {12, 10}, {14, 12}, {17, 13}, {19, 14},
                                         {24, 16}, {41, 28}}) {
    SCOPED_TRACE(c.code);
    // Without this, the second code would find two added shapes and AddedCorners would fail.
    // created_types is not cleared, which is why its last entry is read below.
    owner_.commands.clear();
    CAnnoToolAutoShape* tool = MakeTool(c.code);
    ASSERT_NE(tool, nullptr);
    Drag({120, 80}, {{100, 90}, {40, 150}});
    // Not normalised: a line keeps its tail at the press point.
    EXPECT_EQ(AddedCorners(), (std::vector<int32_t>{120, 80, 40, 150}));
    EXPECT_EQ(owner_.created_types.back(), c.kind);
    const std::vector<const CAnnoObjAutoShape*> added = owner_.Sent(kAnnoToolCmdAddObj);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_NE(added[0], nullptr);
    EXPECT_EQ(static_cast<uint32_t>(added[0]->Kind()), c.kind);
    anno_test::ExpectFramedToolFormats(*added[0], tool->Format());
    // With the default settings the finished shape is not kept selected, so the tool goes back to
    // idle.
    EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  }
}

TEST_F(AnnoToolAutoShapeTest, APressAndReleaseOnOnePointCreatesNothingAndTheNextDragDoes) {
  ASSERT_NE(MakeTool(14), nullptr);
  Drag({50, 50}, {});
  Drag({60, 60}, {{60, 60}});  // a move onto the press point is no movement either
  EXPECT_TRUE(owner_.created_types.empty());
  // A release without movement does not end the drawing state. The next press still starts afresh,
  // so the shape below begins at 70, 70 and not at one of the earlier points.
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
  Drag({70, 70}, {{90, 100}});
  EXPECT_EQ(AddedCorners(), (std::vector<int32_t>{70, 70, 90, 100}));
}

TEST_F(AnnoToolAutoShapeTest, AnObjectThatIsNoShapeAddsNothingAndTheDrawingGoesOn) {
  // Answers every request with a pen, so the tool gets an object that is not null but cannot be
  // used as a shape.
  class PenOwner final : public anno_test::FeedbackLayerOwner {
   public:
    uint32_t OnCmd(uint32_t command, void*, bool&) override {
      commands.push_back(command);
      return 0;
    }
    uint32_t OnNotify(uint32_t, uint32_t, uintptr_t) override { return 0; }
    CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t) override {
      return CreateAnnoObjByKind(static_cast<int32_t>(AnnoObjKind::kPen));
    }
    std::vector<uint32_t> commands;
  } pen_owner;
  ASSERT_NE(MakeTool(14), nullptr);
  tool_->SetOwner(&pen_owner);
  Send(kAnnoMsgLButtonDown, {10, 10});
  Send(kAnnoMsgMouseMove, {50, 50});
  // The release reports 1, yet the pointer is still given back: the command list shows capture and
  // release with no add or create between them.
  EXPECT_EQ(Send(kAnnoMsgLButtonUp, {50, 50}), 1u);
  EXPECT_EQ(pen_owner.commands,
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdReleasePointer}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
}

// ---- Constraints -------------------------------------------------------------------------------

TEST_F(AnnoToolAutoShapeTest, ShiftMakesBoxesSquareAndSnapsLinesTo15Degrees) {
  struct Case {
    std::string name;
    int32_t code;
    tagAnnoPoint press;
    tagAnnoPoint pointer;
    std::vector<int32_t> corners;
  };
  // Boxes take the longer of the two distances for both sides and keep each direction: from 100,
  // 100 to 130, 180 the distances are 30 and 80, giving 180, 180. Lines keep the longer component
  // and compute the other. For 100, 20 the slope 0.2 lies in the 15 degree band, so y becomes 100
  // × tan 15 = 26.8, rounded to 27. For 50, 100 the y stays and x becomes 100 / tan 60 = 57.7,
  // rounded to 58.
  const std::vector<Case> cases = {
      {"square down right", 14, {100, 100}, {130, 180}, {100, 100, 180, 180}},
      {"square up left", 14, {100, 100}, {70, 90}, {100, 100, 70, 70}},
      {"circle", 18, {100, 100}, {160, 90}, {100, 100, 160, 40}},
      {"triangle", 41, {100, 100}, {90, 150}, {100, 100, 50, 150}},
      {"line, 15 degrees (27 rounded up from 26.8)", 11, {0, 0}, {100, 20}, {0, 0, 100, 27}},
      {"line, 15 degrees backwards (away from zero)", 11, {0, 0}, {-100, -20}, {0, 0, -100, -27}},
      {"line, flat", 11, {0, 0}, {100, 10}, {0, 0, 100, 0}},
      {"line, flat falling", 11, {0, 0}, {100, -10}, {0, 0, 100, 0}},
      {"line, steep", 11, {0, 0}, {10, 100}, {0, 0, 0, 100}},
      {"line, upright", 12, {0, 0}, {0, 100}, {0, 0, 0, 100}},
      {"line, 30 degrees falling", 12, {0, 0}, {100, -60}, {0, 0, 100, -58}},
      {"line, 45 degrees from a slope below 1", 13, {10, 10}, {110, 100}, {10, 10, 110, 110}},
      {"line, 45 degrees from a slope above 1", 20, {10, 10}, {100, 110}, {10, 10, 110, 110}},
      {"line, 60 degrees", 11, {0, 0}, {50, 100}, {0, 0, 58, 100}},
      {"line, 75 degrees rising left", 11, {0, 0}, {-25, -100}, {0, 0, -27, -100}},
      // The bound tan 7.5 (0.1316525) itself belongs to the flat band; just above it is 15
      // degrees.
      {"line, slope 0.13 stays flat", 11, {0, 0}, {1000, 131}, {0, 0, 1000, 0}},
      {"line, slope 0.132 is 15 degrees", 11, {0, 0}, {1000, 132}, {0, 0, 1000, 268}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.commands.clear();
    ASSERT_NE(MakeTool(c.code), nullptr);
    // Shift goes down before the press and must still count during the drag. No key-up is needed,
    // as the next case makes a new tool.
    Send(kAnnoMsgKeyDown, {}, kAnnoVirtualKeyShift);
    EXPECT_TRUE(tool_->IsConstrained());
    Drag(c.press, {c.pointer});
    EXPECT_EQ(AddedCorners(), c.corners);
  }
}

TEST_F(AnnoToolAutoShapeTest, BackOnThePressPointTheSlopeIsNoNumberAndNothingChanges) {
  ASSERT_NE(MakeTool(11), nullptr);
  Send(kAnnoMsgKeyDown, {}, kAnnoVirtualKeyShift);
  // The first move has slope 5 / 50 = 0.1 and snaps flat, to 90, 40. Moving back gives 0 / 0,
  // which fits no band, and the second corner must then be the pointer's own 40, 40 instead of the
  // earlier snapped point.
  Drag({40, 40}, {{90, 45}, {40, 40}});
  EXPECT_TRUE(owner_.created_types.empty());  // back where it started: no line
  // Corners() takes a rectangle, so the point is passed as its first two values and the zeros
  // merely fill the rest.
  EXPECT_EQ(Corners({tool_->SecondCorner().x, tool_->SecondCorner().y, 0, 0}),
            (std::vector<int32_t>{40, 40, 0, 0}));
}

TEST_F(AnnoToolAutoShapeTest, CircleAndSquareCodesAreConstrainedUntilShiftIsReleased) {
  for (int32_t code : {38, 39}) {
    SCOPED_TRACE(code);
    owner_.commands.clear();
    ASSERT_NE(MakeTool(code), nullptr);
    // No key has been sent yet: the constraint comes from the tool code itself.
    EXPECT_TRUE(tool_->IsConstrained());
    Drag({100, 100}, {{130, 180}});
    EXPECT_EQ(AddedCorners(), (std::vector<int32_t>{100, 100, 180, 180}));
    owner_.commands.clear();
    // Shift was not pressed before, but its release alone lifts the constraint. The same drag then
    // gives 130, 180 instead of 180, 180.
    Send(kAnnoMsgKeyUp, {}, kAnnoVirtualKeyShift);
    EXPECT_FALSE(tool_->IsConstrained());
    Drag({100, 100}, {{130, 180}});
    EXPECT_EQ(AddedCorners(), (std::vector<int32_t>{100, 100, 130, 180}));
  }
  // The other codes start free.
  ASSERT_NE(MakeTool(14), nullptr);
  EXPECT_FALSE(tool_->IsConstrained());
}

// ---- The preview -------------------------------------------------------------------------------

// Each move renews the last preview's box padded by the shape's reach: the line width plus 2, or
// ten widths plus 2 for the diamond, the triangle and the arrows' heads.
TEST_F(AnnoToolAutoShapeTest, ThePreviewPaddingIsTheReachOfTheShapesLine) {
  struct Case {
    int32_t shape;
    uint32_t width;
    int32_t padding;
  };
  const std::vector<Case> cases = {
      {12, 3, 5},  {13, 3, 5},  {14, 7, 9},   {9, 3, 5},   {28, 3, 32},
      {16, 3, 32}, {10, 3, 32}, {11, 6, 62},  {15, 1, 12}, {16, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " width " << c.width);
    EXPECT_EQ(AnnoAutoShapePreviewPadding(c.shape, c.width), c.padding);
  }
}

// Every move draws the shape from the press point to the pointer, replacing the last preview.
TEST_F(AnnoToolAutoShapeTest, ThePreviewFollowsThePointer) {
  // This tool has a solid fill and no line, so the painted pixels are exactly width times height,
  // with no border to allow for.
  ASSERT_NE(MakeTool(21), nullptr);  // an opaque filled rectangle
  Send(kAnnoMsgLButtonDown, {100, 100});
  Send(kAnnoMsgMouseMove, {200, 200});
  EXPECT_EQ(anno_test::PaintedPixels(*feedback_), 100 * 100);
  Send(kAnnoMsgMouseMove, {150, 120});
  // The new box lies inside the old one, so a count of 1000 proves that the first preview was
  // erased; otherwise 10000 pixels would remain.
  EXPECT_EQ(anno_test::PaintedPixels(*feedback_), 50 * 20);
  Send(kAnnoMsgLButtonUp, {150, 120});
}

TEST_F(AnnoToolAutoShapeTest, WithoutFeedbackLayerThePreviewFailsButTheShapeIsStillMade) {
  ASSERT_NE(MakeTool(14), nullptr);
  owner_.feedback_layer = nullptr;
  Send(kAnnoMsgLButtonDown, {10, 10});
  // The failed preview is reported as 1, but the move is still tracked, so the release below finds
  // the corner at 30, 40.
  EXPECT_EQ(Send(kAnnoMsgMouseMove, {30, 40}), 1u);
  Send(kAnnoMsgLButtonUp, {30, 40});
  EXPECT_EQ(AddedCorners(), (std::vector<int32_t>{10, 10, 30, 40}));
}

// ---- Capability flags ----------------------------------------------------------------------------

TEST_F(AnnoToolAutoShapeTest, CapabilityFlagsFollowTheModeAndSharerFlagAndLinesTakeNoText) {
  struct Case {
    int32_t code;
    uint32_t mode;
    bool sharer;
    uint16_t flags;
  };
  // The value is a mode part plus 4 for shapes that take text. With the sharer flag set, mode 0
  // gives 8, modes 1 and 3 give 2 and mode 4 gives 0, so code 14 has 8 + 4 = 12 in mode 0 while
  // line code 11 has 8. Without the sharer flag both parts drop out and code 14 has 0.
  const std::vector<Case> cases = {
      {11, 0, true, 8}, {11, 1, true, 2},  {11, 3, true, 2}, {11, 4, true, 0},
      {11, 1, false, 0}, {14, 0, true, 12}, {14, 1, true, 6}, {14, 3, true, 6},
      {14, 4, true, 4}, {14, 1, false, 0}, {18, 1, true, 6}, {24, 0, true, 12},
      {41, 3, true, 6}, {13, 3, true, 2},  {20, 0, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " mode " << c.mode);
    settings_.mode = c.mode;
    settings_.sharer = c.sharer ? 1 : 0;
    // Must follow the two settings above, because MakeTool runs InitFlags.
    ASSERT_NE(MakeTool(c.code), nullptr);
    EXPECT_EQ(tool_->Flags(), c.flags);
  }
}

TEST_F(AnnoToolAutoShapeTest, KeptSelectedTheNewShapeIsCreatedAndHeldForEditing) {
  // The sharer flag stays at its default. The test relies on that being set, since mode 1 without
  // it gives flags 0.
  settings_.mode = 1;  // capability value 2
  ASSERT_NE(MakeTool(14), nullptr);
  Drag({50, 50}, {{150, 120}});
  // The object is created first and then opened for editing, both before the pointer is released;
  // the comparison covers the order too.
  EXPECT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdCreateObj,
                                   kAnnoToolCmdBeginEditObj, kAnnoToolCmdReleasePointer}));
  const std::vector<const CAnnoObjAutoShape*> created = owner_.Sent(kAnnoToolCmdCreateObj);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(Corners(created[0]->ShapeRect().rect), (std::vector<int32_t>{50, 50, 150, 120}));
  // Compares identity: the editor must hold the very object that was sent to the owner, not a
  // copy.
  EXPECT_EQ(tool_->Editor().Object(), created[0]);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolObjectSelected);
  // Code 6 carries the tool code and the new drawing state: 1 at the press, 2 once the shape is
  // selected. Code 3 with 1 follows the entry into the selected state.
  const std::vector<std::vector<uint32_t>> selected = {{6, 14, 1}, {6, 14, 2}, {3, 1, 0}};
  EXPECT_EQ(owner_.notices, selected);

  // Delete removes it and returns the tool to idle; a press then lets the editor go.
  owner_.commands.clear();
  EXPECT_EQ(Send(kAnnoMsgKeyDown, {}, kAnnoVirtualKeyDelete), 0u);
  EXPECT_EQ(owner_.CommandCodes(), (std::vector<uint32_t>{kAnnoToolCmdRemoveObj}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  owner_.commands.clear();
  Send(kAnnoMsgLButtonDown, {300, 300});
  // Delete did not empty the editor, so the end of the edit is sent at this later press, after the
  // pointer has been captured.
  EXPECT_EQ(owner_.CommandCodes(),
            (std::vector<uint32_t>{kAnnoToolCmdCapturePointer, kAnnoToolCmdEndEditObj}));
  EXPECT_EQ(tool_->Editor().Object(), nullptr);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
}

TEST_F(AnnoToolAutoShapeTest, APressOnTheSelectedShapeMovesItAndOneOutsideStartsTheNext) {
  settings_.mode = 3;
  ASSERT_NE(MakeTool(14), nullptr);
  Drag({50, 50}, {{150, 120}});
  ASSERT_EQ(tool_->DrawingState(), kAnnoToolObjectSelected);
  const CAnnoObj* shape = tool_->Editor().Object();
  ASSERT_NE(shape, nullptr);

  // Its outline at the top edge's middle is a handle; the body is hit on the outline elsewhere.
  owner_.commands.clear();
  // The press at x = 50 lies on the left edge of the selected shape, so the editor takes the drag
  // and no new shape is begun.
  Drag({50, 85}, {{60, 95}});
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolObjectSelected);
  EXPECT_EQ(tool_->Editor().Object(), shape);
  // The whole drag is reported as a single change of the existing object.
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdChangeObj).size(), 1u);
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdCreateObj).empty());

  owner_.commands.clear();
  Drag({300, 300}, {{350, 340}});
  // The same press that begins the next shape first ends the edit of the old one.
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdEndEditObj).size(), 1u);
  const std::vector<const CAnnoObjAutoShape*> created = owner_.Sent(kAnnoToolCmdCreateObj);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(Corners(created[0]->ShapeRect().rect), (std::vector<int32_t>{300, 300, 350, 340}));
}

TEST_F(AnnoToolAutoShapeTest, EditStatesBecomeDrawingStatesAndOnlyChangesAreReported) {
  ASSERT_NE(MakeTool(18), nullptr);
  struct Step {
    uint32_t edit_state;
    uint32_t drawing_state;
    std::vector<std::vector<uint32_t>> notices;
  };
  // The steps run on one tool, and each starts from the state the last one left. Edit state 1
  // becomes drawing state 2, 3 stays 3 and the others become 0. The repeated 1 and the final 0 and
  // 5 change nothing, so they report nothing. Code 3 is sent on entering and leaving drawing state
  // 2, but not for 3.
  const std::vector<Step> steps = {
      {1, 2, {{6, 18, 2}, {3, 1, 0}}}, {1, 2, {}},         {2, 0, {{6, 18, 0}, {3, 0, 0}}},
      {3, 3, {{6, 18, 3}}},            {4, 0, {{6, 18, 0}}}, {0, 0, {}},
      {5, 0, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.edit_state);
    owner_.notices.clear();
    EXPECT_EQ(tool_->OnEditStateChanged(step.edit_state), 0u);
    EXPECT_EQ(tool_->DrawingState(), step.drawing_state);
    EXPECT_EQ(owner_.notices, step.notices);
  }
  tool_->SetOwner(nullptr);
  // Without an owner the call fails before the state changes: edit state 1 would otherwise have
  // led to drawing state 2.
  EXPECT_EQ(tool_->OnEditStateChanged(1), 1u);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
}

TEST_F(AnnoToolAutoShapeTest, KeysOutsideASelectionAndTextInputAreLeftUnhandled) {
  ASSERT_NE(MakeTool(14), nullptr);
  const auto handled_by = [&](uint32_t message, uint64_t key) {
    bool handled = false;
    tool_->HandleMouseEvent({message, key, 0}, handled);
    return handled;
  };
  // Delete and Backspace are refused here because no shape is selected; with one selected, Delete
  // removes it.
  EXPECT_FALSE(handled_by(kAnnoMsgKeyDown, kAnnoVirtualKeyDelete));
  EXPECT_FALSE(handled_by(kAnnoMsgKeyDown, kAnnoVirtualKeyBackspace));
  EXPECT_FALSE(handled_by(kAnnoMsgKeyDown, 'A'));
  EXPECT_FALSE(handled_by(kAnnoMsgChar, 'A'));
  EXPECT_TRUE(handled_by(kAnnoMsgKeyDown, kAnnoVirtualKeyShift));
  EXPECT_TRUE(handled_by(kAnnoMsgKeyUp, kAnnoVirtualKeyShift));
  // Shift is handled inside the tool, so none of these keys may reach the owner as a command.
  EXPECT_TRUE(owner_.commands.empty());
}

}  // namespace
