// Affine division: hand-worked quotients, the defining property N(result(p)) = M(p), division of a
// matrix by itself, and divisors that cannot be inverted.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/anno_affine.h"

namespace {

constexpr float kTolerance = 1e-5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Point {
  float x;
  float y;
};

// Written out here instead of calling ApplyAffine, so the property test does not lean on the code
// under test. x takes a and c, y takes b and d.
Point Map(const tagAnnoTransform& t, Point p) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

void ExpectNear(const tagAnnoTransform& actual, const tagAnnoTransform& expected) {
  EXPECT_NEAR(actual.a, expected.a, kTolerance);
  EXPECT_NEAR(actual.b, expected.b, kTolerance);
  EXPECT_NEAR(actual.c, expected.c, kTolerance);
  EXPECT_NEAR(actual.d, expected.d, kTolerance);
  EXPECT_NEAR(actual.tx, expected.tx, kTolerance);
  EXPECT_NEAR(actual.ty, expected.ty, kTolerance);
}

bool SameBits(const tagAnnoTransform& x, const tagAnnoTransform& y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// Regular matrices that the tables below share: scalings, a rotation, a shear, a mirror, a mix.
const std::vector<tagAnnoTransform> kRegular = {
    {2, 0, 0, 4, 0, 0},       {1, 0, 0, 1, 3, -5},   {0, 1, -1, 0, 0, 0},
    {1, 0, 1, 1, 2, 3},       {1, 0, 0, -1, 0, 600}, {0.8f, 0.6f, -0.6f, 0.8f, 12.5f, -7.25f},
    {1.5f, -0.3f, 0.7f, 2.2f, -40, 18},
};

TEST(InvertAffine, DividesByHandWorkedExamples) {
  struct Case {
    const char* name;
    tagAnnoTransform m;
    tagAnnoTransform n;
    tagAnnoTransform expected;
  };
  // The quotient is applied first and the divisor after it, and the case of the turn and move
  // shows that the order matters: M maps (x, y) to (5 - y, x), the quotient to (x, y - 5), and
  // turning that gives (-(y - 5), x), the same point. In the other order the translation would be
  // (5, 0).
  const std::vector<Case> cases = {
      {"inverse of a scaling",
       kAnnoIdentityTransform, {2, 0, 0, 4, 0, 0}, {0.5f, 0, 0, 0.25f, 0, 0}},
      {"translations subtract", {1, 0, 0, 1, 10, 20}, {1, 0, 0, 1, 3, -5}, {1, 0, 0, 1, 7, 25}},
      {"equal scalings leave the translation difference",
       {2, 0, 0, 2, 6, 8}, {2, 0, 0, 2, 2, 4}, {1, 0, 0, 1, 2, 2}},
      {"inverse of a quarter turn",
       kAnnoIdentityTransform, {0, 1, -1, 0, 0, 0}, {0, -1, 1, 0, 0, 0}},
      {"turn then move, divided by the turn",
       {0, 1, -1, 0, 5, 0}, {0, 1, -1, 0, 0, 0}, {1, 0, 0, 1, 0, -5}},
      {"scaling divided by a shear with translation",
       {2, 0, 0, 2, 0, 0}, {1, 0, 1, 1, 2, 3}, {2, 0, -2, 2, 1, -3}},
      {"mirror divided by itself moved", {1, 0, 0, -1, 0, 600}, {1, 0, 0, -1, 0, 500},
       {1, 0, 0, 1, 0, -100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoTransform m = c.m;
    ASSERT_TRUE(InvertAffine(m, c.n));
    ExpectNear(m, c.expected);
  }
}

TEST(InvertAffine, TheQuotientFollowedByTheDivisorIsTheDividend) {
  // Three points off one line fix an affine map; the last two add fractions, negative values and
  // larger coordinates.
  const std::vector<Point> points = {{0, 0}, {1, 0}, {0, 1}, {-3.5f, 7.25f}, {100, -40}};
  for (const tagAnnoTransform& m : kRegular) {
    for (const tagAnnoTransform& n : kRegular) {
      tagAnnoTransform quotient = m;
      ASSERT_TRUE(InvertAffine(quotient, n));
      for (const Point& p : points) {
        const Point expected = Map(m, p);
        const Point actual = Map(n, Map(quotient, p));
        // Looser than kTolerance because the mirror's offset of 600 brings coordinates into the
        // hundreds, where a float's own steps are already larger than 1e-5.
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
      }
    }
  }
}

TEST(InvertAffine, AMatrixDividedByItselfIsTheIdentity) {
  for (const tagAnnoTransform& regular : kRegular) {
    tagAnnoTransform m = regular;
    // The first coefficient written also changes the divisor, so the function must have read what
    // it needs before it stores anything.
    ASSERT_TRUE(InvertAffine(m, m));  // one object as both dividend and divisor
    ExpectNear(m, kAnnoIdentityTransform);
  }
}

TEST(InvertAffine, DivisorsThatCannotBeInvertedLeaveTheMatrixAlone) {
  struct Case {
    const char* name;
    tagAnnoTransform n;
  };
  // 0.0007 squared is 4.9e-7, too small although not zero, and the crossed pair gives -4.9e-7, so
  // the magnitude counts. 1e20 squared overflows a float. With the bad translations the
  // determinant is 1, so they need a check of their own.
  const std::vector<Case> cases = {
      {"all zero", {0, 0, 0, 0, 0, 0}},
      {"only a translation", {0, 0, 0, 0, 5, 5}},
      {"dependent columns", {1, 2, 2, 4, 0, 0}},
      {"determinant below the tolerance", {0.0007f, 0, 0, 0.0007f, 0, 0}},
      {"negative determinant below the tolerance", {0, 0.0007f, 0.0007f, 0, 0, 0}},
      {"NaN in the linear part", {kNaN, 0, 0, 1, 0, 0}},
      {"NaN in the translation", {1, 0, 0, 1, kNaN, 0}},
      {"infinity in the translation", {1, 0, 0, 1, 0, kInfinity}},
      {"determinant beyond the float range", {1e20f, 0, 0, 1e20f, 0, 0}},
  };
  const tagAnnoTransform original{1.5f, -0.3f, 0.7f, 2.2f, -40, 18};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagAnnoTransform m = original;
    EXPECT_FALSE(InvertAffine(m, c.n));
    EXPECT_TRUE(SameBits(m, original));
  }
}

TEST(InvertAffine, ADeterminantJustAboveTheToleranceIsInverted) {
  tagAnnoTransform m = kAnnoIdentityTransform;
  ASSERT_TRUE(InvertAffine(m, {0.002f, 0, 0, 0.001f, 0, 0}));  // determinant 2e-6
  // The quotient is 1 / 0.002 = 500 and 1 / 0.001 = 1000; results this large need a wider
  // tolerance.
  EXPECT_NEAR(m.a, 500.0f, 1e-2f);
  EXPECT_NEAR(m.d, 1000.0f, 1e-2f);
}

TEST(AffineHelpers, NearIdentityAndPointMapping) {
  EXPECT_TRUE(IsNearIdentityAffine(kAnnoIdentityTransform));
  EXPECT_TRUE(IsNearIdentityAffine({1.0000005f, 5e-7f, -5e-7f, 0.9999995f, 5e-7f, 0}));
  // A deviation of 5e-7 passes above, 2e-6 fails here. NaN must fail as well, so it is not enough
  // to ask whether some difference exceeds the limit: for NaN that comparison is false.
  const tagAnnoTransform not_identity[] = {
      {1.00001f, 0, 0, 1, 0, 0}, {1, 2e-6f, 0, 1, 0, 0}, {1, 0, 0, 1, 0, -0.5f},
      {kNaN, 0, 0, 1, 0, 0},     {1, 0, 0, 1, kInfinity, 0},
  };
  for (const tagAnnoTransform& m : not_identity) EXPECT_FALSE(IsNearIdentityAffine(m));

  const tagAnnoPointF p = ApplyAffine({2, 1, -1, 3, 10, 20}, {4, 5});
  // Gives 13, and y gives 39; with b and c exchanged they would be 23 and 31.
  EXPECT_FLOAT_EQ(p.x, 2 * 4 - 1 * 5 + 10);
  EXPECT_FLOAT_EQ(p.y, 1 * 4 + 3 * 5 + 20);
}

}  // namespace
