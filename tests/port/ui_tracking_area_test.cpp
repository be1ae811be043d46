// Tracking areas: entries, exits and moves as the pointer crosses an area, the activity options
// (key window, active application), assume-inside, drags, the visible-rectangle option, windows
// in front, removal, and refused areas.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "port/test/port_test.h"
#include "port/ui/application.h"
#include "port/ui/input_injection.h"
#include "port/ui/tracking_area.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;
using port::ui::MouseButton;
using port::ui::TrackingArea;

constexpr uint64_t kEnterExit = port::ui::kTrackingMouseEnteredAndExited;
constexpr uint64_t kMoved = port::ui::kTrackingMouseMoved;
constexpr uint64_t kAlways = port::ui::kTrackingActiveAlways;
constexpr uint64_t kInKeyWindow = port::ui::kTrackingActiveInKeyWindow;

// A window at (100, 100), 200 x 200, with a subview at (50, 50, 100, 100): the subview covers
// screen x 150..250 and y 150..250.
class TrackingAreaTest : public port::test::PortTest {
 protected:
  // The target joins the content view before any test adds an area, so the areas belong to a view
  // that already has a window. A fatal failure here makes gtest skip the test body, so tests may
  // use made_ and target_ without checking them.
  void SetUp() override {
    PortTest::SetUp();
    made_ = make_recording_window({100, 100, 200, 200}, log_);
    target_ = RecordingView::make({50, 50, 100, 100}, log_);
    ASSERT_TRUE(made_.content->add_subview(target_));
  }

  // The area is given in the target's own coordinates, so its bounds cover screen x 150..250 and y
  // 150..250. The target is both the view that holds the area and the owner that gets the reports.
  // The checks are EXPECT rather than ASSERT because gtest's fatal checks need a function that
  // returns void.
  std::shared_ptr<TrackingArea> track_whole_target(uint64_t options) {
    auto area = TrackingArea::create(target_->bounds(), options, target_.get());
    EXPECT_TRUE(area && target_->add_tracking_area(area));
    return area;
  }

  // Other views write into the same log, so the tests filter by receiver before they compare event
  // lists.
  std::vector<EventType> target_events() const { return log_.types_for(target_.get()); }

  // Declared before the window and the view that were given it, so it is destroyed after them.
  EventLog log_;
  RecordingWindow made_;
  std::shared_ptr<RecordingView> target_;
};

TEST_F(TrackingAreaTest, CrossingTheAreaReportsEntryMovesAndExit) {
  auto area = track_whole_target(kEnterExit | kMoved | kAlways);
  port::ui::inject_mouse_move({120, 120});  // in the window, outside the area
  EXPECT_TRUE(target_events().empty());
  port::ui::inject_mouse_move({160, 170});
  port::ui::inject_mouse_move({200, 200});
  port::ui::inject_mouse_move({260, 200});

  // Three moves give four reports: the step to (160, 170) yields an entry and a move, (200, 200) a
  // move, and (260, 200) an exit with no move beside it.
  EXPECT_EQ(target_events(), (std::vector{EventType::kMouseEntered, EventType::kMouseMoved,
                                          EventType::kMouseMoved, EventType::kMouseExited}));
  const std::vector<Received>& got = log_.entries();
  EXPECT_EQ(got[0].event.tracking_area, area.get());
  EXPECT_EQ(got[0].event.window_number, made_.window->window_number());
  // Screen (160, 170) less the window's origin (100, 100). In the target's own coordinates it
  // would be (10, 20), so this pins down that locations are relative to the window.
  EXPECT_EQ(got[0].event.location_in_window, (Point{60, 70}));
  EXPECT_EQ(got[1].event.location_in_window, (Point{60, 70}));  // the move of the entering step
  EXPECT_EQ(got[3].event.tracking_area, area.get());
  // An exit carries the position the pointer has reached, not the edge it crossed: screen (260,
  // 200) is window (160, 100), 10 past the area's right edge at window x 150.
  EXPECT_EQ(got[3].event.location_in_window, (Point{160, 100}));
  EXPECT_FALSE(area->is_pointer_inside());
}

