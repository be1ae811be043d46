// Routing of injected input: which window and view a pointer event reaches (levels, windows that
// ignore the pointer, nested and flipped views), the pressed view keeping drags and the release,
// the first click on a window that becomes key, keys to the first responder, scroll and magnify
// under the pointer, the responder chain, the pointer state and refused input.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/test/port_test.h"
#include "port/ui/event.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;
using port::ui::kInputDelivered;
using port::ui::kInputRefused;
using port::ui::kInputUnclaimed;
using port::ui::MouseButton;
using port::ui::Window;

// Neither value traps in arithmetic, and NaN compares false with any bound, so a range test alone
// cannot be relied on to reject it. The refusal cases below use both to check that the injector
// looks for finite numbers itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class EventRoutingTest : public port::test::PortTest {
 protected:
  // The views a test makes write into this one log, so its entries show the order of arrival
  // across views, and its size counts traffic to wrong views too. As a base-class member it
  // outlives the windows and views that derived fixtures hold.
  EventLog log_;
};

// Sends the press alone and hands back the injector's result. The left button stays down
// afterwards unless the test injects the release itself, which matters to anything that reads the
// pressed buttons or sends a drag.
int press_left(Point p, int clicks = 1, uint64_t flags = 0) {
  return port::ui::inject_mouse_down(MouseButton::kLeft, p, clicks, flags);
}

// ---- Which window ------------------------------------------------------------------------------

struct WindowPick {
  // Also serves as the test name suffix through the generator lambda, so it must be unique among
  // the rows and hold only letters, digits and underscores.
  const char* name;
  Point screen_point;
  // Used as the index into the test's array of windows, so this numbering and the order of that
  // array must change together. A negative value takes the early return and is not used as an
  // index.
  int expected_window;  // 0 lower, 1 upper, -1 none
  // Measured from the lower left corner of the expected window: screen point minus window origin.
  // Rows that expect no window leave it at its default, and it is not read for them.
  Point expected_location;
};

class WindowPickTest : public EventRoutingTest, public ::testing::WithParamInterface<WindowPick> {};

// The upper window floats (level 3) although the lower one came front later.
TEST_P(WindowPickTest, PressGoesToTheFrontmostWindowByLevelThenOrder) {
  const WindowPick c = GetParam();
  // The floating window is made first on purpose. If order alone decided, the later lower window
  // would win the overlap and (200, 200) would arrive as (100, 100) in it instead of (50, 50) in
  // the upper one.
  RecordingWindow upper = make_recording_window({150, 150, 200, 200}, log_,
                                                port::ui::kFloatingWindowLevel);
  RecordingWindow lower = make_recording_window({100, 100, 200, 200}, log_);
  const RecordingWindow* windows[] = {&lower, &upper};

  const int result = press_left(c.screen_point);

  // A press over no window has to be unclaimed and also leave no trace in the log, since a result
  // code alone would not show a view that was called by mistake.
  if (c.expected_window < 0) {
    EXPECT_EQ(result, kInputUnclaimed);
    EXPECT_TRUE(log_.entries().empty());
    return;
  }
  EXPECT_EQ(result, kInputDelivered);
  const RecordingWindow& expected = *windows[c.expected_window];
  // Exactly one entry means that the press did not also reach the other window in the overlap. The
  // assertion is fatal because front() on an empty log would be undefined.
  ASSERT_EQ(log_.entries().size(), 1u);
  const Received& got = log_.entries().front();
  EXPECT_EQ(got.view, expected.content.get());
  EXPECT_EQ(got.event.type, EventType::kLeftMouseDown);
  EXPECT_EQ(got.event.window_number, expected.window->window_number());
  EXPECT_EQ(got.event.location_in_window, c.expected_location);
  EXPECT_EQ(got.event.click_count, 1);
}

