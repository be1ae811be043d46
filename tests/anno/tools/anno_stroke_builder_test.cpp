// Tests of the stroke builders and their per-step driver, read back from the pixels of a bitmap
// context: dots, opaque and translucent pieces, the smooth builder's half-segment lag, the
// thickness outline (taper, body, click, two points, reversal, repeats), the dirty rectangle of
// every piece, long strokes, and the refusal of bad input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "anno/tools/anno_stroke_builder.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_draw_with_style.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

constexpr int kSide = 128;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A pixel counts as painted from alpha 128 up, that is, more than half covered by an opaque pen.
// The highlighter's alpha of 0.38 gives only about 97 even under full cover, so the test of
// translucent bands reads AlphaAt instead.
constexpr int kPaintedAlpha = 127;
// Anti-aliasing and colour conversion move a channel by at most this much.
constexpr int kColorTolerance = 3;
constexpr uint32_t kRgbBlue = 0xFF0000;            // 0x00BBGGRR
constexpr Bytes4 kBlueBytes{255, 0, 0, 255};       // memory bytes B, G, R, A
constexpr float kHighlighterAlpha = 0.38f;
// The stroke length at which the pen ends a stroke by itself.
constexpr int kLongStrokePoints = 7001;

// The layer's frame at backing scale 1: y grows downward, user (x, y) covers memory pixel
// column x, row y, and device row kSide - y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};

// The framing lengths hold odd values that differ from what the builder writes, so
// LineFormatIsCopiedWithItsOwnFraming can tell a field the builder set itself from one it copied.
// Keep them different from 44 and 0 when changing them.
tagAnnoToolFormat ToolFormat(uint32_t width, float alpha = 1, int32_t cap = kAnnoCapRound) {
  tagAnnoToolFormat format{};
  format.line.header_length = 7;  // whatever the tool holds; the builder writes its own
  format.line.total_length = 99;
  format.line.kind = 1;
  format.line.color_line.header_length = 5;
  format.line.color_line.data_length = 6;
  format.line.color_line.dash_style = kAnnoDashDash;
  format.line.color_line.join = kAnnoJoinRound;
  format.line.color_line.cap = cap;
  format.line.color_line.width = width;
  format.line.color_line.color = kRgbBlue;
  format.line.color_line.alpha = alpha;
  return format;
}