TEST_F(TrackingAreaTest, OnlyTheReportsTheOptionsAskForAreSent) {
  track_whole_target(kEnterExit | kAlways);
  port::ui::inject_mouse_move({160, 170});
  // A second step inside the area; without kMoved it must leave no trace.
  port::ui::inject_mouse_move({170, 170});
  port::ui::inject_mouse_move({20, 20});
  EXPECT_EQ(target_events(), (std::vector{EventType::kMouseEntered, EventType::kMouseExited}));

  log_.clear();
  auto moves_only = TrackingArea::create(target_->bounds(), kMoved | kAlways, target_.get());
  // The front area is the one added at the top of the test, the only one the target holds. The
  // pointer is already outside it, so no exit is pending when it goes.
  target_->remove_tracking_area(target_->tracking_areas().front().get());
  ASSERT_TRUE(target_->add_tracking_area(moves_only));
  port::ui::inject_mouse_move({160, 170});
  port::ui::inject_mouse_move({20, 20});
  // Only the step that ends inside counts as a move. The step out to (20, 20) gives neither a move
  // nor, without kEnterExit, an exit.
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseMoved});
}

TEST_F(TrackingAreaTest, KeyWindowAreaIsSilentUntilItsWindowIsKeyInTheActiveApplication) {
  // A window without a title bar refuses key status by default, so make_key_window() below depends
  // on this style.
  made_.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  auto area = track_whole_target(kEnterExit | kInKeyWindow);
  port::ui::inject_mouse_move({160, 170});
  EXPECT_TRUE(target_events().empty());
  // While the area is inactive the pointer's position is not taken into account, even though (160,
  // 170) lies inside it. That is why the first move after the window becomes key still counts as
  // an entry.
  EXPECT_FALSE(area->is_pointer_inside());

  ASSERT_TRUE(made_.window->make_key_window());
  port::ui::inject_mouse_move({165, 170});
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseEntered});

  // With the application inactive the area falls silent, and counts as outside again.
  port::ui::Application::shared().deactivate();
  port::ui::inject_mouse_move({20, 20});
  // The pointer has left the rectangle, but the list still holds just the earlier entry: an exit
  // is not sent late or on behalf of an inactive application.
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseEntered});
  port::ui::Application::shared().activate();
  port::ui::inject_mouse_move({170, 170});
  // Two entries stand side by side with no exit between them, so an owner of such an area cannot
  // rely on the two kinds of report pairing up.
  EXPECT_EQ(target_events(), (std::vector{EventType::kMouseEntered, EventType::kMouseEntered}));
}

TEST_F(TrackingAreaTest, FirstResponderAreaNeedsTheOwnerToBeTheFirstResponder) {
  made_.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  ASSERT_TRUE(made_.window->make_key_window());
  track_whole_target(kEnterExit | port::ui::kTrackingActiveWhenFirstResponder);
  port::ui::inject_mouse_move({160, 170});
  // Key status alone is not enough: the window is key and the pointer is inside, but the owner is
  // not yet the first responder.
  EXPECT_TRUE(target_events().empty());
  // Has to come before make_first_responder(), because a window refuses a view that does not
  // accept the role.
  target_->takes_first_responder = true;
  ASSERT_TRUE(made_.window->make_first_responder(target_.get()));
  port::ui::inject_mouse_move({161, 170});
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseEntered});
}

TEST_F(TrackingAreaTest, AssumeInsideMakesTheFirstReportAnExit) {
  // The area starts out counted as inside, so a first move to (20, 20), outside even the window,
  // is a crossing outwards. Without the option the same move would change nothing and report
  // nothing.
  track_whole_target(kEnterExit | kAlways | port::ui::kTrackingAssumeInside);
  port::ui::inject_mouse_move({20, 20});
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseExited});
}

