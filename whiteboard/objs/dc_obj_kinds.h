// The drawable kinds other than groups and collections, as the factory makes them by object
// type: texts (and the kinds that hold text: shapes, sticky notes, connector lines), scribbles,
// images and the placeholder for kinds this client does not know.
#pragma once

#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_image.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_scribble.h"
#include "whiteboard/objs/dc_obj_text.h"

// The placeholder of kinds this client does not draw: only its fallback image.
class CDCObjUnknown : public CDCObj {
 public:
  using CDCObj::CDCObj;
  bool HasConnectionPoints() const override { return false; }
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};
