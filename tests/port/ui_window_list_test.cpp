// The system window list: this process's windows with their entries in display coordinates,
// foreign windows merged by layer, each list option, and the displays' bounds.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "port/sys/foreign_windows.h"
#include "port/sys/running_applications.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"
#include "port/ui/window_list.h"

namespace {

using port::sys::ForeignWindow;
using port::ui::DisplayRect;
using port::ui::Window;
using port::ui::WindowInfo;

// Checks the window list that copy_window_info builds from windows made with Window::create and
// entries handed to set_foreign_windows, then the step between y-up screen and y-down display
// coordinates. The options fixture sets up one fixed mix of windows, and a table runs pairs of
// option and relative window over it. Comparing only the numbers, in list order, checks both which
// windows are chosen and how they are stacked. The remaining tests cover the fields of an entry,
// refused foreign lists and the displays.
std::vector<long> numbers_of(const std::vector<WindowInfo>& infos) {
  std::vector<long> numbers;
  for (const WindowInfo& info : infos) numbers.push_back(info.number);
  return numbers;
}

class WindowListTest : public port::test::PortTest {};

TEST_F(WindowListTest, OwnWindowsAreListedWithTheirOwnerAndDisplayBounds) {
  port::sys::set_current_process_name("Host");
  std::shared_ptr<Window> window = Window::create({100, 200, 300, 400});
  ASSERT_TRUE(window->set_title("Annotation - Pelk"));
  window->set_level(96);
  window->order_front();

  const std::vector<WindowInfo> all = port::ui::copy_window_info(port::ui::kWindowListOptionAll, 0);
  // Exactly one entry also shows that the test starts with no foreign windows in the list.
  ASSERT_EQ(all.size(), 1u);
  const WindowInfo& info = all.front();
  EXPECT_EQ(info.number, window->window_number());
  EXPECT_EQ(info.owner_name, "Host");
  EXPECT_EQ(info.owner_pid, port::sys::current_process_identifier());
  EXPECT_EQ(info.window_name, "Annotation - Pelk");
  // y-up 200..600 on a 1080-point-high main screen is y-down 480..880.
  EXPECT_EQ(info.bounds, (DisplayRect{100, 480, 300, 400}));
  EXPECT_EQ(info.layer, 96);
  EXPECT_TRUE(info.is_on_screen);
}

// Own windows: `front` (layer 3), `back` (layer 0), `hidden` (not on screen). Foreign: the dock
// (layer 20), an editor (layer 0), a desktop picture (layer -2147483624, a desktop element) and
// an off-screen foreign window.
class WindowListOptionsTest : public WindowListTest {
 protected:
  void SetUp() override {
    WindowListTest::SetUp();
    back_ = Window::create({0, 0, 100, 100});
    front_ = Window::create({0, 0, 100, 100});
    // Never ordered front, so it stays off screen for the whole test.
    hidden_ = Window::create({0, 0, 100, 100});
    front_->set_level(3);
    back_->order_front();
    front_->order_front();
    // Rows hold number, owner, pid, title, bounds, layer, alpha, on-screen flag and desktop flag.
    // A fatal failure here makes the framework skip the test body.
    ASSERT_TRUE(port::sys::set_foreign_windows({
        {9001, "Dock", 501, "Dock", {0, 1000, 1920, 80}, 20, 1, true, false},
        {9002, "Editor", 502, "notes.txt", {10, 10, 500, 400}, 0, 1, true, false},
        {9003, "Desktop", 503, "Desktop Picture", {0, 0, 1920, 1080}, -2147483624, 1, true, true},
        {9004, "Editor", 502, "hidden doc", {0, 0, 10, 10}, 0, 1, false, false},
    }));
  }
  long n(const std::shared_ptr<Window>& w) const { return w->window_number(); }

