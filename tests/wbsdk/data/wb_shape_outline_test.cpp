// Shape outlines: the table of every shape type, the unit-square mapping, the outline walks and
// the outline parts of a shape's point and segment tests.
#include "wbsdk/src/data/wb_shape_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace wbsdk::data {
namespace {

constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

// Subpaths of a template flattened into polylines (curves sampled finely), with whether each
// returns to its first point; the reference the walks are checked against.
struct Flattened {
  std::vector<std::vector<WBPoint>> lines;
  std::vector<bool> closed;
};

WBPoint CubicAt(const WBPoint* q, float t) {
  const float u = 1 - t;
  return {
      u * u * u * q[0].x + 3 * u * u * t * q[1].x + 3 * u * t * t * q[2].x + t * t * t * q[3].x,
      u * u * u * q[0].y + 3 * u * u * t * q[1].y + 3 * u * t * t * q[2].y + t * t * t * q[3].y};
}

Flattened Flatten(const ShapeOutlineTemplate& path) {
  Flattened out;
  size_t i = 0;
  WBPoint first;
  for (const char* v = path.verbs; *v != '\0'; ++v) {
    const float* n = path.numbers;
    if (*v == 'M') {
      first = {n[i], n[i + 1]};
      out.lines.push_back({first});
      i += 2;
    } else if (*v == 'L') {
      out.lines.back().push_back({n[i], n[i + 1]});
      i += 2;
    } else if (*v == 'C') {
      const WBPoint q[4] = {
          out.lines.back().back(), {n[i], n[i + 1]}, {n[i + 2], n[i + 3]}, {n[i + 4], n[i + 5]}};
      for (int k = 1; k <= 64; ++k) out.lines.back().push_back(CubicAt(q, k / 64.0f));
      out.lines.back().back() = q[3];
      i += 6;
    }
  }
  for (const auto& line : out.lines) {
    out.closed.push_back(line.size() > 1 && line.front().x == line.back().x &&
                         line.front().y == line.back().y);
  }
  return out;
}

// Even-odd rule over the closed subpaths, by a horizontal ray to the right.
bool EvenOddInside(const Flattened& f, WBPoint p) {
  bool inside = false;
  for (size_t s = 0; s < f.lines.size(); ++s) {
    if (!f.closed[s]) continue;
    const auto& line = f.lines[s];
    for (size_t k = 1; k < line.size(); ++k) {
      const WBPoint a = line[k - 1], b = line[k];
      if ((a.y > p.y) != (b.y > p.y)) {
        const double x = a.x + (static_cast<double>(p.y) - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) inside = !inside;
      }
    }
  }
  return inside;
}

double DistanceToStrokes(const Flattened& f, WBPoint p) {
  double best = 1e30;
  for (const auto& line : f.lines) {
    for (size_t k = 1; k < line.size(); ++k) {
      const double ax = line[k - 1].x, ay = line[k - 1].y, bx = line[k].x, by = line[k].y;
      const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
      double t = len > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - (ax + t * dx), p.y - (ay + t * dy)));
    }
  }
  return best;
}

size_t ConsumedNumbers(const char* verbs) {
  size_t count = 0;
  for (; *verbs != '\0'; ++verbs) {
    if (*verbs == 'M' || *verbs == 'L') count += 2;
    if (*verbs == 'C') count += 6;
    if (*verbs == 'A') count += 7;
  }
  return count;
}

// Subpaths drawn as open strokes (inner edges, limbs, inner lines); every other subpath closes,
// the multiple documents' back page too (it returns over its own points to where it began).
const std::map<uint32_t, size_t> kOpenStrokes = {{20, 3},   {1011, 2}, {1013, 2}, {1014, 2},
                                                 {1018, 2}, {2000, 6}, {2002, 1}};

