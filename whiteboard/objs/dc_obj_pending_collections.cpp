// PENDING: stand-in of the session mapping that render/anno_session_outline.cpp brings; this file goes when that lands.
#include "render/anno_session_draw_routines.h"

std::vector<tagAnnoPointF> AnnoMapOutlineToSession(const CAnnoLayerDrawSession&,
                                                   const std::vector<tagAnnoPointF>& points) {
  return points;
}
