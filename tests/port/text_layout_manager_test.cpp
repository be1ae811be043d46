// Tests of the text layer's attributed strings, font lookup and layout manager: the UTF-16 index
// map, substitution reported as a missing family, paragraphs and their line fragments, clusters
// sharing one rectangle, wrapping, truncation to a height, and glyphs drawn where they were laid
// out (read back from pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "port/gfx/bitmap_context.h"
#include "port/test/port_test.h"
#include "port/text/attributed_string.h"
#include "port/text/font.h"
#include "port/text/layout_manager.h"

namespace {

using port::gfx::Rect;
using port::text::AttributedString;
using port::text::Font;
using port::text::LayoutManager;
using port::text::TextAttributes;

constexpr char kPinnedFamily[] = "DejaVu Sans";
// Positions computed in doubles from pango units: equal within this.
constexpr double kTolerance = 1e-6;

class TextLayoutTest : public port::test::PortTest {
 protected:
  static TextAttributes Attributes(double size = 12) {
    return TextAttributes{*Font::create(kPinnedFamily, size), {0, 0, 0, 1}, {}, 0, 0};
  }
  static AttributedString String(const std::u16string& units, double size = 12) {
    std::optional<AttributedString> made = AttributedString::create(units, Attributes(size));
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
  }
  static LayoutManager Layout(const std::u16string& units, double width,
                              double size = 12) {
    std::optional<LayoutManager> made = LayoutManager::create(String(units, size), width);
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
  }
};

TEST_F(TextLayoutTest, AttributedString_MapsUtf16IndicesToUtf8Bytes) {
  // a (1 byte), é (2), 😀 as a surrogate pair (4), b (1).
  const AttributedString s = String(u"a\u00E9\U0001F600b");
  ASSERT_EQ(s.length(), 5u);
  EXPECT_EQ(s.utf8(), "a\xC3\xA9\xF0\x9F\x98\x80" "b");
  const size_t bytes[] = {0, 1, 3, 3, 7, 8};
  for (size_t i = 0; i <= s.length(); ++i) EXPECT_EQ(s.byte_offset(i), bytes[i]) << i;
  EXPECT_EQ(s.unit_index(0), 0u);
  EXPECT_EQ(s.unit_index(2), 1u);  // inside é
  EXPECT_EQ(s.unit_index(5), 2u);  // inside the pair: its first unit
  EXPECT_EQ(s.unit_index(7), 4u);
  EXPECT_EQ(s.unit_index(8), 5u);
}

TEST_F(TextLayoutTest, AttributedString_RefusesUnitsThatAreNotUtf16) {
  for (const std::u16string& units : {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                                      std::u16string(u"a\xD800" u"b")}) {
    EXPECT_FALSE(AttributedString::create(units, Attributes()).has_value());
  }
}

TEST_F(TextLayoutTest, FontFind_MissingFamilyIsNoneAndHelveticaIsAlwaysThere) {
  EXPECT_TRUE(Font::find(kPinnedFamily, 0, 0, 12).has_value());
  EXPECT_FALSE(Font::find("No Such Family Anywhere", 0, 0, 12).has_value());
  const std::optional<Font> helvetica = Font::find(port::text::kHelveticaFamily, 0, 0, 12);
  ASSERT_TRUE(helvetica.has_value());
  EXPECT_EQ(helvetica->family_name(), "Helvetica");
  // The manager's weight scale: 9 and above bold; off the scale refused.
  EXPECT_FALSE(Font::find(kPinnedFamily, 0, 5, 12)->is_bold());
  EXPECT_TRUE(Font::find(kPinnedFamily, 0, 9, 12)->is_bold());
  EXPECT_TRUE(Font::find(kPinnedFamily, port::text::kBoldFontMask, 0, 12)->is_bold());
  EXPECT_FALSE(Font::find(kPinnedFamily, 0, 16, 12).has_value());
  EXPECT_FALSE(Font::find(kPinnedFamily, 0, -1, 12).has_value());
}

TEST_F(TextLayoutTest, Paragraphs_StackTheirLinesAndSeparatorsEndTheirLine) {
  const LayoutManager layout = Layout(u"ab\ncd\n", LayoutManager::kUnlimitedWidth);
  const double h = layout.default_line_height();
  ASSERT_GT(h, 12);
  ASSERT_EQ(layout.line_fragments().size(), 3u);  // "ab", "cd" and the empty last paragraph
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(layout.line_fragments()[i].used_rect.y, i * h, kTolerance) << i;
    EXPECT_NEAR(layout.line_fragments()[i].used_rect.height, h, kTolerance) << i;
  }
  EXPECT_EQ(layout.line_fragments()[0].location, 0u);
  EXPECT_EQ(layout.line_fragments()[0].length, 3u);  // with its line feed
  EXPECT_EQ(layout.line_fragments()[2].location, 6u);
  EXPECT_EQ(layout.line_fragments()[2].length, 0u);
  const Rect b = layout.bounding_rect_for_character(1);
  const Rect feed = layout.bounding_rect_for_character(2);
  EXPECT_NEAR(feed.x, b.x + b.width, kTolerance);
  EXPECT_EQ(feed.width, 0);
  EXPECT_NEAR(feed.y, 0, kTolerance);
  EXPECT_NEAR(layout.bounding_rect_for_character(3).y, h, kTolerance);
  const Rect used = layout.used_rect();
  EXPECT_NEAR(used.height, 3 * h, kTolerance);
  EXPECT_TRUE(layout.bounding_rect_for_character(6).is_empty());  // past the end
}

