// Tests of the eraser: the rectangles its steps query, the removals it asks for with what the
// owner answered, the references it leaves behind, its trail on the feedback layer, and reset.
#include "anno/tools/anno_tool_eraser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "engine/anno_ref_ptr.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "render/anno_path_sink.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::PaintedPixels;

// The layer is this many pixels on a side, and the points used in the tests that count painted
// pixels lie within it.
constexpr int kLayerSide = 64;

// A copy of a queried rectangle with its edges exactly as sent, so left may be greater than right.
// The defaulted equality lets EXPECT_EQ compare it field by field.
struct Rect {
  int32_t left, top, right, bottom;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// An owner that answers the eraser's queries from a table and keeps every command it was sent.
class EraseOwner final : public anno_test::QuietToolOwner {
 public:
  struct Cmd {
    uint32_t command;
    std::optional<Rect> rect;  // queries
    CAnnoObj* object;          // removals
  };

  // Sorts each command by its number, because the type behind the untyped parameter depends on it.
  // The rectangle is copied out, so a record stays readable once the caller's query is gone.
  uint32_t OnCmd(uint32_t command, void* parameter, bool&) override {
    Cmd cmd{command, std::nullopt, nullptr};
    // This relies on the query commands being numbered in one unbroken run. A query numbered
    // outside it would be cast to CAnnoObj below, and a removal numbered inside it would be read
    // as a query.
    if (command >= kAnnoToolCmdHitTestObjRect && command <= kAnnoToolCmdHitTestArrowRectAlso) {
      auto* query = static_cast<tagAnnoDocQuery*>(parameter);
      const tagAnnoRect& r = *query->rect;
      cmd.rect = Rect{r.left, r.top, r.right, r.bottom};
      auto answer = answers.find(command);
      // A query without an entry in the table keeps the answer it came with, so a test fills in
      // only the hits it needs. The assignment leaves the table holding its own reference.
      if (answer != answers.end()) query->answer = answer->second;
    } else {
      // Only the address is kept, with no reference taken, so a recorded command does not disturb
      // the reference counts a test checks. Pointer capture and release commands pass through here
      // too.
      cmd.object = static_cast<CAnnoObj*>(parameter);
    }
    commands.push_back(cmd);
    return 0;
  }
  // Keeps the drawing states in order and drops other codes. A whole drag therefore reads as 1, 0.
  uint32_t OnNotify(uint32_t code, uint32_t, uintptr_t value) override {
    if (code == kAnnoNotifyDrawingState) states.push_back(static_cast<uint32_t>(value));
    return 0;
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Cmd& cmd : commands) codes.push_back(cmd.command);
    return codes;
  }
  std::vector<Cmd> Of(uint32_t command) const {
    std::vector<Cmd> found;
    for (const Cmd& cmd : commands) {
      if (cmd.command == command) found.push_back(cmd);
    }
    return found;
  }

  // An entry answers its query again on each step until it is cleared, so a drag of several moves
  // would be given the same group each time.
  std::map<uint32_t, CAnnoRefPtr<CAnnoObj>> answers;  // by query command
  std::vector<Cmd> commands;
  std::vector<uint32_t> states;
};

// A group holding one test object, as the document answers a query that hit something.
CAnnoRefPtr<CAnnoObj> GroupOfOne(uint32_t id) {
  auto group = MakeAnnoRef<CAnnoObjs>();
  // The reference MakeObj returns ends with this statement. From then on the object lives by what
  // the group holds.
  group->AddObj(anno_test::MakeObj(0x400, id).Get());
  return group;
}

class AnnoToolEraserTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    layer_ = CAnnoLayer::Create(
        nullptr, nullptr, {{0, 0, kLayerSide, kLayerSide}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
    ASSERT_NE(layer_, nullptr);
    // The owner gets a plain pointer, while layer_ keeps ownership of the layer.
    owner_.feedback_layer = layer_.get();
    eraser_.UpdateCursor();
    // The default format and flags come from these explicit calls. The tests of the 6-pixel width
    // and of the flags depend on them.
    eraser_.InitFormat();
    eraser_.InitFlags();
    eraser_.SetOwner(&owner_);
  }

  uint32_t Send(uint32_t message, int32_t x = 0, int32_t y = 0, bool* handled_out = nullptr) {
    // Starting from false means that a true result proves the tool set it. A false result cannot
    // tell a message left alone from one set to false, so tests needing that difference call
    // HandleMessage themselves.
    bool handled = false;
    const uint32_t result =
        eraser_.HandleMouseEvent({message, 0, AnnoPackMessagePoint(x, y)}, handled);
    if (handled_out != nullptr) *handled_out = handled;
    return result;
  }

  // Members are destroyed in reverse order. The eraser, which was given the addresses of the
  // settings and the owner, is declared last so that it goes first.
  CAnnoAppSettings settings_;
  EraseOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
  CAnnoToolEraser eraser_{&settings_};
};

TEST_F(AnnoToolEraserTest, APressOnAnEmptyPageQueriesItsSquareAndRemovesNothing) {
  owner_.answers[kAnnoToolCmdHitTestObjRect] = MakeAnnoRef<CAnnoObjs>();  // nothing hit
  bool handled = false;
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 20, 30, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAnnoToolCmdCapturePointer,
                                                   kAnnoToolCmdHitTestObjRect,
                                                   kAnnoToolCmdHitTestArrowRect}));
  // The press point (20, 30) with 4 pixels on each side: 20 - 4 = 16 and 20 + 4 = 24 across, 30 -
  // 4 = 26 and 30 + 4 = 34 down.
  const Rect square{16, 26, 24, 34};
  EXPECT_EQ(owner_.commands[1].rect, square);
  EXPECT_EQ(owner_.commands[2].rect, square);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1}));
  EXPECT_EQ(eraser_.Trail().size(), 1u);
  // The trail's place: its one point grown by the 6-pixel width.
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().left, 14.0f);
  // 20 - 6 = 14 gives the left edge, and 30 + 6 = 36 the bottom.
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().bottom, 36.0f);
}

TEST_F(AnnoToolEraserTest, StepsShorterThanEightPixelsQueryAWidenedRectangle) {
  struct Case {
    const char* name;
    tagAnnoPoint to;  // from (20, 20)
    Rect rect;
  };
  // A step is short when it moves under 8 pixels on both axes, whatever its length: (7, 7) is
  // nearly 10 pixels long and still short. Each end of a short step then moves 4 pixels away from
  // the other: (3, 3) goes from 20 - 4 = 16 to 23 + 4 = 27. An axis without movement counts as
  // forward, so (3, 0) spans 16 to 24 in y. Going backwards, the start becomes 20 + 4 = 24 and the
  // end 17 - 4 = 13.
  const Case cases[] = {
      {"diagonal (3, 3): 11 by 11", {23, 23}, {16, 16, 27, 27}},
      {"along x (3, 0): 11 by 8", {23, 20}, {16, 16, 27, 24}},
      {"backwards (-3, -3): the ends are pushed apart, not ordered", {17, 17}, {24, 24, 13, 13}},
      {"(7, 7) is still short", {27, 27}, {16, 16, 31, 31}},
      {"8 along x: the exact rectangle", {28, 22}, {20, 20, 28, 22}},
      {"8 along y backwards: the exact rectangle", {21, 12}, {20, 20, 21, 12}},
      {"long diagonal", {50, 45}, {20, 20, 50, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.commands.clear();
    Send(kAnnoMsgLButtonDown, 20, 20);
    // Drops the press's own capture and queries, so that index 0 below is the move's first query.
    owner_.commands.clear();
    bool handled = false;
    EXPECT_EQ(Send(kAnnoMsgMouseMove, c.to.x, c.to.y, &handled), 0u);
    EXPECT_TRUE(handled);
    ASSERT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAnnoToolCmdSelectObjRect,
                                                     kAnnoToolCmdHitTestArrowRectAlso}));
    EXPECT_EQ(owner_.commands[0].rect, c.rect);
    EXPECT_EQ(owner_.commands[1].rect, c.rect);
    // Ends the drag, so the next case begins with a new press at (20, 20).
    Send(kAnnoMsgLButtonUp, c.to.x, c.to.y);
  }
}