// The upper window covers x and y 150..350, the lower one 100..300. So (340, 330) misses the lower
// window and becomes (340 - 150, 330 - 150) = (190, 180) in the upper one. For the edges, y 350
// still belongs to the upper window and gives a local y of 200, while y 100 is already outside the
// lower one.
INSTANTIATE_TEST_SUITE_P(
    Points, WindowPickTest,
    ::testing::Values(WindowPick{"overlap", {200, 200}, 1, {50, 50}},
                      WindowPick{"lower_only", {120, 130}, 0, {20, 30}},
                      WindowPick{"upper_only", {340, 330}, 1, {190, 180}},
                      WindowPick{"desktop", {50, 50}, -1, {}},
                      // The top edge of a window is the pointer's, the bottom edge is not.
                      WindowPick{"upper_top_edge", {340, 350}, 1, {190, 200}},
                      WindowPick{"lower_bottom_edge", {120, 100}, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventRoutingTest, WindowThatIgnoresThePointerLetsPressesThroughToTheOneBelow) {
  RecordingWindow below = make_recording_window({0, 0, 300, 300}, log_);
  // Both frames are equal and this window has the higher level, so it would take the press by
  // level. The ignore flag is then the one thing that can send it to the window below.
  RecordingWindow above = make_recording_window({0, 0, 300, 300}, log_, 96);
  above.window->set_ignores_mouse_events(true);

  EXPECT_EQ(press_left({10, 10}), kInputDelivered);
  EXPECT_EQ(log_.types_for(below.content.get()), std::vector{EventType::kLeftMouseDown});
  EXPECT_TRUE(log_.types_for(above.content.get()).empty());

  above.window->set_ignores_mouse_events(false);
  log_.clear();
  // Ends the press still held by the view below before a new one starts. That view logs the
  // release as well, since a pressed view keeps its release, so the log is cleared again before
  // the second press is judged.
  port::ui::inject_mouse_up(MouseButton::kLeft, {10, 10}, 1);
  log_.clear();
  EXPECT_EQ(press_left({10, 10}), kInputDelivered);
  EXPECT_EQ(log_.types_for(above.content.get()), std::vector{EventType::kLeftMouseDown});
}

TEST_F(EventRoutingTest, HiddenAndMiniaturizedWindowsTakeNoInput) {
  RecordingWindow only = make_recording_window({0, 0, 100, 100}, log_);
  only.window->order_out();
  EXPECT_EQ(press_left({10, 10}), kInputUnclaimed);
  // The window is shown again before it is miniaturized, so that the second unclaimed press is
  // caused by miniaturizing and not by the earlier order_out.
  only.window->order_front();
  only.window->miniaturize();
  EXPECT_EQ(press_left({10, 10}), kInputUnclaimed);
  EXPECT_TRUE(log_.entries().empty());
}

// ---- Which view --------------------------------------------------------------------------------

// Window at the screen origin, 400 x 300. The content holds a flipped panel at (50, 50, 200, 150)
// (window y 50..200); the panel holds a button at (10, 20, 40, 30) measured from the panel's top,
// so the button covers window x 60..100 and y 150..180.
class NestedViewsTest : public EventRoutingTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, before any window is made. A fatal assertion further down in
    // SetUp makes the test body be skipped, so the tests can use the three members without
    // checking them.
    EventRoutingTest::SetUp();
    made_ = make_recording_window({0, 0, 400, 300}, log_);
    panel_ = RecordingView::make({50, 50, 200, 150}, log_);
    panel_->set_flipped(true);
    button_ = RecordingView::make({10, 20, 40, 30}, log_);
    ASSERT_TRUE(made_.content->add_subview(panel_));
    ASSERT_TRUE(panel_->add_subview(button_));
  }

  // Clicks at a window point and returns the view that took the press, or null when nobody did.
  // Clearing first makes the front entry the press of this call, and the release keeps one probe
  // from holding the button into the next. Both entries stay in the log for the caller to read.
  const port::ui::View* view_pressed_at(Point p) {
    log_.clear();
    port::ui::inject_mouse_down(MouseButton::kLeft, p, 1);
    port::ui::inject_mouse_up(MouseButton::kLeft, p, 1);
    return log_.entries().empty() ? nullptr : log_.entries().front().view;
  }

  RecordingWindow made_;
  std::shared_ptr<RecordingView> panel_;
  std::shared_ptr<RecordingView> button_;
};

TEST_F(NestedViewsTest, DeepestViewUnderThePointerIsChosenThroughAFlippedPanel) {
  // In the panel this point is x 70 - 50 = 20 and, measured from the top, y 200 - 160 = 40, inside
  // the button's 10..50 by 20..50. A search that ignored the flip would compute y 160 - 50 = 110,
  // miss the button and return the panel. The next two points give panel y 10 and 60, just outside
  // the button on either side.
  EXPECT_EQ(view_pressed_at({70, 160}), button_.get());
  EXPECT_EQ(view_pressed_at({70, 190}), panel_.get());   // in the panel, above the button
  EXPECT_EQ(view_pressed_at({70, 140}), panel_.get());   // in the panel, below the button
  EXPECT_EQ(view_pressed_at({300, 250}), made_.content.get());
}

TEST_F(NestedViewsTest, TheButtonSeesThePressInItsOwnCoordinates) {
  // Called for the log it leaves behind, not for its result. The front entry is the press, because
  // the helper clears the log before it and injects the release after it.
  view_pressed_at({70, 160});
  const Event& press = log_.entries().front().event;
  EXPECT_EQ(press.location_in_window, (Point{70, 160}));
  // The button is not flipped: 10 points right of its left edge, 10 above its bottom (y 150).
  EXPECT_EQ(button_->convert_point_from_view(press.location_in_window, nullptr), (Point{10, 10}));
  // The flipped panel measures from its top (window y 200).
  EXPECT_EQ(panel_->convert_point_from_view(press.location_in_window, nullptr), (Point{20, 40}));
}

