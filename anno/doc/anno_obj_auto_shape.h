// The auto-shape and stamp objects: lines, arrows, rectangles, rounded rectangles, ellipses,
// diamonds, triangles and the one-click stamps, each one rectangle of two corners drawn by its
// kind used as shape code, with the hit test of its family.
#pragma once

#include <cstdint>

#include "anno/doc/anno_obj.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"

// The shape rectangle a tool, the recogniser or a received section hands over. The corners are
// never normalised: for lines and arrows (x0, y0) = (left, top) is the tail and (x1, y1) =
// (right, bottom) the tip.
struct tagAnnoShapeRect {
  uint16_t header_length = 22;
  uint32_t section_length = 22;
  tagAnnoRect rect{0, 0, 0, 0};
};

// Corners of a received shape section must lie within ±kAnnoShapeCoordinateLimit, and so must
// the corners once mapped through the object's transform: beyond it a float no longer holds every
// integer, so the drawing and the hit tests would no longer agree on where the shape is.
inline constexpr int64_t kAnnoShapeCoordinateLimit = int64_t{1} << 24;

// Wire layout of the shape section, after the object section, little-endian:
//   u16 header length (22), u32 section length (22), i32 x0, i32 y0, i32 x1, i32 y1.
// Both lengths are written as the exact byte counts; a shorter header of an older peer leaves the
// corners it did not write at 0, a longer one and trailing data are skipped.
//
// The display rectangle is the shape rectangle's two corners mapped through the transform, still
// in their order; the local bounds are the shape rectangle normalised.
class CAnnoObjAutoShape : public CAnnoObj {
 public:
  static constexpr uint16_t kShapeSectionLength = 22;

  // How the class is hit: along its segment, as a rectangle, an ellipse, a polygon, or a stamp
  // (its rectangle, always as filled).
  enum class HitFamily { kSegment, kRectangle, kEllipse, kDiamond, kTriangle, kStamp };

  // A frame still held elsewhere (an undo record) forgets this shape.
  ~CAnnoObjAutoShape() override;

  // The object section, then the shape section. 0, or 1 when the stream could not take them.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Both sections are checked before the object takes anything: 1 (logged) on a parse error or
  // corners beyond kAnnoShapeCoordinateLimit, the object unchanged. After both are taken the
  // geometry is rebuilt; a transform that carries the corners beyond the limit answers 1 (logged)
  // and leaves the object without geometry: it then neither draws nor is hit.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // The shape by its kind as shape code (when both formats exist), then the edit frame, then
  // the text of the frame's first range (unless it is being edited) in the range's area, centred
  // vertically in the selection rectangle when the frame asks for it.
  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // Selection, display and hit rectangles from the local bounds, the shape rectangle and the
  // transform; the text frame's shown rectangle follows (the frame then holds the transform in
  // both). 1 without transform or when a corner does not fit an integer once mapped (the object
  // is then without geometry).
  uint32_t UpdateBounds() override;
  uint32_t UpdateGeometry() override;

  bool HitTestPoint(const tagAnnoPoint& point) const override;
  bool HitTestRect(const tagAnnoRect& rect) const override;
  // The point lies in the hit rectangle; never for lines and arrows.
  bool HitTestBounds(const tagAnnoPoint& point) const override;
  // The point lies in the text frame's shown rectangle (corners in either order, sides included);
  // false without frame, and always for lines, arrows and stamps.
  bool HitTestShape(const tagAnnoPoint& point) const override;
  // Hit rectangle, united with the normalised display rectangle when both formats exist, with
  // the selection rectangle while the object is being edited, and with the text frame's measured
  // text rectangle when the context measures one.
  tagAnnoRect GetRedrawRect(CAnnoDeviceContext* dc) const override;
  // The display-rectangle corner with the greater y (the second corner when equal).
  tagAnnoPointF GetLabelPoint() const override;

  // Whether the class carries text in its text frame.
  virtual bool CanHoldText() const;
  // Local bounds := the shape rectangle normalised, then UpdateGeometry; lines and arrows then
  // answer only the two handles at their ends.
  virtual uint32_t UpdateFromRect();

  const tagAnnoShapeRect& ShapeRect() const { return shape_rect_; }
  // Takes the record as it is; the caller then runs UpdateFromRect.
  void SetShapeRect(const tagAnnoShapeRect& record) { shape_rect_ = record; }
  const tagAnnoRect& DisplayRect() const { return display_rect_; }
  // False while the corners could not be mapped: nothing is drawn or hit then.
  bool HasGeometry() const { return has_geometry_; }
  HitFamily Family() const { return family_; }