TEST_F(AnnoToolEraserTest, EachStepStartsWhereThePreviousOneEnded) {
  Send(kAnnoMsgLButtonDown, 10, 10);
  Send(kAnnoMsgMouseMove, 30, 10);
  Send(kAnnoMsgMouseMove, 30, 40);
  const std::vector<EraseOwner::Cmd> steps = owner_.Of(kAnnoToolCmdSelectObjRect);
  ASSERT_EQ(steps.size(), 2u);
  // Moving 20 pixels along x is a long step, so the rectangle keeps its zero height and is not
  // widened. The next one has zero width for the same reason.
  EXPECT_EQ(steps[0].rect, (Rect{10, 10, 30, 10}));
  EXPECT_EQ(steps[1].rect, (Rect{30, 10, 30, 40}));
}

TEST_F(AnnoToolEraserTest, WhatTheQueriesFindIsRemovedAndItsReferenceGivenBack) {
  struct Case {
    const char* name;
    uint32_t query;
    uint32_t removal;
    bool press;  // else a move
  };
  // A press and a move use different query commands but share the two removal commands. Only the
  // query under test has an answer, so in the move cases the press finds nothing and the single
  // removal must come from the move.
  const Case cases[] = {
      {"press, object", kAnnoToolCmdHitTestObjRect, kAnnoToolCmdRemoveObj, true},
      {"press, arrow", kAnnoToolCmdHitTestArrowRect, kAnnoToolCmdRemoveArrowObj, true},
      {"move, objects", kAnnoToolCmdSelectObjRect, kAnnoToolCmdRemoveObj, false},
      {"move, arrow", kAnnoToolCmdHitTestArrowRectAlso, kAnnoToolCmdRemoveArrowObj, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.commands.clear();
    owner_.answers.clear();
    CAnnoRefPtr<CAnnoObj> found = GroupOfOne(5);
    owner_.answers[c.query] = found;
    Send(kAnnoMsgLButtonDown, 20, 20);
    if (!c.press) Send(kAnnoMsgMouseMove, 40, 20);
    const std::vector<EraseOwner::Cmd> removals = owner_.Of(c.removal);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].object, found.Get());
    // The table's copy has to go before the count is read, since it holds a reference of its own.
    owner_.answers.clear();
    // Only the test's and no reference of the eraser is left on what it removed.
    EXPECT_EQ(found->RefCount(), 1u);
    Send(kAnnoMsgLButtonUp, 40, 20);
  }
}

TEST_F(AnnoToolEraserTest, AnEmptyGroupOrAPlainObjectIsNotSentForRemoval) {
  // Two different answers that must not lead to a removal: a group with no members, and an object
  // that is not a group at all.
  owner_.answers[kAnnoToolCmdHitTestObjRect] = MakeAnnoRef<CAnnoObjs>();
  owner_.answers[kAnnoToolCmdHitTestArrowRect] = anno_test::MakeObj(0x400, 9);
  Send(kAnnoMsgLButtonDown, 20, 20);
  EXPECT_TRUE(owner_.Of(kAnnoToolCmdRemoveObj).empty());
  EXPECT_TRUE(owner_.Of(kAnnoToolCmdRemoveArrowObj).empty());
}

TEST_F(AnnoToolEraserTest, MovesWithoutAPressAndMovesToTheSamePoint) {
  bool handled = true;
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 30, 30, &handled), 0u);
  EXPECT_FALSE(handled);  // left alone: false as it came
  handled = false;
  // The same move through the other entry point, with the flag passed in directly instead of
  // through Send.
  eraser_.HandleMessage({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(30, 30)}, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(owner_.commands.empty());

  Send(kAnnoMsgLButtonDown, 30, 30);
  owner_.commands.clear();
  // A repeated point is still taken as part of the drag, but it makes no step: no query is sent
  // and the trail does not grow.
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 30, 30, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(eraser_.Trail().size(), 1u);
}

