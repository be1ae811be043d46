// The sticky-note tool: the square drag and its preview, the size a click takes, the note's look
// and the commands that place it and open it for typing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "anno/tools/anno_cursor_post.h"
#include "engine/anno_dpi_scale.h"
#include "tests/whiteboard/tools/dc_shape_tool_pixels.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_tool_sticky_note.h"

namespace dc_tool_test {
namespace {

// Presses, drags and releases the sticky-note tool, then checks its preview, the note it places
// and what it tells its owner. Press and moves span a square drawn on the feedback layer; the
// release turns it into a note, sent with command 1 and then with command 21 to be edited. The
// tool remembers the side of the last real drag, so the outcome of a click depends on the drags
// before it. Posted cursors are caught by a hook that lives outside the fixture and has to be
// removed after each test.
constexpr uint32_t kAddCommand = 1;
constexpr uint32_t kEditCommand = 21;
constexpr uint32_t kRightClickCommand = 33;

// Where a note lies: its centre and its size.
struct Placement {
  float x;
  float y;
  int32_t width;
  int32_t height;
  friend bool operator==(const Placement&, const Placement&) = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Placement; failures then print readable numbers.
void PrintTo(const Placement& p, std::ostream* os) {
  *os << "centre (" << p.x << ", " << p.y << ") size " << p.width << "x" << p.height;
}

class DCToolStickyNoteTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    // The lambda captures this fixture, so it must not stay installed once the test is over;
    // TearDown replaces it with null.
    SetShapeEditingCursorPoster([this](uint64_t id) { posted_.push_back(id); });
    tool_ = MakeTool<CDCToolStickyNote>(&settings_);
  }
  void TearDown() override {
    // The tool goes first, while the owner, layer and document it works with are still set up.
    tool_.reset();
    SetShapeEditingCursorPoster(nullptr);
    ResetShapeEditingCursorMemo();
    DCToolTest::TearDown();
  }

  // The one note the tool placed, or null.
  std::shared_ptr<CDCObjNote> PlacedNote() const {
    // Null also when several objects were added or the one added is no note, so callers must clear
    // the records between two placements.
    const auto added = owner_.Sent(kAddCommand);
    if (added.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<CDCObjNote>(added[0]);
  }
  static Placement PlacementOf(const CDCObjNote& note) {
    const tagAnnoTransform m = note.GetWorldTransform();
    const tagAnnoSize size = GetObjTextSize(note.GetWBObj());
    return {m.tx, m.ty, size.width, size.height};
  }
  std::array<uint8_t, 4> PixelAt(int x, int y) { return dc_tool_test::PixelAt(*layer_, x, y); }

  std::unique_ptr<CDCToolStickyNote> tool_;
  std::vector<uint64_t> posted_;
};

TEST_F(DCToolStickyNoteTest, DragsAndClicksPlaceSquares) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPoint> drag;
    Placement expected;
  };
  // The larger move gives the side and each axis keeps its own direction, a zero move in y
  // counting as up. From (0, 0) to (30, -50) the side is 50, the far corner (50, -50) and the
  // centre (25, -25). From (100, 100) to (140, 100) the corner is (140, 60) and the centre (120,
  // 80). The 3-pixel drag ends its square at (103, 103), which becomes the centre of a note of the
  // remembered size.
  const Case cases[] = {
      {"a click: the first size about it", {{200, 150}}, {200, 150, 100, 100}},
      {"the larger move sets the side", {{0, 0}, {30, -50}}, {25, -25, 50, 50}},
      {"the side goes up and left", {{100, 100}, {60, 90}}, {80, 80, 40, 40}},
      {"a move along x goes up", {{100, 100}, {140, 100}}, {120, 80, 40, 40}},
      // Too small to mean a size: the remembered size about the drag's square corner.
      {"a 3-pixel drag", {{100, 100}, {103, 101}}, {103, 103, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.ClearRecords();
    // A fresh tool for each case: a reused one would carry the previous side into the click and
    // the tiny drag.
    auto tool = MakeTool<CDCToolStickyNote>(&settings_);
    Drag(*tool, c.drag);
    const auto added = owner_.Sent(kAddCommand);
    ASSERT_EQ(added.size(), 1u);
    auto note = std::dynamic_pointer_cast<CDCObjNote>(added[0]);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(PlacementOf(*note), c.expected);
  }
}

TEST_F(DCToolStickyNoteTest, AClickTakesTheLastSize) {
  // Moves of 180 and 100 give a side of 180, which the tool keeps for later clicks.
  Drag(*tool_, {{0, 0}, {180, 100}});
  EXPECT_EQ(tool_->NoteSize().width, 180);
  EXPECT_EQ(tool_->NoteSize().height, 180);
  owner_.ClearRecords();
  Drag(*tool_, {{300, 200}});
  ASSERT_NE(PlacedNote(), nullptr);
  EXPECT_EQ(PlacementOf(*PlacedNote()), (Placement{300, 200, 180, 180}));
  // A drag smaller than the least side keeps the size too.
  owner_.ClearRecords();
  // The side of 4 is discarded, but its corner (4, 4) still places the note.
  Drag(*tool_, {{0, 0}, {4, 4}});
  ASSERT_NE(PlacedNote(), nullptr);
  EXPECT_EQ(PlacementOf(*PlacedNote()), (Placement{4, 4, 180, 180}));
}

TEST_F(DCToolStickyNoteTest, TheNoteIsAddedThenOpenedInThePicker) {
  EXPECT_EQ(Send(*tool_, kAnnoMsgLButtonDown, 50, 60), 0u);
  EXPECT_EQ(Send(*tool_, kAnnoMsgLButtonUp, 50, 60), 0u);
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAddCommand, kEditCommand}));
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{7}));
  ASSERT_NE(PlacedNote(), nullptr);
  EXPECT_EQ(owner_.Sent(kEditCommand)[0], PlacedNote());
  // Idle again between the two commands: the picker takes over from an idle tool.
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{1, 0}));
  // The state travels as the notice's value; the parameter is the same 40 for both changes.
  for (const auto& notice : owner_.NoticesOf(kAnnoNotifyDrawingState)) {
    EXPECT_EQ(notice.parameter, 40u);
  }
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{PlacedNote()->GetObjID()}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
}

