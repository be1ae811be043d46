// Arc to cubic Bézier conversion: the endpoint-to-centre solution of an elliptical arc, then one
// curve per segment of at most a quarter turn. Intermediate values are double precision; the
// rotation's sine and cosine are single precision, as the drawing side has always taken them.
#include "render/anno_arc_bezier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFullTurn = 2 * kPi;
constexpr double kQuarterTurn = kPi / 2;
constexpr double kDegreesToRadians = kPi / 180;
// Angles smaller than a float's epsilon are taken as 0.
constexpr double kAngleEpsilon = 1.1920929e-07;
// Radii that span the chord with less to spare than this (relative to rx²·ry²) are taken as just
// spanning it. Near the span the centre moves with the square root of the excess, so float
// rounding of radii or end points (a few parts in 1e7) alone would move it by a few parts in 1e4
// of the radius; within the tolerance the centre stays on the chord's midpoint.
constexpr double kSpanTolerance = 1e-6;
// A sweep that is a whole number of quarter turns up to rounding keeps its exact segment count.
constexpr double kSegmentCountSlack = 1e-9;

struct Point {
  double x;
  double y;
};

// The arc in centre form: the ellipse and the angles it runs through.
struct CentredArc {
  Point centre;
  double radius_x;
  double radius_y;
  double cos_phi;
  double sin_phi;
  double start_angle;
  double sweep_angle;  // negative when the arc runs along decreasing angles
};

bool IsFinite(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool IsFinite(const tagAnnoArc& arc) {
  return IsFinite(arc.start) && IsFinite(arc.end) && std::isfinite(arc.radius_x) &&
         std::isfinite(arc.radius_y) && std::isfinite(arc.rotation_degrees);
}

double SnapTinyAngle(double angle) { return std::fabs(angle) < kAngleEpsilon ? 0.0 : angle; }

double PositiveAngle(double angle) { return angle < 0 ? angle + kFullTurn : angle; }

// The signed angle that turns u onto v.
double AngleBetween(Point u, Point v) {
  return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
}

// The start in the ellipse's own frame, seen from the chord's midpoint.
struct ChordFrame {
  double cos_phi;
  double sin_phi;
  double x1p;
  double y1p;
};

ChordFrame ToChordFrame(const tagAnnoArc& arc) {
  const auto phi = static_cast<float>(arc.rotation_degrees * kDegreesToRadians);
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  const double half_dx = (static_cast<double>(arc.start.x) - arc.end.x) / 2;
  const double half_dy = (static_cast<double>(arc.start.y) - arc.end.y) / 2;
  return {cos_phi, sin_phi, cos_phi * half_dx + sin_phi * half_dy,
          -sin_phi * half_dx + cos_phi * half_dy};
}

// Solves the centre and the angles (both radii non-zero, start and end apart).
CentredArc SolveCentre(const tagAnnoArc& arc) {
  const auto [cos_phi, sin_phi, x1p, y1p] = ToChordFrame(arc);
  const double x1 = arc.start.x, y1 = arc.start.y, x2 = arc.end.x, y2 = arc.end.y;

  double rx = std::fabs(static_cast<double>(arc.radius_x));
  double ry = std::fabs(static_cast<double>(arc.radius_y));
  const double spread = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  const double full = rx * rx * ry * ry;
  const double excess = full - spread;
  double q = 0;
  if (excess > kSpanTolerance * full && spread > 0) {
    q = std::sqrt(excess / spread);
    if (arc.large_arc == arc.sweep) q = -q;
  } else {
    // Radii too small for the chord, or just spanning it: scaled until the ellipse just spans
    // it, centred on the chord's midpoint.
    const double scale = std::sqrt(x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry));
    rx *= scale;
    ry *= scale;
  }

  const double cxp = q * rx * y1p / ry;
  const double cyp = -q * ry * x1p / rx;
  const Point centre = {cos_phi * cxp - sin_phi * cyp + (x1 + x2) / 2,
                        sin_phi * cxp + cos_phi * cyp + (y1 + y2) / 2};

  const Point u = {(x1p - cxp) / rx, (y1p - cyp) / ry};
  const Point v = {(-x1p - cxp) / rx, (-y1p - cyp) / ry};
  const double start_angle = PositiveAngle(SnapTinyAngle(std::atan2(u.y, u.x)));
  double sweep_angle = PositiveAngle(SnapTinyAngle(AngleBetween(u, v)));
  if (!arc.sweep && sweep_angle > 0) sweep_angle -= kFullTurn;
  if (arc.sweep && sweep_angle < 0) sweep_angle += kFullTurn;
  return {centre, rx, ry, cos_phi, sin_phi, start_angle, sweep_angle};
}

