// PENDING: the kinds' drawing comes with each kind's own code; until then nothing is drawn.
#include "whiteboard/objs/dc_obj_kinds.h"

CDCObjNote::CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj) : CDCObjText(std::move(obj)) {
  hidden_handle_mask_ = 0xAA;
}

uint32_t CDCObjText::Draw(CAnnoLayerDrawSession&) { return 1; }
uint32_t CDCObjScribble::Draw(CAnnoLayerDrawSession&) { return 1; }
uint32_t CDCObjImage::Draw(CAnnoLayerDrawSession&) { return 1; }
uint32_t CDCObjUnknown::Draw(CAnnoLayerDrawSession&) { return 1; }
