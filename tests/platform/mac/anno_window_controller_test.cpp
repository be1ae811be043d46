// The controllers' event conversion on a real canvas, fed events directly: codes by button and
// click count, the double-click distance, Control and Command handling, wheel steps by modifier
// and view size, magnify, keys and modifier changes, and the differences of the two kinds.
#include <gtest/gtest.h>

#include <memory>

#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_window_controller.h"
#include "platform/mac/anno_window_controller_nwb.h"
#include "port/test/port_test.h"
#include "port/ui/input_injection.h"
#include "tests/platform/mac/recording_window_observer.h"

namespace {

using port::gfx::Point;
using port::ui::Event;
using port::ui::EventType;
using port::ui::kEventModifierFlagCommand;
using port::ui::kEventModifierFlagControl;
using port::ui::kEventModifierFlagShift;

// The classic canvas is 800 x 600 points; its view is flipped, so a window location (x, y)
// is the view point (x, 600 - y).
constexpr double kClassicHeight = 600;

// Hands built events straight to the controllers' View methods and reads the outcome from
// delegate_, which records codes, points, scrolls and magnifications in order of arrival. A test
// first calls Classic() or Whiteboard(), which creates the controller and its canvas; until then
// classic_ and whiteboard_ are null. The window locations are turned into view points by the
// canvas itself, so the expected values depend on the canvas heights given here.
class ControllerConversionTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetPlatformFactsForTesting();
  }
  void TearDown() override {
    // The controllers hold a pointer to delegate_ and own canvases made on the test platform, so
    // they go before PortTest takes that platform down.
    classic_.reset();
    whiteboard_.reset();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // The mode and the delegate are set before the canvas is made. The returned view belongs to the
  // controller and is valid only while classic_ is.
  CAnnoCanvasView& Classic() {
    classic_ = CAnnoWindowController::Create();
    classic_->SetAnnoMode(0, true, &delegate_);
    EXPECT_EQ(classic_->CreateNoneDocShareCanvas({100, 100, 800, 600}), 0);
    return *classic_->AnnoCanvasView();
  }
  // The whiteboard canvas in its own window: 1440 x 900 on the default screen.
  CAnnoCanvasView& Whiteboard() {
    // The pointer's position chooses the screen whose size the canvas takes, so it has to be moved
    // before the canvas is created. The 10 x 10 rectangle passed below does not decide the size.
    port::ui::inject_mouse_move({500, 500});
    whiteboard_ = CAnnoWindowControllerNWB::Create();
    whiteboard_->SetAnnoMode(2, true, &delegate_);
    EXPECT_EQ(whiteboard_->CreateDocShareCanvas({0, 0, 10, 10}, nullptr), 0);
    return *whiteboard_->AnnoCanvasView();
  }

  // Locations are in window coordinates, with y upwards. Key and modifier events are built with it
  // too, with an empty location.
  static Event Pointer(EventType type, Point window_location, int clicks = 1, uint64_t flags = 0) {
    Event event;
    event.type = type;
    event.location_in_window = window_location;
    event.click_count = clicks;
    event.modifier_flags = flags;
    return event;
  }
  // Subtype 0 stands for a wheel whose deltas become fixed steps; with subtype 1 the deltas are
  // passed on as they are.
  static Event Wheel(double dx, double dy, uint64_t flags, int16_t subtype = 0) {
    Event event = Pointer(EventType::kScrollWheel, {400, 300}, 0, flags);
    event.scrolling_delta_x = dx;
    event.scrolling_delta_y = dy;
    event.subtype = subtype;
    return event;
  }

  RecordingControllerDelegate delegate_;
  std::shared_ptr<CAnnoWindowController> classic_;
  std::shared_ptr<CAnnoWindowControllerNWB> whiteboard_;
};