TEST_F(NestedViewsTest, HiddenViewsAreSkippedAndTheirSuperviewTakesThePress) {
  // The button is hidden first and stays hidden when the panel follows, so the press climbs one
  // level at a time: button, then panel, then content view.
  button_->set_hidden(true);
  EXPECT_EQ(view_pressed_at({70, 160}), panel_.get());
  panel_->set_hidden(true);
  EXPECT_EQ(view_pressed_at({70, 160}), made_.content.get());
}

TEST_F(NestedViewsTest, LaterSubviewsLieInFrontOfEarlierOnes) {
  // The press lands at panel point (20, 40), which lies inside both this view and the button.
  // Nothing but the order of adding separates the two, so the later one has to win.
  auto cover = RecordingView::make({0, 0, 100, 100}, log_);
  ASSERT_TRUE(panel_->add_subview(cover));  // covers the button, panel y 0..100 from its top
  EXPECT_EQ(view_pressed_at({70, 160}), cover.get());
}

// ---- The pressed view --------------------------------------------------------------------------

TEST_F(EventRoutingTest, PressedViewKeepsTheDragsAndTheReleaseOutsideItsWindow) {
  RecordingWindow source = make_recording_window({100, 100, 200, 200}, log_);
  // Covers x 350..650 and y 0..300, so the drag to (400, 50) and the release at (500, 20) both
  // fall on this window. Routing by position would hand them to its view.
  RecordingWindow elsewhere = make_recording_window({350, 0, 300, 300}, log_);

  EXPECT_EQ(press_left({150, 150}), kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_drag(MouseButton::kLeft, {400, 50}), kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_up(MouseButton::kLeft, {500, 20}, 1), kInputDelivered);

  EXPECT_TRUE(log_.types_for(elsewhere.content.get()).empty());
  // Fatal, since the lines below index entries 1 and 2. It also shows that press, drag and release
  // were each logged once.
  ASSERT_EQ(log_.entries().size(), 3u);
  const std::vector<Received>& got = log_.entries();
  EXPECT_EQ(got[1].event.type, EventType::kLeftMouseDragged);
  EXPECT_EQ(got[1].event.window_number, source.window->window_number());
  // Coordinates stay relative to the window that was pressed and may leave its bounds or turn
  // negative: (400 - 100, 50 - 100) = (300, -50). The release gives (500 - 100, 20 - 100) = (400,
  // -80) in the same way.
  EXPECT_EQ(got[1].event.location_in_window, (Point{300, -50}));
  EXPECT_EQ(got[2].event.type, EventType::kLeftMouseUp);
  EXPECT_EQ(got[2].event.location_in_window, (Point{400, -80}));
  for (const Received& r : got) EXPECT_EQ(r.view, source.content.get());
}

// One row ties a button to its own three event types and its number, so an event sent through
// another button's responder method shows up as a wrong type in the log.
struct ButtonCase {
  const char* name;
  MouseButton button;
  EventType down;
  EventType dragged;
  EventType up;
  int button_number;
};

