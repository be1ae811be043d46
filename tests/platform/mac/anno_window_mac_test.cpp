// The canvas window object without a canvas: point packing, key translation with the modifier
// indices, the synthetic key release, narrowing of scroll and magnify records, window sizes,
// the answers without an observer, and the title's code-point checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anno_app_settings.h"
#include "platform/mac/anno_window_controller_nwb.h"
#include "platform/mac/anno_window_mac.h"
#include "port/test/port_test.h"
#include "port/ui/event.h"
#include "tests/platform/mac/recording_window_observer.h"

namespace {

using port::ui::Event;
using port::ui::EventType;

// The low 16 bits hold x and the next 16 hold y, each in two's complement. For {-2.5, 3.0}, x
// rounds away from zero to -3, which is 0xFFFD, and y is 0x0003, so the packed value is
// 0x0003FFFD.
TEST(AnnoPackPoint, RoundsHalfAwayFromZeroAndClampsTo16Bits) {
  struct Case {
    double x;
    double y;
    uint64_t packed;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The lower clamp is -32767 (0x8001), not the -32768 that 16 bits could hold, so the range is
  // symmetric. A NaN coordinate becomes 0 without disturbing the other one, as {nan, 7} shows. The
  // expected values are 64 bits wide, so a negative y that spread its sign into the upper half
  // would fail the comparison.
  const Case kCases[] = {
      {10.5, 20.4, 0x0014000B},
      {-2.5, 3.0, 0x0003FFFD},
      {0.49, -0.49, 0x00000000},
      {-0.5, 0.5, 0x0001FFFF},
      {32767.4, -32767.4, 0x80017FFF},
      {40000, -40000, 0x80017FFF},  // clamped to +-32767
      {inf, -inf, 0x80017FFF},
      {nan, 7, 0x00070000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(AnnoPackPoint(c.x, c.y), c.packed);
  }
  // Unpacking has to restore the sign of each half: 0xFFFD must read back as -3, not as 65533.
  EXPECT_EQ(AnnoPackedX(0x0003FFFD), -3);
  EXPECT_EQ(AnnoPackedY(0x0003FFFD), 3);
  EXPECT_EQ(AnnoPackedY(0x80017FFF), -32767);
}

// Drives the window object directly: no canvas is created in SetUp, so the tests call the event
// methods themselves and read what arrives at observer_.
class WindowObjectTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The mode has to be set before the window is built, because the constructor takes the
    // settings.
    settings_.mode = 0;
    window_ = std::make_unique<CAnnoWindowMac>(settings_);
    window_->SetObserver(&observer_);
  }
  void TearDown() override {
    // The window holds a plain pointer to observer_, so it goes first, while the observer and the
    // port test environment still exist.
    window_.reset();
    PortTest::TearDown();
  }

  // The type is key-down for every event built here, even in the release cases. What makes a
  // record a release is the code handed to OnKeyEvent, as the 0x101 cases show.
  static Event KeyEvent(uint16_t key_code, uint64_t flags) {
    Event event;
    event.type = EventType::kKeyDown;
    event.key_code = key_code;
    event.modifier_flags = flags;
    return event;
  }

  CAnnoAppSettings settings_;
  RecordingWindowObserver observer_;
  std::unique_ptr<CAnnoWindowMac> window_;
};

// The modifier enumerators are bit positions, not masks, so an index n stands for 1 << n in the
// record's modifiers field.
constexpr uint32_t Bit(AnnoKeyModifier m) { return 1u << m; }

TEST_F(WindowObjectTest, KeyRecordsCarryEngineKeyModifierIndicesAndRelease) {
  using namespace port::ui;
  struct Case {
    uint32_t code;
    uint16_t key_code;
    uint64_t flags;
    uint32_t key;
    uint32_t modifiers;
    uint32_t is_key_up;
  };
  // Caps lock adds no bit of its own: Shift with caps lock expects the Shift bit alone. Keys
  // outside the map are still delivered, with key 0, rather than dropped, which is why each case
  // expects one record.
  const Case kCases[] = {
      {0x100, 9, kEventModifierFlagCommand, 0x276, Bit(kAnnoKeyModifierCommand), 0},
      {0x100, 9, kEventModifierFlagControl, 0x276, Bit(kAnnoKeyModifierControl), 0},
      {0x100, 9, kEventModifierFlagCommand | kEventModifierFlagControl, 0x276,
       Bit(kAnnoKeyModifierCommand) | Bit(kAnnoKeyModifierControl), 0},
      {0x100, 0, kEventModifierFlagOption, 0x261, Bit(kAnnoKeyModifierOption), 0},
      {0x100, 6, kEventModifierFlagShift | kEventModifierFlagCapsLock, 0x27A,
       Bit(kAnnoKeyModifierShift), 0},
      {0x101, 53, 0, 2, 0, 1},
      {0x101, 38, 0, 0, 0, 1},  // J has no engine key
      // A modifier change: the modifier key's own code is not in the map.
      {0x600, 56, kEventModifierFlagShift, 0, Bit(kAnnoKeyModifierShift), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " key " << c.key_code);
    observer_.keys.clear();
    bool handled = false;
    EXPECT_EQ(window_->OnKeyEvent(c.code, KeyEvent(c.key_code, c.flags), handled), 0u);
    ASSERT_EQ(observer_.keys.size(), 1u);
    EXPECT_EQ(observer_.keys[0].key, c.key);
    EXPECT_EQ(observer_.keys[0].modifiers, c.modifiers);
    EXPECT_EQ(observer_.keys[0].is_key_up, c.is_key_up);
  }
}

// When the observer sets post_key_up, the window follows the press with a release that arrives
// through OnInputEvent, not as a second key record. The recorder answers that release with 0 and
// handled false, yet the caller must still see 7 and true, so the release must not overwrite the
// outcome of the press.
TEST_F(WindowObjectTest, ObserverAsksForASyntheticKeyRelease) {
  observer_.wants_key_up = true;
  observer_.handles_keys = true;
  observer_.key_result = 7;
  bool handled = false;
  EXPECT_EQ(window_->OnKeyEvent(0x100, KeyEvent(9, 0), handled), 7u);
  EXPECT_TRUE(handled);
  ASSERT_EQ(observer_.inputs.size(), 1u);
  EXPECT_EQ(observer_.inputs[0].code, 0x101u);
  EXPECT_EQ(observer_.inputs[0].w_param, 16u);
  EXPECT_EQ(observer_.inputs[0].l_param, 0u);
}

TEST_F(WindowObjectTest, PointerRecordsCarryThePackedPoint) {
  bool handled = false;
  window_->OnMouseEvent(0x201, {10.5, 20.4}, handled);
  ASSERT_EQ(observer_.inputs.size(), 1u);
  EXPECT_EQ(observer_.inputs[0].code, 0x201u);
  EXPECT_EQ(observer_.inputs[0].w_param, 0u);
  // 10.5 rounds to 11 (0x000B) in the low half and 20.4 to 20 (0x0014) in the high half.
  EXPECT_EQ(observer_.inputs[0].l_param, 0x0014000Bu);
}

// Touches keep x and y in separate fields but follow the packing rules: -20.5 becomes -21, 1e9 is
// clamped to 32767 and NaN becomes 0. The id passes through at its full 32 bits. The empty inputs
// list at the end shows that a touch is not reported a second time as a mouse record.
TEST_F(WindowObjectTest, TouchRecordsCarryTheIdAndThePointRoundedAsPackingDoes) {
  bool handled = false;
  window_->OnTouchEvent(582, 7, {10.5, -20.5}, handled);
  window_->OnTouchEvent(581, 7, {1e9, std::numeric_limits<double>::quiet_NaN()}, handled);
  window_->OnTouchEvent(583, 0xFFFFFFFEu, {-4.4, 3.49}, handled);
  ASSERT_EQ(observer_.pointers.size(), 3u);
  EXPECT_EQ(observer_.pointers[0].code, 582u);
  EXPECT_EQ(observer_.pointers[0].pointer_id, 7u);
  EXPECT_EQ(observer_.pointers[0].x, 11);
  EXPECT_EQ(observer_.pointers[0].y, -21);
  EXPECT_EQ(observer_.pointers[1].x, 32767);
  EXPECT_EQ(observer_.pointers[1].y, 0);
  EXPECT_EQ(observer_.pointers[2].code, 583u);
  EXPECT_EQ(observer_.pointers[2].pointer_id, 0xFFFFFFFEu);
  EXPECT_EQ(observer_.pointers[2].x, -4);
  EXPECT_EQ(observer_.pointers[2].y, 3);
  EXPECT_TRUE(observer_.inputs.empty());
}

TEST_F(WindowObjectTest, NarrowsScrollAndMagnifyAndKeepsLow32BitsOfSizes) {
  // A double beyond the float range is clamped to the largest float of its sign, since converting
  // it directly is undefined in C++.
  window_->OnScroll({1e300, -2.5});
  window_->OnMagnify({3.25, -1e300}, 0.1f);
  // 0x100000005 is 2^32 + 5, so its low 32 bits leave a width of 5; -1 stays -1.
  window_->OnWindowResized(0x100000005LL, -1);
  ASSERT_EQ(observer_.scrolls.size(), 1u);
  EXPECT_EQ(observer_.scrolls[0].x, std::numeric_limits<float>::max());
  EXPECT_EQ(observer_.scrolls[0].y, -2.5f);
  ASSERT_EQ(observer_.magnify_points.size(), 1u);
  EXPECT_EQ(observer_.magnify_points[0].x, 3.25f);
  EXPECT_EQ(observer_.magnify_points[0].y, -std::numeric_limits<float>::max());
  EXPECT_EQ(observer_.magnifications[0], 0.1f);
  ASSERT_EQ(observer_.sizes.size(), 1u);
  EXPECT_EQ(observer_.sizes[0].width, 5);
  EXPECT_EQ(observer_.sizes[0].height, -1);
}

TEST_F(WindowObjectTest, WithoutObserverPointerCallsAnswer0AndTheRest1) {
  window_->SetObserver(nullptr);
  bool handled = false;
  EXPECT_EQ(window_->OnMouseEvent(0x201, {1, 1}, handled), 0u);
  EXPECT_EQ(window_->OnTouchEvent(582, 1, {1, 1}, handled), 0u);
  EXPECT_EQ(window_->OnGlobalMouseEvent(0x5F6, {1, 1}, {1, 1}, 0, handled), 0u);
  EXPECT_EQ(window_->OnKeyEvent(0x100, KeyEvent(9, 0), handled), 1u);
  EXPECT_EQ(window_->OnScroll({1, 1}), 1u);
  EXPECT_EQ(window_->OnMagnify({1, 1}, 0.1f), 1u);
  EXPECT_EQ(window_->OnWindowResized(1, 1), 1u);
  EXPECT_EQ(window_->PostKeyUpEvent(handled), 1u);
  EXPECT_FALSE(window_->CanDrawInGLContext());
}

TEST_F(WindowObjectTest, WithoutCanvasTheCanvasOperationsFailOrAnswerNothing) {
  EXPECT_FALSE(window_->IsCanvasCreated());
  // Disposing succeeds with nothing to dispose of, so it may be called whether or not a canvas was
  // made, whereas RunInput and SetToolCursor need one and answer 1.
  EXPECT_EQ(window_->DisposeCanvas(), 0u);  // nothing was created
  EXPECT_EQ(window_->GetCanvasView(), nullptr);
  EXPECT_EQ(window_->GetWindowNumber(), 0);
  EXPECT_EQ(window_->RunInput(), 1u);
  EXPECT_EQ(window_->SetToolCursor(1), 1u);
  EXPECT_EQ(window_->SetVisible(true), 0u);  // no window: nothing to do
  const tagAnnoRect rect = window_->GetContentRect();
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(window_->CreateCanvas(nullptr), 1u);
  EXPECT_TRUE(logs().contains("no canvas description"));
}

TEST_F(WindowObjectTest, HookFlagsAreAnsweredByExactMask) {
  // Flags 3: moves and the left button.
  EXPECT_EQ(window_->HookInput(3), 1u);  // the hook is on; stopping input fails without a view
  // The question is whether exactly this set is hooked, not whether it is included: with 3
  // installed, 1 and 2 both answer false. Asking for 0 means "is there a hook at all", so it is
  // true here and false after UnhookInput.
  EXPECT_FALSE(window_->IsInputHooked(1));
  EXPECT_FALSE(window_->IsInputHooked(2));
  EXPECT_TRUE(window_->IsInputHooked(3));
  EXPECT_TRUE(window_->IsInputHooked(0));
  EXPECT_EQ(window_->UnhookInput(), 0u);
  EXPECT_FALSE(window_->IsInputHooked(3));
  EXPECT_FALSE(window_->IsInputHooked(0));
}

TEST_F(WindowObjectTest, AHookThatCannotBeMadeLeavesTheHookOff) {
  window_->HookInput(3);
  ASSERT_TRUE(window_->IsInputHooked(3));
  // The earlier hook is given up even though the new one cannot be made, so a failed call does not
  // leave the old flags 3 in force.
  window_->HookInput(0);  // no event type to listen to: no tap
  EXPECT_FALSE(window_->IsInputHooked(3));
  EXPECT_FALSE(window_->IsInputHooked(0));
}

TEST_F(WindowObjectTest, FactoryPicksTheControllerByMode) {
  struct Case {
    uint32_t mode;
    bool whiteboard_controller;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.mode);
    CAnnoAppSettings settings;
    settings.mode = c.mode;
    settings.sharer = 0;
    const std::unique_ptr<CAnnoWindow> window = CreateAnnoWindow(settings);
    ASSERT_NE(window, nullptr);
    const auto* mac = dynamic_cast<const CAnnoWindowMac*>(window.get());
    ASSERT_NE(mac, nullptr);
    // Two separate notions are checked: mode 2 alone gets the CAnnoWindowControllerNWB controller,
    // while is_whiteboard() is true for mode 1 alone. Neither may be used in place of the other.
    EXPECT_EQ(dynamic_cast<CAnnoWindowControllerNWB*>(mac->controller()) != nullptr,
              c.whiteboard_controller);
    EXPECT_EQ(mac->controller()->anno_mode(), static_cast<int32_t>(c.mode));
    EXPECT_EQ(mac->controller()->is_whiteboard(), c.mode == 1);
    EXPECT_FALSE(mac->controller()->is_presenter());
    // The window is its controller's delegate, which is how controller events reach the On...
    // methods tested above.
    EXPECT_EQ(mac->controller()->delegate(), mac);
  }
}

