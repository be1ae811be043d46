// The free text: where its text is laid out, what it asks the text input to draw and when it
// asks nothing, its fonts during a resize, its colour; the text rectangles of all text kinds.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "tests/whiteboard/objs/dc_obj_text_input_stand_in.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

// Object type codes for AddObj. They must match the ones the drawables are made by: 3 gives a
// CDCObjText, 1 a CDCObjShape and 7 a CDCObjNote.
constexpr uint32_t kFreeText = 3;
constexpr uint32_t kShape = 1;
constexpr uint32_t kNote = 7;
// 200 x 100 around (100, 50).
constexpr wbsdk::data::WBObjRect kBox200{0, 0, 200, 100};
constexpr float kTolerance = 1e-3f;

void ExpectRectNear(const tagAnnoRectF& got, const tagAnnoRectF& want) {
  EXPECT_NEAR(got.left, want.left, kTolerance);
  EXPECT_NEAR(got.top, want.top, kTolerance);
  EXPECT_NEAR(got.right, want.right, kTolerance);
  EXPECT_NEAR(got.bottom, want.bottom, kTolerance);
}

class DCObjTextTest : public DCObjCanvasTest {
 protected:
  // Shapes and notes pass this cast as well as free texts, which the rectangle test relies on. A
  // kind not derived from CDCObjText gives null.
  std::shared_ptr<CDCObjText> WrapText(const std::shared_ptr<IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjText>(Wrap(obj));
  }
  // The single 12 pt block matters: a text without blocks is skipped when drawn, so the tests
  // would record no request.
  std::shared_ptr<IWBObj> AddText(const wbsdk::data::WBObjRect& r = kBox200) {
    auto obj = AddObj(kFreeText, r);
    SetTextBlocks(obj, {12});
    return obj;
  }
  uint32_t DrawOn(CDCObj& obj) {
    CAnnoLayerDrawSession session(&dc_);
    return obj.Draw(session);
  }
  // Reads the state as the last drawing left it, without a reload. The object must have a text,
  // since the result is dereferenced unchecked.
  static std::vector<float> StoredSizes(const std::shared_ptr<IWBObj>& obj) {
    std::vector<float> sizes;
    for (const auto& run : GetObjTextAttrs(obj, true)->runs) sizes.push_back(run.font_size);
    return sizes;
  }
};

// The box's unequal sides tell proportional insets from fixed ones. The rectangle loses 5 % per
// side, 10 across and 5 down, while the note loses 10 on both axes. The star loses 30 % at the
// left, top and right but 20 % at the bottom, so 100 high gives 30 to 80.
TEST_F(DCObjTextTest, TextRectanglesFollowTheKindAndTheShapeType) {
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t shape_type;
    tagAnnoRectF rect;
  };
  const Case cases[] = {
      {"free text", kFreeText, 0, {0, 0, 200, 100}},
      {"note: inset by 10", kNote, 0, {10, 10, 190, 90}},
      {"rectangle", kShape, 1, {10, 5, 190, 95}},
      {"ellipse", kShape, 3, {29.2f, 14.6f, 170.8f, 85.4f}},
      {"diamond", kShape, 4, {50, 25, 150, 75}},
      {"actor: the bottom 35 %", kShape, 2000, {0, 65, 200, 100}},
      {"star: less at the bottom", kShape, 8, {60, 30, 140, 80}},
      {"triangle", kShape, 11, {50, 50, 150, 95}},
      {"type 6: the whole box", kShape, 6, {0, 0, 200, 100}},
      {"type 10: the whole box", kShape, 10, {0, 0, 200, 100}},
      {"a type without a row", kShape, 4321, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto obj = AddObj(c.type, kBox200);
    // Only a shape has its type set; the 0 in the free text and note rows is never used.
    if (c.type == kShape) obj->QueryShape()->SetShapeType(c.shape_type);
    ExpectRectNear(WrapText(obj)->GetTextRect(), c.rect);
  }
}

