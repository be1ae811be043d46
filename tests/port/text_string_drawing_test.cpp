// Tests of one-line string drawing, read back from the pixels: ink only inside the rectangle and in
// the foreground colour, the line hanging from the rectangle's top edge and upright in y-up and
// flipped spaces, alignment, clipping and tail truncation, traits and transforms that reach the
// glyphs, the context's state left as it was, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/test/port_test.h"
#include "port/text/font.h"
#include "port/text/string_drawing.h"

namespace {

using port::gfx::AffineTransform;
using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::PixelFormat;
using port::gfx::Rect;
using port::text::CoordinateSpace;
using port::text::Font;
using port::text::LineBreakMode;
using port::text::StringAttributes;
using port::text::TextAlignment;

constexpr int kWidth = 200;
constexpr int kHeight = 60;
constexpr double kPointSize = 20;
const Color kBlue{0, 0, 1, 1};
// Colour bytes after conversion and premultiplication: off by one at most.
constexpr int kColorTolerance = 1;
// How far an aligned line's ink may sit from the edge it is aligned to: the glyphs' side bearings.
constexpr int kBearingTolerance = 3;

// Where ink (any alpha above 0) landed, in memory columns and rows (row 0 at the top of the
// picture), inclusive.
struct Ink {
  int count = 0;
  int left = kWidth;
  int right = -1;
  int top = kHeight;
  int bottom = -1;
  int width() const { return count == 0 ? 0 : right - left + 1; }
  int height() const { return count == 0 ? 0 : bottom - top + 1; }
};

Ink InkOf(BitmapContext& context) {
  Ink ink;
  ink.left = context.width();
  ink.top = context.height();
  for (int row = 0; row < context.height(); ++row) {
    for (int column = 0; column < context.width(); ++column) {
      if (context.pixel_bytes(column, row)[3] == 0) continue;
      ++ink.count;
      ink.left = std::min(ink.left, column);
      ink.right = std::max(ink.right, column);
      ink.top = std::min(ink.top, row);
      ink.bottom = std::max(ink.bottom, row);
    }
  }
  return ink;
}

// Inked pixels of one memory row.
int InkInRow(BitmapContext& context, int row) {
  int count = 0;
  for (int column = 0; column < context.width(); ++column) {
    if (context.pixel_bytes(column, row)[3] != 0) ++count;
  }
  return count;
}

StringAttributes Attributes(TextAlignment alignment = TextAlignment::kLeft,
                            LineBreakMode mode = LineBreakMode::kClipping,
                            port::text::FontTraitMask traits = 0) {
  std::optional<Font> font = Font::create("DejaVu Sans", kPointSize, traits);
  EXPECT_TRUE(font.has_value());
  return {*font, kBlue, alignment, mode};
}

class TextStringDrawingTest : public port::test::PortTest {
 protected:
  // A fresh transparent context; a flipped one carries the flip of a flipped view.
  std::unique_ptr<BitmapContext> MakeContext(CoordinateSpace space) {
    std::unique_ptr<BitmapContext> context =
        BitmapContext::create(kWidth, kHeight, PixelFormat::kPremultipliedFirst32Little);
    EXPECT_TRUE(context != nullptr);
    if (space == CoordinateSpace::kFlipped) {
      EXPECT_TRUE(context->concat_ctm({1, 0, 0, -1, 0, kHeight}));
    }
    return context;
  }

  // The same box of memory — columns 20 to 170, rows 10 to 40 — in either space.
  static Rect BoxIn(CoordinateSpace space) {
    return space == CoordinateSpace::kFlipped ? Rect{20, 10, 150, 30} : Rect{20, 20, 150, 30};
  }
  static constexpr int kBoxLeft = 20;
  static constexpr int kBoxRight = 170;  // exclusive
  static constexpr int kBoxTop = 10;
  static constexpr int kBoxBottom = 40;  // exclusive

