// Tests of the shared drawing routines, read back from the pixels of a bitmap context: strokes,
// fills, polylines and dots, rectangle figures, the clear-and-mark routine, edit handles and the
// selection frame by hidden-handle mask, the rotated outline, and rotation about a point (which
// must keep the point fixed whatever rotation the transform already holds); shape templates and
// their previews, cached images, the text helpers of vector images and point scaling.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "port/gfx/image.h"
#include "port/gfx/png_codec.h"
#include "port/test/port_test.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_draw_routines.h"
#include "render/anno_edit_handles.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_rotate.h"
#include "render/anno_session_draw_routines.h"
#include "tests/render/fake_text_box.h"
#include "tests/render/ink_test_support.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

// The target is square, and the frame below uses the same number as its ty, so user y 0 falls on
// memory row 0 and the last row is 127.
constexpr int kSide = 128;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = std::numbers::pi_v<float>;
// A pixel counts as painted from about half coverage on, so the faint rim that anti-aliasing
// leaves next to a shape does not count.
constexpr int kPaintedAlpha = 127;
// Allowed difference for each colour byte, for rounding in colour conversion and blending.
constexpr int kColorTolerance = 2;

// The layer's frame at backing scale 1: y grows downward, user (x, y) covers memory pixel
// column x, row y.
constexpr tagAnnoTransform kFlippedFrame{1, 0, 0, -1, 0, kSide};

// Memory bytes (B, G, R, A) of the colours the routines draw.
constexpr Bytes4 kBlueBytes{255, 0, 0, 255};          // RGB 0xFF0000 of the test formats
constexpr Bytes4 kWhiteBytes{255, 255, 255, 255};     // handle fill, inner frame line
// Read from the ARGB value: red 0x0E = 14, green 0x72 = 114, blue 0xED = 237, stored in memory as
// B, G, R, A.
constexpr Bytes4 kFrameBlueBytes{237, 114, 14, 255};  // ARGB 0xFF0E72ED
constexpr Bytes4 kClearBytes{0, 0, 0, 0};
// Blue is the highest of the three colour bytes here, so 0xFF0000 gives blue and reaches memory as
// {255, 0, 0, 255}.
constexpr uint32_t kRgbBlue = 0xFF0000;  // 0x00BBGGRR

tagAnnoLineFormat LineFormat(uint32_t width, float alpha = 1, int32_t dash = kAnnoDashSolid) {
  // The braces zero the whole struct first, so fields that are not set below hold 0 and not
  // leftover stack bytes.
  tagAnnoLineFormat format{};
  format.header_length = sizeof(tagAnnoLineFormat);
  format.kind = 1;
  format.color_line.dash_style = dash;
  format.color_line.join = kAnnoJoinMiter;
  format.color_line.cap = kAnnoCapButt;
  format.color_line.width = width;
  format.color_line.color = kRgbBlue;
  format.color_line.alpha = alpha;
  return format;
}

tagAnnoFillFormat FillFormat(float alpha = 1) {
  tagAnnoFillFormat format{};
  format.header_length = sizeof(tagAnnoFillFormat);
  format.kind = 1;
  format.color_fill.color = kRgbBlue;
  format.color_fill.alpha = alpha;
  return format;
}

::testing::AssertionResult BytesNear(const Bytes4& actual, const Bytes4& expected) {
  for (size_t i = 0; i < actual.size(); ++i) {
    // Subtracting two uint8_t values works on int, so 0 - 255 is -255 and does not wrap around to
    // 1.
    if (std::abs(actual[i] - expected[i]) > kColorTolerance) {
      // The int casts make the stream print numbers; a uint8_t would be written as a character.
      return ::testing::AssertionFailure()
             << "got {" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
             << ", " << int(actual[3]) << "}, expected {" << int(expected[0]) << ", "
             << int(expected[1]) << ", " << int(expected[2]) << ", " << int(expected[3]) << "}";
    }
  }
  return ::testing::AssertionSuccess();
}

// Maps a point through a matrix in double precision.
std::array<double, 2> Map(const tagAnnoTransform& m, double x, double y) {
  // (a, b) is where the x axis goes and (c, d) where the y axis goes. With the layer frame, (50,
  // 40) maps to (50, 128 - 40) = (50, 88).
  return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// Base of the fixtures below: a context with a 128 x 128 BGRA bitmap as target and the flipped
// frame as transform, with the shared display scale set to 1.
class DrawRoutineFixture : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The scale object is shared by the whole test program, so it is reset both here and in
    // TearDown; otherwise a test that sets it to 2 or 0 would change the sizes drawn by the next
    // one.
    ResetDpiScaleForTesting();
    GetDpiScale().Initialise(1.0f);
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kSide, kSide), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    SetFrame(kFlippedFrame);
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  // A failed ASSERT leaves only this helper. The test is marked as failed but runs on with the old
  // transform; the same holds for Wipe.
  void SetFrame(const tagAnnoTransform& matrix) {
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(matrix)), 0u);
  }
  tagAnnoTransform Matrix() {
    CAnnoTransform transform;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a matrix.
    EXPECT_EQ(dc_.GetTransform(transform), 0u);
    return transform.Matrix();
  }

  // Back to a transparent target.
  void Wipe() {
    const uint32_t rgb = 0;
    ASSERT_EQ(dc_.ClearAndInvalidate(&rgb, 0), 0u);
  }
  Bytes4 At(int x, int row) { return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, row); }
  bool PaintedAt(int x, int row) { return At(x, row)[3] > kPaintedAlpha; }
  // Stricter than PaintedAt: a single pixel with alpha 1 is enough to fail, so faint traces of a
  // drawing that should have been refused are found too.
  bool AllTransparent() {
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) {
        if (At(x, row)[3] != 0) return false;
      }
    }
    return true;
  }

  CAnnoDeviceContextQuartz dc_;
};

// ---- Strokes, fills, polylines, figures ------------------------------------------------------

class DrawRoutineTest : public DrawRoutineFixture {};

TEST_F(DrawRoutineTest, RoundedRectFillsItsBodyAndCutsItsCorners) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  ASSERT_EQ(AnnoPathAddRoundedRect(10, 10, &sink, {20, 20, 100, 80}), 0u);
  EXPECT_EQ(geometry.RecordCount(), 10);  // begin, eight cubics, close
  ASSERT_EQ(AnnoDrawFillGeometry(&dc_, geometry, FillFormat()), 0u);

  EXPECT_TRUE(BytesNear(At(60, 50), kBlueBytes));
  // Straight edges reach the rectangle's sides.
  EXPECT_TRUE(PaintedAt(60, 20));
  // Right and bottom are exclusive: the rectangle ends at x 100 and y 80, so column 99 and row 79
  // are the last ones covered.
  EXPECT_TRUE(PaintedAt(60, 79));
  EXPECT_TRUE(PaintedAt(20, 50));
  EXPECT_TRUE(PaintedAt(99, 50));
  // The corner pixels of the rectangle lie outside the quarter circles.
  EXPECT_FALSE(PaintedAt(20, 20));
  // The probes of the other three corners catch a quarter circle that was added with the wrong
  // direction or centre.
  EXPECT_FALSE(PaintedAt(99, 20));
  EXPECT_FALSE(PaintedAt(99, 79));
  EXPECT_FALSE(PaintedAt(20, 79));
  // Just inside the arc at 45 degrees (the circle's centre is 10 in from both sides).
  const int inside = 20 + 10 - 6;  // 10 · (1 − 1/√2) ≈ 2.9 in: 4 in is painted
  // The arc's centre is (30, 30) and its radius 10. Pixel 24 has its centre at 24.5, which is 5.5
  // · √2 ≈ 7.8 from the arc's centre, so it is painted.
  EXPECT_TRUE(PaintedAt(inside, inside));
  // Pixel 21 has its centre at 21.5, 8.5 · √2 ≈ 12.0 from the arc's centre and so beyond the
  // radius of 10.
  EXPECT_FALSE(PaintedAt(21, 21));
}

TEST_F(DrawRoutineTest, RectangleFigureIsClosedAndWoundClockwise) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  ASSERT_EQ(AnnoPathAddRect(&sink, {10, 10, 30, 20}), 0u);
  ASSERT_EQ(AnnoPathAddRect(&sink, {20, 15, 40, 25}), 0u);
  // Six records for each rectangle; both figures live in one geometry and are filled in one call,
  // which is what makes the winding rule matter.
  EXPECT_EQ(geometry.RecordCount(), 12);
  ASSERT_EQ(AnnoDrawFillGeometry(&dc_, geometry, FillFormat()), 0u);
  // Same winding: the overlap stays filled under the non-zero rule.
  EXPECT_TRUE(PaintedAt(25, 17));
  EXPECT_TRUE(PaintedAt(11, 11));
  EXPECT_TRUE(PaintedAt(39, 24));
  // Inside the common bounding box but in neither rectangle: the first ends at x 30 and the second
  // begins at y 15.
  EXPECT_FALSE(PaintedAt(35, 12));
}

