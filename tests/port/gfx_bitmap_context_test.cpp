// The bitmap context, read back as pixels: colour bytes in each format, the y-up device space, the
// memory it wraps, guarded transforms and sizes, graphics-state stack, stroke styles and dashes,
// clipping, clearing, snapshots, crops and images drawn upright with each interpolation quality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <numbers>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "tests/port/gfx_test_support.h"

namespace {

using gfx_test::alpha_at;
using gfx_test::Bytes4;
using gfx_test::BytesNear;
using gfx_test::GfxTest;
using gfx_test::painted_runs;
using gfx_test::pixel_at;
using port::gfx::AffineTransform;
using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Image;
using port::gfx::InterpolationQuality;
using port::gfx::PixelFormat;
using port::gfx::Point;
using port::gfx::Rect;

// Every comparison with a NaN is false, so a guard written only as "refuse if below zero" lets it
// through. The tests below pass NaN and infinity separately for that reason.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The check is an EXPECT because an ASSERT expands to a bare return, which does not compile in a
// function that returns a value. The default format stores B, G, R, A, which is why opaque red is
// {0, 0, 255, 255} in most expectations below.
std::unique_ptr<BitmapContext> make_context(int width, int height,
                                            PixelFormat format =
                                                PixelFormat::kPremultipliedFirst32Little) {
  std::unique_ptr<BitmapContext> context = BitmapContext::create(width, height, format);
  EXPECT_NE(context, nullptr);
  return context;
}

// ---- Colour bytes in each format ------------------------------------------------------------

struct ColorCase {
  const char* name;
  PixelFormat format;
  Color color;
  Bytes4 expected;   // the memory bytes of a pixel filled with the colour over a fresh bitmap
  int bytes_compared;  // the capture format's fourth byte means nothing
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to describe the parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

// Tolerance: 1 per byte, for cairo's rounding of a colour to 8 bits (0.5 × 255 = 127.5).
constexpr int kColorTolerance = 1;

// GfxTest is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second testing::Test base.
class ColorEncodingTest : public GfxTest, public ::testing::WithParamInterface<ColorCase> {};

// The rectangle covers the whole bitmap with its edges on pixel edges, so no pixel is partly
// covered and all 16 must hold the same bytes.
TEST_P(ColorEncodingTest, FilledColourLandsAsTheFormatsBytes) {
  const ColorCase& c = GetParam();
  std::unique_ptr<BitmapContext> context = make_context(4, 4, c.format);
  ASSERT_TRUE(context->set_fill_color(c.color));
  ASSERT_TRUE(context->fill_rect({0, 0, 4, 4}));
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_TRUE(BytesNear(context->pixel_bytes(column, row), c.expected, kColorTolerance,
                            c.bytes_compared))
          << c.name << " at " << column << ", " << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ColorEncodingTest,
    ::testing::Values(
        // B, G, R, A
        ColorCase{"bgra_red", PixelFormat::kPremultipliedFirst32Little, {1, 0, 0, 1},
                  {0, 0, 255, 255}, 4},
        ColorCase{"bgra_premultiplied", PixelFormat::kPremultipliedFirst32Little,
                  {1, 0.5, 0.25, 0.5}, {32, 64, 128, 128}, 4},
        ColorCase{"bgra_clear", PixelFormat::kPremultipliedFirst32Little, {0.3, 0.6, 0.9, 0},
                  {0, 0, 0, 0}, 4},
        // R, G, B, A
        ColorCase{"rgba_red", PixelFormat::kPremultipliedLast32Big, {1, 0, 0, 1},
                  {255, 0, 0, 255}, 4},
        ColorCase{"rgba_premultiplied", PixelFormat::kPremultipliedLast32Big,
                  {1, 0.5, 0.25, 0.5}, {128, 64, 32, 128}, 4},
        ColorCase{"rgba_blue", PixelFormat::kPremultipliedLast32Big, {0, 0, 1, 1},
                  {0, 0, 255, 255}, 4},
        // B, G, R, x: a fresh capture bitmap is opaque black, so alpha blends with black
        ColorCase{"capture_red", PixelFormat::kNoneSkipFirst32Little, {1, 0, 0, 1},
                  {0, 0, 255, 0}, 3},
        ColorCase{"capture_half_green", PixelFormat::kNoneSkipFirst32Little, {0, 1, 0, 0.5},
                  {0, 128, 0, 0}, 3}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

TEST_F(GfxTest, ContextReportsItsLayout) {
  std::unique_ptr<BitmapContext> context = make_context(100, 50);
  EXPECT_EQ(context->width(), 100);
  EXPECT_EQ(context->height(), 50);
  // 100 pixels of 4 bytes with no padding. The scan of 100 · 50 · 4 bytes below relies on this,
  // because it treats the bitmap as one unbroken block.
  EXPECT_EQ(context->bytes_per_row(), 400u);
  EXPECT_EQ(context->bits_per_pixel(), 32);
  EXPECT_EQ(context->bits_per_component(), 8);
  EXPECT_EQ(context->pixel_format(), PixelFormat::kPremultipliedFirst32Little);
  const uint8_t* data = context->data();
  EXPECT_TRUE(std::all_of(data, data + 100 * 50 * 4, [](uint8_t b) { return b == 0; }))
      << "a context over its own memory starts transparent";
}

// ---- y-up ------------------------------------------------------------------------------------

TEST_F(GfxTest, RectNearTheOriginLandsInTheLastRowsOfMemory) {
  std::unique_ptr<BitmapContext> context = make_context(10, 8);
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({0, 0, 2, 1}));
  const Bytes4 red{0, 0, 255, 255};
  const Bytes4 clear{0, 0, 0, 0};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 10; ++column) {
      // User y 0..1 is the lowest strip of the picture, and memory starts with the highest: row =
      // height − 1 − y = 8 − 1 − 0 = 7. The comparison is exact because the rectangle's edges fall
      // on pixel edges.
      const bool painted = row == 7 && column < 2;
      EXPECT_EQ(context->pixel_bytes(column, row), painted ? red : clear)
          << "memory row " << row << " column " << column;
    }
  }
}

TEST_F(GfxTest, TransformIsReportedWithoutTheHiddenFlip) {
  std::unique_ptr<BitmapContext> context = make_context(10, 8);
  // Memory rows run downwards while user y runs upwards, yet a new context must report a plain
  // identity. A caller that saw the flip would build it into its own matrices a second time.
  EXPECT_EQ(context->ctm(), AffineTransform::identity());
  ASSERT_TRUE(context->translate_ctm(3, 4));
  ASSERT_TRUE(context->scale_ctm(2, 0.5));
  // Each new transform applies to a point before the earlier ones: (x, y) is scaled to (2x, 0.5y),
  // then moved to (2x + 3, 0.5y + 4). In the opposite order the offset would be scaled too and
  // read 6, 2.
  EXPECT_EQ(context->ctm(), (AffineTransform{2, 0, 0, 0.5, 3, 4}));

  // The unit square at the user origin covers device x 3..5, y 4..4.5 → pixels (3..4, 4) half.
  ASSERT_TRUE(context->set_fill_color(kRed));
  // Two user units of height at a y scale of 0.5 make one device unit, so the rectangle covers
  // device x 3..5 and y 4..5. Those are two whole pixels, which is why their alpha is the full
  // 255.
  ASSERT_TRUE(context->fill_rect({0, 0, 1, 2}));
  EXPECT_EQ(alpha_at(*context, 3, 4), 255);
  EXPECT_EQ(alpha_at(*context, 4, 4), 255);
  EXPECT_EQ(alpha_at(*context, 5, 4), 0);
  EXPECT_EQ(alpha_at(*context, 3, 3), 0);
  EXPECT_EQ(alpha_at(*context, 3, 5), 0);
}

TEST_F(GfxTest, RotationTurnsUserXTowardsDeviceY) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  ASSERT_TRUE(context->translate_ctm(5, 5));
  ASSERT_TRUE(context->rotate_ctm(std::numbers::pi / 2));
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({1, -1, 3, 2}));  // device x 4..6, y 6..9: user +x is up
  // A quarter turn takes (x, y) to (5 − y, 5 + x). The two empty pixels catch particular mistakes:
  // (4, 2) would be painted by a turn the other way, which gives device y 1..4, and (7, 4) by a
  // rotation that was dropped, which gives device x 6..9 and y 4..6.
  EXPECT_EQ(alpha_at(*context, 4, 7), 255);
  EXPECT_EQ(alpha_at(*context, 4, 2), 0);
  EXPECT_EQ(alpha_at(*context, 7, 4), 0);
}

