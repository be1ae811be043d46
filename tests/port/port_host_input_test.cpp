// The hosts' input functions: pointer kinds reach the window server as their events, a drag
// picks the held button, keys reach the first responder, the front window is found by title,
// and every bad argument gives a non-zero result.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "anno/port_host.h"
#include "port/rt/notification_center.h"
#include "port/test/port_test.h"
#include "port/ui/capture.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using namespace port_ui_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class PortHostInputTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    made_ = make_recording_window({100, 100, 200, 200}, log_);
  }
  EventLog log_;
  RecordingWindow made_;
};

TEST_F(PortHostInputTest, EachPointerKindBecomesItsEvent) {
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_MOVE, 150, 150, 0, 0), 2);  // no view tracks moves
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_LEFT_DOWN, 150, 160, 1, 0x100000), 0);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_DRAG, 155, 165, 0, 0x100000), 0);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_LEFT_UP, 156, 166, 1, 0), 0);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_RIGHT_DOWN, 150, 150, 2, 0), 0);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_DRAG, 151, 151, 0, 0), 0);  // the right button now
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_RIGHT_UP, 152, 152, 2, 0), 0);

  EXPECT_EQ(log_.types_for(made_.content.get()),
            (std::vector{EventType::kLeftMouseDown, EventType::kLeftMouseDragged,
                         EventType::kLeftMouseUp, EventType::kRightMouseDown,
                         EventType::kRightMouseDragged, EventType::kRightMouseUp}));
  const Event& press = log_.entries()[0].event;
  EXPECT_EQ(press.location_in_window, (Point{50, 60}));
  EXPECT_EQ(press.modifier_flags, 0x100000u);
  EXPECT_EQ(press.click_count, 1);
  EXPECT_EQ(log_.entries()[3].event.click_count, 2);
  EXPECT_EQ(port::ui::mouse_location(), (Point{152, 152}));
}

TEST_F(PortHostInputTest, EachTouchPhaseBecomesItsEvent) {
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_DOWN, 4, 150, 160), 0);
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_MOVE, 4, 155, 165), 0);
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_UP, 4, 156, 166), 0);
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_DOWN, 5, 10, 10), 2);  // over no window

  using port::ui::TouchPhase;
  ASSERT_EQ(log_.entries().size(), 3u);
  const std::array phases{TouchPhase::kBegan, TouchPhase::kMoved, TouchPhase::kEnded};
  for (size_t i = 0; i < phases.size(); ++i) {
    EXPECT_EQ(log_.entries()[i].event.type, EventType::kDirectTouch);
    EXPECT_EQ(log_.entries()[i].event.touch_phase, phases[i]);
    EXPECT_EQ(log_.entries()[i].event.touch_id, 4u);
  }
  EXPECT_EQ(log_.entries()[0].event.location_in_window, (Point{50, 60}));
  EXPECT_EQ(log_.entries()[2].event.location_in_window, (Point{56, 66}));
}

TEST_F(PortHostInputTest, KeysReachTheKeyWindowsFirstResponder) {
  made_.window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  made_.content->takes_first_responder = true;
  ASSERT_TRUE(made_.window->make_first_responder(made_.content.get()));
  ASSERT_TRUE(made_.window->make_key_window());
  EXPECT_EQ(anno_port_key(1, 9, "v", 0x100000), 0);
  EXPECT_EQ(anno_port_key(0, 9, "v", 0x100000), 0);
  EXPECT_EQ(anno_port_key(1, 123, "", 0), 0);  // an arrow types nothing
  ASSERT_EQ(log_.entries().size(), 3u);
  EXPECT_EQ(log_.entries()[0].event.type, EventType::kKeyDown);
  EXPECT_EQ(log_.entries()[0].event.key_code, 9);
  EXPECT_EQ(log_.entries()[0].event.characters, "v");
  EXPECT_EQ(log_.entries()[1].event.type, EventType::kKeyUp);
  EXPECT_EQ(log_.entries()[2].event.key_code, 123);
}