TEST_F(DrawRoutineTest, FiguresRefuseANullSinkAndValuesThatAreNotFinite) {
  EXPECT_EQ(AnnoPathAddRect(nullptr, {0, 0, 1, 1}), 1u);
  EXPECT_EQ(AnnoPathAddRoundedRect(1, 1, nullptr, {0, 0, 1, 1}), 1u);
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  EXPECT_EQ(AnnoPathAddRoundedRect(kNaN, 1, &sink, {0, 0, 10, 10}), 1u);
  EXPECT_EQ(AnnoPathAddRoundedRect(1, 1, &sink, {0, kNaN, 10, 10}), 1u);
  // The rounded rectangle checks its radii and edges before it begins the figure, so a refusal
  // leaves the geometry empty and not half built.
  EXPECT_EQ(geometry.RecordCount(), 0);
  EXPECT_EQ(AnnoPathAddRect(&sink, {0, 0, kNaN, 10}), 1u);
}

TEST_F(DrawRoutineTest, DashedStrokeLeavesGapsAndSolidStrokeDoesNot) {
  const auto stroke_row = [this](bool dashed) {
    Wipe();
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    sink.BeginFigure({0, 30});
    sink.AddLine({kSide, 30});
    // The format asks for dashes in both runs and only the routine differs, so the solid run also
    // shows that AnnoDrawStrokeGeometry does not apply the dash style.
    const tagAnnoLineFormat format = LineFormat(2, 1, kAnnoDashDash);
    const uint32_t result = dashed ? AnnoDrawStrokeGeometryDashed(&dc_, geometry, format)
                                   : AnnoDrawStrokeGeometry(&dc_, geometry, format);
    ASSERT_EQ(result, 0u);
  };
  stroke_row(true);
  // Counting gaps over the whole row does not depend on the exact pattern; the two probes after it
  // pin down the first dash.
  int gaps = 0;
  for (int x = 0; x < kSide; ++x) gaps += PaintedAt(x, 30) ? 0 : 1;
  EXPECT_GT(gaps, 0);
  EXPECT_TRUE(PaintedAt(1, 30));  // a dash of 8 starts the line
  // Past the end of the first dash at x 8, so this pixel falls into the gap that follows.
  EXPECT_FALSE(PaintedAt(10, 30));

  stroke_row(false);
  for (int x = 0; x < kSide; ++x) EXPECT_TRUE(PaintedAt(x, 30)) << "x " << x;
  // A line of width 2 centred on y 30 covers y 29 to 31, that is rows 29 and 30; row 28 must stay
  // clear.
  EXPECT_FALSE(PaintedAt(64, 28));
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

// Cases where nothing may be drawn: the routine answers 1 and the target stays transparent.
TEST_F(DrawRoutineTest, InvisibleFormatsAndBadInputDrawNothing) {
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  sink.BeginFigure({10, 10});
  sink.AddLine({50, 50});
  const std::array<tagAnnoPoint, 2> points{{{10, 10}, {50, 50}}};
  struct Case {
    // Holds an answer already obtained, not a call still to be made: the drawing runs while the
    // list below is being filled.
    const char* name;
    uint32_t result;
  };
  // Alpha counts as zero below a small tolerance (5e-7 is refused), and NaN is refused as well.
  // The geometry and points are valid in the format cases, so the format alone is the reason for
  // the answer 1.
  const std::vector<Case> cases = {
      {"stroke, alpha 0", AnnoDrawStrokeGeometry(&dc_, geometry, LineFormat(4, 0))},
      {"stroke, alpha below the tolerance", AnnoDrawStrokeGeometry(&dc_, geometry,
                                                                    LineFormat(4, 5e-7f))},
      {"stroke, alpha NaN", AnnoDrawStrokeGeometryDashed(&dc_, geometry, LineFormat(4, kNaN))},
      {"stroke, width 0", AnnoDrawStrokeGeometryDashed(&dc_, geometry, LineFormat(0))},
      {"stroke, no context", AnnoDrawStrokeGeometry(nullptr, geometry, LineFormat(4))},
      {"fill, alpha 0", AnnoDrawFillGeometry(&dc_, geometry, FillFormat(0))},
      {"fill, alpha NaN", AnnoDrawFillGeometry(&dc_, geometry, FillFormat(kNaN))},
      {"fill, no context", AnnoDrawFillGeometry(nullptr, geometry, FillFormat())},
      {"polyline, width 0", AnnoDrawPolyline(&dc_, points, LineFormat(0))},
      {"polyline, empty", AnnoDrawPolyline(&dc_, {}, LineFormat(4))},
      {"polyline, no context", AnnoDrawPolyline(nullptr, points, LineFormat(4))},
      {"line, no context",
       AnnoDrawLineAndInvalidate(nullptr, {0, 0}, {10, 10}, nullptr, nullptr, 2)},
      {"line, NaN end", AnnoDrawLineAndInvalidate(&dc_, {0, 0}, {kNaN, 10}, nullptr, nullptr, 2)},
      {"edit handles, alpha 0", AnnoDrawEditHandles(&dc_, {10, 10, 50, 50}, true, 0,
                                                    LineFormat(2, 0))},
      {"edit handles, no context", AnnoDrawEditHandles(nullptr, {10, 10, 50, 50}, true, 0,
                                                       LineFormat(2))},
  };
  // The calls are over by now, so the two checks after the loop speak for the whole list together.
  // A stray pixel fails them without naming its case.
  for (const Case& c : cases) EXPECT_EQ(c.result, 1u) << c.name;
  EXPECT_TRUE(AllTransparent());
  EXPECT_TRUE(dc_.IsDirtyRectEmpty());
}

TEST_F(DrawRoutineTest, StrokeOfABrokenGeometryAnswersOneAndDrawsNothing) {
  // Eight bytes do not hold the figure added below, so the geometry turns broken while it is being
  // built. The sink calls themselves report nothing here; IsBroken is what tells.
  CAnnoPathGeometry geometry(/*byte_budget=*/8);
  CAnnoPathGeometrySink sink(&geometry);
  sink.BeginFigure({10, 10});
  sink.AddLine({50, 50});
  ASSERT_TRUE(geometry.IsBroken());
  // A broken geometry is refused as a whole. Drawing the part that fitted would show a shape that
  // was never asked for.
  EXPECT_EQ(AnnoDrawStrokeGeometry(&dc_, geometry, LineFormat(4)), 1u);
  EXPECT_EQ(AnnoDrawFillGeometry(&dc_, geometry, FillFormat()), 1u);
  EXPECT_TRUE(AllTransparent());
}

TEST_F(DrawRoutineTest, OnePointPolylineIsADotAsWideAsTheLine) {
  const std::array<tagAnnoPoint, 1> point{{{40, 40}}};
  // A single point has no segment to stroke, so the routine draws a filled circle with the line
  // width as its diameter: radius 5 for width 10.
  ASSERT_EQ(AnnoDrawPolyline(&dc_, point, LineFormat(10)), 0u);
  EXPECT_TRUE(BytesNear(At(40, 40), kBlueBytes));
  EXPECT_TRUE(PaintedAt(44, 40));  // centre 44.5: 4.5 from the point, inside radius 5
  EXPECT_TRUE(PaintedAt(35, 40));
  // The pixel's centre is at 46.5, which is 6.5 from the point and so outside the radius of 5.
  EXPECT_FALSE(PaintedAt(46, 40));
  EXPECT_FALSE(PaintedAt(40, 46));
  // Its centre is 4.5 away in both directions, 4.5 · √2 ≈ 6.4 in all. A square dot would have
  // painted it, a round one does not.
  EXPECT_FALSE(PaintedAt(44, 44));  // the square's corner is outside the dot
}

TEST_F(DrawRoutineTest, PolylineIsOpen) {
  const std::array<tagAnnoPoint, 3> points{{{10, 10}, {90, 10}, {90, 90}}};
  ASSERT_EQ(AnnoDrawPolyline(&dc_, points, LineFormat(2)), 0u);
  EXPECT_TRUE(PaintedAt(50, 10));
  // The last segment, which must be drawn although the figure is not closed.
  EXPECT_TRUE(PaintedAt(90, 50));
  EXPECT_FALSE(PaintedAt(50, 50));  // on the closing diagonal, which is not drawn
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

TEST_F(DrawRoutineTest, LineIsDrawnAndMarkedDirty) {
  const uint32_t rgb = kRgbBlue;
  AnnoDCColor* color = dc_.CreateColor(&rgb, 1);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(AnnoDrawLineAndInvalidate(&dc_, {10, 20}, {60, 20}, color, nullptr, 2), 0u);
  // The colour was made by the context and is given back to it; the release takes the pointer's
  // address.
  EXPECT_EQ(dc_.ReleaseColor(&color), 0u);
  EXPECT_TRUE(BytesNear(At(30, 20), kBlueBytes));
  // Device rows run upward: user row 20 is device y 108; the dirty rectangle covers it.
  const tagAnnoRect& dirty = dc_.DirtyRect();
  // The checks are inequalities because the marked rectangle may be larger than the stroke, but
  // must not be smaller: pixels outside it may be missed when the target is copied on.
  EXPECT_LE(dirty.left, 10);
  EXPECT_GE(dirty.right, 60);
  // The line of width 2 covers device y 107 to 109, so top may be at most 128 - 21 = 107 and
  // bottom at least 128 - 19 = 109.
  EXPECT_LE(dirty.top, kSide - 21);
  EXPECT_GE(dirty.bottom, kSide - 19);
}

TEST_F(DrawRoutineTest, UnionDirtyRectClearsTheTargetAndUnitesTheOrderedRect) {
  const std::array<tagAnnoPoint, 2> points{{{10, 10}, {50, 10}}};
  ASSERT_EQ(AnnoDrawPolyline(&dc_, points, LineFormat(4)), 0u);
  // Removes what the polyline marked, so the edges checked below come from UnionDirtyRect alone.
  dc_.ResetDirtyRect();
  // Given right to left and bottom to top, partly beyond the target: ordered, truncated.
  ASSERT_EQ(UnionDirtyRect(&dc_, {200.7f, 150.9f, 140.2f, -20.5f}), 0u);
  EXPECT_TRUE(AllTransparent());
  const tagAnnoRect& dirty = dc_.DirtyRect();
  // The clear marks (0, 0, 128, 128) and the ordered, truncated argument is (140, -20, 200, 150).
  // Their union is (0, -20, 200, 150). Unlike UniteDrawn, this path does not clamp to the target,
  // so -20 and 200 remain.
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, -20);
  EXPECT_EQ(dirty.right, 200);
  EXPECT_EQ(dirty.bottom, 150);

  dc_.ResetDirtyRect();
  // The clear comes before the check of the rectangle. The answer 1 therefore means that the
  // rectangle was not added, not that the target was left alone.
  EXPECT_EQ(UnionDirtyRect(&dc_, {kNaN, 0, 10, 10}), 1u);
  const tagAnnoRect& whole = dc_.DirtyRect();  // the clear still marks the whole target
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.right, kSide);
  EXPECT_EQ(UnionDirtyRect(nullptr, {0, 0, 10, 10}), 1u);
}

