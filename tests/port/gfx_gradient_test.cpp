// Gradients read back as pixels: linear and radial gradients inside a clip, with each combination
// of the extend-before-start and extend-after-end options (the engine's "before the start only"
// among them), and the stops a gradient accepts.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/gradient.h"
#include "tests/port/gfx_test_support.h"

namespace {

using gfx_test::alpha_at;
using gfx_test::Bytes4;
using gfx_test::BytesNear;
using gfx_test::GfxTest;
using gfx_test::pixel_at;
using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Gradient;
using port::gfx::GradientDrawingOptions;
using port::gfx::kGradientDrawsAfterEndLocation;
using port::gfx::kGradientDrawsBeforeStartLocation;
using port::gfx::PixelFormat;
using port::gfx::Point;

constexpr GradientDrawingOptions kNeither = 0;
constexpr GradientDrawingOptions kBefore = kGradientDrawsBeforeStartLocation;
constexpr GradientDrawingOptions kAfter = kGradientDrawsAfterEndLocation;
constexpr GradientDrawingOptions kBoth = kBefore | kAfter;

// Tolerance: 1 per byte for the end colours, 2 inside the gradient (pixman evaluates at pixel
// centres and rounds twice).
constexpr int kEndTolerance = 1;
constexpr int kBlendTolerance = 2;

// B, G, R, A bytes.
constexpr Bytes4 kRedBytes{0, 0, 255, 255};
constexpr Bytes4 kBlueBytes{255, 0, 0, 255};
constexpr Bytes4 kClearBytes{0, 0, 0, 0};

// Red at location 0 to blue at location 1; at location t the bytes are B 255·t, R 255·(1 − t).
Gradient red_to_blue() {
  const Color colors[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
  const double locations[] = {0, 1};
  return *Gradient::create(colors, locations);
}

Bytes4 blend(double t) {
  const auto byte = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
  return {byte(t), 0, byte(1 - t), 255};
}

// ---- Linear ----------------------------------------------------------------------------------

struct LinearCase {
  const char* name;
  GradientDrawingOptions options;
  bool before_painted;  // the first colour before the start
  bool after_painted;   // the last colour after the end
};

void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }

class LinearGradientTest : public GfxTest, public ::testing::WithParamInterface<LinearCase> {};

// A 60 x 10 bitmap clipped to x 10..50; the gradient runs along y = 5 from x = 20 to x = 40.
TEST_P(LinearGradientTest, PaintsInsideTheClipAsTheOptionsSay) {
  const LinearCase& c = GetParam();
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(60, 10, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->clip_to_rect({10, 0, 40, 10}));
  ASSERT_TRUE(context->draw_linear_gradient(red_to_blue(), {20, 5}, {40, 5}, c.options));

  for (const int y : {0, 5, 9}) {
    SCOPED_TRACE(testing::Message() << c.name << ", y " << y);
    EXPECT_EQ(pixel_at(*context, 5, y), kClearBytes) << "left of the clip";
    EXPECT_EQ(pixel_at(*context, 55, y), kClearBytes) << "right of the clip";
    EXPECT_TRUE(BytesNear(pixel_at(*context, 15, y), c.before_painted ? kRedBytes : kClearBytes,
                          kEndTolerance));
    EXPECT_TRUE(BytesNear(pixel_at(*context, 45, y), c.after_painted ? kBlueBytes : kClearBytes,
                          kEndTolerance));
    // Pixel centres 30.5 and 20.5, 39.5 lie between the ends: t = 0.525, 0.025, 0.975.
    EXPECT_TRUE(BytesNear(pixel_at(*context, 30, y), blend(0.525), kBlendTolerance));
    EXPECT_TRUE(BytesNear(pixel_at(*context, 20, y), blend(0.025), kBlendTolerance));
    EXPECT_TRUE(BytesNear(pixel_at(*context, 39, y), blend(0.975), kBlendTolerance));
    // The pixels just outside the ends belong to the extensions, exactly.
    EXPECT_EQ(alpha_at(*context, 19, y), c.before_painted ? 255 : 0);
    EXPECT_EQ(alpha_at(*context, 40, y), c.after_painted ? 255 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, LinearGradientTest,
    ::testing::Values(LinearCase{"neither", kNeither, false, false},
                      LinearCase{"before_start_only", kBefore, true, false},
                      LinearCase{"after_end_only", kAfter, false, true},
                      LinearCase{"both", kBoth, true, true}),
    [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

TEST_F(GfxTest, BeforeStartOnlyStopsAtTheLineThroughTheEndAcrossTheAxis) {
  // A diagonal gradient from (10, 10) to (30, 30), under a transform: t = (x + y − 20) / 40.
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(40, 40, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->translate_ctm(10, 10));
  ASSERT_TRUE(context->draw_linear_gradient(red_to_blue(), {0, 0}, {20, 20}, kBefore));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 5, 5), kRedBytes, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 38, 2), blend(0.525), kBlendTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 2, 38), blend(0.525), kBlendTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 30, 28), blend(0.975), kBlendTolerance));
  EXPECT_EQ(pixel_at(*context, 35, 35), kClearBytes);
  EXPECT_EQ(pixel_at(*context, 39, 30), kClearBytes);
  EXPECT_EQ(pixel_at(*context, 24, 38), kClearBytes);
  gfx_test::save_snapshot(*context, "linear_gradient_diagonal_before_start_only");
}

