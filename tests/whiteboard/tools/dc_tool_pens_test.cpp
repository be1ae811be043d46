// The whiteboard pens: their defaults, the strokes they add to the page (raw points, kind, line
// record), the preview on the feedback layer, the length limit, touch input on both paths, and
// what they do without a layer, an owner or an object.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anno_affine.h"
#include "engine/anno_dpi_scale.h"
#include "port/gfx/bitmap_context.h"
#include "render/anno_bitmap.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "whiteboard/objs/dc_obj_scribble.h"
#include "whiteboard/tools/dc_tool_pens.h"

namespace dc_tool_test {
namespace {

using wbsdk::data::WBLineStyle;
using wbsdk::data::WBObjPoint;

// Drives the pens with mouse messages and touch records and checks the three places a stroke shows
// up: the pen's own point list, the pixels of the feedback layer, and the scribble object the
// owner is sent. A press starts the list, moves extend it and the preview, and the release turns
// it into one object and empties it. The fade pen takes the same path but creates no object. Tests
// that reuse the owner clear its records between strokes, because Committed accepts exactly one
// added object.
const std::vector<tagAnnoPoint> kDrag = {{10, 10}, {20, 12}, {30, 20}, {40, 40}};
// The scribble stores its points as floats. Small whole numbers convert exactly, so the lists can
// be compared with plain equality.
const std::vector<WBObjPoint> kDragAsFloats = {{10, 10}, {20, 12}, {30, 20}, {40, 40}};

class DCToolPensTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    settings_.sharer = 0;  // the preview stays on the layer unless a test asks otherwise
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    DCToolTest::TearDown();
  }

  // The one scribble the owner was sent with command 1, or null.
  std::shared_ptr<CDCObjScribble> Committed() const {
    const auto sent = owner_.Sent(kAnnoToolCmdAddObj);
    // Two added objects give null just as none does, so a check for non-null also catches a stroke
    // committed twice.
    if (sent.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<CDCObjScribble>(sent[0]);
  }
  // Meant for objects that hold a scribble, since the result of QueryScribble is used directly.
  static std::vector<WBObjPoint> PointsOf(CDCObj& object) {
    std::vector<WBObjPoint> points;
    object.GetWBObj()->QueryScribble()->GetPoints(points);
    return points;
  }
  static uint32_t KindOf(CDCObj& object) {
    // Zero is neither of the kinds the pens use, 1 and 2, so a call that left it untouched would
    // fail the comparison.
    uint32_t kind = 0;
    object.GetWBObj()->QueryScribble()->GetAttr34(kind);
    return kind;
  }
  std::array<uint8_t, 4> PixelAt(int x, int y) { return dc_tool_test::PixelAt(*layer_, x, y); }
  // The highest alpha within one pixel of (x, y): antialiasing spreads a thin line over two rows.
  int AlphaNear(int x, int y) {
    int highest = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) highest = std::max<int>(highest, PixelAt(x + dx, y + dy)[3]);
    }
    return highest;
  }
  // Sends a touch record through the entry that needs no help with the pressed flag, unlike the
  // raw entry used in the double-tap test.
  static uint32_t Touch(CAnnoTool& tool, uint32_t code, int32_t x, int32_t y) {
    bool handled = false;
    return tool.HandlePointerEvent({code, 1, x, y}, handled);
  }
};

// ---- Defaults -------------------------------------------------------------------------------------

struct PenCase {
  std::string name;
  // A maker instead of a finished pen, so each pen is built inside the test that checks it.
  std::function<std::unique_ptr<CDCToolScribble>()> make;
  uint32_t tool_type;
  // Fields in order: width, colour, dash, join, start cap, end cap.
  WBLineStyle record;
  uint32_t cursor;
  uint32_t kind;
};

class DCToolPensDefaultsTest : public DCToolPensTest {
 protected:
  // The fade pen shares the smooth pen's line record and kind, and differs from it in tool type
  // (36 against 1) and cursor (102 against 103).
  std::vector<PenCase> Cases() {
    return {
        {"scribble", [this] { return MakeTool<CDCToolScribble>(&settings_); }, 2,
         {16, 0xFFB66C60, 0, 2, 2, 2}, 102, 1},
        {"smooth", [this] { return MakeTool<CDCToolSmoothPen>(&settings_); }, 1,
         {2, 0xFF0000FF, 0, 2, 2, 2}, 103, 2},
        {"fade", [this] { return MakeTool<CDCToolFadePen>(&settings_); }, 36,
         {2, 0xFF0000FF, 0, 2, 2, 2}, 102, 2},
    };
  }
};