TEST_F(DrawRoutineTest, ContextWithoutTargetAnswersOneEverywhere) {
  // A context that was never given a bitmap. The calls below have valid arguments otherwise, so
  // the absent target is the one reason for the answer 1.
  CAnnoDeviceContextQuartz bare;
  CAnnoPathGeometry geometry;
  CAnnoPathGeometrySink sink(&geometry);
  sink.BeginFigure({0, 0});
  sink.AddLine({10, 10});
  const std::array<tagAnnoPoint, 1> point{{{5, 5}}};
  const std::array<tagAnnoPointF, 3> corners{{{0, 0}, {10, 0}, {10, 10}}};
  EXPECT_EQ(AnnoDrawStrokeGeometry(&bare, geometry, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawFillGeometry(&bare, geometry, FillFormat()), 1u);
  EXPECT_EQ(AnnoDrawPolyline(&bare, point, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawEditHandles(&bare, {0, 0, 10, 10}, true, 0, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&bare, {5, 5}, 0, corners, 0), 1u);
  EXPECT_EQ(AnnoDrawRectOutline(&bare, {5, 5}, 0, corners, LineFormat(2)), 1u);
  // The two routines that change only the transform refuse as well, although they would not touch
  // a pixel.
  EXPECT_EQ(AnnoSetDisplayTransform(&bare), 1u);
  EXPECT_EQ(AnnoRotateAboutPoint(&bare, {5, 5}, 1), 1u);
  EXPECT_EQ(UnionDirtyRect(&bare, {0, 0, 10, 10}), 1u);
}

TEST_F(DrawRoutineTest, SessionFormsDrawThroughTheSessionsContext) {
  const std::array<tagAnnoPoint, 1> point{{{40, 40}}};
  const std::array<tagAnnoPointF, 3> corners{{{30, 30}, {90, 30}, {90, 90}}};
  {
    // The cast picks the constructor: a session can be made from a context, as here, or from a
    // layer, as in the null case below, which leaves it without a context.
    const CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(&dc_));
    EXPECT_EQ(AnnoDrawPolyline(session, point, LineFormat(6)), 0u);
    // Turning by 0 and setting the display transform come after the dot is drawn, so they cannot
    // move it; only their answers are checked.
    EXPECT_EQ(AnnoRotateAboutPoint(session, {40, 40}, 0), 0u);
    EXPECT_EQ(AnnoSetDisplayTransform(session), 0u);
  }
  EXPECT_TRUE(BytesNear(At(40, 40), kBlueBytes));
  // Without a context nothing is drawn.
  const CAnnoLayerDrawSession empty(static_cast<CAnnoLayer*>(nullptr));
  // Left empty on purpose of the cases below: the absent context is to be noticed before the
  // geometry is looked at.
  CAnnoPathGeometry geometry;
  EXPECT_EQ(AnnoDrawStrokeGeometry(empty, geometry, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawStrokeGeometryDashed(empty, geometry, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawFillGeometry(empty, geometry, FillFormat()), 1u);
  EXPECT_EQ(AnnoDrawPolyline(empty, point, LineFormat(6)), 1u);
  EXPECT_EQ(AnnoDrawEditHandles(empty, {0, 0, 10, 10}, true, 0, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(empty, {5, 5}, 0, corners, 0), 1u);
  EXPECT_EQ(AnnoDrawRectOutline(empty, {5, 5}, 0, corners, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoSetDisplayTransform(empty), 1u);
  EXPECT_EQ(AnnoRotateAboutPoint(empty, {5, 5}, 1), 1u);
}

// ---- Edit handles ----------------------------------------------------------------------------

class EditHandleTest : public DrawRoutineFixture {};

// The frame (20, 20)-(100, 80); for each handle a pixel inside the handle's white fill that lies
// off the frame line, so it is white when the handle is drawn and transparent when it is not.
constexpr std::array<std::array<int, 2>, kAnnoEditHandleCount> kEditProbes{{
    {18, 18},   // top left: 1.5 out along the diagonal
    {60, 17},   // top middle
    {101, 18},  // top right
    {102, 50},  // right middle
    {101, 81},  // bottom right
    {60, 82},   // bottom middle
    {18, 81},   // bottom left
    {17, 50},   // left middle
}};

// One combination of the show flag and the mask. The name becomes part of the test's name.
struct EditHandleCase {
  const char* name;
  bool show;
  // Bit n hides handle n, counted clockwise from the top left as in kEditProbes. Even bits are
  // corners and odd bits are middles, so 0x55 hides the corners and 0xAA the middles.
  uint32_t hidden_mask;
};

// Runs its one test body once for each EditHandleCase in the list below, with a fresh context each
// time.
class EditHandleMaskTest : public EditHandleTest,
                           public ::testing::WithParamInterface<EditHandleCase> {};

TEST_P(EditHandleMaskTest, DrawsTheFrameAndTheHandlesTheMaskLeaves) {
  const EditHandleCase& c = GetParam();
  ASSERT_EQ(AnnoDrawEditHandles(&dc_, {20, 20, 100, 80}, c.show, c.hidden_mask, LineFormat(2)),
            0u);
  // The frame is solid in the format's colour (its dotted pattern is not one the context knows).
  for (int x = 30; x <= 50; ++x) EXPECT_TRUE(BytesNear(At(x, 20), kBlueBytes)) << "x " << x;
  // The bottom edge at y 80 is stroked with width 2, from 79 to 81, so row 79 is its inner half.
  EXPECT_TRUE(BytesNear(At(40, 79), kBlueBytes));
  EXPECT_TRUE(BytesNear(At(20, 35), kBlueBytes));
  // The middle of the frame stays transparent: the handles are filled, the frame is not.
  EXPECT_TRUE(BytesNear(At(60, 50), kClearBytes));
  for (uint32_t handle = 0; handle < kAnnoEditHandleCount; ++handle) {
    // The show flag wins over the mask: with show false no handle is expected, even though mask
    // 0x00 hides none.
    const bool drawn = c.show && ((c.hidden_mask >> handle) & 1u) == 0;
    const auto [x, row] = kEditProbes[handle];
    EXPECT_TRUE(BytesNear(At(x, row), drawn ? kWhiteBytes : kClearBytes)) << "handle " << handle;
  }
  // Handle outlines: the top-left circle's rim on the diagonal, the top-middle square's top edge.
  if (c.show && (c.hidden_mask & 1u) == 0) {
    EXPECT_TRUE(BytesNear(At(15, 20), kBlueBytes));
  }
  // Value 2 is bit 1, the top-middle handle, as value 1 above is the top-left one. With mask 0x55
  // only this check runs, with 0xAA only the one before.
  if (c.show && (c.hidden_mask & 2u) == 0) {
    EXPECT_TRUE(BytesNear(At(60, 15), kBlueBytes));
  }
}

// The names say which handles stay visible while the masks say which are hidden: "middles" is 0x55
// and "none" is 0xFF. GoogleTest allows only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    Masks, EditHandleMaskTest,
    ::testing::Values(EditHandleCase{"all", true, 0x00}, EditHandleCase{"none", true, 0xFF},
                      EditHandleCase{"middles", true, 0x55}, EditHandleCase{"corners", true, 0xAA},
                      EditHandleCase{"all_but_top_left", true, 0x01},
                      EditHandleCase{"all_but_left_middle", true, 0x80},
                      EditHandleCase{"not_shown", false, 0x00}),
    [](const ::testing::TestParamInfo<EditHandleCase>& info) { return info.param.name; });

// ---- Selection frame -------------------------------------------------------------------------

class SelectionFrameTest : public DrawRoutineFixture {};

// The frame (30, 30)-(90, 90) at display scale 1. Per handle, two pixels:
//   blue: in the strip between the outer and the inner rounded shape, on a straight side and
//         off the bars (blue only when drawn);
//   gap:  on the edge line between the handle's outline and where the bar resumes (transparent
//         when drawn, the bar's white inner line when hidden).
struct FrameProbe {
  // Column first, then row, in both arrays.
  std::array<int, 2> blue;
  std::array<int, 2> gap;
};

// The entries follow the order of the mask bits. For the top middle, (60, 27) is just above the
// bar, which covers rows 28 to 31, so the pixel is blue only through the handle's outline. (54,
// 30) is on the bar's white line, which is interrupted there to make room for the handle.
constexpr std::array<FrameProbe, kAnnoEditHandleCount> kFrameProbes{{
    {{25, 30}, {35, 30}},  // top left: gap along the top edge
    {{60, 27}, {54, 30}},  // top middle: gap before the capsule
    {{94, 30}, {90, 35}},  // top right: gap along the right edge
    {{92, 60}, {90, 54}},  // right middle
    {{94, 90}, {84, 90}},  // bottom right: gap along the bottom edge
    {{60, 92}, {65, 90}},  // bottom middle: gap after the capsule (x 66 on)
    {{25, 90}, {30, 84}},  // bottom left: gap along the left edge
    {{27, 60}, {30, 65}},  // left middle
}};

class SelectionFrameMaskTest : public SelectionFrameTest,
                               public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SelectionFrameMaskTest, DrawsTheHandlesTheMaskLeavesAndBarsAroundThem) {
  const uint32_t mask = GetParam();
  // Top left, top right and bottom right, in that order; the fourth corner follows from these
  // three.
  const std::array<tagAnnoPointF, 3> corners{{{30, 30}, {90, 30}, {90, 90}}};
  ASSERT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, corners, mask), 0u);
  for (uint32_t handle = 0; handle < kAnnoEditHandleCount; ++handle) {
    // Here a zero bit alone means drawn: this routine has no show flag, unlike
    // AnnoDrawEditHandles.
    const bool drawn = ((mask >> handle) & 1u) == 0;
    const FrameProbe& probe = kFrameProbes[handle];
    EXPECT_TRUE(BytesNear(At(probe.blue[0], probe.blue[1]), drawn ? kFrameBlueBytes : kClearBytes))
        << "handle " << handle << " outline";
    // The colours swap compared with the outline probe. A drawn handle makes the bar stop short
    // and leaves the gap transparent; a hidden one lets the bar run through, and its white line
    // appears.
    EXPECT_TRUE(BytesNear(At(probe.gap[0], probe.gap[1]), drawn ? kClearBytes : kWhiteBytes))
        << "handle " << handle << " gap";
  }
  // Between handles every edge is a blue bar with a white line along its middle.
  EXPECT_TRUE(BytesNear(At(45, 28), kFrameBlueBytes));
  EXPECT_TRUE(BytesNear(At(45, 29), kWhiteBytes));
  EXPECT_TRUE(BytesNear(At(45, 30), kWhiteBytes));
  EXPECT_TRUE(BytesNear(At(45, 31), kFrameBlueBytes));
  // The bar reaches from y 28 to 32, two units to either side of the edge at y 30, with white from
  // 29 to 31. Row 32 is the first one inside the frame that it leaves clear.
  EXPECT_TRUE(BytesNear(At(45, 32), kClearBytes));
  EXPECT_TRUE(BytesNear(At(60, 60), kClearBytes));
  // The caller's transform comes back.
  const tagAnnoTransform after = Matrix();
  // The routine turns the transform about the centre while it draws. If it did not put the old one
  // back, whatever the caller drew next would be turned too.
  EXPECT_FLOAT_EQ(after.d, -1);
  EXPECT_FLOAT_EQ(after.ty, kSide);
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

// 0x0F and 0xF0 hide one half of the ring each, so some bars have a drawn handle at one end and a
// hidden one at the other. The remaining masks cover all, none, and the two alternating patterns.
INSTANTIATE_TEST_SUITE_P(Masks, SelectionFrameMaskTest,
                         ::testing::Values(0x00u, 0xFFu, 0x55u, 0xAAu, 0x0Fu, 0xF0u));

TEST_F(SelectionFrameTest, AllHandlesHiddenIsFourContinuousBars) {
  const std::array<tagAnnoPointF, 3> corners{{{30, 30}, {90, 30}, {90, 90}}};
  ASSERT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, corners, kAnnoAllHandlesHidden), 0u);
  // The loop takes in the corners, so a bar that still left room for a hidden corner handle would
  // fail at its first or last pixels. Rows and columns 89 are the inner half of the white line
  // around 90.
  for (int i = 30; i < 90; ++i) {
    EXPECT_TRUE(BytesNear(At(i, 30), kWhiteBytes)) << "top " << i;
    EXPECT_TRUE(BytesNear(At(i, 89), kWhiteBytes)) << "bottom " << i;
    EXPECT_TRUE(BytesNear(At(30, i), kWhiteBytes)) << "left " << i;
    EXPECT_TRUE(BytesNear(At(89, i), kWhiteBytes)) << "right " << i;
  }
}