// Each test gets its own 128 by 128 bitmap behind a device context. User y equals the memory row,
// so drawing coordinates serve directly as pixel indices in the checks, and only the dirty
// rectangle has to be turned over.
class StrokeBuilderTest : public port::test::PortTest {
 protected:
  // The DPI scale is shared by the whole process, so it is reset before it is set to 1 and again
  // in TearDown; otherwise a scale left by another test could leak in. The dirty rectangle is
  // emptied last, so that it holds only what the test itself marks.
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(kFlippedFrame)), 0u);
    dc_.ResetDirtyRect();
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  Bytes4 At(int x, int row) { return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, row); }
  int AlphaAt(int x, int row) { return At(x, row)[3]; }
  bool PaintedAt(int x, int row) { return AlphaAt(x, row) > kPaintedAlpha; }
  bool AllTransparent() {
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        if (AlphaAt(x, row) != 0) return false;
      }
    }
    return true;
  }
  // Alpha is compared along with the colour, so a half-covered edge pixel fails even when its hue
  // is right. The bytes are promoted to int before the subtraction, so 0 - 255 gives -255 and does
  // not wrap.
  bool IsBlue(int x, int row) {
    const Bytes4 bytes = At(x, row);
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (std::abs(bytes[i] - kBlueBytes[i]) > kColorTolerance) return false;
    }
    return true;
  }
  // The dirty rectangle (device pixels, y upward) holds the user-space rectangle.
  ::testing::AssertionResult DirtyCovers(float left, float top, float right, float bottom) {
    // The two y edges change places when turned over: user rows 45 to 55 become device 128 - 55 =
    // 73 to 128 - 45 = 83. A mark larger than asked for passes; only one that is too small fails.
    const tagAnnoRect& dirty = dc_.DirtyRect();
    const float device_top = kSide - bottom;
    const float device_bottom = kSide - top;
    if (dirty.left <= left && dirty.right >= right && dirty.top <= device_top &&
        dirty.bottom >= device_bottom) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "dirty (" << dirty.left << ", " << dirty.top << ", " << dirty.right << ", "
           << dirty.bottom << ") misses user (" << left << ", " << top << ", " << right << ", "
           << bottom << ")";
  }
  // An edge on the target's border still counts as inside, and a rectangle of zeros passes too, so
  // this check alone does not show that anything was marked.
  bool DirtyInsideTarget() {
    const tagAnnoRect& dirty = dc_.DirtyRect();
    return dirty.left >= 0 && dirty.top >= 0 && dirty.right <= kSide && dirty.bottom <= kSide;
  }

  // Start and To go through the driver, which installs the handles for the step and moves the
  // builder's last point. Tests that call DrawStart or DrawTo directly have to do both themselves.
  uint32_t Start(CAnnoScribble& builder, float x, float y) {
    return AnnoDrawWithStyle(&dc_, kAnnoDrawStyleStart, {x, y}, &builder);
  }
  uint32_t To(CAnnoScribble& builder, float x, float y) {
    return AnnoDrawWithStyle(&dc_, kAnnoDrawStylePiece, {x, y}, &builder);
  }

  // One outline step with the handles the thickness pen makes for it.
  uint32_t Outline(CAnnoThicknessScribble& builder, int phase, tagAnnoPoint point) {
    // The handles go away on return, so between two steps only points_ and the builder's own
    // sections carry the stroke on. Readiness is an EXPECT because GoogleTest's fatal ASSERT needs
    // a function that returns void. A phase other than 1 or 2 finishes the outline.
    CAnnoScribbleHandles handles(builder, dc_, /*with_stroke_style=*/true);
    EXPECT_TRUE(handles.Ready());
    switch (phase) {
      case 1:
        return builder.BeginOutline(point, &dc_, points_);
      case 2:
        return builder.ExtendOutline(point, &dc_, points_);
      default:
        return builder.FinishOutline(point, &dc_, points_);
    }
  }

  CAnnoDeviceContextQuartz dc_;
  // Collects the points the outline steps accept, with their half widths. A stroke needs the same
  // list from its first step to its last; GoogleTest builds a new fixture for each test, so the
  // list starts empty.
  std::vector<AnnoThicknessPoint> points_;
};

// ---- Factory and format -------------------------------------------------------------------

TEST_F(StrokeBuilderTest, FactoryBuildsOneBuilderPerKindAndNoneForOthers) {
  const tagAnnoToolFormat format = ToolFormat(6, 0.5f);
  EXPECT_NE(CreateScribble(0, format), nullptr);
  EXPECT_NE(dynamic_cast<CAnnoSmoothScribble*>(CreateScribble(1, format).get()), nullptr);
  const std::unique_ptr<CAnnoScribble> thick = CreateScribble(2, format);
  const auto* thickness = dynamic_cast<CAnnoThicknessScribble*>(thick.get());
  ASSERT_NE(thickness, nullptr);
  // Half of the pen width 6. The sections below hold no points yet, but the current one already
  // has room for a full section.
  EXPECT_FLOAT_EQ(thickness->CurrentHalfWidth(), 3.0f);
  EXPECT_TRUE(thickness->CurrentSection().empty());
  EXPECT_TRUE(thickness->PreviousSection().empty());
  EXPECT_GE(thickness->CurrentSection().capacity(), CAnnoThicknessScribble::kSectionSize);
  EXPECT_EQ(CreateScribble(3, format), nullptr);
  EXPECT_EQ(CreateScribble(0xFFFFFFFF, format), nullptr);
}

