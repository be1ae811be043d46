// The object editor: selection, editing marks, the drag arithmetic of moving and resizing, the
// live redraw and the commit.
#include "anno/tools/anno_obj_editor.h"

#include <cmath>
#include <cstdint>

#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_transform.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"

namespace {

constexpr uint32_t kFailed = 1;
// What a redraw step clears beyond the object's bounds, over its line width.
constexpr float kRedrawMargin = 10.0f;
// A factor that would flatten the object to nothing leaves it this wide (or high) instead.
constexpr float kLeastExtent = 0.1f;

bool IsCorner(uint32_t part) {
  return part == CAnnoObj::kPartTopLeft || part == CAnnoObj::kPartTopRight ||
         part == CAnnoObj::kPartBottomRight || part == CAnnoObj::kPartBottomLeft;
}
bool IsHorizontalEdge(uint32_t part) {
  return part == CAnnoObj::kPartTopMiddle || part == CAnnoObj::kPartBottomMiddle;
}
bool IsVerticalEdge(uint32_t part) {
  return part == CAnnoObj::kPartLeftMiddle || part == CAnnoObj::kPartRightMiddle;
}

// Boxes whose aspect the constrain flag keeps.
bool IsBox(AnnoObjKind kind) {
  switch (kind) {
    case AnnoObjKind::kAutoRectangle:
    case AnnoObjKind::kAutoRoundedRectangle:
    case AnnoObjKind::kAutoEllipse:
    case AnnoObjKind::kAutoDiamond:
    case AnnoObjKind::kAutoTriangle:
      return true;
    default:
      return false;
  }
}

// Lines and arrows, whose direction the constrain flag snaps.
bool IsLine(AnnoObjKind kind) {
  return kind == AnnoObjKind::kAutoLine || kind == AnnoObjKind::kAutoArrow1 ||
         kind == AnnoObjKind::kAutoArrow2 || kind == AnnoObjKind::kAutoDoubleArrow;
}

// The tangents of 7.5, 22.5, 37.5, 52.5, 67.5 and 82.5 degrees: the bounds of the bands a line's
// slope snaps within, to 0, 15, 30, 45, 60, 75 and 90 degrees.
constexpr float kSnapBounds[] = {0.1316525f, 0.41421357f, 0.767327f,
                                 1.3032254f, 2.4142137f,  7.595754f};
constexpr float kTan15 = 0.26794919f;
constexpr float kTan30 = 0.57735026f;
constexpr float kTan60 = 1.7320508f;
constexpr float kTan75 = 3.7320509f;
// What flattens a line onto its anchor's height (or width) without making it degenerate.
constexpr float kFlatFactor = 1e-6f;
constexpr float kFlatTranslation = 0.99999899f;

bool CountsAsOne(float value) { return std::fabs(value - 1.0f) < 1e-6f; }

// Objects are drawn without a transform until they are first moved or resized; the drag scales
// from the transform the object has, so one without gets the identity to start from.
void GiveIdentityTransforms(CAnnoObj& object) {
  if (CAnnoObjs* group = object.AsGroup()) {
    group->ForEachMember([](CAnnoObj& member) { GiveIdentityTransforms(member); });
    return;
  }
  if (object.Transform() == nullptr) object.SetTransform(new CAnnoTransform());
}

int32_t RoundHalfAway(float value) {
  return static_cast<int32_t>(value + (value < 0.0f ? -0.5f : 0.5f));
}

// One axis of a handle drag: the factor that takes the press coordinate to the pointer's with
// the anchor fixed, and the translation that keeps the anchor in place.
void ScaleAxis(int32_t pointer, int32_t press, int32_t anchor, float& k, float& t) {
  k = static_cast<float>(static_cast<int64_t>(pointer) - anchor) /
      static_cast<float>(static_cast<int64_t>(press) - anchor);
  t = (1.0f - k) * static_cast<float>(anchor);
}

// A factor of 0 would flatten the object to nothing: it is left kLeastExtent wide (or high)
// instead. The factors apply to the object as the drag began, so the divisor is that extent, not
// the one of the last step (which the previous flattening rounded to 0). An object without that
// extent cannot be flattened further: the axis keeps its scale and place.
void KeepLeastExtent(float extent, float& k, float& t) {
  if (k != 0.0f) return;
  const float magnitude = std::fabs(extent);
  if (magnitude == 0.0f) {
    k = 1.0f;
    t = 0.0f;
    return;
  }
  k = kLeastExtent / magnitude;
}

float Width(const tagAnnoRect& r) {
  return static_cast<float>(static_cast<int64_t>(r.right) - r.left);
}
float Height(const tagAnnoRect& r) {
  return static_cast<float>(static_cast<int64_t>(r.bottom) - r.top);
}

}  // namespace

CAnnoObjEditor::~CAnnoObjEditor() = default;