// ---- Memory the context wraps ----------------------------------------------------------------

TEST_F(GfxTest, PaddedCallerRowsGetPixelsAndKeepTheirPadding) {
  constexpr int kWidth = 3;
  constexpr int kHeight = 2;
  // 3 · 4 + 8 = 20 bytes a row: 12 of pixels and 8 of padding. The total stays a multiple of 4,
  // which the little-endian formats require of caller memory.
  constexpr size_t kRowBytes = kWidth * 4 + 8;
  std::vector<uint8_t> memory(kRowBytes * kHeight, 0xEE);
  // Only the pixel bytes are cleared. The padding keeps 0xEE as a marker, so a write past the end
  // of a row shows up in the loop at the end.
  for (int row = 0; row < kHeight; ++row) std::memset(&memory[row * kRowBytes], 0, kWidth * 4);
  std::unique_ptr<BitmapContext> context = BitmapContext::create_with_data(
      memory.data(), kWidth, kHeight, kRowBytes, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->bytes_per_row(), kRowBytes);
  ASSERT_TRUE(context->set_fill_color(kBlue));
  ASSERT_TRUE(context->fill_rect({2, 0, 1, 1}));  // bottom-right pixel: second memory row
  // Cairo may hold back drawing on a surface, so its memory is read directly only after a flush.
  context->flush();
  const uint8_t expected_pixel[4] = {255, 0, 0, 255};
  // Offset 20 + 8 = 28 is the third pixel of the second memory row. The fill at user (2, 0) ends
  // there because user y 0 is the last row.
  EXPECT_EQ(std::memcmp(&memory[kRowBytes + 8], expected_pixel, 4), 0);
  for (int row = 0; row < kHeight; ++row) {
    for (size_t i = kWidth * 4; i < kRowBytes; ++i) {
      EXPECT_EQ(memory[row * kRowBytes + i], 0xEE) << "padding byte " << i << " of row " << row;
    }
  }
}

TEST_F(GfxTest, RgbaMemoryIsReadOnceAtCreationAndWrittenAtFlush) {
  constexpr int kSide = 2;
  // Opaque blue in R, G, B, A, with row padding of 4 bytes.
  constexpr size_t kRowBytes = kSide * 4 + 4;
  // The padding starts as 0 and is checked for 0 at the end, while the pixels get their blue and
  // alpha bytes in the loop below.
  std::vector<uint8_t> memory(kRowBytes * kSide, 0);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      uint8_t* p = &memory[row * kRowBytes + column * 4];
      p[2] = 255;
      p[3] = 255;
    }
  }
  std::unique_ptr<BitmapContext> context = BitmapContext::create_with_data(
      memory.data(), kSide, kSide, kRowBytes, PixelFormat::kPremultipliedLast32Big);
  ASSERT_NE(context, nullptr);

  // A half-transparent colour is needed here: its result depends on what lies underneath, so it
  // shows whether the caller's blue was read in at creation. Opaque red would hide a context that
  // started out blank.
  ASSERT_TRUE(context->set_fill_color({1, 0, 0, 0.5}));
  ASSERT_TRUE(context->fill_rect({0, 0, kSide, kSide}));
  EXPECT_EQ(memory[0], 0) << "drawing goes to the private surface until the flush";
  EXPECT_EQ(memory[2], 255);

  // The private surface is copied back here, with its bytes put into R, G, B, A order.
  context->flush();
  // Half red over the blue that was read in: R 128, G 0, B 127, A 255 (tolerance 1).
  EXPECT_TRUE(BytesNear({memory[0], memory[1], memory[2], memory[3]}, {128, 0, 127, 255}, 1));
  // Offset 12 + 4 = 16 is the second pixel of the second row. Checking the last pixel as well as
  // the first shows that the copy steps by the caller's row length and not by width · 4.
  EXPECT_TRUE(BytesNear({memory[kRowBytes + 4], memory[kRowBytes + 5], memory[kRowBytes + 6],
                         memory[kRowBytes + 7]},
                        {128, 0, 127, 255}, 1));
  EXPECT_EQ(memory[8], 0) << "row padding stays untouched";
}

TEST_F(GfxTest, RgbaMemoryIsWrittenWhenTheContextGoesAway) {
  std::vector<uint8_t> memory(4 * 4, 0);
  {
    // No flush is called in this block, so the write must come from the context's destruction at
    // the closing brace. The vector is declared outside the block because the memory has to
    // outlive the context that writes to it.
    std::unique_ptr<BitmapContext> context = BitmapContext::create_with_data(
        memory.data(), 2, 2, 8, PixelFormat::kPremultipliedLast32Big);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->set_fill_color(kRed));
    ASSERT_TRUE(context->fill_rect({0, 0, 2, 2}));
  }
  // Bytes 12..15 are the last of the four pixels, so the whole bitmap must have been written back
  // and not just its first row.
  EXPECT_EQ((Bytes4{memory[12], memory[13], memory[14], memory[15]}), (Bytes4{255, 0, 0, 255}));
}

// ---- Refused sizes and memory ----------------------------------------------------------------