TEST_F(StrokeBuilderTest, LineFormatIsCopiedWithItsOwnFraming) {
  const tagAnnoToolFormat format = ToolFormat(6, 0.5f, kAnnoCapSquare);
  const CAnnoScribble builder(format);
  const tagAnnoLineFormat& line = builder.LineFormat();
  // The format went in with 7, 99, 5 and 6 in the four framing fields; 44 and the zeros show that
  // the builder replaced them, while the fields checked after them came through unchanged.
  EXPECT_EQ(line.header_length, 44);
  EXPECT_EQ(line.total_length, 0u);
  EXPECT_EQ(line.color_line.header_length, 0);
  EXPECT_EQ(line.color_line.data_length, 0u);
  EXPECT_EQ(line.kind, 1);
  EXPECT_EQ(line.color_line.dash_style, kAnnoDashDash);
  EXPECT_EQ(line.color_line.join, kAnnoJoinRound);
  EXPECT_EQ(line.color_line.cap, kAnnoCapSquare);
  EXPECT_EQ(line.color_line.width, 6u);
  EXPECT_EQ(line.color_line.color, kRgbBlue);
  EXPECT_FLOAT_EQ(line.color_line.alpha, 0.5f);
  EXPECT_EQ(builder.LastPoint(), (tagAnnoPoint{0, 0}));
  EXPECT_EQ(builder.Color(), nullptr);
  EXPECT_EQ(builder.StrokeStyle(), nullptr);
}

// ---- Plain and smooth builders ------------------------------------------------------------

TEST_F(StrokeBuilderTest, ClickLeavesADotAsWideAsThePen) {
  for (const uint32_t kind : {0u, 1u}) {
    SCOPED_TRACE(kind);
    const uint32_t rgb = 0;
    // Both kinds draw at the same place on the same bitmap, so the first dot has to be wiped or it
    // would pass for the second. The dirty rectangle is reset after the clear, so that DirtyCovers
    // judges the dot alone.
    ASSERT_EQ(dc_.ClearAndInvalidate(&rgb, 0), 0u);
    dc_.ResetDirtyRect();
    const std::unique_ptr<CAnnoScribble> builder = CreateScribble(kind, ToolFormat(10));
    ASSERT_EQ(Start(*builder, 40, 50), 0u);
    EXPECT_EQ(builder->LastPoint(), (tagAnnoPoint{40, 50}));
    EXPECT_TRUE(IsBlue(40, 50));
    // Width 10 means radius 5 around (40, 50). Pixel 43 has its centre at 43.5, which is 3.5 away
    // and inside; pixel 46 has it at 46.5, which is 6.5 away and outside. The rows 46 and 56 work
    // the same way.
    EXPECT_TRUE(PaintedAt(43, 50));
    EXPECT_TRUE(PaintedAt(40, 46));
    EXPECT_FALSE(PaintedAt(46, 50));
    EXPECT_FALSE(PaintedAt(40, 56));
    EXPECT_TRUE(DirtyCovers(35, 45, 45, 55));
    // The handles live only for the step.
    EXPECT_EQ(builder->Color(), nullptr);
  }
}

TEST_F(StrokeBuilderTest, ZeroWidthPenDrawsNothingAndAnswersFailure) {
  for (const uint32_t kind : {0u, 1u}) {
    for (const float alpha : {1.0f, kHighlighterAlpha}) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " alpha " << alpha);
      const std::unique_ptr<CAnnoScribble> builder = CreateScribble(kind, ToolFormat(0, alpha));
      EXPECT_EQ(Start(*builder, 40, 40), 1u);
      EXPECT_EQ(To(*builder, 60, 40), 1u);
      EXPECT_EQ(To(*builder, 80, 60), 1u);
    }
  }
  // Nothing is cleared inside the loops, so these two checks cover the opaque and the translucent
  // path of both kinds together: a failing step must leave neither paint nor a mark.
  EXPECT_TRUE(AllTransparent());
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

