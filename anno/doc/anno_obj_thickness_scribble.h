// The thickness pen's stroke: a freehand stroke whose half width may change from point to point,
// drawn as a filled outline around its centre line in its own colour and alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "engine/anno_buf.h"
#include "engine/anno_geometry_types.h"
#include "render/anno_path_geometry.h"

// Wire layout of the thickness section, after the object section, little-endian:
//   u16 header length (13), u32 section length, u32 colour (0x00BBGGRR), u16 alpha (0 to 255),
//   u8 flags (bit 1: one half width per point), u32 point count n, n points (i32 x, i32 y);
//   flags bit 1 clear: f32 constant half width; set: u32 width count k, k f32 half widths.
// Both lengths are written as the exact byte counts; a longer header or trailing data of a newer
// peer is skipped on reading, and a shorter (older) header leaves colour, alpha and flags 0.
//
// Points, thinning, rectangles and hit tests are those of the scribble; the object carries no line
// format, so its hit tolerance is the bare one unless a line format is attached.
class CAnnoObjThicknessScribble final : public CAnnoObj {
 public:
  static constexpr uint16_t kHeaderLength = 13;
  static constexpr uint8_t kFlagWidthList = 1;

  CAnnoObjThicknessScribble() : CAnnoObj(AnnoObjKind::kThicknessScribble) {}
  ~CAnnoObjThicknessScribble() override = default;

  void Destroy() override { delete this; }

  // The object section, then the thickness section. 0, or 1 when the stream could not take them
  // (or the lists are longer than a count can say).
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // All or nothing: both sections are checked before the object takes anything. 1 on a parse
  // error: a section past the data or too short for its fields, a count the bytes cannot hold,
  // a half width that is NaN or infinite.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // Fills the outline with the stroke's colour and alpha ÷ 255, then the edit frame. 1, drawing
  // nothing, without a transform, display points or a width per point in per-point mode.
  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // Rectangles and display points, then the outline; 1 when either could not be built.
  uint32_t UpdateBounds() override;
  uint32_t UpdateGeometry() override;

  bool HitTestPoint(const tagAnnoPoint& point) const override;
  bool HitTestRect(const tagAnnoRect& rect) const override;
  bool HitTestBounds(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestShape(const tagAnnoPoint& /*point*/) const override { return false; }

  // The stroke's colour becomes new_color when it is old_color; nothing else changes.
  uint32_t ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                        float value) override;
  tagAnnoPointF GetLabelPoint() const override;
  // The display points, the width list and the constant half width.
  void GetDisplayPoints(std::vector<tagAnnoPoint>& points, std::vector<float>& widths,
                        float& width) const override;

  // The thickness pen stores the fields below and then rebuilds: largest half width, thinned
  // points, bounds and geometry.
  void Rebuild();

  void SetColor(uint32_t color) { color_ = color; }
  void SetAlpha(uint16_t alpha) { alpha_ = alpha; }
  void SetFlags(uint8_t flags) { flags_ = flags; }
  void SetPoints(std::vector<tagAnnoPoint> points) { points_ = std::move(points); }
  void SetWidths(std::vector<float> widths) { widths_ = std::move(widths); }
  void SetConstantHalfWidth(float half_width) { constant_half_width_ = half_width; }

  // The framing last read (or the defaults); writing always uses the exact sizes.
  uint16_t HeaderLength() const { return header_length_; }
  uint32_t SectionLength() const { return section_length_; }
  uint32_t Color() const { return color_; }
  uint16_t Alpha() const { return alpha_; }
  uint8_t Flags() const { return flags_; }
  const std::vector<tagAnnoPoint>& Points() const { return points_; }
  const std::vector<float>& Widths() const { return widths_; }
  float ConstantHalfWidth() const { return constant_half_width_; }
  float LargestHalfWidth() const { return largest_half_width_; }
  const std::vector<tagAnnoPoint>& DisplayPoints() const { return display_points_; }
  const std::vector<tagAnnoPoint>& ThinnedPoints() const { return thinned_points_; }
  const std::vector<tagAnnoPoint>& DisplayThinnedPoints() const { return display_thinned_; }
  // Null until built, and after a build that failed.
  const CAnnoPathGeometry* Outline() const { return outline_.get(); }

 private:
  struct Staged;
  static bool ParseSection(CAnnoBuf& stream, Staged& staged);

  bool PerPointWidths() const { return (flags_ & kFlagWidthList) != 0; }
  uint32_t UpdateRects(bool with_thinned);
  uint32_t BuildOutline();
  bool HasDrawnLine() const;
  int64_t LineWidth() const;

  uint16_t header_length_ = kHeaderLength;
  uint32_t section_length_ = kHeaderLength;
  uint32_t color_ = 0;
  uint16_t alpha_ = 0;
  uint8_t flags_ = 0;
  std::vector<tagAnnoPoint> points_;
  std::vector<float> widths_;
  float constant_half_width_ = 0;
  float largest_half_width_ = 0;
  std::vector<tagAnnoPoint> display_points_;
  std::vector<tagAnnoPoint> thinned_points_;
  std::vector<tagAnnoPoint> display_thinned_;
  std::unique_ptr<CAnnoPathGeometry> outline_;
};
