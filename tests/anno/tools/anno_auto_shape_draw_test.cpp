// Tests of auto shapes drawn by shape code, read back from the pixels of a bitmap context: which
// codes each dispatcher draws, the kinds and visibility rules, the arrows' minimum lengths and
// head sizes, dashing by family, the rotation and the restored transform, and the stamp glyphs.
//
// Tolerance: a pixel counts as painted when its alpha exceeds 127 and as clear when its alpha is
// 0; painted colours are compared within 2 per channel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "anno/tools/anno_auto_shape_draw.h"
#include "anno/tools/anno_shape_type.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_record.h"
#include "tests/port/pixel_bytes_test_support.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

constexpr int kSide = 128;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kPaintedAlpha = 127;
constexpr int kColorTolerance = 2;
// y grows downward: user (x, y) covers memory pixel column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};
constexpr uint32_t kRgbBlue = 0xFF0000;  // 0x00BBGGRR
constexpr uint32_t kRgbRed = 0x0000FF;
constexpr Bytes4 kBlueBytes{255, 0, 0, 255};  // memory B, G, R, A
constexpr Bytes4 kRedBytes{0, 0, 255, 255};

// A shape filling most of the target; arrows and lines run from its first to its second corner.
constexpr tagAnnoRect kShape{20, 20, 100, 100};

tagAnnoLineFormat Line(uint32_t width = 4, float alpha = 1, int32_t dash = kAnnoDashSolid,
                       int32_t kind = 1) {
  tagAnnoLineFormat format{};
  format.header_length = sizeof(tagAnnoLineFormat);
  format.kind = kind;
  format.color_line.dash_style = dash;
  format.color_line.join = kAnnoJoinMiter;
  format.color_line.cap = kAnnoCapButt;
  format.color_line.width = width;
  format.color_line.color = kRgbRed;
  format.color_line.alpha = alpha;
  return format;
}

tagAnnoFillFormat Fill(float alpha = 1, int32_t kind = 1) {
  tagAnnoFillFormat format{};
  format.header_length = sizeof(tagAnnoFillFormat);
  format.kind = kind;
  format.color_fill.color = kRgbBlue;
  format.color_fill.alpha = alpha;
  return format;
}

// Every byte within the colour tolerance of the expected one.
::testing::AssertionResult BytesNear(const Bytes4& actual, const Bytes4& expected) {
  return gfx_test::BytesNear(actual, expected, kColorTolerance);
}

// The context only concatenates matrices, so a restored transform may differ from the saved one
// in the last bits: matrices count as the same within kMatrixTolerance per component.
constexpr float kMatrixTolerance = 1e-5f;
::testing::AssertionResult SameMatrix(const tagAnnoTransform& a, const tagAnnoTransform& b) {
  const float pairs[][2] = {{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.tx, b.tx},
                            {a.ty, b.ty}};
  for (const auto& pair : pairs) {
    if (!(std::fabs(pair[0] - pair[1]) <= kMatrixTolerance)) {
      return ::testing::AssertionFailure() << pair[0] << " differs from " << pair[1];
    }
  }
  return ::testing::AssertionSuccess();
}

class AutoShapeDrawTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(kFlippedFrame)), 0u);
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  void Wipe() {
    const uint32_t rgb = 0;
    ASSERT_EQ(dc_.ClearAndInvalidate(&rgb, 0), 0u);
    dc_.ResetDirtyRect();
  }
  Bytes4 At(int x, int row) { return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, row); }
  bool PaintedAt(int x, int row) { return At(x, row)[3] > kPaintedAlpha; }
  // Pixels with any coverage.
  int CoveredCount() {
    auto context = dc_.Target()->RetainBitmapContext();
    int count = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) count += context->pixel_bytes(x, row)[3] != 0;
    }
    return count;
  }
  tagAnnoTransform Matrix() {
    CAnnoTransform transform;
    EXPECT_EQ(dc_.GetTransform(transform), 0u);
    return transform.Matrix();
  }

  uint32_t Classic(int32_t code, const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                   const tagAnnoFillFormat& fill) {
    CAnnoLayerDrawSession session(&dc_);
    return DrawAutoShape(session, code, rect, line, fill);
  }
  uint32_t Whiteboard(int32_t code, const tagAnnoRect& rect, const tagAnnoLineFormat& line,
                      const tagAnnoFillFormat& fill, float angle = 0,
                      tagAnnoPointF centre = {60, 60}) {
    CAnnoLayerDrawSession session(&dc_);
    return BuildAutoShapeOutline(session, code, rect, line, fill, centre, angle);
  }

  CAnnoDeviceContextQuartz dc_;
};

