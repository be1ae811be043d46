// Tests of the multi-pointer tool: one pen per drawing pointer, strokes handed over together when
// the last pointer lifts, the pool limit, the defaults per tool type, the feedback redraw of the
// shape-detecting pens, pens lent to stray events, and pointers that never lift.
#include "anno/tools/anno_multi_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_message.h"
#include "anno/tools/anno_tool_set_impl.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_device_context.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/tools/anno_hand_stroke.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::PaintedPixels;

// The fixture joins a multi-pointer tool to an owner that creates the stroke objects and keeps
// those handed over, and to a real layer whose pixels show the feedback. Tests send pointer events
// by id and then look in three places: the tool's counts of pens, pointers and collected strokes,
// the owner's lists, and the painted pixels. Finished strokes stay collected in the tool while
// another pointer is down, so the order of presses and lifts decides what the owner has received
// at each check. Reset and deactivation end that wait early.
constexpr int kLayerSide = 400;

// Makes real stroke objects and records the commands and drawing states it gets.
class StrokeOwner final : public anno_test::FeedbackLayerOwner {
 public:
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    commands.push_back(command);
    if (command == kAnnoToolCmdAddObj) {
      // The object arrives as a void pointer, so the sender must have converted it from CAnnoObj*
      // exactly for this cast to hold. The reference taken here keeps the stroke alive for checks
      // made after the call.
      added.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(static_cast<CAnnoObj*>(parameter)));
    }
    return 0;
  }
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    // Other notifications are ignored, so the last entry of states is the last drawing state
    // reported, whatever else was sent after it.
    if (code == kAnnoNotifyDrawingState) {
      states.push_back({parameter, static_cast<uint32_t>(value)});
    }
    return 0;
  }
  CAnnoRefPtr<CAnnoObj> CreateObj(uint32_t object_type) override {
    switch (static_cast<AnnoObjKind>(object_type)) {
      case AnnoObjKind::kPen:
        return CAnnoRefPtr<CAnnoObj>::AddRef(new CAnnoObjPen());
      case AnnoObjKind::kSmoothPen:
        return CAnnoRefPtr<CAnnoObj>::AddRef(new CAnnoObjSmoothPen());
      case AnnoObjKind::kThicknessScribble:
        return CAnnoRefPtr<CAnnoObj>::AddRef(new CAnnoObjThicknessScribble());
      default:
        // The strokes in these tests end up as one of the three kinds above, including the line
        // recognised by the shape-detecting pen; a test that needs another kind must add it here.
        return nullptr;
    }
  }

  std::vector<tagAnnoPoint> AddedPoints(size_t index) const {
    // A thickness scribble is not a CAnnoObjScribble, so it yields an empty list here and tests
    // read its points directly. An index past the end throws from at instead of reading outside
    // the vector.
    const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(added.at(index).Get());
    return stroke != nullptr ? stroke->PointRecord().points : std::vector<tagAnnoPoint>{};
  }

  std::vector<uint32_t> commands;
  std::vector<CAnnoRefPtr<CAnnoObj>> added;
  std::vector<std::pair<uint32_t, uint32_t>> states;  // (tool type, state)
};

class AnnoMultiToolTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.mode = 0;
    settings_.sharer = 0;  // the feedback stays unless a test asks otherwise
    layer_ = CAnnoLayer::Create(
        nullptr, nullptr, {{0, 0, kLayerSide, kLayerSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    // The owner gets a bare pointer while layer_ keeps ownership. A test that replaces owner_ has
    // to set this pointer again.
    owner_.feedback_layer = layer_.get();
  }

  // A multi tool as the tool set builds it, owned by owner_.
  CAnnoRefPtr<CAnnoMultiTool> MakeTool(uint32_t tool_type) {
    // The flags depend on settings_.sharer, so a test that wants another value sets it before
    // calling this. Format, flags and owner are in place before activation, and so before the
    // first pen is made for a pointer.
    auto tool = CAnnoRefPtr<CAnnoMultiTool>::AddRef(new CAnnoMultiTool(tool_type, &settings_));
    tool->UpdateCursor();
    tool->InitFormat();
    tool->InitFlags();
    tool->SetOwner(&owner_);
    tool->Activate();
    return tool;
  }

  static uint32_t Pointer(CAnnoTool& tool, uint32_t code, uint32_t id, int32_t x, int32_t y,
                          bool* handled_out = nullptr) {
    // Starts false, so a true value handed back can come only from the tool.
    bool handled = false;
    const uint32_t result = tool.HandlePointerEvent({code, id, x, y}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }
  static void Down(CAnnoTool& tool, uint32_t id, tagAnnoPoint p) {
    Pointer(tool, kAnnoPointerDown, id, p.x, p.y);
  }
  static void Move(CAnnoTool& tool, uint32_t id, tagAnnoPoint p) {
    Pointer(tool, kAnnoPointerUpdate, id, p.x, p.y);
  }
  static void Up(CAnnoTool& tool, uint32_t id, tagAnnoPoint p) {
    Pointer(tool, kAnnoPointerUp, id, p.x, p.y);
  }
  // Every point but the last given to the pointer, pressed at the first.
  static void Press(CAnnoTool& tool, uint32_t id, const std::vector<tagAnnoPoint>& points) {
    // The pointer is left down at the last point. Lifting it there with Up repeats a position, and
    // the finished stroke still equals the list that was pressed.
    Down(tool, id, points.front());
    for (size_t i = 1; i < points.size(); ++i) Move(tool, id, points[i]);
  }

  CAnnoAppSettings settings_;
  StrokeOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
};

// The two strokes differ in length and share no point, so a point that went to the wrong pen or
// strokes handed over in the wrong order cannot go unnoticed.
const std::vector<tagAnnoPoint> kFirstStroke = {{10, 10}, {20, 12}, {30, 20}};
const std::vector<tagAnnoPoint> kSecondStroke = {{100, 50}, {110, 60}, {120, 80}, {130, 90}};

// ---- Several pointers ---------------------------------------------------------------------------

TEST_F(AnnoMultiToolTest, TwoPointersDrawWithTwoPensAndTheirStrokesArriveTogetherInFinishOrder) {
  auto tool = MakeTool(29);
  Press(*tool, 1, kFirstStroke);
  Press(*tool, 2, kSecondStroke);
  ASSERT_EQ(tool->ActivePointers(), 2u);
  // Sharing one pen would mix the points of both pointers into one stroke.
  EXPECT_NE(tool->ActiveTool(1), tool->ActiveTool(2));
  EXPECT_EQ(tool->PoolSize(), 2u);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolDrawing);

  // The second pointer finishes first: its stroke waits for the first pointer.
  Up(*tool, 2, kSecondStroke.back());
  EXPECT_TRUE(owner_.added.empty());
  EXPECT_EQ(tool->CollectedObjects(), 1u);
  EXPECT_EQ(tool->ActivePointers(), 1u);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolDrawing);

  Up(*tool, 1, kFirstStroke.back());
  ASSERT_EQ(owner_.added.size(), 2u);
  // Finish order, not press order: pointer 2 was pressed second but lifted first, so its stroke
  // comes first.
  EXPECT_EQ(owner_.AddedPoints(0), kSecondStroke);
  EXPECT_EQ(owner_.AddedPoints(1), kFirstStroke);
  EXPECT_EQ(tool->CollectedObjects(), 0u);
  EXPECT_EQ(tool->ActivePointers(), 0u);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  // The pens stay in the pool, idle, for the next pointers.
  EXPECT_EQ(tool->PoolSize(), 2u);
  Press(*tool, 7, kFirstStroke);
  EXPECT_EQ(tool->PoolSize(), 2u);
  // Every state report carries the type, the multi tool's own and those of its pens alike.
  for (const auto& state : owner_.states) EXPECT_EQ(state.first, 29u);
  // Pointer 7 is still down, so the last report says drawing, state 1.
  EXPECT_EQ(owner_.states.back(), (std::pair<uint32_t, uint32_t>{29, 1}));
}