TEST_F(TextLayoutTest, CharacterRects_AreTheirClustersAdvanceUnrounded) {
  const LayoutManager layout = Layout(u"aa", LayoutManager::kUnlimitedWidth, 13);
  const Rect first = layout.bounding_rect_for_character(0);
  const Rect second = layout.bounding_rect_for_character(1);
  EXPECT_NEAR(second.x, first.x + first.width, kTolerance);
  // 13-point DejaVu 'a' advances 7.95 points: hinting and rounding would make it whole.
  EXPECT_GT(std::fabs(first.width - std::round(first.width)), 0.01) << first.width;
}

TEST_F(TextLayoutTest, CharacterRects_LettersOfOneClusterShareItsRectangle) {
  // e and a combining acute accent are one cluster.
  const LayoutManager combined = Layout(u"xe\u0301y", LayoutManager::kUnlimitedWidth);
  EXPECT_EQ(combined.bounding_rect_for_character(1), combined.bounding_rect_for_character(2));
  EXPECT_GT(combined.bounding_rect_for_character(1).width, 0);
  EXPECT_NEAR(combined.bounding_rect_for_character(3).x,
              combined.bounding_rect_for_character(1).x +
                  combined.bounding_rect_for_character(1).width,
              kTolerance);
  // The pinned DejaVu Sans joins f+l and f+i into one ligature glyph: both letters get its
  // whole advance.
  for (const std::u16string& pair : {std::u16string(u"fl"), std::u16string(u"fi")}) {
    const LayoutManager layout = Layout(pair + u"x", LayoutManager::kUnlimitedWidth);
    const Rect shared = layout.bounding_rect_for_character(0);
    EXPECT_EQ(layout.bounding_rect_for_character(1), shared);
    EXPECT_NEAR(layout.bounding_rect_for_character(2).x, shared.x + shared.width, kTolerance);
  }
}

TEST_F(TextLayoutTest, WordWrapping_BreaksAtTheContainerWidth) {
  const LayoutManager wide = Layout(u"hello world", LayoutManager::kUnlimitedWidth);
  ASSERT_EQ(wide.line_fragments().size(), 1u);
  const double word = wide.bounding_rect_for_character(5).x;  // "hello"
  const LayoutManager narrow = Layout(u"hello world", word + 5);
  ASSERT_EQ(narrow.line_fragments().size(), 2u);
  EXPECT_EQ(narrow.line_fragments()[1].location, 6u);
  EXPECT_NEAR(narrow.bounding_rect_for_character(6).x, 0, kTolerance);
  EXPECT_LE(narrow.used_rect().width, word + 5);
  EXPECT_NEAR(narrow.line_fragments()[0].rect.width, word + 5, kTolerance);
}