TEST_F(GfxTest, UnusableSizesMakeNoContext) {
  struct Size {
    int width;
    int height;
  };
  // The cases are zero and negative sides, 32768 as the first side that is too large, and the
  // extremes of int. With the largest int, width · 4 no longer fits in an int, so the side has to
  // be checked before any such product is used.
  for (const Size size : {Size{0, 10}, Size{10, 0}, Size{-1, 5}, Size{5, -7}, Size{32768, 1},
                          Size{1, 32768}, Size{std::numeric_limits<int>::max(), 2},
                          Size{std::numeric_limits<int>::min(), 2}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    // Cleared on each pass, so that the message found below belongs to this size and not to an
    // earlier one.
    logs().clear();
    EXPECT_EQ(BitmapContext::create(size.width, size.height,
                                    PixelFormat::kPremultipliedFirst32Little),
              nullptr);
    EXPECT_TRUE(logs().contains("refused size"));
  }
  EXPECT_NE(BitmapContext::create(32767, 1, PixelFormat::kPremultipliedFirst32Little), nullptr)
      << "the largest side is allowed";
}

TEST_F(GfxTest, UnusableCallerMemoryMakesNoContext) {
  // The alignment is forced so that memory + 1 below is certain to be misaligned. An ordinary byte
  // array may start at any address.
  alignas(4) uint8_t memory[64] = {};
  EXPECT_EQ(BitmapContext::create_with_data(nullptr, 2, 2, 8,
                                            PixelFormat::kPremultipliedFirst32Little),
            nullptr);
  EXPECT_EQ(BitmapContext::create_with_data(memory, 2, 2, 7,
                                            PixelFormat::kPremultipliedFirst32Little),
            nullptr)
      << "rows shorter than width·4";
  // 10 bytes are enough for two pixels, so only the alignment of the rows can be the reason for
  // this refusal.
  EXPECT_EQ(BitmapContext::create_with_data(memory, 2, 2, 10,
                                            PixelFormat::kPremultipliedFirst32Little),
            nullptr)
      << "cairo draws little-endian formats in place: rows must be 4-byte aligned";
  // Here the row length is fine and the start address is not. Both must be multiples of 4 for the
  // formats that are drawn in place.
  EXPECT_EQ(BitmapContext::create_with_data(memory + 1, 2, 2, 8,
                                            PixelFormat::kNoneSkipFirst32Little),
            nullptr);
  // The same odd address, and the row length of 10 refused above, are both accepted for R, G, B,
  // A.
  EXPECT_NE(BitmapContext::create_with_data(memory + 1, 2, 2, 10,
                                            PixelFormat::kPremultipliedLast32Big),
            nullptr)
      << "the swizzled format copies, so any rows will do";
  // The log is not cleared between the calls, so this shows that refusals are logged, not that
  // each one is.
  EXPECT_TRUE(logs().contains("refused"));
}

// ---- Guarded transforms ----------------------------------------------------------------------

struct MatrixCase {
  const char* name;
  std::vector<AffineTransform> steps;  // all but the last are accepted; the last is refused
};

void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

// One pattern for every matrix: apply the accepted steps, try the refused one, then show that
// neither the transform nor the drawing was harmed.
class RefusedMatrixTest : public GfxTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(RefusedMatrixTest, IsRefusedAndTheContextStillDraws) {
  const MatrixCase& c = GetParam();
  std::unique_ptr<BitmapContext> context = make_context(8, 8);
  // Written as i + 1 < size because size() is unsigned: size() − 1 would wrap to a huge number for
  // an empty list. The loop stops before the last step, which is the one to be refused.
  for (size_t i = 0; i + 1 < c.steps.size(); ++i) ASSERT_TRUE(context->concat_ctm(c.steps[i]));
  const AffineTransform before = context->ctm();

  EXPECT_FALSE(context->concat_ctm(c.steps.back()));
  // Compared exactly. A refusal must leave the old matrix untouched, not multiply and then undo,
  // which could leave rounding behind.
  EXPECT_EQ(context->ctm(), before);
  EXPECT_TRUE(logs().contains("not invertible or not finite"));

  // Back to the identity through the inverse, and a pixel lands where it should.
  ASSERT_TRUE(context->concat_ctm(*before.inverted()));
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({2, 3, 1, 1}));
  // Cairo keeps an error once it has one and ignores later drawing, so a singular matrix that
  // reached it would leave this pixel empty.
  EXPECT_EQ(pixel_at(*context, 2, 3), (Bytes4{0, 0, 255, 255}));
  EXPECT_EQ(alpha_at(*context, 3, 3), 0);
}

