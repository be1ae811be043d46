// The line width the whiteboard's note and hand tools keep after a host format: SetFormat scales
// the host's width to device units, and these tools take it back to host units.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

// width / scale rounded half up, kept within the field; the width stays as it is when the scale
// counts as 0 or 1 (within 1e-6) or is not finite.
uint32_t DCUnscaledLineWidth(uint32_t width, float scale);

// The format's line width replaced by DCUnscaledLineWidth of it.
void DCUnscaleFormatWidth(tagAnnoToolFormat& format, float scale);
