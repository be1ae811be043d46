// Path building and bounding boxes. Ellipses use the usual four-cubic approximation whose control
// arms are 0.5523 of each radius (within 0.03% of the true ellipse).
#include "port/gfx/path.h"

#include <algorithm>

#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {
namespace {

// 4/3·(√2 − 1): a cubic with control arms this fraction of the radius stays closest to a
// quarter circle.
constexpr double kEllipseArm = 0.5522847498307936;

bool all_finite(std::initializer_list<Point> points) {
  return std::all_of(points.begin(), points.end(), [](Point p) { return p.is_finite(); });
}

}  // namespace

size_t point_count(Path::ElementType type) {
  switch (type) {
    case Path::ElementType::kMoveTo:
    case Path::ElementType::kLineTo:
      return 1;
    case Path::ElementType::kQuadCurveTo:
      return 2;
    case Path::ElementType::kCurveTo:
      return 3;
    case Path::ElementType::kCloseSubpath:
      return 0;
  }
  return 0;
}

// Both checks run before anything is stored, so a refusal changes nothing. `points` must hold one
// to three points: the last is read as the new current point, and an element has room for three.
bool Path::add(ElementType type, std::initializer_list<Point> points, const char* caller) {
  if (!all_finite(points)) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s] refused a non-finite point",
              caller);
    return false;
  }
  // Makes every non-empty path begin with a move. A segment straight after a close is accepted and
  // starts at the closed sub-path's start.
  if (type != ElementType::kMoveTo && elements_.empty()) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning, "[%s] refused: no current point",
              caller);
    return false;
  }
  Element element{type, {}};
  std::copy(points.begin(), points.end(), element.points);
  elements_.push_back(element);
  current_ = *(points.end() - 1);
  // Only a move sets the start, so segments added after a close still close back to the same
  // point.
  if (type == ElementType::kMoveTo) subpath_start_ = current_;
  return true;
}

bool Path::move_to(Point point) { return add(ElementType::kMoveTo, {point}, "Path::move_to"); }

bool Path::add_line_to(Point end) { return add(ElementType::kLineTo, {end}, "Path::add_line_to"); }

bool Path::add_quad_curve_to(Point control, Point end) {
  return add(ElementType::kQuadCurveTo, {control, end}, "Path::add_quad_curve_to");
}

bool Path::add_curve_to(Point first_control, Point second_control, Point end) {
  return add(ElementType::kCurveTo, {first_control, second_control, end}, "Path::add_curve_to");
}

void Path::close_subpath() {
  // A second close in a row adds no element.
  if (elements_.empty() || elements_.back().type == ElementType::kCloseSubpath) return;
  elements_.push_back(Element{ElementType::kCloseSubpath, {}});
  // After a move to (0, 0), a line to (5, 0) and a close, the current point is (0, 0) again.
  current_ = subpath_start_;
}

bool Path::add_rect(const Rect& rect) {
  if (!rect.is_finite()) {
    tkb::log(detail::kLoggerName, tkb::log_level::warning,
             "[Path::add_rect] refused a non-finite rectangle");
    return false;
  }
  // Gives negative sizes the same direction of travel: (10, 10, -4, -6) becomes (6, 4, 4, 6), with
  // corners (6, 4), (10, 4), (10, 10), (6, 10).
  const Rect r = rect.standardized();
  move_to({r.x, r.y});
  add_line_to({r.x + r.width, r.y});
  add_line_to({r.x + r.width, r.y + r.height});
  add_line_to({r.x, r.y + r.height});
  // The close draws the fourth side.
  close_subpath();
  return true;
}

