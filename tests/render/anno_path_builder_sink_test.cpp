// Tests of the drawing path sink: the path operations it gives a drawing target, its refusals, and
// elliptical arcs as cubic Bézier curves (end points exact, points on the curves within a
// stated tolerance of the true ellipse).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "port/test/port_test.h"
#include "render/anno_arc_bezier.h"
#include "render/anno_path_builder_sink.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Control points against values worked out by hand in double precision.
constexpr double kControlTolerance = 1e-5;
// A curve's midpoint against the true ellipse: the 4/3·tan(δ/4) control distance puts the
// midpoint on the ellipse, so only float rounding remains.
constexpr double kOnEllipseTolerance = 1e-4;
// 5·(4/3)·tan(π/8): the control distance of a quarter of a circle of radius 5.
constexpr double kQuarterControl = 2.7614237491539666;
constexpr double kHalfSqrt2 = 0.7071067811865476;

std::string Format(const tagAnnoPointF& p) {
  char text[64];
  std::snprintf(text, sizeof(text), "%g,%g", p.x, p.y);
  return text;
}

struct CurveCall {
  tagAnnoPointF start;  // the end of the call before it
  tagAnnoPointF control1;
  tagAnnoPointF control2;
  tagAnnoPointF end;
};

// Writes down every path operation; CurveTo calls are also kept with their start for geometry
// checks.
class RecordingBuilder final : public CAnnoPathBuilder {
 public:
  void ClosePath() override { Add("ClosePath"); }
  void BeginPath() override { Add("BeginPath"); }
  void MoveTo(const tagAnnoPointF& p) override {
    Add("MoveTo(" + Format(p) + ")");
    last_ = p;
  }
  void LineTo(const tagAnnoPointF& p) override {
    Add("LineTo(" + Format(p) + ")");
    last_ = p;
  }
  void QuadCurveTo(const tagAnnoPointF& c, const tagAnnoPointF& p) override {
    Add("QuadCurveTo(" + Format(c) + " " + Format(p) + ")");
    last_ = p;
  }
  void CurveTo(const tagAnnoPointF& c1, const tagAnnoPointF& c2,
               const tagAnnoPointF& p) override {
    Add("CurveTo(" + Format(c1) + " " + Format(c2) + " " + Format(p) + ")");
    curves.push_back({last_, c1, c2, p});
    last_ = p;
  }

  std::string text;
  std::vector<CurveCall> curves;

 private:
  void Add(const std::string& call) { text += text.empty() ? call : " " + call; }

  tagAnnoPointF last_ = {0, 0};
};

struct Point {
  double x;
  double y;
};

Point MidPoint(const CurveCall& c) {
  return {(c.start.x + 3.0 * c.control1.x + 3.0 * c.control2.x + c.end.x) / 8,
          (c.start.y + 3.0 * c.control1.y + 3.0 * c.control2.y + c.end.y) / 8};
}

