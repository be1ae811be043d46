// Listen-only event taps: every injected event of the mask's types is shown to the tap before
// routing, in screen points without a window, also when no window takes it; disabled, invalid
// and destroyed taps hear nothing; a time-out is reported to the tap.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "port/test/port_test.h"
#include "port/ui/event_tap.h"
#include "port/ui/input_injection.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;
using port::ui::event_mask_bit;
using port::ui::EventMask;
using port::ui::EventTap;
using port::ui::kInputDelivered;
using port::ui::MouseButton;

class EventTapTest : public port::test::PortTest {
 protected:
  // The callback holds a bare pointer to the fixture, so a tap must not outlive the test; taps
  // kept in locals of the test body are gone before the fixture is. The caller has to keep the
  // returned pointer, since a tap hears nothing once its last owner lets go.
  std::shared_ptr<EventTap> make_tap(EventMask mask) {
    auto tap = EventTap::create(mask, [this](const Event& e) { seen_.push_back(e); });
    EXPECT_TRUE(tap);
    return tap;
  }

  std::vector<EventType> seen_types() const {
    std::vector<EventType> types;
    for (const Event& e : seen_) types.push_back(e.type);
    return types;
  }

  // Holds copies, because the callback receives just a reference to the event. What the taps see
  // lands here, and what the views receive goes into the other log, so the two can be compared.
  std::vector<Event> seen_;
  EventLog log_;
};

// Combines the bits of the listed types. An empty list gives 0, a mask for which no tap is made.
EventMask mask_of(std::initializer_list<EventType> types) {
  EventMask mask = 0;
  for (EventType type : types) mask |= event_mask_bit(type);
  return mask;
}

TEST_F(EventTapTest, MaskBitsAreOneShiftedByTheEventType) {
  EXPECT_EQ(event_mask_bit(EventType::kLeftMouseDown), 0x2u);
  // 0x080000E0 has bits 5, 6, 7 and 27 set, one for each of the four types. The other-button pair
  // below sets bits 25 and 26.
  EXPECT_EQ(mask_of({EventType::kMouseMoved, EventType::kLeftMouseDragged,
                     EventType::kRightMouseDragged, EventType::kOtherMouseDragged}),
            0x080000E0u);
  EXPECT_EQ(mask_of({EventType::kOtherMouseDown, EventType::kOtherMouseUp}), 0x06000000u);
  // The time-out notice has no bit of its own and yields 0, so a mask can neither ask for it nor
  // leave it out.
  EXPECT_EQ(event_mask_bit(EventType::kTapDisabledByTimeout), 0u);
}

TEST_F(EventTapTest, TapSeesEveryInjectedEventEvenThoseNoWindowTakes) {
  auto tap = make_tap(~EventMask{0});
  RecordingWindow made = make_recording_window({100, 100, 50, 50}, log_);

  // Delivered although no window lies there: being shown to a tap is enough. Without a listening
  // tap the same move would be unclaimed.
  EXPECT_EQ(port::ui::inject_mouse_move({10, 20}), kInputDelivered);  // over no window
  EXPECT_EQ(port::ui::inject_mouse_down(MouseButton::kLeft, {110, 120}, 1), kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_drag(MouseButton::kLeft, {5, 5}), kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_up(MouseButton::kLeft, {6, 6}, 1), kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_down(MouseButton::kOther, {7, 7}, 1), kInputDelivered);
  EXPECT_EQ(port::ui::inject_scroll({8, 8}, 0, 1, false), kInputDelivered);
  EXPECT_EQ(port::ui::inject_key(true, 0, "a"), kInputDelivered);  // no key window
  EXPECT_EQ(port::ui::inject_flags_changed(port::ui::kEventModifierFlagShift), kInputDelivered);

  EXPECT_EQ(seen_types(),
            (std::vector{EventType::kMouseMoved, EventType::kLeftMouseDown,
                         EventType::kLeftMouseDragged, EventType::kLeftMouseUp,
                         EventType::kOtherMouseDown, EventType::kScrollWheel, EventType::kKeyDown,
                         EventType::kFlagsChanged}));
  // Holds for the press on the window too: the tap sees it before a window is chosen. That press
  // at (110, 120) would be (10, 20) in window coordinates.
  for (const Event& e : seen_) EXPECT_EQ(e.window_number, 0);
  EXPECT_EQ(seen_[0].location_in_window, (Point{10, 20}));
  EXPECT_EQ(seen_[1].location_in_window, (Point{110, 120}));  // screen points, not window ones
  // The key is the seventh event. It has no point of its own and takes the last pointer position,
  // left by the scroll at (8, 8).
  EXPECT_EQ(seen_[6].location_in_window, (Point{8, 8}));      // a key: where the pointer is
  EXPECT_EQ(seen_[6].key_code, 0);
  EXPECT_EQ(seen_[6].characters, "a");
}