TEST_F(SelectionFrameTest, IsRotatedAboutTheCentre) {
  // A 60 x 40 frame turned a quarter turn about its centre stands 40 x 60.
  const std::array<tagAnnoPointF, 3> corners{{{30, 40}, {90, 40}, {90, 80}}};
  ASSERT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, kPi / 2, corners, 0), 0u);
  // The top-middle handle (60, 40) moves to (80, 60); its outline probe (60.5, 37.5) to
  // (82.5, 60.5).
  EXPECT_TRUE(BytesNear(At(82, 60), kFrameBlueBytes));
  // Where the handle's outline would be without the turn: the rotation moves the drawing and does
  // not add a second one.
  EXPECT_TRUE(BytesNear(At(60, 37), kClearBytes));
  // The long edges now run vertically at x 40 and 80.
  EXPECT_TRUE(BytesNear(At(80, 40), kWhiteBytes));
  EXPECT_TRUE(BytesNear(At(40, 80), kWhiteBytes));
  // On the unturned frame this pixel would lie on the top edge at y 40. The turned frame spans x
  // 40 to 80 and y 30 to 90, which leaves it clear.
  EXPECT_TRUE(BytesNear(At(45, 40), kClearBytes));
  const tagAnnoTransform after = Matrix();
  // With a at 1 and b at 0 nothing of the quarter turn is left in the transform.
  EXPECT_FLOAT_EQ(after.a, 1);
  EXPECT_FLOAT_EQ(after.b, 0);
}

TEST_F(SelectionFrameTest, SizesFollowTheDisplayScale) {
  // The display scale changes the thickness of the bars but not where they lie: the corners stay
  // at 30 and 90. From the edge, the blue reaches 2 · 2 = 4 units to each side and the white 1 · 2
  // = 2.
  ASSERT_EQ(GetDpiScale().SetScale(2), 0u);
  GetDpiScale();  // the backing scale stays 1: the drawing frame does not change
  const std::array<tagAnnoPointF, 3> corners{{{30, 30}, {90, 30}, {90, 90}}};
  ASSERT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, corners, kAnnoAllHandlesHidden), 0u);
  // Bars twice as thick: blue 26 to 34, white 28 to 32.
  EXPECT_TRUE(BytesNear(At(45, 26), kFrameBlueBytes));
  EXPECT_TRUE(BytesNear(At(45, 28), kWhiteBytes));
  EXPECT_TRUE(BytesNear(At(45, 31), kWhiteBytes));
  EXPECT_TRUE(BytesNear(At(45, 33), kFrameBlueBytes));
  EXPECT_TRUE(BytesNear(At(45, 34), kClearBytes));
}

TEST_F(SelectionFrameTest, RefusesMissingCornersAndValuesThatAreNotFinite) {
  const std::array<tagAnnoPointF, 3> corners{{{30, 30}, {90, 30}, {90, 90}}};
  const std::array<tagAnnoPointF, 3> nan_corner{{{30, 30}, {kNaN, 30}, {90, 90}}};
  // Finite, but far too large for a coordinate. It is refused like NaN, so the check is one of
  // range and not just of being finite.
  const std::array<tagAnnoPointF, 3> huge_corner{{{30, 30}, {1e20f, 30}, {90, 90}}};
  EXPECT_EQ(AnnoDrawSelectionFrame(nullptr, {60, 60}, 0, corners, 0), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, {}, 0), 1u);
  // Two corners do not settle the frame; fewer than three are refused before any of them is read.
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, std::span(corners).first(2), 0), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, kNaN, corners, 0), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {kNaN, 60}, 0, corners, 0), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, nan_corner, 0), 1u);
  EXPECT_EQ(AnnoDrawSelectionFrame(&dc_, {60, 60}, 0, huge_corner, 0), 1u);
  // The outline takes the same arguments as the frame, plus a line format, and refuses the same
  // way; a width of 0 counts as invisible here too.
  EXPECT_EQ(AnnoDrawRectOutline(&dc_, {60, 60}, 0, {}, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawRectOutline(&dc_, {60, 60}, kNaN, corners, LineFormat(2)), 1u);
  EXPECT_EQ(AnnoDrawRectOutline(&dc_, {60, 60}, 0, corners, LineFormat(0)), 1u);
  EXPECT_EQ(AnnoDrawRectOutline(nullptr, {60, 60}, 0, corners, LineFormat(2)), 1u);
  EXPECT_TRUE(AllTransparent());
  // A refusal must come before the transform is touched, or be followed by putting it back, since
  // the caller goes on drawing with it.
  EXPECT_FLOAT_EQ(Matrix().ty, kSide);
}