  // Ink of the string drawn into the box in a fresh context.
  Ink Draw(const std::string& text, const StringAttributes& attributes,
           CoordinateSpace space = CoordinateSpace::kFlipped) {
    std::unique_ptr<BitmapContext> context = MakeContext(space);
    EXPECT_TRUE(
        port::text::draw_string_in_rect(*context, text, BoxIn(space), attributes, space));
    return InkOf(*context);
  }
};

const CoordinateSpace kBothSpaces[] = {CoordinateSpace::kYUp, CoordinateSpace::kFlipped};

const char* NameOf(CoordinateSpace space) {
  return space == CoordinateSpace::kFlipped ? "flipped" : "y-up";
}

TEST_F(TextStringDrawingTest, InkStaysInsideTheRectangleInTheForegroundColour) {
  for (const CoordinateSpace space : kBothSpaces) {
    SCOPED_TRACE(NameOf(space));
    std::unique_ptr<BitmapContext> context = MakeContext(space);
    ASSERT_TRUE(port::text::draw_string_in_rect(*context, "Hgjy label", BoxIn(space),
                                                Attributes(), space));
    const Ink ink = InkOf(*context);
    ASSERT_GT(ink.count, 50);
    EXPECT_GE(ink.left, kBoxLeft);
    EXPECT_LT(ink.right, kBoxRight);
    EXPECT_GE(ink.top, kBoxTop);
    EXPECT_LT(ink.bottom, kBoxBottom);
    int opaque = 0;
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < kWidth; ++column) {
        const std::array<uint8_t, 4> bgra = context->pixel_bytes(column, row);
        // Premultiplied blue: green and red stay 0 at every coverage, blue follows alpha.
        EXPECT_LE(bgra[1] + bgra[2], 2 * kColorTolerance) << column << ", " << row;
        EXPECT_NEAR(bgra[0], bgra[3], kColorTolerance) << column << ", " << row;
        if (bgra[3] == 255) ++opaque;
      }
    }
    EXPECT_GT(opaque, 10);  // the stems are fully covered
  }
}

TEST_F(TextStringDrawingTest, LineHangsFromTheTopEdgeWithGlyphsUpright) {
  for (const CoordinateSpace space : kBothSpaces) {
    SCOPED_TRACE(NameOf(space));
    std::unique_ptr<BitmapContext> context = MakeContext(space);
    ASSERT_TRUE(
        port::text::draw_string_in_rect(*context, "T", BoxIn(space), Attributes(), space));
    const Ink ink = InkOf(*context);
    ASSERT_GT(ink.count, 0);
    // A capital's top lies below the line's top by the ascent less the cap height: a few pixels
    // at 20 points, never half the box.
    EXPECT_LE(ink.top - kBoxTop, 8);
    // Upright: the crossbar (wide) on top, the stem (narrow) at the bottom.
    EXPECT_GT(InkInRow(*context, ink.top + 1), 3 * InkInRow(*context, ink.bottom - 1));
  }
}

TEST_F(TextStringDrawingTest, AlignsTheLineBetweenTheEdges) {
  struct Case {
    TextAlignment alignment;
    LineBreakMode mode;
  };
  const Case cases[] = {
      {TextAlignment::kLeft, LineBreakMode::kClipping},
      {TextAlignment::kCenter, LineBreakMode::kClipping},
      {TextAlignment::kRight, LineBreakMode::kClipping},
      {TextAlignment::kLeft, LineBreakMode::kTruncatingTail},
      {TextAlignment::kCenter, LineBreakMode::kTruncatingTail},
      {TextAlignment::kRight, LineBreakMode::kTruncatingTail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << static_cast<int>(c.alignment)
                                      << ", mode " << static_cast<int>(c.mode));
    const Ink ink = Draw("HIH", Attributes(c.alignment, c.mode));
    ASSERT_GT(ink.count, 0);
    ASSERT_LT(ink.width(), 100);  // short enough to show where it was aligned
    const int left_margin = ink.left - kBoxLeft;
    const int right_margin = kBoxRight - 1 - ink.right;
    switch (c.alignment) {
      case TextAlignment::kLeft:
      case TextAlignment::kJustified:
      case TextAlignment::kNatural: EXPECT_LE(left_margin, kBearingTolerance); break;
      case TextAlignment::kRight: EXPECT_LE(right_margin, kBearingTolerance); break;
      case TextAlignment::kCenter:
        EXPECT_LE(std::abs(left_margin - right_margin), kBearingTolerance);
        break;
    }
  }
}

TEST_F(TextStringDrawingTest, LongLineIsCutAtTheEdgeOrTruncatedBeforeIt) {
  const std::string long_line(40, 'W');
  const Ink clipped = Draw(long_line, Attributes(TextAlignment::kLeft, LineBreakMode::kClipping));
  EXPECT_EQ(clipped.right, kBoxRight - 1);  // a W cut through at the edge
  const Ink truncated =
      Draw(long_line, Attributes(TextAlignment::kLeft, LineBreakMode::kTruncatingTail));
  EXPECT_LT(truncated.right, kBoxRight);
  EXPECT_LT(truncated.count, clipped.count);
}

// A rectangle twice as wide as the usual box, in a wider picture: columns 20 to 420.
constexpr int kWideWidth = 440;
constexpr int kWideBoxLeft = 20;
constexpr int kWideBoxRight = 420;  // exclusive

Ink DrawWide(const std::string& text, const StringAttributes& attributes, const Rect& rect) {
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(kWideWidth, kHeight, PixelFormat::kPremultipliedFirst32Little);
  EXPECT_TRUE(context != nullptr);
  EXPECT_TRUE(port::text::draw_string_in_rect(*context, text, rect, attributes,
                                              CoordinateSpace::kYUp));
  return InkOf(*context);
}