TEST_F(PortHostInputTest, BadArgumentsGiveOneAndChangeNothing) {
  EXPECT_EQ(anno_port_mouse(6, 150, 150, 1, 0), 1);
  EXPECT_EQ(anno_port_mouse(-1, 150, 150, 1, 0), 1);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_LEFT_DOWN, kNaN, 150, 1, 0), 1);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_LEFT_DOWN, 150, 150, -1, 0), 1);
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_DRAG, 150, 150, 0, 0), 1);  // nothing pressed
  EXPECT_EQ(anno_port_mouse(ANNO_PORT_MOUSE_DRAG, kNaN, 150, 0, 0), 1);
  EXPECT_EQ(anno_port_touch(3, 1, 150, 150), 1);
  EXPECT_EQ(anno_port_touch(-1, 1, 150, 150), 1);
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_DOWN, 1, 150, kNaN), 1);
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_MOVE, 1, 150, 150), 1);  // not down
  EXPECT_EQ(anno_port_touch(ANNO_PORT_TOUCH_UP, 1, 150, 150), 1);
  EXPECT_EQ(anno_port_key(1, 0, nullptr, 0), 1);
  EXPECT_EQ(anno_port_key(2, 0, "a", 0), 1);
  EXPECT_EQ(anno_port_key(1, 0, "\xFF", 0), 1);
  EXPECT_TRUE(log_.entries().empty());
  EXPECT_EQ(port::ui::pressed_mouse_buttons(), 0u);
}

TEST_F(PortHostInputTest, FrontWindowIsFoundByItsExactTitle) {
  ASSERT_TRUE(made_.window->set_title("Whiteboard - Pelk"));
  std::shared_ptr<port::ui::Window> same_title = port::ui::Window::create({0, 0, 10, 10});
  ASSERT_TRUE(same_title->set_title("Whiteboard - Pelk"));
  same_title->order_front();  // in front of the first
  std::shared_ptr<port::ui::Window> hidden = port::ui::Window::create({0, 0, 10, 10});
  ASSERT_TRUE(hidden->set_title("Hidden"));

  EXPECT_EQ(anno_port_front_window("Whiteboard - Pelk"), same_title->window_number());
  same_title->order_out();
  EXPECT_EQ(anno_port_front_window("Whiteboard - Pelk"), made_.window->window_number());
  EXPECT_EQ(anno_port_front_window("Whiteboard"), 0);
  EXPECT_EQ(anno_port_front_window("Hidden"), 0);
  EXPECT_EQ(anno_port_front_window(nullptr), 0);
}

}  // namespace

namespace {

TEST_F(PortHostInputTest, HostViewsOpenAsShownWindowsAndCloseOnce) {
  void* view = anno_port_open_host_view("Meeting", 300, 400, 640, 480);
  ASSERT_NE(view, nullptr);
  const long number = anno_port_front_window("Meeting");
  ASSERT_NE(number, 0);
  const std::shared_ptr<port::ui::Window> window = port::ui::Window::with_number(number);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->content_view(), view);
  EXPECT_EQ(window->frame(), (port::ui::ScreenRect{300, 400, 640, 480}));

  EXPECT_EQ(anno_port_close_host_view(view), 0);
  EXPECT_EQ(anno_port_front_window("Meeting"), 0);
  EXPECT_EQ(anno_port_close_host_view(view), 1);
  EXPECT_EQ(anno_port_close_host_view(nullptr), 1);
}

