// The outlines of the whiteboard's shape types: one table of every type's outline (a path
// template in the unit square, a polygon made from the box corners, the inscribed ellipse, the box
// edge, or none), the mapping of the unit square onto a shape's box, and the pure hit tests over
// a built outline (the parity walk of a template, its stroke walk, the segment-end tests).
//
// A shape object reads its own state (corners, shape type, world transform, line style, fill,
// whether a transform is captured, its bounds) and hands plain values here:
//   corners  = its four transformed corners (c0 to c1 along local x, c0 to c3 along local y);
//   ComputeUnitSquareTransform(corners, unit);
//   BuildShapeOutline(type, corners, unit, world, outline);
//   point:   ShapeOutlineHitPoint(outline, p, ShapePointTolerance(caller, line_width))
//   segment: ShapeOutlineHitSegment(outline, p0, p1, filled, ShapeSegmentTolerance(line_width))
// Nothing here allocates except the cubic-distance queries of the walks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "wbsdk/src/data/wb_plane_geometry.h"

namespace wbsdk::data {

enum class ShapeOutlineKind : uint8_t {
  kNone,
  kTemplate,  // a path template (verbs over unit-square points)
  kPolygon,   // a convex polygon: the corners, edge midpoints, the triangle or the barrel
  kEllipse,   // the ellipse inscribed in the box
  kBoxEdge,   // the edge of the box only (stamps)
};

// A path template: verbs M (2 numbers), L (2), C (6), A (7, positions first and last), Z (0)
// over a list of numbers; Z draws nothing, so a closed subpath returns to its first point itself.
struct ShapeOutlineTemplate {
  const char* verbs = "";
  const float* numbers = nullptr;
  size_t number_count = 0;
  WBPoint inside;  // a point inside the filled area
};

// The vertices of a kPolygon outline, from the box corners c0..c3.
enum class ShapePolygonForm : uint8_t {
  kCorners,           // c0, c1, c2, c3 (rectangle)
  kMidpoints,         // the midpoints of the four edges (diamond)
  kTriangle,          // the midpoint of c0c1, c2, c3
  kBarrel,            // fourteen unit-square points, curved ends at the top and bottom
  kBarrelTransposed,  // the same with x and y exchanged (hard disk)
};

// One row of the outline table.
struct ShapeOutlineEntry {
  uint32_t shape_type;
  ShapeOutlineKind kind;
  ShapePolygonForm polygon;   // kPolygon only
  ShapeOutlineTemplate path;  // kTemplate only
};

constexpr size_t kMaxOutlinePoints = 77;    // the largest template (multiple documents)
constexpr size_t kMaxPolygonVertices = 14;  // the barrel

// The table row of a shape type; nullptr for a type without an outline (1009, unknown codes).
const ShapeOutlineEntry* FindShapeOutline(uint32_t shape_type);
// Every row, in type order (55 rows).
const ShapeOutlineEntry* ShapeOutlineTable(size_t* count);

// The outline of one shape for one test, mapped onto the page.
struct ShapeOutline {
  ShapeOutlineKind kind = ShapeOutlineKind::kNone;
  // kTemplate: the mapped copy; path.numbers points into numbers below.
  ShapeOutlineTemplate path;
  std::array<float, 2 * kMaxOutlinePoints> numbers{};
  // kPolygon: the vertices on the page.
  std::array<WBPoint, kMaxPolygonVertices> vertices{};
  size_t vertex_count = 0;
  // kEllipse and kBoxEdge: the corners; kEllipse: its angle.
  std::array<WBPoint, 4> corners{};
  float angle = 0;

  ShapeOutline() = default;
  ShapeOutline(const ShapeOutline&) = delete;  // path points into this object
  ShapeOutline& operator=(const ShapeOutline&) = delete;
};

// The transform (a, b, c, d, tx, ty) that sends (0, 0), (1, 0) and (0, 1) to c0, c1 and c3; for a
// rectangle, rotated or mirrored, also (1, 1) to c2, and a sheared box keeps its shear.
void ComputeUnitSquareTransform(const WBPoint corners[4], float out[6]);

// The ellipse's angle from the world transform's first row: acos(a / √(a² + b²)), positive when
// b > 0; 0 when a = b = 0.
float ShapeEllipseAngle(const float world[6]);

// Maps the numbers in place along the verbs: M and L one pair, C three, A its first and last.
void TransformOutlinePoints(const char* verbs, float* numbers, size_t number_count,
                            const float m[6]);

// Builds the outline of a shape type onto the box; a type without one gives kNone.
void BuildShapeOutline(uint32_t shape_type, const WBPoint corners[4], const float unit[6],
                       const float world[6], ShapeOutline& out);

// The area walk over a mapped template: 0 when p lies within t of any stroke or inside the
// figure, -1 otherwise. Inside means the segment from the inside point to p crosses the outline an
// even number of times. Only closed subpaths (those that return to their first point) are
// counted; open strokes (a cube's inner edges, an actor's limbs) are hit but enclose nothing. A
// vertex on that segment counts once when the outline passes through it and an even number of
// times when the outline only touches it.
int32_t WalkShapeOutline(const ShapeOutlineTemplate& path, WBPoint inside, WBPoint p, float t);
// The stroke walk: 0 when p lies within t of any stroke, -1 otherwise.
int32_t WalkShapeOutlineStroke(const ShapeOutlineTemplate& path, WBPoint p, float t);
// Maps an unmapped template and its inside point by m, then tests p1 and then p0: the area walk
// when filled, the stroke walk when not.
bool TestShapeOutlineSegment(const ShapeOutlineTemplate& path, const float m[6], WBPoint p0,
                             WBPoint p1, bool filled, float t);

// The stroke allowance of a line width (the first value of the line style): (w >> 1) + 3, and 0
// without a line style.
float ShapeStrokeAllowance(std::optional<uint32_t> line_width);
// Point tests widen the caller's tolerance by the allowance; the segment test uses it alone.
float ShapePointTolerance(float caller_tolerance, std::optional<uint32_t> line_width);
float ShapeSegmentTolerance(std::optional<uint32_t> line_width);

// The outline part of a shape's point test (hit on or inside the outline; a box edge only on the
// edge) and of its segment test (only the two ends are tested; filled decides whether an end
// inside counts).
bool ShapeOutlineHitPoint(const ShapeOutline& outline, WBPoint p, float t);
bool ShapeOutlineHitSegment(const ShapeOutline& outline, WBPoint p0, WBPoint p1, bool filled,
                            float t);

}  // namespace wbsdk::data