TEST_F(DCToolStickyNoteTest, TheNoteHasTheToolsLook) {
  EXPECT_EQ(tool_->StrokeStyle(), (AnnoToolStrokeStyle{1, 0xFFFFFFFF, 0, 2, 2, 2}));
  // Alpha is the last byte here: colour FF EB 99 with 66, which is 102, the alpha the preview test
  // measures. The note colour below has its alpha first instead, FF and then FF EB 99.
  EXPECT_EQ(tool_->PackedFillColor(), 0xFFEB9966u);
  Drag(*tool_, {{50, 60}});
  auto note = PlacedNote();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(CDCObjNote::GetNoteColor(note->GetWBObj()), 0xFFFFEB99u);
  EXPECT_EQ(note->GetStrokeFormat(), (wbsdk::data::WBLineStyle{1, 0xFFFFFFFF, 0, 2, 2, 2}));
  // The note colour is the note's fill: opaque.
  EXPECT_EQ(note->GetFillColor(), 0xFFEB99FFu);
  EXPECT_EQ(GetObjTextLocalState(note->GetWBObj()), 0u);
}

TEST_F(DCToolStickyNoteTest, TheLineWidthFollowsTheDisplayScale) {
  ResetDpiScaleForTesting();
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  auto tool = MakeTool<CDCToolStickyNote>(&settings_);
  ASSERT_EQ(tool->SetToolScale(2.0f), 0u);
  // Run again after SetToolScale so that the format is rebuilt at the new scale: its line becomes
  // 2 wide, while the stroke style stays at 1.
  tool->InitFormat();
  EXPECT_EQ(tool->Format().line.color_line.width, 2u);
  EXPECT_EQ(tool->StrokeStyle().width, 1u);
  ResetDpiScaleForTesting();
}

TEST_F(DCToolStickyNoteTest, ThePreviewIsATranslucentYellowSquareWithAWhiteEdge) {
  Send(*tool_, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool_, kAnnoMsgMouseMove, 150, 120);
  // Moves of 100 and 70 give a side of 100, so the bottom is at 150 although the pointer stopped
  // at 120.
  EXPECT_EQ(tool_->Square().left, 50);
  EXPECT_EQ(tool_->Square().bottom, 150);
  // Inside: light yellow (FF EB 99) at alpha 102, premultiplied; a tolerance of 2 per channel
  // covers the rounding of blending.
  const std::array<uint8_t, 4> inside = PixelAt(100, 100);
  EXPECT_NEAR(inside[3], 102, 2);
  // The bytes run blue, green, red, alpha. Premultiplied, red is 255 * 102 / 255 = 102, green 235
  // * 102 / 255 = 94 and blue 153 * 102 / 255 = 61.
  EXPECT_NEAR(inside[2], 102, 2);
  EXPECT_NEAR(inside[1], 0xEB * 102 / 255, 2);
  EXPECT_NEAR(inside[0], 0x99 * 102 / 255, 2);
  // The left edge: white over the fill, more opaque than the inside.
  const std::array<uint8_t, 4> edge = PixelAt(50, 100);
  EXPECT_GT(edge[3], inside[3]);
  EXPECT_GT(edge[0], inside[0] + 40);  // white brings the blue the yellow lacks
  // Outside the square nothing.
  EXPECT_EQ(PixelAt(160, 100)[3], 0);
  EXPECT_EQ(PixelAt(100, 160)[3], 0);
  // A second move redraws on a cleared layer.
  Send(*tool_, kAnnoMsgMouseMove, 70, 70);
  // The square now ends at 70, so (100, 100), painted by the first move, must be transparent
  // again.
  EXPECT_EQ(PixelAt(100, 100)[3], 0);
  EXPECT_NEAR(PixelAt(60, 60)[3], 102, 2);
}