TEST_F(StrokeBuilderTest, OpaquePieceIsAStraightStrokeOfThePenWidth) {
  CAnnoScribble builder(ToolFormat(6, 1, kAnnoCapButt));
  ASSERT_EQ(Start(builder, 20, 60), 0u);
  // The start dot has marked its own area by now. Emptying the rectangle here makes the checks at
  // the end of the test speak of the piece alone.
  dc_.ResetDirtyRect();
  ASSERT_EQ(To(builder, 100, 60), 0u);
  EXPECT_EQ(builder.LastPoint(), (tagAnnoPoint{100, 60}));
  for (const int x : {30, 60, 90}) {
    EXPECT_TRUE(IsBlue(x, 60)) << x;
    // Width 6 around y 60 covers 57 to 63. Row 58 has its centre at 58.5 and is inside, while rows
    // 55 and 64, with centres at 55.5 and 64.5, are outside.
    EXPECT_TRUE(PaintedAt(x, 58)) << x;
    EXPECT_FALSE(PaintedAt(x, 64)) << x;
    EXPECT_FALSE(PaintedAt(x, 55)) << x;
  }
  EXPECT_FALSE(PaintedAt(104, 60));  // butt cap: nothing past the end
  EXPECT_TRUE(DirtyCovers(20, 57, 100, 63));
  // Only the piece was marked: far rows stay out.
  EXPECT_GT(dc_.DirtyRect().top, 0);
  EXPECT_LT(dc_.DirtyRect().bottom, kSide);
}

TEST_F(StrokeBuilderTest, TranslucentPiecesAreEvenBandsWithRoundEnds) {
  // The format asks for butt caps, yet the translucent bands end round, whereas the opaque piece
  // in the test above stops flat at its last point. The cap setting therefore shows only in the
  // opaque case here.
  CAnnoScribble builder(ToolFormat(12, kHighlighterAlpha, kAnnoCapButt));
  ASSERT_EQ(Start(builder, 20, 60), 0u);
  dc_.ResetDirtyRect();
  ASSERT_EQ(To(builder, 60, 60), 0u);
  // The band's start arc bulges into it (the start dot fills that part), its end arc outward.
  EXPECT_TRUE(DirtyCovers(20, 54, 66, 66));
  ASSERT_EQ(To(builder, 100, 60), 0u);
  // 0.38 * 255 = 96.9, so 97. If two layers overlapped, the alpha would rise to 1 - 0.62 * 0.62 =
  // 0.62, about 157, far beyond the tolerance. The samples at x 40 and 80 lie in the middle of the
  // two bands, away from the joint at 60.
  const int expected_alpha = static_cast<int>(std::lround(kHighlighterAlpha * 255));
  // Inside a band, away from the ends, exactly one layer of colour.
  for (const int x : {40, 80}) {
    for (const int row : {56, 60, 64}) {
      EXPECT_NEAR(AlphaAt(x, row), expected_alpha, kColorTolerance) << x << ", " << row;
    }
    EXPECT_EQ(AlphaAt(x, 68), 0) << x;
  }
  // The end of the last band is rounded: painted past the point on the centre line only.
  EXPECT_GT(AlphaAt(104, 60), 0);
  // Radius 6 around (100, 60): the centre of pixel (104, 65) is 4.5 right and 5.5 down, about 7.1
  // away and outside, while that of (104, 60) is about 4.5 away and inside.
  EXPECT_EQ(AlphaAt(104, 65), 0);
  EXPECT_TRUE(DirtyCovers(54, 54, 106, 66));
}

TEST_F(StrokeBuilderTest, SmoothBuilderLagsHalfASegmentBehind) {
  CAnnoSmoothScribble builder(ToolFormat(4));
  ASSERT_EQ(Start(builder, 20, 40), 0u);
  EXPECT_FLOAT_EQ(builder.CurveStart().x, 20);
  ASSERT_EQ(To(builder, 100, 40), 0u);
  // The curve stops at the midpoint of the last two points, (20 + 100) / 2 = 60, and the next
  // piece starts from there. The stretch from 60 to 100 stays undrawn because its shape depends on
  // the point that follows.
  EXPECT_FLOAT_EQ(builder.CurveStart().x, 60);
  EXPECT_FLOAT_EQ(builder.CurveStart().y, 40);
  EXPECT_TRUE(IsBlue(40, 40));
  EXPECT_TRUE(PaintedAt(60, 40));
  EXPECT_FALSE(PaintedAt(80, 40));  // the second half waits for the next point
  dc_.ResetDirtyRect();
  // The new midpoint is (100, 70), and the old point (100, 40) acts as the control point of a
  // quadratic curve. At t = 0.293 that curve has x = 60 + 80t - 40t² = 80 and y = 40 + 30t² =
  // 42.6, the value used below.
  ASSERT_EQ(To(builder, 100, 100), 0u);
  // The curve from (60, 40) bends through the corner's side towards (100, 70); at x 80 its
  // centre line lies at y 42.6.
  EXPECT_TRUE(PaintedAt(80, 42));
  EXPECT_TRUE(PaintedAt(100, 70));
  EXPECT_FALSE(PaintedAt(100, 90));
  EXPECT_TRUE(DirtyCovers(60, 40, 100, 70));
}

