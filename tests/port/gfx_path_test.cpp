// Paths on their own: the elements that building makes, the current point, bounding boxes with
// control points, appending under a transform, and refusals that leave the path as it was.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "port/gfx/path.h"
#include "tests/port/gfx_test_support.h"

namespace {

using gfx_test::GfxTest;
using port::gfx::AffineTransform;
using port::gfx::Path;
using port::gfx::Point;
using port::gfx::Rect;
using Type = Path::ElementType;

// The tests build paths through the public calls and compare elements, current points and boxes
// with exact coordinates; nothing is drawn. Element kinds are compared as a whole list through
// types_of, and points are then read by index. The tests share no paths, only the fixture, whose
// captured log shows that refusals are reported.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Type> types_of(const Path& path) {
  std::vector<Type> types;
  for (const Path::Element& element : path.elements()) types.push_back(element.type);
  return types;
}

TEST_F(GfxTest, RectangleIsOneClosedSubpathFromItsStandardisedOrigin) {
  Path path;
  ASSERT_TRUE(path.add_rect({10, 8, -4, -2}));  // standardised: (6, 6, 4, 2)
  EXPECT_EQ(types_of(path), (std::vector<Type>{Type::kMoveTo, Type::kLineTo, Type::kLineTo,
                                               Type::kLineTo, Type::kCloseSubpath}));
  const std::vector<Path::Element>& e = path.elements();
  // Corners run from the minimum corner along +x first, then +y. The close supplies the fourth
  // side, so there are three lines and not four.
  EXPECT_EQ(e[0].points[0], (Point{6, 6}));
  EXPECT_EQ(e[1].points[0], (Point{10, 6}));
  EXPECT_EQ(e[2].points[0], (Point{10, 8}));
  EXPECT_EQ(e[3].points[0], (Point{6, 8}));
  EXPECT_EQ(path.current_point(), (Point{6, 6})) << "closing returns to the start";
  EXPECT_EQ(path.bounding_box(), (Rect{6, 6, 4, 2}));
}

TEST_F(GfxTest, EllipseStartsAtTheRightAndTurnsLikeARectangle) {
  Path path;
  ASSERT_TRUE(path.add_ellipse_in_rect({0, 0, 20, 10}));
  EXPECT_EQ(types_of(path), (std::vector<Type>{Type::kMoveTo, Type::kCurveTo, Type::kCurveTo,
                                               Type::kCurveTo, Type::kCurveTo,
                                               Type::kCloseSubpath}));
  const std::vector<Path::Element>& e = path.elements();
  // Centre (10, 5), radii 10 and 5. In a curve element points[2] is the end point, after the two
  // control points.
  EXPECT_EQ(e[0].points[0], (Point{20, 5}));
  EXPECT_EQ(e[1].points[2], (Point{10, 10})) << "first quarter ends at the top (+y)";
  EXPECT_EQ(e[2].points[2], (Point{0, 5}));
  EXPECT_EQ(e[3].points[2], (Point{10, 0}));
  EXPECT_EQ(e[4].points[2], (Point{20, 5}));
  EXPECT_EQ(path.bounding_box(), (Rect{0, 0, 20, 10}));
}

TEST_F(GfxTest, BoundingBoxHoldsEveryControlPoint) {
  Path cubic;
  cubic.move_to({0, 0});
  cubic.add_curve_to({10, 20}, {30, -10}, {40, 0});
  // The box comes from control points, not the curve's extent: y spans -10 to 20, hence height 30.
  EXPECT_EQ(cubic.bounding_box(), (Rect{0, -10, 40, 30}));

  Path quadratic;
  quadratic.move_to({0, 0});
  quadratic.add_quad_curve_to({5, 10}, {10, 0});
  // Raised to a cubic, its control points would reach only y = 20/3, and the height would not be
  // 10.
  EXPECT_EQ(quadratic.bounding_box(), (Rect{0, 0, 10, 10})) << "the quadratic's own control point";

  Path lone_move;
  lone_move.move_to({3, 4});
  EXPECT_EQ(lone_move.bounding_box(), (Rect{3, 4, 0, 0}));

  EXPECT_TRUE(Path().bounding_box().is_null());
  // The flip turns y -10..20 into -20..10, so the origin becomes the old maximum negated.
  EXPECT_EQ(cubic.bounding_box(AffineTransform::scaling(2, -1)), (Rect{0, -20, 80, 30}));
}

TEST_F(GfxTest, AddPathMapsEveryPoint) {
  Path square;
  square.add_rect({0, 0, 1, 1});
  Path path;
  path.move_to({-5, -5});
  ASSERT_TRUE(path.add_path(square, AffineTransform::translation(10, 20)));
  // One existing move plus the square's five elements; index 1 is therefore the square's own move.
  ASSERT_EQ(path.elements().size(), 6u);
  EXPECT_EQ(path.elements()[1].points[0], (Point{10, 20}));
  EXPECT_EQ(path.elements()[3].points[0], (Point{11, 21}));
  EXPECT_EQ(path.current_point(), (Point{10, 20}));
}

TEST_F(GfxTest, RefusedPointsLeaveThePathAsItWas) {
  Path path;
  EXPECT_FALSE(path.add_line_to({1, 1})) << "no current point";
  EXPECT_FALSE(path.add_curve_to({0, 0}, {1, 1}, {2, 2}));
  EXPECT_TRUE(path.is_empty());
  EXPECT_FALSE(path.current_point().has_value());

  // With a current point set, the refusals below can only come from the values.
  path.move_to({0, 0});
  EXPECT_FALSE(path.add_line_to({kNaN, 1}));
  EXPECT_FALSE(path.add_rect({0, 0, kNaN, 1}));
  EXPECT_FALSE(path.add_ellipse_in_rect({0, kNaN, 1, 1}));
  Path far;
  far.move_to({1e308, 0});
  // 1e308 is finite, but ten times it exceeds the largest double, so the mapped point has to be
  // checked.
  EXPECT_FALSE(path.add_path(far, AffineTransform::scaling(10, 1))) << "maps to infinity";
  EXPECT_FALSE(path.add_path(far, AffineTransform{kNaN, 0, 0, 1, 0, 0}));
  // Only the first move remains, so no refused call left part of a shape behind.
  EXPECT_EQ(path.elements().size(), 1u);
  EXPECT_TRUE(logs().contains("non-finite"));
}

}  // namespace