// A matrix passes only if its determinant and its inverse are both usable. Rank one: 1 · 4 − 2 · 2
// = 0. Scaling by 1e200 has a determinant of 1e400, above the largest double of about 1.8e308.
// Scaling by 1e-160 has one of 1e-320, which is still above zero, but 1 divided by it overflows.
// Two scalings by 1e-100 are each fine, yet together their determinant would be 1e-400, which is
// stored as 0, so the check has to look at the product and not at the new factor alone.
INSTANTIATE_TEST_SUITE_P(
    Transforms, RefusedMatrixTest,
    ::testing::Values(
        MatrixCase{"zero_x_scale", {AffineTransform::scaling(0, 1)}},
        MatrixCase{"zero_y_scale", {AffineTransform::scaling(1, 0)}},
        MatrixCase{"rank_one", {AffineTransform{1, 2, 2, 4, 0, 0}}},
        MatrixCase{"all_zero", {AffineTransform{0, 0, 0, 0, 0, 0}}},
        MatrixCase{"nan_component", {AffineTransform{1, 0, 0, 1, kNaN, 0}}},
        MatrixCase{"infinite_component", {AffineTransform{kInfinity, 0, 0, 1, 0, 0}}},
        MatrixCase{"determinant_overflows", {AffineTransform::scaling(1e200, 1e200)}},
        MatrixCase{"inverse_overflows", {AffineTransform::scaling(1e-160, 1e-160)}},
        // each factor invertible, their product not (its determinant underflows to 0)
        MatrixCase{"product_underflows",
                   {AffineTransform::scaling(1e-100, 1e-100),
                    AffineTransform::scaling(1e-100, 1e-100)}},
        MatrixCase{"rank_one_after_rotation",
                   {AffineTransform::rotation(0.3), AffineTransform{0, 0, 1, 1, 0, 0}}}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST_F(GfxTest, ConvenienceTransformsRefuseWhatMakesNoMatrix) {
  std::unique_ptr<BitmapContext> context = make_context(4, 4);
  // These calls build their matrix from plain numbers and must apply the same guard as concat_ctm:
  // a zero scale is singular, an infinite offset is not finite, and the sine and cosine of NaN are
  // NaN.
  EXPECT_FALSE(context->scale_ctm(0, 2));
  EXPECT_FALSE(context->translate_ctm(kInfinity, 0));
  EXPECT_FALSE(context->rotate_ctm(kNaN));
  EXPECT_EQ(context->ctm(), AffineTransform::identity());
}

TEST_F(GfxTest, RefusedInputLeavesTheContextDrawing) {
  std::unique_ptr<BitmapContext> context = make_context(8, 8);
  EXPECT_FALSE(context->restore_gstate()) << "a restore without a save";
  EXPECT_FALSE(context->set_line_width(-1));
  EXPECT_FALSE(context->set_line_width(kNaN));
  EXPECT_FALSE(context->set_miter_limit(kInfinity));
  EXPECT_FALSE(context->set_fill_color({kNaN, 0, 0, 1}));
  EXPECT_FALSE(context->move_to({kNaN, 1}));
  // Refused because the move just before it was refused too and left no current point. A bad move
  // must not count as the start of a subpath.
  EXPECT_FALSE(context->add_line_to({1, 1})) << "a segment without a current point";
  EXPECT_FALSE(context->move_to({1e7, 0})) << "beyond the rasteriser's reach";
  EXPECT_FALSE(context->fill_rect({0, 0, kInfinity, 1}));
  EXPECT_FALSE(context->clip_to_rect({kNaN, 0, 1, 1}));
  // None of the refused calls above may leave a piece of path behind, or the next fill or stroke
  // would include it.
  EXPECT_TRUE(context->is_path_empty());
  // The setter accepts this width, as it is finite and not negative. The limit on reach is applied
  // only when the line is stroked.
  ASSERT_TRUE(context->set_line_width(1e7));
  ASSERT_TRUE(context->move_to({0, 0}));
  ASSERT_TRUE(context->add_line_to({1, 1}));
  EXPECT_FALSE(context->stroke_path()) << "a line wider than the rasteriser's reach";
  // A refused stroke still consumes the path, just as a successful one does. Otherwise the bad
  // segment would stay and spoil the next drawing call.
  EXPECT_TRUE(context->is_path_empty());

  ASSERT_TRUE(context->set_fill_color(kRed));
  // The huge line width is still set at this point. Filling does not use it, so the rectangle must
  // come out whole.
  ASSERT_TRUE(context->fill_rect({0, 0, 8, 8}));
  EXPECT_EQ(pixel_at(*context, 4, 4), (Bytes4{0, 0, 255, 255}));
}

// ---- Graphics state --------------------------------------------------------------------------

TEST_F(GfxTest, RestoreBringsBackTransformColourAndClipButNotThePath) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  ASSERT_TRUE(context->set_fill_color(kBlue));
  context->save_gstate();
  ASSERT_TRUE(context->translate_ctm(5, 0));
  ASSERT_TRUE(context->set_fill_color(kRed));
  // Taken in the translated space, so the clip is device x 5..7, y 0..2. The pixel checked at the
  // end, (9, 9), lies outside it and can be painted only if the clip was lifted by the restore.
  ASSERT_TRUE(context->clip_to_rect({0, 0, 2, 2}));
  ASSERT_TRUE(context->move_to({0, 5}));
  ASSERT_TRUE(context->add_line_to({1, 5}));
  ASSERT_TRUE(context->restore_gstate());

  EXPECT_EQ(context->ctm(), AffineTransform::identity());
  EXPECT_FALSE(context->is_path_empty()) << "the path is no part of the graphics state";
  // The path left over from the saved state is dropped by hand, since the restore does not do it.
  context->begin_path();
  // No colour is set after the restore, so a blue result also proves that the fill colour came
  // back.
  ASSERT_TRUE(context->fill_rect({0, 0, 10, 10}));
  EXPECT_EQ(pixel_at(*context, 9, 9), (Bytes4{255, 0, 0, 255})) << "blue, everywhere: no clip";
}

TEST_F(GfxTest, ClipLimitsLaterDrawingAndIntersects) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  ASSERT_TRUE(context->clip_to_rect({2, 2, 6, 6}));
  // Rectangles are x, y, width, height. The first clip is 2..8 × 2..8 and this one 4..14 × 0..10,
  // which leaves 4..8 × 2..8 in common.
  ASSERT_TRUE(context->clip_to_rect({4, 0, 10, 10}));
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({0, 0, 10, 10}));
  EXPECT_EQ(alpha_at(*context, 5, 5), 255);
  // Each empty pixel lies inside just one of the two clips: (3, 5) only in the first, (5, 1) and
  // (8, 5) only in the second. A clip that replaced the earlier one, or was added to it, would
  // paint at least one of them.
  EXPECT_EQ(alpha_at(*context, 3, 5), 0);
  EXPECT_EQ(alpha_at(*context, 5, 1), 0);
  EXPECT_EQ(alpha_at(*context, 8, 5), 0);
}

TEST_F(GfxTest, ClipToAnEmptyPathLeavesNothingDrawable) {
  std::unique_ptr<BitmapContext> context = make_context(4, 4);
  // A new context has no path. Clipping to it succeeds and leaves an empty area, instead of being
  // ignored and leaving the whole bitmap drawable.
  ASSERT_TRUE(context->clip());
  ASSERT_TRUE(context->set_fill_color(kRed));
  // Returns true although nothing is painted: being clipped away is not a failure.
  ASSERT_TRUE(context->fill_rect({0, 0, 4, 4}));
  EXPECT_EQ(alpha_at(*context, 1, 1), 0);
}

// ---- Fill rules ------------------------------------------------------------------------------

struct FillRuleCase {
  const char* name;
  // The direction of the inner square is what the winding rule looks at, while the even-odd rule
  // ignores it.
  bool inner_reversed;
  port::gfx::FillRule rule;
  bool centre_painted;
};

void PrintTo(const FillRuleCase& c, std::ostream* os) { *os << c.name; }

class FillRuleTest : public GfxTest, public ::testing::WithParamInterface<FillRuleCase> {};

// Outer square 4..36, inner square 12..28; the ring between is always painted.
void add_nested_squares(BitmapContext& context, bool inner_reversed) {
  // The squares are appended to the current path, so callers start with an empty one. 4 + 32 = 36
  // and 12 + 16 = 28 give the far edges.
  context.add_rect({4, 4, 32, 32});
  if (!inner_reversed) {
    context.add_rect({12, 12, 16, 16});
    return;
  }
  // Up, right, then down is clockwise in y-up space, the opposite of the turn add_rect makes. The
  // area is the same as in the other branch, only the direction differs.
  context.move_to({12, 12});
  context.add_line_to({12, 28});
  context.add_line_to({28, 28});
  context.add_line_to({28, 12});
  context.close_path();
}

TEST_P(FillRuleTest, NestedSquares) {
  const FillRuleCase& c = GetParam();
  std::unique_ptr<BitmapContext> context = make_context(40, 40);
  ASSERT_TRUE(context->set_fill_color(kRed));
  add_nested_squares(*context, c.inner_reversed);
  ASSERT_TRUE(context->fill_path(c.rule));
  EXPECT_TRUE(context->is_path_empty()) << "filling consumes the path";
  // The probes are the shared centre, the left side of the ring (4..12), its top side (28..36) and
  // a point outside both squares. Only the centre depends on the rule.
  EXPECT_EQ(alpha_at(*context, 20, 20), c.centre_painted ? 255 : 0);
  EXPECT_EQ(alpha_at(*context, 6, 20), 255);
  EXPECT_EQ(alpha_at(*context, 20, 33), 255);
  EXPECT_EQ(alpha_at(*context, 2, 2), 0);
  gfx_test::save_snapshot(*context, std::string("fill_rule_") + c.name);
}

