// The shape with text: its outline from the session's templates or the auto-shape builder, its
// text area turned with it, when its text is fitted or left out, which types hold text, and its
// one colour.
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_marks_fixture.h"
#include "tests/whiteboard/objs/dc_obj_text_input_stand_in.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

constexpr uint32_t kShape = 1;
constexpr Pixel kOpaqueBlueFill{0xFF, 0, 0, 0xFF};  // 0x0000FF in memory order
constexpr wbsdk::data::WBObjRect kBox200{0, 0, 200, 100};

class DCObjShapeTest : public DCObjCanvasTest {
 protected:
  // S filled blue with an invisible stroke.
  std::shared_ptr<IWBObj> AddBlueS() {
    auto obj = AddS();
    obj->SetAttr23(2, 0x00000000, 0, 1, 1, 0);
    obj->SetFillColor(0x0000FFFF);
    return obj;
  }
  std::shared_ptr<CDCObjShape> WrapShape(const std::shared_ptr<IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjShape>(Wrap(obj));
  }
  std::shared_ptr<IWBObj> AddShapeOfType(uint32_t shape_type,
                                         const wbsdk::data::WBObjRect& r = kBox200) {
    auto obj = AddObj(kShape, r);
    obj->QueryShape()->SetShapeType(shape_type);
    return obj;
  }
  uint32_t DrawOn(CDCObj& obj, const AnnoShapeTemplateTable* templates = nullptr) {
    CAnnoLayerDrawSession session(&dc_);
    session.SetShapeTemplates(templates);
    return obj.Draw(session);
  }
  // The left half of the unit square.
  static tagAnnoOutlineTemplate LeftHalf() {
    return {{0, 0.5f, 0.5f, 0}, {0, 0, 1, 1}, "MLLLZ", {}};
  }
};

// ---- The outline ----

TEST_F(DCObjShapeTest, ASessionTemplateGivesTheOutline) {
  const AnnoShapeTemplateTable templates{{12, LeftHalf()}};
  auto s = WrapShape(AddBlueS());
  DrawOn(*s, &templates);
  EXPECT_EQ(At(75, 100), kOpaqueBlueFill);
  EXPECT_EQ(At(125, 100), kClear);
}

TEST_F(DCObjShapeTest, ACodeWithoutTemplateTakesTheFallbackEntry) {
  const AnnoShapeTemplateTable templates{{-1, LeftHalf()}};
  auto s = WrapShape(AddBlueS());
  DrawOn(*s, &templates);
  EXPECT_EQ(At(75, 100), kOpaqueBlueFill);
  EXPECT_EQ(At(125, 100), kClear);
}

// No table, no entry or a template without verbs: the auto-shape builder's rectangle.
TEST_F(DCObjShapeTest, WithoutATemplateTheAutoShapeBuilderDrawsTheOutline) {
  const AnnoShapeTemplateTable other_code{{13, LeftHalf()}};
  const AnnoShapeTemplateTable no_verbs{{12, {{0, 0.5f}, {0, 0}, "", {}}}};
  const AnnoShapeTemplateTable* tables[] = {nullptr, &other_code, &no_verbs};
  RecordingTextInput input;  // S has no blocks: nothing to draw, so the text adds no failure
  for (const AnnoShapeTemplateTable* table : tables) {
    ResizeCanvas(kSide, kSide);
    auto s = WrapShape(AddBlueS());
    EXPECT_EQ(DrawOn(*s, table), 0u);
    EXPECT_EQ(At(75, 100), kOpaqueBlueFill);
    EXPECT_EQ(At(125, 100), kOpaqueBlueFill);
    EXPECT_EQ(At(160, 100), kClear);
  }
}

// The template's outline turns with the shape about its centre: S turned by a quarter turn
// spans (70, 50) to (130, 150), and the left half of its own frame lies above the centre.
TEST_F(DCObjShapeTest, ATemplateOutlineTurnsWithTheShape) {
  const AnnoShapeTemplateTable templates{{12, LeftHalf()}};
  auto s = WrapShape(AddBlueS());
  ASSERT_EQ(s->SetTransform({0, 1, -1, 0, 100, 100}), 0u);
  DrawOn(*s, &templates);
  EXPECT_EQ(At(100, 75), kOpaqueBlueFill);
  EXPECT_EQ(At(100, 125), kClear);
  EXPECT_EQ(At(60, 100), kClear);
}