TEST_F(SelectionFrameTest, SmallFrameDrawsHandlesWithoutInvertedBars) {
  // Handles closer together than their gaps: no bar fits, and none may be drawn backwards.
  const std::array<tagAnnoPointF, 3> corners{{{60, 60}, {66, 60}, {66, 66}}};
  ASSERT_EQ(AnnoDrawSelectionFrame(&dc_, {63, 63}, 0, corners, 0), 0u);
  // Pixel (55, 60) is 5 to the left of the corner (60, 60), the same offset as probe (25, 30) has
  // from the corner (30, 30): handles keep their size however small the frame is.
  EXPECT_TRUE(BytesNear(At(55, 60), kFrameBlueBytes));
  EXPECT_TRUE(BytesNear(At(60, 60), kWhiteBytes));
}

TEST_F(SelectionFrameTest, RectOutlineIsRotatedAboutTheCentreAndTheTransformRestored) {
  const std::array<tagAnnoPointF, 3> corners{{{30, 40}, {90, 40}, {90, 80}}};
  ASSERT_EQ(AnnoDrawRectOutline(&dc_, {60, 60}, 0, corners, LineFormat(2)), 0u);
  EXPECT_TRUE(BytesNear(At(60, 40), kBlueBytes));
  EXPECT_TRUE(BytesNear(At(60, 30), kClearBytes));

  // Without the wipe, the first outline would still cover (60, 40), which is expected to be clear
  // after the turn.
  Wipe();
  ASSERT_EQ(AnnoDrawRectOutline(&dc_, {60, 60}, kPi / 2, corners, LineFormat(2)), 0u);
  EXPECT_TRUE(BytesNear(At(60, 30), kBlueBytes));  // the top edge now at y 30 (60 − 30)
  EXPECT_TRUE(BytesNear(At(40, 60), kBlueBytes));  // the left edge at x 40
  // The top edge of the unturned frame ran through this pixel.
  EXPECT_TRUE(BytesNear(At(60, 40), kClearBytes));
  EXPECT_FLOAT_EQ(Matrix().a, 1);
  EXPECT_FLOAT_EQ(Matrix().ty, kSide);
}

// ---- Rotation about a point and the display transform ------------------------------------------

class RotateAboutPointTest : public DrawRoutineFixture {
 protected:
  // A transform already turned by angle about point, in the layer frame.
  tagAnnoTransform RotatedFrame(float angle, tagAnnoPointF point) {
    // Starts from the plain frame again, because rotations add up: turns made earlier in the test
    // would otherwise be part of the result.
    SetFrame(kFlippedFrame);
    EXPECT_EQ(AnnoRotateAboutPoint(&dc_, point, angle), 0u);
    return Matrix();
  }
};

// A transform to start from and the angle in radians to add to it.
struct RotateCase {
  const char* name;
  tagAnnoTransform start;
  float angle;
};

// Scale 2 together with a sideways shift of 5, to show that neither is lost or applied twice when
// a rotation is added.
constexpr tagAnnoTransform kScaledFrame{2, 0, 0, -2, 5, kSide};
const float kQuarter = kPi / 2;
// The layer frame already turned by 40 degrees, and by nearly and exactly a quarter turn, about
// (10, 20).
tagAnnoTransform PreRotated(double angle) {
  // The start matrix is worked out here in double precision without calling AnnoRotateAboutPoint,
  // so an error in that routine cannot cancel itself out in the test.
  const double c = std::cos(angle), s = std::sin(angle);
  const double px = 10, py = 20;
  const tagAnnoTransform m = kFlippedFrame;
  // The shift that brings the turned point back to its place: p minus the rotated p. For a quarter
  // turn, (10, 20) turns to (-20, 10), so the shift is (30, 10).
  const double sx = px - (c * px - s * py), sy = py - (s * px + c * py);
  // A point is turned first and then mapped by the layer frame. A quarter turn gives the matrix
  // (0, -1, -1, 0, 30, 118), which sends (10, 20) to (10, 108), just as the frame alone does with
  // 128 - 20.
  return {static_cast<float>(m.a * c + m.c * s), static_cast<float>(m.b * c + m.d * s),
          static_cast<float>(m.c * c - m.a * s), static_cast<float>(m.d * c - m.b * s),
          static_cast<float>(m.tx + m.a * sx + m.c * sy),
          static_cast<float>(m.ty + m.b * sx + m.d * sy)};
}

class RotateAboutPointCaseTest : public RotateAboutPointTest,
                                 public ::testing::WithParamInterface<RotateCase> {};

TEST_P(RotateAboutPointCaseTest, KeepsThePointFixedAndAddsTheAngle) {
  const RotateCase& c = GetParam();
  SetFrame(c.start);
  // Not the point (10, 20) that the pre-turned starts were turned about, so a routine that assumed
  // one common centre would fail.
  const tagAnnoPointF centre{50, 40};
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, centre, c.angle), 0u);
  const tagAnnoTransform after = Matrix();
  const auto before_centre = Map(c.start, centre.x, centre.y);
  const auto after_centre = Map(after, centre.x, centre.y);
  // The tolerance allows for float rounding: the matrix is stored in single precision and its
  // translation can exceed 100.
  EXPECT_NEAR(after_centre[0], before_centre[0], 1e-3);
  EXPECT_NEAR(after_centre[1], before_centre[1], 1e-3);
  // The linear part is the old one times the rotation: a unit step along x from the centre now
  // goes where the step (cos θ, sin θ) went before.
  const double cos_t = std::cos(c.angle), sin_t = std::sin(c.angle);
  const auto step_after = Map(after, centre.x + 1, centre.y);
  // The order matters: the new rotation acts on user coordinates, before the old matrix. Put
  // behind the old matrix, it would turn the other way in the flipped frame.
  const auto step_before = Map(c.start, centre.x + cos_t, centre.y + sin_t);
  EXPECT_NEAR(step_after[0], step_before[0], 1e-3);
  EXPECT_NEAR(step_after[1], step_before[1], 1e-3);
  // The scale is kept: the determinant does not change.
  const double det_before = double(c.start.a) * c.start.d - double(c.start.b) * c.start.c;
  const double det_after = double(after.a) * after.d - double(after.b) * after.c;
  // A rotation has determinant 1, so the product stays what it was: -1 for the layer frame and -4
  // for the one scaled by 2. The minus sign is the flip, which must survive as well.
  EXPECT_NEAR(det_after, det_before, 1e-3);
}

// In the starts turned by 89.9 and 90 degrees, a and d are almost zero, so a routine that divided
// by them or read the scale from a alone would go wrong there. In the names, an underscore stands
// in for the decimal point and the words replace the signs.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateAboutPointCaseTest,
    ::testing::Values(RotateCase{"frame_zero", kFlippedFrame, 0},
                      RotateCase{"frame_quarter", kFlippedFrame, kQuarter},
                      RotateCase{"frame_minus_third", kFlippedFrame, -kPi / 3},
                      RotateCase{"frame_half", kFlippedFrame, kPi},
                      RotateCase{"scaled_sixth", kScaledFrame, kPi / 6},
                      RotateCase{"pre40_plus_30", PreRotated(kPi * 40 / 180), kPi / 6},
                      RotateCase{"pre89_9_plus_quarter", PreRotated(kPi * 89.9 / 180), kQuarter},
                      RotateCase{"pre_quarter_plus_quarter", PreRotated(kPi / 2), kQuarter},
                      RotateCase{"pre_quarter_minus_quarter", PreRotated(kPi / 2), -kQuarter},
                      RotateCase{"pre_minus_120_plus_10", PreRotated(-kPi * 2 / 3), 0.17f}),
    [](const ::testing::TestParamInfo<RotateCase>& info) { return info.param.name; });

TEST_F(RotateAboutPointTest, ZeroAngleOnTheLayerFrameLeavesTheMatrix) {
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, {33, 44}, 0), 0u);
  const tagAnnoTransform after = Matrix();
  EXPECT_FLOAT_EQ(after.a, 1);
  // EXPECT_FLOAT_EQ treats -0 and 0 as equal, so a zero that picked up a sign in the
  // multiplication still passes.
  EXPECT_FLOAT_EQ(after.b, 0);
  EXPECT_FLOAT_EQ(after.c, 0);
  EXPECT_FLOAT_EQ(after.d, -1);
  EXPECT_FLOAT_EQ(after.tx, 0);
  EXPECT_FLOAT_EQ(after.ty, kSide);
}

TEST_F(RotateAboutPointTest, TwoQuarterTurnsMakeAHalfTurn) {
  const tagAnnoPointF centre{64, 64};
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, centre, kQuarter), 0u);
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, centre, kQuarter), 0u);
  // Matrix returns a copy. It has to be taken before RotatedFrame, which sets the context back to
  // the plain frame.
  const tagAnnoTransform twice = Matrix();
  const tagAnnoTransform once = RotatedFrame(kPi, centre);
  EXPECT_NEAR(twice.a, once.a, 1e-5);
  EXPECT_NEAR(twice.b, once.b, 1e-5);
  EXPECT_NEAR(twice.c, once.c, 1e-5);
  EXPECT_NEAR(twice.d, once.d, 1e-5);
  // The translation gets a wider tolerance than the linear part: its values run into the hundreds,
  // while the others stay within 1.
  EXPECT_NEAR(twice.tx, once.tx, 1e-3);
  EXPECT_NEAR(twice.ty, once.ty, 1e-3);
}