// At the centre both squares count. Turning the same way they add up to a winding of 2, which is
// not zero, so it is painted; turning opposite ways they cancel to 0, so it is not. The even-odd
// rule counts 2 crossings in either case and leaves the centre empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, FillRuleTest,
    ::testing::Values(
        FillRuleCase{"same_turn_winding", false, port::gfx::FillRule::kWinding, true},
        FillRuleCase{"same_turn_even_odd", false, port::gfx::FillRule::kEvenOdd, false},
        FillRuleCase{"opposite_turn_winding", true, port::gfx::FillRule::kWinding, false},
        FillRuleCase{"opposite_turn_even_odd", true, port::gfx::FillRule::kEvenOdd, false}),
    [](const ::testing::TestParamInfo<FillRuleCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(GfxTest, EvenOddClipCutsTheInnerSquareOut) {
  std::unique_ptr<BitmapContext> context = make_context(40, 40);
  add_nested_squares(*context, false);
  // The clip must follow the rule passed in. With the winding rule these two squares, which turn
  // the same way, would leave no hole.
  ASSERT_TRUE(context->clip(port::gfx::FillRule::kEvenOdd));
  ASSERT_TRUE(context->set_fill_color(kRed));
  // Covers the whole bitmap, so the shape seen afterwards comes from the clip alone.
  ASSERT_TRUE(context->fill_rect({0, 0, 40, 40}));
  EXPECT_EQ(alpha_at(*context, 20, 20), 0);
  EXPECT_EQ(alpha_at(*context, 6, 20), 255);
  EXPECT_EQ(alpha_at(*context, 2, 2), 0);
}

// ---- Strokes and dashes ----------------------------------------------------------------------

struct DashCase {
  const char* name;
  double scale;  // of the transform; lengths are in user space
  double phase;
  std::vector<double> lengths;
  // The list starts with a painted run even if the line begins in a gap, and that run is then 0.
  // With {4, 4} and phase 5 the pattern starts 1 into the first gap, so the line opens with 0
  // painted and 3 unpainted pixels. The runs of every case add up to the 40 pixels of the line.
  std::vector<int> runs;  // painted, unpainted, painted, ... along the line, in pixels
};

void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class DashTest : public GfxTest, public ::testing::WithParamInterface<DashCase> {};

// A horizontal butt-capped line of width 2 along device y = 5 from x = 0 to 40: pixels whose
// lower edge is y = 4 or 5 are covered wherever a dash is on. Run lengths are exact: every dash
// edge falls on a pixel edge.
TEST_P(DashTest, RunLengthsFollowThePattern) {
  const DashCase& c = GetParam();
  std::unique_ptr<BitmapContext> context = make_context(44, 10);
  // Set before the width, the dash and the points, which are all given in user units. The width
  // and the points are divided by the scale and come out the same on the device for every case.
  // The dash lengths are not divided, so {2, 2} at scale 2 makes runs of 4 pixels.
  ASSERT_TRUE(context->scale_ctm(c.scale, c.scale));
  ASSERT_TRUE(context->set_line_width(2 / c.scale));
  ASSERT_TRUE(context->set_line_dash(c.phase, c.lengths));
  ASSERT_TRUE(context->set_stroke_color(kRed));
  ASSERT_TRUE(context->move_to({0, 5 / c.scale}));
  ASSERT_TRUE(context->add_line_to({40 / c.scale, 5 / c.scale}));
  ASSERT_TRUE(context->stroke_path());
  EXPECT_EQ(painted_runs(*context, 4, 40), c.runs);
  EXPECT_EQ(painted_runs(*context, 5, 40), c.runs);
  // The rows just below and just above the line stay empty. A width that was scaled twice, or not
  // at all, would spill into them.
  EXPECT_EQ(alpha_at(*context, 10, 3), 0);
  EXPECT_EQ(alpha_at(*context, 10, 6), 0);
}

// The phase skips that much of the pattern: 2 into {4, 4} leaves 2 of the first dash, then nine
// runs of 4 reach 38 and the last dash is cut to 2. For {3}, thirteen runs of 3 make 39 and 1
// pixel is left.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DashTest,
    ::testing::Values(
        DashCase{"solid", 1, 0, {}, {40}},
        DashCase{"even", 1, 0, {4, 4}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        DashCase{"long_short", 1, 0, {6, 2}, {6, 2, 6, 2, 6, 2, 6, 2, 6, 2}},
        DashCase{"phase_into_the_first_dash", 1, 2, {4, 4}, {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2}},
        DashCase{"phase_into_the_gap", 1, 5, {4, 4}, {0, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1}},
        // one length: on and off alike
        DashCase{"single_length", 1, 0, {3}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1}},
        // an odd count repeats with on and off swapped: 5 on, 2 off, 1 on, 5 off, 2 on, 1 off
        DashCase{"odd_count", 1, 0, {5, 2, 1}, {5, 2, 1, 5, 2, 1, 5, 2, 1, 5, 2, 1, 5, 2, 1}},
        DashCase{"scaled_user_space", 2, 0, {2, 2}, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}}),
    [](const ::testing::TestParamInfo<DashCase>& info) { return std::string(info.param.name); });