const Rect kWideBox{kWideBoxLeft, 20, kWideBoxRight - kWideBoxLeft, 30};

TEST_F(TextStringDrawingTest, LongLineKeepsItsInkUpToTheFarEdgeOfAWideRectangle) {
  const Ink clipped = DrawWide(std::string(60, 'W'), Attributes(), kWideBox);
  EXPECT_EQ(clipped.left, kWideBoxLeft);
  EXPECT_EQ(clipped.right, kWideBoxRight - 1);
  const Ink truncated = DrawWide(
      std::string(60, 'W'), Attributes(TextAlignment::kLeft, LineBreakMode::kTruncatingTail),
      kWideBox);
  EXPECT_GT(truncated.right, kWideBoxRight - 40);  // the ellipsis ends close to the edge
  EXPECT_LT(truncated.right, kWideBoxRight);
  // Truncated to the width first, then aligned: the same line, moved right by what it leaves.
  const Ink truncated_right = DrawWide(
      std::string(60, 'W'), Attributes(TextAlignment::kRight, LineBreakMode::kTruncatingTail),
      kWideBox);
  EXPECT_GE(truncated_right.right, truncated.right);
  EXPECT_LT(truncated_right.right, kWideBoxRight);
  EXPECT_NEAR(truncated_right.width(), truncated.width(), 1);
}

TEST_F(TextStringDrawingTest, RightAndCentredLinesReachTheFarSideOfAWideRectangle) {
  struct Case {
    TextAlignment alignment;
    LineBreakMode mode;
    const char* text;
  };
  const Case cases[] = {
      {TextAlignment::kRight, LineBreakMode::kClipping, "HIH"},
      {TextAlignment::kRight, LineBreakMode::kTruncatingTail, "HIH"},
      {TextAlignment::kCenter, LineBreakMode::kClipping, "HIH"},
      {TextAlignment::kCenter, LineBreakMode::kTruncatingTail, "HIH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << static_cast<int>(c.alignment)
                                      << ", mode " << static_cast<int>(c.mode));
    const Ink ink = DrawWide(c.text, Attributes(c.alignment, c.mode), kWideBox);
    ASSERT_GT(ink.count, 0);
    const int left_margin = ink.left - kWideBoxLeft;
    const int right_margin = kWideBoxRight - 1 - ink.right;
    if (c.alignment == TextAlignment::kRight) {
      EXPECT_LE(right_margin, kBearingTolerance);
      EXPECT_GE(ink.left, kWideBoxLeft);
    } else {
      EXPECT_LE(std::abs(left_margin - right_margin), kBearingTolerance);
    }
  }
}

TEST_F(TextStringDrawingTest, CentredLineOfAHugeRectangleLandsOnItsMiddle) {
  // The rectangle's middle is column 220 of the wide picture; its sides lie far beyond it.
  constexpr double kHugeWidth = 1e6;
  const Rect huge{220 - kHugeWidth / 2, 20, kHugeWidth, 30};
  const Ink ink = DrawWide("HIH", Attributes(TextAlignment::kCenter), huge);
  ASSERT_GT(ink.count, 0);
  EXPECT_LE(std::abs((ink.left + ink.right) / 2 - 220), kBearingTolerance);
}

TEST_F(TextStringDrawingTest, TruncatedLineEndsInAnEllipsisAfterTheCharactersThatFit) {
  // Some number of W's followed by an ellipsis, drawn as they are, must give exactly the pixels
  // of the truncated long line.
  const StringAttributes truncating = Attributes(TextAlignment::kLeft, LineBreakMode::kTruncatingTail);
  std::unique_ptr<BitmapContext> truncated = MakeContext(CoordinateSpace::kFlipped);
  ASSERT_TRUE(port::text::draw_string_in_rect(*truncated, std::string(40, 'W'),
                                              BoxIn(CoordinateSpace::kFlipped), truncating,
                                              CoordinateSpace::kFlipped));
  bool matched = false;
  for (size_t kept = 1; kept < 20 && !matched; ++kept) {
    std::unique_ptr<BitmapContext> spelled = MakeContext(CoordinateSpace::kFlipped);
    ASSERT_TRUE(port::text::draw_string_in_rect(*spelled, std::string(kept, 'W') + "\u2026",
                                                BoxIn(CoordinateSpace::kFlipped), Attributes(),
                                                CoordinateSpace::kFlipped));
    matched = std::equal(truncated->data(), truncated->data() + kWidth * kHeight * 4,
                         spelled->data());
  }
  EXPECT_TRUE(matched);
}