void ExpectNear(const tagAnnoPointF& actual, Point expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectNear(Point actual, Point expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectExactly(const tagAnnoPointF& actual, tagAnnoPointF expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
}

// Every curve's end and midpoint lies on the circle.
void ExpectOnCircle(const std::vector<CurveCall>& curves, Point centre, double radius) {
  for (const CurveCall& c : curves) {
    EXPECT_NEAR(std::hypot(c.end.x - centre.x, c.end.y - centre.y), radius, kOnEllipseTolerance);
    const Point mid = MidPoint(c);
    EXPECT_NEAR(std::hypot(mid.x - centre.x, mid.y - centre.y), radius, kOnEllipseTolerance);
  }
}

class PathBuilderSinkTest : public port::test::PortTest {
 protected:
  RecordingBuilder builder_;
  CAnnoPathBuilderSink sink_{&builder_};
};

TEST_F(PathBuilderSinkTest, FiguresBecomeSubPathsOfOneFreshPath) {
  EXPECT_EQ(sink_.BeginFigure({0, 0}), 0u);
  EXPECT_EQ(sink_.AddLine({10, 0}), 0u);
  EXPECT_EQ(sink_.AddQuadraticBezier({10, 10}, {0, 10}), 0u);
  EXPECT_EQ(sink_.AddBezier({-1, 8}, {-1, 2}, {0, 0}), 0u);
  EXPECT_EQ(sink_.Close(), 0u);
  EXPECT_EQ(sink_.BeginFigure({20, 20}), 0u);
  EXPECT_EQ(sink_.AddLine({30, 20}), 0u);
  EXPECT_EQ(builder_.text,
            "BeginPath MoveTo(0,0) LineTo(10,0) QuadCurveTo(10,10 0,10) "
            "CurveTo(-1,8 -1,2 0,0) ClosePath MoveTo(20,20) LineTo(30,20)");
  ExpectExactly(sink_.CurrentPoint(), {30, 20});
}

TEST_F(PathBuilderSinkTest, SegmentAfterCloseStartsANewSubPathAtTheFigureStart) {
  sink_.BeginFigure({1, 1});
  sink_.AddLine({5, 1});
  sink_.AddLine({5, 4});
  sink_.Close();
  ExpectExactly(sink_.CurrentPoint(), {1, 1});
  sink_.AddLine({1, 9});
  EXPECT_EQ(builder_.text,
            "BeginPath MoveTo(1,1) LineTo(5,1) LineTo(5,4) ClosePath MoveTo(1,1) LineTo(1,9)");
}

TEST_F(PathBuilderSinkTest, ArcAfterCloseStartsAtTheFigureStart) {
  sink_.BeginFigure({0, 0});
  sink_.AddLine({10, 0});
  sink_.Close();
  // From the figure's start (0, 0) to (0, 0): nothing to draw. From the last end (10, 0) it would
  // have been a half circle.
  EXPECT_EQ(sink_.AddArc({0, 0}, 0, 1, 5, 5, 0), 0u);
  EXPECT_EQ(builder_.text, "BeginPath MoveTo(0,0) LineTo(10,0) ClosePath");
}

TEST_F(PathBuilderSinkTest, SegmentsBeforeAnyFigureAreRefused) {
  EXPECT_EQ(sink_.AddLine({1, 1}), 1u);
  EXPECT_EQ(sink_.AddQuadraticBezier({1, 1}, {2, 2}), 1u);
  EXPECT_EQ(sink_.AddBezier({1, 1}, {2, 2}, {3, 3}), 1u);
  EXPECT_EQ(sink_.AddArc({10, 0}, 0, 1, 5, 5, 0), 1u);
  EXPECT_EQ(sink_.Close(), 1u);
  EXPECT_EQ(builder_.text, "");
  EXPECT_TRUE(logs().contains("before any figure began"));
}

TEST_F(PathBuilderSinkTest, ValuesThatAreNotFiniteAreRefused) {
  EXPECT_EQ(sink_.BeginFigure({kNaN, 0}), 1u);
  EXPECT_EQ(builder_.text, "");
  sink_.BeginFigure({0, 0});
  EXPECT_EQ(sink_.AddLine({kInfinity, 0}), 1u);
  EXPECT_EQ(sink_.AddQuadraticBezier({0, kNaN}, {1, 1}), 1u);
  EXPECT_EQ(sink_.AddBezier({0, 0}, {1, 1}, {-kInfinity, 1}), 1u);
  EXPECT_EQ(sink_.AddArc({10, 0}, 0, 1, kNaN, 5, 0), 1u);
  EXPECT_EQ(sink_.AddArc({10, 0}, 0, 1, 5, 5, kInfinity), 1u);
  EXPECT_EQ(builder_.text, "BeginPath MoveTo(0,0)");
  ExpectExactly(sink_.CurrentPoint(), {0, 0});
}

TEST_F(PathBuilderSinkTest, ValueCommandsDrawNothing) {
  sink_.BeginFigure({0, 0});
  EXPECT_EQ(sink_.AddScalar12(3), 0u);
  EXPECT_EQ(sink_.AddScalar14(4), 0u);
  EXPECT_EQ(builder_.text, "BeginPath MoveTo(0,0)");
}

TEST_F(PathBuilderSinkTest, WithoutTargetEveryFigureCommandIsRefused) {
  CAnnoPathBuilderSink sink(nullptr);
  EXPECT_EQ(sink.BeginFigure({0, 0}), 1u);
  EXPECT_EQ(sink.AddLine({1, 0}), 1u);
  EXPECT_EQ(sink.AddQuadraticBezier({1, 1}, {2, 2}), 1u);
  EXPECT_EQ(sink.AddBezier({1, 1}, {2, 2}, {3, 3}), 1u);
  EXPECT_EQ(sink.AddArc({10, 0}, 0, 1, 5, 5, 0), 1u);
  EXPECT_EQ(sink.Close(), 1u);
  EXPECT_TRUE(logs().contains("no drawing target"));
}

// ---- Arcs ---------------------------------------------------------------------------------------

TEST_F(PathBuilderSinkTest, HalfCircleIsTwoCurvesThroughTheTopPoint) {
  sink_.BeginFigure({0, 0});
  EXPECT_EQ(sink_.AddArc({10, 0}, 0, 1, 5, 5, 0), 0u);
  ASSERT_EQ(builder_.curves.size(), 2u) << builder_.text;
  const CurveCall& first = builder_.curves[0];
  const CurveCall& second = builder_.curves[1];

  ExpectExactly(first.end, {5, -5});
  ExpectExactly(second.end, {10, 0});
  ExpectExactly(sink_.CurrentPoint(), {10, 0});
  ExpectNear(first.control1, {0, -kQuarterControl}, kControlTolerance);
  ExpectNear(first.control2, {5 - kQuarterControl, -5}, kControlTolerance);
  ExpectNear(second.control1, {5 + kQuarterControl, -5}, kControlTolerance);
  ExpectNear(second.control2, {10, -kQuarterControl}, kControlTolerance);
  ExpectNear(MidPoint(first), {5 - 5 * kHalfSqrt2, -5 * kHalfSqrt2}, kOnEllipseTolerance);
  ExpectNear(MidPoint(second), {5 + 5 * kHalfSqrt2, -5 * kHalfSqrt2}, kOnEllipseTolerance);
}

TEST_F(PathBuilderSinkTest, SweepFlagChoosesTheOtherHalf) {
  sink_.BeginFigure({0, 0});
  sink_.AddArc({10, 0}, 0, 0, 5, 5, 0);
  ASSERT_EQ(builder_.curves.size(), 2u);
  ExpectExactly(builder_.curves[0].end, {5, 5});
  ExpectExactly(builder_.curves[1].end, {10, 0});
}

TEST_F(PathBuilderSinkTest, LargeArcFlagChoosesTheLongWayRound) {
  // Radius 5 from (0, 0) to (5, -5): a quarter turn about (5, 0), or three quarters about (0, -5).
  sink_.BeginFigure({0, 0});
  sink_.AddArc({5, -5}, 0, 1, 5, 5, 0);
  ASSERT_EQ(builder_.curves.size(), 1u);
  ExpectExactly(builder_.curves[0].end, {5, -5});
  ExpectOnCircle(builder_.curves, {5, 0}, 5);

  RecordingBuilder long_way;
  CAnnoPathBuilderSink sink(&long_way);
  sink.BeginFigure({0, 0});
  sink.AddArc({5, -5}, 1, 1, 5, 5, 0);
  ASSERT_EQ(long_way.curves.size(), 3u);
  ExpectExactly(long_way.curves[2].end, {5, -5});
  ExpectOnCircle(long_way.curves, {0, -5}, 5);
}

TEST_F(PathBuilderSinkTest, RotatedEllipseTurnsItsAxes) {
  // x radius 10 along the y axis: from (0, 0) to (0, 20), half way round through (5, 10).
  sink_.BeginFigure({0, 0});
  sink_.AddArc({0, 20}, 0, 1, 10, 5, 90);
  ASSERT_EQ(builder_.curves.size(), 2u);
  ExpectNear(builder_.curves[0].end, {5, 10}, kOnEllipseTolerance);
  ExpectExactly(builder_.curves[1].end, {0, 20});
}

TEST_F(PathBuilderSinkTest, RadiiTooSmallAreScaledUntilTheyJustSpanTheChord) {
  // Radii 1 and 2 across a chord of 10 grow fivefold: half an ellipse through (5, -10).
  sink_.BeginFigure({0, 0});
  sink_.AddArc({10, 0}, 0, 1, 1, 2, 0);
  ASSERT_EQ(builder_.curves.size(), 2u);
  ExpectNear(builder_.curves[0].end, {5, -10}, kOnEllipseTolerance);
  ExpectNear(builder_.curves[0].control1, {0, -2 * kQuarterControl}, kControlTolerance);
  ExpectExactly(builder_.curves[1].end, {10, 0});
}

TEST_F(PathBuilderSinkTest, RadiiSpanningTheChordToWithinFloatPrecisionAreCentredOnIt) {
  // One float step above 5 over a chord of 10: solved exactly, the centre would sit 2e-3 off the
  // chord, far more than the rounding that put the radius there.
  const float radius = std::nextafter(5.0f, 6.0f);
  sink_.BeginFigure({0, 0});
  sink_.AddArc({10, 0}, 0, 1, radius, radius, 0);
  ASSERT_EQ(builder_.curves.size(), 2u);
  ExpectNear(builder_.curves[0].end, {5, -5}, kOnEllipseTolerance);
  ExpectOnCircle(builder_.curves, {5, 0}, 5);
}

TEST_F(PathBuilderSinkTest, NegativeRadiiDrawAsTheirAbsoluteValues) {
  sink_.BeginFigure({0, 0});
  sink_.AddArc({10, 0}, 0, 1, 5, 5, 0);

  RecordingBuilder negative;
  CAnnoPathBuilderSink sink(&negative);
  sink.BeginFigure({0, 0});
  EXPECT_EQ(sink.AddArc({10, 0}, 0, 1, -5, -5, 0), 0u);
  EXPECT_EQ(negative.text, builder_.text);
  EXPECT_EQ(negative.curves.size(), 2u);
}

TEST_F(PathBuilderSinkTest, ZeroRadiusIsAStraightLine) {
  for (const auto& [rx, ry] : std::vector<std::pair<float, float>>{{0, 5}, {5, 0}, {0, 0}}) {
    RecordingBuilder builder;
    CAnnoPathBuilderSink sink(&builder);
    sink.BeginFigure({0, 0});
    EXPECT_EQ(sink.AddArc({10, 3}, 0, 1, rx, ry, 0), 0u);
    EXPECT_EQ(builder.text, "BeginPath MoveTo(0,0) LineTo(10,3)") << rx << " " << ry;
    ExpectExactly(sink.CurrentPoint(), {10, 3});
  }
}

TEST_F(PathBuilderSinkTest, ArcToItsOwnStartDrawsNothing) {
  sink_.BeginFigure({3, 4});
  EXPECT_EQ(sink_.AddArc({3, 4}, 1, 1, 5, 5, 0), 0u);
  EXPECT_EQ(builder_.text, "BeginPath MoveTo(3,4)");
}

TEST_F(PathBuilderSinkTest, ArcBeyondAFloatsRangeIsRefused) {
  // Radius 3e38 from (0, 0) to (3e38, 3e38): the short way stays inside the square they span, the
  // long way round the centre (3e38, 0) passes (6e38, 0), beyond a float.
  const tagAnnoPointF far_corner = {3e38f, 3e38f};
  const tagAnnoArc short_way = {{0, 0}, far_corner, 3e38f, 3e38f, 0, false, true};
  const tagAnnoArc long_way = {{0, 0}, far_corner, 3e38f, 3e38f, 0, true, true};
  EXPECT_TRUE(ConvertArcToBeziers(short_way).has_value());
  EXPECT_FALSE(ConvertArcToBeziers(long_way).has_value());

  sink_.BeginFigure({0, 0});
  EXPECT_EQ(sink_.AddArc(far_corner, 1, 1, 3e38f, 3e38f, 0), 1u);
  EXPECT_EQ(builder_.text, "BeginPath MoveTo(0,0)");
  ExpectExactly(sink_.CurrentPoint(), {0, 0});
  EXPECT_TRUE(logs().contains("beyond a float's range"));
}

TEST_F(PathBuilderSinkTest, FullishTurnStaysWithinFourSegments) {
  // Nearly a whole circle: the long way between two points a hair apart.
  const tagAnnoArc arc = {{0, 0}, {0, 1e-4f}, 5, 5, 0, true, false};
  const std::optional<tagAnnoArcOutline> outline = ConvertArcToBeziers(arc);
  ASSERT_TRUE(outline.has_value());
  EXPECT_EQ(outline->form, AnnoArcForm::kCurves);
  EXPECT_EQ(outline->segment_count, kMaxArcSegments);
  ExpectExactly(outline->segments[kMaxArcSegments - 1].end, {0, 1e-4f});
}

}  // namespace