TEST_F(AnnoMultiToolTest, AnEleventhSimultaneousPointerIsRefusedUntilAPenIsFree) {
  auto tool = MakeTool(29);
  // Ids start at 0, which is a valid pointer id and not a mark for a missing one.
  for (uint32_t id = 0; id < CAnnoMultiTool::kPoolLimit; ++id) {
    EXPECT_EQ(Pointer(*tool, kAnnoPointerDown, id, 10 + static_cast<int32_t>(id), 10), 0u);
  }
  EXPECT_EQ(tool->PoolSize(), CAnnoMultiTool::kPoolLimit);
  // Emptied so that the message looked for below can come only from the refused events.
  logs().clear();
  // Updates and lifts are refused as well as presses: with each pen busy there is none to lend to
  // a stray event.
  for (uint32_t code : {kAnnoPointerDown, kAnnoPointerUpdate, kAnnoPointerUp}) {
    SCOPED_TRACE(code);
    bool handled = true;
    EXPECT_EQ(Pointer(*tool, code, 99, 50, 50, &handled), 1u);
    EXPECT_EQ(tool->ActiveTool(99), nullptr);
  }
  EXPECT_TRUE(logs().contains("[CAnnoMultiTool::HandlePointerMessage] pointer 99 refused"));
  EXPECT_EQ(tool->PoolSize(), CAnnoMultiTool::kPoolLimit);
  EXPECT_EQ(tool->ActivePointers(), CAnnoMultiTool::kPoolLimit);

  // One pointer lifts; its pen serves the waiting one, and the strokes wait for it.
  Up(*tool, 3, {13, 10});
  // Pointer 3 lifted where it was pressed, at x = 10 + 3, and freed its pen. The count of active
  // pointers is back at the limit, so the finished stroke stays collected.
  EXPECT_EQ(Pointer(*tool, kAnnoPointerDown, 99, 50, 50), 0u);
  EXPECT_NE(tool->ActiveTool(99), nullptr);
  EXPECT_EQ(tool->PoolSize(), CAnnoMultiTool::kPoolLimit);
  EXPECT_TRUE(owner_.added.empty());
}

TEST_F(AnnoMultiToolTest, MouseMessagesAreNeitherHandledNorDrawn) {
  auto tool = MakeTool(29);
  for (uint32_t message : {kAnnoMsgLButtonDown, kAnnoMsgMouseMove, kAnnoMsgLButtonUp,
                           kAnnoMsgLButtonDoubleClick, kAnnoMsgKeyDown}) {
    SCOPED_TRACE(message);
    bool handled = false;
    EXPECT_EQ(tool->HandleMessage({message, 0, AnnoPackMessagePoint(5, 5)}, handled), 0u);
    EXPECT_FALSE(handled);
    tool->HandleMouseEvent({message, 0, AnnoPackMessagePoint(5, 5)}, handled);
    EXPECT_FALSE(handled);
  }
  // Mouse input must not even create a pen, so the pool is still empty after all five messages.
  EXPECT_EQ(tool->PoolSize(), 0u);
  EXPECT_TRUE(owner_.added.empty());
  EXPECT_EQ(PaintedPixels(*layer_), 0);
}

// ---- Defaults per tool type ---------------------------------------------------------------------

TEST_F(AnnoMultiToolTest, EachTypeHasItsDefaultLineAndFlags) {
  struct Case {
    uint32_t type;
    bool sharer;
    uint32_t color;
    uint32_t width;
    uint16_t flags;
    uint32_t result;  // of InitFormat and of InitFlags
  };
  constexpr uint16_t kOwn = kAnnoToolTakesPointerMessages;
  constexpr uint16_t kClear = kAnnoToolClearsFeedbackAtEnd;
  constexpr uint16_t kRedraw = kAnnoToolRedrawsInnerOverlays;
  // The sharer setting adds the clearing flag for types 28, 29 and 30 but not for 34 and 35. Type
  // 1 has no defaults: both calls answer 1 and the flag for pointer messages is all it has.
  const Case cases[] = {
      {28, false, 0x0000FF, 2, kOwn, 0},
      {28, true, 0x0000FF, 2, kOwn | kClear, 0},
      {29, false, 0xFFFFFF, 32, kOwn, 0},
      {29, true, 0xFFFFFF, 32, kOwn | kClear, 0},
      {30, true, 0x0000FF, 2, kOwn | kClear, 0},
      {34, false, 0x0000FF, 2, kOwn | kRedraw, 0},
      {34, true, 0x0000FF, 2, kOwn | kRedraw, 0},
      {35, true, 0, 0, kOwn, 0},
      {1, true, 0, 0, kOwn, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " sharer " << c.sharer);
    settings_.sharer = c.sharer ? 1 : 0;
    CAnnoMultiTool tool(c.type, &settings_);
    EXPECT_EQ(tool.InitFormat(), c.result);
    EXPECT_EQ(tool.InitFlags(), c.result);
    // Compared before the early continue below, so the flags are checked for the type without
    // defaults too, while its line format is left open.
    EXPECT_EQ(tool.Flags(), c.flags);
    const tagAnnoLineFormat& line = tool.Format().line;
    if (c.result != 0) continue;
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.color_line.join, 1);
    EXPECT_EQ(line.color_line.cap, 1);
    EXPECT_EQ(line.color_line.dash_style, 0);
    EXPECT_EQ(line.color_line.color, c.color);
    EXPECT_EQ(line.color_line.width, c.width);
    EXPECT_FLOAT_EQ(line.color_line.alpha, c.type == 35 ? 0.0f : 1.0f);
  }
}

