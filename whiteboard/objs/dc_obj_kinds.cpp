// The placeholder's drawing: a kind this client does not know shows the picture a peer sent.
#include "whiteboard/objs/dc_obj_kinds.h"

#include "whiteboard/objs/dc_obj_fallback.h"

uint32_t CDCObjUnknown::Draw(CAnnoLayerDrawSession& session) {
  return DrawObjFallbackImage(*this, session);
}