uint32_t CAnnoObjEditor::ReportEditState(uint32_t state) {
  edit_state_ = state;
  return tool_.OnEditStateChanged(state);
}

uint32_t CAnnoObjEditor::SetObject(CAnnoObj* object) {
  uint32_t result = 0;
  if (object_) {
    CAnnoCmdObserver* owner = tool_.Owner();
    if (owner == nullptr) return kFailed;
    result |= Release();
  }
  if (object == nullptr) return result;
  CAnnoCmdObserver* owner = tool_.Owner();
  if (owner == nullptr) return result | kFailed;
  object_ = CAnnoRefPtr<CAnnoObj>::AddRef(object);
  bool handled = false;
  result |= owner->OnCmd(kAnnoToolCmdBeginEditObj, object, handled);
  const CAnnoObjs* group = object->AsGroup();
  const bool empty_group = group != nullptr && group->EntryCount() == 0;
  result |= ReportEditState(empty_group ? kAnnoEditNotEditable : kAnnoEditHolding);
  return result | RedrawFeedback();
}

uint32_t CAnnoObjEditor::HitTest(const tagAnnoPoint& point) {
  if (!object_ || !object_->IsEditing()) return 0;
  hit_part_ = PartAt(point);
  if (hit_part_ == CAnnoObj::kPartNone) return Release();
  return 0;
}

uint32_t CAnnoObjEditor::PartAt(const tagAnnoPoint& point) {
  if (!object_) return CAnnoObj::kPartNone;
  return object_->HitTestPart(point, &anchor_);
}

uint64_t CAnnoObjEditor::CursorForPart(uint32_t part) {
  if (part == CAnnoObj::kPartBody) return kAnnoCursorEditBody;
  if (part == CAnnoObj::kPartTopLeft || part == CAnnoObj::kPartBottomRight) {
    return kAnnoCursorEditFallingDiagonal;
  }
  if (part == CAnnoObj::kPartTopRight || part == CAnnoObj::kPartBottomLeft) {
    return kAnnoCursorEditRisingDiagonal;
  }
  if (IsHorizontalEdge(part)) return kAnnoCursorEditVertical;
  if (IsVerticalEdge(part)) return kAnnoCursorEditHorizontal;
  return 0;
}

uint32_t CAnnoObjEditor::Release() {
  // Nothing is left to commit once the object is given up.
  dragging_ = false;
  if (!object_) return edit_state_ == kAnnoEditHolding ? kFailed : 0;
  CAnnoCmdObserver* owner = tool_.Owner();
  if (owner == nullptr) return kFailed;
  bool handled = false;
  uint32_t result = owner->OnCmd(kAnnoToolCmdEndEditObj, object_.Get(), handled);
  object_.Reset();
  result |= RedrawFeedback();
  return result | ReportEditState(kAnnoEditReleased);
}

uint32_t CAnnoObjEditor::Finish() {
  uint32_t result = 0;
  if (dragging_) result |= Commit();
  return result | Release();
}

uint32_t CAnnoObjEditor::Commit() {
  dragging_ = false;
  if (!object_) return kFailed;
  CAnnoCmdObserver* owner = tool_.Owner();
  if (owner == nullptr) return kFailed;
  object_->CmdHandler().MarkModified(nullptr);
  bool handled = false;
  return owner->OnCmd(kAnnoToolCmdChangeObj, object_.Get(), handled);
}

uint32_t CAnnoObjEditor::RedrawFeedback() {
  CAnnoObj* object = object_.Get();
  return CAnnoTool::ClearFeedbackLayerAndDraw(tool_.Owner(), [object](CAnnoDeviceContext& dc) {
    return object != nullptr ? object->Draw(&dc) : 0u;
  });
}

bool CAnnoObjEditor::ScalingForPart(const tagAnnoPoint& pointer, const tagAnnoPoint& press,
                                    Scaling& scaling) const {
  const tagAnnoPoint& anchor = anchor_;
  if (hit_part_ == CAnnoObj::kPartBody) {
    scaling.tx = static_cast<float>(static_cast<int64_t>(pointer.x) - press.x);
    scaling.ty = static_cast<float>(static_cast<int64_t>(pointer.y) - press.y);
    return true;
  }
  // A press level with the anchor cannot scale that axis: the drag changes nothing.
  if (IsCorner(hit_part_)) {
    if (press.x == anchor.x || press.y == anchor.y) return true;
    ScaleAxis(pointer.x, press.x, anchor.x, scaling.kx, scaling.tx);
    ScaleAxis(pointer.y, press.y, anchor.y, scaling.ky, scaling.ty);
    return true;
  }
  if (IsHorizontalEdge(hit_part_)) {
    if (press.y != anchor.y) ScaleAxis(pointer.y, press.y, anchor.y, scaling.ky, scaling.ty);
    return true;
  }
  if (IsVerticalEdge(hit_part_)) {
    if (press.x != anchor.x) ScaleAxis(pointer.x, press.x, anchor.x, scaling.kx, scaling.tx);
    return true;
  }
  return false;
}