TEST_F(AnnoMultiToolTest, ThePensDrawWithTheMultiToolsFormatAndObjectKind) {
  struct Case {
    uint32_t type;
    AnnoObjKind kind;
    uint32_t color;
    uint32_t width;
  };
  const Case cases[] = {
      {28, AnnoObjKind::kSmoothPen, 0x0000FF, 2},
      {29, AnnoObjKind::kPen, 0xFFFFFF, 32},
      {30, AnnoObjKind::kThicknessScribble, 0x0000FF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Drops the strokes of the previous case, so the count of one below holds for each. The new
    // owner has lost the layer, which is why the next line sets it again.
    owner_ = StrokeOwner();
    owner_.feedback_layer = layer_.get();
    auto tool = MakeTool(c.type);
    Press(*tool, 4, kSecondStroke);
    Up(*tool, 4, kSecondStroke.back());
    ASSERT_EQ(owner_.added.size(), 1u);
    EXPECT_EQ(owner_.added[0]->Kind(), c.kind);
    // The object class decides where the colour is found: scribbles carry a line format, while the
    // thickness scribble has its own colour and point list.
    if (const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(owner_.added[0].Get())) {
      ASSERT_NE(stroke->LineFormat(), nullptr);
      EXPECT_EQ(stroke->LineFormat()->Record().color_line.color, c.color);
      EXPECT_EQ(stroke->LineFormat()->Record().color_line.width, c.width);
    } else {
      const auto* thick = dynamic_cast<const CAnnoObjThicknessScribble*>(owner_.added[0].Get());
      ASSERT_NE(thick, nullptr);
      EXPECT_EQ(thick->Color(), c.color);
      EXPECT_EQ(thick->Points(), kSecondStroke);
    }
  }
}

// A pen made before a scale change and one made after both draw at the display scale.
TEST_F(AnnoMultiToolTest, PensFollowTheToolSetsScaleAndFormats) {
  CAnnoToolSetImpl set(&settings_);
  set.CreateTools();
  auto* tool = dynamic_cast<CAnnoMultiTool*>(set.FindTool(29));
  ASSERT_NE(tool, nullptr);
  // Strokes now go to the test's owner, while the tool still belongs to the set, which must
  // outlive this pointer.
  tool->SetOwner(&owner_);
  Press(*tool, 1, kFirstStroke);  // the first pen, made at scale 1
  // The scale changes while pointer 1 is in the middle of its stroke, so its existing pen has to
  // be updated, not just those made later.
  ASSERT_EQ(set.SetScale(2.0f), 0u);
  Press(*tool, 2, kSecondStroke);  // the second, made at scale 2
  Up(*tool, 1, kFirstStroke.back());
  Up(*tool, 2, kSecondStroke.back());
  ASSERT_EQ(owner_.added.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(owner_.added[i].Get());
    ASSERT_NE(stroke, nullptr);
    // The default width 32 times the scale 2, for both pens. A pen that kept the scale it was made
    // at would give 32.
    EXPECT_EQ(stroke->LineFormat()->Record().color_line.width, 64u);
  }

  // A host format reaches the pens already made.
  tagAnnoToolFormat format = tool->Format();
  // Starting from the tool's current format changes just the colour and the width and keeps the
  // remaining settings.
  format.line.color_line.color = 0x00FF00;
  format.line.color_line.width = 3;
  ASSERT_EQ(set.SetToolFormat(29, {}, format), 0u);
  // Both pointers are down together so that both pooled pens draw; one after the other, a single
  // pen could serve them both and the second would go unchecked.
  for (uint32_t id : {5u, 6u}) Press(*tool, id, kFirstStroke);
  EXPECT_EQ(tool->PoolSize(), 2u);
  for (uint32_t id : {5u, 6u}) Up(*tool, id, kFirstStroke.back());
  ASSERT_EQ(owner_.added.size(), 4u);
  for (size_t i = 2; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(owner_.added[i].Get());
    ASSERT_NE(stroke, nullptr);
    const tagAnnoColorLine& line = stroke->LineFormat()->Record().color_line;
    EXPECT_EQ(line.color, 0x00FF00u);
    // The host's width of 3 is scaled like the default one: 3 * 2 = 6.
    EXPECT_EQ(line.width, 6u);
  }
}

// ---- The shape-detecting pens' feedback ---------------------------------------------------------

// A pixel of the layer is painted (alpha above zero); the layer's user space is y-up.
bool PaintedAt(CAnnoLayer& layer, int x, int y) {
  // Rows are stored top down, so user y = 153 is row 400 - 1 - 153 = 246. Byte 3 of a BGRA pixel
  // is its alpha. Both coordinates must lie between 0 and kLayerSide - 1.
  return layer.Target()->RetainBitmapContext()->pixel_bytes(x, kLayerSide - 1 - y)[3] != 0;
}

// A hand-drawn track wobbles by a few units about its line: something is painted within that.
bool PaintedNear(CAnnoLayer& layer, int x, int y) {
  // The hand stroke's drift is multiplied by 0.85 at each step and gains at most 0.45, so it stays
  // within 0.45 / 0.15 = 3 units at scale 1. Eight leaves room for rounding and the line's width.
  constexpr int kWobble = 8;
  for (int row = y - kWobble; row <= y + kWobble; ++row) {
    if (PaintedAt(layer, x, row)) return true;
  }
  return false;
}

void Smudge(CAnnoLayer& layer, int x, int y) {
  CAnnoDeviceContext* dc = layer.DeviceContext();
  const uint32_t green = 0x00FF00;
  AnnoDCColor* color = dc->CreateColor(&green, 1.0f);
  // Covers 6 by 6 units from the given corner, so a smudge at (200, 150) contains the probed point
  // (203, 153).
  dc->FillRectangle({static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 6),
                     static_cast<float>(y + 6)},
                    color);
  dc->ReleaseColor(&color);
}

