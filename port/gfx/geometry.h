// Points, rectangles and affine transforms of the drawing layer, in doubles as the platform keeps
// them. A transform maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
#pragma once

#include <optional>

namespace port::gfx {

struct Point {
  double x = 0;
  double y = 0;

  bool is_finite() const;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle by its origin and size. Sizes may be negative; standardized() turns them positive.
// The null rectangle (origin at +infinity, size 0) is what a path without points has as bounds.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  static Rect null();
  bool is_null() const;
  // Null, or no area.
  bool is_empty() const;
  bool is_finite() const;
  Rect standardized() const;
  double min_x() const;
  double max_x() const;
  double min_y() const;
  double max_y() const;
  // The smallest rectangle of whole units that holds this one (the null rectangle stays null).
  Rect integral() const;
  // The overlap of two rectangles; the null rectangle when they do not overlap.
  Rect intersection(const Rect& other) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

struct AffineTransform {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians);

  // This transform first, then `then` (the platform's concatenation order).
  AffineTransform concat(const AffineTransform& then) const;
  double determinant() const;
  // Every component finite.
  bool is_finite() const;
  // Finite, with a finite non-zero determinant and a finite inverse: the only transforms the
  // drawing layer lets reach its rasteriser.
  bool is_invertible() const;
  // None when the transform is not invertible.
  std::optional<AffineTransform> inverted() const;

  Point apply(Point point) const;
  // The bounding box of the four mapped corners; the null rectangle stays null.
  Rect apply(const Rect& rect) const;

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace port::gfx
