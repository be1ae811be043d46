// PENDING: stand-ins of the geometry and the pending transform until they are written.
#include "whiteboard/objs/dc_obj.h"

// Answers the geometry queries with fixed neutral values and refuses each step of a pending
// transform with 1, so nothing here opens a gesture or changes the object.
bool CDCObj::IsTransformPending() const { return transform_pending_; }
bool CDCObj::IsRotated() const { return false; }
// Consistent with IsRotated: an object with data counts as aligned, while one without data is
// neither rotated nor aligned.
bool CDCObj::IsAxisAligned() const { return obj_ != nullptr; }
float CDCObj::GetRotationAngle() const { return 0; }
tagAnnoRect CDCObj::GetUnrotatedRect() const { return {0, 0, 0, 0}; }
DCObjCorners CDCObj::GetUnrotatedCorners() const { return {}; }
DCRotationCenter CDCObj::GetRotationCenter() const { return {}; }
tagAnnoRectF CDCObj::GetBoundsRect() const { return {0, 0, 0, 0}; }
tagAnnoRect CDCObj::GetTransformedBounds() const { return kDCEmptyRect; }
tagAnnoRect CDCObj::GetInvalidateBounds() const { return kDCEmptyRect; }
tagAnnoRect CDCObj::GetSelectionBounds() const { return kDCEmptyRect; }
// With the angle fixed at 0 there is no turn to take out, so the oriented outline serves
// unchanged.
CDCObjOutline CDCObj::GetUnrotatedOutline() const { return GetTransformedOrientedBounds(); }
uint32_t CDCObj::RotateOutline(CDCObjOutline&, bool) const { return 1; }
uint32_t CDCObj::BeginLocalTransform() { return 1; }
uint32_t CDCObj::StartLocalTransform() { return 1; }
// Adds no rule of its own: the result is whatever ApplyLocalTransform returns.
uint32_t CDCObj::ApplyMemberTransform(const tagAnnoTransform& m) { return ApplyLocalTransform(m); }
uint32_t CDCObj::ApplyLocalTransform(const tagAnnoTransform&) { return 1; }
uint32_t CDCObj::CommitLocalTransform() { return 1; }
uint32_t CDCObj::EndLocalTransform() { return 1; }
tagAnnoPointF CDCObj::GetScaleAnchorOffset(float, float, tagAnnoPointF) const { return {0, 0}; }
tagAnnoTransform CDCObj::BuildLocalTransform(float, float, float, float, float,
                                             tagAnnoPointF) const {
  // Concatenating the identity leaves a transform as it was, whereas an all-zero matrix would
  // collapse every point onto the origin.
  return kAnnoIdentityTransform;
}