TEST(ShapeOutlineTable, EveryTemplateIsWellFormedAndHoldsItsInsidePoint) {
  size_t count = 0;
  const ShapeOutlineEntry* table = ShapeOutlineTable(&count);
  ASSERT_EQ(count, 55u);
  size_t templates = 0;
  for (size_t r = 0; r < count; ++r) {
    const ShapeOutlineEntry& row = table[r];
    SCOPED_TRACE("shape type " + std::to_string(row.shape_type));
    if (row.kind != ShapeOutlineKind::kTemplate) continue;
    ++templates;
    const ShapeOutlineTemplate& path = row.path;
    ASSERT_EQ(path.verbs[0], 'M');
    EXPECT_EQ(ConsumedNumbers(path.verbs), path.number_count);
    EXPECT_LE(path.number_count, 2 * kMaxOutlinePoints);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (size_t i = 0; i < path.number_count; ++i) {
      lo[i % 2] = std::min(lo[i % 2], path.numbers[i]);
      hi[i % 2] = std::max(hi[i % 2], path.numbers[i]);
    }
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(lo[1], 0);
    EXPECT_EQ(hi[0], 1);
    EXPECT_EQ(hi[1], 1);

    const Flattened f = Flatten(path);
    const auto open = kOpenStrokes.find(row.shape_type);
    const size_t expected_open = open == kOpenStrokes.end() ? 0 : open->second;
    EXPECT_EQ(static_cast<size_t>(std::count(f.closed.begin(), f.closed.end(), false)),
              expected_open);
    EXPECT_TRUE(EvenOddInside(f, path.inside));
    EXPECT_EQ(WalkShapeOutline(path, path.inside, path.inside, 0.001f), 0);
  }
  EXPECT_EQ(templates, 45u);
}

TEST(ShapeOutlineTable, TypesWithoutATemplate) {
  struct Case {
    uint32_t type;
    ShapeOutlineKind kind;
  };
  const Case cases[] = {{1, ShapeOutlineKind::kPolygon},    {3, ShapeOutlineKind::kEllipse},
                        {4, ShapeOutlineKind::kPolygon},    {5, ShapeOutlineKind::kBoxEdge},
                        {6, ShapeOutlineKind::kBoxEdge},    {10, ShapeOutlineKind::kBoxEdge},
                        {11, ShapeOutlineKind::kPolygon},   {1002, ShapeOutlineKind::kPolygon},
                        {1017, ShapeOutlineKind::kPolygon}, {1009, ShapeOutlineKind::kNone},
                        {42, ShapeOutlineKind::kNone},      {0, ShapeOutlineKind::kNone}};
  const WBPoint corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (const Case& c : cases) {
    ShapeOutline outline;
    BuildShapeOutline(c.type, corners, kIdentity, kIdentity, outline);
    EXPECT_EQ(outline.kind, c.kind) << "type " << c.type;
  }
  EXPECT_EQ(FindShapeOutline(1009), nullptr);
  ShapeOutline none;
  BuildShapeOutline(1009, corners, kIdentity, kIdentity, none);
  EXPECT_FALSE(ShapeOutlineHitPoint(none, {5, 5}, 100));
  EXPECT_FALSE(ShapeOutlineHitSegment(none, {5, 5}, {6, 6}, true, 100));
}

// The four corners of a w × h box centred on the origin under a transform.
std::array<WBPoint, 4> Corners(float w, float h, const float m[6]) {
  return {ApplyTransform(m, {-w / 2, -h / 2}), ApplyTransform(m, {w / 2, -h / 2}),
          ApplyTransform(m, {w / 2, h / 2}), ApplyTransform(m, {-w / 2, h / 2})};
}

// A shape's outline built as the shape object builds it: the corners of a w × h box centred on
// its origin under the world transform, the unit-square transform, the outline.
struct Shape {
  ShapeOutline outline;
  float unit[6];
  std::array<WBPoint, 4> corners;
  Shape(uint32_t type, float w, float h, const float world[6] = kIdentity)
      : corners(Corners(w, h, world)) {
    ComputeUnitSquareTransform(corners.data(), unit);
    BuildShapeOutline(type, corners.data(), unit, world, outline);
  }
};

// The parity walk agrees with the even-odd rule for every template, on an upright and a turned
// box, at every grid point not within 1.5 of a stroke.
class ShapeOutlineWalkOnABox : public ::testing::TestWithParam<float> {};

