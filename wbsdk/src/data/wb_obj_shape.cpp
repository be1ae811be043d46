// Shapes: the shape type and the outline hit tests.
#include "wbsdk/src/data/wb_obj_shape.h"

#include "wbsdk/src/data/wb_shape_outline.h"

namespace wbsdk::data {
namespace {

WBPoint ToPoint(WBObjPoint p) { return {p.x, p.y}; }

}  // namespace

int32_t CWBObjShape::GetShapeType(uint32_t& type) {
  return static_cast<int32_t>(GetTypedAttr(WBShapeAttr::kShapeType, type));
}

int32_t CWBObjShape::SetShapeType(uint32_t type) {
  return static_cast<int32_t>(UpdateUint32Attr(WBShapeAttr::kShapeType, type, true));
}

std::optional<uint32_t> CWBObjShape::LineWidth() const {
  WBLineStyle style{};
  if (GetAttr23(style) != 0) return std::nullopt;
  return style[0];
}

// The alpha byte is the lowest of the RGBA colour.
bool CWBObjShape::IsFilled() const {
  uint32_t fill = 0;
  return GetFillColor(fill) == 0 && (fill & 0xFF) != 0;
}

namespace {

// The outline of the shape as it lies on the page now; false when its corners, its box mapping
// or its type cannot be read.
bool BuildOutline(CWBObjShape& shape, ShapeOutline& outline) {
  WBOrientedBounds bounds;
  uint32_t type = 0;
  if (shape.GetTransformedOrientedBounds(bounds) != 0 || shape.GetShapeType(type) != 0) {
    return false;
  }
  WBMatrix world = kWBIdentity;
  if (shape.GetWorldTransform(world) != 0) return false;
  const WBPoint corners[4] = {ToPoint(bounds[0]), ToPoint(bounds[1]), ToPoint(bounds[2]),
                              ToPoint(bounds[3])};
  float unit[6];
  ComputeUnitSquareTransform(corners, unit);
  BuildShapeOutline(type, corners, unit, world.data(), outline);
  return true;
}

}  // namespace

float CWBObjShape::StrokeAllowance() const { return ShapeStrokeAllowance(LineWidth()); }

bool CWBObjShape::HitTestPoint(WBObjPoint point, float tolerance) {
  const std::optional<uint32_t> width = LineWidth();
  const float t = ShapePointTolerance(tolerance, width);
  const bool in_bounds = CWBObj::HitTestPoint(point, t);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  ShapeOutline outline;
  if (!BuildOutline(*this, outline)) return false;
  return ShapeOutlineHitPoint(outline, ToPoint(point), t);
}

bool CWBObjShape::HitTestSegment(WBObjPoint from, WBObjPoint to) {
  const bool in_bounds = CWBObj::HitTestSegment(from, to);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  const float t = ShapeSegmentTolerance(LineWidth());
  ShapeOutline outline;
  if (!BuildOutline(*this, outline)) return false;
  return ShapeOutlineHitSegment(outline, ToPoint(from), ToPoint(to), IsFilled(), t);
}

}  // namespace wbsdk::data
