// Filling a new auto-shape object from a tool: what the shape tools, the shape-detecting pen and
// the stamps share once the owner has made the object.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "engine/anno_geometry_types.h"

// Gives the shape a copy of the tool's line and fill formats (framed as object sections) and the
// two corners (left, top) and (right, bottom) in their order, mapped back through the object's
// transform when it has one, then rebuilds its bounds. 0, or 1 when the transform cannot be
// inverted (the corners are then taken as they are).
uint32_t AnnoFillAutoShape(CAnnoObjAutoShape& shape, const tagAnnoToolFormat& format,
                           const tagAnnoRect& corners);
