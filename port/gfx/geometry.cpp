// Rectangle and affine-transform arithmetic of the drawing layer; the invertibility test here is
// the one every matrix passes before the rasteriser sees it.
#include "port/gfx/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace port::gfx {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

bool Point::is_finite() const { return all_finite({x, y}); }

// An infinite origin marks the null rectangle, which keeps "no rectangle" distinct from a
// zero-size rectangle at a real position.
Rect Rect::null() { return {kInfinity, kInfinity, 0, 0}; }

// One infinite origin coordinate of either sign is enough; a NaN origin does not count as null.
bool Rect::is_null() const { return std::isinf(x) || std::isinf(y); }

// Negative sizes are not empty: they describe a rectangle drawn from its opposite corner, which
// standardized() turns round.
bool Rect::is_empty() const { return is_null() || width == 0 || height == 0; }

bool Rect::is_finite() const { return all_finite({x, y, width, height}); }

// Moves the origin to the lower-left corner and makes both sizes non-negative: {5, 0, -3, 2}
// becomes {2, 0, 3, 2}.
Rect Rect::standardized() const {
  if (is_null()) return null();
  return {std::min(x, x + width), std::min(y, y + height), std::fabs(width), std::fabs(height)};
}

double Rect::min_x() const { return standardized().x; }
double Rect::min_y() const { return standardized().y; }
double Rect::max_x() const {
  const Rect s = standardized();
  return s.x + s.width;
}
double Rect::max_y() const {
  const Rect s = standardized();
  return s.y + s.height;
}

// Rounds the edges outward, not the size: x 1.2 with width 2.5 spans 1.2 to 3.7, so the result
// starts at 1 and is 3 wide.
Rect Rect::integral() const {
  if (is_null()) return null();
  const double left = std::floor(min_x());
  const double bottom = std::floor(min_y());
  return {left, bottom, std::ceil(max_x()) - left, std::ceil(max_y()) - bottom};
}

Rect Rect::intersection(const Rect& other) const {
  if (is_null() || other.is_null()) return null();
  const double left = std::max(min_x(), other.min_x());
  const double bottom = std::max(min_y(), other.min_y());
  const double right = std::min(max_x(), other.max_x());
  const double top = std::min(max_y(), other.max_y());
  // The strict comparison keeps rectangles that merely touch: spans 0..2 and 2..5 meet in a
  // zero-width rectangle at 2, which is empty but not null.
  if (right < left || top < bottom) return null();
  return {left, bottom, right - left, top - bottom};
}

AffineTransform AffineTransform::rotation(double radians) {
  const double cosine = std::cos(radians);
  const double sine = std::sin(radians);
  return {cosine, sine, -sine, cosine, 0, 0};
}

// This transform acts first, `then` second, and the order matters: scaling by 2 and then moving by
// 10 takes x = 3 to 16, the reverse takes it to 26.
AffineTransform AffineTransform::concat(const AffineTransform& then) const {
  return {a * then.a + b * then.c,
          a * then.b + b * then.d,
          c * then.a + d * then.c,
          c * then.b + d * then.d,
          tx * then.a + ty * then.c + then.tx,
          tx * then.b + ty * then.d + then.ty};
}

double AffineTransform::determinant() const { return a * d - b * c; }

bool AffineTransform::is_finite() const { return all_finite({a, b, c, d, tx, ty}); }

std::optional<AffineTransform> AffineTransform::inverted() const {
  if (!is_finite()) return std::nullopt;
  const double det = determinant();
  if (!std::isfinite(det) || det == 0) return std::nullopt;
  // The adjugate times 1/det, as cairo inverts: a determinant so small that 1/det overflows is
  // refused here rather than turning into infinities there.
  const double inverse_det = 1 / det;
  // A uniform scale of 1e-160 has a determinant near 1e-320, not zero, yet its reciprocal
  // overflows.
  if (!std::isfinite(inverse_det)) return std::nullopt;
  // The last two entries undo the translation after the linear part is inverted: scale 2 with tx
  // 10 gives scale 0.5 with tx -5.
  const AffineTransform inverse{d * inverse_det,
                                -b * inverse_det,
                                -c * inverse_det,
                                a * inverse_det,
                                (c * ty - d * tx) * inverse_det,
                                (b * tx - a * ty) * inverse_det};
  if (!inverse.is_finite()) return std::nullopt;
  const double inverse_determinant = inverse.determinant();
  if (!std::isfinite(inverse_determinant) || inverse_determinant == 0) return std::nullopt;
  return inverse;
}

bool AffineTransform::is_invertible() const { return inverted().has_value(); }

Point AffineTransform::apply(Point point) const {
  return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

// The result is the upright bounding box of the mapped corners, so a unit square turned by 45
// degrees comes back about 1.414 wide and high. All four corners are compared because rotation or
// mirroring can make any of them the extreme one.
Rect AffineTransform::apply(const Rect& rect) const {
  if (rect.is_null()) return Rect::null();
  const Rect s = rect.standardized();
  const Point corners[] = {apply(Point{s.x, s.y}), apply(Point{s.x + s.width, s.y}),
                           apply(Point{s.x, s.y + s.height}),
                           apply(Point{s.x + s.width, s.y + s.height})};
  double left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  return {left, bottom, right - left, top - bottom};
}

}  // namespace port::gfx
