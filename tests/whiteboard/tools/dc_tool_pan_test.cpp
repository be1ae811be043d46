// The hand tools: the scroll steps reported while a button is held, the cursors, and when a
// release asks for the picker.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "anno/tools/anno_cursor_post.h"
#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "whiteboard/tools/dc_tool_pan.h"

namespace dc_tool_test {
namespace {

// Sends press, move and release messages to pan tools and checks what comes back through three
// channels: pan notices and right-click commands recorded by the owner, and cursor ids collected
// by a poster. PanOwner sits between tool and checks: it turns page points into view points for
// the tool, then copies the steps the tool reports. The fixture hooks the cursor poster up in
// SetUp and has to unhook it in TearDown, because the poster holds the fixture's address. Tools
// made through MakePan talk to PanOwner, while a tool built directly has no owner.
constexpr uint32_t kRightClickCommand = 33;

// The recording owner, keeping the steps of the scroll notices (their value lives only during
// the call) and mapping page to view coordinates by a zoom.
class PanOwner : public RecordingDCOwner {
 public:
  // For a pan notice the value is the address of two floats, x then y. They are copied before the
  // base owner records the notice, so tests can check both the steps and the raw notice.
  uint32_t OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) override {
    if (code == kDCNotifyPanBy) {
      const auto* delta = reinterpret_cast<const float*>(value);
      steps.push_back({delta[0], delta[1]});
    }
    return RecordingDCOwner::OnNotify(code, parameter, value);
  }
  // Queued view points come first and ignore the zoom; each mapping uses up one. A test that
  // queues two points therefore counts on one mapping for the press and one for the move.
  void DocToView(tagAnnoPoint& point) override {
    if (!view_points.empty()) {
      point = view_points.front();
      view_points.erase(view_points.begin());
      return;
    }
    point.x *= zoom;
    point.y *= zoom;
  }

  int32_t zoom = 1;
  // When set, the view points the next mappings give, in order (a view scrolled far out).
  std::vector<tagAnnoPoint> view_points;
  std::vector<std::array<float, 2>> steps;
};

class DCToolPanTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    // MakePan makes this owner the tool's owner, so it needs the fixture's layer as well. It only
    // borrows the layer, and TearDown drops the pointer before the base fixture is torn down.
    pan_owner_.feedback_layer = layer_.get();
    SetShapeEditingCursorPoster([this](uint64_t id) { posted_.push_back(id); });
  }
  void TearDown() override {
    // The poster's lambda captures this fixture, so it must be gone before the fixture is; a later
    // cursor post would otherwise write into a dead vector.
    SetShapeEditingCursorPoster(nullptr);
    ResetShapeEditingCursorMemo();
    pan_owner_.feedback_layer = nullptr;
    DCToolTest::TearDown();
  }
  template <typename Tool>
  std::unique_ptr<Tool> MakePan() {
    auto tool = MakeTool<Tool>(&settings_);
    tool->SetOwner(&pan_owner_);
    return tool;
  }
  size_t RightClicks() const { return pan_owner_.Sent(kRightClickCommand).size(); }

  PanOwner pan_owner_;
  std::vector<uint64_t> posted_;
};

TEST_F(DCToolPanTest, StepsAddUpToTheMove) {
  auto pan = MakePan<CDCToolPan>();
  Send(*pan, kAnnoMsgLButtonDown, 10, 10);
  // Each step runs from the previous point, not from the press: 13-10 and 12-10 give (3, 2), and
  // 30-13 and 40-12 give (17, 28). The repeated point still reports a step, of (0, 0). Together
  // they make the whole move of (20, 30).
  for (const auto& [x, y] : std::vector<std::array<int32_t, 2>>{{13, 12}, {13, 12}, {30, 40}}) {
    bool handled = false;
    Send(*pan, kAnnoMsgMouseMove, x, y, &handled);
    EXPECT_TRUE(handled);
  }
  Send(*pan, kAnnoMsgLButtonUp, 30, 40);
  using Step = std::array<float, 2>;
  EXPECT_EQ(pan_owner_.steps, (std::vector<Step>{{3, 2}, {0, 0}, {17, 28}}));
  EXPECT_EQ(pan_owner_.NoticesOf(kDCNotifyPanBy)[0].parameter, 0u);
  // A drag is no click: the picker is not asked for.
  EXPECT_EQ(RightClicks(), 0u);
}

TEST_F(DCToolPanTest, StepsAreMeasuredInViewUnits) {
  auto pan = MakePan<CDCToolPan>();
  pan_owner_.zoom = 2;
  // At zoom 2 the points map to (10, 10), (30, 20) and (30, 0), so the steps are (20, 10) and (0,
  // -20), twice what page units would give.
  Drag(*pan, {{5, 5}, {15, 10}, {15, 0}});
  using Step = std::array<float, 2>;
  EXPECT_EQ(pan_owner_.steps, (std::vector<Step>{{20, 10}, {0, -20}}));
}

TEST_F(DCToolPanTest, AStepAcrossTheWholeViewRangeIsReportedInFull) {
  auto tool = MakePan<CDCToolPan>();
  // The distance is 4294967295, which does not fit in 32 signed bits. The difference has to be
  // taken in a wider type before it becomes a float, or the step would wrap around.
  pan_owner_.view_points = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  Send(*tool, kAnnoMsgLButtonDown, 0, 0);
  Send(*tool, kAnnoMsgMouseMove, 10, 10);
  ASSERT_EQ(pan_owner_.steps.size(), 1u);
  const float across = static_cast<float>(int64_t{INT32_MAX} - int64_t{INT32_MIN});
  EXPECT_EQ(pan_owner_.steps[0][0], across);
  EXPECT_EQ(pan_owner_.steps[0][1], -across);
}