// Pixels: a dot at the centre stays put, a dot 20 to the right of it goes round the centre, also
// when the transform already holds a quarter turn about the same point.
TEST_F(RotateAboutPointTest, PixelsTurnAboutTheCentre) {
  const tagAnnoPointF centre{64, 64};
  const std::array<tagAnnoPoint, 1> at_centre{{{64, 64}}};
  const std::array<tagAnnoPoint, 1> to_the_right{{{84, 64}}};
  struct Case {
    const char* name;
    // The test adds one more quarter turn to these, so 3 makes a full circle.
    int turns_before;  // quarter turns already in the transform
    std::array<int, 2> marker;
  };
  const std::array<Case, 3> cases{{
      {"from the frame", 0, {64, 84}},         // (20, 0) turned to (0, 20): downward on screen
      {"after a quarter turn", 1, {44, 64}},   // two quarter turns: to the left
      {"after three quarters", 3, {84, 64}},   // a full turn: back where it was
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rotations and pixels both pile up on the shared context, so each case sets the frame again
    // and wipes the target.
    SetFrame(kFlippedFrame);
    Wipe();
    for (int i = 0; i < c.turns_before; ++i) {
      ASSERT_EQ(AnnoRotateAboutPoint(&dc_, centre, kQuarter), 0u);
    }
    ASSERT_EQ(AnnoRotateAboutPoint(&dc_, centre, kQuarter), 0u);
    // Both dots are given in user coordinates and drawn through the turned transform. The one at
    // the centre shows that the point is fixed, the other shows the angle and its direction.
    ASSERT_EQ(AnnoDrawPolyline(&dc_, at_centre, LineFormat(6)), 0u);
    ASSERT_EQ(AnnoDrawPolyline(&dc_, to_the_right, LineFormat(6)), 0u);
    EXPECT_TRUE(PaintedAt(64, 64));
    EXPECT_TRUE(PaintedAt(c.marker[0], c.marker[1]));
    int painted = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int x = 0; x < kSide; ++x) painted += PaintedAt(x, row) ? 1 : 0;
    }
    // Each dot has diameter 6 and covers about π · 9 ≈ 28 pixels, 57 for both, which is below the
    // limit of 72. A third dot, or a smear between the two, would go over it.
    EXPECT_LT(painted, 2 * 6 * 6);  // two dots and nothing else
  }
}

TEST_F(RotateAboutPointTest, RefusesValuesThatAreNotFiniteAndChangesNothing) {
  EXPECT_EQ(AnnoRotateAboutPoint(&dc_, {10, 10}, kNaN), 1u);
  EXPECT_EQ(AnnoRotateAboutPoint(&dc_, {kNaN, 10}, 1), 1u);
  EXPECT_EQ(AnnoRotateAboutPoint(&dc_, {10, std::numeric_limits<float>::infinity()}, 1), 1u);
  EXPECT_EQ(AnnoRotateAboutPoint(nullptr, {10, 10}, 1), 1u);
  // The calls above were all refused, so the matrix must still be the fixture's frame, without a
  // NaN in it.
  const tagAnnoTransform after = Matrix();
  EXPECT_FLOAT_EQ(after.a, 1);
  EXPECT_FLOAT_EQ(after.d, -1);
  EXPECT_FLOAT_EQ(after.ty, kSide);
}

TEST_F(RotateAboutPointTest, DisplayTransformDropsRotationAndKeepsTheTranslation) {
  // The transform was set at scale 1, so the 2 expected in a and d below can come only from the
  // scale object and not from the old matrix.
  GetDpiScale().Initialise(2.0f);
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, {30, 30}, 0.7f), 0u);
  const tagAnnoTransform rotated = Matrix();
  ASSERT_EQ(AnnoSetDisplayTransform(&dc_), 0u);
  const tagAnnoTransform display = Matrix();
  EXPECT_FLOAT_EQ(display.a, 2);
  EXPECT_NEAR(display.b, 0, 1e-6);
  EXPECT_NEAR(display.c, 0, 1e-6);
  EXPECT_FLOAT_EQ(display.d, -2);
  // The translation is the one the rotation left behind, not the frame's original (0, 128): the
  // display transform replaces the linear part only.
  EXPECT_FLOAT_EQ(display.tx, rotated.tx);
  EXPECT_FLOAT_EQ(display.ty, rotated.ty);
}

TEST_F(RotateAboutPointTest, DisplayTransformRefusesAScaleThatCountsAsZero) {
  // A scale of 0 would flatten the whole drawing onto one point, and such a matrix has no inverse.
  // The routine refuses it and leaves the turned matrix in place.
  GetDpiScale().Initialise(0.0f);
  ASSERT_EQ(AnnoRotateAboutPoint(&dc_, {30, 30}, 0.7f), 0u);
  const tagAnnoTransform rotated = Matrix();
  EXPECT_EQ(AnnoSetDisplayTransform(&dc_), 1u);
  EXPECT_FLOAT_EQ(Matrix().a, rotated.a);
  EXPECT_FLOAT_EQ(Matrix().b, rotated.b);
  EXPECT_EQ(AnnoSetDisplayTransform(nullptr), 1u);
}

}  // namespace

// ---- Shape templates ----------------------------------------------------------------------------

namespace {

// The x values, the y values, the commands and the arc records. M and L use up one point each and
// Z none, so "MLLZ" needs three points: (0, 0), (1, 0) and (0, 1), as fractions of the target
// rectangle.
tagAnnoOutlineTemplate Triangle() {
  return {{0, 1, 0}, {0, 0, 1}, "MLLZ", {}};
}

// A disc's upper half: from the left middle to the right middle along a circle of the square's
// half size, closed by the diameter.
tagAnnoOutlineTemplate HalfDisc(std::vector<tagAnnoTemplateArc> arcs) {
  // M takes the first point and A the other two: (0.5, 0.5) gives the radii and (1, 0.5) the end.
  // In a 100 x 100 rectangle that is an arc with radius 50 from (0, 50) to (100, 50). Each A also
  // needs one entry in arcs.
  return {{0, 0.5f, 1}, {0.5f, 0.5f, 0.5f}, "MAZ", std::move(arcs)};
}

}  // namespace

class TemplatePathTest : public DrawRoutineFixture {};