TEST_F(DCObjShapeTest, AShapeWithoutShapeFaceDrawsNothing) {
  CDCObjShape no_data(nullptr);
  EXPECT_EQ(DrawOn(no_data), 1u);
  CDCObjShape scribble_data(AddObj(6, kShapeS));
  EXPECT_EQ(DrawOn(scribble_data), 1u);
  EXPECT_EQ(MaxAlpha(), 0);
}

// ---- The text ----

TEST_F(DCObjShapeTest, AShapeAsksForItsTextAfterItsOutline) {
  RecordingTextInput input;
  auto obj = AddBlueS();
  SetTextBlocks(obj, {12});
  EXPECT_EQ(DrawOn(*WrapShape(obj)), 0u);
  const auto draws = input.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].text_type, 3u);
  // S's box (50, 70) to (150, 130) inset by 5 % of 100 and 60.
  EXPECT_NEAR(draws[0].rect.left, 55, 1e-3);
  EXPECT_NEAR(draws[0].rect.top, 73, 1e-3);
  EXPECT_NEAR(draws[0].rect.right, 145, 1e-3);
  EXPECT_NEAR(draws[0].rect.bottom, 127, 1e-3);
  EXPECT_TRUE(draws[0].max_width_determined);
  EXPECT_EQ(At(100, 100), kOpaqueBlueFill);
}

TEST_F(DCObjShapeTest, AShapeBeingEditedDrawsItsOutlineOnly) {
  RecordingTextInput input;
  auto obj = AddBlueS();
  SetTextBlocks(obj, {12});
  ASSERT_EQ(SetObjTextLocalState(obj, 1), 0u);
  EXPECT_EQ(DrawOn(*WrapShape(obj)), 0u);
  EXPECT_TRUE(input.calls.empty());
  EXPECT_EQ(At(100, 100), kOpaqueBlueFill);
}

// Without a text input the outline is still drawn; the result tells the text was not.
TEST_F(DCObjShapeTest, WithoutTextInputTheOutlineStillShows) {
  auto obj = AddBlueS();
  SetTextBlocks(obj, {12});
  EXPECT_EQ(DrawOn(*WrapShape(obj)), 1u);
  EXPECT_EQ(At(100, 100), kOpaqueBlueFill);
}

// Type 2000 keeps its text in the bottom 35 % of its box: turned by a quarter turn about the box
// centre (100, 50), the area's centre (100, 82.5) goes to (67.5, 50), its size stays 200 x 35.
TEST_F(DCObjShapeTest, AnOffCentreTextAreaTurnsAboutTheBoxCentre) {
  RecordingTextInput input;
  auto obj = AddShapeOfType(2000);
  SetTextBlocks(obj, {12});
  auto shape = WrapShape(obj);
  ASSERT_EQ(shape->SetTransform({0, 1, -1, 0, 100, 50}), 0u);
  DrawOn(*shape);
  const auto draws = input.Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NEAR(draws[0].rect.left, -32.5, 1e-3);
  EXPECT_NEAR(draws[0].rect.top, 32.5, 1e-3);
  EXPECT_NEAR(draws[0].rect.right, 167.5, 1e-3);
  EXPECT_NEAR(draws[0].rect.bottom, 67.5, 1e-3);
  EXPECT_NEAR(draws[0].rotation, std::numbers::pi / 2, 1e-5);
}

// A type-1 shape 200 x 40 has a text area of 180 x 36: a 40 pt block does not fit and is left
// out, unless the text sizes itself, when the input fits it first.
TEST_F(DCObjShapeTest, ATextTooLargeForItsAreaIsFittedOrLeftOut) {
  RecordingTextInput input;
  auto fixed = AddShapeOfType(1, {0, 0, 200, 40});
  SetTextBlocks(fixed, {40}, /*auto_size=*/false);
  EXPECT_EQ(DrawOn(*WrapShape(fixed)), 0u);
  EXPECT_TRUE(input.calls.empty());

  SetTextBlocks(fixed, {36}, /*auto_size=*/false);
  EXPECT_EQ(DrawOn(*WrapShape(fixed)), 0u);
  EXPECT_EQ(input.Draws().size(), 1u) << "the largest size equal to the height fits";

  input.calls.clear();
  input.fitted_size = 20;
  auto fitted = AddShapeOfType(1, {0, 0, 200, 40});
  SetTextBlocks(fitted, {40}, /*auto_size=*/true);
  EXPECT_EQ(DrawOn(*WrapShape(fitted)), 0u);
  ASSERT_EQ(input.calls.size(), 2u);
  EXPECT_EQ(input.calls[0].kind, RecordingTextInput::CallKind::kFontSizeThatFits);
  EXPECT_NEAR(input.calls[0].rect.bottom - input.calls[0].rect.top, 36, 1e-3);
  EXPECT_EQ(input.calls[1].kind, RecordingTextInput::CallKind::kDrawText);
  EXPECT_EQ(input.calls[1].font_sizes, std::vector<float>{20});
}