TEST_P(ShapeOutlineWalkOnABox, AgreesWithTheEvenOddRuleOverEveryTemplate) {
  const float turn = GetParam();
  const float world[6] = {
      std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 300, 200};
  size_t count = 0;
  const ShapeOutlineEntry* table = ShapeOutlineTable(&count);
  for (size_t r = 0; r < count; ++r) {
    if (table[r].kind != ShapeOutlineKind::kTemplate) continue;
    SCOPED_TRACE("shape type " + std::to_string(table[r].shape_type));
    const Shape shape(table[r].shape_type, 200, 120, world);
    const ShapeOutline& outline = shape.outline;
    const float* unit = shape.unit;
    const Flattened f = Flatten(outline.path);
    std::vector<WBPoint> probes;
    for (int gy = -2; gy <= 22; ++gy) {
      for (int gx = -2; gx <= 22; ++gx)
        probes.push_back({gx / 20.0f + 0.013f, gy / 20.0f + 0.007f});
    }
    // Along the inside point's own row and column the walk's segment runs through the vertices
    // that share the inside point's height or width.
    const WBPoint inside = table[r].path.inside;
    for (int g = -2; g <= 22; ++g) {
      probes.push_back({g / 20.0f + 0.013f, inside.y});
      probes.push_back({inside.x, g / 20.0f + 0.007f});
    }
    int mismatches = 0;
    for (const WBPoint unit_point : probes) {
      const WBPoint p = ApplyTransform(unit, unit_point);
      if (DistanceToStrokes(f, p) < 1.5) continue;
      const bool walk = WalkShapeOutline(outline.path, outline.path.inside, p, 0.5f) == 0;
      if (walk != EvenOddInside(f, p) && ++mismatches <= 3) {
        ADD_FAILURE() << "at unit (" << unit_point.x << ", " << unit_point.y << ")";
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Upright (page-aligned walks meet vertices exactly) and turned by 30 degrees.
INSTANTIATE_TEST_SUITE_P(Turns, ShapeOutlineWalkOnABox, ::testing::Values(0.0f, 0.5235988f));

TEST(ShapeOutlineTransform, SendsTheUnitSquareOntoTheCorners) {
  // A 10 × 10 box turned by a quarter.
  const float quarter[6] = {0, 1, -1, 0, 0, 0};
  const auto turned = Corners(10, 10, quarter);
  float unit[6];
  ComputeUnitSquareTransform(turned.data(), unit);
  const WBPoint x_end = ApplyTransform(unit, {1, 0}), y_end = ApplyTransform(unit, {0, 1});
  EXPECT_NEAR(x_end.x, 5, 1e-5f);
  EXPECT_NEAR(x_end.y, 5, 1e-5f);
  EXPECT_NEAR(y_end.x, -5, 1e-5f);
  EXPECT_NEAR(y_end.y, -5, 1e-5f);

  // Mirrored and sheared boxes keep every corner.
  const float mirrored[6] = {-2, 0, 0, 1, 40, 50};
  const float sheared[6] = {1, 0, 0.5f, 1, 0, 0};
  for (const float* m : {mirrored, sheared, quarter}) {
    const auto c = Corners(20, 10, m);
    ComputeUnitSquareTransform(c.data(), unit);
    const WBPoint unit_corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      const WBPoint q = ApplyTransform(unit, unit_corners[k]);
      EXPECT_NEAR(q.x, c[k].x, 1e-4f) << "corner " << k;
      EXPECT_NEAR(q.y, c[k].y, 1e-4f) << "corner " << k;
    }
  }
}

TEST(ShapeOutlineTransform, ArrowTipFollowsTheTurn) {
  const float quarter[6] = {0, 1, -1, 0, 0, 0};
  const Shape shape(12, 10, 10, quarter);
  const ShapeOutline& arrow = shape.outline;
  float lowest = -1e9f;
  for (size_t i = 1; i < arrow.path.number_count; i += 2)
    lowest = std::max(lowest, arrow.path.numbers[i]);
  EXPECT_NEAR(lowest, 5, 1e-4f);  // the tip points down the page
  EXPECT_TRUE(ShapeOutlineHitPoint(arrow, {0, 4.5f}, 0.5f));
  EXPECT_FALSE(ShapeOutlineHitPoint(arrow, {4.5f, 4.5f}, 0.5f));
}

TEST(ShapeOutlineTransform, EllipseAngleFromTheWorldTransform) {
  const float none[6] = {0, 0, 0, 0, 3, 4};
  const float quarter[6] = {0, 1, -1, 0, 0, 0};
  const float back[6] = {0, -2, 2, 0, 0, 0};
  EXPECT_EQ(ShapeEllipseAngle(none), 0);
  EXPECT_NEAR(ShapeEllipseAngle(quarter), M_PI / 2, 1e-6);
  EXPECT_NEAR(ShapeEllipseAngle(back), -M_PI / 2, 1e-6);
  EXPECT_EQ(ShapeEllipseAngle(kIdentity), 0);
}

TEST(ShapeOutlineTransform, TransformOutlinePointsLeavesArcParameters) {
  float numbers[] = {1, 1, 2, 2, 5, 6, 7, 3, 3};
  const float twice[6] = {2, 0, 0, 2, 10, 0};
  TransformOutlinePoints("MA", numbers, 9, twice);
  const float expected[] = {12, 2, 14, 4, 5, 6, 7, 16, 6};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(numbers[i], expected[i]) << i;
}

TEST(ShapeOutlineHit, CubeRightFaceHitsThoughItsInnerEdgeIsCrossed) {
  Shape cube(20, 100, 100);
  EXPECT_TRUE(ShapeOutlineHitPoint(cube.outline, {37.5f, 0}, 1));   // right face
  EXPECT_TRUE(ShapeOutlineHitPoint(cube.outline, {-10, 10}, 1));    // front face
  EXPECT_TRUE(ShapeOutlineHitPoint(cube.outline, {0, -37.5f}, 1));  // top face
  EXPECT_FALSE(ShapeOutlineHitPoint(cube.outline, {-45, -45}, 1));  // the cut corner
  EXPECT_TRUE(ShapeOutlineHitPoint(cube.outline, {25, 10}, 1));     // on the inner edge
}

// The predefined process's two inner strokes run top to bottom at a fifth of the width from each
// side, where the auto shape draws its bars.
TEST(ShapeOutlineHit, PredefinedProcessStrokesLieAtAFifthFromEachSide) {
  Shape process(1011, 100, 100);  // the box runs from -50 to 50
  for (const float x : {-30.0f, 30.0f}) {
    for (const float y : {-45.0f, 0.0f, 45.0f}) {
      EXPECT_EQ(WalkShapeOutlineStroke(process.outline.path, {x, y}, 1), 0) << x << ", " << y;
    }
  }
  for (const float x : {-40.0f, -20.0f, 20.0f, 40.0f}) {
    EXPECT_EQ(WalkShapeOutlineStroke(process.outline.path, {x, 0}, 1), -1) << x;
  }
}

// A click in line with the inside point and a vertex: the outline passes through the vertex
// once (the heart's notch, the multiplication sign's side notches), so the click stays outside.
TEST(ShapeOutlineHit, ClickInLineWithTheInsidePointAndAVertex) {
  Shape times(3002, 100, 100), heart(9, 100, 100);
  EXPECT_FALSE(ShapeOutlineHitPoint(times.outline, {-40, 0}, 1));
  EXPECT_FALSE(ShapeOutlineHitPoint(times.outline, {-40, 1}, 1));
  EXPECT_FALSE(ShapeOutlineHitPoint(times.outline, {0, 40}, 1));
  EXPECT_TRUE(ShapeOutlineHitPoint(times.outline, {-30, -30}, 1));
  EXPECT_FALSE(ShapeOutlineHitPoint(heart.outline, {0, -45}, 1));
  EXPECT_TRUE(ShapeOutlineHitPoint(heart.outline, {0, 30}, 1));
  // The walk touches the hexagon's left vertex (0, 0.5) from the inside: still inside.
  Shape hexagon(16, 100, 100);
  EXPECT_TRUE(ShapeOutlineHitPoint(hexagon.outline, {-30, 0}, 1));
}

TEST(ShapeOutlineHit, EqualsSignMissesBetweenItsBars) {
  Shape equals(3004, 100, 100);
  EXPECT_FALSE(ShapeOutlineHitPoint(equals.outline, {0, 0}, 1));
  EXPECT_TRUE(ShapeOutlineHitPoint(equals.outline, {0, -35}, 1));
  EXPECT_TRUE(ShapeOutlineHitPoint(equals.outline, {20, 35}, 1));
  EXPECT_FALSE(ShapeOutlineHitPoint(equals.outline, {0, 70}, 1));
}

TEST(ShapeOutlineHit, TolerancesFromTheLineWidth) {
  EXPECT_EQ(ShapePointTolerance(2, 7u), 8);
  EXPECT_EQ(ShapeSegmentTolerance(7u), 6);
  EXPECT_EQ(ShapePointTolerance(2, std::nullopt), 2);
  EXPECT_EQ(ShapeSegmentTolerance(std::nullopt), 0);
  EXPECT_EQ(ShapePointTolerance(0, 0u), 3);
}

TEST(ShapeOutlineHit, EllipseBandUsesTheWholeTolerance) {
  Shape ellipse(3, 100, 40);
  const float t = ShapePointTolerance(1.5f, std::nullopt);
  EXPECT_FALSE(ShapeOutlineHitPoint(ellipse.outline, {51.2f, 0}, t));
  EXPECT_TRUE(ShapeOutlineHitPoint(ellipse.outline, {50.8f, 0}, t));
  EXPECT_TRUE(ShapeOutlineHitPoint(ellipse.outline, {0, 0}, t));
  // Turned by a quarter: the long axis runs down the page.
  const float quarter[6] = {0, 1, -1, 0, 0, 0};
  Shape turned(3, 100, 40, quarter);
  EXPECT_TRUE(ShapeOutlineHitPoint(turned.outline, {0, 45}, t));
  EXPECT_FALSE(ShapeOutlineHitPoint(turned.outline, {45, 0}, t));
}

TEST(ShapeOutlineHit, RoundedCornerHitsThroughItsCurve) {
  Shape rounded(2, 90, 60);
  const float t = ShapePointTolerance(0, 0u);
  ASSERT_EQ(t, 3);
  const WBPoint p = {-43.52f, -28.52f};
  // The corner curve runs from (-45, -20.0) to (-35.0, -30): p lies 1.994 outside it.
  const float* n = rounded.outline.path.numbers;
  CubicBezierCurve corner;
  InitCubicBezierCurve(corner, n);
  EXPECT_NEAR(std::sqrt(CubicBezierSquaredDistance(corner, &p, nullptr)), 1.994f, 0.01f);
  EXPECT_EQ(PointNearLineSegment(n[6], n[7], n[8], n[9], p, t), -1);      // top edge
  EXPECT_EQ(PointNearLineSegment(n[30], n[31], n[32], n[33], p, t), -1);  // left edge
  EXPECT_TRUE(ShapeOutlineHitPoint(rounded.outline, p, t));
  EXPECT_FALSE(ShapeOutlineHitPoint(rounded.outline, {-44.5f, -29.5f}, t));
}

TEST(ShapeOutlineHit, SegmentEndsAgainstFilledAndEmptyFigures) {
  Shape rectangle(1, 100, 60);
  const WBPoint in0 = {-10, 0}, in1 = {10, 5}, out0 = {-80, 0}, out1 = {80, 0};
  EXPECT_FALSE(ShapeOutlineHitSegment(rectangle.outline, in0, in1, false, 0));
  EXPECT_TRUE(ShapeOutlineHitSegment(rectangle.outline, in0, in1, true, 0));
  EXPECT_FALSE(ShapeOutlineHitSegment(rectangle.outline, out0, out1, true, 0));
  EXPECT_TRUE(ShapeOutlineHitSegment(rectangle.outline, in0, out1, false, 0));

  Shape ellipse(3, 100, 60);
  EXPECT_FALSE(ShapeOutlineHitSegment(ellipse.outline, in0, in1, false, 0));
  EXPECT_TRUE(ShapeOutlineHitSegment(ellipse.outline, in0, in1, true, 0));
  EXPECT_TRUE(ShapeOutlineHitSegment(ellipse.outline, in0, out1, false, 0));

  Shape heart(9, 100, 60);
  EXPECT_FALSE(ShapeOutlineHitSegment(heart.outline, in0, in1, false, 2));
  EXPECT_TRUE(ShapeOutlineHitSegment(heart.outline, in0, in1, true, 2));
  EXPECT_FALSE(ShapeOutlineHitSegment(heart.outline, out0, out1, true, 2));
}

TEST(ShapeOutlineHit, StampsAreHitOnTheirEdgeOnly) {
  Shape stamp(5, 100, 60);
  EXPECT_FALSE(ShapeOutlineHitPoint(stamp.outline, {0, 0}, 3));
  EXPECT_TRUE(ShapeOutlineHitPoint(stamp.outline, {48, 0}, 3));
  EXPECT_TRUE(ShapeOutlineHitSegment(stamp.outline, {0, 0}, {200, 0}, false, 0));
  EXPECT_FALSE(ShapeOutlineHitSegment(stamp.outline, {-200, 0}, {200, 0}, true, 0));
}

TEST(ShapeOutlineHit, BarrelAndHardDiskAreTransposed) {
  Shape barrel(1002, 100, 100), disk(1017, 100, 100);
  // The barrel's top middle bulges to the box edge, its top corners are cut; the disk's too on
  // its sides.
  EXPECT_TRUE(ShapeOutlineHitPoint(barrel.outline, {0, -49}, 0.5f));
  EXPECT_FALSE(ShapeOutlineHitPoint(barrel.outline, {-49, -49}, 0.5f));
  EXPECT_TRUE(ShapeOutlineHitPoint(disk.outline, {-49, 0}, 0.5f));
  EXPECT_FALSE(ShapeOutlineHitPoint(disk.outline, {-49, -49}, 0.5f));
}

TEST(ShapeOutlineHit, SegmentTestOfAnUnmappedTemplateMatchesTheBuiltOutline) {
  const float world[6] = {0.8f, 0.6f, -0.6f, 0.8f, 50, 20};
  const Shape shape(13, 120, 80, world);
  const ShapeOutline& cloud = shape.outline;
  const float* unit = shape.unit;
  const ShapeOutlineEntry* row = FindShapeOutline(13);
  ASSERT_NE(row, nullptr);
  const WBPoint centre = ApplyTransform(world, {0, 0}), far = ApplyTransform(world, {200, 0});
  const WBPoint near_centre = ApplyTransform(world, {5, 5});
  for (bool filled : {false, true}) {
    EXPECT_EQ(TestShapeOutlineSegment(row->path, unit, centre, near_centre, filled, 1),
              ShapeOutlineHitSegment(cloud, centre, near_centre, filled, 1));
    EXPECT_EQ(TestShapeOutlineSegment(row->path, unit, centre, far, filled, 1), filled);
  }
  EXPECT_TRUE(TestShapeOutlineSegment(row->path, unit, centre, near_centre, true, 1));
}

TEST(ShapeOutlineWalk, AnOutlineThatDoesNotStartWithMIsNeverHit) {
  const float numbers[] = {0, 0, 10, 0, 10, 10, 0, 0};
  const ShapeOutlineTemplate path = {"LLLZ", numbers, 8, {5, 2}};
  EXPECT_EQ(WalkShapeOutline(path, path.inside, {5, 2}, 1), -1);
  EXPECT_EQ(WalkShapeOutlineStroke(path, {5, 0}, 1), -1);
  const ShapeOutlineTemplate triangle = {"MLLLZ", numbers, 8, {6, 2}};
  EXPECT_EQ(WalkShapeOutline(triangle, triangle.inside, {7, 3}, 0.1f), 0);
  EXPECT_EQ(WalkShapeOutline(triangle, triangle.inside, {3, 7}, 0.1f), -1);
  EXPECT_EQ(WalkShapeOutlineStroke(triangle, {7, 3}, 0.1f), -1);
  EXPECT_EQ(WalkShapeOutlineStroke(triangle, {5, 0.05f}, 0.1f), 0);
}

}  // namespace
}  // namespace wbsdk::data