TEST_F(TemplatePathTest, ATriangleTemplateFillsItsCornerOfTheRectangle) {
  const tagAnnoRect rect{10, 10, 110, 110};
  EXPECT_EQ(AnnoDrawFillShapePath(&dc_, Triangle(), &rect, FillFormat()), 0u);
  EXPECT_TRUE(BytesNear(At(30, 30), kBlueBytes));
  // The slanted edge runs from (110, 10) to (10, 110), along x + y = 120. The sum for (30, 30) is
  // 60, inside; for (90, 90) it is 180, beyond the edge.
  EXPECT_FALSE(PaintedAt(90, 90));
  EXPECT_FALSE(PaintedAt(5, 5));
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

TEST_F(TemplatePathTest, TheStrokeFollowsTheTemplatesEdges) {
  const tagAnnoRect rect{10, 10, 110, 110};
  const tagAnnoOutlineTemplate square{{0, 1, 1, 0}, {0, 0, 1, 1}, "MLLLZ", {}};
  EXPECT_EQ(AnnoDrawStrokeShapePath(&dc_, square, &rect, LineFormat(4)), 0u);
  EXPECT_TRUE(BytesNear(At(60, 10), kBlueBytes));
  EXPECT_TRUE(BytesNear(At(10, 60), kBlueBytes));  // the closing edge
  // The stroke routine leaves the inside empty even though the template is closed.
  EXPECT_FALSE(PaintedAt(60, 60));
}

TEST_F(TemplatePathTest, AnArcTakesItsRadiiFromTheFirstPointAndItsFlagsFromItsRecord) {
  const tagAnnoRect rect{0, 0, 100, 100};
  // Clockwise on the y-down canvas: over the top.
  EXPECT_EQ(AnnoDrawFillShapePath(&dc_, HalfDisc({{0, 0, 1}}), &rect, FillFormat()), 0u);
  EXPECT_TRUE(PaintedAt(50, 20));
  // The half below the diameter at y 50 stays clear, so the arc took one way round and did not
  // draw the full disc.
  EXPECT_FALSE(PaintedAt(50, 80));
  Wipe();
  // Only the last number of the record differs from the call before, and it flips the side: the
  // same end points and radii now give the arc underneath.
  EXPECT_EQ(AnnoDrawFillShapePath(&dc_, HalfDisc({{0, 0, 0}}), &rect, FillFormat()), 0u);
  EXPECT_FALSE(PaintedAt(50, 20));
  EXPECT_TRUE(PaintedAt(50, 80));
}

TEST_F(TemplatePathTest, TemplatesWhoseCountsDoNotMatchTheirCommandsDrawNothing) {
  const tagAnnoRect rect{0, 0, 100, 100};
  struct Case {
    const char* name;
    tagAnnoOutlineTemplate shape;
  };
  // The needs are counted from the commands: three points for "MLLZ", four for "MC" (one for M,
  // three for C), and one record for the A in "MAZ". Points left over are refused as firmly as
  // missing ones.
  const Case cases[] = {
      {"two points for three", {{0, 1}, {0, 0}, "MLLZ", {}}},
      {"four points for three", {{0, 1, 0, 1}, {0, 0, 1, 1}, "MLLZ", {}}},
      {"fewer y than x", {{0, 1, 0}, {0, 0}, "MLLZ", {}}},
      {"an arc without its record", HalfDisc({})},
      {"a cubic short of a point", {{0, 0.5f, 1}, {0, 1, 0}, "MC", {}}},
      {"a point that is not finite", {{0, kNaN, 0}, {0, 0, 1}, "MLLZ", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    // The builder is also called on its own, since the two drawing routines show only that no
    // pixel was painted, not that the sink stayed unused.
    EXPECT_EQ(AnnoBuildTemplatePath(c.shape, {0, 0, 100, 100}, &sink), 1u);
    // Counts and values are checked before the first record is written. In the NaN case the bad
    // value is in the second point, and still not even the begin of the figure is recorded.
    EXPECT_EQ(geometry.RecordCount(), 0u);
    EXPECT_EQ(AnnoDrawFillShapePath(&dc_, c.shape, &rect, FillFormat()), 1u);
    EXPECT_EQ(AnnoDrawStrokeShapePath(&dc_, c.shape, &rect, LineFormat(2)), 1u);
  }
  EXPECT_TRUE(AllTransparent());
  EXPECT_EQ(AnnoBuildTemplatePath(Triangle(), {0, 0, 100, 100}, nullptr), 1u);
  EXPECT_EQ(AnnoBuildTemplatePath(Triangle(), {0, 0, kNaN, 100}, nullptr), 1u);
}

TEST_F(TemplatePathTest, InvisibleFormatsAndMissingRectanglesDrawNothing) {
  const tagAnnoRect rect{0, 0, 100, 100};
  EXPECT_EQ(AnnoDrawFillShapePath(&dc_, Triangle(), &rect, FillFormat(0)), 1u);
  EXPECT_EQ(AnnoDrawStrokeShapePath(&dc_, Triangle(), &rect, LineFormat(2, 0)), 1u);
  EXPECT_EQ(AnnoDrawStrokeShapePath(&dc_, Triangle(), &rect, LineFormat(0)), 1u);
  // The rectangle is passed by pointer, and null is refused, not taken as the whole target.
  EXPECT_EQ(AnnoDrawFillShapePath(&dc_, Triangle(), nullptr, FillFormat()), 1u);
  EXPECT_EQ(AnnoDrawFillShapePath(nullptr, Triangle(), &rect, FillFormat()), 1u);
  const CAnnoLayerDrawSession without_context(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(AnnoDrawStrokeShapePath(without_context, Triangle(), &rect, LineFormat(2)), 1u);
  EXPECT_TRUE(AllTransparent());
  const CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(&dc_));
  // The same triangle goes through a session that has a context, so the refusals above come from
  // their arguments and not from the template.
  EXPECT_EQ(AnnoDrawFillShapePath(session, Triangle(), &rect, FillFormat()), 0u);
  EXPECT_TRUE(PaintedAt(20, 20));
}

// ---- Cached images ------------------------------------------------------------------------------

class CachedImageTest : public DrawRoutineFixture {
 protected:
  void SetUp() override {
    // The base comes first because it makes the context and its target; TearDown goes the other
    // way round and ends with the base.
    DrawRoutineFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "anno_cached_image_XXXXXX");
    // mkdtemp writes the chosen name over the six X characters, so it needs the string's own
    // writable buffer. The folder is new for each test, which keeps parallel runs apart.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // This overload reports an error through its argument and does not throw, so a file that
    // cannot be removed does not keep the base's TearDown from running.
    std::filesystem::remove_all(folder_, ignored);
    DrawRoutineFixture::TearDown();
  }

  // A 2 x 2 picture: the top row red, the bottom row green.
  std::wstring Picture(int index) {
    // The index is part of the file name, so different indexes give different cache keys, while
    // calling again with the same index rewrites the same file.
    const std::string path = (folder_ / ("picture" + std::to_string(index) + ".png")).string();
    // Four bytes a pixel in the order B, G, R, A, two pixels a row: (0, 0, 255, 255) is opaque red
    // and (0, 255, 0, 255) opaque green.
    const std::array<uint8_t, 16> pixels = {0, 0, 255, 255, 0, 0, 255, 255,
                                            0, 255, 0, 255, 0, 255, 0, 255};
    const std::optional<port::gfx::Image> image = port::gfx::Image::create(
        2, 2, 8, port::gfx::PixelFormat::kPremultipliedFirst32Little, pixels);
    // The test of image comes first so that an empty optional is not dereferenced when the image
    // could not be made.
    EXPECT_TRUE(image && port::gfx::write_png_file(*image, path));
    // Widened character by character, which is exact for paths made of ASCII characters.
    return std::wstring(path.begin(), path.end());
  }

  std::filesystem::path folder_;
};

constexpr Bytes4 kRedBytes{0, 0, 255, 255};
constexpr Bytes4 kGreenBytes{0, 255, 0, 255};

TEST_F(CachedImageTest, DrawsTheFileIntoTheRectangleUpright) {
  const tagAnnoRect rect{20, 20, 60, 60};
  // 7 is the owner the image is cached under, checked at the end. With angle 0 the centre has no
  // effect.
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, Picture(1), 7, {0, 0}, 0), 0u);
  EXPECT_TRUE(BytesNear(At(30, 25), kRedBytes));    // the picture's top row at the top
  // Each picture row fills 20 rows of the target and they meet at row 40. Rows 25 and 55 are well
  // away from that line, so smoothing between red and green does not reach them.
  EXPECT_TRUE(BytesNear(At(30, 55), kGreenBytes));
  EXPECT_FALSE(PaintedAt(10, 10));
  EXPECT_TRUE(dc_.ImageCache().HasOwner(7));
}

TEST_F(CachedImageTest, ARotationTurnsThePictureAboutTheCentreAndIsUndoneAfter) {
  const tagAnnoRect rect{20, 20, 60, 60};
  const tagAnnoTransform before = Matrix();
  // (40, 40) is the middle of the rectangle, so half a turn maps the rectangle onto itself and
  // shows only in the swapped colours.
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, Picture(1), 7, {40, 40}, kPi), 0u);
  EXPECT_TRUE(BytesNear(At(30, 25), kGreenBytes));  // upside down
  EXPECT_TRUE(BytesNear(At(30, 55), kRedBytes));
  const tagAnnoTransform after = Matrix();
  // Compared exactly: the old matrix has to be put back as it was. Turning back by the opposite
  // angle could leave small rounding errors that grow with each picture.
  EXPECT_EQ(after.a, before.a);
  EXPECT_EQ(after.d, before.d);
  EXPECT_EQ(after.ty, before.ty);
}

TEST_F(CachedImageTest, TenFilesInTurnEvictTheFirstWhichIsLoadedAgainWhenDrawn) {
  const tagAnnoRect rect{0, 0, 10, 10};
  std::vector<std::wstring> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(Picture(i));
  for (const std::wstring& path : paths) {
    // Each path is drawn once, so the order of loading and the order of last use are the same
    // here; the test does not tell the two apart.
    EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, path, 1, {0, 0}, 0), 0u);
  }
  EXPECT_FALSE(dc_.ImageCache().Contains(paths[0]));
  // The cache stays at its limit after ten different files: a new image pushes an old one out and
  // does not make the cache grow.
  EXPECT_EQ(dc_.ImageCache().Count(), CAnnoImageCache::kMaxCachedImages);
  // The answer 0 shows that an evicted file is simply read from disk again, so eviction costs time
  // but does not lose the picture.
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, paths[0], 1, {0, 0}, 0), 0u);
  EXPECT_TRUE(dc_.ImageCache().Contains(paths[0]));
  // Bringing the first file back needs room again, and the second file is the next oldest.
  EXPECT_FALSE(dc_.ImageCache().Contains(paths[1]));
}

TEST_F(CachedImageTest, MissingFilesPathsAndContextsDrawNothing) {
  const tagAnnoRect rect{0, 0, 10, 10};
  const std::string missing = (folder_ / "none.png").string();
  const std::wstring missing_path(missing.begin(), missing.end());
  const tagAnnoTransform before = Matrix();
  // The angle is not 0 here, so a rotation left in place after the failed load would show in a and
  // b below.
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, missing_path, 1, {5, 5}, 1), 1u);
  EXPECT_TRUE(dc_.ImageCache().Contains(missing_path));  // remembered as having no image
  EXPECT_EQ(Matrix().a, before.a);
  EXPECT_EQ(Matrix().b, before.b);
  // An empty path is refused like a missing file, and so are the null rectangle and the null
  // context after it.
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, &rect, L"", 1, {0, 0}, 0), 1u);
  EXPECT_EQ(AnnoDrawCachedImage(&dc_, nullptr, Picture(1), 1, {0, 0}, 0), 1u);
  EXPECT_EQ(AnnoDrawCachedImage(nullptr, &rect, Picture(1), 1, {0, 0}, 0), 1u);
  const CAnnoLayerDrawSession without_context(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(AnnoDrawCachedImage(without_context, &rect, Picture(1), 1, {0, 0}, 0), 1u);
  EXPECT_TRUE(AllTransparent());
}

// ---- Text helpers -------------------------------------------------------------------------------