// ---- Thickness builder --------------------------------------------------------------------

TEST_F(StrokeBuilderTest, ThicknessClickDrawsALineHalfThePenWide) {
  CAnnoThicknessScribble builder(ToolFormat(20));
  ASSERT_EQ(Outline(builder, 1, {60, 60}), 0u);
  EXPECT_TRUE(AllTransparent());
  ASSERT_EQ(Outline(builder, 3, {60, 60}), 0u);
  // A zero-length line of width 10 with round caps: a dot of radius 5.
  EXPECT_TRUE(IsBlue(60, 60));
  EXPECT_TRUE(PaintedAt(63, 60));
  EXPECT_FALSE(PaintedAt(67, 60));
  EXPECT_TRUE(DirtyCovers(55, 55, 65, 65));
  // Finishing where the stroke began adds no second point. The recorded half width is still 10,
  // half of the pen's 20, although the dot itself is drawn with radius 5.
  ASSERT_EQ(points_.size(), 1u);
  EXPECT_EQ(points_[0].x, 60);
  EXPECT_FLOAT_EQ(points_[0].half_width, 10);
}

TEST_F(StrokeBuilderTest, ThicknessTwoPointsDrawOneLineOfFullWidth) {
  CAnnoThicknessScribble builder(ToolFormat(10, 1, kAnnoCapButt));
  ASSERT_EQ(Outline(builder, 1, {20, 60}), 0u);
  ASSERT_EQ(Outline(builder, 2, {100, 60}), 0u);
  EXPECT_TRUE(AllTransparent());  // the first step only sets up the section
  ASSERT_EQ(Outline(builder, 3, {100, 60}), 0u);
  // Width 10 around y 60 covers 55 to 65, so rows 56 and 63 are inside and 67 is outside. Unlike a
  // click, a stroke of two points gets the pen's full width.
  for (const int x : {30, 60, 90}) {
    EXPECT_TRUE(PaintedAt(x, 56)) << x;
    EXPECT_TRUE(PaintedAt(x, 63)) << x;
    EXPECT_FALSE(PaintedAt(x, 67)) << x;
  }
  EXPECT_EQ(points_.size(), 2u);
}

TEST_F(StrokeBuilderTest, ThicknessStrokeStartsTaperedAndEndsInATip) {
  constexpr int kHalf = 8;
  CAnnoThicknessScribble builder(ToolFormat(2 * kHalf));
  ASSERT_EQ(Outline(builder, 1, {10, 60}), 0u);
  for (int x = 20; x <= 90; x += 10) {
    dc_.ResetDirtyRect();
    ASSERT_EQ(Outline(builder, 2, {x, 60}), 0u) << x;
    // The step to x 20 has only two points and just prepares a section, so no mark is asked of it.
    // From the third point on there is a piece between two sections to fill.
    if (x >= 30) {
      EXPECT_FALSE(dc_.IsDirtyRectEmpty()) << x;  // each piece is marked
    }
  }
  ASSERT_EQ(Outline(builder, 3, {90, 60}), 0u);
  // The body has the full width along the centre line...
  for (const int x : {50, 60, 70}) {
    EXPECT_TRUE(IsBlue(x, 60)) << x;
    EXPECT_TRUE(PaintedAt(x, 60 - kHalf + 2)) << x;
    EXPECT_TRUE(PaintedAt(x, 60 + kHalf - 2)) << x;
    EXPECT_FALSE(PaintedAt(x, 60 + kHalf + 2)) << x;
  }
  // ...narrows to the first point...
  EXPECT_FALSE(PaintedAt(12, 60 + kHalf - 2));
  EXPECT_TRUE(PaintedAt(14, 60));
  // ...and the tip reaches past the last point.
  EXPECT_TRUE(PaintedAt(92, 60));
  // One point from the first step and eight from x 20 to 90; the last step repeats 90 and adds
  // none. The recorded half widths stay at the full 8 even where the outline narrows, so the taper
  // exists only in the drawing.
  ASSERT_EQ(points_.size(), 9u);
  for (const AnnoThicknessPoint& point : points_) EXPECT_FLOAT_EQ(point.half_width, kHalf);
  EXPECT_EQ(points_.back().x, 90);
}