class ButtonRoutingTest : public EventRoutingTest,
                          public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonRoutingTest, EachButtonReachesItsOwnResponderMethods) {
  const ButtonCase c = GetParam();
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  port::ui::inject_mouse_down(c.button, {10, 10}, 1);
  port::ui::inject_mouse_drag(c.button, {20, 20});
  port::ui::inject_mouse_up(c.button, {30, 30}, 1);
  // Comparing the whole list checks order and count together: a missing, repeated or swapped event
  // fails as surely as a wrong type.
  EXPECT_EQ(log_.types_for(made.content.get()), (std::vector{c.down, c.dragged, c.up}));
  for (const Received& r : log_.entries()) EXPECT_EQ(r.event.button_number, c.button_number);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonRoutingTest,
    ::testing::Values(ButtonCase{"left", MouseButton::kLeft, EventType::kLeftMouseDown,
                                 EventType::kLeftMouseDragged, EventType::kLeftMouseUp, 0},
                      ButtonCase{"right", MouseButton::kRight, EventType::kRightMouseDown,
                                 EventType::kRightMouseDragged, EventType::kRightMouseUp, 1},
                      ButtonCase{"other", MouseButton::kOther, EventType::kOtherMouseDown,
                                 EventType::kOtherMouseDragged, EventType::kOtherMouseUp, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventRoutingTest, DragsOfAPressedViewThatWentAwayReachNobody) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  auto child = RecordingView::make({0, 0, 50, 50}, log_);
  ASSERT_TRUE(made.content->add_subview(child));
  press_left({10, 10});
  // Taking the child out of its superview and then dropping the test's own reference leaves
  // nothing in this test that keeps the view alive, while the button is still held down.
  child->remove_from_superview();
  child.reset();
  log_.clear();
  // Unclaimed, not refused: the left button still counts as pressed, so the drag is valid input
  // that has lost its target. It does not fall back to the content view either, although (20, 20)
  // lies inside it.
  EXPECT_EQ(port::ui::inject_mouse_drag(MouseButton::kLeft, {20, 20}), kInputUnclaimed);
  EXPECT_EQ(port::ui::inject_mouse_up(MouseButton::kLeft, {20, 20}, 1), kInputUnclaimed);
  EXPECT_TRUE(log_.entries().empty());
}

// ---- Touches -----------------------------------------------------------------------------------

int touch(port::ui::TouchKind kind, uint32_t id, Point p) {
  return port::ui::inject_touch(kind, id, p);
}
using port::ui::TouchKind;
using port::ui::TouchPhase;

TEST_F(EventRoutingTest, EachTouchStaysWithTheViewItStartedOn) {
  RecordingWindow left = make_recording_window({100, 100, 200, 200}, log_);
  RecordingWindow right = make_recording_window({350, 100, 200, 200}, log_);

  // Two touches with different ids overlap in time, and their moves and ends are interleaved. A
  // router that remembered just one target view for all touches would send some of these events to
  // the wrong window.
  EXPECT_EQ(touch(TouchKind::kDown, 7, {150, 150}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kDown, 9, {400, 120}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kMove, 7, {420, 130}), kInputDelivered);  // over the other window
  EXPECT_EQ(touch(TouchKind::kMove, 9, {410, 125}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kUp, 9, {410, 125}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kUp, 7, {600, 20}), kInputDelivered);  // outside every window

  // What one log entry should hold. The location is relative to the window the touch began in, not
  // the one it is over at the moment.
  struct Seen {
    const port::ui::View* view;
    TouchPhase phase;
    uint32_t id;
    Point location;
  };
  // Touch 7 moves to (420, 130), over the right window, yet is reported as (420 - 100, 130 - 100)
  // = (320, 30) in the left one. It ends at (600, 20) as (500, -80). Touch 9 at (410, 125) gives
  // (410 - 350, 125 - 100) = (60, 25).
  const std::vector<Seen> expected{
      {left.content.get(), TouchPhase::kBegan, 7, {50, 50}},
      {right.content.get(), TouchPhase::kBegan, 9, {50, 20}},
      {left.content.get(), TouchPhase::kMoved, 7, {320, 30}},
      {right.content.get(), TouchPhase::kMoved, 9, {60, 25}},
      {right.content.get(), TouchPhase::kEnded, 9, {60, 25}},
      {left.content.get(), TouchPhase::kEnded, 7, {500, -80}},
  };
  // Fatal on a mismatch, because the loop reads the log at each expected index and would run past
  // its end if events were missing.
  ASSERT_EQ(log_.entries().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Received& got = log_.entries()[i];
    // Adds the index to the message of a failed check, which would otherwise not tell which of the
    // six entries was wrong.
    SCOPED_TRACE(i);
    EXPECT_EQ(got.view, expected[i].view);
    EXPECT_EQ(got.event.type, EventType::kDirectTouch);
    EXPECT_EQ(got.event.touch_phase, expected[i].phase);
    EXPECT_EQ(got.event.touch_id, expected[i].id);
    EXPECT_EQ(got.event.location_in_window, expected[i].location);
  }
  EXPECT_EQ(port::ui::touches_down(), 0u);
  // Touches leave the pointer, the buttons and the key window alone.
  EXPECT_EQ(port::ui::mouse_location(), (Point{0, 0}));
  // The pointer checks hold only because no mouse event was injected in this test; a touch treated
  // as a left press would set a button here.
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 0u);
  EXPECT_EQ(Window::key_window(), nullptr);
}

TEST_F(EventRoutingTest, TouchesThatDoNotFollowOnAreRefusedAndChangeNothing) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  EXPECT_EQ(touch(TouchKind::kMove, 1, {10, 10}), kInputRefused);  // never started
  EXPECT_EQ(touch(TouchKind::kUp, 1, {10, 10}), kInputRefused);
  EXPECT_EQ(touch(TouchKind::kDown, 1, {kNaN, 10}), kInputRefused);
  EXPECT_EQ(touch(static_cast<TouchKind>(3), 1, {10, 10}), kInputRefused);
  EXPECT_TRUE(log_.entries().empty());

  // Reuses the id of the refused calls above. Had the touch with the NaN coordinate been recorded
  // before it was refused, this one would count as already down and be refused too.
  ASSERT_EQ(touch(TouchKind::kDown, 1, {10, 10}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kDown, 1, {20, 20}), kInputRefused);  // already down
  EXPECT_EQ(touch(TouchKind::kMove, 1, {10, kInfinity}), kInputRefused);
  // The one entry is the accepted touch down; neither the duplicate nor the infinite move reached
  // the view. The refused move does not end the touch either, so its release is still delivered.
  EXPECT_EQ(log_.entries().size(), 1u);
  ASSERT_EQ(touch(TouchKind::kUp, 1, {10, 10}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kUp, 1, {10, 10}), kInputRefused);  // already ended
}

