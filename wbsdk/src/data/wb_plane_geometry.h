// Single-precision plane geometry shared by the whiteboard's hit tests: segment intersection and
// crossing, "near" tests of a point against segments, polylines and polygon outlines, convex
// polygon and ellipse band tests, the squared distance to a cubic Bezier curve (a nearest-point
// quintic solved by a Sturm sequence and bisection), cubic roots in the unit interval, curve and
// segment crossings, and the removal of a transform's rotation.
//
// Every function is pure: no state, no logging, and no allocation except the one interval stack
// of a cubic-distance query. The "near" tests answer 0 for near and -1 for not near; the
// intersection tests answer 1 (or true) for a hit.
//
// Transforms are six floats a, b, c, d, tx, ty mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty),
// the convention of the object transforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wbsdk::data {

struct WBPoint {
  float x = 0;
  float y = 0;
};

// (a·x + c·y + tx, b·x + d·y + ty) for the six floats of m.
WBPoint ApplyTransform(const float m[6], WBPoint p);

// 1 when segment A (ax0, ay0)-(ax1, ay1) and segment B meet, touching ends included; 0 when they
// do not or are parallel (collinear overlaps included).
int LineSegmentsIntersect(float ax0, float ay0, float ax1, float ay1, float bx0, float by0,
                          float bx1, float by1);

// 0 when p lies inside the segment's box grown by t and its vertical or horizontal distance to the
// segment's line is below 1.41·t; -1 otherwise.
int PointNearLineSegment(float x0, float y0, float x1, float y1, WBPoint p, float t);

// The segment test over consecutive points: an open list of at least two points, or a closed list
// whose last point joins back to the first (one point is the degenerate segment of itself).
int PointNearPolyline(const WBPoint* points, size_t count, WBPoint p, float t);
int PointNearPolygonOutline(const WBPoint* points, size_t count, WBPoint p, float t);

// 1 inside, 0 on the line through an edge (sine below 0.01), -1 outside; an empty list answers 1.
int PointInConvexPolygon(const WBPoint* points, size_t count, WBPoint p);

// True when segment AB and segment CD cross properly (each strictly separates the other's ends).
bool LineSegmentsCross(WBPoint a, WBPoint b, WBPoint c, WBPoint d);

// -1, 0 or 1, with |v| below 1e-6 counting as 0.
int SignWithEpsilon(float v);

// The ellipse inscribed in the box of four corners, turned by angle: 1 inside the inner ellipse,
// 0 on the band of the tolerance around it, -1 outside. The tolerance counts in whole units
// (truncated); a tolerance that is not finite counts as 0.
int PointInEllipseBand(const WBPoint corners[4], WBPoint p, float angle, float tolerance);

// Turns the linear part so that its first row becomes (√(a² + b²), 0); a double negative scale is
// taken as a half turn. A transform with a = b = 0 has no angle and is left as it is.
void StripRotation(float m[6]);

// Sturm sequence of a quintic (coefficients highest first): the polynomial, its derivative and
// the negated remainders down to degree 0, each in its own slot (6, 5, 4, 3, 2, 1 floats).
// Leading zeros of any entry (a polynomial of lower degree) are skipped by the division.
void BuildSturmSequence(const float coefficients[6], float out[21]);

struct RootInterval {
  float lower = 0;
  float upper = 0;
  uint32_t changes_lower = 0;
  uint32_t changes_upper = 0;
  uint32_t split_id = 0;
  int32_t parent_roots = 0;
};

struct QuinticRootFinder {
  float tolerance = 1e-5f;
  int32_t max_steps = 0;
  std::vector<RootInterval> stack;
};

// Roots of the quintic in (t0, t1] where it rises through zero, isolated by the Sturm sequence and
// refined by bisection; writes at most six and answers how many.
int FindQuinticRoots(QuinticRootFinder& finder, const float coefficients[6], float roots[6],
                     float t0, float t1);

struct CubicBezierCurve {
  float tolerance = 1e-5f;
  WBPoint p[4];           // control points P0..P3
  WBPoint a, b, c, d;     // B(t) = ((a·t + b)·t + c)·t + d
  WBPoint da, db, dc;     // derivative 3a, 2b, c (written by each distance query)
  float quintic[6] = {};  // point-independent part of the nearest-point quintic
};

// Clears the record (tolerance 1e-5) and, with points given (eight floats P0..P3), fills the
// control points and the power-basis coefficients.
void InitCubicBezierCurve(CubicBezierCurve& curve, const float* points = nullptr);

// Squared distance from the first point of query to the curve; the nearest point goes to nearest.
// Curves of lower degree (evenly spaced control points, a quadratic written as a cubic) are solved
// at their own degree.
float CubicBezierSquaredDistance(CubicBezierCurve& curve, const WBPoint* query, WBPoint* nearest);
// The worker of the query above; without a root finder it answers the largest finite float.
float CubicBezierNearestPoint(CubicBezierCurve& curve, WBPoint query, QuinticRootFinder* finder,
                              WBPoint* nearest);

// Real roots in [0, 1] of a·t³ + b·t² + c·t + d by Cardano's method; a root outside [0, 1] or
// complex is -1. A zero a leaves three roots that are not numbers, which no range test accepts.
void SolveCubicInUnitInterval(float a, float b, float c, float d, float roots[3]);

// Crossings (0 to 3) of the curve with the segment from the first point of a to the first point of
// b; an empty list answers 0.
uint32_t CubicBezierSegmentCrossings(const CubicBezierCurve& curve, const WBPoint* a,
                                     size_t a_count, const WBPoint* b, size_t b_count);

// True when a connector line's cubic (p0..p3) or quadratic (p0..p2) piece meets the segment from
// line_start to line_end, whose ends are first pushed apart by width / 2 along each axis. A piece
// of lower degree than it is written is solved at its own degree, a triple root (the piece
// crossing the line at an inflection) as such; a test segment whose ends coincide, and a piece
// that lies on the segment's line, are never hit.
bool CubicBezierCurveIntersectsLine(WBPoint p0, WBPoint p1, WBPoint p2, WBPoint p3,
                                    WBPoint line_start, WBPoint line_end, float width);
bool QuadBezierCurveIntersectsLine(WBPoint p0, WBPoint p1, WBPoint p2, WBPoint line_start,
                                   WBPoint line_end, float width);

}  // namespace wbsdk::data
