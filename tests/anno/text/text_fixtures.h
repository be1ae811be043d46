// Records shared by the text-format tests: a font, and a text frame with two ranges, a bullet
// and a ruler whose section is spelled out byte by byte in TwoRangeFrameBytes.
#pragma once

#include <cstring>
#include <string_view>

#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_frame.h"
#include "tests/anno/text/text_wire_bytes.h"

namespace anno_test {

inline void SetName(uint16_t (&name)[64], std::u16string_view text) {
  std::memset(name, 0, sizeof(name));
  for (size_t i = 0; i < text.size() && i < 64; ++i) name[i] = static_cast<uint16_t>(text[i]);
}

// Arial 12, colour 0x00112233, opaque, weight 0.4 (bold), italic and underline.
inline tagAnnoFontDescriptor ArialFont() {
  tagAnnoFontDescriptor font{};
  font.size = 12;
  font.field12 = 0x00112233;
  font.field16 = 1.0f;
  font.field20 = 0.4f;
  font.field24 = kFontStyleItalic | kFontStyleUnderline;
  SetName(font.face_name, u"Arial");
  return font;
}

inline Bytes ArialFontBytes() {
  return WireBytes()
      .Head(43, 53)
      .U8(12)
      .U32(0x00112233)
      .F32(1.0f)
      .F32(0.4f)
      .U32(9)
      .F32(0.0f)
      .U32(5).U32(0).U32(0).U32(0)
      .Units(u"Arial");
}

// Frame at (10, 20)-(210, 120) with margins 2, 3, 4, 5 and the carried value 7; range one "Hi"
// centred with spacing 1.5 and 2.5; range two "Yes" right-aligned with a bullet whose font is
// 8-point red; a ruler with one level and one tab stop.
inline void FillTwoRangeFrame(CAnnoTextFrame& frame) {
  tagAnnoTextFrame& record = frame.MutableRecord();
  for (uint8_t& flag : record.text_flags) flag = 1;
  record.margin_left = 2.0f;
  record.margin_top = 3.0f;
  record.margin_right = 4.0f;
  record.margin_bottom = 5.0f;
  record.frame_value = 7;
  record.shape_text = 0;
  record.rect = {10, 20, 210, 120};

  CAnnoTextRange first(frame);
  first.MutableRecord().rect = {0, 0, 200, 50};
  first.MutableRecord().short_value = 1;
  first.SetText(u"Hi");
  tagAnnoParagraphFormat& para1 = first.MutableParagraph().MutableRecord();
  para1.alignment = kAnnoTextAlignCenter;
  para1.spacing_before = 1.5f;
  para1.spacing_after = 2.5f;
  first.MutableFont() = ArialFont();
  frame.AppendRange(first);

  CAnnoTextRange second(frame);
  second.MutableRecord().rect = {0, 50, 200, 100};
  second.MutableRecord().short_value = 1;
  second.MutableRecord().byte_value = 9;
  second.MutableRecord().int_value = -3;
  second.SetText(u"Yes");
  tagAnnoParagraphFormat& para2 = second.MutableParagraph().MutableRecord();
  para2.alignment = kAnnoTextAlignRight;
  para2.para_value1 = 11;
  para2.para_value2 = 12;
  para2.line_spacing = 1.0f;
  para2.para_value3 = 13;
  para2.has_bullet = true;
  CAnnoBulletFormat bullet;
  bullet.MutableRecord() = {0, 0, 1, 2, 3, 4, 0.5f, -6};
  tagAnnoFontDescriptor bullet_font{};
  bullet_font.size = 8;
  bullet_font.field12 = 0x000000FF;
  bullet_font.field16 = 1.0f;
  bullet.MutableFont() = bullet_font;
  second.MutableParagraph().SetBulletFormat(&bullet);
  second.MutableFont() = ArialFont();
  frame.AppendRange(second);

  frame.MutableRuler().Levels().emplace_back(tagAnnoRulerLevel{0, 0, 0.25f, 0.75f});
  frame.MutableRuler().TabStops().emplace_back(tagAnnoTabStop{0, 0, 3, 36.0f});
}

// 54 + 125 + 200 + 42 = 421 bytes.
inline Bytes TwoRangeFrameBytes() {
  return WireBytes()
      .Head(54, 421)
      .U8(1).U8(1).U8(1).U8(1)
      .F32(2.0f).F32(3.0f).F32(4.0f).F32(5.0f)
      .I32(7)
      .I32(0)
      .Rect(10, 20, 210, 120)
      .U32(2)
      // Range one: 33 + 4 text + 35 paragraph + 53 font = 125.
      .Head(33, 125)
      .Rect(0, 0, 200, 50)
      .U16(1).U8(0).I32(0)
      .U32(2)
      .Units(u"Hi")
      .Head(35, 35)
      .I32(1).I32(0).I32(0)
      .F32(1.5f).F32(2.5f).F32(0.0f)
      .I32(0)
      .U8(0)
      .Append(ArialFontBytes())
      // Range two: 33 + 6 text + 108 paragraph + 53 font = 200.
      .Head(33, 200)
      .Rect(0, 50, 200, 100)
      .U16(1).U8(9).I32(-3)
      .U32(3)
      .Units(u"Yes")
      // Paragraph with bullet: 35 + 30 bullet + 43 bullet font = 108.
      .Head(35, 108)
      .I32(2).I32(11).I32(12)
      .F32(0.0f).F32(0.0f).F32(1.0f)
      .I32(13)
      .U8(1)
      .Head(30, 73)
      .I32(1).I32(2).I32(3).I32(4)
      .F32(0.5f)
      .I32(-6)
      .Head(43, 43)
      .U8(8)
      .U32(0x000000FF)
      .F32(1.0f).F32(0.0f)
      .U32(0)
      .F32(0.0f)
      .U32(0).U32(0).U32(0).U32(0)
      .Append(ArialFontBytes())
      // Ruler: 14 + one 14-byte level + one 14-byte tab stop = 42.
      .Head(14, 42)
      .U32(1).U32(1)
      .Head(14, 14).F32(0.25f).F32(0.75f)
      .Head(14, 14).U32(3).F32(36.0f);
}

}  // namespace anno_test