TEST_F(DCToolPensDefaultsTest, EachPenHasItsLineRecordCursorAndKind) {
  for (const PenCase& c : Cases()) {
    auto pen = c.make();
    EXPECT_EQ(pen->ToolType(), c.tool_type) << c.name;
    const AnnoToolStrokeStyle& style = pen->StrokeStyle();
    // The tool keeps its style in a struct of its own, so the fields are copied into a line record
    // to compare all six at once.
    EXPECT_EQ((WBLineStyle{style.width, style.color, style.dash, style.join, style.start_cap,
                           style.end_cap}),
              c.record)
        << c.name;
    EXPECT_EQ(pen->DefaultCursorId(), c.cursor) << c.name;
    EXPECT_EQ(pen->GetScribbleKind(), c.kind) << c.name;
    EXPECT_EQ(pen->GetObjType(), 6u) << c.name;
    EXPECT_EQ(pen->GetWidthFactor(), 1.0f) << c.name;
    const tagAnnoColorLine& line = pen->Format().line.color_line;
    EXPECT_EQ(pen->Format().line.kind, 1) << c.name;
    // The format and the record number their styles differently: join and cap are 1 here and 2 in
    // the record, while dash is 0 in both.
    EXPECT_EQ((std::array<int32_t, 3>{line.dash_style, line.join, line.cap}),
              (std::array<int32_t, 3>{0, 1, 1}))
        << c.name;
  }
}

TEST_F(DCToolPensDefaultsTest, TheScribbleColourIsTheFormatsBytesReversedWithTruncatedAlpha) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  EXPECT_EQ(pen->Format().line.color_line.color, 0x6CB6FFu);
  EXPECT_FLOAT_EQ(pen->Format().line.color_line.alpha, 0.38f);
  // FF B6 6C as red, green, blue; trunc(0.38 × 255) = 96.
  EXPECT_EQ(pen->StrokeStyle().color, 0xFFB66C60u);
}

TEST_F(DCToolPensDefaultsTest, AtDisplayScaleTwoTheFormatIsScaledAndTheRecordIsNot) {
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  // Built by hand because the tool scale has to be set before InitFormat works out the width. The
  // format then gets 16 × 2 = 32, while the record keeps 16.
  auto pen = std::make_unique<CDCToolScribble>(&settings_);
  pen->SetToolScale(2.0f);
  pen->InitFormat();
  EXPECT_EQ(pen->Format().line.color_line.width, 32u);
  EXPECT_EQ(pen->StrokeStyle().width, 16u);
}

TEST_F(DCToolPensDefaultsTest, AHostFormatKeepsItsWidthUnscaled) {
  auto pen = MakeTool<CDCToolSmoothPen>(&settings_);
  pen->SetToolScale(2.0f);
  tagAnnoToolFormat format = AnnoSolidLineToolFormat({0x00FF00, 1.0f, 5, 1, 1});
  ASSERT_EQ(pen->SetFormat({}, format), 0u);
  // 5 × 2 on the way in, then (10 / 2 + 0.5) truncated on the way back.
  EXPECT_EQ(pen->Format().line.color_line.width, 5u);
  // At scale 1 the same sum gives 5 / 1 + 0.5 = 5.5, truncated to 5, so the added half does not
  // push a whole width up to the next one.
  pen->SetToolScale(1.0f);
  ASSERT_EQ(pen->SetFormat({}, format), 0u);
  EXPECT_EQ(pen->Format().line.color_line.width, 5u);
}

TEST_F(DCToolPensDefaultsTest, SharingClearsThePreviewAtTheEndOfEachStroke) {
  // Set before the pen is built, and the pen then carries the flag that clears the layer when a
  // stroke ends.
  settings_.sharer = 1;
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  EXPECT_NE(pen->Flags() & kAnnoToolClearsFeedbackAtEnd, 0);
  Drag(*pen, kDrag);
  // The preview is gone although the stroke was committed; with sharer at 0 the painted pixels
  // stay after the release.
  EXPECT_EQ(PaintedPixels(), 0);
  ASSERT_NE(Committed(), nullptr);
}

