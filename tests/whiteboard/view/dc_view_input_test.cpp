// Pointer input through the whiteboard view: mouse points mapped from view pixels to page
// coordinates (held at the packed field's ends), touch records to tools that take them or as one
// followed pointer's mouse messages, and the picker's right press handed on to the pan tool.
#include "platform/mac/anno_window_controller_base.h"
#include "platform/mac/anno_window_mac.h"
#include "port/test/input_injection.h"
#include "port/ui/window.h"
#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

constexpr uint32_t kPenType = 1;
constexpr uint32_t kPickerType = 9;
constexpr uint32_t kPanType = 43;

class DCViewInputTest : public DCViewTest {
 protected:
  // The view built with the pen current, seen at scale from offset (x, y).
  RecordingWBTool& BuildWithPen(float scale = 1, float x = 0, float y = 0) {
    Build();
    RecordingWBTool& pen = Tool(kPenType);
    EXPECT_EQ(View().SetCurrentTool(&pen), 0u);
    EXPECT_EQ(SeeAt(scale, x, y), 0u);
    return pen;
  }
  uint32_t Mouse(uint32_t code, int32_t x, int32_t y) {
    bool handled = false;
    return View().OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled);
  }
  uint32_t Touch(uint32_t code, uint32_t pointer_id, int32_t x, int32_t y) {
    const AnnoPointerEvent record{code, pointer_id, x, y};
    bool handled = false;
    return View().OnPointerEvent(&record, handled);
  }
};

// ---- Mouse --------------------------------------------------------------------------------------

TEST_F(DCViewInputTest, MousePointsReachTheToolInPageCoordinates) {
  struct Case {
    const char* what;
    float scale, magnification, offset_x, offset_y;
    uint32_t code;
    int32_t x, y;
    uint64_t packed;  // what the tool gets
    uint32_t result;
  };
  const Case cases[] = {
      {"offset and scale", 2, 1, 10, 10, 0x200, 110, 60, (25u << 16) | 50u, 0},
      {"halves round away from zero", 2, 1, 0, 0, 0x200, 5, -5, 0xFFFD0003u, 0},
      {"magnification counts as scale", 1, 2, 10, 10, 0x200, 110, 60, (25u << 16) | 50u, 0},
      {"a global press is mapped", 2, 1, 10, 10, 0x5F6, 110, 60, (25u << 16) | 50u, 0},
      // The ends of the mapped ranges 0x200..0x209 and 0x5F6..0x5FA.
      {"0x209 is mapped", 2, 1, 10, 10, 0x209, 110, 60, (25u << 16) | 50u, 0},
      {"0x20A is not a point", 2, 1, 10, 10, 0x20A, 110, 60, (60u << 16) | 110u, 0},
      {"0x5FA is mapped", 2, 1, 10, 10, 0x5FA, 110, 60, (25u << 16) | 50u, 0},
      {"0x5FB is not a point", 2, 1, 10, 10, 0x5FB, 110, 60, (60u << 16) | 110u, 0},
      {"scale zero leaves the point", 0, 1, 10, 10, 0x200, 110, 60, (60u << 16) | 110u, 1},
      {"magnification zero leaves it", 1, 0, 10, 10, 0x200, 110, 60, (60u << 16) | 110u, 1},
      {"a key message is not a point", 2, 1, 10, 10, 0x100, 110, 60, (60u << 16) | 110u, 0},
      {"0x5F5 is not a point", 2, 1, 10, 10, 0x5F5, 110, 60, (60u << 16) | 110u, 0},
      // 32000 / 0.25 lies far beyond the field: held at its ends, not wrapped.
      {"far points are held", 0.25f, 1, 0, 0, 0x200, 32000, -32000, 0x80007FFFu, 0},
      // Beyond even the 32-bit range at the smallest usable scale.
      {"very far points are held", 0.00001f, 1, 0, 0, 0x200, 32000, -32000, 0x80007FFFu, 0},
  };
  RecordingWBTool& pen = BuildWithPen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SeeAt(c.scale, c.offset_x, c.offset_y), 0u);
    View().SetMagnificationValue(c.magnification);
    pen.input.messages.clear();

    EXPECT_EQ(Mouse(c.code, c.x, c.y), c.result);

    ASSERT_EQ(pen.input.messages.size(), 1u);
    EXPECT_EQ(pen.input.messages[0].message, c.code);
    EXPECT_EQ(pen.input.messages[0].lParam, c.packed);
  }
}

TEST_F(DCViewInputTest, WithoutAToolMouseInputIsIgnored) {
  Build();
  EXPECT_EQ(Mouse(0x201, 10, 10), 0u);
}

// ---- Touch --------------------------------------------------------------------------------------

TEST_F(DCViewInputTest, AToolWithoutTouchRecordsFollowsOnePointer) {
  RecordingWBTool& pen = BuildWithPen(2, 10, 10);
  struct Step {
    uint32_t code, pointer_id, message;
  };
  const Step steps[] = {
      {582, 1, 0x201},  // the first finger down is followed
      {582, 2, 0},      // a second finger is ignored
      {581, 2, 0},
      {581, 1, 0x200},
      {583, 1, 0x202},  // the followed finger lifts
      {589, 3, 0x203},  // a new one is followed
  };
  for (const Step& step : steps) EXPECT_EQ(Touch(step.code, step.pointer_id, 110, 60), 0u);

  ASSERT_EQ(pen.input.messages.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pen.input.messages[i].message, steps[i].message);
    EXPECT_EQ(pen.input.messages[i].lParam, (25u << 16) | 50u);
  }
  EXPECT_TRUE(pen.input.touches.empty());
}