TEST_F(EventRoutingTest, TouchesDownAreBoundedAndEndingOneMakesRoom) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  // Serves as the next touch id and as the count of accepted touches. Ids 0 to 19 are delivered,
  // the touch with id 20 is not, and the loop stops there with id at 20.
  uint32_t id = 0;
  while (touch(TouchKind::kDown, id, {10, 10}) == kInputDelivered) ++id;
  EXPECT_EQ(id, 20u);
  EXPECT_EQ(port::ui::touches_down(), 20u);
  // Ending a touch from the middle of the range frees room for one more. The new id 100 is far
  // above the bound of 20, so the limit is on how many touches are down, not on the value of an
  // id.
  ASSERT_EQ(touch(TouchKind::kUp, 3, {10, 10}), kInputDelivered);
  EXPECT_EQ(touch(TouchKind::kDown, 100, {10, 10}), kInputDelivered);
}

TEST_F(EventRoutingTest, TouchesOfAViewThatWentAwayOrOfNoViewReachNobody) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  auto child = RecordingView::make({0, 0, 50, 50}, log_);
  ASSERT_TRUE(made.content->add_subview(child));
  ASSERT_EQ(touch(TouchKind::kDown, 1, {10, 10}), kInputDelivered);
  // A touch that starts over no window is unclaimed but still remembered as down. That is why its
  // later move is unclaimed as well, and not refused like the move of a touch that never started.
  EXPECT_EQ(touch(TouchKind::kDown, 2, {500, 500}), kInputUnclaimed);  // over no window
  child->remove_from_superview();
  child.reset();
  log_.clear();
  EXPECT_EQ(touch(TouchKind::kMove, 1, {20, 20}), kInputUnclaimed);
  EXPECT_EQ(touch(TouchKind::kUp, 1, {20, 20}), kInputUnclaimed);
  // The point (20, 20) is now over the content view, which still gets nothing: the target is
  // settled when the touch begins and is not looked up again.
  EXPECT_EQ(touch(TouchKind::kMove, 2, {20, 20}), kInputUnclaimed);  // still its own touch
  EXPECT_EQ(touch(TouchKind::kUp, 2, {20, 20}), kInputUnclaimed);
  EXPECT_TRUE(log_.entries().empty());
  // Touches without a view have to be released like the others, or they would go on taking up room
  // under the limit.
  EXPECT_EQ(port::ui::touches_down(), 0u);
}

TEST_F(EventRoutingTest, ClickCountsAndModifiersComeFromTheInjector) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  constexpr uint64_t kCommand = port::ui::kEventModifierFlagCommand;
  // This is the first press of the test, yet it carries a click count of 2. The count is passed
  // through as given and not worked out from earlier presses.
  press_left({10, 10}, 2, kCommand);
  port::ui::inject_mouse_up(MouseButton::kLeft, {10, 10}, 2, kCommand);
  ASSERT_EQ(log_.entries().size(), 2u);
  for (const Received& r : log_.entries()) {
    EXPECT_EQ(r.event.click_count, 2);
    EXPECT_EQ(r.event.modifier_flags, kCommand);
  }
}

TEST_F(EventRoutingTest, EventsCarryThePortClocksTimeInSeconds) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  // Read before the clock is stepped, so the expected time is start plus 1500 ms. Dividing by
  // 1000.0 keeps the fraction: the step adds 1.5 seconds, where whole-number division would add 1.
  // An exact match needs a clock that does not advance by itself between the step and the press.
  const int64_t start_ms = port::rt::clock().now_ms();
  clock().step(1500);
  press_left({10, 10});
  ASSERT_EQ(log_.entries().size(), 1u);
  EXPECT_DOUBLE_EQ(log_.entries().front().event.timestamp,
                   static_cast<double>(start_ms + 1500) / 1000.0);
}

// ---- Key windows and the first click -----------------------------------------------------------

TEST_F(EventRoutingTest, FirstPressOnATitledWindowMakesItKeyAndIsSwallowed) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  // The titled style is what lets a press make the window key. The borderless window further down
  // is pressed in the same way and does not become key.
  made.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  ASSERT_FALSE(made.window->is_key_window());

  EXPECT_EQ(press_left({10, 10}), kInputUnclaimed);
  // The swallowed press left no pressed view behind, so its release has no one to go to, even
  // though the window has become key in the meantime.
  EXPECT_EQ(port::ui::inject_mouse_up(MouseButton::kLeft, {10, 10}, 1), kInputUnclaimed);
  EXPECT_TRUE(made.window->is_key_window());
  EXPECT_TRUE(log_.entries().empty());

  // The same point, but now the window is already key, so the press is an ordinary one and reaches
  // the view.
  EXPECT_EQ(press_left({10, 10}), kInputDelivered);
  EXPECT_EQ(log_.types_for(made.content.get()), std::vector{EventType::kLeftMouseDown});
}

TEST_F(EventRoutingTest, ViewThatAcceptsTheFirstMouseGetsTheActivatingPress) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  made.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  // The one difference from the test above. The window still becomes key, but the view gets the
  // press that did it instead of losing it.
  made.content->takes_first_mouse = true;
  EXPECT_EQ(press_left({10, 10}), kInputDelivered);
  EXPECT_TRUE(made.window->is_key_window());
  EXPECT_EQ(log_.types_for(made.content.get()), std::vector{EventType::kLeftMouseDown});
}