// ---- Strokes --------------------------------------------------------------------------------------

TEST_F(DCToolPensTest, ADragAddsOneScribbleWithTheRawPointsTheRecordAndNoTransform) {
  struct Case {
    std::string name;
    std::unique_ptr<CDCToolScribble> pen;
    WBLineStyle record;
    uint32_t kind;
  };
  Case cases[] = {
      {"scribble", MakeTool<CDCToolScribble>(&settings_), {16, 0xFFB66C60, 0, 2, 2, 2}, 1},
      {"smooth", MakeTool<CDCToolSmoothPen>(&settings_), {2, 0xFF0000FF, 0, 2, 2, 2}, 2},
  };
  for (Case& c : cases) {
    // This clears the recorded calls but not the page, which is why the z-order holds both strokes
    // after the loop.
    owner_.ClearRecords();
    Drag(*c.pen, kDrag);
    EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{6})) << c.name;
    EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAnnoToolCmdAddObj})) << c.name;
    std::shared_ptr<CDCObjScribble> stroke = Committed();
    ASSERT_NE(stroke, nullptr) << c.name;
    EXPECT_EQ(PointsOf(*stroke), kDragAsFloats) << c.name;
    EXPECT_EQ(KindOf(*stroke), c.kind) << c.name;
    EXPECT_EQ(stroke->GetStrokeFormat(), c.record) << c.name;
    // An identity transform means the stored points are page coordinates as they stand, with no
    // local origin moved out into the transform.
    const tagAnnoTransform world = stroke->GetWorldTransform();
    EXPECT_EQ((std::array<float, 6>{world.a, world.b, world.c, world.d, world.tx, world.ty}),
              (std::array<float, 6>{1, 0, 0, 1, 0, 0}))
        << c.name;
    // The list must be empty after the commit, or the next stroke would begin with the old points.
    EXPECT_TRUE(c.pen->Points().empty()) << c.name;
    EXPECT_EQ(c.pen->DrawingState(), kAnnoToolIdle) << c.name;
    EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolDrawing, kAnnoToolIdle})) << c.name;
  }
  EXPECT_EQ(ZOrder().size(), 2u);
}

TEST_F(DCToolPensTest, AClickCommitsOnePointAndRepeatedPointsAddNothing) {
  auto pen = MakeTool<CDCToolSmoothPen>(&settings_);
  Send(*pen, kAnnoMsgLButtonDown, 7, 9);
  // A move onto the same spot returns 0 like a normal move, but the point list does not grow.
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 7, 9), 0u);
  EXPECT_EQ(pen->Points().size(), 1u);
  Send(*pen, kAnnoMsgLButtonUp, 7, 9);
  ASSERT_NE(Committed(), nullptr);
  EXPECT_EQ(PointsOf(*Committed()), (std::vector<WBObjPoint>{{7, 9}}));

  owner_.ClearRecords();
  // Only a point equal to the one just before it is dropped. The return to (1, 1) is kept because
  // (5, 5) lies between.
  Drag(*pen, {{1, 1}, {5, 5}, {5, 5}, {5, 5}, {1, 1}, {1, 1}});
  ASSERT_NE(Committed(), nullptr);
  EXPECT_EQ(PointsOf(*Committed()), (std::vector<WBObjPoint>{{1, 1}, {5, 5}, {1, 1}}));
}

TEST_F(DCToolPensTest, NegativeCoordinatesArriveAsTheyWereSent) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  // Coordinates travel packed inside a message value, so this fails if the sign is lost when they
  // are unpacked.
  Drag(*pen, {{-30, -5}, {-10, 40}});
  ASSERT_NE(Committed(), nullptr);
  EXPECT_EQ(PointsOf(*Committed()), (std::vector<WBObjPoint>{{-30, -5}, {-10, 40}}));
}