TEST_F(GfxTest, LinearGradientOptionsScene) {
  // The four options as bands, from the top: neither, before only, after only, both; each band
  // clipped to x 20..180 with the gradient from x 60 to x 140.
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(200, 160, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->set_fill_color({0.9, 0.9, 0.9, 1}));
  ASSERT_TRUE(context->fill_rect({0, 0, 200, 160}));
  const GradientDrawingOptions bands[] = {kNeither, kBefore, kAfter, kBoth};
  for (int i = 0; i < 4; ++i) {
    const double bottom = 120 - 40 * i + 5;
    context->save_gstate();
    ASSERT_TRUE(context->clip_to_rect({20, bottom, 160, 30}));
    ASSERT_TRUE(context->draw_linear_gradient(red_to_blue(), {60, 0}, {140, 0}, bands[i]));
    ASSERT_TRUE(context->restore_gstate());
  }
  const Bytes4 grey{230, 230, 230, 255};
  EXPECT_TRUE(BytesNear(pixel_at(*context, 40, 140), grey, kEndTolerance)) << "neither: before";
  EXPECT_TRUE(BytesNear(pixel_at(*context, 40, 100), kRedBytes, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 160, 100), grey, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 40, 60), grey, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 160, 60), kBlueBytes, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 40, 20), kRedBytes, kEndTolerance));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 190, 20), grey, kEndTolerance)) << "outside the clip";
  gfx_test::save_snapshot(*context, "linear_gradient_options");
}

TEST_F(GfxTest, LinearGradientWithCoincidingEndsPaintsNothing) {
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(4, 4, PixelFormat::kPremultipliedFirst32Little);
  EXPECT_TRUE(context->draw_linear_gradient(red_to_blue(), {2, 2}, {2, 2}, kBoth));
  EXPECT_EQ(alpha_at(*context, 2, 2), 0);
  EXPECT_FALSE(context->draw_linear_gradient(red_to_blue(), {2, 2},
                                             {std::numeric_limits<double>::quiet_NaN(), 2}, kBoth));
}

// ---- Radial ----------------------------------------------------------------------------------

struct RadialCase {
  const char* name;
  Point start_center;
  double start_radius;
  Point end_center;
  double end_radius;
  GradientDrawingOptions options;
  // The pixels at (20, 20), (27, 20) and (34, 20) of a 40 x 40 bitmap.
  Bytes4 centre;
  Bytes4 middle;
  Bytes4 outside;
  int tolerance;
};

void PrintTo(const RadialCase& c, std::ostream* os) { *os << c.name; }

class RadialGradientTest : public GfxTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialGradientTest, PaintsTheCirclesAsTheOptionsSay) {
  const RadialCase& c = GetParam();
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(40, 40, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->draw_radial_gradient(red_to_blue(), c.start_center, c.start_radius,
                                            c.end_center, c.end_radius, c.options));
  EXPECT_TRUE(BytesNear(pixel_at(*context, 20, 20), c.centre, c.tolerance)) << c.name;
  EXPECT_TRUE(BytesNear(pixel_at(*context, 27, 20), c.middle, c.tolerance)) << c.name;
  EXPECT_TRUE(BytesNear(pixel_at(*context, 34, 20), c.outside, c.tolerance)) << c.name;
  EXPECT_EQ(pixel_at(*context, 0, 0), c.outside) << c.name << ": a far corner";
}

// Pixel centres lie 0.71, 7.52 and 14.51 from (20, 20).
const Bytes4 kRing = blend((7.52 - 4) / 6);          // between circles of radius 4 and 10
const Bytes4 kZeroStart = blend(7.52 / 10);          // from radius 0 to 10
const Bytes4 kShrinking = blend((10 - 7.52) / 6);    // from radius 10 down to 4

INSTANTIATE_TEST_SUITE_P(
    Options, RadialGradientTest,
    ::testing::Values(
        // The engine's fill: from the centre with radius 0, extending before the start only,
        // which adds nothing to a zero radius: the disc and nothing beyond it.
        RadialCase{"zero_start_before_only", {20, 20}, 0, {20, 20}, 10, kBefore,
                   blend(0.071), kZeroStart, kClearBytes, 3},
        RadialCase{"zero_start_after_only", {20, 20}, 0, {20, 20}, 10, kAfter, blend(0.071),
                   kZeroStart, kBlueBytes, 3},
        RadialCase{"nested_neither", {20, 20}, 4, {20, 20}, 10, kNeither, kClearBytes, kRing,
                   kClearBytes, 3},
        RadialCase{"nested_before_only", {20, 20}, 4, {20, 20}, 10, kBefore, kRedBytes, kRing,
                   kClearBytes, 3},
        RadialCase{"nested_after_only", {20, 20}, 4, {20, 20}, 10, kAfter, kClearBytes, kRing,
                   kBlueBytes, 3},
        RadialCase{"nested_both", {20, 20}, 4, {20, 20}, 10, kBoth, kRedBytes, kRing,
                   kBlueBytes, 3},
        // The end circle inside the start circle: before the start lies outside.
        RadialCase{"shrinking_before_only", {20, 20}, 10, {20, 20}, 4, kBefore, kClearBytes,
                   kShrinking, kRedBytes, 3},
        RadialCase{"shrinking_after_only", {20, 20}, 10, {20, 20}, 4, kAfter, kBlueBytes,
                   kShrinking, kClearBytes, 3}),
    [](const ::testing::TestParamInfo<RadialCase>& info) { return std::string(info.param.name); });