// A repeated point gives no direction from which to work out the sides of a section, so it is
// passed over with the success code. The test repeats a point once when it is the stroke's only
// one and once when sections already exist.
TEST_F(StrokeBuilderTest, ThicknessRepeatedPointAddsNothing) {
  CAnnoThicknessScribble builder(ToolFormat(8));
  ASSERT_EQ(Outline(builder, 1, {30, 30}), 0u);
  EXPECT_EQ(Outline(builder, 2, {30, 30}), 0u);
  EXPECT_EQ(points_.size(), 1u);
  ASSERT_EQ(Outline(builder, 2, {50, 30}), 0u);
  ASSERT_EQ(Outline(builder, 2, {70, 30}), 0u);
  EXPECT_EQ(Outline(builder, 2, {70, 30}), 0u);
  EXPECT_EQ(points_.size(), 3u);
}

// Going out along (1, 0) and back along (-1, 0), the two directions add up to zero, and
// normalising that sum would give NaN. The section therefore falls back on the backward direction,
// and its sides lie on the stroke's own line instead of across it.
TEST_F(StrokeBuilderTest, ThicknessReversalUsesTheBackwardDirectionAsNormal) {
  CAnnoThicknessScribble builder(ToolFormat(8));
  ASSERT_EQ(Outline(builder, 1, {20, 60}), 0u);
  ASSERT_EQ(Outline(builder, 2, {60, 60}), 0u);
  ASSERT_EQ(Outline(builder, 2, {80, 60}), 0u);
  ASSERT_EQ(Outline(builder, 2, {60, 60}), 0u);  // straight back
  // The current section lies around (80, 60), one point behind the newest. Index 0 is its centre,
  // 1 and 2 are its sides, and 3 and 4 are the midpoints to the previous sides. These are
  // references into the builder, so they are read before the finishing step can change them.
  const std::vector<tagAnnoPointF>& section = builder.CurrentSection();
  ASSERT_EQ(section.size(), CAnnoThicknessScribble::kSectionSize);
  // Centre (80, 60), backward unit (1, 0) times the half width 4.
  EXPECT_FLOAT_EQ(section[1].x, 84);
  EXPECT_FLOAT_EQ(section[1].y, 60);
  EXPECT_FLOAT_EQ(section[2].x, 76);
  // The previous section, around (60, 60) on the way out, has its sides at y 56 and 64; the
  // midpoints join them to this section's sides.
  const std::vector<tagAnnoPointF>& previous = builder.PreviousSection();
  ASSERT_EQ(previous.size(), CAnnoThicknessScribble::kSectionSize);
  EXPECT_FLOAT_EQ(previous[0].x, 60);
  EXPECT_FLOAT_EQ(previous[1].y, 56);
  EXPECT_FLOAT_EQ(previous[2].y, 64);
  // Worked out for the midpoints: ((60 + 84) / 2, (56 + 60) / 2) = (72, 58) on one side and ((60 +
  // 76) / 2, (64 + 60) / 2) = (68, 62) on the other.
  EXPECT_FLOAT_EQ(section[0].x, 80);
  EXPECT_FLOAT_EQ(section[3].x, 72);
  EXPECT_FLOAT_EQ(section[3].y, 58);
  EXPECT_FLOAT_EQ(section[4].x, 68);
  EXPECT_FLOAT_EQ(section[4].y, 62);
  for (const tagAnnoPointF& point : section) {
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
  }
  EXPECT_EQ(Outline(builder, 3, {60, 60}), 0u);
  EXPECT_EQ(points_.size(), 4u);
}

// ---- Long strokes and the finished objects ------------------------------------------------

