// A path of sub-paths made of lines and Bézier curves, as the platform's mutable path: built by
// moving, adding segments, rectangles and ellipses, and asked for a bounding box that includes
// every control point.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "port/gfx/geometry.h"

namespace port::gfx {

class Path {
 public:
  enum class ElementType { kMoveTo, kLineTo, kQuadCurveTo, kCurveTo, kCloseSubpath };

  // One step of the path. Points used: move and line 1 (the end), quadratic 2 (control, end),
  // cubic 3 (first control, second control, end), close none.
  struct Element {
    ElementType type;
    Point points[3];
  };

  // Every operation with a point refuses a non-finite one (false, logged, path unchanged).
  // Segments need a current point: without one (an empty path) they are refused too.
  bool move_to(Point point);
  bool add_line_to(Point end);
  // Kept as a quadratic segment (its control point counts for the bounding box); drawn as the
  // equivalent cubic.
  bool add_quad_curve_to(Point control, Point end);
  bool add_curve_to(Point first_control, Point second_control, Point end);
  // Closes the current sub-path with a line to its start point, which becomes the current point.
  // Does nothing without a current point.
  void close_subpath();
  // A closed sub-path: from the origin of the standardised rectangle along +x, then +y.
  bool add_rect(const Rect& rect);
  // The ellipse inscribed in the rectangle as four cubic segments, a closed sub-path that starts at
  // (max x, mid y) and turns the same way as add_rect (from +x towards +y).
  bool add_ellipse_in_rect(const Rect& rect);
  // Appends `other` with every point mapped by `transform` (which must be finite).
  bool add_path(const Path& other, const AffineTransform& transform = {});

  bool is_empty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // The end of the last element (after a close, the closed sub-path's start); none when empty.
  std::optional<Point> current_point() const;
  // The smallest rectangle that holds every point, control points included; the null rectangle
  // for an empty path.
  Rect bounding_box() const;
  // The bounding box of the points mapped by `transform`.
  Rect bounding_box(const AffineTransform& transform) const;
  void clear();

 private:
  bool add(ElementType type, std::initializer_list<Point> points, const char* caller);

  std::vector<Element> elements_;
  Point subpath_start_;
  Point current_;
};

// How many points an element of `type` carries.
size_t point_count(Path::ElementType type);

}  // namespace port::gfx