TEST_F(EventTapTest, TapSeesTheEventBeforeTheViewDoes) {
  RecordingWindow made = make_recording_window({0, 0, 50, 50}, log_);
  // Starts at a value the log cannot have here, so a callback that never ran fails the check for 0
  // as well as one that ran too late.
  size_t view_events_when_tapped = 99;
  auto tap = EventTap::create(event_mask_bit(EventType::kLeftMouseDown),
                              [&](const Event&) { view_events_when_tapped = log_.entries().size(); });
  ASSERT_TRUE(tap);
  port::ui::inject_mouse_down(MouseButton::kLeft, {10, 10}, 1);
  EXPECT_EQ(view_events_when_tapped, 0u);
  EXPECT_EQ(log_.entries().size(), 1u);
}

TEST_F(EventTapTest, OnlyTheTypesOfTheMaskAreShown) {
  auto tap = make_tap(mask_of({EventType::kLeftMouseDown, EventType::kLeftMouseUp}));
  port::ui::inject_mouse_move({1, 1});
  port::ui::inject_mouse_down(MouseButton::kLeft, {1, 1}, 1);
  port::ui::inject_mouse_down(MouseButton::kRight, {1, 1}, 1);
  port::ui::inject_mouse_up(MouseButton::kLeft, {1, 1}, 1);
  EXPECT_EQ(seen_types(), (std::vector{EventType::kLeftMouseDown, EventType::kLeftMouseUp}));
}

TEST_F(EventTapTest, DisabledInvalidAndDestroyedTapsHearNothing) {
  auto tap = make_tap(event_mask_bit(EventType::kMouseMoved));
  tap->enable(false);
  // A disabled tap does not count as a taker, so with no window around the move is unclaimed.
  EXPECT_EQ(port::ui::inject_mouse_move({1, 1}), port::ui::kInputUnclaimed);
  tap->enable(true);
  port::ui::inject_mouse_move({2, 2});
  EXPECT_EQ(seen_.size(), 1u);

  tap->invalidate();
  tap->enable(true);  // an invalid tap stays deaf
  EXPECT_FALSE(tap->is_enabled());
  port::ui::inject_mouse_move({3, 3});
  EXPECT_EQ(seen_.size(), 1u);

  auto second = make_tap(event_mask_bit(EventType::kMouseMoved));
  second.reset();
  EXPECT_EQ(port::ui::inject_mouse_move({4, 4}), port::ui::kInputUnclaimed);
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(EventTapTest, ACallbackMaySwitchOffALaterTap) {
  // Declared ahead of the first tap, whose callback refers to it. It is still empty when that
  // callback is made, so no event may be injected until it has been assigned.
  std::shared_ptr<EventTap> later;
  int later_calls = 0;
  auto first = EventTap::create(event_mask_bit(EventType::kMouseMoved),
                                [&](const Event&) { later->enable(false); });
  later = EventTap::create(event_mask_bit(EventType::kMouseMoved), [&](const Event&) { ++later_calls; });
  ASSERT_TRUE(first && later);
  port::ui::inject_mouse_move({1, 1});
  // Both taps were enabled when the move was injected. The second stays silent only if its state
  // is looked at right before its turn, not once for all taps at the start.
  EXPECT_EQ(later_calls, 0);
}

TEST_F(EventTapTest, TimeOutDisablesTheTapAndTellsItsCallback) {
  std::shared_ptr<EventTap> tap;
  std::vector<EventType> calls;
  // The tap is captured by reference because it is still empty at this point; a copy would stay
  // empty.
  tap = EventTap::create(event_mask_bit(EventType::kMouseMoved), [&](const Event& e) {
    calls.push_back(e.type);
    if (e.type == EventType::kTapDisabledByTimeout) tap->enable(true);  // as a hook re-arms
  });
  ASSERT_TRUE(tap);
  tap->disable_by_timeout();
  // The mask names mouse moves only, yet the notice arrives. The tap is enabled afterwards because
  // it was switched off before the callback ran; the other order would undo the callback's own
  // call.
  EXPECT_EQ(calls, std::vector{EventType::kTapDisabledByTimeout});
  EXPECT_TRUE(tap->is_enabled());
  port::ui::inject_mouse_move({1, 1});
  EXPECT_EQ(calls, (std::vector{EventType::kTapDisabledByTimeout, EventType::kMouseMoved}));
}

TEST_F(EventTapTest, EmptyMaskOrMissingCallbackMakesNoTap) {
  EXPECT_EQ(EventTap::create(0, [](const Event&) {}), nullptr);
  EXPECT_EQ(EventTap::create(event_mask_bit(EventType::kMouseMoved), nullptr), nullptr);
}

}  // namespace