TEST_F(StrokeBuilderTest, LongStrokeDrawsEveryPieceAndFillsTheObjects) {
  // A zig-zag that stays inside the bitmap, one new position per step.
  const auto point_at = [](int i) {
    // Odd rows run backward, so a change of row moves by one pixel: i 99 is (109, 10) and i 100 is
    // (109, 11). No two points in a row are equal, which the thickness builder would skip and the
    // count below would miss. The last one, i 7000, is (10, 80).
    const int column = i % 100;
    const int row = i / 100;
    return tagAnnoPoint{10 + ((row % 2 == 0) ? column : 99 - column), 10 + row};
  };
  CAnnoScribble plain(ToolFormat(2));
  CAnnoThicknessScribble thick(ToolFormat(2));
  std::vector<tagAnnoPoint> drawn;
  ASSERT_EQ(Start(plain, 10, 10), 0u);
  ASSERT_EQ(Outline(thick, 1, point_at(0)), 0u);
  drawn.push_back(point_at(0));
  for (int i = 1; i < kLongStrokePoints; ++i) {
    const tagAnnoPoint point = point_at(i);
    ASSERT_EQ(To(plain, static_cast<float>(point.x), static_cast<float>(point.y)), 0u) << i;
    ASSERT_EQ(Outline(thick, 2, point), 0u) << i;
    drawn.push_back(point);
  }
  ASSERT_EQ(Outline(thick, 3, drawn.back()), 0u);
  EXPECT_EQ(plain.LastPoint(), drawn.back());
  EXPECT_TRUE(PaintedAt(drawn.back().x, drawn.back().y));
  ASSERT_EQ(points_.size(), static_cast<size_t>(kLongStrokePoints));

  tagAnnoPointRecord record;
  record.points = drawn;
  CAnnoObjPen pen;
  pen.SetPoints(record);
  EXPECT_EQ(pen.PointRecord().points, drawn);

  // The object takes centres and half widths as two parallel lists, so the builder's points are
  // split in the same order. The width-list flag, the points and the widths are all set before
  // Rebuild, and the pen width of 2 gives a largest half width of 1.
  std::vector<tagAnnoPoint> centre;
  std::vector<float> widths;
  for (const AnnoThicknessPoint& point : points_) {
    centre.push_back({point.x, point.y});
    widths.push_back(point.half_width);
  }
  EXPECT_EQ(centre, drawn);
  CAnnoObjThicknessScribble object;
  object.SetFlags(CAnnoObjThicknessScribble::kFlagWidthList);
  object.SetPoints(centre);
  object.SetWidths(widths);
  object.Rebuild();
  EXPECT_EQ(object.Points().size(), static_cast<size_t>(kLongStrokePoints));
  EXPECT_FLOAT_EQ(object.LargestHalfWidth(), 1.0f);
}

// ---- Bad input ----------------------------------------------------------------------------

