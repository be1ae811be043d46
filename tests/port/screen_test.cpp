// The headless screens: the default screen, setting the main screen's backing scale, adding and
// resetting screens, and refusing values no screen may hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "port/test/port_test.h"
#include "port/ui/screen.h"

namespace {

using port::ui::Screen;
using port::ui::ScreenRect;

// Exercises the process-wide list of headless screens through free functions that change it and
// the Screen class that reads it back. The default screen has number 1 and comes first; add_screen
// appends and returns the new number, with 0 meaning refusal. Refused values leave the list as it
// was and log a reason, which tests look up in the fixture's logs(). reset_screens returns to the
// single default screen and restarts the numbering.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class ScreenTest : public port::test::PortTest {
 protected:
  // The screen list outlives a single test, so it is reset here as well as in TearDown; a test
  // then does not depend on what ran before it.
  void SetUp() override {
    PortTest::SetUp();
    port::ui::reset_screens();
  }
  // Undoes the set-up in reverse order, so the screens are reset while the base fixture is still
  // in place.
  void TearDown() override {
    port::ui::reset_screens();
    PortTest::TearDown();
  }
};

TEST_F(ScreenTest, StartsWithOneFullHdScreenBelowAMenuBar) {
  const std::vector<Screen> screens = Screen::screens();
  ASSERT_EQ(screens.size(), 1u);
  const std::optional<Screen> main = Screen::main_screen();
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(main->screen_number(), 1u);
  EXPECT_EQ(main->frame(), (ScreenRect{0, 0, 1920, 1080}));
  // Same origin and width as the frame, but 1080 - 25 = 1055 in height: the strip for the menu bar
  // is taken from the side away from the origin.
  EXPECT_EQ(main->visible_frame(), (ScreenRect{0, 0, 1920, 1055}));
  EXPECT_EQ(main->backing_scale_factor(), 1.0);
}

TEST_F(ScreenTest, MainScreenScaleChangesOnlyTheMainScreen) {
  const uint32_t second = port::ui::add_screen({1920, 0, 1280, 800}, {1920, 0, 1280, 800}, 1.0);
  ASSERT_NE(second, 0u);

  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));

  const std::vector<Screen> screens = Screen::screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].backing_scale_factor(), 2.0);
  EXPECT_EQ(screens[0].frame(), (ScreenRect{0, 0, 1920, 1080}));  // only the factor changed
  EXPECT_EQ(screens[1].screen_number(), second);
  EXPECT_EQ(screens[1].backing_scale_factor(), 1.0);
  // Both ways of reaching the main screen have to report the new factor.
  EXPECT_EQ(Screen::main_screen()->backing_scale_factor(), 2.0);
}

TEST_F(ScreenTest, ScreensAreAddedAfterTheMainScreenWithTheirOwnNumbers) {
  // A negative origin is valid: this screen spans x from -1440 to 0 and so touches the main
  // screen's left edge.
  const uint32_t second = port::ui::add_screen({-1440, 0, 1440, 900}, {-1440, 0, 1440, 875}, 2.0);
  const uint32_t third = port::ui::add_screen({0, 1080, 800, 600}, {0, 1080, 800, 600}, 1.5);
  EXPECT_NE(second, 0u);
  EXPECT_NE(third, 0u);
  EXPECT_NE(second, third);
  // Number 1 belongs to the default screen.
  EXPECT_NE(second, 1u);

  const std::vector<Screen> screens = Screen::screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].screen_number(), 1u);
  EXPECT_EQ(screens[1].frame(), (ScreenRect{-1440, 0, 1440, 900}));
  EXPECT_EQ(screens[1].visible_frame(), (ScreenRect{-1440, 0, 1440, 875}));
  EXPECT_EQ(screens[2].backing_scale_factor(), 1.5);
  EXPECT_EQ(Screen::main_screen()->screen_number(), 1u);
}

TEST_F(ScreenTest, UnusableBackingScaleFactorsAreRefused) {
  // NaN and positive infinity are listed because a check for factor <= 0 alone would let both
  // through.
  for (const double factor : {0.0, -1.0, kNaN, kInfinity, -kInfinity}) {
    SCOPED_TRACE(factor);
    EXPECT_FALSE(port::ui::set_main_screen_backing_scale_factor(factor));
    EXPECT_EQ(Screen::main_screen()->backing_scale_factor(), 1.0);
    // The rectangles are acceptable here, so only the factor can cause the refusal.
    EXPECT_EQ(port::ui::add_screen({0, 0, 10, 10}, {0, 0, 10, 10}, factor), 0u);
  }
  EXPECT_EQ(Screen::screens().size(), 1u);
  EXPECT_TRUE(logs().contains("refused factor"));
}

TEST_F(ScreenTest, UnusableFramesAreRefused) {
  struct Case {
    const char* name;
    ScreenRect frame;
    ScreenRect visible;
  };
  // The factor passed below is valid, so the rectangles decide. A visible frame has to lie within
  // its frame, not merely be smaller: the 5 by 5 one at x = 20 fits by size but starts beyond the
  // right edge at 10.
  const std::vector<Case> cases = {
      {"negative width", {0, 0, -10, 10}, {0, 0, 0, 0}},
      {"negative height", {0, 0, 10, -10}, {0, 0, 0, 0}},
      {"NaN origin", {kNaN, 0, 10, 10}, {0, 0, 10, 10}},
      {"infinite size", {0, 0, kInfinity, 10}, {0, 0, 10, 10}},
      {"visible frame wider than the frame", {0, 0, 10, 10}, {0, 0, 11, 10}},
      {"visible frame beside the frame", {0, 0, 10, 10}, {20, 0, 5, 5}},
      {"NaN visible frame", {0, 0, 10, 10}, {0, kNaN, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port::ui::add_screen(c.frame, c.visible, 1.0), 0u);
  }
  EXPECT_EQ(Screen::screens().size(), 1u);
  EXPECT_TRUE(logs().contains("[Screen::add_screen] refused screen"));
}

TEST_F(ScreenTest, WithoutScreensThereIsNoMainScreenUntilReset) {
  port::ui::remove_all_screens();
  EXPECT_TRUE(Screen::screens().empty());
  EXPECT_FALSE(Screen::main_screen().has_value());
  // 2.0 is accepted when a screen exists, so this failure comes from the empty list.
  EXPECT_FALSE(port::ui::set_main_screen_backing_scale_factor(2.0));
  EXPECT_TRUE(logs().contains("there is no screen"));

  port::ui::reset_screens();
  ASSERT_EQ(Screen::screens().size(), 1u);
  EXPECT_EQ(Screen::main_screen()->screen_number(), 1u);
  EXPECT_EQ(Screen::main_screen()->backing_scale_factor(), 1.0);
}

TEST_F(ScreenTest, ResetDropsAddedScreensAndRestoresTheDefaultFactor) {
  // Changes both the number of screens and the main screen's factor, so the reset has two things
  // to undo.
  port::ui::add_screen({1920, 0, 100, 100}, {1920, 0, 100, 100}, 1.0);
  port::ui::set_main_screen_backing_scale_factor(3.0);

  port::ui::reset_screens();

  ASSERT_EQ(Screen::screens().size(), 1u);
  EXPECT_EQ(Screen::main_screen()->backing_scale_factor(), 1.0);
  // Numbering starts over too: the next screen again follows the default one.
  EXPECT_EQ(port::ui::add_screen({1920, 0, 100, 100}, {1920, 0, 100, 100}, 1.0), 2u);
}

}  // namespace