// ---- Which codes draw ------------------------------------------------------------------------

bool ClassicDraws(int32_t code) {
  return (code >= 8 && code <= 19) || (code >= 21 && code <= 23) || code == 26 || code == 28 ||
         code == 38 || code == 39;
}
bool WhiteboardDraws(int32_t code) {
  return (code >= 8 && code <= 19) || (code >= 21 && code <= 23) || code == 26 ||
         (code >= 28 && code <= 49);
}

TEST_F(AutoShapeDrawTest, EachFamilyDrawsItsCodesAndAnswersOneForTheRest) {
  for (int32_t code = -1; code <= 75; ++code) {
    Wipe();
    EXPECT_EQ(Classic(code, kShape, Line(), Fill()), ClassicDraws(code) ? 0u : 1u) << code;
    EXPECT_EQ(CoveredCount() > 0, ClassicDraws(code)) << "classic " << code;
    Wipe();
    EXPECT_EQ(Whiteboard(code, kShape, Line(), Fill()), WhiteboardDraws(code) ? 0u : 1u) << code;
    EXPECT_EQ(CoveredCount() > 0, WhiteboardDraws(code)) << "whiteboard " << code;
  }
}

// Classic 38 is an ellipse, whiteboard 38 the multiple documents; classic 39 a rectangle,
// whiteboard 39 the terminator with its rounded ends.
TEST_F(AutoShapeDrawTest, ClassicAndWhiteboardReadThirtyEightAndThirtyNineApart) {
  const tagAnnoFillFormat fill = Fill();
  const tagAnnoLineFormat none = Line(4, 1, kAnnoDashSolid, 0);
  ASSERT_EQ(Classic(kAnnoShapeMultiDoc, kShape, none, fill), 0u);
  EXPECT_TRUE(PaintedAt(60, 23));   // the ellipse reaches the top edge in the middle
  EXPECT_FALSE(PaintedAt(22, 44));  // and leaves the left edge free there
  Wipe();
  ASSERT_EQ(Whiteboard(kAnnoShapeMultiDoc, kShape, none, fill), 0u);
  EXPECT_FALSE(PaintedAt(60, 23));  // the front page starts at 0.181 of the height
  EXPECT_TRUE(PaintedAt(22, 44));
  EXPECT_TRUE(BytesNear(At(50, 70), kBlueBytes));
  Wipe();
  ASSERT_EQ(Classic(kAnnoShapeTerminator, kShape, none, fill), 0u);
  EXPECT_TRUE(PaintedAt(21, 21));
  Wipe();
  ASSERT_EQ(Whiteboard(kAnnoShapeTerminator, kShape, none, fill), 0u);
  EXPECT_FALSE(PaintedAt(21, 21));
  EXPECT_TRUE(PaintedAt(60, 60));
}

// ---- Kinds and visibility --------------------------------------------------------------------

TEST_F(AutoShapeDrawTest, KindsAndInvisibleFormats) {
  struct Case {
    const char* name;
    int32_t code;
    tagAnnoLineFormat line;
    tagAnnoFillFormat fill;
    uint32_t expected;
    bool draws;
  };
  const tagAnnoLineFormat no_line = Line(4, 1, kAnnoDashSolid, 0);
  const tagAnnoFillFormat no_fill = Fill(1, 0);
  const Case cases[] = {
      {"transparent fill, no line", kAnnoShapeRect, no_line, Fill(0), 1, false},
      {"no fill, no line", kAnnoShapeRect, no_line, no_fill, 0, false},
      {"no fill, a line", kAnnoShapeRect, Line(), no_fill, 0, true},
      {"a fill, a line of width 0", kAnnoShapeEllipse, Line(0), Fill(), 1, true},
      {"a fill, a line of alpha NaN", kAnnoShapeTriangle, Line(4, kNaN), Fill(), 1, true},
      {"line without line kind", kAnnoShapeLine, no_line, Fill(), 0, false},
      {"arrow without line kind", kAnnoShapeArrow, no_line, Fill(), 0, false},
      {"arrow of alpha 0", kAnnoShapeArrow, Line(4, 0), Fill(), 1, false},
      {"block arrow stamp with fill alpha 0", kAnnoShapeStampArrow, Line(), Fill(0), 1, false},
      {"block arrow stamp without fill kind", kAnnoShapeStampArrow, no_line, no_fill, 0, true},
      {"check mark with width 0", kAnnoShapeStampCheck, Line(0), Fill(), 1, false},
      {"cross without line kind", kAnnoShapeStampCross, no_line, no_fill, 0, true},
      {"star stamp with fill alpha 0", kAnnoShapeStampStar, Line(), Fill(0), 1, false},
      {"question mark with alpha 0", kAnnoShapeStampQuestion, Line(4, 0), Fill(), 1, false},
  };
  for (const Case& c : cases) {
    for (const bool whiteboard : {false, true}) {
      Wipe();
      const uint32_t result = whiteboard ? Whiteboard(c.code, kShape, c.line, c.fill)
                                         : Classic(c.code, kShape, c.line, c.fill);
      EXPECT_EQ(result, c.expected) << c.name << (whiteboard ? " (whiteboard)" : " (classic)");
      EXPECT_EQ(CoveredCount() > 0, c.draws) << c.name;
    }
  }
}