TEST_F(DCToolPensTest, AStrokeEndsItselfAtTheLengthLimitAndTheRestOfTheDragDrawsNothing) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  Send(*pen, kAnnoMsgLButtonDown, 0, 0);
  // The press and 7000 moves make 7001 points. The path runs along rows 300 wide, for example
  // (299, 0) and then (0, 1), so neighbours always differ and none is dropped as a repeat.
  for (int32_t i = 1; i < 7001; ++i) Send(*pen, kAnnoMsgMouseMove, i % 300, i / 300);
  ASSERT_EQ(pen->Points().size(), 7001u);
  // Reaching 7001 points does not end the stroke yet; the next move does.
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());

  Send(*pen, kAnnoMsgMouseMove, 350, 250);
  ASSERT_NE(Committed(), nullptr);
  // The move that ends the stroke does not add its own point, so the count stays at 7001.
  EXPECT_EQ(PointsOf(*Committed()).size(), 7001u);
  EXPECT_FALSE(pen->IsPressed());
  EXPECT_EQ(pen->DrawingState(), kAnnoToolIdle);
  // The pointer capture is let go as on a real release.
  EXPECT_EQ(owner_.commands.back().code, kAnnoToolCmdReleasePointer);

  // Taken after the stroke has ended itself. The button is still down from the user's side, and
  // neither the further move nor the real release may paint or commit again.
  const int painted = PaintedPixels();
  Send(*pen, kAnnoMsgMouseMove, 360, 260);
  Send(*pen, kAnnoMsgLButtonUp, 360, 260);
  EXPECT_EQ(PaintedPixels(), painted);
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdAddObj).size(), 1u);
}

TEST_F(DCToolPensTest, TheFadePenDrawsButAddsNothing) {
  auto pen = MakeTool<CDCToolFadePen>(&settings_);
  // Fed by hand instead of through Drag so that the value returned by the release can be checked:
  // 1, where a pen that commits its stroke returns 0.
  Send(*pen, kAnnoMsgLButtonDown, kDrag[0].x, kDrag[0].y);
  for (size_t i = 1; i < kDrag.size(); ++i) Send(*pen, kAnnoMsgMouseMove, kDrag[i].x, kDrag[i].y);
  EXPECT_EQ(Send(*pen, kAnnoMsgLButtonUp, 40, 40), 1u);
  EXPECT_TRUE(owner_.created_types.empty());
  EXPECT_TRUE(owner_.Codes().empty());
  EXPECT_TRUE(ZOrder().empty());
  // The preview outlives the release, because this fixture sets sharer to 0.
  EXPECT_GT(PaintedPixels(), 0);
  EXPECT_EQ(pen->DrawingState(), kAnnoToolIdle);
}

// ---- The preview ----------------------------------------------------------------------------------

TEST_F(DCToolPensTest, ThePreviewReachesTheFeedbackLayerPointByPoint) {
  auto pen = MakeTool<CDCToolSmoothPen>(&settings_);
  Send(*pen, kAnnoMsgLButtonDown, 50, 50);
  // The press alone already paints a mark, so the moves have to be judged against this count.
  const int after_press = PaintedPixels();
  EXPECT_GT(after_press, 0);
  EXPECT_GT(AlphaNear(50, 50), 128);  // the opaque red start mark, two pixels wide
  Send(*pen, kAnnoMsgMouseMove, 150, 50);
  // The newest segment runs from x = 150 to 250 and its middle is 200, so x = 180 is covered only
  // once this move has arrived.
  Send(*pen, kAnnoMsgMouseMove, 250, 50);
  EXPECT_GT(PaintedPixels(), after_press);
  // The smoothed preview reaches the middle of the newest segment.
  EXPECT_GT(AlphaNear(180, 50), 200);
  EXPECT_EQ(AlphaNear(100, 120), 0);
}

TEST_F(DCToolPensTest, TheScribblePreviewIsTranslucent) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  Send(*pen, kAnnoMsgLButtonDown, 50, 50);
  Send(*pen, kAnnoMsgMouseMove, 150, 50);
  // Halfway along the line and on its centre row, well inside a stroke 16 pixels wide. The pixel
  // is fully covered there, so its alpha is that of the colour alone: 0.38 × 255 is 96.9.
  const uint8_t alpha = PixelAt(100, 50)[3];
  EXPECT_NEAR(alpha, 97, 3);  // 0.38 of 255, rounded either way by the premultiplied bytes
}

// ---- Touch ----------------------------------------------------------------------------------------

