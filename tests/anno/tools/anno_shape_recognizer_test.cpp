// Tests of the shape recogniser on strokes drawn as a hand draws them (wobble, unequal speed,
// overshoot past the start of closed shapes): what each kind of stroke is recognised as, the
// snapping and squaring-up of the results, the strokes that lie on one line, large coordinates,
// and the simplification and closed-loop steps called on their own.
#include "anno/tools/anno_shape_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "tests/anno/tools/anno_hand_stroke.h"

namespace {

using anno_test::HandStroke;
using anno_test::PointF;

constexpr double kPi = std::numbers::pi;

double Degrees(double radians) { return radians * 180 / kPi; }

// The angle at b between the sides to a and to c, in degrees.
double CornerDegrees(tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint c) {
  const double ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
  return Degrees(std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))));
}

double SideLength(tagAnnoPoint a, tagAnnoPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// What a stroke should come out as, checked beyond its kind.
enum class Expect {
  kSnappedHorizontal,  // a line with both ends at one y
  kSnappedVertical,    // a line with both ends at one x
  kTiltedLine,         // a line that keeps the drawn direction (within 1 degree)
  kAngle,              // end, corner, end; the corner within 3 degrees of the drawn one
  kCurve,              // the finely simplified stroke, more than 3 points
  kCircle,             // an ellipse whose box is square, its side the drawn diameter (5 %)
  kEllipse,            // an ellipse box of the drawn width and height (8 %)
  kUprightRectangle,   // 4 vertices, every side parallel to an axis
  kTiltedRectangle,    // 4 vertices, right angles, sides still at the drawn tilt (3 degrees)
  kRightTriangle,      // 3 vertices, one corner exactly 90 degrees (within truncation)
  kEquilateral,        // 3 vertices, sides equal within 2 units
};

struct StrokeCase {
  std::string name;
  std::vector<tagAnnoPoint> stroke;
  uint32_t kind;
  Expect expect;
  double size_a = 0;  // drawn angle (degrees), diameter, width
  double size_b = 0;  // drawn height
  double scale = 1;
};

constexpr PointF kCentre{400, 300};

std::vector<StrokeCase> Cases() {
  std::vector<StrokeCase> cases;
  uint64_t seed = 1;
  const auto add = [&](std::string name, auto draw, uint32_t kind, Expect expect, double a = 0,
                       double b = 0) {
    for (double scale : {1.0, 400.0}) {
      HandStroke hand(seed++, scale);
      cases.push_back({name + (scale == 1 ? "" : " x400"), draw(hand), kind, expect, a, b, scale});
    }
  };
  const auto line = [](double degrees) {
    return [degrees](HandStroke& h) { return h.Line(kCentre, degrees, 320); };
  };
  add("1 degree off horizontal", line(1), kAnnoShapeLine, Expect::kSnappedHorizontal);
  add("1 degree off horizontal, drawn leftward", line(181), kAnnoShapeLine,
      Expect::kSnappedHorizontal);
  add("89 degrees", line(89), kAnnoShapeLine, Expect::kSnappedVertical);
  add("91 degrees, drawn upward", line(-91), kAnnoShapeLine, Expect::kSnappedVertical);
  add("3 degrees", line(3), kAnnoShapeLine, Expect::kTiltedLine, 3);
  add("87 degrees", line(87), kAnnoShapeLine, Expect::kTiltedLine, 87);
  add("V of 120 degrees", [](HandStroke& h) { return h.Vee(kCentre, 120, 200); }, kAnnoShapeAngle,
      Expect::kAngle, 120);
  add("V of 160 degrees", [](HandStroke& h) { return h.Vee(kCentre, 160, 200); }, kAnnoShapeCurve,
      Expect::kCurve);
  add("circle", [](HandStroke& h) { return h.Ellipse(kCentre, 110, 110, 0, 0.08); },
      kAnnoShapeEllipse, Expect::kCircle, 220);
  add("ellipse 2:1", [](HandStroke& h) { return h.Ellipse(kCentre, 140, 70, 0, 0.08); },
      kAnnoShapeEllipse, Expect::kEllipse, 280, 140);
  add("ellipse 2:1 tilted 20 degrees",
      [](HandStroke& h) { return h.Ellipse(kCentre, 140, 70, 20, 0.08); }, kAnnoShapeEllipse,
      Expect::kEllipse, 280, 140);
  add("ellipse 2:1 tilted 70 degrees",
      [](HandStroke& h) { return h.Ellipse(kCentre, 140, 70, 70, 0.08); }, kAnnoShapeEllipse,
      Expect::kEllipse, 140, 280);
  add("rectangle tilted 10 degrees",
      [](HandStroke& h) { return h.Rectangle(kCentre, 240, 150, 10, 0.06); }, kAnnoShapePolygon,
      Expect::kUprightRectangle);
  add("rectangle tilted 40 degrees",
      [](HandStroke& h) { return h.Rectangle(kCentre, 240, 150, 40, 0.06); }, kAnnoShapePolygon,
      Expect::kTiltedRectangle, 40);
  add("triangle with an 84 degree corner",
      [](HandStroke& h) {
        return h.Polygon({{300, 400}, {300 + 250 * std::cos(84 * kPi / 180),
                                       400 - 250 * std::sin(84 * kPi / 180)},
                          {520, 400}},
                         0.06);
      },
      kAnnoShapePolygon, Expect::kRightTriangle);
  add("triangle near equilateral",
      [](HandStroke& h) { return h.Polygon({{300, 420}, {412, 222}, {530, 416}}, 0.06); },
      kAnnoShapePolygon, Expect::kEquilateral);
  return cases;
}

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

class RecognizeShapeTable : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(RecognizeShapeTable, HandDrawnStrokeBecomesItsShape) {
  const StrokeCase& c = GetParam();
  AnnoRecognizedShape shape;
  ASSERT_EQ(RecognizeShape(c.stroke, shape), 0u);
  ASSERT_EQ(shape.kind, c.kind);
  const std::vector<tagAnnoPoint>& p = shape.points;
  const double s = c.scale;
  switch (c.expect) {
    case Expect::kSnappedHorizontal:
      ASSERT_EQ(p.size(), 2u);
      EXPECT_EQ(p[0].y, p[1].y);
      EXPECT_GT(std::abs(p[1].x - p[0].x), 300 * s);
      break;
    case Expect::kSnappedVertical:
      ASSERT_EQ(p.size(), 2u);
      EXPECT_EQ(p[0].x, p[1].x);
      EXPECT_GT(std::abs(p[1].y - p[0].y), 300 * s);
      break;
    case Expect::kTiltedLine:
      ASSERT_EQ(p.size(), 2u);
      EXPECT_NEAR(Degrees(std::atan2(p[1].y - p[0].y, p[1].x - p[0].x)), c.size_a, 1.0);
      break;
    case Expect::kAngle:
      ASSERT_EQ(p.size(), 3u);
      EXPECT_NEAR(CornerDegrees(p[0], p[1], p[2]), c.size_a, 3.0);
      EXPECT_NEAR(p[1].x, kCentre.x * s, 6 * s);
      EXPECT_NEAR(p[1].y, kCentre.y * s, 6 * s);
      break;
    case Expect::kCurve:
      EXPECT_GT(p.size(), 3u);
      break;
    case Expect::kCircle:
      ASSERT_EQ(p.size(), 2u);
      EXPECT_EQ(p[1].x - p[0].x, p[1].y - p[0].y);
      EXPECT_NEAR(p[1].x - p[0].x, c.size_a * s, 0.05 * c.size_a * s);
      EXPECT_NEAR((p[0].x + p[1].x) / 2.0, kCentre.x * s, 0.05 * c.size_a * s);
      EXPECT_NEAR((p[0].y + p[1].y) / 2.0, kCentre.y * s, 0.05 * c.size_a * s);
      break;
    case Expect::kEllipse:
      ASSERT_EQ(p.size(), 2u);
      EXPECT_NEAR(p[1].x - p[0].x, c.size_a * s, 0.08 * c.size_a * s);
      EXPECT_NEAR(p[1].y - p[0].y, c.size_b * s, 0.08 * c.size_b * s);
      break;
    case Expect::kUprightRectangle:
      ASSERT_EQ(p.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        const tagAnnoPoint a = p[i], b = p[(i + 1) % 4];
        EXPECT_TRUE(std::abs(a.x - b.x) <= 1 || std::abs(a.y - b.y) <= 1)
            << "side " << i << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
      }
      break;
    case Expect::kTiltedRectangle:
      ASSERT_EQ(p.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(CornerDegrees(p[(i + 3) % 4], p[i], p[(i + 1) % 4]), 90, 0.5) << i;
        const double side = Degrees(std::atan2(p[(i + 1) % 4].y - p[i].y,
                                               p[(i + 1) % 4].x - p[i].x));
        EXPECT_NEAR(std::fmod(side + 360, 90), c.size_a, 3.0) << i;
      }
      break;
    case Expect::kRightTriangle: {
      ASSERT_EQ(p.size(), 3u);
      double nearest = 180;
      for (size_t i = 0; i < 3; ++i) {
        nearest = std::min(nearest,
                           std::abs(CornerDegrees(p[(i + 2) % 3], p[i], p[(i + 1) % 3]) - 90));
      }
      EXPECT_LT(nearest, 0.5 / s);
      break;
    }
    case Expect::kEquilateral:
      ASSERT_EQ(p.size(), 3u);
      EXPECT_NEAR(SideLength(p[0], p[1]), SideLength(p[1], p[2]), 2.0);
      EXPECT_NEAR(SideLength(p[1], p[2]), SideLength(p[2], p[0]), 2.0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Strokes, RecognizeShapeTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StrokeCase>& info) {
                           std::string name;
                           for (char ch : info.param.name) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST(RecognizeShape, EmptyStrokeIsKindNoneAndFails) {
  AnnoRecognizedShape shape{kAnnoShapeLine, {{1, 2}}};
  EXPECT_EQ(RecognizeShape({}, shape), 1u);
  EXPECT_EQ(shape.kind, kAnnoShapeNone);
  EXPECT_TRUE(shape.points.empty());
}

TEST(RecognizeShape, ClickIsADot) {
  const std::vector<tagAnnoPoint> click{{40, 50}};
  AnnoRecognizedShape shape;
  EXPECT_EQ(RecognizeShape(click, shape), 0u);
  EXPECT_EQ(shape.kind, kAnnoShapeDot);
  EXPECT_EQ(shape.points, click);
}

// A stroke that goes back and forth along one line counts as closed (its extended ends overlap
// the stroke), but its hull has no width: it is the line between its extremes, never a shape
// normalised by a zero width.
TEST(RecognizeShape, ClosedStrokeOnOneLineIsALine) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPoint> stroke;
    tagAnnoPoint from, to;
  };
  const std::vector<Case> cases{
      {"horizontal", {{0, 0}, {150, 0}, {300, 0}, {0, 0}, {300, 0}, {100, 0}}, {0, 0}, {300, 0}},
      {"vertical", {{7, 0}, {7, 400}, {7, 0}, {7, 400}, {7, 100}}, {7, 0}, {7, 400}},
      {"slanted", {{0, 0}, {300, 100}, {0, 0}, {300, 100}, {90, 30}}, {0, 0}, {300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagAnnoPoint> loop;
    ASSERT_TRUE(ExtractClosedLoop(c.stroke, loop, 0.25f));
    AnnoRecognizedShape shape;
    ASSERT_EQ(RecognizeShape(c.stroke, shape), 0u);
    EXPECT_EQ(shape.kind, kAnnoShapeLine);
    ASSERT_EQ(shape.points.size(), 2u);
    const bool forward = shape.points[0] == c.from && shape.points[1] == c.to;
    const bool backward = shape.points[0] == c.to && shape.points[1] == c.from;
    EXPECT_TRUE(forward || backward) << shape.points[0].x << "," << shape.points[0].y << " "
                                     << shape.points[1].x << "," << shape.points[1].y;
  }
}

// When only the closed part lies on one line and the rest of the stroke does not, the stroke is
// kept as drawn.
TEST(RecognizeShape, ClosedPartOnOneLineOfAWiderStrokeIsACurve) {
  const std::vector<tagAnnoPoint> stroke{{0, 0}, {300, 0}, {0, 0}, {300, 0}, {60, 0}, {60, 90}};
  AnnoRecognizedShape shape;
  ASSERT_EQ(RecognizeShape(stroke, shape), 0u);
  EXPECT_EQ(shape.kind, kAnnoShapeCurve);
  EXPECT_EQ(shape.points, stroke);
}

TEST(RecognizeShape, PolygonIsOpen) {
  HandStroke hand(99, 1);
  AnnoRecognizedShape shape;
  ASSERT_EQ(RecognizeShape(hand.Rectangle(kCentre, 200, 200, 0, 0.06), shape), 0u);
  ASSERT_EQ(shape.kind, kAnnoShapePolygon);
  ASSERT_EQ(shape.points.size(), 4u);
  EXPECT_NE(shape.points.front(), shape.points.back());
}

// Whatever the stroke, the result is one of the kinds with the points that kind has; no step
// may divide by nothing or convert a value that is not a number (the sanitizer build traps such a
// conversion). The strokes here are random scribbles, shapes blown up to the edge of the 32-bit
// range and strokes pressed against its corners.
TEST(RecognizeShape, AnyStrokeGivesAWellFormedResult) {
  uint64_t state = 2024;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  };
  constexpr double kEdge = 2147483647.0;
  std::vector<std::vector<tagAnnoPoint>> strokes;
  for (int k = 0; k < 300; ++k) {
    std::vector<tagAnnoPoint> stroke;
    const int count = 2 + static_cast<int>(next() * 60);
    const double spread = std::pow(10.0, next() * 9.3);
    for (int i = 0; i < count; ++i) {
      const double x = std::clamp((next() - 0.5) * spread, -kEdge - 1, kEdge);
      const double y = std::clamp((next() - 0.5) * spread, -kEdge - 1, kEdge);
      stroke.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
    strokes.push_back(stroke);
  }
  HandStroke hand(5, 5000000);
  strokes.push_back(hand.Ellipse({0, 0}, 400, 300, 10, 0.08));
  strokes.push_back(hand.Rectangle({0, 0}, 400, 400, 30, 0.06));
  strokes.push_back({{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX},
                     {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MIN + 10}});
  strokes.push_back({{INT32_MAX, 0}, {INT32_MAX, 5}, {INT32_MAX, 0}, {INT32_MAX, 9}});
  for (const std::vector<tagAnnoPoint>& stroke : strokes) {
    AnnoRecognizedShape shape;
    ASSERT_EQ(RecognizeShape(stroke, shape), 0u);
    switch (shape.kind) {
      case kAnnoShapeLine:
      case kAnnoShapeEllipse:
        EXPECT_EQ(shape.points.size(), 2u);
        break;
      case kAnnoShapeAngle:
        EXPECT_EQ(shape.points.size(), 3u);
        break;
      case kAnnoShapeCurve:
        EXPECT_GE(shape.points.size(), 3u);
        break;
      case kAnnoShapePolygon:
        EXPECT_GE(shape.points.size(), 3u);
        break;
      default:
        ADD_FAILURE() << "kind " << shape.kind;
    }
  }
}

TEST(SimplifyPolyline, KeepsPointsFartherThanTheToleranceFromTheChord) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPoint> in;
    float tolerance;
    std::vector<tagAnnoPoint> out;
  };
  const std::vector<Case> cases{
      {"two points stay", {{0, 0}, {5, 5}}, 100, {{0, 0}, {5, 5}}},
      {"flat bump goes", {{0, 0}, {50, 3}, {100, 0}}, 4, {{0, 0}, {100, 0}}},
      {"high bump stays", {{0, 0}, {50, 5}, {100, 0}}, 4, {{0, 0}, {50, 5}, {100, 0}}},
      // Past the chord's end the distance is to the end point.
      {"beyond the end", {{0, 0}, {130, 0}, {100, 0}}, 20, {{0, 0}, {130, 0}, {100, 0}}},
      {"closed stroke measures from its start", {{0, 0}, {10, 0}, {3, 0}, {0, 0}}, 5,
       {{0, 0}, {10, 0}, {0, 0}}},
      // Coordinates whose squares pass 32 bits: the point lies 30 units off the chord, not
      // thousands as an overflowing dot product would make it.
      {"wide stroke", {{0, 0}, {30000, 30}, {100000, 0}}, 40, {{0, 0}, {100000, 0}}},
      {"far from the origin",
       {{-2000000000, 5}, {0, 40}, {2000000000, 5}},
       30,
       {{-2000000000, 5}, {0, 40}, {2000000000, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagAnnoPoint> points = c.in;
    SimplifyPolyline(points, c.tolerance);
    EXPECT_EQ(points, c.out);
  }
}

TEST(ExtractClosedLoop, ReturnsTheClosedPartWithTheCrossing) {
  // A square drawn from (10, 0) that stops at (0, 10): both ends pushed a quarter of the length
  // (95) further meet at (0, 0).
  const std::vector<tagAnnoPoint> stroke{{10, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 10}};
  std::vector<tagAnnoPoint> loop;
  EXPECT_TRUE(ExtractClosedLoop(stroke, loop, 0.25f));
  const std::vector<tagAnnoPoint> expected{{100, 0}, {100, 100}, {0, 100}, {0, 0}};
  EXPECT_EQ(loop, expected);
  // A reach of a fiftieth (7.6) leaves the ends apart: the stroke comes back unchanged.
  EXPECT_FALSE(ExtractClosedLoop(stroke, loop, 0.02f));
  EXPECT_EQ(loop, stroke);
}

// A repeated end point has no direction of its own; the end is pushed along the direction from
// the nearest point that differs, as if the repeat were not there.
TEST(ExtractClosedLoop, RepeatedEndPointTakesTheDirectionOfTheStroke) {
  const std::vector<tagAnnoPoint> stroke{{10, 0},   {10, 0}, {100, 0}, {100, 100},
                                         {0, 100}, {0, 10}, {0, 10}};
  std::vector<tagAnnoPoint> loop;
  EXPECT_TRUE(ExtractClosedLoop(stroke, loop, 0.25f));
  const std::vector<tagAnnoPoint> expected{{10, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 10},
                                           {0, 0}};
  EXPECT_EQ(loop, expected);
}

// A hat whose two brims lie on one line: the brims pushed further out still lie apart, so the
// stroke stays open however the intersection of parallel segments reports them.
TEST(ExtractClosedLoop, EndsOnOneLineThatDoNotOverlapStayOpen) {
  const std::vector<tagAnnoPoint> hat{{0, 0}, {10, 0}, {50, 40}, {90, 0}, {100, 0}};
  std::vector<tagAnnoPoint> loop;
  EXPECT_FALSE(ExtractClosedLoop(hat, loop, 0.25f));
  EXPECT_EQ(loop, hat);
  AnnoRecognizedShape shape;
  ASSERT_EQ(RecognizeShape(hat, shape), 0u);
  EXPECT_EQ(shape.kind, kAnnoShapeAngle);
  // An end that runs back over the start closes the stroke where the overlap starts, not at the
  // far end of the pushed-out start.
  const std::vector<tagAnnoPoint> square{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 0}, {80, 0}};
  EXPECT_TRUE(ExtractClosedLoop(square, loop, 0.25f));
  const std::vector<tagAnnoPoint> closed{{100, 0}, {100, 50}, {50, 50}, {50, 0}, {50, 0}};
  EXPECT_EQ(loop, closed);
}

TEST(ExtractClosedLoop, StrokesThatCannotCloseComeBackUnchanged) {
  struct Case {
    const char* name;
    std::vector<tagAnnoPoint> stroke;
    float factor;
  };
  const std::vector<Case> cases{
      {"three points", {{0, 0}, {100, 0}, {50, 80}}, 0.25f},
      {"all in one place", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, 0.25f},
      {"open arc", {{0, 0}, {100, 20}, {200, 20}, {300, 0}}, 0.25f},
      // The loop (x = 0 to 10) is far shorter than half of the stroke.
      {"small loop on a long tail",
       {{0, 0}, {10, 0}, {10, 10}, {5, -10}, {500, -10}},
       0.0f},
      {"factor not a number", {{10, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 10}}, std::nanf("")},
      {"infinite factor",
       {{10, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 10}},
       std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagAnnoPoint> loop{{1, 1}};
    EXPECT_FALSE(ExtractClosedLoop(c.stroke, loop, c.factor));
    EXPECT_EQ(loop, c.stroke);
  }
}

}  // namespace