TEST_F(ControllerConversionTest, LeftButtonCodesAndViewPoints) {
  CAnnoCanvasView& view = Classic();
  // Starts as true so that the false expected after the press shows that the call wrote it.
  bool handled = true;
  EXPECT_EQ(classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {10.5, 579.6}),
                                    &handled),
            0);
  EXPECT_FALSE(handled);
  classic_->ViewMouseMoved(view, Pointer(EventType::kLeftMouseDragged, {20, 570}));
  classic_->ViewMouseUp(view, Pointer(EventType::kLeftMouseUp, {20, 570}));
  // The single drag gives two codes, 0x200 and then 0x20, both at the same point; the press and
  // the release give one each.
  ASSERT_EQ(delegate_.MouseCodes(), (std::vector<uint32_t>{0x201, 0x200, 0x20, 0x202}));
  EXPECT_EQ(delegate_.mice[0].point.x, 10.5);
  // 600 - 579.6 is about 20.4, which a double can't hold exactly, hence the tolerance. The x value
  // is passed through and compares exactly.
  EXPECT_NEAR(delegate_.mice[0].point.y, kClassicHeight - 579.6, 1e-9);
  EXPECT_EQ(delegate_.mice[1].point, (Point{20, 30}));
  EXPECT_EQ(delegate_.mice[2].point, (Point{20, 30}));
}

TEST_F(ControllerConversionTest, TouchPhasesBecomePointerCodesAtViewPoints) {
  CAnnoCanvasView& view = Classic();
  struct Step {
    port::ui::TouchPhase phase;
    uint32_t id;
    Point window_location;
    uint32_t code;
  };
  // The .5 coordinates are exact in binary, so the points can be compared without a tolerance:
  // 579.5 becomes 20.5.
  const std::vector<Step> steps{{port::ui::TouchPhase::kBegan, 3, {10.5, 579.5}, 582},
                                {port::ui::TouchPhase::kMoved, 3, {20, 570}, 581},
                                {port::ui::TouchPhase::kEnded, 3, {25, 560}, 583}};
  for (const Step& step : steps) {
    Event event = Pointer(EventType::kDirectTouch, step.window_location, 0);
    event.touch_phase = step.phase;
    event.touch_id = step.id;
    EXPECT_EQ(classic_->ViewTouch(view, event), 0);
  }
  ASSERT_EQ(delegate_.touches.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(delegate_.touches[i].code, steps[i].code);
    EXPECT_EQ(delegate_.touches[i].pointer_id, 3u);
    EXPECT_EQ(delegate_.touches[i].point, (Point{steps[i].window_location.x,
                                                 kClassicHeight - steps[i].window_location.y}));
  }
  // A touch must not be reported a second time as mouse input.
  EXPECT_TRUE(delegate_.mice.empty());
}

TEST_F(ControllerConversionTest, SecondPressIsADoubleClickOnlyStrictlyWithinFourPoints) {
  struct Case {
    double dx;
    double dy;
    uint32_t code;
  };
  // The distance is taken for each axis by itself: (3.9, 3.9) is about 5.5 points away in a
  // straight line and still a double click, while 4 on one axis alone is not, in either direction.
  const Case kCases[] = {{0, 0, 0x203},   {3.9, 0, 0x203},  {0, -3.9, 0x203}, {4, 0, 0x201},
                         {0, 4, 0x201},   {-4, 0, 0x201},   {3.9, 3.9, 0x203}};
  CAnnoCanvasView& view = Classic();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    delegate_.mice.clear();
    bool handled = false;
    // Click count 1 makes this press the new reference, so the cases don't influence each other
    // although they share one canvas.
    classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {100, 500}, 1), &handled);
    // dy in view coordinates is -dy in the window's.
    classic_->ViewMouseDown(
        view, Pointer(EventType::kLeftMouseDown, {100 + c.dx, 500 - c.dy}, 2), &handled);
    ASSERT_EQ(delegate_.mice.size(), 2u);
    EXPECT_EQ(delegate_.mice[1].code, c.code);
  }
}