TEST_F(DCToolStickyNoteTest, TheCursorShowsTheDrag) {
  EXPECT_EQ(tool_->ActiveCursorId(), kDCCursorStickyNote);
  Send(*tool_, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool_, kAnnoMsgMouseMove, 60, 60);
  Send(*tool_, kAnnoMsgMouseMove, 70, 70);
  EXPECT_EQ(tool_->ActiveCursorId(), kDCCursorStickyNoteDrag);
  Send(*tool_, kAnnoMsgLButtonUp, 70, 70);
  EXPECT_EQ(tool_->ActiveCursorId(), kDCCursorStickyNote);
  // Two moves but a single drag cursor: it is posted on the change only, and the release posts the
  // plain one back.
  EXPECT_EQ(posted_, (std::vector<uint64_t>{kDCCursorStickyNoteDrag, kDCCursorStickyNote}));
}

TEST_F(DCToolStickyNoteTest, MovesThatChangeNothingDrawNothing) {
  Send(*tool_, kAnnoMsgMouseMove, 60, 60);  // not pressed
  EXPECT_EQ(PaintedPixels(), 0);
  Send(*tool_, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool_, kAnnoMsgMouseMove, 50, 50);  // where the press was
  EXPECT_EQ(PaintedPixels(), 0);
  // The press alone posts nothing either; the drag cursor waits for a move that goes somewhere.
  EXPECT_TRUE(posted_.empty());
}

TEST_F(DCToolStickyNoteTest, WithoutANoteNothingIsAddedUntilCancelled) {
  owner_.refuse_objects = true;
  Send(*tool_, kAnnoMsgLButtonDown, 50, 50);
  // Only the low bit is tested, so other bits in the result do not matter here.
  EXPECT_EQ(Send(*tool_, kAnnoMsgLButtonUp, 50, 50) & 1u, 1u);
  EXPECT_TRUE(owner_.Sent(kAddCommand).empty());
  EXPECT_TRUE(owner_.Sent(kEditCommand).empty());
  // A release that yields no note leaves the tool drawing; the cancel message below is what brings
  // it back to idle.
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
  bool handled = false;
  Send(*tool_, kAnnoMsgCancelDrawing, 0, 0, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
}

TEST_F(DCToolStickyNoteTest, AnObjectThatIsNoNoteIsNotAdded) {
  // Makes shapes whatever type is asked for, so the tool receives a live object that fails to be a
  // note.
  OneKindOwner shapes;
  shapes.client = client_.get();
  shapes.document = &doc_;
  tool_->SetOwner(&shapes);
  Drag(*tool_, {{50, 50}});
  EXPECT_EQ(shapes.created.size(), 1u);
  EXPECT_TRUE(shapes.Sent(kAddCommand).empty());
  EXPECT_TRUE(ZOrder().empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolDrawing);
}

TEST_F(DCToolStickyNoteTest, RightButtonAndOtherMessages) {
  bool handled = true;
  Send(*tool_, kAnnoMsgRButtonDown, 0, 0, &handled);
  EXPECT_FALSE(handled);
  // The right release (no left drag held) cancels and tells the view.
  Send(*tool_, kAnnoMsgRButtonUp, 0, 0);
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kRightClickCommand}));
  Send(*tool_, kAnnoMsgLButtonDoubleClick, 0, 0, &handled);
  EXPECT_TRUE(handled);
  // The double click left handled true, so the false below has to come from the key message.
  SendKey(*tool_, kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled);
  EXPECT_FALSE(handled);
}

TEST_F(DCToolStickyNoteTest, DeactivationClearsThePreview) {
  Send(*tool_, kAnnoMsgLButtonDown, 50, 50);
  Send(*tool_, kAnnoMsgMouseMove, 90, 90);
  // Proves there is a preview to lose; without it the zero after Deactivate would show nothing.
  EXPECT_GT(PaintedPixels(), 0);
  EXPECT_EQ(tool_->Deactivate(), 0u);
  EXPECT_EQ(PaintedPixels(), 0);
}

}  // namespace
}  // namespace dc_tool_test
