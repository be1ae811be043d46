// The sticky note: its card, shaded corner and text, its colour through the note palette, and
// a gesture that scales it without turning it.
#include <cmath>
#include <memory>
#include <numbers>

#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "tests/whiteboard/objs/dc_obj_text_input_stand_in.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

constexpr uint32_t kNote = 7;
// 200 x 100 around (100, 50).
constexpr wbsdk::data::WBObjRect kBox200{0, 0, 200, 100};
// The palette's first stored colour 0xFFFFEB99 as the note stores it, and on the target.
constexpr uint32_t kYellowRgba = 0xFFEB99FF;
constexpr Pixel kYellow{0x99, 0xEB, 0xFF, 0xFF};

class DCObjNoteTest : public DCObjCanvasTest {
 protected:
  std::shared_ptr<CDCObjNote> AddNote(uint32_t rgba = kYellowRgba) {
    auto obj = AddObj(kNote, kBox200);
    obj->SetFillColor(rgba);
    obj->SetAttr23(2, 0x000000FF, 0, 1, 1, 0);  // a border colour the card must not show
    data_ = obj;
    return std::dynamic_pointer_cast<CDCObjNote>(Wrap(obj));
  }
  uint32_t StoredColour() const {
    uint32_t colour = 0;
    data_->GetFillColor(colour);
    return colour;
  }

  std::shared_ptr<IWBObj> data_;
};

// ---- The card ----

TEST_F(DCObjNoteTest, TheCardIsTheNoteColourWithAShadedCornerAndNoBorder) {
  ResizeCanvas(256, 128);
  auto note = AddNote();
  ASSERT_NE(note, nullptr);
  CAnnoLayerDrawSession session(&dc_);
  note->Draw(session);
  EXPECT_EQ(At(50, 50), kYellow);
  EXPECT_EQ(At(0, 0), kYellow) << "no border at the corner";
  EXPECT_EQ(At(1, 50), kYellow) << "no border along the left edge";
  EXPECT_EQ(At(205, 50), kClear);
  // The shading starts in the note colour at the square's top-left corner (100, 0)...
  EXPECT_TRUE(Near(At(105, 5), kYellow, 2));
  // ...and darkens towards the box's bottom-right corner.
  const Pixel dark = At(195, 95);
  for (size_t i = 0; i < 3; ++i) EXPECT_LT(dark[i], kYellow[i]) << "channel " << i;
  EXPECT_EQ(dark[3], 0xFF);
  // Left of the shaded square the card is plain.
  EXPECT_EQ(At(95, 95), kYellow);
}

TEST_F(DCObjNoteTest, ANoteAsksForItsTextInItsInsetBox) {
  RecordingTextInput input;
  auto note = AddNote();
  SetTextBlocks(data_, {12});
  CAnnoLayerDrawSession session(&dc_);
  EXPECT_EQ(note->Draw(session), 0u);
  const auto draws = input.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].text_type, 4u);
  EXPECT_NEAR(draws[0].rect.left, 10, 1e-3);
  EXPECT_NEAR(draws[0].rect.top, 10, 1e-3);
  EXPECT_NEAR(draws[0].rect.right, 190, 1e-3);
  EXPECT_NEAR(draws[0].rect.bottom, 90, 1e-3);
  EXPECT_EQ(input.calls.size(), 1u);
}

// A note's text that sizes itself is fitted into the inset box before it is drawn; one that
// does not and is larger than the box is left out.
TEST_F(DCObjNoteTest, ANotesTextIsFittedOrLeftOut) {
  RecordingTextInput input;
  auto note = AddNote();
  SetTextBlocks(data_, {90}, /*auto_size=*/true);
  CAnnoLayerDrawSession session(&dc_);
  note->Draw(session);
  ASSERT_EQ(input.calls.size(), 2u);
  EXPECT_EQ(input.calls[0].kind, RecordingTextInput::CallKind::kFontSizeThatFits);
  EXPECT_NEAR(input.calls[0].rect.bottom, 90, 1e-3);
  EXPECT_EQ(input.calls[1].kind, RecordingTextInput::CallKind::kDrawText);

  input.calls.clear();
  SetTextBlocks(data_, {90}, /*auto_size=*/false);  // the inset box is 80 high
  note->Draw(session);
  EXPECT_TRUE(input.calls.empty());
}

TEST_F(DCObjNoteTest, WithoutDeviceContextNothingIsDrawn) {
  RecordingTextInput input;
  auto note = AddNote();
  SetTextBlocks(data_, {12});
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(note->Draw(session), 1u);
  EXPECT_TRUE(input.calls.empty());
}