TEST_F(TrackingAreaTest, DragsReportOnlyToAreasEnabledDuringDrags) {
  auto plain = TrackingArea::create(target_->bounds(), kEnterExit | kAlways, target_.get());
  auto other = RecordingView::make({0, 0, 40, 40}, log_);  // screen 100..140
  ASSERT_TRUE(made_.content->add_subview(other));
  auto during_drag = TrackingArea::create(
      other->bounds(), kEnterExit | kAlways | port::ui::kTrackingEnabledDuringMouseDrag,
      other.get());
  ASSERT_TRUE(target_->add_tracking_area(plain));
  ASSERT_TRUE(other->add_tracking_area(during_drag));

  // The press lands in the window, which ends at 300, but outside both areas (150..250 and
  // 100..140), so neither has reported an entry when the drag begins.
  port::ui::inject_mouse_down(MouseButton::kLeft, {280, 280}, 1);
  port::ui::inject_mouse_drag(MouseButton::kLeft, {200, 200});  // into the plain area
  port::ui::inject_mouse_drag(MouseButton::kLeft, {120, 120});  // into the drag-enabled one
  // The drag went through the plain area at (200, 200) and on to (120, 120), and the owner hears
  // of neither the entry nor the exit.
  EXPECT_TRUE(log_.types_for(target_.get()).empty());
  EXPECT_EQ(log_.types_for(other.get()), std::vector{EventType::kMouseEntered});

  // Both catch up on the release, here over the plain area again.
  port::ui::inject_mouse_up(MouseButton::kLeft, {200, 200}, 1);
  EXPECT_EQ(log_.types_for(target_.get()), std::vector{EventType::kMouseEntered});
  EXPECT_EQ(log_.types_for(other.get()),
            (std::vector{EventType::kMouseEntered, EventType::kMouseExited}));
}

TEST_F(TrackingAreaTest, VisibleRectAreaFollowsWhatTheSuperviewsLeaveVisible) {
  // The target hangs over the content's right edge: only x 0..50 of it is visible.
  ASSERT_TRUE(target_->set_frame({150, 50, 100, 100}));  // screen x 250..350, window ends at 300
  // If this rectangle were used, it would cover screen x 250..251 and y 150..151, and the move to
  // (290, 200) would miss it.
  const Rect ignored{0, 0, 1, 1};
  auto area = TrackingArea::create(ignored, kEnterExit | kAlways | port::ui::kTrackingInVisibleRect,
                                   target_.get());
  ASSERT_TRUE(area && target_->add_tracking_area(area));
  // The content is 200 wide and the target starts at x 150, so 50 of its 100 points remain.
  EXPECT_EQ(target_->visible_rect(), (Rect{0, 0, 50, 100}));

  port::ui::inject_mouse_move({290, 200});
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseEntered});
  // Screen x 310 is x 60 in the target: inside its bounds, but past the visible 0..50.
  port::ui::inject_mouse_move({310, 200});  // beyond the window
  EXPECT_EQ(target_events(), (std::vector{EventType::kMouseEntered, EventType::kMouseExited}));
}

TEST_F(TrackingAreaTest, WindowInFrontHidesTheAreaBelowIt) {
  track_whole_target(kEnterExit | kAlways);
  EventLog front_log;
  // The front window covers screen 140..190 on both axes, which hides the area's corner from 150
  // to 190 and leaves the rest open.
  RecordingWindow front = make_recording_window({140, 140, 50, 50}, front_log, 5);
  port::ui::inject_mouse_move({160, 160});  // over the front window
  EXPECT_TRUE(target_events().empty());
  port::ui::inject_mouse_move({220, 220});  // beside it, still in the area
  EXPECT_EQ(target_events(), std::vector{EventType::kMouseEntered});
  // The pointer stays within the area's rectangle throughout; being covered by another window is
  // what counts as leaving.
  port::ui::inject_mouse_move({160, 160});
  EXPECT_EQ(target_events(), (std::vector{EventType::kMouseEntered, EventType::kMouseExited}));
}

TEST_F(TrackingAreaTest, ReportsGoToTheOwnerInTheCoordinatesOfTheAreasWindow) {
  auto owner = RecordingView::make({0, 0, 1, 1}, log_);  // not in any window
  // Owner and holding view differ here. The target decides where the area lies and which window
  // the event names, and the owner only receives.
  auto area = TrackingArea::create(target_->bounds(), kEnterExit | kAlways, owner.get());
  ASSERT_TRUE(area && target_->add_tracking_area(area));
  port::ui::inject_mouse_move({160, 170});
  EXPECT_TRUE(target_events().empty());
  ASSERT_EQ(log_.types_for(owner.get()), std::vector{EventType::kMouseEntered});
  EXPECT_EQ(log_.entries()[0].event.window_number, made_.window->window_number());

  owner.reset();  // a gone owner is told nothing
  // An exit is due at this point, since the entry was reported. The log stays at one entry because
  // the owner is gone by then, which shows that the area does not keep its owner alive.
  port::ui::inject_mouse_move({20, 20});
  EXPECT_EQ(log_.entries().size(), 1u);
}