// A shape's text does not follow a resize baseline: only a free text's fonts do.
TEST_F(DCObjShapeTest, AShapesFontsIgnoreTheResizeBaseline) {
  RecordingTextInput input;
  auto obj = AddShapeOfType(1);
  SetTextBlocks(obj, {12}, /*auto_size=*/false);
  auto shape = WrapShape(obj);
  CaptureObjTextResizeBaseline(*shape);
  ASSERT_EQ(shape->SetTransform({1, 0, 0, 2, 100, 100}), 0u);
  DrawOn(*shape);
  ASSERT_EQ(input.Draws().size(), 1u);
  EXPECT_EQ(input.Draws()[0].font_sizes, std::vector<float>{12});
}

// ---- Text editability and colour ----

TEST_F(DCObjShapeTest, TheFiguresAndOperatorSignsHoldNoText) {
  for (const uint32_t type : {5u, 1013u, 1014u, 1021u, 3000u, 3003u, 3005u}) {
    EXPECT_FALSE(WrapShape(AddShapeOfType(type))->IsTextEditable()) << type;
  }
  for (const uint32_t type : {0u, 1u, 4u, 6u, 1012u, 1015u, 1020u, 2999u, 3006u}) {
    EXPECT_TRUE(WrapShape(AddShapeOfType(type))->IsTextEditable()) << type;
  }
  EXPECT_TRUE(CDCObjShape(nullptr).IsTextEditable()) << "no shape face: type 0";
}

TEST_F(DCObjShapeTest, TheColourIsTheStrokeAndFillWhateverTheTextColour) {
  struct Case {
    const char* name;
    uint32_t stroke, fill;
    uint32_t result;
    uint32_t colour;
  };
  const Case cases[] = {
      {"differ only in alpha", 0x11223344, 0x112233FF, 0, 0xFF112233},
      {"fill differs in blue", 0x11223344, 0x11223444, 1, 0xDEADBEEF},
  };
  for (const Case& c : cases) {
    auto obj = AddShapeOfType(1);
    obj->SetAttr23(2, c.stroke, 0, 1, 1, 0);
    obj->SetFillColor(c.fill);
    obj->QueryText()->SetAttr43(0x998877FF);
    uint32_t colour = 0xDEADBEEF;
    EXPECT_EQ(WrapShape(obj)->GetColor(&colour), c.result) << c.name;
    EXPECT_EQ(colour, c.colour) << c.name;
  }
  uint32_t colour = 0xDEADBEEF;
  auto no_colours = AddShapeOfType(1);
  no_colours->QueryText()->SetAttr43(0x998877FF);
  EXPECT_EQ(WrapShape(no_colours)->GetColor(&colour), 1u) << "the text colour alone is none";
}

TEST_F(DCObjShapeTest, SettingTheColourWritesStrokeAndFillOnly) {
  auto obj = AddShapeOfType(1);
  obj->SetAttr23(2, 0x11223380, 0, 1, 1, 0);
  obj->SetFillColor(0x44556601);
  obj->QueryText()->SetAttr43(0x778899FE);
  EXPECT_EQ(WrapShape(obj)->SetColor(0xA0B0C0), 0u);
  wbsdk::data::WBLineStyle style{};
  ASSERT_EQ(obj->GetAttr23(style), 0u);
  EXPECT_EQ(style[1], 0xA0B0C080u);
  uint32_t fill = 0;
  ASSERT_EQ(obj->GetFillColor(fill), 0u);
  EXPECT_EQ(fill, 0xA0B0C001u);
  uint32_t text = 0;
  ASSERT_EQ(obj->QueryText()->GetAttr43(text), 0u);
  EXPECT_EQ(text, 0x778899FEu);
  EXPECT_EQ(CDCObjShape(nullptr).SetColor(0xA0B0C0), 0u);
}

}  // namespace
}  // namespace dc_obj_test