// The integer bounds truncate toward zero and come out ordered for a mirrored object.
TEST_F(DCObjTextTest, TextBoundsAreTheTruncatedOrderedBox) {
  auto scaled = AddObj(kFreeText, {-5, -2, 5, 3});  // 10 x 5 around (0, 0.5)
  auto text = WrapText(scaled);
  // The scales give 10.5 x 5.5 around the origin. The fractions tell truncation from its
  // alternatives: flooring would turn -5.25 into -6, and rounding would turn 2.75 into 3.
  ASSERT_EQ(text->SetTransform({1.05f, 0, 0, 1.1f, 0, 0}), 0u);
  const tagAnnoRect bounds = text->GetTextBounds();  // (-5.25, -2.75) to (5.25, 2.75)
  EXPECT_EQ(bounds.left, -5);
  EXPECT_EQ(bounds.top, -2);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(bounds.bottom, 2);

  auto mirrored = WrapText(AddObj(kFreeText, kBox200));
  // The negative x scale carries the left edge to 200 and the right edge to 0, so the bounds have
  // to be put back in order.
  ASSERT_EQ(mirrored->SetTransform({-1, 0, 0, 1, 100, 50}), 0u);
  const tagAnnoRect m = mirrored->GetTextBounds();
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.right, 200);
  EXPECT_EQ(m.bottom, 100);
}

TEST_F(DCObjTextTest, AFreeTextAsksTheTextInputToDrawItsBox) {
  RecordingTextInput input;
  auto obj = AddText();
  auto text = WrapText(obj);
  EXPECT_EQ(DrawOn(*text), 0u);
  const auto draws = input.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].text_type, 1u);
  ExpectRectNear(draws[0].rect, {0, 0, 200, 100});
  EXPECT_EQ(draws[0].rotation, 0);
  EXPECT_TRUE(draws[0].max_width_determined);
  // Compares pointers: the input receives the object's own state, not a copy, so what it writes
  // there reaches the object.
  EXPECT_EQ(draws[0].state, GetObjTextAttrs(obj, true));
  EXPECT_EQ(draws[0].font_sizes, std::vector<float>{12});
  EXPECT_EQ(input.calls.size(), 1u) << "a free text is not fitted";

  input.draw_result = 1;
  EXPECT_EQ(DrawOn(*text), 1u) << "the text input's result is the text's";
}

TEST_F(DCObjTextTest, ATurnedFreeTextPassesItsAngle) {
  RecordingTextInput input;
  auto text = WrapText(AddText());
  // The angle travels beside the unturned box. The turned box would span (50, -50) to (150, 150),
  // and passing that together with the angle would apply the turn twice.
  ASSERT_EQ(text->SetTransform({0, 1, -1, 0, 100, 50}), 0u);
  EXPECT_EQ(DrawOn(*text), 0u);
  ASSERT_EQ(input.Draws().size(), 1u);
  EXPECT_NEAR(input.Draws()[0].rotation, std::numbers::pi / 2, 1e-5);
  ExpectRectNear(input.Draws()[0].rect, {0, 0, 200, 100});  // unturned
}

TEST_F(DCObjTextTest, NoTextInputFailsTheDrawing) {
  auto text = WrapText(AddText());
  // Guards the premise: an input still installed from elsewhere would take the request and hide
  // the case under test.
  ASSERT_EQ(CurrentTextInput(), nullptr);
  EXPECT_EQ(DrawOn(*text), 1u);
}

TEST_F(DCObjTextTest, NoDeviceContextFailsTheDrawing) {
  // With an input installed, the missing device context is the only reason left for the failure.
  RecordingTextInput input;
  auto text = WrapText(AddText());
  CAnnoLayerDrawSession session(static_cast<CAnnoDeviceContext*>(nullptr));
  EXPECT_EQ(text->Draw(session), 1u);
  EXPECT_TRUE(input.calls.empty());
}

