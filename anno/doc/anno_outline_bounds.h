// Bounds of point outlines: the axis-aligned quad around two outlines, and a point test against
// an outline's box grown by a tolerance.
#pragma once

#include <vector>

#include "anno/anno_engine.h"

// points (at least four) receives, in its first four entries, the bounding quad of its points
// and other's (top-left, top-right, bottom-right, bottom-left). With fewer than two points in
// all, the four corners take the first point.
void UnionOutlineBounds(std::vector<tagAnnoPointF>& points, const std::vector<tagAnnoPointF>& other);
// False unless quad has exactly four points; else whether (x, y) lies in its bounding box grown
// by tolerance on every side.
bool PointInQuadWithTolerance(const std::vector<tagAnnoPointF>& quad, int32_t x, int32_t y,
                              float tolerance);
