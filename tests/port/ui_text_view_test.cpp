// The editable text view: typing and the editing key bindings, surrogate pairs kept whole, the
// delegate's veto, cut, copy and paste through the general pasteboard, marked text, the context
// menu, the content scale, and glyphs drawn where the layout says.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/key_codes.h"
#include "port/ui/pasteboard.h"
#include "port/ui/text_view.h"
#include "port/ui/window.h"
#include "tests/port/ui_test_support.h"

namespace {

using port::gfx::Point;
using port::gfx::Rect;
using port::ui::Event;
using port::ui::EventType;
using port::ui::TextCommand;
using port::ui::TextRange;
using port::ui::TextView;
using port_ui_test::key_down_event;

Event Typed(const std::string& characters) { return key_down_event(0, characters); }

// Writes down what the view asked and told; refuses changes while `refuse` is set.
class RecordingDelegate final : public port::ui::TextViewDelegate {
 public:
  bool should_change_text(TextView&, TextRange range, std::u16string_view replacement) override {
    asked.push_back({range, std::u16string(replacement)});
    return !refuse;
  }
  void text_did_change(TextView&) override { ++changes; }
  void text_did_begin_editing(TextView&) override { ++began; }
  std::vector<port::ui::MenuItem> menu(TextView&, std::vector<port::ui::MenuItem> menu,
                                       const Event&, size_t index) override {
    menu_index = index;
    menu.resize(std::min<size_t>(menu.size(), 2));
    return menu;
  }

  struct Change {
    TextRange range;
    std::u16string replacement;
  };
  std::vector<Change> asked;
  int changes = 0;
  int began = 0;
  bool refuse = false;
  size_t menu_index = 0;
};

class TextViewTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    view_ = TextView::create({0, 0, 300, 200});
    ASSERT_NE(view_, nullptr);
    view_->set_delegate(&delegate_);
  }
  void TearDown() override {
    view_->set_delegate(nullptr);
    view_.reset();
    PortTest::TearDown();
  }

  TextView& view() { return *view_; }

  std::shared_ptr<TextView> view_;
  RecordingDelegate delegate_;
};

TEST_F(TextViewTest, TypingInsertsAtTheCaretAndArrowsMoveIt) {
  view().key_down(Typed("abd"));
  view().key_down(key_down_event(port::ui::kVirtualKeyLeftArrow));
  view().key_down(Typed("c"));
  EXPECT_EQ(view().string(), u"abcd");
  EXPECT_EQ(view().selected_range(), (TextRange{3, 0}));
  EXPECT_EQ(delegate_.began, 1);  // once, at the first change
  EXPECT_EQ(delegate_.changes, 2);  // one per key that typed
}

TEST_F(TextViewTest, EditingKeysRunTheirCommands) {
  view().set_string(u"hello");
  view().key_down(key_down_event(port::ui::kVirtualKeyLeftArrow, {}, port::ui::kEventModifierFlagShift));
  view().key_down(key_down_event(port::ui::kVirtualKeyLeftArrow, {}, port::ui::kEventModifierFlagShift));
  EXPECT_EQ(view().selected_range(), (TextRange{3, 2}));
  view().key_down(key_down_event(port::ui::kVirtualKeyDelete));
  EXPECT_EQ(view().string(), u"hel");
  view().key_down(key_down_event(port::ui::kVirtualKeyReturn, "\r"));
  EXPECT_EQ(view().string(), u"hel\n");
  view().set_selected_range({0, 0});
  view().key_down(key_down_event(port::ui::kVirtualKeyForwardDelete));
  EXPECT_EQ(view().string(), u"el\n");
  view().key_down(key_down_event(0, "a", port::ui::kEventModifierFlagCommand));
  EXPECT_EQ(view().selected_range(), (TextRange{0, 3}));
  // Esc types nothing; the responder above or a subclass decides what it means.
  view().key_down(key_down_event(port::ui::kVirtualKeyEscape, "\x1b"));
  EXPECT_EQ(view().string(), u"el\n");
}

TEST_F(TextViewTest, SurrogatePairsAreDeletedAndCrossedWhole) {
  view().set_string(u"a\U0001F600b");
  ASSERT_EQ(view().length(), 4u);
  view().set_selected_range({3, 0});
  view().perform(TextCommand::kMoveLeft);
  EXPECT_EQ(view().selected_range(), (TextRange{1, 0}));
  view().set_selected_range({3, 0});
  view().perform(TextCommand::kDeleteBackward);
  EXPECT_EQ(view().string(), u"ab");
  // An index inside a pair moves to its start.
  view().set_string(u"\U0001F600");
  view().set_selected_range({1, 0});
  EXPECT_EQ(view().selected_range(), (TextRange{0, 0}));
}

