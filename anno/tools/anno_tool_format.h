// CAnnoToolWithFormat: a tool's style — its size rectangle and tool format kept in device units
// under the tool's scale, and the fill colour and stroke style derived from them for drawing —
// plus ScaleIntByFactor and the helpers that build and pack tool formats.
#pragma once

#include <cstdint>
#include <string_view>

#include "anno/anno_engine.h"

// v × f in single precision, rounded half away from zero; v unchanged when f counts as 0 or 1
// (within 1e-6, tested in double precision) or is not finite. Products beyond the i32 range are
// clamped to it.
int32_t ScaleIntByFactor(int32_t v, float f);

// The widest line any tool draws, in host units (the multi-pointer white pen's 32); a host width
// beyond it is taken as it.
inline constexpr uint32_t kAnnoMaxHostLineWidth = 32;

// The empty tool format: line header length 44, fill header length 28, every other field 0.
tagAnnoToolFormat AnnoEmptyToolFormat();

// The fields of a solid colour line (line kind 1, dash style 0).
struct AnnoSolidLine {
  uint32_t color;  // 0x00BBGGRR
  float alpha;
  uint32_t width;  // host units
  int32_t join;
  int32_t cap;
};
// The empty tool format with that line.
tagAnnoToolFormat AnnoSolidLineToolFormat(const AnnoSolidLine& line);

// The font part of the tools' default formats: kind 1, the descriptor cleared but for its length
// (544), the size in points, the float field at format offset 92 (1.0) and the face name (cut to
// 63 units).
tagAnnoFontFormat AnnoToolFont(uint8_t size, std::u16string_view face);

// A format colour (0x00BBGGRR) and alpha packed for drawing: red in the highest byte, then green,
// then blue, alpha × 255 (truncated, alpha taken within 0 to 1) in the lowest byte.
uint32_t AnnoPackColorForDrawing(uint32_t color, float alpha);

// The line format as the device context strokes it.
struct AnnoToolStrokeStyle {
  uint32_t width = 2;
  uint32_t color = 0xFFFFFFFF;  // packed as AnnoPackColorForDrawing
  uint32_t dash = 0;            // 0 to 5
  uint32_t join = 2;
  uint32_t start_cap = 2;
  uint32_t end_cap = 2;

  friend bool operator==(const AnnoToolStrokeStyle&, const AnnoToolStrokeStyle&) = default;
};

class CAnnoToolWithFormat {
 public:
  // A format the host set (rectangle and format in host units). 0 unless a tool says otherwise.
  virtual uint32_t OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format);
  // Called after the tool's scale changed (SetToolScale); 0 unless a tool says otherwise.
  virtual uint32_t SetScale(float scale);
  // The divisor applied to the line width when the stroke style is derived.
  virtual float GetWidthFactor();
  virtual ~CAnnoToolWithFormat() = default;

  // Adopts a host format: the rectangle, the line width and the font size are scaled by the
  // tool's scale, the stroke style and packed fill colour derived, then OnFormatChanged with what
  // the caller gave. A format with a non-finite alpha is refused (1, logged, nothing changed);
  // scaled values that do not fit their fields are clamped (logged), and a face name without
  // terminator is cut to 63 units.
  uint32_t SetFormat(const tagAnnoRect& size, const tagAnnoToolFormat& format);
  // The size rectangle and the carried parts of the format back in host units (divided by the
  // scale). Fields SetFormat does not carry keep what the caller put in format.
  void UnscaleRect(tagAnnoRect& size, tagAnnoToolFormat& format) const;
  // The same parts as UnscaleRect, as stored (device units).
  void CopyFormat(tagAnnoRect& size, tagAnnoToolFormat& format) const;

  float ToolScale() const { return scale_; }
  // The tool set gives every tool the display scale through this, then calls SetScale. 1, logged
  // and nothing changed, for a scale that is not finite or is negative.
  uint32_t SetToolScale(float scale);

  const tagAnnoRect& SizeRect() const { return size_rect_; }
  const tagAnnoToolFormat& Format() const { return format_; }
  uint32_t PackedFillColor() const { return packed_fill_color_; }
  const AnnoToolStrokeStyle& StrokeStyle() const { return stroke_style_; }

 protected:
  CAnnoToolWithFormat();
  CAnnoToolWithFormat(const CAnnoToolWithFormat&) = default;
  CAnnoToolWithFormat& operator=(const CAnnoToolWithFormat&) = default;

  // The stroke style of a line format under the current width factor and display scale.
  AnnoToolStrokeStyle DeriveStrokeStyle(const tagAnnoLineFormat& line);

  tagAnnoRect size_rect_{};   // device units; tools with a fixed footprint set it in InitFormat
  tagAnnoToolFormat format_;  // device units
  float scale_ = 1.0f;
  uint32_t packed_fill_color_ = 0;
  AnnoToolStrokeStyle stroke_style_;
};