TEST_F(ControllerConversionTest, DoubleClickKeepsTheFirstPressAsReference) {
  CAnnoCanvasView& view = Classic();
  bool handled = false;
  classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {100, 500}, 1), &handled);
  classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {103.9, 500}, 2), &handled);
  // 7.8 points from the first press: had the double click moved the reference, this would be
  // another double click.
  classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {107.8, 500}, 2), &handled);
  // The third press is 3.9 points from the second but 7.8 from the first, so it is a single press,
  // 0x201, in spite of its click count of 2.
  EXPECT_EQ(delegate_.MouseCodes(), (std::vector<uint32_t>{0x201, 0x203, 0x201}));
}

TEST_F(ControllerConversionTest, ControlPressAndDragsAreDroppedAndTheReleaseIsRight) {
  CAnnoCanvasView& view = Classic();
  bool handled = false;
  // With a delegate that claims every event, handled would turn true if the Control press reached
  // it; that it stays false shows that the press was dropped.
  delegate_.handles = true;
  EXPECT_EQ(classic_->ViewMouseDown(
                view, Pointer(EventType::kLeftMouseDown, {50, 50}, 1, kEventModifierFlagControl),
                &handled),
            0);
  EXPECT_FALSE(handled);  // untouched
  classic_->ViewMouseMoved(
      view, Pointer(EventType::kLeftMouseDragged, {60, 60}, 0, kEventModifierFlagControl));
  classic_->ViewMouseUp(view,
                        Pointer(EventType::kLeftMouseUp, {60, 60}, 1, kEventModifierFlagControl));
  // The release under Control gives 0x205, the code of a right button release, and is the only one
  // of the three events to be reported.
  EXPECT_EQ(delegate_.MouseCodes(), (std::vector<uint32_t>{0x205}));
}

TEST_F(ControllerConversionTest, CommandDragPansUntilTheRelease) {
  CAnnoCanvasView& view = Classic();
  bool handled = false;
  // The Command press sends no mouse code; it starts panning and fixes the point from which the
  // first drag is measured.
  classic_->ViewMouseDown(
      view, Pointer(EventType::kLeftMouseDown, {100, 500}, 1, kEventModifierFlagCommand),
      &handled);
  EXPECT_TRUE(classic_->is_panning());
  // (5, -3) in the flipped view is (5, +3) in the window.
  classic_->ViewMouseMoved(view, Pointer(EventType::kLeftMouseDragged, {105, 503}));
  // The same location again: a pan step is the difference from the previous event, not from the
  // press, so this one is (0, 0) and is still reported.
  classic_->ViewMouseMoved(view, Pointer(EventType::kLeftMouseDragged, {105, 503}));
  // Neither the drags nor this release carry the Command flag: panning is a state that the press
  // sets and the release ends. The release is still sent as 0x202, although its press never was.
  classic_->ViewMouseUp(view, Pointer(EventType::kLeftMouseUp, {105, 503}));
  EXPECT_EQ(delegate_.scrolls, (std::vector<Point>{{5, -3}, {0, 0}}));
  EXPECT_EQ(delegate_.MouseCodes(), (std::vector<uint32_t>{0x202}));
  EXPECT_FALSE(classic_->is_panning());
}