  // The family of an auto-shape or stamp kind; false for other kinds.
  static bool FamilyOfKind(AnnoObjKind kind, HitFamily& family);

 protected:
  explicit CAnnoObjAutoShape(AnnoObjKind kind);

  // The new frame learns that this shape owns it; the old one that it no longer does.
  void OnTextFrameChanged(CAnnoTextFrame* old_frame) override;

 private:
  uint32_t DrawFrameText(CAnnoDeviceContext* dc) const;
  uint32_t UpdateRects();
  bool HasDrawnLine() const;
  bool IsFilled() const;
  int64_t LineWidth() const;
  // -1 outside, 0 on the outline within tolerance, 1 inside; polygons classify the outline with
  // the given tolerance as well.
  int32_t Classify(const tagAnnoPoint& point, int64_t tolerance) const;

  HitFamily family_;
  tagAnnoShapeRect shape_rect_;
  tagAnnoRect display_rect_ = kAnnoEmptyRect;
  bool has_geometry_ = false;
};

// ---- Lines and arrows: hit along the segment, only the end handles answer --------------------

class CAnnoObjAutoLine final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoLine() : CAnnoObjAutoShape(AnnoObjKind::kAutoLine) {}
  void Destroy() override { delete this; }
};

// The three arrows (kinds 10, 11, 15) differ only in how they are drawn.
class CAnnoObjAutoArrow : public CAnnoObjAutoShape {
 protected:
  explicit CAnnoObjAutoArrow(AnnoObjKind kind) : CAnnoObjAutoShape(kind) {}
};

class CAnnoObjAutoArrow1 final : public CAnnoObjAutoArrow {
 public:
  CAnnoObjAutoArrow1() : CAnnoObjAutoArrow(AnnoObjKind::kAutoArrow1) {}
  void Destroy() override { delete this; }
};

class CAnnoObjAutoArrow2 final : public CAnnoObjAutoArrow {
 public:
  CAnnoObjAutoArrow2() : CAnnoObjAutoArrow(AnnoObjKind::kAutoArrow2) {}
  void Destroy() override { delete this; }
};

class CAnnoObjAutoDoubleArrow final : public CAnnoObjAutoArrow {
 public:
  CAnnoObjAutoDoubleArrow() : CAnnoObjAutoArrow(AnnoObjKind::kAutoDoubleArrow) {}
  void Destroy() override { delete this; }
};

// ---- Closed shapes: all eight handles, hit on the outline (and inside when filled) -----------

class CAnnoObjAutoRectangle final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoRectangle() : CAnnoObjAutoShape(AnnoObjKind::kAutoRectangle) {}
  void Destroy() override { delete this; }
};

// Hit as a plain rectangle: the corners are not rounded for the test.
class CAnnoObjAutoRoundedRectangle final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoRoundedRectangle() : CAnnoObjAutoShape(AnnoObjKind::kAutoRoundedRectangle) {}
  void Destroy() override { delete this; }
};

class CAnnoObjAutoEllipse final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoEllipse() : CAnnoObjAutoShape(AnnoObjKind::kAutoEllipse) {}
  void Destroy() override { delete this; }
};

// Hit as the polygon of the four edge midpoints.
class CAnnoObjAutoDiamond final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoDiamond() : CAnnoObjAutoShape(AnnoObjKind::kAutoDiamond) {}
  void Destroy() override { delete this; }
};

// Hit as the polygon top middle, bottom right, bottom left.
class CAnnoObjAutoTriangle final : public CAnnoObjAutoShape {
 public:
  CAnnoObjAutoTriangle() : CAnnoObjAutoShape(AnnoObjKind::kAutoTriangle) {}
  void Destroy() override { delete this; }
};

// ---- Stamps -----------------------------------------------------------------------------------

// Kinds 17 to 19 and 21 to 23; the object keeps the kind it was made with. 17 to 19 answer no
// handle (the object base answers the body for them), 21 to 23 all eight.
class CAnnoObjAutoStamp final : public CAnnoObjAutoShape {
 public:
  // kind must be a stamp kind; CreateAnnoObjByKind only passes those.
  explicit CAnnoObjAutoStamp(AnnoObjKind kind) : CAnnoObjAutoShape(kind) {}
  void Destroy() override { delete this; }

  static bool IsStampKind(AnnoObjKind kind);
};