// A view whose exit handler runs a step the test chooses.
class ExitHookView : public port::ui::View {
 public:
  explicit ExitHookView(const Rect& frame) : View(frame) {}
  std::function<void()> on_exit;
  void mouse_exited(const Event&) override {
    // Calling an empty std::function throws, so an exit that comes before a test sets the hook
    // must pass quietly.
    if (on_exit) on_exit();
  }
};

TEST_F(TrackingAreaTest, WindowLetGoByAnEarlierHandlerIsToldNothingMore) {
  auto hook = std::make_shared<ExitHookView>(Rect{50, 50, 100, 100});
  ASSERT_TRUE(made_.content->add_subview(hook));
  auto hook_area = TrackingArea::create(hook->bounds(), kEnterExit | kAlways, hook.get());
  ASSERT_TRUE(hook_area && hook->add_tracking_area(hook_area));
  RecordingWindow other = make_recording_window({400, 100, 200, 200}, log_);
  auto other_area = TrackingArea::create(other.content->bounds(), kEnterExit | kAlways,
                                         other.content.get());
  ASSERT_TRUE(other_area && other.content->add_tracking_area(other_area));
  // Puts the pointer inside the hook's area first, so that the next move owes two reports: an exit
  // here and an entry in the other window.
  port::ui::inject_mouse_move({160, 170});  // into the hook's area

  // The exit is reported before the entry into the other window, which the exit lets go.
  hook->on_exit = [&other] { other.window.reset(); };
  // The handler runs in the middle of this step and destroys the window that would be reported
  // next. Delivery therefore has to check that a window still exists after each handler, not just
  // once at the start.
  port::ui::inject_mouse_move({450, 150});

  EXPECT_EQ(other.window, nullptr);
  EXPECT_TRUE(log_.types_for(other.content.get()).empty());
}

TEST_F(TrackingAreaTest, RemovedAreasReportNothing) {
  auto area = track_whole_target(kEnterExit | kAlways);
  target_->remove_tracking_area(area.get());
  EXPECT_TRUE(target_->tracking_areas().empty());
  // The test's own pointer keeps the area alive after removal, so its link back to the view can be
  // checked and must be cleared.
  EXPECT_EQ(area->view(), nullptr);
  port::ui::inject_mouse_move({160, 170});
  EXPECT_TRUE(target_events().empty());
}

TEST_F(TrackingAreaTest, AddingAnAreaToAnotherViewMovesIt) {
  auto area = track_whole_target(kEnterExit | kAlways);
  // No removal comes first: an area belongs to one view at a time, and adding it elsewhere takes
  // it out of the former view's list.
  ASSERT_TRUE(made_.content->add_tracking_area(area));
  EXPECT_TRUE(target_->tracking_areas().empty());
  EXPECT_EQ(area->view(), made_.content.get());
}

TEST_F(TrackingAreaTest, AreasWithoutOwnerActivityOrAFiniteRectAreRefused) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Each refused call has a single fault, in order: no owner, no activity option, and a rectangle
  // that is not finite.
  EXPECT_EQ(TrackingArea::create({0, 0, 1, 1}, kEnterExit | kAlways, nullptr), nullptr);
  EXPECT_EQ(TrackingArea::create({0, 0, 1, 1}, kEnterExit, target_.get()), nullptr);
  EXPECT_EQ(TrackingArea::create({kNaN, 0, 1, 1}, kEnterExit | kAlways, target_.get()), nullptr);
  // The visible-rectangle option needs no rectangle.
  EXPECT_NE(TrackingArea::create({kNaN, 0, 1, 1},
                                 kEnterExit | kAlways | port::ui::kTrackingInVisibleRect,
                                 target_.get()),
            nullptr);
  // A refused create() returns null, and passing that on is answered with false.
  EXPECT_FALSE(target_->add_tracking_area(nullptr));
}

}  // namespace