// A step is a twentieth of the view's side: 800 / 20 = 40 and 600 / 20 = 30. Only the sign of a
// delta counts, so -3 scrolls as far as -1 would. A zero delta falls in with the negative ones for
// plain scrolling (-30) but with the positive ones under Command (-0.1). Precise deltas are taken
// out before the modifiers matter: the last case has Command set and still scrolls.
TEST_F(ControllerConversionTest, WheelStepsByModifierAndViewSize) {
  struct Case {
    const char* what;
    Event event;
    bool magnifies;
    float magnification;
    Point scroll;
  };
  // The classic view is 800 wide and 600 high: steps of 40 sideways and 30 up or down.
  const Case kCases[] = {
      {"Command, wheel towards the user", Wheel(0, -1, kEventModifierFlagCommand), true, 0.1f, {}},
      {"Command, wheel away", Wheel(0, 1, kEventModifierFlagCommand), true, -0.1f, {}},
      {"Command, no delta", Wheel(0, 0, kEventModifierFlagCommand), true, -0.1f, {}},
      {"Shift, negative x", Wheel(-1, 0, kEventModifierFlagShift), false, 0, {40, 0}},
      {"Shift, positive x", Wheel(2, 0, kEventModifierFlagShift), false, 0, {-40, 0}},
      {"plain, positive y", Wheel(0, 1, 0), false, 0, {0, 30}},
      {"plain, negative y", Wheel(0, -3, 0), false, 0, {0, -30}},
      {"plain, no delta", Wheel(0, 0, 0), false, 0, {0, -30}},
      {"precise deltas pass unchanged", Wheel(3.5, -2, kEventModifierFlagCommand, 1), false, 0,
       {3.5, -2}},
  };
  CAnnoCanvasView& view = Classic();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // One canvas serves all cases, so the recordings are emptied for the exact comparisons below.
    delegate_.scrolls.clear();
    delegate_.magnifications.clear();
    EXPECT_EQ(classic_->ViewScrollWheel(view, c.event), 0);
    // An event either magnifies or scrolls; the other list has to stay empty.
    if (c.magnifies) {
      EXPECT_TRUE(delegate_.scrolls.empty());
      EXPECT_EQ(delegate_.magnifications, std::vector<float>{c.magnification});
    } else {
      EXPECT_TRUE(delegate_.magnifications.empty());
      EXPECT_EQ(delegate_.scrolls, std::vector<Point>{c.scroll});
    }
  }
}

TEST_F(ControllerConversionTest, WheelStepFollowsTheViewSize) {
  CAnnoCanvasView& view = Whiteboard();  // 1440 x 900
  whiteboard_->ViewScrollWheel(view, Wheel(0, 1, 0));
  whiteboard_->ViewScrollWheel(view, Wheel(-1, 0, kEventModifierFlagShift));
  // The same twentieth on the larger view: 900 / 20 = 45 and 1440 / 20 = 72. The size is thus read
  // from the view and is not a constant of the classic canvas.
  EXPECT_EQ(delegate_.scrolls, (std::vector<Point>{{0, 45}, {72, 0}}));
}

TEST_F(ControllerConversionTest, MagnifyCarriesTheGestureAtTheViewPoint) {
  CAnnoCanvasView& view = Classic();
  Event event = Pointer(EventType::kMagnify, {200, 100}, 0);
  // 0.25 is exact both as a double and as a float, so the narrowing on the way to the delegate
  // loses nothing and the values can be compared directly.
  event.magnification = 0.25;
  classic_->ViewMagnify(view, event);
  // The window point (200, 100) lies at 600 - 100 = 500 in the flipped view.
  EXPECT_EQ(delegate_.magnify_points, std::vector<Point>{(Point{200, 500})});
  EXPECT_EQ(delegate_.magnifications, std::vector<float>{0.25f});
}

TEST_F(ControllerConversionTest, ClassicConsumesKeyReleasesAndRightPresses) {
  CAnnoCanvasView& view = Classic();
  bool handled = false;
  classic_->ViewKeyDown(view, Pointer(EventType::kKeyDown, {}), &handled);
  EXPECT_EQ(classic_->ViewKeyUp(view, Pointer(EventType::kKeyUp, {}), &handled), 0);
  EXPECT_TRUE(handled);
  classic_->ViewFlagsChanged(view, Pointer(EventType::kFlagsChanged, {}));
  // The press gives 0x100 and the modifier change 0x600. The key release between them leaves no
  // code, though it returned 0 and handled is true.
  EXPECT_EQ(delegate_.key_codes, (std::vector<uint32_t>{0x100, 0x600}));

  classic_->ViewRightMouseDown(view, Pointer(EventType::kRightMouseDown, {10, 10}));
  classic_->ViewRightMouseDragged(view, Pointer(EventType::kRightMouseDragged, {20, 20}));
  classic_->ViewRightMouseUp(view, Pointer(EventType::kRightMouseUp, {20, 20}));
  // The press and the drag of the right button are swallowed; only the release comes through.
  EXPECT_EQ(delegate_.MouseCodes(), (std::vector<uint32_t>{0x205}));
}

