// PENDING: the connector's drawing, its end handles, hit test, label square and geometry.
#include "whiteboard/objs/dc_obj_line.h"

bool CDCObjLine::IsStraightLine() const { return CDCObjText::IsStraightLine(); }
bool CDCObjLine::IsRotated() const { return CDCObjText::IsRotated(); }
uint32_t CDCObjLine::GetColor(uint32_t* colour) const { return CDCObj::GetColor(colour); }
uint32_t CDCObjLine::SetColor(uint32_t rgb) { return CDCObj::SetColor(rgb); }
tagAnnoRectF CDCObjLine::GetBoundsRect() const { return CDCObjText::GetBoundsRect(); }
tagAnnoRect CDCObjLine::GetInvalidateBounds() const { return CDCObjText::GetInvalidateBounds(); }
tagAnnoRect CDCObjLine::GetDecorationBounds() const { return CDCObjText::GetDecorationBounds(); }
CDCObjOutline CDCObjLine::GetPaddedOutline() const { return CDCObjText::GetPaddedOutline(); }
CDCObjOutline CDCObjLine::GetSelectionOutline() const { return CDCObjText::GetSelectionOutline(); }
CDCObjOutline CDCObjLine::GetTransformedOrientedBounds() const {
  return CDCObjText::GetTransformedOrientedBounds();
}
uint32_t CDCObjLine::DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                          const CDCObjOutline& outline) {
  return CDCObjText::DrawSelectionOutline(session, outline);
}
uint32_t CDCObjLine::HitTestHandle(tagAnnoPoint pt, tagAnnoPoint* anchor, bool outside) const {
  return CDCObjText::HitTestHandle(pt, anchor, outside);
}
tagAnnoRect CDCObjLine::GetTextBounds() const { return kDCEmptyRect; }
uint32_t CDCObjLine::Draw(CAnnoLayerDrawSession&) { return 1; }
