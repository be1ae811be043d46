// PENDING: the drawable base (being built).
#include "whiteboard/objs/dc_obj.h"

#include "whiteboard/objs/dc_obj_line.h"

CDCObj::CDCObj(std::shared_ptr<wbsdk::data::IWBObj> obj) : obj_(std::move(obj)) {}
uint32_t CDCObj::DrawWithDecorations(CAnnoLayerDrawSession&, uint32_t, uint32_t) { return 1; }
uint64_t CDCObj::GetObjID() const { return kDCNoObjId; }
bool CDCObj::IsRenderable() const { return true; }
std::shared_ptr<wbsdk::data::IWBElement> CDCObj::GetParentElement() const { return nullptr; }
uint32_t CDCObj::GetObjType() const { return 0; }
uint32_t CDCObj::SetWorldTransform(const tagAnnoTransform&) { return 1; }
uint32_t CDCObj::SetTransform(const tagAnnoTransform&) { return 1; }
tagAnnoTransform CDCObj::GetWorldTransform() const { return kAnnoIdentityTransform; }
tagAnnoTransform CDCObj::GetTransform() const { return kAnnoIdentityTransform; }
CDCObjOutline CDCObj::GetTransformedOrientedBounds() const { return {}; }
bool CDCObj::OnTransformUpdated(CDCDoc*, bool) { return false; }
uint32_t CDCObj::GetTransformState() const { return 0; }
uint32_t CDCObj::SetTransformState(uint32_t) { return 1; }
bool CDCObj::IsTransformCaptured() const { return false; }
uint32_t CDCObj::SetLocalFlagB() { return 1; }
bool CDCObj::GetLocalFlagB() const { return true; }
uint32_t CDCObj::MoveForward() { return 1; }
uint32_t CDCObj::MoveToFront() { return 1; }
uint32_t CDCObj::MoveBackward() { return 1; }
uint32_t CDCObj::MoveToBack() { return 1; }
std::vector<std::shared_ptr<CDCObjLine>> CDCObj::GetConnectedLines() const { return {}; }
std::shared_ptr<CDCObj> CDCObj::GetParent() const { return nullptr; }