TEST_F(AnnoMultiToolTest, EachFinishedShapeRedrawsTheFeedbackWithTheTracksAndShapesLeft) {
  // A fixed seed gives the same wobble on each run, so the recogniser sees the same points every
  // time.
  anno_test::HandStroke hand(7, 1);
  const std::vector<tagAnnoPoint> line = hand.Line({40, 40}, 0, 300);    // along y = 40
  const std::vector<tagAnnoPoint> track = hand.Line({40, 300}, 0, 300);  // along y = 300
  auto tool = MakeTool(34);
  Press(*tool, 1, line);
  Press(*tool, 2, track);
  // Painted straight onto the layer, so no pen knows of it. If it is gone while the tracks are
  // still there, the layer was cleared and redrawn, not merely left as it was.
  Smudge(*layer_, 200, 150);  // what the feedback held besides the two tracks
  ASSERT_TRUE(PaintedAt(*layer_, 203, 153));

  Up(*tool, 1, line.back());
  EXPECT_TRUE(owner_.added.empty());
  ASSERT_EQ(tool->CollectedObjects(), 1u);
  EXPECT_FALSE(PaintedAt(*layer_, 203, 153));   // cleared
  // x = 190 is the middle of a stroke that runs from 40 to 340, well away from its uneven ends.
  EXPECT_TRUE(PaintedNear(*layer_, 190, 40));   // the recognised line, still waiting
  EXPECT_TRUE(PaintedNear(*layer_, 190, 300));  // the track of the pointer still down

  Up(*tool, 2, track.back());
  ASSERT_EQ(owner_.added.size(), 2u);
  EXPECT_EQ(owner_.added[0]->Kind(), AnnoObjKind::kPen);
  // The recognised line has just its two ends, where the raw track has many points.
  EXPECT_EQ(owner_.AddedPoints(0).size(), 2u);  // a clean line
  EXPECT_EQ(PaintedPixels(*layer_), 0);         // the document shows them now
}

