// The two transform routines of layer drawing: back to the layer's display frame, and rotation of
// the current transform about a point.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "render/anno_device_context.h"

// Sets the transform to the layer's flipped, display-scaled frame (a = s, b = c = 0, d = −s with
// s the display's backing scale), keeping the current translation; any rotation and scaling the
// transform held are dropped. 1, changing nothing, for a null context, a transform that cannot be
// read, or a backing scale that counts as zero or is not finite.
uint32_t AnnoSetDisplayTransform(CAnnoDeviceContext* dc);

// Rotates the current transform M by angle (radians; positive turns from the x axis toward the
// y axis of user space) about centre: the new transform is M · T(centre) · R(angle) · T(−centre),
// so centre lands on the same target pixel as before, whatever rotation or scaling M already
// holds. 1, changing nothing, for a null context, a transform that cannot be read, or a centre or
// angle that is not finite; otherwise SetTransform's result.
uint32_t AnnoRotateAboutPoint(CAnnoDeviceContext* dc, const tagAnnoPointF& centre, float angle);
