// The text box object's hit tests through its frame and the comparison of an edited frame with
// the one the object holds.
#include "anno/doc/anno_obj_textbox.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Floats compare by their bits: a frame read back or copied compares equal to itself even where
// a received field is not a number.
bool SameFloat(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool SameFrameFormat(const tagAnnoTextFrame& a, const tagAnnoTextFrame& b) {
  return std::memcmp(a.text_flags, b.text_flags, sizeof(a.text_flags)) == 0 &&
         SameFloat(a.margin_left, b.margin_left) && SameFloat(a.margin_top, b.margin_top) &&
         SameFloat(a.margin_right, b.margin_right) &&
         SameFloat(a.margin_bottom, b.margin_bottom) && a.frame_value == b.frame_value &&
         a.shape_text == b.shape_text;
}

bool SameSize(const tagAnnoRect& a, const tagAnnoRect& b) {
  return int64_t{a.right} - a.left == int64_t{b.right} - b.left &&
         int64_t{a.bottom} - a.top == int64_t{b.bottom} - b.top;
}

// The paragraph's own fields; the section lengths say only how it was last framed.
bool SameParagraph(const tagAnnoParagraphFormat& a, const tagAnnoParagraphFormat& b) {
  return a.alignment == b.alignment && a.para_value1 == b.para_value1 &&
         a.para_value2 == b.para_value2 && SameFloat(a.spacing_before, b.spacing_before) &&
         SameFloat(a.spacing_after, b.spacing_after) &&
         SameFloat(a.line_spacing, b.line_spacing) && a.para_value3 == b.para_value3 &&
         a.has_bullet == b.has_bullet;
}

// The font's own fields and its face name (all 64 units); not the framing.
bool SameFont(const tagAnnoFontDescriptor& a, const tagAnnoFontDescriptor& b) {
  return a.size == b.size && a.field12 == b.field12 && SameFloat(a.field16, b.field16) &&
         SameFloat(a.field20, b.field20) && a.field24 == b.field24 &&
         SameFloat(a.field28, b.field28) &&
         std::memcmp(a.face_name, b.face_name, sizeof(a.face_name)) == 0;
}

}  // namespace

bool CAnnoObjTextbox::HitTestPoint(const tagAnnoPoint& point) const {
  const CAnnoTextFrame* frame = TextFrame();
  if (!HasGeometry() || frame == nullptr || !RectContainsPoint(HitRect(), point)) return false;
  return frame->HitTest(point.x, point.y);
}

bool CAnnoObjTextbox::HitTestRect(const tagAnnoRect& rect) const {
  const CAnnoTextFrame* frame = TextFrame();
  if (!HasGeometry() || frame == nullptr || !CAnnoObj::HitTestRect(rect)) return false;
  return frame->HitTest(rect.left, rect.top) || frame->HitTest(rect.right, rect.bottom);
}

tagAnnoPointF CAnnoObjTextbox::GetLabelPoint() const { return CAnnoObj::GetLabelPoint(); }

void CAnnoObjTextbox::CompareFrames(const CAnnoTextFrame* old_frame,
                                    const CAnnoTextFrame& new_frame, uint8_t& text_changed,
                                    uint8_t& moved) {
  moved = 0;
  if (old_frame == nullptr) {
    text_changed = new_frame.CarriesText() ? 1 : 0;
    return;
  }
  const tagAnnoTextFrame& before = old_frame->Record();
  const tagAnnoTextFrame& after = new_frame.Record();
  bool changed = !SameFrameFormat(before, after) || !SameSize(before.rect, after.rect) ||
                 old_frame->Ranges().size() != new_frame.Ranges().size();
  if (!changed && !old_frame->Ranges().empty()) {
    const CAnnoTextRange& a = old_frame->Ranges().front();
    const CAnnoTextRange& b = new_frame.Ranges().front();
    changed = !RectsEqual(a.Record().rect, b.Record().rect) || a.Text() != b.Text() ||
              !SameParagraph(a.Paragraph().Record(), b.Paragraph().Record()) ||
              !SameFont(a.Font().Record(), b.Font().Record());
  }
  text_changed = changed ? 1 : 0;
  const bool position_differs =
      before.rect.left != after.rect.left || before.rect.top != after.rect.top;
  moved = !changed && position_differs ? 1 : 0;
}