TEST_F(AnnoMultiToolTest, SharersFeedbackIsClearedWhenTheLastPointerLifts) {
  // Must come before MakeTool, which fixes the flags from this setting.
  settings_.sharer = 1;
  auto tool = MakeTool(29);
  Press(*tool, 1, kFirstStroke);
  Press(*tool, 2, kSecondStroke);
  Up(*tool, 1, kFirstStroke.back());
  EXPECT_GT(PaintedPixels(*layer_), 0);  // the pens leave the layer to the multi tool
  Up(*tool, 2, kSecondStroke.back());
  EXPECT_EQ(PaintedPixels(*layer_), 0);
  EXPECT_EQ(owner_.added.size(), 2u);
}

// ---- Stray events and bad input -----------------------------------------------------------------

TEST_F(AnnoMultiToolTest, AnEventOfAPointerNotDrawingBorrowsAnIdlePenForThatEventOnly) {
  auto tool = MakeTool(29);
  // One full stroke first, so that the pool holds exactly one idle pen to lend.
  Press(*tool, 1, kFirstStroke);
  Up(*tool, 1, kFirstStroke.back());
  ASSERT_EQ(tool->PoolSize(), 1u);
  owner_.added.clear();
  for (uint32_t code : {kAnnoPointerUpdate, kAnnoPointerUp}) {
    SCOPED_TRACE(code);
    bool handled = false;
    EXPECT_EQ(Pointer(*tool, code, 8, 60, 60, &handled), 0u);
    // Borrowing must not register the pointer: an entry left behind would keep the pen busy and
    // hold back later strokes, since they wait for the last pointer.
    EXPECT_EQ(tool->ActivePointers(), 0u);
    EXPECT_EQ(tool->PoolSize(), 1u);
    EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  }
  EXPECT_TRUE(owner_.added.empty());
}