TEST_F(AnnoToolEraserTest, TheTrailKeepsTheLatestThreePointsAndIsDrawnUntilTheRelease) {
  Send(kAnnoMsgLButtonDown, 10, 10);
  EXPECT_EQ(PaintedPixels(*layer_), 0);  // a press clears the layer and draws nothing yet
  const std::vector<tagAnnoPoint> moves = {{20, 10}, {30, 20}, {40, 30}, {50, 50}};
  for (const tagAnnoPoint& point : moves) {
    Send(kAnnoMsgMouseMove, point.x, point.y);
    // Checked after each move, so the trail may not exceed its limit even for a moment between
    // steps.
    EXPECT_LE(eraser_.Trail().size(), CAnnoToolEraser::kTrailLength);
  }
  EXPECT_EQ(std::vector<tagAnnoPoint>(eraser_.Trail().begin(), eraser_.Trail().end()),
            (std::vector<tagAnnoPoint>{{30, 20}, {40, 30}, {50, 50}}));
  // The bounds cover only the three points kept, grown by 6: 30 - 6 = 24 and 20 - 6 = 14 at the
  // top left, 50 + 6 = 56 at the bottom right. The press at (10, 10) no longer counts.
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().left, 24.0f);
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().top, 14.0f);
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().right, 56.0f);
  EXPECT_FLOAT_EQ(eraser_.TrailBounds().bottom, 56.0f);
  // Only the latest trail is on the layer: the part of the drag near its start was cleared.
  const int painted = PaintedPixels(*layer_);
  EXPECT_GT(painted, 0);
  // The state is announced once for the whole drag, not again with each move.
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1}));

  Send(kAnnoMsgLButtonUp, 50, 50);
  EXPECT_EQ(PaintedPixels(*layer_), 0);
  EXPECT_TRUE(eraser_.Trail().empty());
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1, 0}));
}

// A sink that keeps the commands it is given.
class CommandSink final : public CAnnoPathGeometrySink {
 public:
  // A begin stores its start point in end and leaves control at zero. A close leaves both at zero.
  struct Command {
    char kind;  // 'M' begin, 'Q' quadratic, 'Z' close
    tagAnnoPointF control;
    tagAnnoPointF end;
  };
  uint32_t BeginFigure(const tagAnnoPointF& start) override {
    commands.push_back({'M', {}, start});
    return 0;
  }
  uint32_t AddQuadraticBezier(const tagAnnoPointF& control, const tagAnnoPointF& end) override {
    commands.push_back({'Q', control, end});
    return 0;
  }
  uint32_t Close() override {
    commands.push_back({'Z', {}, {}});
    return 0;
  }
  std::vector<Command> commands;
};

TEST(AnnoToolEraserTrail, OnePointIsOnlyAStartAndFurtherPointsCurveThroughMidpoints) {
  CommandSink empty;
  // With no points there is no figure to start, so the call reports 1 and leaves the sink
  // untouched.
  EXPECT_EQ(CAnnoToolEraser::RecordTrail({}, empty), 1u);
  EXPECT_TRUE(empty.commands.empty());

  CommandSink one;
  const std::vector<tagAnnoPoint> single = {{5, 6}};
  EXPECT_EQ(CAnnoToolEraser::RecordTrail(single, one), 0u);
  ASSERT_EQ(one.commands.size(), 1u);
  EXPECT_EQ(one.commands[0].kind, 'M');

  CommandSink three;
  // Each point after the first adds one curve, with the previous point as control and the midpoint
  // of the two as end. The first curve ends at (5, 0), and the second bends at (10, 0) and ends at
  // (10, 10), halfway to the last point (10, 20). The line therefore stops short of the newest
  // point.
  const std::vector<tagAnnoPoint> trail = {{0, 0}, {10, 0}, {10, 20}};
  EXPECT_EQ(CAnnoToolEraser::RecordTrail(trail, three), 0u);
  ASSERT_EQ(three.commands.size(), 3u);  // open: no close
  EXPECT_EQ(three.commands[0].kind, 'M');
  EXPECT_FLOAT_EQ(three.commands[0].end.x, 0.0f);
  EXPECT_EQ(three.commands[1].kind, 'Q');
  // The first control point is the start itself, so the first piece runs straight.
  EXPECT_FLOAT_EQ(three.commands[1].control.x, 0.0f);
  EXPECT_FLOAT_EQ(three.commands[1].end.x, 5.0f);
  EXPECT_EQ(three.commands[2].kind, 'Q');
  EXPECT_FLOAT_EQ(three.commands[2].control.x, 10.0f);
  EXPECT_FLOAT_EQ(three.commands[2].control.y, 0.0f);
  EXPECT_FLOAT_EQ(three.commands[2].end.x, 10.0f);
  EXPECT_FLOAT_EQ(three.commands[2].end.y, 10.0f);
}