TEST_F(EventRoutingTest, PressOnABorderlessWindowReachesTheViewWithoutMakingItKey) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  EXPECT_EQ(press_left({10, 10}), kInputDelivered);
  EXPECT_FALSE(made.window->is_key_window());
}

TEST_F(EventRoutingTest, LeftPressMakesAViewThatAcceptsItTheFirstResponder) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  auto field = RecordingView::make({0, 0, 50, 50}, log_);
  field->takes_first_responder = true;
  ASSERT_TRUE(made.content->add_subview(field));
  // The right press comes first, while no first responder is set. After a left press the field
  // would already hold that role and this check would prove nothing.
  port::ui::inject_mouse_down(MouseButton::kRight, {10, 10}, 1);
  EXPECT_EQ(made.window->first_responder(), nullptr);  // only the left button does it
  press_left({10, 10});
  EXPECT_EQ(made.window->first_responder(), field.get());
  // The point lies outside the field's 50 by 50 square, so the content view takes the press. A
  // view that declines the role does not clear the one that has it.
  press_left({80, 80});  // the content view does not accept: the first responder stays
  EXPECT_EQ(made.window->first_responder(), field.get());
}

// ---- Keys --------------------------------------------------------------------------------------

class KeyRoutingTest : public EventRoutingTest {
 protected:
  // Sets up two titled windows side by side, at x 0 and x 200, each with its own field as first
  // responder and neither made key. With the two alike, a test picks the receiver of keys by
  // choosing the key window alone.
  void SetUp() override {
    EventRoutingTest::SetUp();
    for (int i = 0; i < 2; ++i) {
      windows_[i] = make_recording_window({i * 200.0, 0, 100, 100}, log_);
      windows_[i].window->set_style_mask(port::ui::kWindowStyleMaskTitled);
      fields_[i] = RecordingView::make({0, 0, 50, 50}, log_);
      fields_[i]->takes_first_responder = true;
      ASSERT_TRUE(windows_[i].content->add_subview(fields_[i]));
      ASSERT_TRUE(windows_[i].window->make_first_responder(fields_[i].get()));
    }
  }
  RecordingWindow windows_[2];
  std::shared_ptr<RecordingView> fields_[2];
};

TEST_F(KeyRoutingTest, KeysGoToTheKeyWindowsFirstResponderWithTheirFields) {
  ASSERT_TRUE(windows_[1].window->make_key_window());
  // Places the pointer before any key is sent, as key events carry its position. In the second
  // window, whose origin is (200, 0), the screen point (230, 40) becomes (30, 40).
  port::ui::inject_mouse_move({230, 40});
  constexpr uint64_t kShift = port::ui::kEventModifierFlagShift;
  EXPECT_EQ(port::ui::inject_key(true, 0, "A", kShift), kInputDelivered);
  EXPECT_EQ(port::ui::inject_key(true, 0, "A", kShift, /*is_repeat=*/true), kInputDelivered);
  EXPECT_EQ(port::ui::inject_key(false, 0, "A", kShift), kInputDelivered);

  ASSERT_EQ(log_.entries().size(), 3u);
  for (const Received& r : log_.entries()) {
    EXPECT_EQ(r.view, fields_[1].get());
    EXPECT_EQ(r.event.key_code, 0);
    EXPECT_EQ(r.event.characters, "A");
    EXPECT_EQ(r.event.modifier_flags, kShift);
    EXPECT_EQ(r.event.window_number, windows_[1].window->window_number());
    EXPECT_EQ(r.event.location_in_window, (Point{30, 40}));  // the pointer, in the key window
  }
  EXPECT_EQ(log_.entries()[0].event.type, EventType::kKeyDown);
  EXPECT_FALSE(log_.entries()[0].event.is_a_repeat);
  EXPECT_TRUE(log_.entries()[1].event.is_a_repeat);
  EXPECT_EQ(log_.entries()[2].event.type, EventType::kKeyUp);
}

TEST_F(KeyRoutingTest, FlagChangesFollowTheKeys) {
  ASSERT_TRUE(windows_[0].window->make_key_window());
  constexpr uint64_t kControl = port::ui::kEventModifierFlagControl;
  EXPECT_EQ(port::ui::inject_flags_changed(kControl, 59), kInputDelivered);
  ASSERT_EQ(log_.entries().size(), 1u);
  EXPECT_EQ(log_.entries()[0].view, fields_[0].get());
  EXPECT_EQ(log_.entries()[0].event.type, EventType::kFlagsChanged);
  EXPECT_EQ(log_.entries()[0].event.modifier_flags, kControl);
  // The flags are kept as state that can be queried after the event, besides being carried by the
  // event itself.
  EXPECT_EQ(port::ui::current_modifier_flags(), kControl);
}

