// A deterministic, seeded imitation of a hand drawing with the pen: it walks along an ideal path
// with an uneven speed (slow at the start and end, varying in between), wanders off the path by a
// slowly drifting wobble of a few units, and for closed shapes runs on past the starting point.
// The points come out as the pen records them: whole units, repeats dropped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/anno_geometry_types.h"

namespace anno_test {

struct PointF {
  double x;
  double y;
};

class HandStroke {
 public:
  // scale multiplies every coordinate, the wobble and the step length with it, so a scaled
  // stroke is the same drawing at a larger size.
  HandStroke(uint64_t seed, double scale) : state_(seed), scale_(scale) {}

  // A straight stroke of length from start in the direction of degrees (y grows downward).
  std::vector<tagAnnoPoint> Line(PointF start, double degrees, double length) {
    const double a = degrees * std::numbers::pi / 180;
    return Trace({start, {start.x + length * std::cos(a), start.y + length * std::sin(a)}});
  }

  // Two arms of length arm meeting at corner with the given opening, the V pointing upward.
  std::vector<tagAnnoPoint> Vee(PointF corner, double opening_degrees, double arm) {
    const double half = opening_degrees * std::numbers::pi / 360;
    return Trace({{corner.x - arm * std::sin(half), corner.y + arm * std::cos(half)},
                  corner,
                  {corner.x + arm * std::sin(half), corner.y + arm * std::cos(half)}});
  }

  // The closed polygon through vertices, its last side drawn on past the first vertex by
  // overshoot times that side's length, so that the end crosses the start.
  std::vector<tagAnnoPoint> Polygon(std::vector<PointF> vertices, double overshoot) {
    const PointF first = vertices[0];
    const PointF last = vertices.back();
    vertices.push_back(first);
    vertices.push_back({first.x + (first.x - last.x) * overshoot,
                        first.y + (first.y - last.y) * overshoot});
    return Trace(vertices);
  }

  // A width x height rectangle about centre, turned by degrees.
  std::vector<tagAnnoPoint> Rectangle(PointF centre, double width, double height, double degrees,
                                      double overshoot) {
    std::vector<PointF> corners;
    const double a = degrees * std::numbers::pi / 180;
    constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& sign : kSigns) {
      const double dx = sign[0] * width / 2;
      const double dy = sign[1] * height / 2;
      corners.push_back({centre.x + dx * std::cos(a) - dy * std::sin(a),
                         centre.y + dx * std::sin(a) + dy * std::cos(a)});
    }
    return Polygon(corners, overshoot);
  }

  // An ellipse with radii rx, ry about centre, turned by degrees, drawn for 1 + overshoot turns.
  std::vector<tagAnnoPoint> Ellipse(PointF centre, double rx, double ry, double degrees,
                                    double overshoot) {
    std::vector<PointF> path;
    const double a = degrees * std::numbers::pi / 180;
    const double start = Uniform() * 2 * std::numbers::pi;
    const int steps = 96;
    const int total = static_cast<int>(steps * (1 + overshoot));
    for (int i = 0; i <= total; ++i) {
      const double t = start + 2 * std::numbers::pi * i / steps;
      const double dx = rx * std::cos(t);
      const double dy = ry * std::sin(t);
      path.push_back({centre.x + dx * std::cos(a) - dy * std::sin(a),
                      centre.y + dx * std::sin(a) + dy * std::cos(a)});
    }
    return Trace(path);
  }

 private:
  // splitmix64: the same numbers on every platform and library.
  double Uniform() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
  }

  std::vector<tagAnnoPoint> Trace(const std::vector<PointF>& path) {
    std::vector<double> along{0};
    for (size_t i = 1; i < path.size(); ++i) {
      along.push_back(along.back() + std::hypot(path[i].x - path[i - 1].x,
                                                path[i].y - path[i - 1].y));
    }
    const double total = along.back();
    std::vector<tagAnnoPoint> points;
    double wobble_x = 0;
    double wobble_y = 0;
    size_t segment = 1;
    for (double s = 0;; ) {
      while (segment + 1 < path.size() && along[segment] < s) ++segment;
      const double piece = along[segment] - along[segment - 1];
      const double f = piece > 0 ? std::clamp((s - along[segment - 1]) / piece, 0.0, 1.0) : 1.0;
      const PointF& a = path[segment - 1];
      const PointF& b = path[segment];
      wobble_x = wobble_x * 0.85 + (Uniform() - 0.5) * 0.9;
      wobble_y = wobble_y * 0.85 + (Uniform() - 0.5) * 0.9;
      const tagAnnoPoint p{
          static_cast<int32_t>(std::lround((a.x + (b.x - a.x) * f + wobble_x) * scale_)),
          static_cast<int32_t>(std::lround((a.y + (b.y - a.y) * f + wobble_y) * scale_))};
      if (points.empty() || !(points.back() == p)) points.push_back(p);
      if (s >= total) break;
      // Slow near both ends, fastest in the middle, never quite even.
      const double speed = 0.6 + 3.4 * std::sin(std::numbers::pi * s / total) + 1.5 * Uniform();
      s = std::min(total, s + speed);
    }
    return points;
  }

  uint64_t state_;
  double scale_;
};

}  // namespace anno_test