TEST_F(DCToolPanTest, MovesWithoutAButtonAreIgnored) {
  auto pan = MakePan<CDCToolPan>();
  // Both starting values of the flag are tried, since a tool that wrote a fixed value for an idle
  // move would pass one check and fail the other.
  bool handled = true;
  EXPECT_EQ(pan->HandleMessage({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(40, 40)}, handled), 0u);
  EXPECT_TRUE(handled);  // left as it came
  handled = false;
  pan->HandleMessage({kAnnoMsgMouseMove, 0, AnnoPackMessagePoint(50, 40)}, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(pan_owner_.steps.empty());
}

TEST_F(DCToolPanTest, PanningCursorWhileHeldThenPan) {
  auto pan = MakePan<CDCToolPan>();
  EXPECT_EQ(pan->ActiveCursorId(), kDCCursorPan);
  EXPECT_EQ(pan->DefaultCursorId(), kDCCursorPan);
  Send(*pan, kAnnoMsgLButtonDown, 0, 0);
  EXPECT_EQ(pan->ActiveCursorId(), kDCCursorPanning);
  Send(*pan, kAnnoMsgMouseMove, 9, 9);
  Send(*pan, kAnnoMsgLButtonUp, 9, 9);
  EXPECT_EQ(pan->ActiveCursorId(), kDCCursorPan);
  Send(*pan, kAnnoMsgRButtonDown, 0, 0);
  // Only changes of cursor are posted: left press, release, right press. The move in between adds
  // no entry.
  EXPECT_EQ(posted_, (std::vector<uint64_t>{kDCCursorPanning, kDCCursorPan, kDCCursorPanning}));
}

TEST_F(DCToolPanTest, AClickAsksForThePickerUnlessViewOnly) {
  struct Case {
    const char* name;
    bool view_only;
    uint32_t press;
    uint32_t release;
    size_t right_clicks;
  };
  const Case cases[] = {
      {"left click", false, kAnnoMsgLButtonDown, kAnnoMsgLButtonUp, 1},
      {"right click", false, kAnnoMsgRButtonDown, kAnnoMsgRButtonUp, 1},
      {"view-only left click", true, kAnnoMsgLButtonDown, kAnnoMsgLButtonUp, 0},
      {"view-only right click", true, kAnnoMsgRButtonDown, kAnnoMsgRButtonUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One owner serves all four cases, so the count from the case before must be cleared.
    pan_owner_.ClearRecords();
    std::unique_ptr<CDCToolPan> pan;
    if (c.view_only) {
      pan = MakePan<CDCToolPanViewOnly>();
      EXPECT_EQ(pan->ToolType(), 0u);
    } else {
      pan = MakePan<CDCToolPan>();
      EXPECT_EQ(pan->ToolType(), 43u);
    }
    bool handled = false;
    Send(*pan, c.press, 20, 20, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Send(*pan, c.release, 20, 20), 0u);
    EXPECT_EQ(RightClicks(), c.right_clicks);
    EXPECT_TRUE(pan_owner_.steps.empty());
  }
}

TEST_F(DCToolPanTest, OnlyTheFirstReleaseAfterTheRightPressHandOverAsksForThePicker) {
  auto pan = MakePan<CDCToolPan>();
  pan->SetEnteredByRightPress(true);
  // The flag overrides the rule that a drag is no click. The first release uses it up, so the same
  // drag repeated below leaves the count at 1.
  Drag(*pan, {{0, 0}, {25, 5}});  // even after a drag
  EXPECT_EQ(RightClicks(), 1u);
  EXPECT_FALSE(pan->EnteredByRightPress());
  Drag(*pan, {{0, 0}, {25, 5}});
  EXPECT_EQ(RightClicks(), 1u);
  // The hand-over through the right button, as the view does it.
  pan->SetEnteredByRightPress(true);
  Send(*pan, kAnnoMsgRButtonDown, 0, 0);
  Send(*pan, kAnnoMsgMouseMove, 8, 0);
  Send(*pan, kAnnoMsgRButtonUp, 8, 0);
  EXPECT_EQ(RightClicks(), 2u);
  EXPECT_FALSE(pan->EnteredByRightPress());
}

TEST_F(DCToolPanTest, OtherMessages) {
  auto pan = MakePan<CDCToolPan>();
  bool handled = false;
  Send(*pan, kAnnoMsgLButtonDoubleClick, 0, 0, &handled);
  EXPECT_TRUE(handled);
  Send(*pan, kAnnoMsgLButtonUp, 0, 0);
  SendKey(*pan, kAnnoMsgKeyDown, kAnnoVirtualKeyShift, &handled);
  EXPECT_FALSE(handled);
  // Set to true so that the false checked below cannot be left over from the key message.
  handled = true;
  Send(*pan, kAnnoMsgCancelDrawing, 0, 0, &handled);
  EXPECT_FALSE(handled);
}

TEST_F(DCToolPanTest, WithoutOwnerNothingIsReported) {
  // Built without MakePan, so no owner is ever set. The move still counts as handled, and no
  // cursor is posted although the fixture's poster is in place.
  CDCToolPan pan(&settings_);
  pan.UpdateCursor();
  Send(pan, kAnnoMsgLButtonDown, 0, 0);
  bool handled = false;
  EXPECT_EQ(Send(pan, kAnnoMsgMouseMove, 5, 5, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(posted_.empty());
}

}  // namespace
}  // namespace dc_tool_test
