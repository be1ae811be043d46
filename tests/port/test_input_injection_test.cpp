// The tests' input helpers: the event sequences of a click, a double click, a drag along a path
// and typed text, and their refusals.
#include <gtest/gtest.h>

#include <vector>

#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;
using port::ui::kInputDelivered;
using port::ui::kInputRefused;

// Sends input through the port::test helpers and checks which events reach the content view of a
// 200 by 200 recording window. The view writes each event into log_, and the tests read type,
// position, click count and key data from it in order of delivery. Mouse input needs only a point
// over the window, while typed text reaches the view only after the window is key and the view is
// its first responder. The helpers return whether the input was delivered, refused or claimed by
// nobody.
class TestInputInjectionTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    made_ = make_recording_window({0, 0, 200, 200}, log_);
  }
  // Returns one count per logged event, so a single click contributes two: its press and its
  // release.
  std::vector<int> click_counts() const {
    std::vector<int> counts;
    for (const Received& r : log_.entries()) counts.push_back(r.event.click_count);
    return counts;
  }
  // Declared before made_ and therefore destroyed after it, so the log outlives the window that
  // records into it.
  EventLog log_;
  RecordingWindow made_;
};

TEST_F(TestInputInjectionTest, DoubleClickIsTwoPressReleasePairsCountingOneThenTwo) {
  EXPECT_EQ(port::test::double_click({10, 10}), kInputDelivered);
  EXPECT_EQ(log_.types_for(made_.content.get()),
            (std::vector{EventType::kLeftMouseDown, EventType::kLeftMouseUp,
                         EventType::kLeftMouseDown, EventType::kLeftMouseUp}));
  // A release carries the same count as its press.
  EXPECT_EQ(click_counts(), (std::vector{1, 1, 2, 2}));
}

TEST_F(TestInputInjectionTest, DragAlongPressesDragsThroughThePathAndReleasesAtItsEnd) {
  // Three points make four events: a press at the first, a drag to each of the other two, and a
  // release.
  EXPECT_EQ(port::test::drag_along({{10, 10}, {20, 15}, {30, 20}}, port::test::MouseButton::kRight),
            kInputDelivered);
  EXPECT_EQ(log_.types_for(made_.content.get()),
            (std::vector{EventType::kRightMouseDown, EventType::kRightMouseDragged,
                         EventType::kRightMouseDragged, EventType::kRightMouseUp}));
  EXPECT_EQ(log_.entries()[2].event.location_in_window, (Point{30, 20}));
  // The release repeats the last drag's position and adds no point of its own.
  EXPECT_EQ(log_.entries()[3].event.location_in_window, (Point{30, 20}));
  // An empty path has no point to press at.
  EXPECT_EQ(port::test::drag_along({}), kInputRefused);
}

TEST_F(TestInputInjectionTest, TypedTextUsesEachCharactersKeyAndShift) {
  // The order matters: in AppKit a window without a title bar cannot become key by default, and
  // the view has to accept first responder status before it is given it.
  made_.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  made_.content->takes_first_responder = true;
  ASSERT_TRUE(made_.window->make_first_responder(made_.content.get()));
  ASSERT_TRUE(made_.window->make_key_window());

  // Control is held for the whole text, and shift is added only where a character needs it, here
  // for H.
  EXPECT_EQ(port::test::type_text("Hi 2", port::ui::kEventModifierFlagControl), kInputDelivered);
  struct Expected {
    uint16_t key_code;
    const char* characters;
    uint64_t flags;
  };
  constexpr uint64_t kControl = port::ui::kEventModifierFlagControl;
  constexpr uint64_t kShift = port::ui::kEventModifierFlagShift;
  const Expected expected[] = {{4, "H", kControl | kShift}, {34, "i", kControl},
                               {49, " ", kControl}, {19, "2", kControl}};
  ASSERT_EQ(log_.entries().size(), 8u);  // a press and a release per character
  for (size_t i = 0; i < 4; ++i) {
    for (size_t half = 0; half < 2; ++half) {
      // Presses sit at even indices and releases at odd ones: the release of the space, i = 2 and
      // half = 1, is entry 5.
      const Event& e = log_.entries()[i * 2 + half].event;
      EXPECT_EQ(e.type, half == 0 ? EventType::kKeyDown : EventType::kKeyUp);
      EXPECT_EQ(e.key_code, expected[i].key_code) << i;
      EXPECT_EQ(e.characters, expected[i].characters) << i;
      EXPECT_EQ(e.modifier_flags, expected[i].flags) << i;
    }
  }
}

TEST_F(TestInputInjectionTest, TextWithACharacterWithoutAKeyIsRefusedBeforeAnyKey) {
  made_.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  made_.content->takes_first_responder = true;
  ASSERT_TRUE(made_.window->make_first_responder(made_.content.get()));
  ASSERT_TRUE(made_.window->make_key_window());
  // a and b do have keys, yet neither is sent: the whole text is checked before the first press.
  EXPECT_EQ(port::test::type_text("ab\x01"), kInputRefused);
  EXPECT_EQ(port::test::type_text("caf\xC3\xA9"), kInputRefused);
  EXPECT_TRUE(log_.entries().empty());
}

TEST_F(TestInputInjectionTest, SequencesReportTheirFirstFailure) {
  // The point lies outside the 200 by 200 window. The input itself is valid, hence unclaimed and
  // not refused.
  EXPECT_EQ(port::test::click({500, 500}), port::ui::kInputUnclaimed);  // over no window
  EXPECT_EQ(port::test::press_key(0, "a"), port::ui::kInputUnclaimed);  // no key window
}

}  // namespace