TEST_F(DCViewInputTest, AToolThatTakesTouchRecordsGetsThemWithItsPressKept) {
  RecordingWBTool& pen = BuildWithPen(2, 10, 10);
  pen.SetFlags(kAnnoToolTakesPointerMessages);
  struct Step {
    uint32_t code;
    bool pressed_after;
  };
  const Step steps[] = {{582, true}, {581, true}, {583, false}, {589, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    EXPECT_EQ(Touch(step.code, 4, 110, 60), 0u);
    EXPECT_EQ(pen.IsPressed(), step.pressed_after);
  }

  ASSERT_EQ(pen.input.touches.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(pen.input.touches[i].code, steps[i].code);
    EXPECT_EQ(pen.input.touches[i].pointer_id, 4u);
    EXPECT_EQ(pen.input.touches[i].x, 50);
    EXPECT_EQ(pen.input.touches[i].y, 25);
  }
  EXPECT_TRUE(pen.input.messages.empty());
}

TEST_F(DCViewInputTest, TouchOfNoUsableScaleOrRecordIsRefused) {
  RecordingWBTool& pen = BuildWithPen(0, 10, 10);
  pen.SetFlags(kAnnoToolTakesPointerMessages);
  EXPECT_EQ(Touch(582, 1, 110, 60), 1u);
  ASSERT_EQ(pen.input.touches.size(), 1u);
  EXPECT_EQ(pen.input.touches[0].x, 110);  // as it came
  bool handled = false;
  EXPECT_EQ(View().OnPointerEvent(nullptr, handled), 1u);
  EXPECT_EQ(pen.input.touches.size(), 1u);
}

// ---- The picker's right press -------------------------------------------------------------------

TEST_F(DCViewInputTest, ARightPressThatSwitchesThePickerToPanReachesThePanToolToo) {
  Build();
  ASSERT_EQ(SeeAt(2, 10, 10), 0u);
  SetLocalUserWithShortcuts();
  RecordingWBTool& picker = RecordingToolOfType(kPickerType);
  picker.on_message = [this](const AnnoToolMessage& message) {
    if (message.message == 0x204) View().SetCurrentTool(&ToolOfType(kPanType));
  };
  ASSERT_EQ(View().SetCurrentTool(&picker), 0u);

  EXPECT_EQ(Mouse(0x204, 110, 60), 0u);

  ASSERT_EQ(View().CurrentTool(), &PanTool());
  ASSERT_EQ(PanTool().input.messages.size(), 1u);
  EXPECT_EQ(PanTool().input.messages[0].message, 0x204u);
  EXPECT_EQ(PanTool().input.messages[0].lParam, (25u << 16) | 50u);
  EXPECT_TRUE(PanTool().IsPressed());
}

TEST_F(DCViewInputTest, ARightPressFromAnotherToolThanThePickerIsNotHandedOn) {
  RecordingWBTool& pen = BuildWithPen();
  pen.on_message = [this](const AnnoToolMessage& message) {
    if (message.message == 0x204) View().SetCurrentTool(&ToolOfType(kPanType));
  };

  EXPECT_EQ(Mouse(0x204, 110, 60), 0u);

  ASSERT_EQ(View().CurrentTool(), &PanTool());
  EXPECT_EQ(View().SavedToolType(), kPenType);
  EXPECT_TRUE(PanTool().input.messages.empty());
}

// ---- End to end: the real canvas window -----------------------------------------------------

// The view on the canvas window the engine makes in the whiteboard's mode (over the window
// server), with the fixture's quiet compositor.
class DCViewRealWindowTest : public DCViewTest {
 protected:
  void BuildOnRealWindow() {
    settings_.mode = kAnnoModeWhiteboard;
    settings_.user_id = 0x1C00;
    BuildDocument();
    tagDCViewFactories factories;  // the engine's own window
    factories.compositor = [this](const CAnnoAppSettings* owner, port::ui::View* view) {
      auto made = std::make_unique<QuietCompositor>(owner, view, journal_);
      compositor_ = made.get();
      return std::unique_ptr<CAnnoCompositor>(std::move(made));
    };
    port::test::move_mouse({500, 500});  // the whiteboard window goes on the screen under it
    view_ = std::make_unique<CDCView>(settings_, factories);
    view_->SetAppObserver(&observer_);
    view_->SetDocument(doc_.get());
    doc_->SetObserver(view_.get());
  }
  // The screen point (y upward) over a point of the canvas view (flipped: y from its top).
  port::gfx::Point OnCanvas(double x, double y) {
    auto* window = dynamic_cast<CAnnoWindowMac*>(View().CanvasWindow());
    EXPECT_NE(window, nullptr);
    const port::ui::ScreenRect frame = window->controller()->AnnoCanvasWindow()->frame();
    return {frame.x + x, frame.y + frame.height - y};
  }
};

TEST_F(DCViewRealWindowTest, AnInjectedClickReachesTheToolAtItsPagePoint) {
  BuildOnRealWindow();
  RecordingWBTool& pen = Tool(kPenType);
  ASSERT_EQ(View().SetCurrentTool(&pen), 0u);  // makes the canvas, shows it, takes input
  ASSERT_NE(View().CanvasWindow(), nullptr);
  ASSERT_EQ(SeeAt(2, 10, 10), 0u);

  port::test::click(OnCanvas(110, 60));

  ASSERT_GE(pen.input.messages.size(), 2u);
  EXPECT_EQ(pen.input.messages[0].message, 0x201u);
  EXPECT_EQ(pen.input.messages[0].lParam, (25u << 16) | 50u);
  EXPECT_EQ(pen.input.messages[1].message, 0x202u);
  EXPECT_EQ(pen.input.messages[1].lParam, (25u << 16) | 50u);
}

}  // namespace
}  // namespace dc_view_test