TEST_F(GfxTest, RadialGradientFromAnOffsetOriginFillsTheEndCircleOnly) {
  // The engine's radial brush: origin (23, 16) with radius 0, end circle at (20, 20) radius 10.
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(40, 40, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->clip_to_rect({0, 0, 40, 24}));  // and clipped above y = 24
  ASSERT_TRUE(context->draw_radial_gradient(red_to_blue(), {23, 16}, 0, {20, 20}, 10, kBefore));
  EXPECT_GT(pixel_at(*context, 22, 15)[2], 200) << "red near the origin";
  EXPECT_GT(pixel_at(*context, 11, 20)[0], 200) << "blue near the end circle";
  EXPECT_EQ(alpha_at(*context, 20, 22), 255);
  EXPECT_EQ(alpha_at(*context, 20, 25), 0) << "clipped";
  EXPECT_EQ(alpha_at(*context, 31, 20), 0) << "outside the end circle";
  EXPECT_EQ(alpha_at(*context, 20, 8), 0);
  gfx_test::save_snapshot(*context, "radial_gradient_offset_origin_clipped");
}

TEST_F(GfxTest, RadialGradientRefusesUnusableCircles) {
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(4, 4, PixelFormat::kPremultipliedFirst32Little);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(context->draw_radial_gradient(red_to_blue(), {2, 2}, -1, {2, 2}, 3, kBoth));
  EXPECT_FALSE(context->draw_radial_gradient(red_to_blue(), {2, 2}, 0, {2, 2}, kNaN, kBoth));
  EXPECT_FALSE(context->draw_radial_gradient(red_to_blue(), {kNaN, 2}, 0, {2, 2}, 3, kBoth));
  EXPECT_TRUE(context->draw_radial_gradient(red_to_blue(), {2, 2}, 0, {2, 2}, 0, kBoth));
  EXPECT_EQ(alpha_at(*context, 2, 2), 0);
}

// ---- Stops -----------------------------------------------------------------------------------

TEST_F(GfxTest, GradientStopsAreCheckedClampedAndOrdered) {
  const Color three[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const double locations[] = {0.8, -0.5, 1.5};
  const std::optional<Gradient> gradient = Gradient::create(three, locations);
  ASSERT_TRUE(gradient.has_value());
  ASSERT_EQ(gradient->stops().size(), 3u);
  EXPECT_EQ(gradient->stops()[0].location, 0);
  EXPECT_EQ(gradient->stops()[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(gradient->stops()[1].location, 0.8);
  EXPECT_EQ(gradient->stops()[2].location, 1);

  const double two_locations[] = {0, 1};
  EXPECT_FALSE(Gradient::create(three, two_locations)) << "counts differ";
  EXPECT_FALSE(Gradient::create({}, {})) << "no stops";
  const double nan_location[] = {0, std::numeric_limits<double>::quiet_NaN(), 1};
  EXPECT_FALSE(Gradient::create(three, nan_location));
  EXPECT_TRUE(logs().contains("Gradient::create"));
}

TEST_F(GfxTest, GradientInterpolatesUnpremultipliedColours) {
  // Opaque red to transparent blue: halfway the colour is half red, half blue at alpha 0.5, so
  // premultiplied each of R and B is about 0.25·255.
  const Color colors[] = {{1, 0, 0, 1}, {0, 0, 1, 0}};
  const double locations[] = {0, 1};
  std::unique_ptr<BitmapContext> context =
      BitmapContext::create(20, 1, PixelFormat::kPremultipliedFirst32Little);
  ASSERT_TRUE(context->draw_linear_gradient(*Gradient::create(colors, locations), {0.5, 0},
                                            {19.5, 0}, kNeither));
  // Pixel 9's centre 9.5 is 9/19 along.
  const double t = 9.0 / 19.0;
  const double alpha = 1 - t;
  const auto byte = [](double v) { return static_cast<uint8_t>(v * 255 + 0.5); };
  EXPECT_TRUE(BytesNear(pixel_at(*context, 9, 0),
                        {byte(t * alpha), 0, byte((1 - t) * alpha), byte(alpha)},
                        kBlendTolerance));
}

}  // namespace