TEST(ReplaceAllTest, ReplacesLeftToRightAndNeverSearchesWhatItInserted) {
  struct Case {
    std::string text, from, to, expected;
  };
  // "aaa" with a replaced by aa ends at six letters because the search goes on behind the inserted
  // text; searching that text again would never end. An empty search text leaves the string as it
  // is, since it would match at every position.
  for (const Case& c : {Case{"aaa", "a", "aa", "aaaaaa"}, Case{"abcabc", "bc", "", "aa"},
                        Case{"xyz", "", "q", "xyz"}, Case{"&amp;amp;", "&amp;", "&", "&amp;"},
                        Case{"", "a", "b", ""}}) {
    // AnnoReplaceAll works in place and the cases are const, so each one is copied first.
    std::string text = c.text;
    AnnoReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(DecodeTextEntitiesTest, EachEntityIsDecodedOnceAndLineBreaksAreRemoved) {
  struct Case {
    std::string text, expected;
  };
  // "&amp;lt;" must give "&lt;" and not "<": what one decoding yields is not decoded again. Only
  // the pair \r\n is removed, a lone \n or \r stays, and an unknown or unfinished entity passes
  // through unchanged.
  for (const Case& c : {Case{"&amp;lt;", "&lt;"}, Case{"&amp;amp;", "&amp;"},
                        Case{"&quot;&amp;&lt;&gt;&nbsp;&apos;", "\"&<> '"},
                        Case{"a\r\nb", "ab"}, Case{"a\nb\r", "a\nb\r"},
                        Case{"&unknown; & &lt", "&unknown; & &lt"}, Case{"", ""}}) {
    EXPECT_EQ(AnnoDecodeTextEntities(c.text), c.expected) << c.text;
  }
}

// ---- Text objects -------------------------------------------------------------------------------

class FakeTextObject final : public CAnnoTextObjectSource {
 public:
  // The box is borrowed, not owned, and has to live as long as this object. It may be null, which
  // stands for a text object without a box.
  explicit FakeTextObject(anno_test::FakeTextBox* box) : box_(box) {}
  CAnnoTextBox* GetTextBox() override { return box_; }
  uint32_t GetTextColor() const override { return kRgbBlue; }
  float GetTextAlpha() const override { return 1; }
  bool GetRotation(tagAnnoPointF& centre, float& angle) const override {
    centre = rotation_centre;
    angle = rotation_angle;
    // Both outputs are filled even when the answer is false; has_transform false makes the drawing
    // routine refuse.
    return has_transform;
  }
  bool IsCaretShown() const override { return caret_shown; }

  tagAnnoPointF rotation_centre{0, 0};
  float rotation_angle = 0;
  bool has_transform = true;
  bool caret_shown = false;

 private:
  anno_test::FakeTextBox* box_;
};

class TextObjectTest : public DrawRoutineFixture {
 protected:
  // The layout is made by dc_ but its pointer is kept by the box, so it is released through the
  // context while that still exists. It is null if the test drew nothing or has already released
  // it.
  void TearDown() override {
    AnnoDCTextLayout* layout = box_.GetTextLayout();
    dc_.ReleaseTextLayout(&layout);
    DrawRoutineFixture::TearDown();
  }
  anno_test::Ink InkOf(int left = 0, int top = 0, int right = kSide, int bottom = kSide) {
    return anno_test::InkIn(*dc_.Target()->RetainBitmapContext(), left, top, right, bottom);
  }

  // Declared before object_, so the box is built first and destroyed last, and the pointer inside
  // object_ stays valid throughout.
  anno_test::FakeTextBox box_{{10, 10, 118, 50}, L"Hello", 16};
  FakeTextObject object_{&box_};
};

TEST_F(TextObjectTest, TheTextIsLaidOutAndDrawnInTheObjectsColourInsideItsBox) {
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 0u);
  ASSERT_NE(box_.GetTextLayout(), nullptr);
  // The box starts without a layout. Drawing makes one, stores it in the box and clears the need,
  // so a later draw can use it again.
  EXPECT_FALSE(box_.NeedsLayout());
  const anno_test::Ink ink = InkOf();
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 10);
  // The limits are the box's own edges, so text that spilled over or was placed from the target's
  // corner would fail here.
  EXPECT_LE(ink.right, 118);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 50);
  EXPECT_FALSE(dc_.IsDirtyRectEmpty());
}

TEST_F(TextObjectTest, AHalfTurnAboutTheCentrePutsTheTextOnTheOtherSideAndIsUndoneAfter) {
  const tagAnnoTransform before = Matrix();
  // The middle of the 128 x 128 target. Half a turn sends row y to 128 - y, so the box's rows 10
  // to 50 become 78 to 118.
  object_.rotation_centre = {64, 64};
  object_.rotation_angle = kPi;
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 0u);
  const anno_test::Ink ink = InkOf();
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.top, 128 - 50 - 1);  // the box (10..50) mirrored about row 64
  // No ink in the upper half, where the text would be without the turn.
  EXPECT_EQ(InkOf(0, 0, kSide, 64).count, 0);
  const tagAnnoTransform after = Matrix();
  EXPECT_EQ(after.a, before.a);
  EXPECT_EQ(after.d, before.d);
  EXPECT_EQ(after.tx, before.tx);
}

TEST_F(TextObjectTest, TheCaretIsDrawnOnlyWhileShown) {
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 0u);
  const int without = InkOf().count;
  // Ink adds up on the target, so the second count would be at least as large as the first without
  // this wipe and prove nothing.
  Wipe();
  object_.caret_shown = true;
  box_.caret = 5;  // after the last letter
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 0u);
  // The caret stands behind the last letter, where there is no other ink, so it must add pixels to
  // the count.
  EXPECT_GT(InkOf().count, without);
}

TEST_F(TextObjectTest, ReleasingLeavesTheBoxWithoutLayout) {
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 0u);
  ASSERT_NE(box_.GetTextLayout(), nullptr);
  EXPECT_EQ(AnnoDrawReleaseTextLayout(&dc_, &object_), 0u);
  // The routine clears the pointer in the box as well as releasing the layout, so the box does not
  // keep a pointer to freed memory.
  EXPECT_EQ(box_.GetTextLayout(), nullptr);
  EXPECT_EQ(AnnoDrawReleaseTextLayout(nullptr, &object_), 1u);
  EXPECT_EQ(AnnoDrawReleaseTextLayout(&dc_, nullptr), 1u);
}

TEST_F(TextObjectTest, MissingPartsDrawNothing) {
  EXPECT_EQ(AnnoDrawTextObject(nullptr, &object_), 1u);
  EXPECT_EQ(AnnoDrawTextObject(&dc_, nullptr), 1u);
  FakeTextObject boxless(nullptr);
  // The box is asked for through the object, so its absence shows only after the context and the
  // object have passed their checks.
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &boxless), 1u);
  object_.has_transform = false;
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 1u);
  // Restored so that the NaN angle is the one thing wrong in the next call.
  object_.has_transform = true;
  object_.rotation_angle = kNaN;
  EXPECT_EQ(AnnoDrawTextObject(&dc_, &object_), 1u);
  const CAnnoLayerDrawSession without_context(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(AnnoDrawTextObject(without_context, &object_), 1u);
  EXPECT_TRUE(AllTransparent());
}

// ---- Point scaling ------------------------------------------------------------------------------

class ScalePointsTest : public DrawRoutineFixture {};

TEST_F(ScalePointsTest, PointsTakeTheContextsScaleOverTheDisplayScale) {
  // The translation (5, 9) and the negative d are there to be ignored. Only the size of the scale
  // counts: (3, 4) becomes (6, 8), not (11, 1).
  SetFrame({2, 0, 0, -2, 5, 9});
  const tagAnnoPointF scaled = AnnoScalePointByContext(&dc_, {3, 4});
  EXPECT_FLOAT_EQ(scaled.x, 6);
  EXPECT_FLOAT_EQ(scaled.y, 8);
  // The factor is the context's scale over the display scale, now 2 / 2 = 1, so the points of the
  // list come out with the values they went in with.
  ASSERT_EQ(GetDpiScale().SetScale(2.0f), 0u);
  const tagAnnoPointListF in{{{3, 4}, {-1, 1}}, 5};
  tagAnnoPointListF out;
  AnnoScalePointsByContext(out, &dc_, in);
  ASSERT_EQ(out.points.size(), 2u);
  // The flag is carried over as it is; it takes no part in the scaling.
  EXPECT_EQ(out.flag, 5);
  EXPECT_FLOAT_EQ(out.points[0].x, 3);
  EXPECT_FLOAT_EQ(out.points[0].y, 4);
  EXPECT_FLOAT_EQ(out.points[1].x, -1);
  EXPECT_FLOAT_EQ(out.points[1].y, 1);
  // Without context, or with a display scale of 0, the points stay.
  for (CAnnoDeviceContext* dc : {static_cast<CAnnoDeviceContext*>(nullptr),
                                 static_cast<CAnnoDeviceContext*>(&dc_)}) {
    if (dc != nullptr) {
      // Set only for the second round. The first, with a null context, runs while the display
      // scale is still 2, so each round has one reason to leave the point alone. Here the quotient
      // would be 2 / 0.
      ASSERT_EQ(GetDpiScale().SetScale(0.0f), 0u);
    }
    const tagAnnoPointF same = AnnoScalePointByContext(dc, {3, 4});
    // Compared exactly, since the point is handed back as it came and not multiplied by a factor
    // near 1.
    EXPECT_EQ(same.x, 3);
    EXPECT_EQ(same.y, 4);
  }
}
