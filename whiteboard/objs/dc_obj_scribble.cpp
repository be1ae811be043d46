// PENDING: the stroke's three drawing styles, its colour and its unturned corners.
#include "whiteboard/objs/dc_obj_scribble.h"

CDCObjScribble::~CDCObjScribble() = default;
uint32_t CDCObjScribble::GetColor(uint32_t* colour) const { return CDCObj::GetColor(colour); }
uint32_t CDCObjScribble::SetColor(uint32_t rgb) { return CDCObj::SetColor(rgb); }
DCObjCorners CDCObjScribble::GetUnrotatedCorners() const { return CDCObj::GetUnrotatedCorners(); }
uint32_t CDCObjScribble::UsesFallbackImage() const { return CDCObj::UsesFallbackImage(); }
uint32_t CDCObjScribble::Draw(CAnnoLayerDrawSession&) { return 1; }