TEST_F(TextViewTest, UnpairedSurrogatesBecomeReplacementCharacters) {
  const char16_t bad[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  view().set_string(bad);
  EXPECT_EQ(view().string(), u"x\uFFFDy\uFFFD");
  EXPECT_NE(view().layout_manager(), nullptr);
}

TEST_F(TextViewTest, ARefusedChangeLeavesEverythingAsItWas) {
  view().set_string(u"abc");
  view().set_selected_range({1, 1});
  delegate_.refuse = true;
  EXPECT_FALSE(view().insert_text(u"XY"));
  view().key_down(key_down_event(port::ui::kVirtualKeyDelete));
  EXPECT_EQ(view().string(), u"abc");
  EXPECT_EQ(view().selected_range(), (TextRange{1, 1}));
  EXPECT_EQ(delegate_.changes, 0);
  ASSERT_EQ(delegate_.asked.size(), 2u);
  EXPECT_EQ(delegate_.asked[0].range, (TextRange{1, 1}));
  EXPECT_EQ(delegate_.asked[0].replacement, u"XY");
  EXPECT_EQ(delegate_.asked[1].replacement, u"");
}

TEST_F(TextViewTest, CutCopyAndPasteGoThroughTheGeneralPasteboard) {
  view().set_string(u"one two");
  view().set_selected_range({0, 3});
  view().key_down(key_down_event(0, "x", port::ui::kEventModifierFlagCommand));
  EXPECT_EQ(view().string(), u" two");
  EXPECT_EQ(port::ui::Pasteboard::general().string_for_type(port::ui::kStringPboardType), "one");
  view().set_selected_range({4, 0});
  view().key_down(key_down_event(0, "v", port::ui::kEventModifierFlagCommand));
  EXPECT_EQ(view().string(), u" twoone");
  view().set_selected_range({1, 3});
  view().key_down(key_down_event(0, "c", port::ui::kEventModifierFlagCommand));
  EXPECT_EQ(port::ui::Pasteboard::general().string_for_type(port::ui::kStringPboardType), "two");
  // A paste is one change, vetted as a whole.
  port::ui::Pasteboard::general().clear_contents();
  port::ui::Pasteboard::general().set_string("\xC3\xA9\xF0\x9F\x98\x80", port::ui::kStringPboardType);
  delegate_.asked.clear();
  view().set_selected_range({0, 0});
  view().perform(TextCommand::kPaste);
  ASSERT_EQ(delegate_.asked.size(), 1u);
  EXPECT_EQ(delegate_.asked[0].replacement, u"\u00E9\U0001F600");
}

TEST_F(TextViewTest, MarkedTextIsReplacedUntilUnmarked) {
  view().set_string(u"ab");
  view().set_selected_range({1, 0});
  ASSERT_TRUE(view().set_marked_text(u"k", {1, 0}));
  ASSERT_TRUE(view().set_marked_text(u"ka", {2, 0}));
  EXPECT_EQ(view().string(), u"akab");
  EXPECT_EQ(view().marked_range(), (TextRange{1, 2}));
  EXPECT_EQ(view().selected_range(), (TextRange{3, 0}));
  // The committed text replaces the composition.
  ASSERT_TRUE(view().insert_text(u"\u304B"));
  EXPECT_EQ(view().string(), u"a\u304Bb");
  EXPECT_FALSE(view().has_marked_text());
  ASSERT_TRUE(view().set_marked_text(u"x", {1, 0}));
  view().unmark_text();
  EXPECT_EQ(view().string(), u"a\u304Bxb");
  EXPECT_FALSE(view().has_marked_text());
}

TEST_F(TextViewTest, UpAndDownMoveBetweenLines) {
  view().set_string(u"abc\ndef\nghi");
  view().set_selected_range({5, 0});  // after "d"
  view().perform(TextCommand::kMoveUp);
  EXPECT_EQ(view().selected_range(), (TextRange{1, 0}));
  view().perform(TextCommand::kMoveUp);
  EXPECT_EQ(view().selected_range(), (TextRange{0, 0}));
  view().set_selected_range({5, 0});
  view().perform(TextCommand::kMoveDown);
  EXPECT_EQ(view().selected_range(), (TextRange{9, 0}));
  view().perform(TextCommand::kMoveDown);
  EXPECT_EQ(view().selected_range(), (TextRange{11, 0}));
}

TEST_F(TextViewTest, TheDelegateShapesTheContextMenu) {
  EXPECT_EQ(TextView::default_menu().size(), 5u);
  view().set_string(u"abc");
  Event click;
  click.type = EventType::kRightMouseDown;
  view().right_mouse_down(click);
  ASSERT_EQ(view().shown_menu().size(), 2u);
  EXPECT_EQ(view().shown_menu()[0].title, "Cut");
  EXPECT_EQ(view().shown_menu()[1].title, "Copy");
}

TEST_F(TextViewTest, ContentIsScaledAndEventsConverted) {
  ASSERT_TRUE(view().scale_unit_square_to_size(2, 2));
  EXPECT_EQ(view().content_bounds(), (Rect{0, 0, 150, 100}));
  EXPECT_FALSE(view().scale_unit_square_to_size(0, 1));
  EXPECT_FALSE(view().scale_unit_square_to_size(std::nan(""), 1));
  EXPECT_EQ(view().content_scale_x(), 2);
  // The view is flipped and outside any window: window coordinates are its superview's, y up.
  Event at;
  at.location_in_window = {40, 200 - 60};
  EXPECT_EQ(view().content_point_for_event(at), (Point{20, 30}));
}

TEST_F(TextViewTest, ClicksPlaceTheCaretByTheLayout) {
  view().set_text_container_inset(10, 10);
  view().set_string(u"abc\ndef");
  const Rect d = view().caret_rect(4);
  const Rect e = view().caret_rect(5);
  EXPECT_GT(d.y, view().caret_rect(0).y);
  EXPECT_GT(e.x, d.x);
  // A point just right of the start of "e" lands before it; right of its middle, after it.
  EXPECT_EQ(view().character_index_for_point({e.x + 0.5, e.y + 2}), 5u);
  EXPECT_EQ(view().character_index_for_point({1000, e.y + 2}), 7u);
  EXPECT_EQ(view().character_index_for_point({0, 0}), 0u);
}

// Injected at screen points: the press makes the view first responder and places the caret,
// the drag selects from there, and typed keys then reach the view.
TEST_F(TextViewTest, PressAndDragSelectThroughTheWindowServer) {
  auto window = port::ui::Window::create({50, 50, 300, 200});
  ASSERT_NE(window, nullptr);
  window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  window->set_content_view(view_);
  window->make_key_and_order_front();
  view().set_string(u"abcdef");
  // Screen points of caret positions: the view fills the window and is flipped.
  const auto on_screen = [&](size_t index) {
    const Rect caret = view().caret_rect(index);
    return Point{50 + caret.x + 0.5, 50 + 200 - (caret.y + caret.height / 2)};
  };
  ASSERT_EQ(port::test::drag_along({on_screen(1), on_screen(3), on_screen(4)}), 0);
  EXPECT_EQ(window->first_responder(), view_.get());
  EXPECT_EQ(view().selected_range(), (TextRange{1, 3}));
  ASSERT_EQ(port::test::type_text("X"), 0);
  EXPECT_EQ(view().string(), u"aXef");
  window->close();
}

// A line break at the end starts a line of its own, where the caret then stands: the text
// takes one more line, as an empty text takes one.
TEST_F(TextViewTest, ALineBreakAtTheEndTakesALine) {
  view().set_string(u"");
  const double empty = view().used_rect().height;
  EXPECT_GT(empty, 0);
  view().set_string(u"a");
  const double one = view().used_rect().height;
  EXPECT_NEAR(one, empty, 0.01);
  view().set_string(u"a\n");
  EXPECT_NEAR(view().used_rect().height, 2 * one, 0.5);
  EXPECT_NEAR(view().caret_rect(2).y, view().caret_rect(0).y + one, 0.5);
}

// Glyph pixels lie within the used rectangle, at the inset and padding, and nowhere else.
TEST_F(TextViewTest, GlyphsAreDrawnWhereTheLayoutPutsThem) {
  view().set_text_container_inset(10, 10);
  view().set_draws_background(false);
  view().set_string(u"HHHH");
  ASSERT_TRUE(view().display());
  const std::optional<port::gfx::Image> image = view().backing_image();
  ASSERT_TRUE(image.has_value());
  Rect used = view().used_rect();
  used.x += view().text_container_inset_width();
  used.y += view().text_container_inset_height();
  int inside = 0;
  int outside = 0;
  const int scale = static_cast<int>(view().backing_store_scale());
  for (int row = 0; row < view().backing_pixel_height(); ++row) {
    for (int column = 0; column < view().backing_pixel_width(); ++column) {
      const uint8_t alpha = image->pixel_bytes(column, row)[3];
      if (alpha < 128) continue;
      const Point point{(column + 0.5) / scale, (row + 0.5) / scale};  // flipped: row 0 on top
      // One point of slack: antialiasing spills over the rectangle's edges.
      if (point.x >= used.x - 1 && point.x <= used.max_x() + 1 && point.y >= used.y - 1 &&
          point.y <= used.max_y() + 1) {
        ++inside;
      } else {
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
}

TEST(Utf16FromUtf8, IllFormedSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC3", u"\uFFFD"},               // cut short
      {"\xE2\x82", u"\uFFFD"},           // cut short after two bytes
      {"\x80x", u"\uFFFDx"},             // stray continuation
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF5\x80", u"\uFFFD\uFFFD"},     // above U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(port::ui::utf16_from_utf8(c.utf8), c.utf16) << c.utf8;
  }
}

}  // namespace