TEST_F(TextLayoutTest, ParagraphStyle_AlignsLinesAndSpacesParagraphs) {
  struct Case {
    port::text::TextAlignment alignment;
    port::text::LineBreakMode mode;
    double expected_left;  // as a fraction of the room the line leaves
  };
  constexpr double kWidth = 200;
  const double line = Layout(u"Hi", LayoutManager::kUnlimitedWidth).used_rect().width;
  using port::text::LineBreakMode;
  using port::text::TextAlignment;
  const Case cases[] = {
      {TextAlignment::kLeft, LineBreakMode::kWordWrapping, 0},
      {TextAlignment::kNatural, LineBreakMode::kWordWrapping, 0},
      {TextAlignment::kCenter, LineBreakMode::kWordWrapping, 0.5},
      {TextAlignment::kRight, LineBreakMode::kWordWrapping, 1},
      {TextAlignment::kCenter, LineBreakMode::kClipping, 0.5},
      {TextAlignment::kRight, LineBreakMode::kClipping, 1},
      {TextAlignment::kCenter, LineBreakMode::kTruncatingTail, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + static_cast<int>(c.mode));
    TextAttributes attributes = Attributes();
    attributes.paragraph_style.alignment = c.alignment;
    attributes.paragraph_style.line_break_mode = c.mode;
    const std::optional<LayoutManager> layout =
        LayoutManager::create(*AttributedString::create(u"Hi", attributes), kWidth);
    ASSERT_TRUE(layout.has_value());
    EXPECT_NEAR(layout->bounding_rect_for_character(0).x, c.expected_left * (kWidth - line),
                1e-3);
  }
  // Spacing: after the first paragraph and before the second, between a paragraph's lines.
  TextAttributes spaced = Attributes();
  spaced.paragraph_style.paragraph_spacing_before = 3;
  spaced.paragraph_style.paragraph_spacing = 5;
  spaced.paragraph_style.line_spacing = 7;
  const std::optional<LayoutManager> layout =
      LayoutManager::create(*AttributedString::create(u"a\nb", spaced), kWidth);
  ASSERT_TRUE(layout.has_value());
  const double h = layout->default_line_height();
  EXPECT_NEAR(layout->bounding_rect_for_character(0).y, 0, 1e-3);  // none above the first
  EXPECT_NEAR(layout->bounding_rect_for_character(2).y, h + 5 + 3, 1e-3);
  const std::optional<LayoutManager> wrapped =
      LayoutManager::create(*AttributedString::create(u"aaaa bbbb", spaced), 50);
  ASSERT_TRUE(wrapped.has_value());
  EXPECT_NEAR(wrapped->bounding_rect_for_character(5).y, h + 7, 1e-3);
}

TEST_F(TextLayoutTest, TruncateToHeight_KeepsTheLinesThatFit) {
  LayoutManager layout = Layout(u"one two three four five six seven eight", 40);
  ASSERT_GT(layout.line_fragments().size(), 3u);
  const double h = layout.default_line_height();
  layout.truncate_to_height(2.5 * h);
  ASSERT_EQ(layout.line_fragments().size(), 2u);
  EXPECT_LE(layout.used_rect().height, 2.5 * h);
  // The rest of the paragraph went into the ellipsis that ends the second line.
  const Rect last = layout.bounding_rect_for_character(38);  // the last letter of "eight"
  EXPECT_NEAR(last.y, h, kTolerance);
  EXPECT_LE(last.x + last.width, 40 + kTolerance);
  // Even a height below one line keeps the first.
  LayoutManager low = Layout(u"one\ntwo", 100);
  low.truncate_to_height(1);
  EXPECT_EQ(low.line_fragments().size(), 1u);
}

TEST_F(TextLayoutTest, RefusesAWidthThatIsNotANumber) {
  EXPECT_FALSE(LayoutManager::create(String(u"a"), std::nan("")).has_value());
}

TEST_F(TextLayoutTest, Draw_InksWithinTheLaidOutRectangles) {
  constexpr int kWidth = 120;
  constexpr int kHeight = 60;
  std::unique_ptr<port::gfx::BitmapContext> context = port::gfx::BitmapContext::create(
      kWidth, kHeight, port::gfx::PixelFormat::kPremultipliedFirst32Little);
  ASSERT_NE(context, nullptr);
  // The flipped frame: user (x, y) is the pixel in column x, row y from the top.
  ASSERT_TRUE(context->concat_ctm({1, 0, 0, -1, 0, kHeight}));
  const LayoutManager layout = Layout(u"Hg\nWy", 100, 16);
  const port::gfx::Point origin{10, 5};
  ASSERT_TRUE(layout.draw(*context, origin, port::text::CoordinateSpace::kFlipped));
  Rect all = layout.used_rect();
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      if (context->pixel_bytes(column, row)[3] == 0) continue;
      left = std::min(left, column);
      right = std::max(right, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  ASSERT_GE(right, 0) << "nothing drawn";
  // Antialiasing may touch the pixel a glyph edge runs through: one pixel of tolerance.
  EXPECT_GE(left, std::floor(origin.x + all.x) - 1);
  EXPECT_LE(right, std::ceil(origin.x + all.x + all.width) + 1);
  EXPECT_GE(top, std::floor(origin.y + all.y) - 1);
  EXPECT_LE(bottom, std::ceil(origin.y + all.y + all.height) + 1);
  // Two lines: ink reaches into the second.
  EXPECT_GT(bottom, origin.y + layout.default_line_height());
}

}  // namespace
