// The stamp tool: one click places a small fixed-size glyph (a block arrow, a check mark, a cross,
// a star, a heart or a question mark) centred on the point, drawn at once and handed to the owner
// as a stamp object.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"

// Codes 25, 26, 27, 31, 32 and 33. Results: 0 success, ORed over the calls made; 1 without owner,
// layer, or a stamp object from the owner.
class CAnnoToolAutoStamp final : public CAnnoTool {
 public:
  CAnnoToolAutoStamp(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoTool(tool_type, settings) {}

  // The glyph's size rectangle and colour, and for the line glyphs a round solid line whose width
  // follows the tool's scale (the glyph's size does not); the part a glyph does not use keeps what
  // it had. 1, changing nothing, for a code without glyph.
  uint32_t InitFormat() override;
  // Clears the feedback layer at the end of each click when the local user shares.
  uint32_t InitFlags() override;
  // A left click moves the size rectangle to be centred on the point, draws the glyph there (on
  // the feedback layer, or straight onto layer 2 when the local user shares) and adds a stamp
  // object over it. Moves draw nothing.
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The glyph in the size rectangle with the tool's format.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // The shape code of the glyph; -1 for a code without glyph.
  int32_t GetShapeCode() const;

 private:
  uint32_t Stamp(int32_t x, int32_t y);
};
