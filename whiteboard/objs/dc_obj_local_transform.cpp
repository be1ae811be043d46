// The pending local transform a gesture changes before it commits, the transforms a gesture
// builds from its scale, move and turn, the reaction to an outside change of the transform, and
// the transform-gesture state of the data object.
#include <cmath>

#include "anno/doc/anno_transform.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_renderable.h"
#include "whiteboard/objs/dc_obj_walk.h"

namespace {

// The selection state while a local transform is pending.
constexpr uint32_t kPendingLocalState = 2;

tagAnnoTransform InverseOf(const tagAnnoTransform& t) {
  // A transform that cannot be inverted is inverted as the identity.
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  InvertAffine(inverse, t);
  return inverse;
}

// The transform that scales by (sx, sy), then turns by angle, then moves by (tx, ty).
tagAnnoTransform ScaledTurn(double sx, double sy, double angle, double tx, double ty) {
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  return {static_cast<float>(sx * cos_a), static_cast<float>(sx * sin_a),
          static_cast<float>(-sy * sin_a), static_cast<float>(sy * cos_a),
          static_cast<float>(tx), static_cast<float>(ty)};
}

// Set while a call is handed up to an enclosing group: the group's own call runs the base
// operation again, and in a parent chain that loops (peer data) the group lies inside a fallback
// group itself; it then answers for itself instead of handing the call on for ever. Main thread
// only.
bool handing_to_group = false;

}  // namespace

tagAnnoTransform StoredWorldTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  wbsdk::data::WBMatrix m = wbsdk::data::kWBIdentity;
  if (obj) obj->GetWorldTransform(m);
  return ToAnnoTransform(m);
}

bool CDCObj::IsTransformPending() const { return transform_pending_; }

tagAnnoTransform CDCObj::GetWorldTransform() const {
  return transform_pending_ ? current_transform_ : StoredWorldTransform(obj_);
}

// ---- Opening, changing and closing ----

uint32_t CDCObj::BeginLocalTransform() {
  if (transform_pending_) return 1;
  saved_local_state_ = GetLocalState();
  return StartLocalTransform();
}

uint32_t CDCObj::StartLocalTransform() {
  if (transform_pending_) return 1;
  // Read before the pending flag is set: the data object's rectangle and transform.
  start_local_rect_ = GetLocalRect();
  const tagAnnoTransform world = GetWorldTransform();
  current_transform_ = world;
  start_transform_ = world;
  transform_pending_ = true;
  SetLocalState(kPendingLocalState);
  return 0;
}

uint32_t CDCObj::ApplyMemberTransform(const tagAnnoTransform& m) { return ApplyLocalTransform(m); }

uint32_t CDCObj::ApplyLocalTransform(const tagAnnoTransform& m) {
  if (!transform_pending_) return 1;
  if (!IsRenderable()) {
    // The fallback picture follows the gesture's translation only.
    current_local_rect_ = start_local_rect_;
    TransformRectBounds(current_local_rect_, {1, 0, 0, 1, m.tx, m.ty});
  }
  current_transform_ = ConcatAffine(start_transform_, m);
  return 0;
}

uint32_t CDCObj::CommitLocalTransform() {
  if (!transform_pending_) return 1;
  if (!IsRenderable()) current_local_rect_ = start_local_rect_;
  const uint32_t result = SetWorldTransform(current_transform_);
  transform_pending_ = false;
  SetLocalState(saved_local_state_);
  return result;
}

uint32_t CDCObj::EndLocalTransform() {
  if (!transform_pending_) return 1;
  if (!IsRenderable()) current_local_rect_ = start_local_rect_;
  transform_pending_ = false;
  SetLocalState(saved_local_state_);
  return 0;
}

// ---- What a gesture builds ----

tagAnnoPointF CDCObj::GetScaleAnchorOffset(float kx, float ky, tagAnnoPointF anchor) const {
  const tagAnnoTransformParts start = DecomposeTransform(start_transform_);
  const tagAnnoTransform scaled =
      ScaledTurn(double{kx} * start.scale_x, double{ky} * start.scale_y, start.angle,
                 double{kx} * start.offset_x, double{ky} * start.offset_y);
  const tagAnnoPointF own = ApplyAffine(InverseOf(start_transform_), anchor);
  const tagAnnoPointF before = ApplyAffine(start_transform_, own);
  const tagAnnoPointF after = ApplyAffine(scaled, own);
  return {before.x - after.x, before.y - after.y};
}

tagAnnoTransform CDCObj::BuildLocalTransform(float kx, float ky, float dx, float dy, float dtheta,
                                             tagAnnoPointF pivot) const {
  const tagAnnoTransformParts start = DecomposeTransform(start_transform_);
  // With a pivot the object's origin, as it stood before the scale, turns about it by dtheta.
  double turn_x = 0;
  double turn_y = 0;
  if (!std::isnan(pivot.x) && !std::isnan(pivot.y)) {
    const double rx = double{start.offset_x} - pivot.x;
    const double ry = double{start.offset_y} - pivot.y;
    const double cos_d = std::cos(double{dtheta});
    const double sin_d = std::sin(double{dtheta});
    turn_x = rx * cos_d - ry * sin_d - rx;
    turn_y = rx * sin_d + ry * cos_d - ry;
  }
  const tagAnnoTransform wanted =
      ScaledTurn(double{kx} * start.scale_x, double{ky} * start.scale_y,
                 double{start.angle} + dtheta, double{kx} * start.offset_x + dx + turn_x,
                 double{ky} * start.offset_y + dy + turn_y);
  return ConcatAffine(InverseOf(start_transform_), wanted);
}

// ---- Outside changes ----

bool CDCObj::OnTransformUpdated(CDCDoc* document, bool /*from_member*/) {
  // A group shown as one picture answers for everything inside it.
  if (!handing_to_group) {
    if (auto group = GetTopLevelGroup(weak_from_this().lock())) {
      handing_to_group = true;
      const bool result = group->OnTransformUpdated(document, true);
      handing_to_group = false;
      return result;
    }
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
  return obj_->SetTransformState(state);
}