bool Path::add_ellipse_in_rect(const Rect& rect) {
  if (!rect.is_finite()) {
    tkb::log(detail::kLoggerName, tkb::log_level::warning,
             "[Path::add_ellipse_in_rect] refused a non-finite rectangle");
    return false;
  }
  const Rect r = rect.standardized();
  const double rx = r.width / 2;
  const double ry = r.height / 2;
  const double cx = r.x + rx;
  const double cy = r.y + ry;
  // For the rectangle (0, 0, 200, 100) the arms are about 55.23 and 27.61, so the first quarter
  // runs from (200, 50) with controls (200, 77.61) and (155.23, 100) to (100, 100).
  const double ax = rx * kEllipseArm;
  const double ay = ry * kEllipseArm;
  move_to({cx + rx, cy});
  // The controls on either side of each joint lie on one tangent, which keeps the outline smooth
  // from quarter to quarter.
  add_curve_to({cx + rx, cy + ay}, {cx + ax, cy + ry}, {cx, cy + ry});
  add_curve_to({cx - ax, cy + ry}, {cx - rx, cy + ay}, {cx - rx, cy});
  add_curve_to({cx - rx, cy - ay}, {cx - ax, cy - ry}, {cx, cy - ry});
  add_curve_to({cx + ax, cy - ry}, {cx + rx, cy - ay}, {cx + rx, cy});
  close_subpath();
  return true;
}

bool Path::add_path(const Path& other, const AffineTransform& transform) {
  if (!transform.is_finite()) {
    tkb::log(detail::kLoggerName, tkb::log_level::warning,
             "[Path::add_path] refused a non-finite transform");
    return false;
  }
  if (other.is_empty()) return true;
  if (is_empty() && other.elements_.front().type != ElementType::kMoveTo) {
    tkb::log(detail::kLoggerName, tkb::log_level::warning,
             "[Path::add_path] refused: no current point");
    return false;
  }
  // Check every mapped point before adding any, so that a refusal leaves the path as it was.
  for (const Element& element : other.elements_) {
    for (size_t i = 0; i < point_count(element.type); ++i) {
      // Finite input can still overflow here: a coordinate of 1e200 scaled by 1e200 becomes
      // infinite.
      if (!transform.apply(element.points[i]).is_finite()) {
        tkb::log(detail::kLoggerName, tkb::log_level::warning,
                 "[Path::add_path] refused a point that maps to no finite point");
        return false;
      }
    }
  }
  // Keeps push_back from reallocating during the loop, which matters when `other` is this very
  // path and the loop walks the same vector.
  elements_.reserve(elements_.size() + other.elements_.size());
  for (const Element& element : other.elements_) {
    if (element.type == ElementType::kCloseSubpath) {
      // Goes through close_subpath() so that the current point returns to the start already mapped
      // into this path.
      close_subpath();
      continue;
    }
    Element mapped{element.type, {}};
    for (size_t i = 0; i < point_count(element.type); ++i) {
      mapped.points[i] = transform.apply(element.points[i]);
    }
    elements_.push_back(mapped);
    // The index cannot fall below zero, since closes, the elements without points, were handled
    // above.
    current_ = mapped.points[point_count(element.type) - 1];
    if (element.type == ElementType::kMoveTo) subpath_start_ = current_;
  }
  return true;
}

std::optional<Point> Path::current_point() const {
  // An empty path still has (0, 0) in current_, which would pass for a real point.
  if (elements_.empty()) return std::nullopt;
  return current_;
}

Rect Path::bounding_box() const { return bounding_box(AffineTransform::identity()); }

Rect Path::bounding_box(const AffineTransform& transform) const {
  bool any = false;
  double left = 0, right = 0, bottom = 0, top = 0;
  for (const Element& element : elements_) {
    for (size_t i = 0; i < point_count(element.type); ++i) {
      // Points are mapped before they are measured, so under a rotation the box can be tighter
      // than the mapped box of the untransformed path.
      const Point p = transform.apply(element.points[i]);
      // The first point seeds the limits. Starting from zero would draw the origin in: points (5,
      // 5) and (9, 8) must give (5, 5, 4, 3), not (0, 0, 9, 8).
      if (!any) {
        left = right = p.x;
        bottom = top = p.y;
        any = true;
        continue;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
  }
  // A path of a single point does not end here; it gets a rectangle of size 0 at that point.
  if (!any) return Rect::null();
  return {left, bottom, right - left, top - bottom};
}

void Path::clear() {
  elements_.clear();
  subpath_start_ = {};
  current_ = {};
}

}  // namespace port::gfx