TEST_F(TextStringDrawingTest, BoldTraitReachesTheGlyphs) {
  const Ink regular = Draw("lllll", Attributes());
  const Ink bold = Draw("lllll", Attributes(TextAlignment::kLeft, LineBreakMode::kClipping,
                                            port::text::kBoldFontMask));
  EXPECT_GT(bold.count, regular.count + regular.count / 4);
}

TEST_F(TextStringDrawingTest, GlyphsFollowTheContextTransform) {
  const Ink plain = Draw("H", Attributes());
  std::unique_ptr<BitmapContext> context = MakeContext(CoordinateSpace::kFlipped);
  ASSERT_TRUE(context->scale_ctm(2, 2));
  ASSERT_TRUE(port::text::draw_string_in_rect(*context, "H", {5, 2, 90, 25}, Attributes(),
                                              CoordinateSpace::kFlipped));
  const Ink scaled = InkOf(*context);
  EXPECT_NEAR(scaled.height(), 2 * plain.height(), 2);
  EXPECT_NEAR(scaled.width(), 2 * plain.width(), 2);
}

TEST_F(TextStringDrawingTest, LineBreaksDoNotStartANewLine) {
  const Ink one_line = Draw("AB", Attributes());
  const Ink with_break = Draw("A\nB", Attributes());
  ASSERT_GT(with_break.count, 0);
  EXPECT_LE(with_break.bottom, one_line.bottom + 1);
  EXPECT_GT(with_break.width(), one_line.width());  // B still stands to the right of A
}

TEST_F(TextStringDrawingTest, LeavesTheContextStateAsItWas) {
  std::unique_ptr<BitmapContext> context = MakeContext(CoordinateSpace::kFlipped);
  const AffineTransform before = context->ctm();
  ASSERT_TRUE(context->set_fill_color({1, 0, 0, 1}));
  ASSERT_TRUE(port::text::draw_string_in_rect(*context, "Hi", BoxIn(CoordinateSpace::kFlipped),
                                              Attributes(), CoordinateSpace::kFlipped));
  EXPECT_EQ(context->ctm(), before);
  EXPECT_TRUE(context->is_path_empty());
  // Neither the text's clip nor its colour is left behind: the whole bitmap fills red.
  ASSERT_TRUE(context->fill_rect({0, 0, kWidth, kHeight}));
  for (const auto& [column, row] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {30, 20}}) {
    const std::array<uint8_t, 4> bgra = context->pixel_bytes(column, row);
    EXPECT_EQ(bgra[2], 255) << column << ", " << row;
    EXPECT_EQ(bgra[0], 0) << column << ", " << row;
  }
}

TEST_F(TextStringDrawingTest, NothingToDrawSucceedsWithoutInk) {
  struct Case {
    const char* name;
    std::string text;
    Rect rect;
  };
  const Case cases[] = {
      {"empty string", "", {20, 10, 150, 30}},
      {"only blanks", "   ", {20, 10, 150, 30}},
      {"zero width", "label", {20, 10, 0, 30}},
      {"negative height", "label", {20, 10, 150, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<BitmapContext> context = MakeContext(CoordinateSpace::kFlipped);
    EXPECT_TRUE(port::text::draw_string_in_rect(*context, c.text, c.rect, Attributes(),
                                                CoordinateSpace::kFlipped));
    EXPECT_EQ(InkOf(*context).count, 0);
  }
}

TEST_F(TextStringDrawingTest, RefusesWhatCannotBeDrawn) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  StringAttributes bad_colour = Attributes();
  bad_colour.foreground_color = {0, 0, kNaN, 1};
  struct Case {
    const char* name;
    std::string text;
    Rect rect;
    StringAttributes attributes;
  };
  const Case cases[] = {
      {"not UTF-8", "ab\xFF", {20, 10, 150, 30}, Attributes()},
      {"cut-off sequence", "ab\xE2\x80", {20, 10, 150, 30}, Attributes()},
      {"NaN rectangle", "label", {kNaN, 10, 150, 30}, Attributes()},
      {"infinite rectangle", "label", {20, 10, kInfinity, 30}, Attributes()},
      {"colour not finite", "label", {20, 10, 150, 30}, bad_colour},
      {"longer than a line", std::string(port::text::kMaxDrawnStringBytes + 1, 'a'),
       {20, 10, 150, 30}, Attributes()},
      {"beyond the rasteriser's reach", "label", {5e6, 10, 150, 30}, Attributes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs().clear();
    std::unique_ptr<BitmapContext> context = MakeContext(CoordinateSpace::kFlipped);
    EXPECT_FALSE(port::text::draw_string_in_rect(*context, c.text, c.rect, c.attributes,
                                                 CoordinateSpace::kFlipped));
    EXPECT_EQ(InkOf(*context).count, 0);
    EXPECT_TRUE(logs().contains("[port::text::draw_string_in_rect] refused")) << logs().text();
  }
}

}  // namespace
