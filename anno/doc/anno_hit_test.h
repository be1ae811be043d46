// Hit tests of the classic annotation objects: is a point near a segment or polyline, inside a
// polygon, and inside, on or outside the band around an ellipse or a rectangle.
#pragma once

#include <cstdint>
#include <span>

#include "engine/anno_geometry_types.h"

// Answers of the band tests; the near tests answer kHitOnOutline or kHitOutside.
inline constexpr int32_t kHitInside = 1;
inline constexpr int32_t kHitOnOutline = 0;
inline constexpr int32_t kHitOutside = -1;

// Answers of PointInPolygon.
inline constexpr int32_t kInPolygon = 1;
inline constexpr int32_t kNotInPolygon = 0;

// Tolerances are in coordinate units. A negative tolerance counts as 0; one beyond 2^32, wider
// than the distance between any two 32-bit coordinates, counts as 2^32.

// kHitOnOutline when the point lies near segment ab, else kHitOutside. The point must lie within
// the segment's box grown by the tolerance. An upright segment (a single point included) is then
// hit within the tolerance across it, a level one likewise; a slanted one when the horizontal or
// the vertical distance to its line is below 1.41 times the tolerance (truncated to a whole unit).
int32_t HitTestSegment(tagAnnoPoint a, tagAnnoPoint b, tagAnnoPoint point, int64_t tolerance);

// kHitOnOutline when the point is near one of the segments between consecutive points,
// kHitOutside otherwise and for fewer than two points.
int32_t HitTestPolyline(std::span<const tagAnnoPoint> points, tagAnnoPoint point,
                        int64_t tolerance);

// As HitTestPolyline, with the closing side from the last point back to the first; a single
// point is a segment of length 0. kHitOutside for no points.
int32_t HitTestPolygonOutline(std::span<const tagAnnoPoint> points, tagAnnoPoint point,
                              int64_t tolerance);

// kInPolygon when the point lies inside the closed polygon by the even-odd rule, else
// kNotInPolygon (also for no points). Points on the boundary are split half-open, so that two
// polygons sharing a side never both claim its points: a point on a side with the inside toward
// larger x counts as inside, with the inside toward smaller x as outside; on a level side, inside
// when the inside lies toward larger y. Exact for any 32-bit coordinates.
int32_t PointInPolygon(std::span<const tagAnnoPoint> points, tagAnnoPoint point);

// Classifies the point against the ellipse inscribed in the rectangle with corners c1 and c2 (in
// either order): kHitInside within the ellipse shrunk by the tolerance on each radius,
// kHitOutside beyond the ellipse grown by it, kHitOnOutline in between. A radius not larger than
// the tolerance leaves nothing inside: the whole ellipse lies on the band.
int32_t HitTestEllipse(tagAnnoPoint c1, tagAnnoPoint c2, tagAnnoPoint point, int64_t tolerance);

// Classifies the point against the rectangle with corners c1 and c2 (in either order):
// kHitOutside beyond the rectangle grown by the tolerance (its edges belong to the band),
// kHitInside strictly inside the rectangle shrunk by it, kHitOnOutline in between.
int32_t HitTestRectBand(tagAnnoPoint c1, tagAnnoPoint c2, tagAnnoPoint point, int64_t tolerance);
