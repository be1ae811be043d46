// The drawables' format writes over a real data model: the line style as a whole, the one colour
// keeping each colour's alpha, the note colour through the note palette, and the text state a
// text-bearing object hands out.
#include <gtest/gtest.h>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::WBLineStyle;

using DCObjFormatWritesTest = DCObjTest;

// Reads the colour through the text face, so the object must have one. A failed read is recorded
// as a test failure but does not stop the test; colour starts at 0 for that case.
uint32_t TextColourOf(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  uint32_t colour = 0;
  EXPECT_EQ(obj->QueryText()->GetAttr43(colour), 0u);
  return colour;
}

// The stroke style goes in and comes back as one value of six numbers, so a write that dropped or
// altered a single entry would fail the comparison.
TEST_F(DCObjFormatWritesTest, TheLineStyleIsWrittenWhole) {
  auto shape = AddShape();
  auto drawable = Wrap(shape);
  const WBLineStyle style = {4, 0x11223380, 1, 2, 3, 5};
  EXPECT_EQ(drawable->SetStrokeFormat(style), 0u);
  EXPECT_EQ(drawable->GetStrokeFormat(), style);
  EXPECT_EQ(drawable->SetFillColor(0x4455667F), 0u);
  EXPECT_EQ(drawable->GetFillColor(), 0x4455667Fu);

  dc_obj_test::PlainDCObj bare(nullptr);
  EXPECT_EQ(bare.SetStrokeFormat(style), 1u);
  EXPECT_EQ(bare.SetFillColor(1), 1u);
  // Unlike the two writes above, which answer 1 without data, the one-colour write answers 0 when
  // there is nothing to write to.
  EXPECT_EQ(bare.SetColor(0x123456), 0u);
}

// The given colour is 0x00RRGGBB and the stored ones are 0xRRGGBBAA: the colour moves up eight
// bits and the old low byte stays. With 0x00A0B0C0 the stroke 0x11223380 becomes 0xA0B0C080.
TEST_F(DCObjFormatWritesTest, TheColourReplacesRedGreenBlueAndKeepsEachAlpha) {
  auto shape = AddShape();
  shape->SetAttr23(2, 0x11223380, 0, 0, 0, 0);
  shape->SetFillColor(0x4455667F);
  shape->QueryText()->SetAttr43(0x252A3010);
  EXPECT_EQ(dc_obj_test::PlainDCObj(shape).SetColor(0x00A0B0C0), 0u);
  WBLineStyle style{};
  ASSERT_EQ(shape->GetAttr23(style), 0u);
  EXPECT_EQ(style, (WBLineStyle{2, 0xA0B0C080, 0, 0, 0, 0}));
  uint32_t fill = 0;
  ASSERT_EQ(shape->GetFillColor(fill), 0u);
  EXPECT_EQ(fill, 0xA0B0C07Fu);
  EXPECT_EQ(TextColourOf(shape), 0xA0B0C010u);
}

// An object of type 6 has a stroke but no fill. The absent fill does not turn the result into a
// failure, and the stroke is still recoloured.
TEST_F(DCObjFormatWritesTest, AColourTheObjectLacksIsNotCreated) {
  auto scribble = AddObj(6, kBox);
  scribble->SetAttr23(2, 0x11223380, 0, 0, 0, 0);
  uint32_t fill = 0;
  ASSERT_NE(scribble->GetFillColor(fill), 0u);
  EXPECT_EQ(Wrap(scribble)->SetColor(0x00A0B0C0), 0u);
  EXPECT_NE(scribble->GetFillColor(fill), 0u);
  WBLineStyle style{};
  ASSERT_EQ(scribble->GetAttr23(style), 0u);
  EXPECT_EQ(style[1], 0xA0B0C080u);
}

TEST_F(DCObjFormatWritesTest, ANoteStoresThePalettesColourForAShownOne) {
  auto data = AddObj(7, kBox);
  auto note = std::dynamic_pointer_cast<CDCObjNote>(Wrap(data));
  ASSERT_NE(note, nullptr);
  struct Case {
    uint32_t given;   // 0xAARRGGBB
    uint32_t stored;  // 0xAARRGGBB
  };
  // 0xFFFF8422 is the palette's shown colour of the stored 0xFFFFC699; 0xFF123456 is none.
  for (const Case& c : {Case{0xFFFF8422, 0xFFFFC699}, Case{0xFF123456, 0xFF123456}}) {
    EXPECT_EQ(note->SetNoteColor(c.given), 0u);
    EXPECT_EQ(note->GetNoteColor(), c.stored) << c.given;
  }
  CDCObjNote bare(nullptr);
  EXPECT_EQ(bare.SetNoteColor(0xFFFF8422), 1u);
}

TEST_F(DCObjFormatWritesTest, TheTextStateComesFromTheTextFace) {
  auto text = AddObj(3, kBox);
  wbsdk::data::WBTextState* kept = nullptr;
  ASSERT_EQ(text->QueryText()->GetTextAttrs(&kept, true), 0u);
  // The pointers are compared, not the contents: the helper has to hand out the very state the
  // text face holds.
  EXPECT_EQ(GetObjTextAttrs(text, /*no_reload=*/true), kept);
  EXPECT_EQ(GetObjTextAttrs(AddObj(6, kBox), false), nullptr);
  EXPECT_EQ(GetObjTextAttrs(nullptr, false), nullptr);
}

}  // namespace
}  // namespace dc_obj_test