TEST_F(GfxTest, InvalidDashesAreRefusedAndThePreviousDashStays) {
  std::unique_ptr<BitmapContext> context = make_context(44, 10);
  const double even[] = {4, 4};
  ASSERT_TRUE(context->set_line_dash(0, even));
  // A negative length, a pattern with no length at all, and values that are not finite. Cairo
  // treats a negative or all-zero dash as an error that its context keeps, so these have to be
  // stopped before they reach it.
  const std::vector<std::vector<double>> invalid = {{-1, 2}, {0, 0}, {kNaN, 1}, {2, kInfinity}};
  for (const std::vector<double>& lengths : invalid) {
    EXPECT_FALSE(context->set_line_dash(0, lengths));
  }
  // The lengths are valid here, so the phase has to be checked on its own.
  EXPECT_FALSE(context->set_line_dash(kNaN, even));
  EXPECT_TRUE(logs().contains("dash"));

  ASSERT_TRUE(context->set_line_width(2));
  ASSERT_TRUE(context->move_to({0, 5}));
  ASSERT_TRUE(context->add_line_to({40, 5}));
  ASSERT_TRUE(context->stroke_path());
  // The runs of {4, 4} from the start show both that the earlier dash is still in force and that
  // the context can still draw.
  EXPECT_EQ(painted_runs(*context, 4, 40), (std::vector<int>{4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
}

TEST_F(GfxTest, CapsExtendTheLineEnds) {
  struct CapCase {
    port::gfx::LineCap cap;
    // The line starts at x = 10 and is 8 wide, so a cap that reaches out does so by half the
    // width: 10 − 4 = 6. A butt cap stops at 10.
    int first_painted;  // along the row through the line's middle
  };
  for (const CapCase c : {CapCase{port::gfx::LineCap::kButt, 10},
                          CapCase{port::gfx::LineCap::kSquare, 6},
                          CapCase{port::gfx::LineCap::kRound, 6}}) {
    std::unique_ptr<BitmapContext> context = make_context(40, 20);
    ASSERT_TRUE(context->set_line_width(8));
    context->set_line_cap(c.cap);
    // No colour is set, as only alpha is read and the default stroke is opaque.
    ASSERT_TRUE(context->move_to({10, 10}));
    ASSERT_TRUE(context->add_line_to({30, 10}));
    ASSERT_TRUE(context->stroke_path());
    const std::vector<int> runs = painted_runs(*context, 10, 40);
    // Guards the index below. The row starts unpainted, so runs[0] is 0 and runs[1], the length of
    // the first gap, is also the column of the first painted pixel.
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[1], c.first_painted) << static_cast<int>(c.cap);
    // Square caps cover the corner of the cap; round caps leave it.
    if (c.cap == port::gfx::LineCap::kSquare) {
      // Pixel (6, 13) spans x 6..7 and y 13..14. The square cap covers 6..10 × 6..14 and so
      // contains it whole. Its corner nearest the line's end is (7, 13), which is √(9 + 9) ≈ 4.24
      // from (10, 10), beyond the round cap's radius of 4.
      EXPECT_EQ(alpha_at(*context, 6, 13), 255);
    }
    if (c.cap == port::gfx::LineCap::kRound) {
      EXPECT_LT(alpha_at(*context, 6, 13), 128);
    }
  }
}

TEST_F(GfxTest, JoinsShapeTheCorner) {
  // A right angle at (20, 10) of width 8: a miter fills the outer corner square, a bevel cuts it
  // diagonally, a round join leaves its far corner empty.
  struct JoinCase {
    port::gfx::LineJoin join;
    // The outer corner square is x 20..24, y 6..10, and this pixel is its far tip. The bevel cuts
    // from (20, 6) to (24, 10) and passes inside it; the pixel's nearest corner is 4.24 from (20,
    // 10), outside the round join's radius of 4.
    bool far_corner_painted;  // pixel (23, 6): inside the miter square only
  };
  for (const JoinCase c : {JoinCase{port::gfx::LineJoin::kMiter, true},
                           JoinCase{port::gfx::LineJoin::kBevel, false},
                           JoinCase{port::gfx::LineJoin::kRound, false}}) {
    std::unique_ptr<BitmapContext> context = make_context(40, 40);
    ASSERT_TRUE(context->set_line_width(8));
    // The miter limit is left at its default, which must therefore allow a right angle for the
    // miter case to hold.
    context->set_line_join(c.join);
    ASSERT_TRUE(context->move_to({0, 10}));
    ASSERT_TRUE(context->add_line_to({20, 10}));
    ASSERT_TRUE(context->add_line_to({20, 30}));
    ASSERT_TRUE(context->stroke_path());
    EXPECT_EQ(alpha_at(*context, 23, 6) > 128, c.far_corner_painted)
        << static_cast<int>(c.join);
    // Well inside the horizontal arm (y 6..14), so it is painted under every join. This shows that
    // an empty far corner is due to the join and not to a missing stroke.
    EXPECT_EQ(alpha_at(*context, 18, 12), 255);
  }
}

TEST_F(GfxTest, LowMiterLimitTurnsMitersIntoBevels) {
  std::unique_ptr<BitmapContext> context = make_context(40, 40);
  ASSERT_TRUE(context->set_line_width(8));
  context->set_line_join(port::gfx::LineJoin::kMiter);
  // The limit is compared with miter length over line width, which is 1 / sin(half the angle). For
  // 90° that is 1 / sin 45° ≈ 1.41, above 1, so the corner falls back to a bevel and pixel (23, 6)
  // empties.
  ASSERT_TRUE(context->set_miter_limit(1));  // a right angle needs √2
  ASSERT_TRUE(context->move_to({0, 10}));
  ASSERT_TRUE(context->add_line_to({20, 10}));
  ASSERT_TRUE(context->add_line_to({20, 30}));
  ASSERT_TRUE(context->stroke_path());
  EXPECT_LT(alpha_at(*context, 23, 6), 128);
}

TEST_F(GfxTest, DefaultLineIsOneUnitWide) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  // Neither width nor colour is set, so this pins the defaults: a stroke of width 1, spanning y
  // 4.5..5.5, in an opaque colour.
  ASSERT_TRUE(context->move_to({0, 5}));
  ASSERT_TRUE(context->add_line_to({10, 5}));
  ASSERT_TRUE(context->stroke_path());
  // Width 1 centred on y = 5 covers half of the pixel rows 4 and 5.
  EXPECT_NEAR(alpha_at(*context, 5, 4), 128, 1);
  EXPECT_NEAR(alpha_at(*context, 5, 5), 128, 1);
  EXPECT_EQ(alpha_at(*context, 5, 6), 0);
}

// ---- Ellipses --------------------------------------------------------------------------------

// The largest alpha of the four pixels around a point (tolerance for where the point sits).
int alpha_around(BitmapContext& context, double x, double y) {
  // Pixel centres lie at whole numbers plus 0.5. Taking 0.5 off before the floor picks the pixel
  // whose centre is at or before the point, and with its neighbours the four centres surround it.
  // For x = 44.14: floor(43.64) = 43, so columns 43 and 44 are read.
  const int left = static_cast<int>(std::floor(x - 0.5));
  const int bottom = static_cast<int>(std::floor(y - 0.5));
  return std::max({alpha_at(context, left, bottom), alpha_at(context, left + 1, bottom),
                   alpha_at(context, left, bottom + 1), alpha_at(context, left + 1, bottom + 1)});
}

TEST_F(GfxTest, StrokedEllipsePassesThroughItsPoints) {
  std::unique_ptr<BitmapContext> context = make_context(60, 40);
  ASSERT_TRUE(context->set_line_width(2));
  ASSERT_TRUE(context->set_stroke_color(kBlue));
  ASSERT_TRUE(context->add_ellipse_in_rect({10, 10, 40, 20}));  // centre (30, 20), radii 20, 10
  // The bounding box includes control points, yet it has to equal the rectangle exactly. The
  // curves that make up the ellipse may therefore not have handles that stick out of it.
  EXPECT_EQ(context->path_bounding_box(), (Rect{10, 10, 40, 20}));
  ASSERT_TRUE(context->stroke_path());
  gfx_test::save_snapshot(*context, "ellipse_stroke");

  // Points of the ellipse at 0°, 45°, 90°, ..., 315°: each lies on the 2-pixel-wide stroke.
  for (int degrees = 0; degrees < 360; degrees += 45) {
    // At 45° the point is (30 + 14.14, 20 + 7.07) = (44.14, 27.07). The threshold of 150 leaves
    // room for antialiasing on slanted parts, where even the best of the four pixels may be only
    // partly covered.
    const double t = degrees * std::numbers::pi / 180;
    const double x = 30 + 20 * std::cos(t);
    const double y = 20 + 10 * std::sin(t);
    EXPECT_GT(alpha_around(*context, x, y), 150) << degrees << "°";
  }
  EXPECT_EQ(alpha_at(*context, 30, 20), 0) << "the centre";
  // The stroke at the top spans y 29..31. This probe and the one above it lie on either side of
  // that band, so they catch a filled ellipse and a stroke that is too wide.
  EXPECT_EQ(alpha_at(*context, 30, 25), 0) << "inside, halfway to the top";
  EXPECT_EQ(alpha_at(*context, 30, 33), 0) << "outside, above";
  EXPECT_EQ(alpha_at(*context, 11, 11), 0) << "the rectangle's corner";
}

TEST_F(GfxTest, EllipseFollowsTheTransformInForceWhenAdded) {
  std::unique_ptr<BitmapContext> context = make_context(60, 30);
  ASSERT_TRUE(context->scale_ctm(2, 1));
  // User x 5..25 at scale 2 becomes device x 10..50, while y stays 5..25.
  ASSERT_TRUE(context->add_ellipse_in_rect({5, 5, 20, 20}));  // a circle in user space
  // This brings the matrix back to the identity. If the path were kept in user units until the
  // fill, it would now land at device x 5..25 and the probe at (48, 15) would be empty.
  ASSERT_TRUE(context->scale_ctm(0.5, 1));  // changing it afterwards does not move the path
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_path());
  // Device ellipse: centre (30, 15), radii 20 and 10.
  EXPECT_EQ(alpha_at(*context, 30, 15), 255);
  EXPECT_EQ(alpha_at(*context, 48, 15), 255);
  EXPECT_EQ(alpha_at(*context, 11, 15), 255);
  EXPECT_EQ(alpha_at(*context, 30, 23), 255);
  EXPECT_EQ(alpha_at(*context, 51, 15), 0);
  EXPECT_EQ(alpha_at(*context, 30, 26), 0);
  // The pixel's centre (13.5, 7.5) gives (16.5 / 20)² + (7.5 / 10)² ≈ 0.68 + 0.56 = 1.24, more
  // than 1 and so outside the ellipse, though inside its rectangle.
  EXPECT_EQ(alpha_at(*context, 13, 7), 0) << "the corner of the device rectangle";
}