TEST_F(AutoShapeDrawTest, ZeroLengthLinesAndArrowsDrawNothingAndSucceed) {
  for (int32_t code : {kAnnoShapeLine, kAnnoShapeArrow, kAnnoShapeTaperedArrow,
                       kAnnoShapeDoubleArrow}) {
    EXPECT_EQ(Classic(code, {40, 40, 40, 40}, Line(), Fill()), 0u) << code;
    EXPECT_EQ(CoveredCount(), 0) << code;
  }
}

TEST_F(AutoShapeDrawTest, SessionWithoutDeviceContextAnswersOne) {
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(DrawAutoShape(session, kAnnoShapeRect, kShape, Line(), Fill()), 1u);
  EXPECT_EQ(BuildAutoShapeOutline(session, kAnnoShapeRect, kShape, Line(), Fill(), {0, 0}, 0),
            1u);
  EXPECT_EQ(FillAutoShapeHexagon(session, kShape, Fill()), 1u);
  EXPECT_EQ(DrawStampQuestion(session, kShape, Line()), 1u);
}

// Rectangles at the ends of the integer range and the widest line width are drawn or refused
// with a result, never by converting something that is not finite or too large to an integer.
TEST_F(AutoShapeDrawTest, ExtremeRectanglesAndWidthsAnswerWithoutFault) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const tagAnnoRect rects[] = {{kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin},
                               {kMax, 0, kMax - 1, 0}, {0, kMin, 0, kMin + 1}};
  const tagAnnoLineFormat lines[] = {Line(std::numeric_limits<uint32_t>::max()), Line(1)};
  for (const tagAnnoRect& rect : rects) {
    for (const tagAnnoLineFormat& line : lines) {
      for (int32_t code = 8; code <= 49; ++code) {
        EXPECT_LE(Classic(code, rect, line, Fill()), 1u) << code;
        EXPECT_LE(Whiteboard(code, rect, line, Fill(), 0.5f, {1e30f, -1e30f}), 1u) << code;
      }
    }
  }
}

// ---- Shapes ----------------------------------------------------------------------------------

TEST_F(AutoShapeDrawTest, EllipseIgnoresTheCornerOrder) {
  ASSERT_EQ(Classic(kAnnoShapeEllipse, {100, 100, 20, 60}, Line(), Fill()), 0u);
  EXPECT_TRUE(BytesNear(At(60, 80), kBlueBytes));
  EXPECT_TRUE(BytesNear(At(60, 61), kRedBytes));  // the stroke on the top of the ellipse
  EXPECT_FALSE(PaintedAt(22, 62));
  EXPECT_FALSE(PaintedAt(60, 50));
}

TEST_F(AutoShapeDrawTest, RectangleFillsBetweenItsCornersAndStrokesItsEdge) {
  ASSERT_EQ(Classic(kAnnoShapeRect, {100, 90, 30, 40}, Line(2), Fill()), 0u);
  EXPECT_TRUE(BytesNear(At(60, 60), kBlueBytes));
  EXPECT_TRUE(BytesNear(At(60, 40), kRedBytes));
  EXPECT_FALSE(PaintedAt(60, 35));
  EXPECT_FALSE(PaintedAt(25, 60));
}

