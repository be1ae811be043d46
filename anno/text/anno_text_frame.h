// The styled text of a classic text box or auto shape: frame flags, margins and rectangle, the
// text ranges and the ruler, serialised as the text-frame record of an object section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "anno/anno_engine.h"
#include "anno/doc/anno_format.h"
#include "anno/doc/anno_transform.h"
#include "anno/text/anno_text_range.h"
#include "anno/text/anno_text_ruler.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

class CAnnoDeviceContext;
class CAnnoObj;

// Framing fields: zero when built, the values read after Deserialize; Serialize writes the exact
// sizes and stores them back here. The range count is not kept apart from the ranges: the wire count is always
// the number of range sections written after it.
struct tagAnnoTextFrame {
  uint16_t header_length;
  uint32_t section_length;
  uint8_t text_flags[4];  // all 1 when the frame carries text, all 0 when empty; [0] is read
  float margin_left;      // frame's left edge to the text, unscaled points
  float margin_top;       // top edge to the text
  float margin_right;     // text's right edge to the frame's right edge
  float margin_bottom;    // space below the text inside the frame
  // Flag word: bit value 1 while the text is being edited, when its object does not draw it; 0
  // from the text-input view.
  int32_t frame_value;
  // 1: the text area of an auto shape, centred vertically in the shape; 0: a free text box.
  int32_t shape_text;
  tagAnnoRect rect;       // the frame's rectangle in page coordinates
};

// Section (header 54): u16 header length, u32 section length, u8 x 4 text flags, f32 x 4
// margins (left, top, right, bottom), i32, i32 shape text, i32 x 4 rect, u32 range count, then
// the range sections in list order and the ruler section.
//
// Reference counted: made with new, starting at count 0; the last ReleaseRef deletes it.
class CAnnoTextFrame final : public CAnnoFormat {
 public:
  static constexpr uint16_t kHeaderLength = 54;

  CAnnoTextFrame() = default;  // every field zero, no ranges, no transform
  ~CAnnoTextFrame() override = default;

  void Destroy() override { delete this; }

  // 0, or 1 when the stream could not take the section.
  uint32_t Serialize(CAnnoBuf& stream) const override;
  // Replaces the record, ranges and ruler by the ones read (each range's bounds computed from
  // the frame's current bounds); the transform and bounds stay. 0, or 1 on a parse error (a
  // range count the section cannot hold, a broken range or ruler); the frame then stays as it
  // was.
  uint32_t Deserialize(CAnnoBuf& stream) override;

  // Bounds become the rectangle mapped corner by corner through transform, every range's
  // bounds follow, and the frame holds a reference to transform instead of its old one. When the
  // rectangle cannot be mapped (a result that is no integer) the bounds are the unmapped
  // rectangle and the result is 1; a range whose bounds cannot follow makes it 1 as well.
  uint32_t SetTransform(CAnnoTransform& transform);
  const CAnnoTransform* Transform() const { return transform_.Get(); }
  const tagAnnoRect& Bounds() const { return bounds_; }

  // The point lies in the shown rectangle (Bounds), corners in either order, sides included.
  bool HitTest(int32_t x, int32_t y) const;
  // The rectangle the first range's text takes when measured with the context, at the range's
  // top-left corner (centred vertically in the owning shape's selection rectangle when the frame
  // asks for it and knows its shape). Measured sides are cut at kMaxMeasuredTextExtent, so that a
  // received text that would run on without end still gives a bounded redraw area. The zero
  // rectangle while the text is being edited, without a context, without a first range with
  // text, or when its font cannot be used or the text cannot be measured.
  tagAnnoRect GetTextRect(CAnnoDeviceContext* dc) const;
  static constexpr int32_t kMaxMeasuredTextExtent = 16384;

  // The first range when it has text, else null (also for a frame without ranges).
  const CAnnoTextRange* FirstTextRange() const;
  // Flag word bit value 1: the text is being edited elsewhere.
  bool IsMarked() const { return (record_.frame_value & kFlagEditing) != 0; }
  void SetMarked(bool marked);
  bool CentresInShape() const { return record_.shape_text == kCentreInShape; }

  // The auto shape whose text this is, or null. Not owned: the shape sets itself when the frame
  // is attached and clears itself when it lets the frame go or is destroyed, so a frame kept
  // elsewhere (an undo record) never points at a shape that has gone.
  const CAnnoObj* OwnerShape() const { return owner_shape_; }
  void SetOwnerShape(const CAnnoObj* shape) { owner_shape_ = shape; }

  const tagAnnoTextFrame& Record() const { return record_; }
  tagAnnoTextFrame& MutableRecord() { return record_; }
  bool CarriesText() const { return record_.text_flags[0] != 0; }

  const std::vector<CAnnoTextRange>& Ranges() const { return ranges_; }
  CAnnoTextRange& RangeAt(size_t index) { return ranges_.at(index); }
  // A copy of range becomes this frame's last range, its bounds computed from this frame.
  CAnnoTextRange& AppendRange(const CAnnoTextRange& range);
  void ClearRanges() { ranges_.clear(); }

  const CAnnoRuler& Ruler() const { return ruler_; }
  CAnnoRuler& MutableRuler() { return ruler_; }

 private:
  static constexpr int32_t kFlagEditing = 1;
  static constexpr int32_t kCentreInShape = 1;

  uint32_t UpdateRangeBounds();

  // Serialize stores the section sizes it wrote in the framing fields.
  mutable tagAnnoTextFrame record_{};
  CAnnoRuler ruler_;
  std::vector<CAnnoTextRange> ranges_;
  CAnnoRefPtr<CAnnoTransform> transform_;  // not serialised
  tagAnnoRect bounds_{};                   // rect mapped through transform_; not serialised
  const CAnnoObj* owner_shape_ = nullptr;  // not owned, not serialised (see OwnerShape)
};
