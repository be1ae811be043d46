// The whiteboard's tool factory: which whiteboard tool each tool-type code gets. The tool set
// takes the reference and sets every new tool up (cursor, format, flags).
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"

// A new whiteboard tool for code (no reference taken), or null for a code without one.
CAnnoTool* DCCreateTool(int32_t code, const CAnnoAppSettings* settings);