// With positive width and height the barrel's body bulges towards the bottom.
TEST_F(AutoShapeDrawTest, BarrelBodyBulgesTowardsTheBottom) {
  const tagAnnoLineFormat no_line = Line(4, 1, kAnnoDashSolid, 0);
  ASSERT_EQ(Whiteboard(kAnnoShapeBarrel, {20, 20, 95, 105}, no_line, Fill()), 0u);
  EXPECT_TRUE(PaintedAt(57, 103));  // the middle of the bottom arc reaches the bottom edge
  EXPECT_FALSE(PaintedAt(21, 104));  // its corners stay empty
  EXPECT_FALSE(PaintedAt(21, 21));
  EXPECT_TRUE(PaintedAt(57, 22));
  EXPECT_TRUE(PaintedAt(21, 60));
}

// ---- Arrows ----------------------------------------------------------------------------------

std::vector<tagAnnoPathRecord> ArrowRecords(int32_t code, const tagAnnoRect& rect, float width) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  EXPECT_EQ(RecordAutoShapeArrow(code, rect, width, &sink), 0u);
  std::vector<tagAnnoPathRecord> records;
  CAnnoPathRecordReader reader(geometry.RecordBytes());
  while (auto record = reader.Next()) records.push_back(*record);
  return records;
}

void ExpectPoint(const tagAnnoPathRecord& record, float x, float y, const char* what) {
  EXPECT_NEAR(record.points[0].x, x, 1e-3) << what;
  EXPECT_NEAR(record.points[0].y, y, 1e-3) << what;
}

// A width-2 arrow of length 3 is lengthened to 12 (six widths); its barbs lie 18 behind the tip,
// behind the tail.
TEST(AutoShapeArrow, ShortArrowIsLengthenedToSixWidths) {
  const auto r = ArrowRecords(kAnnoShapeArrow, {0, 0, 3, 0}, 2);
  ASSERT_EQ(r.size(), 8u);  // seven corners and the close
  ExpectPoint(r[0], 0, -1, "tail, one side");
  ExpectPoint(r[1], 0, 1, "tail, other side");
  ExpectPoint(r[2], 0, 1, "junction at max(12, 10.5) from the tip");
  ExpectPoint(r[3], -6, 6.3f, "barb at max(18, 14) from the tip");
  ExpectPoint(r[4], 12, 0, "tip");
  ExpectPoint(r[5], -6, -6.3f, "other barb");
  EXPECT_EQ(r[7].opcode, AnnoPathOpcode::kClose);
}

TEST(AutoShapeArrow, LongArrowKeepsItsTipAndThinLinesKeepTheFloors) {
  const auto r = ArrowRecords(kAnnoShapeArrow, {10, 50, 10, 150}, 1);  // pointing down
  ASSERT_EQ(r.size(), 8u);
  ExpectPoint(r[4], 10, 150, "tip");
  // n = (−u.y, u.x) = (−1, 0); the junction at 10.5 and the barbs at 14 from the tip.
  ExpectPoint(r[2], 9.5f, 139.5f, "junction");
  ExpectPoint(r[3], 10 - 5.75f, 136, "barb");
}

// Width 1 and length 20: the head is scaled by 0.3 + 0.7 · 20 / 40 = 0.65.
TEST(AutoShapeArrow, TaperedArrowHeadShrinksWhenShort) {
  const auto r = ArrowRecords(kAnnoShapeTaperedArrow, {0, 0, 20, 0}, 1);
  ASSERT_EQ(r.size(), 8u);
  ExpectPoint(r[0], 0, -0.5f, "tail start");
  EXPECT_EQ(r[1].opcode, AnnoPathOpcode::kArc);
  ExpectPoint(r[1], 0, 0.5f, "round tail");
  EXPECT_FLOAT_EQ(r[1].radius_x, 0.5f);
  EXPECT_FLOAT_EQ(r[1].rotation_degrees, 180);
  const float f = 0.65f;
  ExpectPoint(r[2], 20 - 9.33333f * f, 0.5f * 4.66667f * f, "junction");
  ExpectPoint(r[3], 20 - 10.66667f * f, 0.5f * 10.66667f * f, "barb");
  ExpectPoint(r[4], 20, 0, "tip");
  // Forty widths and more: the full head.
  const auto full = ArrowRecords(kAnnoShapeTaperedArrow, {0, 0, 50, 0}, 1);
  ExpectPoint(full[3], 50 - 10.66667f, 0.5f * 10.66667f, "full barb");
  // Shorter than ten widths: lengthened first, to 10 · 3 = 30, then scaled by 0.3 + 0.7 · 0.25.
  const auto tiny = ArrowRecords(kAnnoShapeTaperedArrow, {0, 0, 0, 5}, 3);
  ExpectPoint(tiny[4], 0, 30, "lengthened tip");
}