TEST_F(AnnoMultiToolTest, EventsWithUnknownCodesOrWithoutPointerIdAreRefused) {
  auto tool = MakeTool(29);
  struct Case {
    const char* name;
    AnnoPointerEvent event;
    const char* logged;
  };
  const Case cases[] = {
      {"unknown code", {600, 1, 5, 5}, "unknown pointer code 600"},
      {"code 0", {0, 1, 5, 5}, "unknown pointer code 0"},
      {"no pointer id", {kAnnoPointerDown, kAnnoNoPointer, 5, 5}, "event without pointer id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    // Starts true so that the check below proves the tool cleared it; starting from false would
    // prove nothing.
    bool handled = true;
    EXPECT_EQ(tool->HandlePointerEvent(c.event, handled), 1u);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(logs().contains(c.logged));
  }
  // Such events are turned away before a pen is made for them.
  EXPECT_EQ(tool->PoolSize(), 0u);
  EXPECT_EQ(tool->ActivePointers(), 0u);
}

TEST_F(AnnoMultiToolTest, ResetDropsAPointerThatNeverLiftedAndFreesItsPen) {
  auto tool = MakeTool(29);
  Press(*tool, 1, kFirstStroke);  // never lifts
  Press(*tool, 2, kSecondStroke);
  Up(*tool, 2, kSecondStroke.back());
  ASSERT_EQ(tool->CollectedObjects(), 1u);
  // A reference of the test's own keeps the pen alive after the pool lets it go, so its state can
  // still be examined.
  const CAnnoRefPtr<CAnnoTool> abandoned = CAnnoRefPtr<CAnnoTool>::AddRef(tool->ActiveTool(1));
  ASSERT_TRUE(abandoned);

  EXPECT_EQ(tool->Reset(), 0u);
  // The finished stroke is kept; the unfinished one is dropped with its pen.
  ASSERT_EQ(owner_.added.size(), 1u);
  EXPECT_EQ(owner_.AddedPoints(0), kSecondStroke);
  EXPECT_EQ(tool->ActivePointers(), 0u);
  // The pen left is the idle one of pointer 2; the pen of the pointer that did not lift is removed
  // rather than reused.
  EXPECT_EQ(tool->PoolSize(), 1u);
  EXPECT_EQ(abandoned->RefCount(), 1u);  // ours alone: the pool let it go
  EXPECT_EQ(abandoned->DrawingState(), kAnnoToolIdle);
  // With its owner gone, the dropped pen has no way to send a stroke or a state report through the
  // multi tool.
  EXPECT_EQ(abandoned->Owner(), nullptr);
  EXPECT_EQ(tool->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(owner_.states.back(), (std::pair<uint32_t, uint32_t>{29, 0}));

  // The late lift of the dropped pointer adds nothing.
  Up(*tool, 1, kFirstStroke.back());
  EXPECT_EQ(owner_.added.size(), 1u);
}

TEST_F(AnnoMultiToolTest, PointersThatNeverLiftDoNotUseUpThePool) {
  auto tool = MakeTool(30);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (uint32_t id = 0; id < CAnnoMultiTool::kPoolLimit; ++id) {
      // Ids run 0 to 9, then 100 to 109, then 200 to 209, so no round meets an id from an earlier
      // one. If a pen were still held from the round before, the last press would answer 1.
      EXPECT_EQ(Pointer(*tool, kAnnoPointerDown, id + 100 * round, 5, 5), 0u);
    }
    // Deactivating drops them as a reset does; the next activation serves new pointers.
    if (round % 2 == 0) {
      EXPECT_EQ(tool->Reset(), 0u);
    } else {
      EXPECT_EQ(tool->Deactivate(), 0u);
      // A deactivated tool has to be activated again before the next round presses its pointers.
      tool->Activate();
    }
    EXPECT_EQ(tool->ActivePointers(), 0u);
    // All pens were drawing, so dropping them empties the pool, unlike a reset that finds an idle
    // pen and keeps it.
    EXPECT_EQ(tool->PoolSize(), 0u);
  }
  EXPECT_TRUE(owner_.added.empty());
}

TEST_F(AnnoMultiToolTest, WithoutOwnerCommandsFailAndTheCollectedStrokesWaitForOne) {
  auto tool = MakeTool(29);
  Press(*tool, 1, kFirstStroke);
  Press(*tool, 2, kSecondStroke);
  Up(*tool, 1, kFirstStroke.back());
  tool->SetOwner(nullptr);
  // Reset reports the failure but keeps the collected stroke, so a later attempt with an owner can
  // still deliver it.
  EXPECT_NE(tool->Reset(), 0u);  // nobody to hand the stroke to
  EXPECT_EQ(tool->CollectedObjects(), 1u);
  bool handled = false;
  EXPECT_EQ(tool->OnCmd(kAnnoToolCmdRedraw, nullptr, handled), 1u);
  EXPECT_EQ(tool->CreateObj(2), nullptr);
  EXPECT_EQ(tool->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId), nullptr);

  tool->SetOwner(&owner_);
  // A null object is turned down by the multi tool itself and does not reach the owner, whose list
  // holds a single stroke at the end.
  EXPECT_EQ(tool->OnCmd(kAnnoToolCmdAddObj, nullptr, handled), 1u);  // no object
  // Deactivation delivers what the failed reset could not. The stroke of pointer 2 was unfinished
  // and is missing from the result.
  EXPECT_EQ(tool->Deactivate(), 0u);
  ASSERT_EQ(owner_.added.size(), 1u);
  EXPECT_EQ(owner_.AddedPoints(0), kFirstStroke);
}

TEST_F(AnnoMultiToolTest, OtherCommandsOfThePensReachTheOwner) {
  auto tool = MakeTool(29);
  bool handled = false;
  EXPECT_EQ(tool->OnCmd(kAnnoToolCmdReleasePointer, nullptr, handled), 0u);
  // An exact comparison: the command is passed on once, and building and activating the tool sent
  // none before it. Added objects take another path, through the collection.
  EXPECT_EQ(owner_.commands, (std::vector<uint32_t>{kAnnoToolCmdReleasePointer}));
  EXPECT_EQ(tool->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId), layer_.get());
  EXPECT_FLOAT_EQ(tool->GetScale(), 1.0f);
  EXPECT_EQ(tool->GetOwnerContext(), nullptr);
}

// ---- The factory --------------------------------------------------------------------------------

TEST_F(AnnoMultiToolTest, TheFactoryBuildsAMultiToolForEachPenCode) {
  for (int32_t code : {28, 29, 30, 34}) {
    SCOPED_TRACE(code);
    const CAnnoRefPtr<CAnnoTool> tool =
        CAnnoRefPtr<CAnnoTool>::AddRef(AnnoCreateTool(code, &settings_));
    ASSERT_NE(dynamic_cast<CAnnoMultiTool*>(tool.Get()), nullptr);
    // The code given to the factory becomes the tool's type, which selects its defaults and is
    // repeated in its state reports.
    EXPECT_EQ(tool->ToolType(), static_cast<uint32_t>(code));
  }
}

}  // namespace