Point PointAt(const CentredArc& e, double t) {
  const double ct = std::cos(t), st = std::sin(t);
  return {e.centre.x + e.radius_x * e.cos_phi * ct - e.radius_y * e.sin_phi * st,
          e.centre.y + e.radius_x * e.sin_phi * ct + e.radius_y * e.cos_phi * st};
}

Point TangentAt(const CentredArc& e, double t) {
  const double ct = std::cos(t), st = std::sin(t);
  return {-e.radius_x * e.cos_phi * st - e.radius_y * e.sin_phi * ct,
          -e.radius_x * e.sin_phi * st + e.radius_y * e.cos_phi * ct};
}

uint32_t SegmentCount(double sweep_angle) {
  if (sweep_angle == 0) return 0;
  const double quarters = std::ceil(std::fabs(sweep_angle) / kQuarterTurn - kSegmentCountSlack);
  return static_cast<uint32_t>(std::clamp(quarters, 1.0, static_cast<double>(kMaxArcSegments)));
}

tagAnnoPointF Narrow(Point p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// The segments of the centred arc; false when a point does not fit a float.
bool BuildCurves(const CentredArc& e, const tagAnnoArc& arc, tagAnnoArcOutline& outline) {
  outline.segment_count = SegmentCount(e.sweep_angle);
  if (outline.segment_count == 0) return true;
  const double delta = e.sweep_angle / outline.segment_count;
  const double half_sin = std::sin(delta / 4);
  const double k = (8.0 / 3.0) * half_sin * half_sin / std::sin(delta / 2);

  Point start = {arc.start.x, arc.start.y};
  double theta = e.start_angle;
  for (uint32_t i = 0; i < outline.segment_count; ++i) {
    const bool last = i + 1 == outline.segment_count;
    // The last curve ends on the arc's end itself, so the next segment joins without a gap.
    const Point end = last ? Point{arc.end.x, arc.end.y} : PointAt(e, theta + delta);
    const Point d1 = TangentAt(e, theta);
    const Point d2 = TangentAt(e, theta + delta);
    tagAnnoBezierSegment& segment = outline.segments[i];
    segment.control1 = Narrow({start.x + k * d1.x, start.y + k * d1.y});
    segment.control2 = Narrow({end.x - k * d2.x, end.y - k * d2.y});
    segment.end = Narrow(end);
    if (!IsFinite(segment.control1) || !IsFinite(segment.control2) || !IsFinite(segment.end)) {
      return false;
    }
    start = end;
    theta += delta;
  }
  return true;
}

}  // namespace

std::optional<tagAnnoArcOutline> ConvertArcToBeziers(const tagAnnoArc& arc) {
  if (!IsFinite(arc)) return std::nullopt;
  tagAnnoArcOutline outline;
  if (arc.start.x == arc.end.x && arc.start.y == arc.end.y) return outline;
  if (arc.radius_x == 0 || arc.radius_y == 0) {
    outline.form = AnnoArcForm::kLine;
    return outline;
  }
  outline.form = AnnoArcForm::kCurves;
  if (!BuildCurves(SolveCentre(arc), arc, outline)) return std::nullopt;
  // Start and end apart but no turn between them (only rounding can get here): still join them.
  if (outline.segment_count == 0) outline.form = AnnoArcForm::kLine;
  return outline;
}