TEST_F(DCToolPensTest, ADoubleTapStartsAStrokeLikeAPressOnBothPaths) {
  enum class Path { kMouseMessages, kRawRecords };
  // Two entries and two kinds of press make four runs, and each must give the same three points.
  for (Path path : {Path::kMouseMessages, Path::kRawRecords}) {
    for (uint32_t press : {kAnnoPointerDown, kAnnoPointerDownAgain}) {
      const std::string name = (path == Path::kRawRecords ? "raw " : "mouse ") +
                               std::to_string(press);
      owner_.ClearRecords();
      auto pen = MakeTool<CDCToolScribble>(&settings_);
      auto feed = [&](uint32_t code, int32_t x, int32_t y) {
        if (path == Path::kMouseMessages) return Touch(*pen, code, x, y);
        // The view keeps the pressed flag of a tool that takes the records itself.
        if (code == kAnnoPointerDown || code == kAnnoPointerDownAgain) pen->SetPressed(true);
        // The flag is changed before the record is passed on, for the press as well as the
        // release, so the pen sees the state that belongs to the record it is handling.
        if (code == kAnnoPointerUp) pen->SetPressed(false);
        bool handled = false;
        return pen->HandlePointerInput({code, 1, x, y}, handled);
      };
      feed(press, 10, 10);
      EXPECT_EQ(pen->DrawingState(), kAnnoToolDrawing) << name;
      feed(kAnnoPointerUpdate, 20, 12);
      feed(kAnnoPointerUpdate, 30, 20);
      // The release repeats the last position, so it adds no fourth point.
      feed(kAnnoPointerUp, 30, 20);
      ASSERT_NE(Committed(), nullptr) << name;
      EXPECT_EQ(PointsOf(*Committed()), (std::vector<WBObjPoint>{{10, 10}, {20, 12}, {30, 20}}))
          << name;
      EXPECT_EQ(pen->DrawingState(), kAnnoToolIdle) << name;
    }
  }
}

TEST_F(DCToolPensTest, RawRecordsOutsideAStrokeOrOfOtherCodesAreNotTaken) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  bool handled = true;
  EXPECT_EQ(pen->HandlePointerInput({kAnnoPointerUpdate, 1, 5, 5}, handled), 0u);
  EXPECT_TRUE(pen->Points().empty());
  // Primed with true, so the false below shows that the pen itself turns down a code it does not
  // know.
  handled = true;
  EXPECT_EQ(pen->HandlePointerInput({600, 1, 5, 5}, handled), 0u);
  EXPECT_FALSE(handled);
  // The base slot the view calls reaches the same entry.
  pen->SetPressed(true);
  EXPECT_EQ(pen->HandlePointerMessageEx({kAnnoPointerDown, 1, 5, 5}, handled), 0u);
  // The flag was still false from the refused code, so this call must have set it.
  EXPECT_TRUE(handled);
  EXPECT_EQ(pen->Points().size(), 1u);
}

// ---- Other messages, leaving a stroke, failures -------------------------------------------------

TEST_F(DCToolPensTest, MovesWithoutAPressAndMessagesAPenDoesNotTakeChangeNothing) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  bool handled = false;
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 5, 5, &handled), 0u);
  EXPECT_FALSE(handled);
  // Each refused message starts with the flag at true, so the pen has to write false itself.
  handled = true;
  EXPECT_EQ(pen->HandleMessage({kAnnoMsgRButtonDown, 0, 0}, handled), 0u);
  EXPECT_FALSE(handled);
  handled = true;
  EXPECT_EQ(pen->HandleMessage({kAnnoMsgKeyDown, kAnnoVirtualKeyDelete, 0}, handled), 0u);
  EXPECT_FALSE(handled);
  // Pressed but without points (a right press): a move is refused.
  pen->SetPressed(true);
  // A move extends a stroke only if a press has put down a first point. With the pressed flag
  // alone it returns 1 and adds nothing, whereas a move without the flag returns 0.
  EXPECT_EQ(pen->HandleMessage({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(5, 5)}, handled), 1u);
  EXPECT_TRUE(pen->Points().empty());
  EXPECT_TRUE(owner_.Codes().empty());
  EXPECT_EQ(PaintedPixels(), 0);
}

