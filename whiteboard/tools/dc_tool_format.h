// What the whiteboard tools share of their format: the line width taken back to host units after
// a host format (SetFormat scales the host's width to device units), and the line-style record
// the tools write to the objects they make.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/tools/anno_tool_format.h"
#include "wbsdk/src/data/wb_obj.h"

// trunc(width / scale + 0.5), the division in single precision, kept within the field; the width
// stays as it is when the scale counts as 0 or 1 (within 1e-6), is not finite or is negative.
uint32_t DCUnscaledLineWidth(uint32_t width, float scale);

// The format's line width replaced by DCUnscaledLineWidth of it.
void DCUnscaleFormatWidth(tagAnnoToolFormat& format, float scale);

// The tool's stroke style as the drawables' line-style record (attribute 23).
wbsdk::data::WBLineStyle DCLineStyleRecord(const AnnoToolStrokeStyle& style);