// A box 10 wide or 5 high holds no text; sizes are whole numbers, so 10.5 x 5.5 comes from a
// scaled transform.
TEST_F(DCObjTextTest, OnlyABoxWiderThan10AndHigherThan5HoldsText) {
  RecordingTextInput input;
  // Exactly 10 x 5, on both limits, which are exclusive. Leaving the text out still counts as
  // success.
  auto text = WrapText(AddText({-5, -2, 5, 3}));
  EXPECT_EQ(DrawOn(*text), 0u);
  EXPECT_TRUE(input.calls.empty());

  ASSERT_EQ(text->SetTransform({1.05f, 0, 0, 1.1f, 0, 0}), 0u);
  EXPECT_EQ(DrawOn(*text), 0u);
  ASSERT_EQ(input.Draws().size(), 1u);
  ExpectRectNear(input.Draws()[0].rect, {-5.25f, -2.75f, 5.25f, 2.75f});
}

TEST_F(DCObjTextTest, ATextBeingEditedOrWithoutBlocksIsNotDrawn) {
  RecordingTextInput input;
  auto edited = AddText();
  // Local state 1 marks the text as being edited. Like an empty text, it draws nothing yet returns
  // 0, unlike a missing text input.
  ASSERT_EQ(SetObjTextLocalState(edited, 1), 0u);
  EXPECT_EQ(DrawOn(*WrapText(edited)), 0u);

  auto empty = AddObj(kFreeText, kBox200);
  SetTextBlocks(empty, {});
  EXPECT_EQ(DrawOn(*WrapText(empty)), 0u);
  EXPECT_TRUE(input.calls.empty());
}

TEST_F(DCObjTextTest, TheTextLocalStateSaysWhetherTheTextIsEdited) {
  auto text = AddText();
  EXPECT_EQ(GetObjTextLocalState(text), 0u);
  ASSERT_EQ(SetObjTextLocalState(text, 1), 0u);
  EXPECT_EQ(GetObjTextLocalState(text), 1u);
  // 3 is the answer for an object without text and for no object at all, distinct from the idle 0
  // and the editing 1.
  EXPECT_EQ(GetObjTextLocalState(AddObj(6, kBox200)), 3u) << "a scribble has no text";
  EXPECT_EQ(GetObjTextLocalState(nullptr), 3u);
}

// ---- The resize baseline ----

// Captured at height 100 with blocks 12 and 24, the box drawn at height 200 doubles the fonts;
// drawing again at that height keeps them.
TEST_F(DCObjTextTest, DuringAResizeTheFontsFollowTheBoxHeight) {
  RecordingTextInput input;
  auto obj = AddObj(kFreeText, kBox200);
  SetTextBlocks(obj, {12, 24});
  auto text = WrapText(obj);
  CaptureObjTextResizeBaseline(*text);
  ASSERT_TRUE(text->IsResizeBaselineCaptured());
  EXPECT_EQ(text->BaselineFontSize(), 24);
  EXPECT_EQ(text->BaselineWidth(), 200);
  EXPECT_EQ(text->BaselineHeight(), 100);

  // Only the height doubles, the width stays 200, so the factor is 200 / 100 = 2. Applying it to
  // the stored sizes at every drawing would give 48 and 96 the second time.
  ASSERT_EQ(text->SetTransform({1, 0, 0, 2, 100, 100}), 0u);
  EXPECT_EQ(DrawOn(*text), 0u);
  EXPECT_EQ(DrawOn(*text), 0u);
  const auto draws = input.Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].font_sizes, (std::vector<float>{24, 48}));
  EXPECT_EQ(draws[1].font_sizes, (std::vector<float>{24, 48}));
  EXPECT_EQ(StoredSizes(obj), (std::vector<float>{24, 48})) << "written into the state";

  // A second capture in the same gesture keeps the first values.
  CaptureObjTextResizeBaseline(*text);
  // By now the box is 200 high and the blocks are 24 and 48, so a fresh capture would show here. A
  // new gesture needs ClearResizeBaseline first.
  EXPECT_EQ(text->BaselineFontSize(), 24);
  EXPECT_EQ(text->BaselineHeight(), 100);
  text->ClearResizeBaseline();
  EXPECT_FALSE(text->IsResizeBaselineCaptured());
}