TEST_F(ControllerConversionTest, WhiteboardTakesBothButtonsAndKeyReleases) {
  CAnnoCanvasView& view = Whiteboard();
  whiteboard_->ViewRightMouseDown(view, Pointer(EventType::kRightMouseDown, {10, 10}, 1));
  whiteboard_->ViewRightMouseDragged(view, Pointer(EventType::kRightMouseDragged, {12, 10}));
  whiteboard_->ViewRightMouseUp(view, Pointer(EventType::kRightMouseUp, {12, 10}));
  // Click count 2 at 2 points from the first press at (10, 10) gives the double click code 0x206.
  // The next press has the same count but is 20 points away, so it is a plain 0x204: the distance
  // rule holds for the right button too.
  whiteboard_->ViewRightMouseDown(view, Pointer(EventType::kRightMouseDown, {12, 10}, 2));
  whiteboard_->ViewRightMouseDown(view, Pointer(EventType::kRightMouseDown, {30, 10}, 2));
  EXPECT_EQ(delegate_.MouseCodes(),
            (std::vector<uint32_t>{0x204, 0x200, 0x20, 0x205, 0x206, 0x204}));

  bool handled = false;
  // The whiteboard passes the key release on as 0x101, and with this setting the delegate claims
  // it, which is what turns handled true.
  delegate_.handles = true;
  whiteboard_->ViewKeyUp(view, Pointer(EventType::kKeyUp, {}), &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(delegate_.key_codes, (std::vector<uint32_t>{0x101}));
}

TEST_F(ControllerConversionTest, WhiteboardCommandRightPressStartsPanning) {
  CAnnoCanvasView& view = Whiteboard();
  whiteboard_->ViewRightMouseDown(
      view, Pointer(EventType::kRightMouseDown, {10, 10}, 1, kEventModifierFlagCommand));
  EXPECT_TRUE(whiteboard_->is_panning());
  EXPECT_TRUE(delegate_.mice.empty());
  // A plain move without a modifier continues the pan, since the state was set by the press: from
  // x 10 to 14 gives the scroll (4, 0).
  whiteboard_->ViewMouseMoved(view, Pointer(EventType::kMouseMoved, {14, 10}));
  EXPECT_EQ(delegate_.scrolls, std::vector<Point>{(Point{4, 0})});
}

TEST_F(ControllerConversionTest, WithoutDelegateInputFails) {
  CAnnoCanvasView& view = Classic();
  // Taken away only after Classic(), which sets the delegate. The canvas stays, so the result 1
  // comes from the missing delegate alone.
  classic_->set_delegate(nullptr);
  bool handled = false;
  EXPECT_EQ(classic_->ViewMouseDown(view, Pointer(EventType::kLeftMouseDown, {1, 1}), &handled),
            1);
  EXPECT_EQ(classic_->ViewMouseMoved(view, Pointer(EventType::kMouseMoved, {1, 1})), 1);
  EXPECT_EQ(classic_->ViewMouseUp(view, Pointer(EventType::kLeftMouseUp, {1, 1})), 1);
  EXPECT_EQ(classic_->ViewScrollWheel(view, Wheel(0, 1, 0)), 1);
  EXPECT_EQ(classic_->ViewKeyDown(view, Pointer(EventType::kKeyDown, {}), &handled), 1);
  // A Control press is dropped before the delegate is looked at.
  EXPECT_EQ(classic_->ViewMouseDown(
                view, Pointer(EventType::kLeftMouseDown, {1, 1}, 1, kEventModifierFlagControl),
                &handled),
            0);
}

}  // namespace
