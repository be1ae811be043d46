// The pending local transform a gesture changes before it commits, the reaction to an outside
// change of the transform, and the transform-gesture state of the data object.
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::WBMatrix;

tagAnnoTransform CDCObj::GetWorldTransform() const {
  WBMatrix m = wbsdk::data::kWBIdentity;
  if (obj_) obj_->GetWorldTransform(m);
  return ToAnnoTransform(m);
}

bool CDCObj::OnTransformUpdated(CDCDoc* document, bool from_member) {
  // A group shown as one picture answers for everything inside it. The group answers for
  // itself: in a parent chain that loops (peer data) it lies inside a fallback group too.
  if (!from_member) {
    if (auto group = TopLevelGroupOf(*this)) return group->OnTransformUpdated(document, true);
  }
  if (IsRenderable()) {
    const bool captured = IsTransformCaptured();
    SetTransformState(kDCCaptureIdle);
    return captured;
  }
  const uint32_t state = GetTransformState();
  if (GetLocalFlagB() || state == kDCCaptureAsked) return false;
  if (state == kDCCaptureWaiting) {
    // A capture is under way: mark the object to be captured again when it ends.
    SetLocalFlagB();
    return false;
  }
  SetTransformState(kDCCaptureAsked);
  if (document != nullptr) document->CaptureObjectTransform(this);
  return false;
}

uint32_t CDCObj::GetTransformState() const {
  uint32_t state = 0;
  if (obj_) obj_->GetTransformState(state);
  return state;
}

uint32_t CDCObj::SetTransformState(uint32_t state) {
  if (!obj_) return 1;
  obj_->SetTransformState(state);
  return 0;
}
