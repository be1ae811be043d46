// CAnnoToolSet: an application's tools, one per tool-type code, built together when the
// application starts; it carries the host's formats and the display scale to them.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "anno/tools/anno_tool.h"

class CAnnoToolSet {
 public:
  virtual ~CAnnoToolSet() = default;

  // Builds every tool of the family the settings choose; the OR of their set-up results.
  virtual uint32_t CreateTools() = 0;
  // Releases every tool; the set is empty and back at scale 1 afterwards.
  virtual void Clear() = 0;
  // The tool filed under code, or null (no such code, or the code has no tool).
  virtual CAnnoTool* FindTool(int32_t code) = 0;
  // Gives one tool a host format (host units); 1 for a code without tool. Alphas are taken within
  // 0 to 1 and line widths up to kAnnoMaxHostLineWidth (logged when changed); the caller's record
  // stays as it is.
  virtual uint32_t SetToolFormat(int32_t code, const tagAnnoRect& size,
                                 const tagAnnoToolFormat& format) = 0;
  // Reads one tool's size rectangle and format back in host units; nothing for a code without
  // tool.
  virtual void UnscaleRect(int32_t code, tagAnnoRect& size, tagAnnoToolFormat& format) = 0;
  // Rescales every tool to the display scale; 1 for a scale that counts as zero.
  virtual uint32_t SetScale(float scale) = 0;

 protected:
  CAnnoToolSet() = default;
  CAnnoToolSet(const CAnnoToolSet&) = default;
  CAnnoToolSet& operator=(const CAnnoToolSet&) = default;
};
