// The full-screen checks over window-list entries: covering the display a window lies on (the
// second display too), one point short on any side, the presenter window by name, bad bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/mac/anno_window_list_checks.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"
#include "port/ui/window_list.h"

namespace {

using port::ui::DisplayRect;
using port::ui::WindowInfo;

WindowInfo WindowWith(DisplayRect bounds, std::string name = "Slide Show") {
  WindowInfo info;
  info.number = 77;
  info.window_name = std::move(name);
  info.bounds = bounds;
  return info;
}

class WindowListChecksTest : public port::test::PortTest {};

TEST_F(WindowListChecksTest, CoveringTheWholeDisplayCounts) {
  // The default display is 1920 x 1080.
  struct Case {
    const char* what;
    DisplayRect bounds;
    bool covers;
  };
  const Case kCases[] = {
      {"exactly the display", {0, 0, 1920, 1080}, true},
      {"larger on every side", {-10, -10, 1940, 1100}, true},
      {"one point short on the left", {1, 0, 1919, 1080}, false},
      {"one point short on the right", {0, 0, 1919, 1080}, false},
      {"one point short at the top", {0, 1, 1920, 1079}, false},
      {"one point short at the bottom", {0, 0, 1920, 1079}, false},
      {"a small window", {100, 100, 800, 600}, false},
      {"bounds that are no rectangle", {NAN, 0, 1920, 1080}, false},
      {"a negative size", {0, 0, -1920, 1080}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsWindowCoveringDisplay(WindowWith(c.bounds)), c.covers);
    EXPECT_EQ(IsPresenterOrFullScreenWindow(WindowWith(c.bounds)), c.covers);
  }
}

TEST_F(WindowListChecksTest, TheDisplayTheWindowLiesOnIsTheOneToCover) {
  // A second display right of the main one, y downward from the main display's top.
  ASSERT_NE(port::ui::add_screen({1920, 0, 1280, 800}, {1920, 0, 1280, 775}, 1), 0u);
  EXPECT_TRUE(IsWindowCoveringDisplay(WindowWith({1920, 280, 1280, 800})));
  EXPECT_FALSE(IsWindowCoveringDisplay(WindowWith({1920, 280, 1280, 799})));
  // Off every display: the main display is the one to cover.
  EXPECT_FALSE(IsWindowCoveringDisplay(WindowWith({5000, 5000, 10, 10})));
}

TEST_F(WindowListChecksTest, PresenterWindowCountsWhateverItsSize) {
  EXPECT_TRUE(IsPresenterOrFullScreenWindow(WindowWith({10, 10, 300, 200}, "Presenter Window")));
  EXPECT_FALSE(IsWindowCoveringDisplay(WindowWith({10, 10, 300, 200}, "Presenter Window")));
  EXPECT_FALSE(IsPresenterOrFullScreenWindow(WindowWith({10, 10, 300, 200}, "Presenter Windows")));
  EXPECT_FALSE(IsPresenterOrFullScreenWindow(WindowWith({10, 10, 300, 200}, "Presenter")));
}

TEST_F(WindowListChecksTest, NothingCoversWithoutDisplays) {
  port::ui::remove_all_screens();
  EXPECT_FALSE(IsWindowCoveringDisplay(WindowWith({0, 0, 1920, 1080})));
}

}  // namespace
