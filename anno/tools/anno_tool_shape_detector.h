// The shape-detecting pen: while the button is down it draws like the plain pen; at release it
// hands its owner the clean shape the stroke was recognised as instead of the freehand stroke.
#pragma once

#include <cstdint>

#include "anno/tools/anno_shape_recognizer.h"
#include "anno/tools/anno_tool_pen.h"
#include "engine/anno_app_settings.h"

class CAnnoLayerDrawSession;

// Results: 0 success; 1 without owner, for an empty stroke, a dot or an object the owner does
// not make; results of several steps are ORed.
class CAnnoToolShapeDetector final : public CAnnoToolScribble {
 public:
  CAnnoToolShapeDetector(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoToolScribble(tool_type, settings) {}

  // The points collected so far with the tool's line format: a dot of the pen's width for one
  // point, an open polyline for more, nothing for none.
  uint32_t DrawOverlay(CAnnoLayerDrawSession& session) override;
  // Lines and angles become pen objects with their 2 or 3 points, polygons pen objects with their
  // vertices closed by repeating the first, curves smooth pen objects with the lightly simplified
  // stroke, ellipses and circles auto-shape ellipses over their axis-aligned bounding box with the
  // tool's line and fill formats. A dot adds nothing.
  uint32_t CommitStroke() override;

 private:
  uint32_t CommitEllipse(const AnnoRecognizedShape& shape);
};