TEST(HookEventMask, EachFlagAddsItsEventTypes) {
  using port::ui::event_mask_bit;
  // macOS reports motion with a button held as a dragged event instead of a moved one, so
  // following the pointer takes all four types.
  EXPECT_EQ(HookEventMask(kAnnoHookMoves),
            event_mask_bit(EventType::kMouseMoved) | event_mask_bit(EventType::kLeftMouseDragged) |
                event_mask_bit(EventType::kRightMouseDragged) |
                event_mask_bit(EventType::kOtherMouseDragged));
  EXPECT_EQ(HookEventMask(kAnnoHookLeft), event_mask_bit(EventType::kLeftMouseDown) |
                                              event_mask_bit(EventType::kLeftMouseUp));
  EXPECT_EQ(HookEventMask(kAnnoHookRight), event_mask_bit(EventType::kRightMouseDown) |
                                               event_mask_bit(EventType::kRightMouseUp));
  EXPECT_EQ(HookEventMask(kAnnoHookOther), event_mask_bit(EventType::kOtherMouseDown) |
                                               event_mask_bit(EventType::kOtherMouseUp));
  // No flags give an empty mask, the case in which HookInput(0) ends up with no hook.
  EXPECT_EQ(HookEventMask(0), 0u);
}

}  // namespace
