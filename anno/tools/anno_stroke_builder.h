// The stroke builders of the pens: each draws only the newest piece of a stroke while it grows (a
// straight segment, a midpoint-smoothed curve, or a piece of a variable-width outline).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_device_context.h"
#include "render/anno_draw_routines.h"

// What the thickness builder appends to the pen's list for every accepted point.
struct AnnoThicknessPoint {
  int32_t x;
  int32_t y;
  float half_width;
};

// Which builder CreateScribble makes.
enum class AnnoScribbleKind : uint32_t { kPlain = 0, kSmooth = 1, kThickness = 2 };

// The plain builder: a dot for the first point, then one straight piece per new point, stroked
// when the format is opaque and filled as a band between two half circles when it is translucent
// (so that overlapping pieces of a highlighter do not darken each other at the joints).
//
// A step draws with the colour handle (and, for pieces, the stroke-style handle) that the caller
// installs around it (CAnnoScribbleHandles); without them the step answers 1 and draws nothing.
// Results: 0 success, 1 (or the failing drawing calls' results ORed) failure. Every step adds what
// it drew to the context's dirty rectangle. A null context answers 1.
class CAnnoScribble {
 public:
  // The copy of the tool's line format: its size field 44, the inner colour line's framing zero.
  static constexpr uint16_t kLineFormatSize = sizeof(tagAnnoLineFormat);

  explicit CAnnoScribble(const tagAnnoToolFormat& format);
  virtual ~CAnnoScribble() = default;
  CAnnoScribble(const CAnnoScribble&) = delete;
  CAnnoScribble& operator=(const CAnnoScribble&) = delete;

  // The first point of a stroke (the caller has set the last point to it): a filled dot of
  // diameter equal to the width. 1, drawing nothing, for a width that counts as zero.
  virtual uint32_t DrawStart(const tagAnnoPoint& point, CAnnoDeviceContext* dc);
  // The piece from the last point to point. The caller moves the last point afterwards.
  virtual uint32_t DrawTo(const tagAnnoPoint& point, CAnnoDeviceContext* dc);
  // The outline steps of the thickness builder; the others do nothing and answer 0.
  virtual uint32_t BeginOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                                std::vector<AnnoThicknessPoint>& points);
  virtual uint32_t ExtendOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                                 std::vector<AnnoThicknessPoint>& points);
  virtual uint32_t FinishOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                                 std::vector<AnnoThicknessPoint>& points);

  const tagAnnoLineFormat& LineFormat() const { return line_; }
  // The alpha the steps draw with; the translucent feedback draws its pieces at 1.
  void SetDrawingAlpha(float alpha) { line_.color_line.alpha = alpha; }
  bool IsTranslucent() const { return !IsOpaque(); }
  const tagAnnoPoint& LastPoint() const { return last_point_; }
  void SetLastPoint(const tagAnnoPoint& point) { last_point_ = point; }

  // The handles a step draws with; owned by the caller, null outside a step.
  void SetHandles(const AnnoDCColor* color, AnnoDCStrokeStyle* style) {
    color_ = color;
    style_ = style;
  }
  const AnnoDCColor* Color() const { return color_; }
  AnnoDCStrokeStyle* StrokeStyle() const { return style_; }

 protected:
  float Width() const { return static_cast<float>(line_.color_line.width); }
  float HalfWidth() const { return Width() * 0.5f; }
  bool IsOpaque() const;
  // 0 when a step can draw: a context, a colour handle and a finite alpha; else logged, 1.
  uint32_t CheckCanDraw(const CAnnoDeviceContext* dc, const char* caller) const;

  // The translucent piece: a band between a half circle around the last point and one around
  // point, with a thin stroke along the first arc so that pieces in line meet without a seam.
  uint32_t DrawBand(const tagAnnoPoint& point, CAnnoDeviceContext* dc);
  // The band's fill between the offset points of its two ends.
  uint32_t FillSegment(const tagAnnoPointF (&corners)[4], CAnnoDeviceContext* dc);

 private:
  tagAnnoLineFormat line_{};
  tagAnnoPoint last_point_{0, 0};
  const AnnoDCColor* color_ = nullptr;  // caller's, for one step
  AnnoDCStrokeStyle* style_ = nullptr;  // caller's, for one step
};

// Midpoint smoothing: every step draws a quadratic curve from the end of the previous curve,
// through the last point as control, to the middle of the newest segment. The stroke thus lags
// half a segment behind the pointer; the finished object draws the rest.
class CAnnoSmoothScribble final : public CAnnoScribble {
 public:
  explicit CAnnoSmoothScribble(const tagAnnoToolFormat& format) : CAnnoScribble(format) {}

  uint32_t DrawStart(const tagAnnoPoint& point, CAnnoDeviceContext* dc) override;
  uint32_t DrawTo(const tagAnnoPoint& point, CAnnoDeviceContext* dc) override;

  const tagAnnoPointF& CurveStart() const { return curve_start_; }

 private:
  tagAnnoPointF curve_start_{0, 0};
};