// A baseline taken at zero height would scale by infinity: the stored sizes are drawn instead.
TEST_F(DCObjTextTest, ABaselineCapturedAtZeroHeightLeavesTheSizes) {
  RecordingTextInput input;
  auto obj = AddObj(kFreeText, {0, 50, 200, 50});
  SetTextBlocks(obj, {12, 24});
  auto text = WrapText(obj);
  CaptureObjTextResizeBaseline(*text);
  // The captured flag is set even at zero height, so it alone does not say that the baseline can
  // be divided by.
  ASSERT_TRUE(text->IsResizeBaselineCaptured());
  ASSERT_EQ(text->BaselineHeight(), 0);

  // The box grows to 200 x 100 around the same centre.
  ASSERT_EQ(SetObjTextSize(obj, {200, 100}), 0u);
  ASSERT_EQ(text->SetTransform({1, 0, 0, 1, 100, 50}), 0u);
  // Makes sure the box really grew; at its old height it would hold no text and nothing would be
  // drawn.
  ASSERT_NEAR(text->GetTextRect().bottom, 100, 1e-3);
  EXPECT_EQ(DrawOn(*text), 0u);
  ASSERT_EQ(input.Draws().size(), 1u);
  EXPECT_EQ(input.Draws()[0].font_sizes, (std::vector<float>{12, 24}));
  EXPECT_EQ(StoredSizes(obj), (std::vector<float>{12, 24}));
}

TEST_F(DCObjTextTest, TheBaselineOfATextWithoutBlocksIsTheSmallestSize) {
  auto obj = AddObj(kFreeText, kBox200);
  SetTextBlocks(obj, {});
  auto text = WrapText(obj);
  CaptureObjTextResizeBaseline(*text);
  ASSERT_TRUE(text->IsResizeBaselineCaptured());
  EXPECT_FLOAT_EQ(text->BaselineFontSize(), 0.1f);

  // Built directly, because wrapping type 6 would make a scribble drawable instead of a text one.
  auto no_text = std::make_shared<CDCObjText>(AddObj(6, kBox200));  // a scribble's data
  CaptureObjTextResizeBaseline(*no_text);
  EXPECT_FALSE(no_text->IsResizeBaselineCaptured());
}

// ---- Colour ----

TEST_F(DCObjTextTest, AFreeTextsColourIsItsTextColourAlone) {
  // Stored colours keep alpha in the lowest byte, while GetColor returns it in the highest and
  // always opaque here: 0x11223380 reads as 0xFF112233. SetColor replaces the three colour bytes
  // and keeps the stored 0x80.
  auto obj = AddText();
  obj->QueryText()->SetAttr43(0x11223380);
  obj->SetAttr23(2, 0x99887766, 0, 1, 1, 0);  // a stroke of another colour takes no part
  auto text = WrapText(obj);
  uint32_t colour = 0;
  EXPECT_EQ(text->GetColor(&colour), 0u);
  EXPECT_EQ(colour, 0xFF112233u);

  EXPECT_EQ(text->SetColor(0xA0B0C0), 0u);
  uint32_t stored = 0;
  ASSERT_EQ(obj->QueryText()->GetAttr43(stored), 0u);
  EXPECT_EQ(stored, 0xA0B0C080u) << "the alpha stays";
  wbsdk::data::WBLineStyle style{};
  ASSERT_EQ(obj->GetAttr23(style), 0u);
  EXPECT_EQ(style[1], 0x99887766u);

  // A failed GetColor must leave the caller's value alone, which the marker value would reveal.
  uint32_t untouched = 0xDEADBEEF;
  EXPECT_EQ(CDCObjText(nullptr).GetColor(&untouched), 1u);
  EXPECT_EQ(untouched, 0xDEADBEEFu);
  EXPECT_EQ(text->GetColor(nullptr), 1u);
}

TEST_F(DCObjTextTest, FreeTextsAndNotesHoldEditableText) {
  EXPECT_TRUE(Wrap(AddText())->IsTextEditable());
  // The note is given no blocks here, so being editable does not depend on already having some.
  EXPECT_TRUE(Wrap(AddObj(kNote, kBox200))->IsTextEditable());
}

}  // namespace
}  // namespace dc_obj_test
