// The point test of a four-point frame (a selection or text box outline) with a tolerance.
#pragma once

#include <span>

#include "engine/anno_geometry_types.h"

// False unless quad holds exactly four points. Otherwise the answer is whether point lies in the
// bounding box of the four points grown by tolerance on every side, decided by the even-odd
// crossing rule: the low edges (left and top) belong to the box, the high ones (right, bottom) do
// not. A negative tolerance shrinks the box, and a box shrunk past empty holds no point; a NaN
// tolerance answers false.
bool HitTestQuad(std::span<const tagAnnoPoint> quad, const tagAnnoPoint& point, float tolerance);
