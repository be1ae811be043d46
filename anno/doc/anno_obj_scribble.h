// Freehand strokes of the classic pens: the scribble object with its stroke section, thinned hit
// points and polyline drawing, the smooth variants that draw a curve, and the stroke helpers the
// thickness scribble shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_path_geometry.h"

class CAnnoPathGeometrySink;

// ---- Stroke helpers shared by every freehand stroke -------------------------------------------

// Consecutive kept points lie at least this far apart in x or y.
inline constexpr int64_t kAnnoStrokeThinningStep = 24;
// Half the side of the square that stands for a dot or a very short stroke.
inline constexpr int64_t kAnnoStrokeDotHalfSide = 12;
// The hit rectangle is the selection rectangle grown by this on every side (plus the width).
inline constexpr int64_t kAnnoStrokeHitMargin = 6;
// A hit rectangle at most this wide and high becomes the square of kAnnoStrokeMinHitSide.
inline constexpr int64_t kAnnoStrokeMaxSmallSide = 19;
inline constexpr int64_t kAnnoStrokeMinHitSide = 20;

// The thinned copy of points used for hit testing, and their bounding box. With no points both
// come out empty (kAnnoEmptyRect). The first and the final point are always kept; a stroke whose
// only two kept points lie within 23 of each other becomes the 24 x 24 square around their
// middle. Computed in 64 bits and saturated, so any 32-bit coordinates are safe.
void AnnoThinStrokePoints(std::span<const tagAnnoPoint> points, std::vector<tagAnnoPoint>& thinned,
                          tagAnnoRect& bounds);

// The hit rectangle of a stroke: selection grown by kAnnoStrokeHitMargin + extra on every side,
// replaced by the 20 x 20 square around its centre when at most 19 wide and high. An empty
// selection (no points) stays empty. Saturated to the 32-bit range.
tagAnnoRect AnnoStrokeHitRect(const tagAnnoRect& selection, int64_t extra);

// The point lies in the hit rectangle and within tolerance of the polyline through points.
bool AnnoStrokeHitTestPoint(const tagAnnoRect& hit_rect, std::span<const tagAnnoPoint> points,
                            const tagAnnoPoint& point, int64_t tolerance);

// The eraser's test: a corner of rect lies within tolerance of a segment of points, or the
// segment from (left, top) to (right, bottom) crosses one. Needs at least two points.
bool AnnoStrokeHitTestSweep(std::span<const tagAnnoPoint> points, const tagAnnoRect& rect,
                            int64_t tolerance);

// Where a stroke's label goes: the bottom corner of the selection rectangle on the side away
// from the lowest display point after the first.
tagAnnoPointF AnnoStrokeLabelPoint(std::span<const tagAnnoPoint> display_points,
                                   const tagAnnoRect& selection);

// Moves the stream past one section (the object section, when a class checks its own section
// before the object takes anything). False, logged for record, when the section head is missing
// or inconsistent or the section runs past the data.
bool AnnoSkipSection(CAnnoBuf& stream, const char* record);

// The edit frame drawn around an object being edited (state bit kStateEditing); 0 when the object
// is not being edited.
uint32_t AnnoDrawStrokeEditFrame(CAnnoDeviceContext* dc, const CAnnoObj& object);

// ---- Redraw areas -----------------------------------------------------------------------------

// A part of a page (page coordinates) made of rectangles, with their bounding box: what a redraw
// of a changed object covers, following a long stroke instead of its whole bounding box.
class CAnnoRedrawArea {
 public:
  void Add(const tagAnnoRect& rect);
  // The rectangle (corners in either order) meets one of the area's.
  bool Meets(const tagAnnoRect& rect) const;
  const std::vector<tagAnnoRect>& Rects() const { return rects_; }

 private:
  std::vector<tagAnnoRect> rects_;
  tagAnnoRect bounds_ = kAnnoEmptyRect;
};

// ---- Scribble ---------------------------------------------------------------------------------

// The points a pen hands over, with the framing its stroke section is written with.
struct tagAnnoPointRecord {
  uint16_t header_length = 6;
  uint32_t section_length = 6;
  std::vector<tagAnnoPoint> points;
};

// Wire layout of the stroke section, after the object section, little-endian:
//   u16 header length (6), u32 section length, u32 point count n, n points (i32 x, i32 y).
// Both lengths are written as the exact byte counts; a longer header or trailing data of a newer
// peer is skipped on reading.
//
// A stroke is a list of points in object coordinates; it keeps a thinned copy for hit tests and
// the transformed copies of both for drawing and testing on the page.
class CAnnoObjScribble : public CAnnoObj {
 public:
  static constexpr uint16_t kStrokeHeaderLength = 6;

  ~CAnnoObjScribble() override = default;

  // The object section, then the stroke section. 0, or 1 when the stream could not take them.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // All or nothing: both sections are checked before the object takes anything. 1 on a parse
  // error (a section past the data or too short for its count, a count the bytes cannot hold).
  uint32_t Deserialize(CAnnoBuf& stream) override;

  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // What Draw paints inside area (page coordinates), for a redraw clipped to it: a stroke with
  // round caps and joins paints the union of discs along its line, so only the pieces of the line
  // that come within half the width (and an antialiased pixel) of the area are stroked, as one
  // path. Draw itself for any other stroke. 0, nothing drawn, when no piece comes near.
  uint32_t DrawInArea(CAnnoDeviceContext* dc, const CAnnoRedrawArea& area);
  // Rectangles that together hold everything Draw paints: boxes along the line for a stroke with
  // round caps and joins, else the hit rectangle.
  void AddDrawnRects(CAnnoRedrawArea& area) const;
  uint32_t UpdateBounds() override;
  uint32_t UpdateGeometry() override;

