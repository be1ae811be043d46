// The head drawn at the tip of a line: a pointed head (styles 1 and 2) or a round dot (style 3).
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"

class CAnnoDeviceContext;
class CAnnoLayerDrawSession;

inline constexpr uint32_t kAnnoArrowHeadPointed = 1;
inline constexpr uint32_t kAnnoArrowHeadPointedFlat = 2;
inline constexpr uint32_t kAnnoArrowHeadDot = 3;

// The sizes of a pointed head for a line of width w, with s(v) = v times the display scale:
// reach (where the barbs end) max(4w, s(6)); neck (where the head meets the line) max(6w, 10.5)
// for style 1 and the reach for style 2; half width max(4w, s(14)) / 2.
struct tagAnnoArrowHeadSize {
  float reach;
  float neck;
  float half_width;
};
tagAnnoArrowHeadSize AnnoArrowHeadSize(float width, uint32_t style);

// The head of the line from start to tip in the line format's colour and alpha, its bounds added
// to the dirty rectangle (widened by 2). 1, drawing nothing, for a null context or style, an alpha
// not above 0, a width of 0, points that are not finite, or a start equal to the tip (a line of no
// direction has no head). Styles other than 1 to 3 draw nothing and answer 0.
uint32_t AnnoDrawArrowHead(CAnnoDeviceContext* dc, const tagAnnoPointF& tip,
                           const tagAnnoPointF& start, const tagAnnoLineFormat& format,
                           const uint32_t* style);
uint32_t AnnoDrawArrowHead(const CAnnoLayerDrawSession& session, const tagAnnoPointF& tip,
                           const tagAnnoPointF& start, const tagAnnoLineFormat& format,
                           const uint32_t* style);