TEST_F(PortHostInputTest, HostViewsAreRefusedForBadTitlesAndFrames) {
  EXPECT_EQ(anno_port_open_host_view(nullptr, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(anno_port_open_host_view("\xff", 0, 0, 10, 10), nullptr);
  EXPECT_EQ(anno_port_open_host_view("Meeting", 0, 0, kNaN, 10), nullptr);
  EXPECT_EQ(anno_port_open_host_view("Meeting", 0, 0, -5, 10), nullptr);
}

TEST_F(PortHostInputTest, WindowAtFindsTheFrontmostWindowHoldingThePoint) {
  // The recording window covers (100, 100)-(300, 300); a floating one lies over part of it.
  EventLog other_log;
  RecordingWindow floating = make_recording_window({250, 250, 100, 100}, other_log,
                                                   port::ui::kFloatingWindowLevel);
  EXPECT_EQ(anno_port_window_at(150, 150), made_.window->window_number());
  EXPECT_EQ(anno_port_window_at(260, 260), floating.window->window_number());
  EXPECT_EQ(anno_port_window_at(340, 340), floating.window->window_number());
  EXPECT_EQ(anno_port_window_at(50, 50), 0);
  EXPECT_EQ(anno_port_window_at(kNaN, 150), 0);
  floating.window->order_out();
  EXPECT_EQ(anno_port_window_at(260, 260), made_.window->window_number());
}

TEST_F(PortHostInputTest, WindowAtUsesThePointersEdgeRule) {
  // The recording window covers (100, 100)-(300, 300): left and top edges in, right and bottom out.
  const long inside = made_.window->window_number();
  EXPECT_EQ(anno_port_window_at(100, 150), inside);
  EXPECT_EQ(anno_port_window_at(150, 300), inside);
  EXPECT_EQ(anno_port_window_at(300, 150), 0);
  EXPECT_EQ(anno_port_window_at(150, 100), 0);
  // Input routing agrees: a press on the top edge reaches the window, one on the bottom does not.
  EXPECT_EQ(port::ui::inject_mouse_down(port::ui::MouseButton::kLeft, {150, 300}, 1, 0),
            port::ui::kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_up(port::ui::MouseButton::kLeft, {150, 300}, 1, 0),
            port::ui::kInputDelivered);
  EXPECT_EQ(port::ui::inject_mouse_down(port::ui::MouseButton::kLeft, {150, 100}, 1, 0),
            port::ui::kInputUnclaimed);
}

TEST_F(PortHostInputTest, WillCloseObserverMayOpenMoreHostViews) {
  void* view = anno_port_open_host_view("Meeting", 300, 400, 640, 480);
  ASSERT_NE(view, nullptr);
  std::vector<void*> opened;
  port::rt::NotificationCenter::default_center().add_observer(
      port::ui::kWindowWillCloseNotification, nullptr, [&opened](const port::rt::Notification&) {
        if (!opened.empty()) return;
        // Enough views to make the host's list grow.
        for (int i = 0; i < 8; ++i) {
          opened.push_back(anno_port_open_host_view("More", 0, 0, 10, 10));
        }
      });

  EXPECT_EQ(anno_port_close_host_view(view), 0);

  EXPECT_EQ(anno_port_front_window("Meeting"), 0);
  ASSERT_EQ(opened.size(), 8u);
  for (void* more : opened) {
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(anno_port_close_host_view(more), 0);
  }
  EXPECT_EQ(anno_port_close_host_view(view), 1);
}

TEST_F(PortHostInputTest, HostViewsAreShownAndClosedOnTheMainThreadOnly) {
  void* view = anno_port_open_host_view("Meeting", 500, 100, 200, 200);
  ASSERT_NE(view, nullptr);
  int shown = -1;
  int closed = -1;
  std::thread other([&] {
    shown = anno_port_host_view_show_screen(view, 100, 100, 200, 200);
    closed = anno_port_close_host_view(view);
  });
  other.join();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(logs().contains("main thread"));
  EXPECT_NE(anno_port_front_window("Meeting"), 0);  // still open
  EXPECT_EQ(anno_port_close_host_view(view), 0);
}

TEST_F(PortHostInputTest, AHostViewShowsTheScreenAreaAsItIsNow) {
  // A red square is what the screen shows at (100, 100)-(300, 300).
  made_.window->set_background_color({1, 0, 0, 1});
  void* view = anno_port_open_host_view("Meeting", 500, 100, 200, 200);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(anno_port_host_view_show_screen(view, 100, 100, 200, 200), 0);
  const std::optional<port::gfx::Image> shown =
      port::ui::snapshot_window(anno_port_front_window("Meeting"));
  ASSERT_TRUE(shown);
  const std::array<uint8_t, 4> middle = shown->pixel_bytes(100, 100);  // B, G, R, A
  EXPECT_EQ(middle[2], 255);
  EXPECT_EQ(middle[0], 0);

  EXPECT_EQ(anno_port_host_view_show_screen(nullptr, 100, 100, 200, 200), 1);
  EXPECT_EQ(anno_port_host_view_show_screen(made_.content.get(), 100, 100, 200, 200), 1);
  EXPECT_EQ(anno_port_host_view_show_screen(view, 100, 100, 0, 200), 1);
  EXPECT_EQ(anno_port_host_view_show_screen(view, kNaN, 100, 10, 10), 1);
  EXPECT_EQ(anno_port_host_view_show_screen(view, 5000, 5000, 10, 10), 1);  // off the screen
  EXPECT_EQ(anno_port_close_host_view(view), 0);
}

}  // namespace