TEST_F(DCToolPensTest, ARightClickCancelsAndTellsTheView) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  // The two messages together send a single right-click command, and no object is asked for.
  Send(*pen, kAnnoMsgRButtonDown, 5, 5);
  Send(*pen, kAnnoMsgRButtonUp, 5, 5);
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAnnoToolCmdRightClick}));
  EXPECT_TRUE(owner_.created_types.empty());
}

TEST_F(DCToolPensTest, CancelAndResetDropTheStrokeSoAReleaseAddsNothing) {
  // Two ways out of a stroke: the cancel message and Reset. Both must leave the pen idle and
  // without points.
  for (bool reset : {false, true}) {
    owner_.ClearRecords();
    auto pen = MakeTool<CDCToolScribble>(&settings_);
    Send(*pen, kAnnoMsgLButtonDown, 10, 10);
    Send(*pen, kAnnoMsgMouseMove, 20, 20);
    if (reset) {
      EXPECT_EQ(pen->Reset(), 0u);
      std::vector<uint32_t> codes;
      // The whole command list is read because the order counts: the pointer is released first,
      // then the tool is cancelled.
      for (const auto& command : owner_.commands) codes.push_back(command.code);
      EXPECT_EQ(codes, (std::vector<uint32_t>{kAnnoToolCmdReleasePointer,
                                              kAnnoToolCmdCancelCurrentTool}));
    } else {
      bool handled = false;
      EXPECT_EQ(pen->HandleMessage({kAnnoMsgCancelDrawing, 0, 0}, handled), 0u);
      EXPECT_TRUE(handled);
      // Cancelling also wipes the preview. For Reset nothing is checked about the pixels.
      EXPECT_EQ(PaintedPixels(), 0);
    }
    EXPECT_TRUE(pen->Points().empty()) << reset;
    EXPECT_EQ(pen->DrawingState(), kAnnoToolIdle) << reset;
    // The button comes up after the stroke was dropped. With no points left, the owner is not even
    // asked for an object.
    Send(*pen, kAnnoMsgLButtonUp, 20, 20);
    EXPECT_TRUE(owner_.created_types.empty()) << reset;
  }
}

TEST_F(DCToolPensTest, WithoutLayerOwnerOrObjectTheStrokeIsKeptOrDroppedSafely) {
  auto pen = MakeTool<CDCToolScribble>(&settings_);
  // The missing layer makes the press and the move return 1, but the points are still collected,
  // so the release returns 0 and commits them.
  owner_.feedback_layer = nullptr;
  EXPECT_EQ(Send(*pen, kAnnoMsgLButtonDown, 10, 10), 1u);
  EXPECT_EQ(Send(*pen, kAnnoMsgMouseMove, 20, 20), 1u);
  EXPECT_EQ(pen->Points().size(), 2u);  // the stroke goes on without a preview
  EXPECT_EQ(Send(*pen, kAnnoMsgLButtonUp, 20, 20), 0u);
  ASSERT_NE(Committed(), nullptr);

  owner_.feedback_layer = layer_.get();
  owner_.ClearRecords();
  // The owner is still asked for an object of type 6 but gives none. Nothing is added, and the
  // points are dropped instead of being kept for the next stroke.
  owner_.refuse_objects = true;
  Drag(*pen, kDrag);
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{6}));
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());
  EXPECT_TRUE(pen->Points().empty());

  // A drawable of another kind is no place for a stroke.
  owner_.refuse_objects = false;
  class WrongKindPen : public CDCToolScribble {
   public:
    using CDCToolScribble::CDCToolScribble;
    // The object type decides what the owner is asked to create. With 1 in place of 6 the pen gets
    // an object that cannot take the points, so it must not add it to the page.
    uint32_t GetObjType() const override { return 1; }
  } wrong(&settings_);
  wrong.SetOwner(&owner_);
  wrong.InitFormat();
  owner_.ClearRecords();
  Drag(wrong, kDrag);
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());

  // Without an owner there is no layer to draw on and nobody to create or take an object. The
  // press and the commit are called directly, and both report this with 1.
  CDCToolScribble orphan(&settings_);
  orphan.InitFormat();
  bool handled = false;
  EXPECT_EQ(orphan.OnLButtonDown(1, 1, handled), 1u);
  EXPECT_EQ(orphan.CommitStroke(), 1u);
}

}  // namespace
}  // namespace dc_tool_test
