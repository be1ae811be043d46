// The tool factory: which tool class each tool-type code gets (one table for
// the whole range 0 to 92) and the construction of a tool by code.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"

inline constexpr int32_t kAnnoFirstToolCode = 0;
inline constexpr int32_t kAnnoLastToolCode = 92;
// Setting this code's format is accepted and changes nothing.
inline constexpr int32_t kAnnoToolCodeIgnoredFormat = 8;

constexpr bool AnnoIsToolCode(int32_t code) {
  return code >= kAnnoFirstToolCode && code <= kAnnoLastToolCode;
}

// A new tool for code in the family the settings choose (mode 2: whiteboard,
// else classic), with no reference taken yet; null for a code outside 0 to 92,
// a code without a tool, or a code whose tool class is not available in this
// build.
CAnnoTool* AnnoCreateTool(int32_t code, const CAnnoAppSettings* settings);