TEST_F(KeyRoutingTest, KeysAreDroppedWithoutAKeyWindowOrAFirstResponderView) {
  // Both windows already have a field as first responder here, so the lack of a key window is the
  // one reason the key is dropped. The next steps supply the key window and take away the
  // responder view instead.
  EXPECT_EQ(port::ui::inject_key(true, 0, "a"), kInputUnclaimed);
  ASSERT_TRUE(windows_[0].window->make_key_window());
  ASSERT_TRUE(windows_[0].window->make_first_responder(nullptr));  // the window itself
  EXPECT_EQ(port::ui::inject_key(true, 0, "a"), kInputUnclaimed);
  EXPECT_EQ(port::ui::inject_flags_changed(0), kInputUnclaimed);
  EXPECT_TRUE(log_.entries().empty());
}

// ---- Scroll and magnify ------------------------------------------------------------------------

TEST_F(EventRoutingTest, ScrollAndMagnifyGoToTheViewUnderThePointerKeyOrNot) {
  RecordingWindow key = make_recording_window({0, 0, 100, 100}, log_);
  key.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  ASSERT_TRUE(key.window->make_key_window());
  // Lies apart from the key window and is never made key, so an event routed like a key would go
  // to the wrong view. The position of the pointer has to decide.
  RecordingWindow under = make_recording_window({200, 0, 100, 100}, log_);

  EXPECT_EQ(port::ui::inject_scroll({250, 50}, 1.5, -3, /*precise=*/true), kInputDelivered);
  EXPECT_EQ(port::ui::inject_scroll({260, 60}, 0, 1, /*precise=*/false), kInputDelivered);
  EXPECT_EQ(port::ui::inject_magnify({270, 70}, 0.25), kInputDelivered);

  ASSERT_EQ(log_.entries().size(), 3u);
  for (const Received& r : log_.entries()) EXPECT_EQ(r.view, under.content.get());
  const Event& precise = log_.entries()[0].event;
  EXPECT_EQ(precise.type, EventType::kScrollWheel);
  // Exact comparison works because 1.5, -3 and the magnification 0.25 have exact binary values and
  // are passed on without arithmetic.
  EXPECT_EQ(precise.scrolling_delta_x, 1.5);
  EXPECT_EQ(precise.scrolling_delta_y, -3);
  EXPECT_TRUE(precise.has_precise_scrolling_deltas);
  EXPECT_EQ(precise.subtype, port::ui::kEventSubtypeTabletPoint);
  EXPECT_EQ(precise.location_in_window, (Point{50, 50}));
  const Event& notched = log_.entries()[1].event;
  EXPECT_FALSE(notched.has_precise_scrolling_deltas);
  EXPECT_EQ(notched.subtype, 0);
  EXPECT_EQ(log_.entries()[2].event.type, EventType::kMagnify);
  EXPECT_EQ(log_.entries()[2].event.magnification, 0.25);
  // Scroll and magnify also move the tracked pointer: no move was injected, yet the location is
  // the point of the last event.
  EXPECT_EQ(port::ui::mouse_location(), (Point{270, 70}));
}

// ---- The responder chain -----------------------------------------------------------------------

TEST_F(EventRoutingTest, InheritedResponderMethodsPassTheEventToTheSuperview) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  auto child = RecordingView::make({0, 0, 50, 50}, log_);
  ASSERT_TRUE(made.content->add_subview(child));

  // The button stays down after this press, which the drag further down needs. The child handles
  // the event itself, so its superview must see nothing.
  press_left({10, 10}, 2);
  EXPECT_EQ(log_.types_for(child.get()), std::vector{EventType::kLeftMouseDown});
  EXPECT_TRUE(log_.types_for(made.content.get()).empty());

  // Switched on in the middle of the press. The drag still goes to the child as the pressed view,
  // which logs it before handing it up, so the child's entry comes first.
  child->pass_up = true;
  made.content->pass_up = true;  // the top view: what it passes on is dropped
  log_.clear();
  port::ui::inject_mouse_drag(MouseButton::kLeft, {12, 12});
  ASSERT_EQ(log_.entries().size(), 2u);
  EXPECT_EQ(log_.entries()[0].view, child.get());
  EXPECT_EQ(log_.entries()[1].view, made.content.get());
  EXPECT_EQ(log_.entries()[1].event.type, EventType::kLeftMouseDragged);
  // The location is in window coordinates, so it stays the same as the event climbs from view to
  // view and each view converts it for itself.
  EXPECT_EQ(log_.entries()[1].event.location_in_window, (Point{12, 12}));
}

// ---- The pointer state -------------------------------------------------------------------------

