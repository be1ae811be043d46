// The drawable of an image placed on a page: nothing until the application has fetched its
// content and marked it ready; then its vector text drawn as vector graphics, or its picture
// file drawn through the device context's image cache into its box, turned with the object.
#pragma once

#include <cstdint>

#include "whiteboard/objs/dc_obj.h"

class CDCObjImage : public CDCObj {
 public:
  using CDCObj::CDCObj;

  // ==== Overrides (dc_obj_image.cpp) ====
  uint32_t Draw(CAnnoLayerDrawSession& session) override;
};