void CAnnoObjEditor::KeepAspect(Scaling& scaling) const {
  const bool box = IsBox(object_->Kind());
  if (!box && !IsLine(object_->Kind())) return;
  if (CountsAsOne(scaling.kx) && CountsAsOne(scaling.ky)) return;
  const float w = Width(saved_rect_);
  const float h = Height(saved_rect_);
  if (w == 0.0f || h == 0.0f) return;
  const float a = scaling.kx * w;
  const float b = scaling.ky * h;
  if (!box) {
    SnapDirection(a, b, w, h, scaling);
    return;
  }
  // Extents compare by magnitude: a drag past the anchor mirrors the box (a negative extent),
  // and the square keeps the mirroring of each axis.
  if (std::fabs(a) > std::fabs(b)) {
    scaling.ky = std::copysign(std::fabs(a), b) / h;
    scaling.ty = (1.0f - scaling.ky) * static_cast<float>(anchor_.y);
  } else if (std::fabs(b) > std::fabs(a)) {
    scaling.kx = std::copysign(std::fabs(b), a) / w;
    scaling.tx = (1.0f - scaling.kx) * static_cast<float>(anchor_.x);
  }
}

void CAnnoObjEditor::SnapDirection(float a, float b, float w, float h, Scaling& scaling) const {
  const float slope = b / a;
  if (std::isnan(slope)) return;
  const float sign = slope < 0.0f ? -1.0f : 1.0f;
  const float steepness = std::fabs(slope);
  const auto ax = static_cast<float>(anchor_.x);
  const auto ay = static_cast<float>(anchor_.y);
  const auto set_height = [&](float height) {
    scaling.ky = height / h;
    scaling.ty = (1.0f - scaling.ky) * ay;
  };
  const auto set_width = [&](float width) {
    scaling.kx = width / w;
    scaling.tx = (1.0f - scaling.kx) * ax;
  };
  if (steepness <= kSnapBounds[0]) {
    scaling.ky = kFlatFactor;
    scaling.ty = kFlatTranslation * ay;
  } else if (steepness <= kSnapBounds[1]) {
    set_height(a * sign * kTan15);
  } else if (steepness <= kSnapBounds[2]) {
    set_height(a * sign * kTan30);
  } else if (steepness <= kSnapBounds[3]) {
    if (steepness <= 1.0f) {
      set_height(a * sign);
    } else {
      set_width(b * sign);
    }
  } else if (steepness <= kSnapBounds[4]) {
    set_width(b / (sign * kTan60));
  } else if (steepness <= kSnapBounds[5]) {
    set_width(b / (sign * kTan75));
  } else {
    scaling.kx = kFlatFactor;
    scaling.tx = kFlatTranslation * ax;
  }
}

uint32_t CAnnoObjEditor::Drag(const tagAnnoPoint& pointer, const tagAnnoPoint& press,
                              bool constrain) {
  if (!object_) return kFailed;
  if (!dragging_) {
    dragging_ = true;
    saved_rect_ = object_->GetSelectionRect();
    GiveIdentityTransforms(*object_);
  }
  Scaling scaling;
  uint32_t result = ScalingForPart(pointer, press, scaling) ? 0 : kFailed;
  KeepLeastExtent(Width(saved_rect_), scaling.kx, scaling.tx);
  KeepLeastExtent(Height(saved_rect_), scaling.ky, scaling.ty);
  // A factor that is not finite would wreck the transform.
  if (!std::isfinite(scaling.kx) || !std::isfinite(scaling.ky)) return result | kFailed;
  if (constrain) KeepAspect(scaling);
  const tagAnnoRect before = object_->GetBounds(0);
  object_->CmdHandler().ScaleFromKept(scaling.tx, scaling.ty, scaling.kx, scaling.ky);
  return result | RedrawAfterStep(before);
}

uint32_t CAnnoObjEditor::RedrawAfterStep(const tagAnnoRect& before) {
  CAnnoCmdObserver* owner = tool_.Owner();
  if (owner == nullptr) return kFailed;
  CAnnoLayer* layer = owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  const float margin = static_cast<float>(RoundHalfAway(object_->GetLineWidth() + kRedrawMargin));
  const tagAnnoRectF area{static_cast<float>(before.left) - margin,
                          static_cast<float>(before.top) - margin,
                          static_cast<float>(before.right) + margin,
                          static_cast<float>(before.bottom) + margin};
  uint32_t result = UnionDirtyRect(session.DeviceContext(), area);
  if (session.DeviceContext() != nullptr) result |= object_->Draw(session.DeviceContext());
  return result | session.End();
}