TEST_F(EventRoutingTest, ServerTracksThePointerLocationAndThePressedButtons) {
  EXPECT_EQ(port::ui::mouse_location(), (Point{0, 0}));
  // No window exists in this test, so nothing takes the move, but the location is updated all the
  // same. Unclaimed input still changes the pointer state; refused input does not.
  EXPECT_EQ(port::ui::inject_mouse_move({10.5, 20.25}), kInputUnclaimed);
  EXPECT_EQ(port::ui::mouse_location(), (Point{10.5, 20.25}));
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 0u);

  press_left({11, 21});
  port::ui::inject_mouse_down(MouseButton::kRight, {12, 22}, 1);
  // One bit per button: left is 1 and right is 2, so both together give 3. Releasing the left one
  // clears its bit alone and leaves 2.
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 3u);
  port::ui::inject_mouse_drag(MouseButton::kLeft, {13, 23});
  EXPECT_EQ(port::ui::mouse_location(), (Point{13, 23}));
  port::ui::inject_mouse_up(MouseButton::kLeft, {14, 24}, 1);
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 2u);
  port::ui::inject_mouse_up(MouseButton::kRight, {15, 25}, 1);
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 0u);
  EXPECT_EQ(port::ui::mouse_location(), (Point{15, 25}));
}

TEST_F(EventRoutingTest, FirstResponderOfTheKeyWindowGetsMovesWhenTheWindowAsksForThem) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  made.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  made.content->takes_first_responder = true;
  // Moves go to the first responder of the key window, so both roles are set up before the first
  // move. The empty log after that move is then down to the window's own setting.
  ASSERT_TRUE(made.window->make_first_responder(made.content.get()));
  ASSERT_TRUE(made.window->make_key_window());

  port::ui::inject_mouse_move({10, 10});
  EXPECT_TRUE(log_.entries().empty());  // the window does not accept mouse-moved events

  made.window->set_accepts_mouse_moved_events(true);
  EXPECT_EQ(port::ui::inject_mouse_move({20, 30}), kInputDelivered);
  port::ui::inject_mouse_move({150, 30});  // outside the window
  // One entry for two moves: x 150 is outside the window's 0..100, so the second move is not
  // passed on although the window still asks for moves.
  ASSERT_EQ(log_.entries().size(), 1u);
  EXPECT_EQ(log_.entries()[0].event.type, EventType::kMouseMoved);
  EXPECT_EQ(log_.entries()[0].event.location_in_window, (Point{20, 30}));
}

// ---- Refused input -----------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  // A plain function pointer, so a row can use only a lambda without captures. The constants at
  // namespace scope can be used without capturing.
  int (*inject)();
};

class RefusedInputTest : public EventRoutingTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedInputTest, IsRefusedAndChangesNoState) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  // Gives the pointer a known place other than the (0, 0) it starts from, so that a refused call
  // which stored its point, or reset the location, would be noticed. The window covers (10, 10),
  // so a press let through by mistake would show in the log.
  port::ui::inject_mouse_move({5, 6});
  log_.clear();
  EXPECT_EQ(GetParam().inject(), kInputRefused);
  EXPECT_EQ(port::ui::mouse_location(), (Point{5, 6}));
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 0u);
  EXPECT_TRUE(log_.entries().empty());
  EXPECT_FALSE(logs().lines().empty());  // the reason was logged
}

// Most rows spoil a single argument. The drag row is different: its arguments are valid, and it is
// refused because the left button is not down at that time.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInputTest,
    ::testing::Values(
        RefusedCase{"move_nan", [] { return port::ui::inject_mouse_move({kNaN, 1}); }},
        RefusedCase{"press_infinite",
                    [] { return port::ui::inject_mouse_down(MouseButton::kLeft, {1, kInfinity}, 1); }},
        RefusedCase{"press_negative_clicks",
                    [] { return port::ui::inject_mouse_down(MouseButton::kLeft, {10, 10}, -1); }},
        RefusedCase{"press_unknown_button",
                    [] { return port::ui::inject_mouse_down(static_cast<MouseButton>(7), {10, 10}, 1); }},
        RefusedCase{"drag_unpressed",
                    [] { return port::ui::inject_mouse_drag(MouseButton::kLeft, {10, 10}); }},
        RefusedCase{"scroll_nan_delta",
                    [] { return port::ui::inject_scroll({10, 10}, kNaN, 0, false); }},
        RefusedCase{"magnify_infinite",
                    [] { return port::ui::inject_magnify({10, 10}, kInfinity); }},
        RefusedCase{"key_bad_utf8",
                    [] { return port::ui::inject_key(true, 0, "\xC3\x28"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventRoutingTest, InputFromAThreadOtherThanTheMainThreadIsRefused) {
  RecordingWindow made = make_recording_window({0, 0, 100, 100}, log_);
  int move = -1;
  int key = -1;
  std::thread other([&] {
    move = port::ui::inject_mouse_move({10, 10});
    key = port::ui::inject_key(true, 0, "a");
  });
  // Joining before the checks makes the thread's writes to both results visible here and keeps the
  // captured locals alive while it runs. The checks themselves stay on the main thread.
  other.join();
  EXPECT_EQ(move, kInputRefused);
  EXPECT_EQ(key, kInputRefused);
  EXPECT_EQ(port::ui::mouse_location(), (Point{0, 0}));
}

}  // namespace
