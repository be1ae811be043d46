// Cursors: setting records the history by name (only while a test records it) and changes the
// current cursor, image cursors keep their image and a hot spot inside it, hiding nests, refused
// cursors.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "port/gfx/image.h"
#include "port/test/port_test.h"
#include "port/ui/cursor.h"

namespace {

using port::gfx::Image;
using port::gfx::Point;
using port::ui::Cursor;

class CursorTest : public port::test::PortTest {
 protected:
  static Image square(int side) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 0xFF);
    return *Image::create(side, side, static_cast<size_t>(side) * 4,
                          port::gfx::PixelFormat::kPremultipliedFirst32Little, pixels);
  }
};

TEST_F(CursorTest, EverySetIsRecordedAndBecomesCurrent) {
  EXPECT_EQ(Cursor::current().name(), "arrow");  // a fresh process shows the arrow
  EXPECT_TRUE(Cursor::history().empty());
  const std::optional<Cursor> pen = Cursor::create(square(32), {6, 25}, "anno_cursor_pen");
  ASSERT_TRUE(pen);

  Cursor::crosshair().set();
  pen->set();
  pen->set();
  Cursor::arrow().set();

  EXPECT_EQ(Cursor::history(),
            (std::vector<std::string>{"crosshair", "anno_cursor_pen", "anno_cursor_pen", "arrow"}));
  EXPECT_EQ(Cursor::current().name(), "arrow");
  pen->set();
  EXPECT_EQ(Cursor::current().hot_spot(), (Point{6, 25}));
  ASSERT_TRUE(Cursor::current().image());
  EXPECT_EQ(Cursor::current().image()->width(), 32);
  Cursor::clear_history();
  EXPECT_TRUE(Cursor::history().empty());
  EXPECT_EQ(Cursor::current().name(), "anno_cursor_pen");  // clearing keeps the current one
}

TEST_F(CursorTest, SystemCursorsHaveTheirNamesAndNoImage) {
  EXPECT_EQ(Cursor::i_beam().name(), "IBeam");
  EXPECT_EQ(Cursor::pointing_hand().name(), "pointingHand");
  EXPECT_EQ(Cursor::resize_left_right().name(), "resizeLeftRight");
  EXPECT_EQ(Cursor::resize_up_down().name(), "resizeUpDown");
  EXPECT_FALSE(Cursor::arrow().image());
  EXPECT_EQ(Cursor::arrow().hot_spot(), (Point{0, 0}));
}

TEST_F(CursorTest, HotSpotsOutsideTheImageAreMovedToItsEdge) {
  const std::optional<Cursor> cursor = Cursor::create(square(16), {40, -3}, "wide");
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hot_spot(), (Point{16, 0}));
  EXPECT_TRUE(logs().contains("moved into the 16x16 image"));
}

TEST_F(CursorTest, CursorsWithoutNameOrWithANonFiniteHotSpotAreRefused) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Cursor::create(square(8), {1, 1}, ""));
  EXPECT_FALSE(Cursor::create(square(8), {kNaN, 1}, "nan"));
}

TEST_F(CursorTest, HidingNestsAndExtraUnhidesDoNothing) {
  Cursor::hide();
  Cursor::hide();
  Cursor::unhide();
  EXPECT_TRUE(Cursor::is_hidden());
  Cursor::unhide();
  EXPECT_FALSE(Cursor::is_hidden());
  Cursor::unhide();
  Cursor::hide();
  EXPECT_TRUE(Cursor::is_hidden());
}

// Outside the test fixture nobody reads the history: a process that changes cursors for hours
// (every start and stop of drawing does) must not keep a name per change.
TEST(CursorWithoutRecording, SettingCursorsKeepsNoHistory) {
  Cursor::reset();
  for (int i = 0; i < 1000; ++i) {
    Cursor::crosshair().set();
    Cursor::arrow().set();
  }
  EXPECT_TRUE(Cursor::history().empty());
  EXPECT_EQ(Cursor::current().name(), "arrow");  // setting still works
  Cursor::reset();
}

TEST_F(CursorTest, RecordingSwitchedOffForgetsAndSwitchedOnStartsAfresh) {
  Cursor::crosshair().set();
  Cursor::record_history(false);
  EXPECT_TRUE(Cursor::history().empty());
  Cursor::i_beam().set();
  EXPECT_TRUE(Cursor::history().empty());
  EXPECT_EQ(Cursor::current().name(), "IBeam");

  Cursor::record_history(true);
  Cursor::arrow().set();
  EXPECT_EQ(Cursor::history(), std::vector<std::string>{"arrow"});
}

}  // namespace