// Segments (p, q) and (r, s) cross at a point inside both.
bool Cross(tagAnnoPointF p, tagAnnoPointF q, tagAnnoPointF r, tagAnnoPointF s) {
  const auto side = [](tagAnnoPointF a, tagAnnoPointF b, tagAnnoPointF c) {
    return (double{b.x} - a.x) * (double{c.y} - a.y) - (double{b.y} - a.y) * (double{c.x} - a.x);
  };
  const double d1 = side(r, s, p), d2 = side(r, s, q), d3 = side(p, q, r), d4 = side(p, q, s);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The polygon's corners are all distinct and no two edges that do not share a corner cross.
::testing::AssertionResult IsSimplePolygon(const std::vector<tagAnnoPathRecord>& records) {
  std::vector<tagAnnoPointF> corners;
  for (const auto& record : records) {
    if (record.opcode != AnnoPathOpcode::kClose) corners.push_back(record.points[0]);
  }
  const size_t n = corners.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (corners[i].x == corners[j].x && corners[i].y == corners[j].y) {
        return ::testing::AssertionFailure() << "corners " << i << " and " << j << " coincide";
      }
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (Cross(corners[i], corners[(i + 1) % n], corners[j], corners[(j + 1) % n])) {
        return ::testing::AssertionFailure() << "edges " << i << " and " << j << " cross";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Shorter than twice its barb distance the double arrow's heads would overlap: it is lengthened
// to twice the barb distance plus one width.
TEST(AutoShapeArrow, DoubleArrowOutlineStaysSimpleWhenShort) {
  struct Case {
    tagAnnoRect rect;
    float width;
    float tip_x;
  };
  const Case cases[] = {
      {{0, 0, 10, 0}, 2, 2 * 18 + 2},   // 8 widths would be 16
      {{0, 0, 1, 0}, 1, 2 * 14 + 1},    // the barb floor of thin lines
      {{0, 0, 30, 0}, 2, 38},
      {{0, 0, 39, 0}, 2, 39},           // long enough already
      {{0, 0, 200, 0}, 10, 200},
      {{0, 0, 100, 0}, 10, 2 * 90 + 10},
  };
  for (const Case& c : cases) {
    const auto r = ArrowRecords(kAnnoShapeDoubleArrow, c.rect, c.width);
    ASSERT_EQ(r.size(), 11u);
    ExpectPoint(r[0], 0, 0, "tail");
    ExpectPoint(r[5], c.tip_x, 0, "tip");
    EXPECT_TRUE(IsSimplePolygon(r)) << "width " << c.width << " length " << c.rect.right;
  }
}

TEST(AutoShapeArrow, RecordingRefusesWhatIsNoArrow) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  EXPECT_EQ(RecordAutoShapeArrow(kAnnoShapeLine, kShape, 2, &sink), 1u);
  EXPECT_EQ(RecordAutoShapeArrow(kAnnoShapeArrow, kShape, 0, &sink), 1u);
  EXPECT_EQ(RecordAutoShapeArrow(kAnnoShapeArrow, kShape, kNaN, &sink), 1u);
  EXPECT_EQ(RecordAutoShapeArrow(kAnnoShapeArrow, {5, 5, 5, 5}, 2, &sink), 1u);
  EXPECT_EQ(RecordAutoShapeArrow(kAnnoShapeArrow, kShape, 2, nullptr), 1u);
  EXPECT_EQ(geometry.RecordCount(), 0);
}

TEST_F(AutoShapeDrawTest, ArrowsAreFilledInTheLineColourAndLengthened) {
  ASSERT_EQ(Classic(kAnnoShapeArrow, {20, 60, 23, 60}, Line(2), Fill()), 0u);
  EXPECT_TRUE(BytesNear(At(26, 60), kRedBytes));  // past the given end: lengthened to 12
  EXPECT_FALSE(PaintedAt(33, 60));
  Wipe();
  ASSERT_EQ(Classic(kAnnoShapeDoubleArrow, {20, 60, 110, 60}, Line(2), Fill()), 0u);
  EXPECT_TRUE(PaintedAt(25, 61));   // the tail's head
  EXPECT_TRUE(PaintedAt(104, 61));  // the tip's head
  EXPECT_TRUE(PaintedAt(65, 60));   // the shaft
  EXPECT_FALSE(PaintedAt(65, 63));  // is narrower than the heads
  EXPECT_TRUE(PaintedAt(34, 63));
}

// ---- Dashing ---------------------------------------------------------------------------------

// Dashed strokes leave gaps, so they cover fewer pixels than solid ones.
TEST_F(AutoShapeDrawTest, WhiteboardDashesRectanglesEllipsesAndOutlinesOnly) {
  struct Case {
    int32_t code;
    bool whiteboard;
    bool dashed;
  };
  const Case cases[] = {
      {kAnnoShapeRect, true, true},         {kAnnoShapeEllipse, true, true},
      {kAnnoShapeHexagon, true, true},      {kAnnoShapeRoundedRect, true, true},
      {kAnnoShapeTriangle, true, true},     {kAnnoShapeLine, true, false},
      {kAnnoShapeDiamond, true, false},     {kAnnoShapeRect, false, false},
      {kAnnoShapeEllipse, false, false},    {kAnnoShapeRoundedRect, false, false},
      {kAnnoShapeDiamond, false, false},    {kAnnoShapeTriangle, false, false},
      {kAnnoShapeMultiDoc, false, false},   {kAnnoShapeTerminator, false, false},
      {kAnnoShapeLine, false, false},       {kAnnoShapeStampCheck, true, false},
  };
  const tagAnnoFillFormat no_fill = Fill(1, 0);
  for (const Case& c : cases) {
    int covered[2] = {};
    for (const int32_t dash : {kAnnoDashSolid, kAnnoDashDash}) {
      Wipe();
      const uint32_t result = c.whiteboard ? Whiteboard(c.code, kShape, Line(2, 1, dash), no_fill)
                                           : Classic(c.code, kShape, Line(2, 1, dash), no_fill);
      ASSERT_EQ(result, 0u) << c.code;
      covered[dash == kAnnoDashDash] = CoveredCount();
    }
    ASSERT_GT(covered[0], 0) << c.code;
    if (c.dashed) {
      EXPECT_LT(covered[1], covered[0] * 3 / 4) << c.code << (c.whiteboard ? " whiteboard" : "");
    } else {
      EXPECT_EQ(covered[1], covered[0]) << c.code << (c.whiteboard ? " whiteboard" : " classic");
    }
  }
}

// ---- Rotation and the transform --------------------------------------------------------------

TEST_F(AutoShapeDrawTest, WhiteboardRotatesAboutTheCentreAndRestoresTheTransform) {
  const tagAnnoTransform before = Matrix();
  const tagAnnoLineFormat no_line = Line(4, 1, kAnnoDashSolid, 0);
  // A flat bar turned a quarter about its middle stands upright.
  ASSERT_EQ(Whiteboard(kAnnoShapeRect, {20, 55, 100, 65}, no_line, Fill(),
                       std::numbers::pi_v<float> / 2),
            0u);
  EXPECT_TRUE(PaintedAt(60, 25));
  EXPECT_FALSE(PaintedAt(25, 60));
  EXPECT_TRUE(SameMatrix(Matrix(), before));
}

TEST_F(AutoShapeDrawTest, TransformIsRestoredWhateverTheOutcome) {
  struct Case {
    const char* name;
    int32_t code;
    tagAnnoLineFormat line;
    tagAnnoFillFormat fill;
    float angle;
    tagAnnoPointF centre;
    uint32_t expected;
  };
  const Case cases[] = {
      {"drawn at angle 0", kAnnoShapeStar, Line(), Fill(), 0, {13, -7}, 0},
      {"drawn turned", kAnnoShapeHeart, Line(), Fill(), 0.7f, {60, 60}, 0},
      {"invisible", kAnnoShapeCloud, Line(0), Fill(0), 0.3f, {60, 60}, 1},
      {"no routine", 20, Line(), Fill(), 0.3f, {60, 60}, 1},
      {"whiteboard type code 50", 50, Line(), Fill(), 0.3f, {60, 60}, 1},
      {"whiteboard type code 74", 74, Line(), Fill(), 0.3f, {60, 60}, 1},
      {"angle NaN", kAnnoShapeRect, Line(), Fill(), kNaN, {60, 60}, 1},
      {"centre NaN", kAnnoShapeRect, Line(), Fill(), 0.3f, {kNaN, 60}, 1},
  };
  for (const Case& c : cases) {
    Wipe();
    const tagAnnoTransform before = Matrix();
    EXPECT_EQ(Whiteboard(c.code, kShape, c.line, c.fill, c.angle, c.centre), c.expected)
        << c.name;
    if (c.expected != 0) {
      EXPECT_EQ(CoveredCount(), 0) << c.name;
    }
    EXPECT_TRUE(SameMatrix(Matrix(), before)) << c.name;
  }
}

TEST_F(AutoShapeDrawTest, EveryWhiteboardTypeCodeFromFiftyAnswersOne) {
  for (int32_t code = 50; code <= 74; ++code) {
    EXPECT_EQ(Whiteboard(code, kShape, Line(), Fill()), 1u) << code;
  }
  EXPECT_EQ(CoveredCount(), 0);
}

// ---- Stamp glyphs ----------------------------------------------------------------------------

TEST_F(AutoShapeDrawTest, StampGlyphsCoverTheirCharacteristicPoints) {
  struct Probe {
    int x;
    int y;
    bool painted;
  };
  struct Case {
    const char* name;
    int32_t code;
    Bytes4 colour;
    std::vector<Probe> probes;
  };
  // The frame (20, 20)-(100, 100): w = h = 80.
  const Case cases[] = {
      {"block arrow", kAnnoShapeStampArrow, kBlueBytes,
       {{22, 60, true}, {22, 25, false}, {76, 30, true}, {97, 60, true}, {97, 25, false}}},
      {"check mark", kAnnoShapeStampCheck, kRedBytes,
       {{46, 80, true}, {98, 22, true}, {98, 60, false}, {60, 60, false}, {33, 70, true}}},
      {"cross", kAnnoShapeStampCross, kRedBytes,
       {{60, 60, true}, {30, 30, true}, {30, 89, true}, {60, 30, false}}},
      {"star", kAnnoShapeStampStar, kBlueBytes,
       {{60, 60, true}, {60, 22, true}, {22, 22, false}, {60, 98, false}}},
      {"heart", kAnnoShapeStampHeart, kBlueBytes,
       {{60, 60, true}, {60, 22, false}, {35, 40, true}, {22, 95, false}}},
      {"question mark", kAnnoShapeStampQuestion, kRedBytes,
       {{60, 99, true}, {60, 90, false}, {60, 22, false}, {99, 40, true}}},
  };
  for (const Case& c : cases) {
    Wipe();
    ASSERT_EQ(Classic(c.code, kShape, Line(4), Fill()), 0u) << c.name;
    for (const Probe& probe : c.probes) {
      EXPECT_EQ(PaintedAt(probe.x, probe.y), probe.painted)
          << c.name << " at " << probe.x << ", " << probe.y;
      if (probe.painted) {
        EXPECT_TRUE(BytesNear(At(probe.x, probe.y), c.colour)) << c.name;
      }
    }
  }
}

// Every routine marks what it drew as dirty: each covered pixel lies in the dirty rectangle
// (target pixels, which count rows from the bottom). Round joins: a mitred sharp corner reaches
// past the width the shared stroke routine widens the bounds by.
TEST_F(AutoShapeDrawTest, DrawnShapesAreMarkedDirty) {
  tagAnnoLineFormat line = Line(2);
  line.color_line.join = kAnnoJoinRound;
  for (int32_t code = 8; code <= 49; ++code) {
    if (!WhiteboardDraws(code)) continue;
    Wipe();
    ASSERT_TRUE(dc_.IsDirtyRectEmpty());
    ASSERT_EQ(Whiteboard(code, {40, 40, 80, 80}, line, Fill()), 0u) << code;
    const tagAnnoRect dirty = dc_.DirtyRect();
    auto context = dc_.Target()->RetainBitmapContext();
    int outside = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        if (context->pixel_bytes(x, row)[3] == 0) continue;
        const int y = kSide - 1 - row;
        outside += x < dirty.left || x >= dirty.right || y < dirty.top || y >= dirty.bottom;
      }
    }
    EXPECT_EQ(outside, 0) << code;
  }
}

}  // namespace