TEST_F(AnnoToolEraserTest, ResetDropsTheTrailAndAsksToReleaseThePointerAndCancel) {
  Send(kAnnoMsgLButtonDown, 10, 10);
  // Forgets the press's commands but not its state, which is why the states below still begin with
  // 1.
  owner_.commands.clear();
  EXPECT_EQ(eraser_.Reset(), 0u);
  EXPECT_EQ(owner_.Codes(),
            (std::vector<uint32_t>{kAnnoToolCmdReleasePointer, kAnnoToolCmdCancelCurrentTool}));
  EXPECT_TRUE(eraser_.Trail().empty());
  EXPECT_EQ(eraser_.DrawingState(), 0u);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1, 0}));

  eraser_.SetOwner(nullptr);
  // Without an owner to ask, reset reports 1 instead of 0.
  EXPECT_EQ(eraser_.Reset(), 1u);
}

TEST_F(AnnoToolEraserTest, WithoutOwnerNothingIsQueriedAndThePressFails) {
  eraser_.SetOwner(nullptr);
  bool handled = false;
  EXPECT_EQ(eraser_.HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(5, 5)}, handled),
            1u);
  // A failed press still counts as handled: the result carries the failure, the flag only that the
  // message was taken.
  EXPECT_TRUE(handled);
  EXPECT_TRUE(owner_.commands.empty());
}

TEST_F(AnnoToolEraserTest, WithoutFeedbackLayerTheErasingGoesOn) {
  // Taken away before the press, so the whole drag runs with nothing to draw on. The move must
  // still return 0 and send its removal.
  owner_.feedback_layer = nullptr;
  owner_.answers[kAnnoToolCmdSelectObjRect] = GroupOfOne(3);
  Send(kAnnoMsgLButtonDown, 10, 10);
  EXPECT_EQ(Send(kAnnoMsgMouseMove, 40, 10), 0u);
  EXPECT_EQ(owner_.Of(kAnnoToolCmdRemoveObj).size(), 1u);
}

TEST_F(AnnoToolEraserTest, DefaultsAndTheMessagesItDoesNotTake) {
  const tagAnnoColorLine& line = eraser_.Format().line.color_line;
  EXPECT_EQ(eraser_.Format().line.kind, 1);
  EXPECT_EQ(line.color, 0xFFFF96u);
  // This is the width by which the trail tests expect the bounds to grow.
  EXPECT_EQ(line.width, 6u);
  EXPECT_EQ(line.join, 0);
  EXPECT_EQ(line.cap, 0);
  EXPECT_EQ(eraser_.Flags(), kAnnoToolClearsFeedbackAtEnd);
  EXPECT_EQ(eraser_.ToolType(), 7u);
  for (uint32_t message : {kAnnoMsgKeyDown, kAnnoMsgChar, kAnnoMsgCancelDrawing}) {
    // Set to true beforehand, so the false below proves that the tool cleared the flag itself.
    bool handled = true;
    EXPECT_EQ(eraser_.HandleMessage({message, 0, 0}, handled), 0u);
    EXPECT_FALSE(handled) << message;
  }
}

TEST_F(AnnoToolEraserTest, TouchInputErasesAsTheMouseDoes) {
  // Only the move's query has an answer, so exactly one removal also shows that the touch release
  // does not erase again.
  owner_.answers[kAnnoToolCmdSelectObjRect] = GroupOfOne(3);
  bool handled = false;
  eraser_.HandlePointerEvent({kAnnoPointerDown, 4, 10, 10}, handled);
  eraser_.HandlePointerEvent({kAnnoPointerUpdate, 4, 40, 10}, handled);
  eraser_.HandlePointerEvent({kAnnoPointerUp, 4, 40, 10}, handled);
  EXPECT_EQ(owner_.Of(kAnnoToolCmdRemoveObj).size(), 1u);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1, 0}));
}

}  // namespace
