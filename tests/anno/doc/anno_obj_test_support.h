// Shared helpers of the object, group and page tests: a minimal concrete object that counts its
// drawing and bounds calls, byte-building helpers for hand-written wire layouts, and a text
// frame with ranges.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "anno/doc/anno_obj.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/text/anno_text_frame.h"
#include "anno/text/anno_text_range.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

namespace anno_test {

using Bytes = std::vector<uint8_t>;

// The smallest object class: its rectangles are set by hand, and it counts what the base and the
// groups call.
class CTestObj final : public CAnnoObj {
 public:
  explicit CTestObj(AnnoObjKind kind = AnnoObjKind::kPen) : CAnnoObj(kind) {}

  void Destroy() override {
    if (destroyed_flag_ != nullptr) *destroyed_flag_ = true;
    delete this;
  }

  uint32_t Draw(CAnnoDeviceContext* /*dc*/) override {
    ++draw_calls;
    return 0;
  }
  uint32_t UpdateBounds() override {
    ++update_bounds_calls;
    return 0;
  }
  uint32_t UpdateGeometry() override {
    ++update_geometry_calls;
    return 0;
  }

  // All three rectangles the same.
  void SetRects(const tagAnnoRect& rect) { SetRects(rect, rect, rect); }
  void SetRects(const tagAnnoRect& local, const tagAnnoRect& selection, const tagAnnoRect& hit) {
    SetLocalBounds(local);
    SetSelectionRect(selection);
    SetHitRect(hit);
  }
  void WatchDestruction(bool* flag) { destroyed_flag_ = flag; }

  int draw_calls = 0;
  int update_bounds_calls = 0;
  int update_geometry_calls = 0;

 private:
  bool* destroyed_flag_ = nullptr;
};

// A new test object held by one reference, with owner and id set.
inline CAnnoRefPtr<CTestObj> MakeObj(uint32_t owner, uint32_t id,
                                     AnnoObjKind kind = AnnoObjKind::kPen) {
  auto object = MakeAnnoRef<CTestObj>(kind);
  object->SetObjId(id);
  object->SetOwner(owner, 0, 0);
  object->SetObjId(id);  // SetOwner rewrote the author bits; the tests name ids exactly
  return object;
}

// ---- Bytes ------------------------------------------------------------------------------------

inline void Append(Bytes& bytes, std::initializer_list<uint8_t> more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}

template <typename T>
void AppendLE(Bytes& bytes, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes StreamBytes(const CAnnoBuf& stream) {
  return Bytes(stream.Data(), stream.Data() + stream.Length());
}

inline CAnnoBuf StreamOf(const Bytes& bytes) {
  return CAnnoBuf::FromBytes(bytes.data(), bytes.size());
}

// The object's full serialisation.
inline Bytes Serialized(const CAnnoSeriable& record) {
  CAnnoBuf stream;
  record.Serialize(stream);
  return StreamBytes(stream);
}

// ---- Formats ----------------------------------------------------------------------------------

inline CAnnoRefPtr<CAnnoLineFormat> MakeLine(uint32_t width, uint32_t color, float alpha) {
  auto line = MakeAnnoRef<CAnnoLineFormat>();
  tagAnnoColorLine& colour = line->MutableRecord().color_line;
  colour.dash_style = 1;
  colour.join = 2;
  colour.cap = 3;
  colour.width = width;
  colour.color = color;
  colour.alpha = alpha;
  return line;
}

inline CAnnoRefPtr<CAnnoFillFormat> MakeFill(uint32_t color, float alpha) {
  auto fill = MakeAnnoRef<CAnnoFillFormat>();
  fill->MutableRecord().kind = kAnnoFillKindColor;
  fill->MutableRecord().color_fill.color = color;
  fill->MutableRecord().color_fill.alpha = alpha;
  return fill;
}

// A frame that carries text, with one range per given text.
inline CAnnoRefPtr<CAnnoTextFrame> MakeFrame(std::initializer_list<std::u16string> texts) {
  auto frame = MakeAnnoRef<CAnnoTextFrame>();
  tagAnnoTextFrame& record = frame->MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.margin_left = 2.0f;
  record.margin_top = 3.0f;
  record.shape_text = 1;
  record.rect = tagAnnoRect{10, 20, 300, 120};
  for (const std::u16string& text : texts) {
    CAnnoTextRange range(*frame);
    range.MutableRecord().rect = tagAnnoRect{0, 0, 200, 40};
    range.MutableRecord().short_value = 1;
    range.SetText(text);
    range.MutableFont().MutableRecord().size = 12;
    frame->AppendRange(range);
  }
  return frame;
}

// shape placed over rect as a tool places it: its records (null for none) first, then the
// rectangle, so that the frame follows the shape's geometry.
template <typename Shape>
CAnnoRefPtr<Shape> Placed(CAnnoRefPtr<Shape> shape, const tagAnnoRect& rect,
                          CAnnoLineFormat* line, CAnnoFillFormat* fill,
                          CAnnoTextFrame* frame = nullptr) {
  if (!shape) return shape;
  shape->SetLineFormat(line);
  shape->SetFillFormat(fill);
  if (frame != nullptr) shape->SetTextFrame(frame);
  tagAnnoShapeRect record;
  record.rect = rect;
  shape->SetShapeRect(record);
  shape->UpdateFromRect();
  return shape;
}

}  // namespace anno_test