// ---- Bounding box of the current path --------------------------------------------------------

TEST_F(GfxTest, PathBoundingBoxIsInTheCurrentUserSpace) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  // With no path the result is the null rectangle, which callers can tell apart from a real box of
  // zero size.
  EXPECT_TRUE(context->path_bounding_box().is_null());
  ASSERT_TRUE(context->move_to({0, 0}));
  ASSERT_TRUE(context->add_curve_to({10, 20}, {30, -10}, {40, 0}));
  // The control points' y values of 20 and −10 set the height of 30. The curve itself does not
  // reach them, so a box taken from the drawn curve would be smaller.
  EXPECT_EQ(context->path_bounding_box(), (Rect{0, -10, 40, 30})) << "control points included";
  ASSERT_TRUE(context->scale_ctm(2, 2));
  // The path stays where it is on the device and the box is converted back through the current
  // transform, so doubling the scale halves every number: 40 to 20, −10 to −5, 30 to 15.
  EXPECT_EQ(context->path_bounding_box(), (Rect{0, -5, 20, 15}));
  context->begin_path();
  EXPECT_TRUE(context->path_bounding_box().is_null());
}

// ---- Clearing --------------------------------------------------------------------------------

TEST_F(GfxTest, ClearRectMakesPixelsTransparentInsideTheClip) {
  std::unique_ptr<BitmapContext> context = make_context(10, 10);
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({0, 0, 10, 10}));
  ASSERT_TRUE(context->clip_to_rect({0, 0, 10, 5}));
  ASSERT_TRUE(context->translate_ctm(2, 2));
  ASSERT_TRUE(context->clear_rect({0, 0, 4, 6}));  // device 2..6 × 2..8, clipped to y < 5
  // All four bytes must be 0, not only alpha: in a premultiplied format colour cannot remain where
  // alpha is 0.
  EXPECT_EQ(pixel_at(*context, 3, 3), (Bytes4{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(*context, 3, 6), (Bytes4{0, 0, 255, 255})) << "outside the clip";
  EXPECT_EQ(pixel_at(*context, 7, 3), (Bytes4{0, 0, 255, 255}));
  // Without the translation the cleared area would be 0..4 × 0..6 and would include this pixel.
  EXPECT_EQ(pixel_at(*context, 1, 1), (Bytes4{0, 0, 255, 255}));
}

// ---- Snapshots, crops and images ---------------------------------------------------------------

TEST_F(GfxTest, SnapshotIsACopyInTheContextsFormat) {
  std::unique_ptr<BitmapContext> context = make_context(4, 3, PixelFormat::kPremultipliedLast32Big);
  ASSERT_TRUE(context->set_fill_color(kRed));
  ASSERT_TRUE(context->fill_rect({0, 0, 1, 1}));
  const std::optional<Image> image = context->create_image();
  ASSERT_TRUE(image.has_value());
  // Had the image shared the context's memory, this would turn all its pixels red and the
  // comparison below would fail.
  ASSERT_TRUE(context->fill_rect({0, 0, 4, 3}));  // later drawing does not reach the copy

  EXPECT_EQ(image->width(), 4);
  EXPECT_EQ(image->height(), 3);
  EXPECT_EQ(image->bytes_per_row(), 16u);
  EXPECT_EQ(image->pixel_format(), PixelFormat::kPremultipliedLast32Big);
  std::vector<uint8_t> expected(4 * 3 * 4, 0);
  const uint8_t red[4] = {255, 0, 0, 255};
  // The rest of the expected buffer stays 0. Offset 2 · 16 is the start of the third and last row,
  // where user (0, 0) is stored.
  std::memcpy(&expected[2 * 16], red, 4);  // bottom-left pixel: first pixel of the last row
  EXPECT_EQ(image->copy_pixels(), expected);
}

TEST_F(GfxTest, CropTakesPixelsCountedFromTheTopLeft) {
  // 4 x 3 image: row 0 (top) 0..3 have bytes {i, 10, 20, 255}, row r has i + 16·r in byte 0.
  std::vector<uint8_t> pixels;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The first byte encodes the position, column + 16 · row, so each value checked below tells
      // exactly which source pixel a crop took.
      pixels.insert(pixels.end(), {static_cast<uint8_t>(column + 16 * row), 10, 20, 255});
    }
  }
  const std::optional<Image> image =
      Image::create(4, 3, 16, PixelFormat::kPremultipliedFirst32Little, pixels);
  ASSERT_TRUE(image.has_value());

  // The edges are widened to whole pixels: x 1.5 goes down to 1 and 1.5 + 2 = 3.5 up to 4; y 0.2
  // goes down to 0 and 1.7 up to 2. That makes 3 × 2 pixels.
  const std::optional<Image> crop = image->crop({1.5, 0.2, 2, 1.5});  // integral: 1..4 × 0..2
  ASSERT_TRUE(crop.has_value());
  EXPECT_EQ(crop->width(), 3);
  EXPECT_EQ(crop->height(), 2);
  EXPECT_EQ(crop->pixel_bytes(0, 0), (Bytes4{1, 10, 20, 255}));
  // Crop pixel (2, 1) is image pixel (3, 1), hence 3 + 16 = 19.
  EXPECT_EQ(crop->pixel_bytes(2, 1), (Bytes4{19, 10, 20, 255}));

  // The rectangle reaches to x 12 and y 11, and is cut to x 2..4 and y 1..3. Its first pixel is
  // image (2, 1), hence 2 + 16 = 18.
  const std::optional<Image> cut = image->crop({2, 1, 10, 10});  // cut to the image
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->width(), 2);
  EXPECT_EQ(cut->height(), 2);
  EXPECT_EQ(cut->pixel_bytes(0, 0), (Bytes4{18, 10, 20, 255}));

  // Starts right at the image's right edge, so nothing is left after cutting. The result is no
  // image, not one with zero width.
  EXPECT_FALSE(image->crop({4, 0, 2, 2}).has_value()) << "outside";
  EXPECT_FALSE(image->crop({0, 0, 0, 2}).has_value()) << "empty";
  EXPECT_FALSE(image->crop({kNaN, 0, 2, 2}).has_value());
}