TEST_F(StrokeBuilderTest, DriverRefusesBadModesPointsAndMissingParts) {
  CAnnoScribble builder(ToolFormat(6));
  // A last point that no case uses: if a refused step moved it, the check in the loop would
  // notice. A refusal must leave the builder as it was, or the next good piece would start at the
  // wrong place.
  builder.SetLastPoint({5, 5});
  struct Case {
    const char* name;
    uint32_t mode;
    tagAnnoPointF point;
  };
  // The point must be finite and fit into int32_t, whose largest value is 2147483647, because
  // converting a float outside that range to an integer is undefined in C++. 3e9 is too large on
  // one side and -3e9 on the other.
  const Case cases[] = {
      {"mode 0", 0, {40, 40}},
      {"mode 3", 3, {40, 40}},
      {"NaN x", kAnnoDrawStylePiece, {kNaN, 40}},
      {"infinite y", kAnnoDrawStyleStart, {40, std::numeric_limits<float>::infinity()}},
      {"beyond i32", kAnnoDrawStylePiece, {3e9f, 40}},
      {"below i32", kAnnoDrawStyleStart, {40, -3e9f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnnoDrawWithStyle(&dc_, c.mode, c.point, &builder), 1u) << c.name;
    EXPECT_EQ(builder.LastPoint(), (tagAnnoPoint{5, 5})) << c.name;
  }
  EXPECT_EQ(AnnoDrawWithStyle(nullptr, kAnnoDrawStyleStart, {40, 40}, &builder), 1u);
  EXPECT_EQ(AnnoDrawWithStyle(&dc_, kAnnoDrawStyleStart, {40, 40}, nullptr), 1u);
  EXPECT_TRUE(AllTransparent());
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

TEST_F(StrokeBuilderTest, StepsWithoutHandlesOrWithABadAlphaDrawNothing) {
  for (const uint32_t kind : {0u, 1u, 2u}) {
    SCOPED_TRACE(kind);
    const std::unique_ptr<CAnnoScribble> builder = CreateScribble(kind, ToolFormat(6));
    std::vector<AnnoThicknessPoint> points;
    // The builders are called without the driver here, so no handles are installed. The second
    // call also passes no device context.
    EXPECT_EQ(builder->DrawStart({40, 40}, &dc_), 1u);  // no colour handle installed
    EXPECT_EQ(builder->DrawTo({60, 40}, nullptr), 1u);
    builder->BeginOutline({40, 40}, &dc_, points);
    builder->ExtendOutline({60, 40}, &dc_, points);
    builder->ExtendOutline({80, 50}, &dc_, points);
    // The thickness builder has nothing to draw at first, so the results of its early steps are
    // left open. By the fourth point there is a piece to fill, and without a colour that has to
    // fail, as does the finishing step.
    if (kind == 2) {
      EXPECT_EQ(builder->ExtendOutline({90, 60}, &dc_, points), 1u);
      EXPECT_EQ(builder->FinishOutline({90, 60}, &dc_, points), 1u);
    }
  }
  CAnnoScribble nan_alpha(ToolFormat(6, kNaN));
  // A valid colour handle is installed, so the NaN alpha is the only reason left for refusing the
  // steps.
  CAnnoScopedColor color(dc_, kRgbBlue, 1);
  nan_alpha.SetHandles(color.Get(), nullptr);
  EXPECT_EQ(nan_alpha.DrawStart({40, 40}, &dc_), 1u);
  EXPECT_EQ(nan_alpha.DrawTo({60, 40}, &dc_), 1u);
  // The colour is declared after the builder and so is destroyed first; the handle is taken out
  // before that, so the builder does not keep a pointer to it.
  nan_alpha.SetHandles(nullptr, nullptr);
  EXPECT_TRUE(AllTransparent());
}

TEST_F(StrokeBuilderTest, ExtremeCoordinatesNeverCrashOrMarkOutsideTheTarget) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // The steps between these points exceed int32_t: kMax - kMin does not fit. As floats, kMax and
  // kMax - 1 both round to 2147483648, so two different points can fall together. The path also
  // begins with the point that starts the stroke, which makes the first step a repeat.
  const tagAnnoPoint path[] = {{kMin, kMin}, {kMax, kMax}, {kMax - 1, kMax}, {0, kMax},
                               {kMin, 0},    {60, 60},     {kMax, kMin}};
  for (const uint32_t kind : {0u, 1u, 2u}) {
    for (const float alpha : {1.0f, kHighlighterAlpha}) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " alpha " << alpha);
      const std::unique_ptr<CAnnoScribble> builder =
          CreateScribble(kind, ToolFormat(0xFFFFFFFF, alpha));
      std::vector<AnnoThicknessPoint> points;
      CAnnoScribbleHandles handles(*builder, dc_, /*with_stroke_style=*/true);
      ASSERT_TRUE(handles.Ready());
      builder->SetLastPoint(path[0]);
      builder->DrawStart(path[0], &dc_);
      builder->BeginOutline(path[0], &dc_, points);
      for (const tagAnnoPoint& point : path) {
        // The piece is drawn before the last point moves on, since it runs from the last point to
        // this one. Results are ignored, as a step may refuse such values; what counts is that it
        // returns and marks nothing beyond the bitmap. Marks add up over the loops, because the
        // rectangle is not reset.
        builder->DrawTo(point, &dc_);
        builder->SetLastPoint(point);
        builder->ExtendOutline(point, &dc_, points);
      }
      builder->FinishOutline(path[0], &dc_, points);
      EXPECT_TRUE(DirtyInsideTarget());
    }
  }
}

}  // namespace
