// PENDING: stand-ins of the collection's and the group's overrides until they are written.
#include "whiteboard/objs/dc_obj_group.h"

uint32_t CDCObjs::DrawInteractive(CAnnoLayerDrawSession&, bool, const uint32_t*, bool) {
  return 1;
}
uint32_t CDCObjs::DrawSelectionOutline(CAnnoLayerDrawSession&, const CDCObjOutline&) { return 1; }
bool CDCObjs::HasRotateHandle() const { return true; }
bool CDCObjs::KeepsAspectRatio() const { return false; }
uint32_t CDCObjs::SetColor(uint32_t) { return 0; }
uint32_t CDCObjs::GetObjType() const { return members_.size() == 1 ? members_[0]->GetObjType() : 0; }
void CDCObjs::SetLocalState(uint32_t) {}
tagAnnoRect CDCObjs::GetTransformedBounds() const { return kDCEmptyRect; }
tagAnnoRect CDCObjs::GetInvalidateBounds() const { return kDCEmptyRect; }
CDCObjOutline CDCObjs::GetSelectionOutline() const { return GetPaddedOutline(); }
CDCObjOutline CDCObjs::GetTransformedOrientedBounds() const { return {}; }
uint32_t CDCObjs::UsesFallbackImage() const { return 0; }
uint32_t CDCObjs::GetHiddenHandleMask() const { return 0xFF; }
uint32_t CDCObjs::BeginLocalTransform() { return 1; }
uint32_t CDCObjs::ApplyMemberTransform(const tagAnnoTransform&) { return 1; }
uint32_t CDCObjs::CommitLocalTransform() { return 1; }
tagAnnoPointF CDCObjs::GetScaleAnchorOffset(float kx, float ky, tagAnnoPointF anchor) const {
  return {(1 - kx) * anchor.x, (1 - ky) * anchor.y};
}
std::shared_ptr<CDCObj> CDCObjs::GetOutermostGroup() const { return nullptr; }
std::vector<std::shared_ptr<CDCObjLine>> CDCObjs::GetConnectedLines() const { return {}; }
bool CDCObjs::HasObjID(uint64_t) const { return false; }

bool CDCObjGroup::HasRotateHandle() const { return CDCObj::HasRotateHandle(); }
bool CDCObjGroup::KeepsAspectRatio() const { return false; }
uint32_t CDCObjGroup::GetColor(uint32_t*) const { return 1; }
uint32_t CDCObjGroup::SetColor(uint32_t) { return 1; }
void CDCObjGroup::SetLocalState(uint32_t) {}
tagAnnoRect CDCObjGroup::GetTransformedBounds() const { return CDCObj::GetTransformedBounds(); }
tagAnnoRect CDCObjGroup::GetInvalidateBounds() const { return CDCObj::GetInvalidateBounds(); }
tagAnnoRect CDCObjGroup::GetDecorationBounds() const { return CDCObj::GetDecorationBounds(); }
CDCObjOutline CDCObjGroup::GetUnrotatedOutline() const { return CDCObj::GetUnrotatedOutline(); }
CDCObjOutline CDCObjGroup::GetPaddedOutline() const { return CDCObj::GetPaddedOutline(); }
CDCObjOutline CDCObjGroup::GetSelectionOutline() const { return CDCObj::GetSelectionOutline(); }
CDCObjOutline CDCObjGroup::GetTransformedOrientedBounds() const { return CDCObj::GetTransformedOrientedBounds(); }
uint32_t CDCObjGroup::UsesFallbackImage() const { return CDCObj::UsesFallbackImage(); }
uint32_t CDCObjGroup::GetHiddenHandleMask() const { return CDCObj::GetHiddenHandleMask(); }
uint32_t CDCObjGroup::BeginLocalTransform() { return 1; }
uint32_t CDCObjGroup::StartLocalTransform() { return 1; }
uint32_t CDCObjGroup::ApplyMemberTransform(const tagAnnoTransform&) { return 1; }
uint32_t CDCObjGroup::ApplyLocalTransform(const tagAnnoTransform&) { return 1; }
uint32_t CDCObjGroup::CommitLocalTransform() { return 1; }
uint32_t CDCObjGroup::EndLocalTransform() { return 1; }
bool CDCObjGroup::OnTransformUpdated(CDCDoc* document, bool from_member) {
  return CDCObj::OnTransformUpdated(document, from_member);
}
std::vector<std::shared_ptr<CDCObjLine>> CDCObjGroup::GetConnectedLines() const { return {}; }
bool CDCObjGroup::HasObjID(uint64_t id) const { return GetObjID() == id || FindChildById(id); }
uint32_t CDCObjGroup::Draw(CAnnoLayerDrawSession&) { return 1; }

// Stand-ins of the shared outline helpers the geometry uses, until the renderability file holds
// them.
#include <algorithm>

#include "whiteboard/objs/dc_obj_renderable.h"

void TransformRectBounds(tagAnnoRectF& rect, const tagAnnoTransform& transform) {
  const tagAnnoPointF corners[] = {
      ApplyAffine(transform, {rect.left, rect.top}), ApplyAffine(transform, {rect.right, rect.top}),
      ApplyAffine(transform, {rect.left, rect.bottom}),
      ApplyAffine(transform, {rect.right, rect.bottom})};
  rect = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const tagAnnoPointF& p : corners) {
    rect.left = std::min(rect.left, p.x);
    rect.top = std::min(rect.top, p.y);
    rect.right = std::max(rect.right, p.x);
    rect.bottom = std::max(rect.bottom, p.y);
  }
}
CDCObjOutline MakeObjOutline(const DCObjCorners& corners) {
  return {std::vector<tagAnnoPointF>(corners.begin(), corners.end()), true};
}