  // Held by the fixture so that the windows are still alive, and so still listed, after SetUp
  // returns.
  std::shared_ptr<Window> back_, front_, hidden_;
};

TEST_F(WindowListOptionsTest, EveryOptionSelectsItsWindowsFrontToBack) {
  using namespace port::ui;
  struct Case {
    uint32_t option;
    long relative;
    std::vector<long> expected;
  };
  // Layers 20, 3, 0, 0 and -2147483624 give the on-screen order. At layer 0 the own window comes
  // before the foreign one, and off-screen windows follow even the desktop picture. Relative
  // window 0 with the "above" option yields the whole on-screen list, while the including option
  // alone finds its window even when that is off screen.
  const std::vector<Case> cases = {
      {kWindowListOptionAll, 0, {9001, n(front_), n(back_), 9002, 9003, n(hidden_), 9004}},
      {kWindowListOptionOnScreenOnly, 0, {9001, n(front_), n(back_), 9002, 9003}},
      {kWindowListOptionOnScreenOnly | kWindowListExcludeDesktopElements, 0,
       {9001, n(front_), n(back_), 9002}},
      {kWindowListOptionOnScreenAboveWindow, n(back_), {9001, n(front_)}},
      {kWindowListOptionOnScreenAboveWindow | kWindowListOptionIncludingWindow, n(back_),
       {9001, n(front_), n(back_)}},
      {kWindowListOptionOnScreenBelowWindow, n(front_), {n(back_), 9002, 9003}},
      {kWindowListOptionOnScreenBelowWindow | kWindowListExcludeDesktopElements, n(front_),
       {n(back_), 9002}},
      {kWindowListOptionOnScreenAboveWindow, 0, {9001, n(front_), n(back_), 9002, 9003}},
      {kWindowListOptionIncludingWindow, 9002, {9002}},
      {kWindowListOptionIncludingWindow, n(hidden_), {n(hidden_)}},
      {kWindowListOptionOnScreenAboveWindow, 424242, {}},  // unknown relative window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numbers_of(copy_window_info(c.option, c.relative)), c.expected)
        << "option " << c.option << " relative " << c.relative;
  }
}

TEST_F(WindowListOptionsTest, ForeignEntriesKeepTheirFacts) {
  // Foreign bounds are already y-down, so they must come back unflipped, unlike those of own
  // windows.
  const std::vector<WindowInfo> listed =
      port::ui::copy_window_info(port::ui::kWindowListOptionIncludingWindow, 9002);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].owner_name, "Editor");
  EXPECT_EQ(listed[0].owner_pid, 502);
  EXPECT_EQ(listed[0].window_name, "notes.txt");
  EXPECT_EQ(listed[0].bounds, (DisplayRect{10, 10, 500, 400}));
}

TEST_F(WindowListTest, BadForeignEntriesAreRefusedWhole) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // A valid list goes in first, so that the checks at the end can tell a refused list from one
  // that replaced or emptied it.
  ASSERT_TRUE(port::sys::set_foreign_windows({{7, "A", 2, "a", {0, 0, 1, 1}, 0, 1, true, false}}));
  const std::vector<ForeignWindow> bad[] = {
      {{0, "A", 2, "zero number", {0, 0, 1, 1}, 0, 1, true, false}},
      {{8, "A", 2, "nan", {kNaN, 0, 1, 1}, 0, 1, true, false}},
      {{8, "A", 2, "negative", {0, 0, -1, 1}, 0, 1, true, false}},
      {{8, "A", 2, "alpha", {0, 0, 1, 1}, 0, 1.5, true, false}},
  };
  // Each list has a single fault: number 0, a NaN origin, a negative width, or an alpha above 1.
  for (const auto& windows : bad) EXPECT_FALSE(port::sys::set_foreign_windows(windows));
  ASSERT_EQ(port::sys::foreign_windows().size(), 1u);
  EXPECT_EQ(port::sys::foreign_windows()[0].number, 7);
}

TEST_F(WindowListTest, DisplaysHaveTheirBoundsInDisplayCoordinates) {
  // A second screen to the right, its bottom 100 points above the main screen's bottom.
  const uint32_t right = port::ui::add_screen({1920, 100, 1280, 800}, {1920, 100, 1280, 775}, 2);
  ASSERT_NE(right, 0u);
  EXPECT_EQ(port::ui::main_display_id(), 1u);
  EXPECT_EQ(port::ui::display_bounds(1), (DisplayRect{0, 0, 1920, 1080}));
  // The top edge is 1080 − (100 + 800) = 180, measured from the main screen's top and not from
  // this screen's own height.
  EXPECT_EQ(port::ui::display_bounds(right), (DisplayRect{1920, 180, 1280, 800}));
  // An unknown display gives an empty rectangle, not an error.
  EXPECT_EQ(port::ui::display_bounds(77), (DisplayRect{0, 0, 0, 0}));

  // x 1900..2000 straddles the shared edge at 1920, and y 200..300 lies within both displays. The
  // second argument caps how many are returned, so a cap of 1 keeps just the main display.
  EXPECT_EQ(port::ui::displays_with_rect({1900, 200, 100, 100}, 8), (std::vector<uint32_t>{1, right}));
  EXPECT_EQ(port::ui::displays_with_rect({1900, 200, 100, 100}, 1), (std::vector<uint32_t>{1}));
  // x 3000 is within the right display, but that one starts at y 180, so y 0..10 touches neither.
  EXPECT_EQ(port::ui::displays_with_rect({3000, 0, 10, 10}, 8), std::vector<uint32_t>{});
  // A rectangle that is not finite gives no result at all, which differs from the empty list
  // above.
  EXPECT_FALSE(port::ui::displays_with_rect({0, std::numeric_limits<double>::infinity(), 1, 1}, 8));

  // y 6 becomes 1080 − (6 + 8) = 1066, and the same flip takes it back to 6.
  const port::ui::ScreenRect round_trip =
      port::ui::to_screen_rect(port::ui::to_display_rect({5, 6, 7, 8}));
  EXPECT_EQ(round_trip, (port::ui::ScreenRect{5, 6, 7, 8}));
}

}  // namespace