// The thickness pen's builder: a filled outline around the centre line, built from the two sides
// offset by the half width at every point. The stroke starts tapered (the first piece narrows to
// the first point) and ends in a pointed tip.
class CAnnoThicknessScribble final : public CAnnoScribble {
 public:
  // A section: the centre, centre + offset, centre − offset, and the midpoints of the previous
  // section's sides and this one's.
  static constexpr size_t kSectionSize = 5;

  explicit CAnnoThicknessScribble(const tagAnnoToolFormat& format);

  // Starts at point and appends it; draws nothing.
  uint32_t BeginOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                        std::vector<AnnoThicknessPoint>& points) override;
  // Takes point (a repeat of the last accepted one adds nothing), draws the newest piece from the
  // second step on, and appends point.
  uint32_t ExtendOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                         std::vector<AnnoThicknessPoint>& points) override;
  // Draws the stroke's end: a dot-like line for a click, a straight line for two points, else the
  // body's end and the tip. point and points are not read.
  uint32_t FinishOutline(const tagAnnoPoint& point, CAnnoDeviceContext* dc,
                         std::vector<AnnoThicknessPoint>& points) override;

  float CurrentHalfWidth() const { return current_half_width_; }
  const tagAnnoPointF& OutlinePosition() const { return outline_position_; }
  const std::vector<tagAnnoPointF>& PreviousSection() const { return previous_; }
  const std::vector<tagAnnoPointF>& CurrentSection() const { return current_; }

 private:
  // Steps 4 to 7 of a piece: rotate the sections and compute the new one around the last point.
  uint32_t AdvanceSections(const tagAnnoPointF& point);
  uint32_t FillPiece(CAnnoDeviceContext* dc);
  uint32_t FillEnd(CAnnoDeviceContext* dc);

  float current_half_width_;
  tagAnnoPointF outline_position_{0, 0};
  std::vector<tagAnnoPointF> previous_;
  std::vector<tagAnnoPointF> current_;
};

// The live feedback of a translucent pen drawn as its finished stroke will look. Pieces drawn one
// by one at the pen's alpha darken wherever they overlap (every turn of a highlighter); the
// finished stroke is one shape at one alpha. So the pieces are drawn at full opacity into a
// scratch bitmap the size of the layer, where overlaps change nothing, and what each step drew
// is laid over the layer at the pen's alpha, on top of what the layer showed when the stroke
// began (kept tile by tile the first time a step reaches it).
//
// Only layers whose bytes the drawing writes directly (the B, G, R, A format) can be composed
// this way; Ready() is false for others, and when the scratch cannot be made.
class CAnnoTranslucentFeedback {
 public:
  CAnnoTranslucentFeedback(CAnnoDeviceContext& layer_context, float alpha);
  ~CAnnoTranslucentFeedback();
  CAnnoTranslucentFeedback(const CAnnoTranslucentFeedback&) = delete;
  CAnnoTranslucentFeedback& operator=(const CAnnoTranslucentFeedback&) = delete;

  bool Ready() const { return ready_; }
  // The layer context still draws into the bitmap the feedback was made for, of the same size.
  bool Fits(const CAnnoDeviceContext& layer_context) const;
  // Where the steps draw, at full opacity, with the layer's transform.
  CAnnoDeviceContext& Scratch() { return *scratch_; }
  // What the scratch drew since the last call, laid over the layer context's target at the
  // alpha; the layer context's dirty rectangle grows by it. 1 when the layer's target is no longer
  // the one the feedback was made for (nothing composed then).
  uint32_t ComposeOnto(CAnnoDeviceContext& layer_context);

 private:
  static constexpr int32_t kTileSide = 64;

  void KeepBaseOfTile(int32_t tile_x, int32_t tile_y, const uint8_t* layer, size_t layer_stride);

  std::unique_ptr<CAnnoDeviceContext> scratch_;
  const CAnnoBitmap* layer_target_;  // identity only: the target the feedback was made for
  int32_t width_ = 0;
  int32_t height_ = 0;
  float alpha_;
  int32_t tiles_across_ = 0;
  std::vector<std::vector<uint8_t>> base_tiles_;  // rows of the layer's pixels; empty: not kept
  bool ready_ = false;
};

// The builder of the kind, made from the tool's format; null for an unknown kind.
std::unique_ptr<CAnnoScribble> CreateScribble(uint32_t kind, const tagAnnoToolFormat& format);

// Makes the builder's colour (and, when asked, a solid stroke style of its cap and join) on the
// context and installs them for the steps of this scope; takes them out of the builder and
// releases them when the scope ends. Ready() is false when a handle could not be made (the
// builder then holds none).
class CAnnoScribbleHandles {
 public:
  CAnnoScribbleHandles(CAnnoScribble& builder, CAnnoDeviceContext& dc, bool with_stroke_style);
  ~CAnnoScribbleHandles();
  CAnnoScribbleHandles(const CAnnoScribbleHandles&) = delete;
  CAnnoScribbleHandles& operator=(const CAnnoScribbleHandles&) = delete;
  bool Ready() const { return ready_; }

 private:
  CAnnoScribble& builder_;
  CAnnoScopedColor color_;
  std::unique_ptr<CAnnoScopedStrokeStyle> style_;
  bool ready_ = false;
};
