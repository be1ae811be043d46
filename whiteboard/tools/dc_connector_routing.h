// Where a connector runs between the objects it joins: the routing of its inner points for each
// line type (straight, elbow, curve), the curve's control points alone (the line tool's
// preview), the placement of the copy a connector dropped on empty canvas makes, and the ray
// intersection the elbow routing turns its corners with. All coordinates are page coordinates.
// GetObjConnectionPoint and RouteConnectorForObjs, which the drawables use too, are declared
// with the drawables (whiteboard/objs/dc_obj.h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/anno_geometry_types.h"

class CDCObj;

// The four corners of an object's oriented bounds, as GetTransformedOrientedBounds gives them:
// top-left, top-right, bottom-right, bottom-left of its local rectangle, mapped to the page.
struct ObjOutline {
  std::array<tagAnnoPointF, 4> corners{};
};

// Line types (attribute 29).
inline constexpr uint32_t kDCLineStraight = 1;
inline constexpr uint32_t kDCLineElbow = 2;
inline constexpr uint32_t kDCLineCurve = 3;

// Rewrites the inner points of points for the line type between the outlines (either may be
// absent); the first and last points are the ends and stay. Straight and unknown types leave the
// list alone, and so does any geometry that is not finite.
void RouteConnector(const ObjOutline* start, const ObjOutline* end, uint32_t line_type,
                    std::vector<tagAnnoPointF>& points);

// The curve's two control points alone (points[1] and points[2] of a four-point list).
void ComputeConnectorControls(const ObjOutline* start, const ObjOutline* end,
                              std::vector<tagAnnoPointF>& points);

// Where the copy of a connector's start object goes when the connector is dropped on empty
// canvas: the copy's side facing the start object ends at the drop point.
struct DuplicatePlacement {
  ObjOutline outline;        // the copy's corners
  uint32_t end_index = 0;    // the copy's connection index the connector ends at
  int32_t outline_code = 0;  // what the copy's ghost is drawn as
  tagAnnoPointF offset{};    // from the start object to the copy
};

// False for an object kind without an outline code (only shapes, texts and sticky notes are
// copied), a start index above 3 or geometry that is not finite. drag_start is the start
// object's connection point at start_index, drop the release point.
bool ComputeDuplicatePlacement(const CDCObj& start_object, uint32_t start_index,
                               const tagAnnoPointF& drag_start, const tagAnnoPointF& drop,
                               DuplicatePlacement& placement);

// The meeting point of the rays p + t·d and q + s·e (t, s ≥ 0); false when they do not meet or
// a direction is zero. Collinear rays meet at p.
bool IntersectRays(const tagAnnoPointF& p, const tagAnnoPointF& d, const tagAnnoPointF& q,
                   const tagAnnoPointF& e, tagAnnoPointF& x);
