// Plane geometry of the classic annotation objects and the shape recogniser: lengths and signed
// areas of point lists, rotation about a centre, and the two segment intersection tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/anno_geometry_types.h"

// Sum of the Euclidean lengths of consecutive segments; 0 for fewer than two points. Computed in
// double, so coordinates anywhere in the 32-bit range neither overflow nor lose whole units.
float PolylineLength(std::span<const tagAnnoPoint> points);

// Signed area of the closed polygon by the shoelace rule: positive when the points run
// counter-clockwise with y growing upward (clockwise on a y-down screen), negative the other way;
// 0 for fewer than three points. Products are taken in 64 bits.
float PolygonArea(std::span<const tagAnnoPoint> points);

// Replaces rotated by the points turned about centre by angle radians:
// (cx + dx cos - dy sin, cy + dx sin + dy cos). points may view rotated's own storage.
void RotatePoints(std::span<const tagAnnoPointF> points, tagAnnoPointF centre,
                  std::vector<tagAnnoPointF>& rotated, float angle);

// Intersection of the lines through P1P2 and P3P4 as parameters along each: the point is
// P1 + t1 (P2 - P1) = P3 + t2 (P4 - P3). Whether t1 and t2 lie within 0 to 1 is the caller's test.
// - false when a segment has equal end points or a coordinate is not finite (outputs untouched);
// - parallel lines: t1 and t2 receive the undivided numerators, and the result is true only when
//   one of them is 0 (collinear);
// - otherwise true with the divided parameters (saturated to the float range).
// Either output may be null.
bool IntersectSegments(float* t1, float* t2, tagAnnoPointF p1, tagAnnoPointF p2, tagAnnoPointF p3,
                       tagAnnoPointF p4);

// Whether segment (x1, y1)-(x2, y2) meets segment (x3, y3)-(x4, y4). Touching end points count;
// parallel and collinear segments, overlapping or not, do not. The products are exact for any
// coordinates in the signed 32-bit range; a coordinate outside it gives false.
bool SegmentsIntersect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3, int64_t y3,
                       int64_t x4, int64_t y4);
