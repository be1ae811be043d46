// PENDING: stand-ins of the drawing with marks, the hit test, the local data and the fallback
// drawing until they are written (nothing drawn: 1).
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_fallback.h"

uint32_t CDCObj::DrawWithDecorations(CAnnoLayerDrawSession&, bool, const uint32_t*) { return 1; }
uint32_t CDCObj::DrawInteractive(CAnnoLayerDrawSession&, bool, const uint32_t*, bool) { return 1; }
uint32_t CDCObj::DrawSelectionOutline(CAnnoLayerDrawSession&, const CDCObjOutline&) { return 1; }
uint32_t CDCObj::DrawConnectionPoints(CAnnoLayerDrawSession&, const CDCObjOutline&, bool,
                                      const uint32_t*) {
  return 1;
}
uint32_t CDCObj::DrawRotateHandle(CAnnoLayerDrawSession&, const CDCObjOutline&, bool) { return 1; }
uint32_t CDCObj::HitTestHandle(tagAnnoPoint, tagAnnoPoint*, bool) const { return 0; }
uint32_t CDCObj::UsesFallbackImage() const { return IsRenderable() ? 0 : 1; }
uint32_t CDCObj::GetHiddenHandleMask() const { return hidden_handle_mask_; }
tagAnnoRectF CDCObj::GetLocalRect() const { return {0, 0, 0, 0}; }
uint32_t CDCObj::SetLocalRect(const tagAnnoRectF&) { return 1; }
uint32_t CDCObj::GetLocalString(uint32_t, std::wstring*) const { return 1; }
uint32_t CDCObj::SetLocalString(uint32_t, const std::wstring&) { return 1; }
uint32_t CDCObj::ClearLocalStrings() { return 1; }
uint32_t CDCObj::GetLocalValue() const { return 0; }
SvgImage* CDCObj::LoadVectorImage(const std::string&, bool) const { return nullptr; }
tagAnnoPoint CDCObj::GetFallbackImageOffset() const { return {0, 0}; }
// The group's marks alone, as the view drew a selected member's group until now.
uint32_t DrawObjPendingFrame(const CDCObj& obj, CAnnoLayerDrawSession& session) {
  return const_cast<CDCObj&>(obj).DrawInteractive(session, true, nullptr, false);
}