  bool HitTestPoint(const tagAnnoPoint& point) const override;
  bool HitTestRect(const tagAnnoRect& rect) const override;
  bool HitTestBounds(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestShape(const tagAnnoPoint& /*point*/) const override { return false; }

  // Line colour only: equal to page_color it becomes value truncated (left alone when value is
  // not a finite colour value); else equal to old_color it becomes new_color.
  uint32_t ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                        float value) override;
  tagAnnoPointF GetLabelPoint() const override;
  // The display points and the line width; widths is not touched.
  void GetDisplayPoints(std::vector<tagAnnoPoint>& points, std::vector<float>& widths,
                        float& width) const override;

  // Takes the record's framing and points, then rebuilds the thinned points and the geometry.
  void SetPoints(const tagAnnoPointRecord& record);

  const tagAnnoPointRecord& PointRecord() const { return record_; }
  const std::vector<tagAnnoPoint>& DisplayPoints() const { return display_points_; }
  const std::vector<tagAnnoPoint>& ThinnedPoints() const { return thinned_points_; }
  const std::vector<tagAnnoPoint>& DisplayThinnedPoints() const { return display_thinned_; }

 protected:
  explicit CAnnoObjScribble(AnnoObjKind kind) : CAnnoObj(kind) {}
  // Runs whenever the display points have been replaced; what is derived from them is stale.
  virtual void DisplayPointsChanged() {}
  // Records into sink the pieces of the drawn line that come within reach of area; false when
  // none does. Recording failures are ORed into recorded. The plain stroke's pieces are its
  // segments.
  virtual bool RecordPiecesNear(CAnnoPathGeometrySink& sink, const CAnnoRedrawArea& area,
                                int64_t reach, uint32_t& recorded) const;

 private:
  void Rebuild();
  // The one place the display points change: the points mapped through transform (copied as
  // they are for none), then DisplayPointsChanged.
  uint32_t MapDisplayPoints(const CAnnoTransform* transform);
  // Selection and hit rectangles and display points; the display thinned points too when asked.
  uint32_t UpdateRects(bool with_thinned);
  // The widening the line format adds to the hit rectangle and the point-test tolerance.
  bool HasDrawnLine() const;
  int64_t LineWidth() const;
  // How far from its line a stroke that can be drawn in pieces paints (half the width and an
  // antialiased edge); nothing for any other stroke, which is drawn whole.
  std::optional<int64_t> PieceReach() const;

  tagAnnoPointRecord record_;
  std::vector<tagAnnoPoint> display_points_;
  std::vector<tagAnnoPoint> thinned_points_;
  std::vector<tagAnnoPoint> display_thinned_;
};

// Pen (kind 2) and highlighter (kind 4): polylines; the highlighter's look is its line format.
class CAnnoObjPen final : public CAnnoObjScribble {
 public:
  CAnnoObjPen() : CAnnoObjScribble(AnnoObjKind::kPen) {}
  void Destroy() override { delete this; }
};

class CAnnoObjHighlighter final : public CAnnoObjScribble {
 public:
  CAnnoObjHighlighter() : CAnnoObjScribble(AnnoObjKind::kHighlighter) {}
  void Destroy() override { delete this; }
};

// A stroke drawn as a curve through its display points: a quadratic Bézier to the middle of each
// next segment, with a line to the last point. The curve is built on the first drawing and kept
// until the display points change (a new transform, new points), so that redrawing a page does
// not record every stroke's curve again.
class CAnnoObjSmoothScribble : public CAnnoObjScribble {
 public:
  uint32_t Draw(CAnnoDeviceContext* dc) override;

  // Null until drawn, after a change of the display points, and after a build that failed.
  const CAnnoPathGeometry* SmoothPath() const { return smooth_path_.get(); }

 protected:
  explicit CAnnoObjSmoothScribble(AnnoObjKind kind) : CAnnoObjScribble(kind) {}
  void DisplayPointsChanged() override { smooth_path_.reset(); }
  // The curve's pieces: each quadratic with its control point, and the closing line.
  bool RecordPiecesNear(CAnnoPathGeometrySink& sink, const CAnnoRedrawArea& area,
                        int64_t reach, uint32_t& recorded) const override;

 private:
  uint32_t BuildSmoothPath();

  std::unique_ptr<CAnnoPathGeometry> smooth_path_;
};

// Smooth pen (kind 3).
class CAnnoObjSmoothPen final : public CAnnoObjSmoothScribble {
 public:
  CAnnoObjSmoothPen() : CAnnoObjSmoothScribble(AnnoObjKind::kSmoothPen) {}
  void Destroy() override { delete this; }
};

// Fading pen (kind 25): the views fade it out; it can never be picked or erased.
class CAnnoObFadePen final : public CAnnoObjSmoothScribble {
 public:
  CAnnoObFadePen() : CAnnoObjSmoothScribble(AnnoObjKind::kFadePen) {}
  void Destroy() override { delete this; }

  bool HitTestPoint(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestRect(const tagAnnoRect& /*rect*/) const override { return false; }
};