TEST_F(GfxTest, ImageFromMemoryChecksItsRows) {
  const std::vector<uint8_t> eight(8, 0);
  // A row of two pixels needs 8 bytes, so a row length of 4 is refused even though the buffer
  // itself is long enough.
  EXPECT_FALSE(Image::create(2, 1, 4, PixelFormat::kPremultipliedFirst32Little, eight));
  EXPECT_FALSE(Image::create(2, 2, 8, PixelFormat::kPremultipliedFirst32Little, eight))
      << "too few bytes";
  EXPECT_FALSE(Image::create(0, 1, 8, PixelFormat::kPremultipliedFirst32Little, eight));
  // The last row needs no padding: 2 rows of 2 pixels 12 bytes apart fit in 20 bytes.
  const std::vector<uint8_t> twenty(20, 7);
  // 12 for the first row plus 8 for the second makes 20. A check against height · row length would
  // ask for 24 and wrongly refuse this buffer.
  EXPECT_TRUE(Image::create(2, 2, 12, PixelFormat::kPremultipliedLast32Big, twenty));
}

// A 2 x 2 image whose top row is red and bottom row blue, in B, G, R, A bytes.
Image top_red_bottom_blue() {
  const std::vector<uint8_t> pixels = {0, 0, 255, 255, 0, 0, 255, 255,
                                       255, 0, 0, 255, 255, 0, 0, 255};
  // The optional is dereferenced unchecked because the arguments are fixed and valid: 8 bytes a
  // row, two rows, 16 bytes in all.
  return *Image::create(2, 2, 8, PixelFormat::kPremultipliedFirst32Little, pixels);
}

TEST_F(GfxTest, ImageDrawnIntoARectIsUpright) {
  std::unique_ptr<BitmapContext> context = make_context(8, 8);
  // Without interpolation each image pixel becomes a hard-edged 2 × 2 block, so the colours can be
  // compared exactly. With blending, pixels near the middle would mix red and blue.
  context->set_interpolation_quality(InterpolationQuality::kNone);
  // The rectangle is 2..6 both ways: the red row fills y 4..6 and the blue row y 2..4.
  ASSERT_TRUE(context->draw_image({2, 2, 4, 4}, top_red_bottom_blue()));
  const Bytes4 red{0, 0, 255, 255};
  const Bytes4 blue{255, 0, 0, 255};
  EXPECT_EQ(pixel_at(*context, 3, 5), red) << "the image's top row at the rectangle's top";
  EXPECT_EQ(pixel_at(*context, 4, 4), red);
  EXPECT_EQ(pixel_at(*context, 3, 3), blue);
  EXPECT_EQ(pixel_at(*context, 4, 2), blue);
  EXPECT_EQ(alpha_at(*context, 1, 3), 0);
  EXPECT_EQ(alpha_at(*context, 3, 6), 0);
  // User y 5 is memory row 8 − 1 − 5 = 2, so this is the red pixel at (3, 5) seen through the
  // other way of counting rows.
  EXPECT_EQ(context->pixel_bytes(3, 2), red) << "in memory the top comes first";
}

TEST_F(GfxTest, ImageDrawnUnderAFlippedTransformIsMirrored) {
  std::unique_ptr<BitmapContext> context = make_context(4, 4);
  context->set_interpolation_quality(InterpolationQuality::kNone);
  ASSERT_TRUE(context->translate_ctm(0, 4));
  // Together with the translation this maps y to 4 − y. The rectangle still covers the whole
  // bitmap, but its top edge, user y 4, now lands at device y 0 and takes the red row with it.
  ASSERT_TRUE(context->scale_ctm(1, -1));  // a flipped (y-down) user space
  ASSERT_TRUE(context->draw_image({0, 0, 4, 4}, top_red_bottom_blue()));
  EXPECT_EQ(pixel_at(*context, 1, 3), (Bytes4{255, 0, 0, 255})) << "blue on top";
  EXPECT_EQ(pixel_at(*context, 1, 0), (Bytes4{0, 0, 255, 255}));
}

TEST_F(GfxTest, InterpolationQualityChoosesTheSampling) {
  // A 2 x 1 image, black | white, stretched to 8 x 1: without interpolation every pixel is one of
  // the two; with it the middle pixels blend.
  const std::vector<uint8_t> pixels = {0, 0, 0, 255, 255, 255, 255, 255};
  const Image image = *Image::create(2, 1, 8, PixelFormat::kPremultipliedFirst32Little, pixels);
  struct QualityCase {
    InterpolationQuality quality;
    bool blends;
  };
  for (const QualityCase c : {QualityCase{InterpolationQuality::kNone, false},
                              QualityCase{InterpolationQuality::kLow, true},
                              QualityCase{InterpolationQuality::kHigh, true}}) {
    std::unique_ptr<BitmapContext> context = make_context(8, 1);
    context->set_interpolation_quality(c.quality);
    EXPECT_EQ(context->interpolation_quality(), c.quality);
    ASSERT_TRUE(context->draw_image({0, 0, 8, 1}, image));
    std::vector<int> greens;
    // The image is pure grey, so any one colour byte would do; index 1 is green.
    for (int x = 0; x < 8; ++x) greens.push_back(pixel_at(*context, x, 0)[1]);
    if (!c.blends) {
      EXPECT_EQ(greens, (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
      continue;
    }
    EXPECT_EQ(greens[0], 0) << "edges stay the edge colours";
    // Pixel 7 has its centre at 7.5 / 4 = 1.875 in image units, beyond the last pixel's centre at
    // 1.5. It is fully white only if sampling outside the image repeats the edge; mixing in
    // transparency would lower it.
    EXPECT_EQ(greens[7], 255);
    // Pixel 4 is centred at 4.5 / 4 = 1.125 in image units, between the two pixel centres at 0.5
    // and 1.5, so any blending filter gives it a value between black and white.
    EXPECT_GT(greens[4], 0);
    EXPECT_LT(greens[4], 255);
    // Only the order is checked, not exact values, so the two blending qualities may use different
    // filters as long as the ramp never dips.
    EXPECT_TRUE(std::is_sorted(greens.begin(), greens.end()));
  }
}

TEST_F(GfxTest, NoAlphaImageDrawsOpaque) {
  std::unique_ptr<BitmapContext> capture = make_context(2, 2, PixelFormat::kNoneSkipFirst32Little);
  ASSERT_TRUE(capture->set_fill_color({0, 1, 0, 1}));
  // Fills only the left column. The right one keeps the opaque black of a new capture bitmap.
  ASSERT_TRUE(capture->fill_rect({0, 0, 1, 2}));
  const std::optional<Image> image = capture->create_image();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixel_format(), PixelFormat::kNoneSkipFirst32Little);

  std::unique_ptr<BitmapContext> context = make_context(2, 2);
  ASSERT_TRUE(context->draw_image({0, 0, 2, 2}, *image));
  EXPECT_EQ(pixel_at(*context, 0, 0), (Bytes4{0, 255, 0, 255}));
  // The target starts out transparent, so this alpha of 255 can come only from the image. The
  // fourth byte of a capture pixel must not be taken for alpha when the image is drawn.
  EXPECT_EQ(pixel_at(*context, 1, 0), (Bytes4{0, 0, 0, 255})) << "black, but opaque";
}

}  // namespace