TEST_F(DCObjNoteTest, ANoteKeepsItsAspectRatioAndHasNoRotateHandle) {
  auto note = AddNote();
  EXPECT_FALSE(note->HasRotateHandle());
  EXPECT_TRUE(note->KeepsAspectRatio());
  EXPECT_TRUE(note->IsTextEditable());
  EXPECT_EQ(note->GetHiddenHandleMask() & 0xAA, 0xAAu) << "its edge handles are hidden";
}

// ---- Colour ----

TEST_F(DCObjNoteTest, TheColourIsThePalettesShownColour) {
  uint32_t colour = 0;
  EXPECT_EQ(AddNote(0xFFEB99FF)->GetColor(&colour), 0u);
  EXPECT_EQ(colour, 0xFFFFBF39u);
  EXPECT_EQ(AddNote(0xFFEB9980)->GetColor(&colour), 0u) << "looked up with alpha 0xFF";
  EXPECT_EQ(colour, 0xFFFFBF39u);
  EXPECT_EQ(AddNote(0x12345680)->GetColor(&colour), 1u) << "not in the palette";
  EXPECT_EQ(colour, 0xFF123456u);
  EXPECT_EQ(AddNote()->GetColor(nullptr), 1u);
}

TEST_F(DCObjNoteTest, SettingTheColourTakesOnlyThePalettesShownColours) {
  auto note = AddNote();
  EXPECT_EQ(note->SetColor(0xFF8422), 0u);
  EXPECT_EQ(StoredColour(), 0xFFC699FFu);
  EXPECT_EQ(note->SetColor(0x123456), 1u);
  EXPECT_EQ(StoredColour(), 0xFFC699FFu) << "unchanged";
}

TEST_F(DCObjNoteTest, TheNoteColourIsStoredAndReadAsARGB) {
  auto note = AddNote(0xFFEB99FF);
  EXPECT_EQ(CDCObjNote::GetNoteColor(data_), 0xFFFFEB99u) << "read unmapped";
  EXPECT_EQ(note->GetNoteColor(), 0xFFFFEB99u);
  // A shown colour is stored as its palette colour; any other as given.
  EXPECT_EQ(CDCObjNote::SetNoteColor(data_, 0xFF2D8CFF), 0u);
  EXPECT_EQ(StoredColour(), 0x99BEFFFFu);
  EXPECT_EQ(CDCObjNote::SetNoteColor(data_, 0x80123456), 0u);
  EXPECT_EQ(StoredColour(), 0x12345680u);
  EXPECT_EQ(CDCObjNote::GetNoteColor(nullptr), 0u);
  EXPECT_EQ(CDCObjNote::SetNoteColor(nullptr, 0xFF2D8CFF), 1u);
  EXPECT_EQ(CDCObjNote::SetNoteColor(AddObj(3, kBox200), 0xFF2D8CFF), 1u) << "a free text";
}

// ---- The pending transform ----

// Scale by 2 with a turn of 30 degrees: the note comes out scaled by 2 and unturned.
TEST_F(DCObjNoteTest, AGestureThatTurnsTheNoteOnlyScalesIt) {
  auto note = AddNote();
  ASSERT_EQ(note->BeginLocalTransform(), 0u);
  const float turn = static_cast<float>(std::numbers::pi / 6);
  const tagAnnoTransform m{2 * std::cos(turn), 2 * std::sin(turn), -2 * std::sin(turn),
                           2 * std::cos(turn), 5, 7};
  EXPECT_EQ(note->ApplyLocalTransform(m), 0u);
  const tagAnnoTransform w = note->GetWorldTransform();
  EXPECT_NEAR(w.a, 2, 1e-5);
  EXPECT_NEAR(w.b, 0, 1e-5);
  EXPECT_NEAR(w.c, 0, 1e-5);
  EXPECT_NEAR(w.d, 2, 1e-5);
  // The translation is the start (100, 50) mapped by m: 100·a + 50·c + 5, 100·b + 50·d + 7.
  EXPECT_NEAR(w.tx, 100 * m.a + 50 * m.c + 5, 1e-3);
  EXPECT_NEAR(w.ty, 100 * m.b + 50 * m.d + 7, 1e-3);
  EXPECT_NEAR(note->GetRotationAngle(), 0, 1e-5);

  // A collection hands its members the same.
  EXPECT_EQ(note->ApplyMemberTransform(m), 0u);
  EXPECT_NEAR(note->GetWorldTransform().b, 0, 1e-5);
  EXPECT_EQ(note->EndLocalTransform(), 0u);
  EXPECT_EQ(note->ApplyLocalTransform(m), 1u) << "no gesture open";
  EXPECT_EQ(note->ApplyMemberTransform(m), 1u);
}

}  // namespace
}  // namespace dc_obj_test
