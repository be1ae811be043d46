// The drawable base over a data object: its one colour and the colour writes that keep each
// colour's alpha, the stroke and fill formats, the selection state's notification rule, and the
// kinds' capability answers.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_kinds.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

class DCObjBaseTest : public DCObjTest {
 protected:
  // An object with the colours given (0xRRGGBBAA; absent when not given). Scribbles have no text
  // face; shapes have one.
  std::shared_ptr<IWBObj> Coloured(uint32_t type, std::optional<uint32_t> stroke,
                                   std::optional<uint32_t> fill,
                                   std::optional<uint32_t> text = std::nullopt) {
    auto obj = MakeObj(type, kBox);
    if (stroke) obj->SetAttr23(2, *stroke, 0, 0, 0, 0);
    if (fill) obj->SetFillColor(*fill);
    // Pass a text colour only for a type that has a text face, since the face is used here without
    // a check.
    if (text) obj->QueryText()->SetAttr43(*text);
    return obj;
  }
  static uint32_t Stroke(const std::shared_ptr<IWBObj>& obj) {
    wbsdk::data::WBLineStyle style{};
    obj->GetAttr23(style);
    return style[1];
  }
  static uint32_t Fill(const std::shared_ptr<IWBObj>& obj) {
    uint32_t colour = 0;
    obj->GetFillColor(colour);
    return colour;
  }
  // A nonzero return code becomes an empty optional, which keeps an absent text colour distinct
  // from a stored 0. The object must have a text face.
  static std::optional<uint32_t> TextColour(const std::shared_ptr<IWBObj>& obj) {
    uint32_t colour = 0;
    if (obj->QueryText()->GetAttr43(colour) != 0) return std::nullopt;
    return colour;
  }
};

// Colours that are absent take no part, and the rest must match in red, green and blue. The result
// always has an alpha of FF, whatever was stored: a lone stroke of 0xA0B0C000 gives 0xFFA0B0C0.
TEST_F(DCObjBaseTest, TheOneColourIsTheColoursThatAgreeInRedGreenAndBlue) {
  struct Case {
    const char* name;
    uint32_t type;
    std::optional<uint32_t> stroke, fill, text;
    uint32_t result;
    uint32_t colour;  // written only when the result is 0
  };
  const Case cases[] = {
      {"differ only in alpha", 6, 0x11223344, 0x112233FF, std::nullopt, 0, 0xFF112233},
      {"fill differs in blue", 6, 0x11223344, 0x11223444, std::nullopt, 1, 0},
      {"stroke alone", 6, 0xA0B0C000, std::nullopt, std::nullopt, 0, 0xFFA0B0C0},
      {"fill alone", 6, std::nullopt, 0x01020304, std::nullopt, 0, 0xFF010203},
      {"text agrees", 1, 0x11223344, 0x11223355, 0x11223366, 0, 0xFF112233},
      {"text differs in red", 1, 0x11223344, 0x11223355, 0x12223344, 1, 0},
      {"text alone", 1, std::nullopt, std::nullopt, 0x778899AA, 0, 0xFF778899},
  };
  for (const Case& c : cases) {
    // The base's rule: shapes and texts have their own (their kinds' tests).
    auto obj = std::make_shared<PlainDCObj>(Coloured(c.type, c.stroke, c.fill, c.text));
    // A recognisable starting value proves that a failed call leaves the caller's variable alone.
    uint32_t colour = 0xDEADBEEF;
    EXPECT_EQ(obj->GetColor(&colour), c.result) << c.name;
    EXPECT_EQ(colour, c.result == 0 ? c.colour : 0xDEADBEEF) << c.name;
  }
}

// Having no colour at all returns 1, the same code as colours that disagree, so a caller cannot
// tell the two apart from the result.
TEST_F(DCObjBaseTest, NoColourReadFailsTheOneColour) {
  auto obj = Wrap(MakeObj(6, kBox));
  uint32_t colour = 0xDEADBEEF;
  wbsdk::data::WBLineStyle style{};
  uint32_t fill = 0;
  ASSERT_NE(obj->GetWBObj()->GetAttr23(style), 0u) << "a fresh scribble has no stroke format";
  ASSERT_NE(obj->GetWBObj()->GetFillColor(fill), 0u) << "nor a fill colour";
  EXPECT_EQ(obj->GetColor(&colour), 1u);
  EXPECT_EQ(colour, 0xDEADBEEF);
}

// The argument is in 0x00RRGGBB order, unlike the stored 0xRRGGBBAA, so it is shifted up by a byte
// before the stored alpha is put back: 0x00A0B0C0 over 0x11223380 gives 0xA0B0C080.
TEST_F(DCObjBaseTest, SettingTheColourKeepsEachColoursAlpha) {
  auto data = Coloured(1, 0x11223380, 0x44556601, 0x778899FE);
  // The drawable is a temporary; the colours land in the data object, which the checks below read
  // after it is gone.
  EXPECT_EQ(PlainDCObj(data).SetColor(0x00A0B0C0), 0u);
  EXPECT_EQ(Stroke(data), 0xA0B0C080u);
  EXPECT_EQ(Fill(data), 0xA0B0C001u);
  EXPECT_EQ(TextColour(data), 0xA0B0C0FEu);
  // The other values of the stroke format stay.
  EXPECT_EQ(data->QueryText() != nullptr, true);
  wbsdk::data::WBLineStyle style{};
  data->GetAttr23(style);
  EXPECT_EQ(style[0], 2u);
}

// Only the fill is present, so only the fill changes. The call still returns 0: skipping absent
// colours does not count as a failure.
TEST_F(DCObjBaseTest, SettingTheColourCreatesNoAbsentColour) {
  auto data = Coloured(1, std::nullopt, 0x11223380);
  ASSERT_EQ(TextColour(data), std::nullopt);
  EXPECT_EQ(Wrap(data)->SetColor(0x00A0B0C0), 0u);
  EXPECT_EQ(Fill(data), 0xA0B0C080u);
  wbsdk::data::WBLineStyle style{};
  EXPECT_NE(data->GetAttr23(style), 0u);
  EXPECT_EQ(TextColour(data), std::nullopt);
}

// The stored alpha is passed on as it is, even when it is 0: 0xFFFFFF00 becomes 0x00FFFFFF. This
// differs from the one colour, which forces the alpha to FF.
TEST_F(DCObjBaseTest, TheStrokeColourMovesItsAlphaToTheTop) {
  EXPECT_EQ(Wrap(Coloured(6, 0x11223380, std::nullopt))->GetStrokeColor(), 0x80112233u);
  EXPECT_EQ(Wrap(Coloured(6, 0xFFFFFF00, std::nullopt))->GetStrokeColor(), 0x00FFFFFFu);
}

TEST_F(DCObjBaseTest, FormatsReachTheDataObject) {
  auto data = MakeObj(6, kBox);
  auto obj = Wrap(data);
  // Setting the whole format, unlike setting a colour, replaces the alpha too and works on a
  // scribble that had no stroke before.
  const wbsdk::data::WBLineStyle format{3, 0x10203040, 1, 2, 1, 7};
  EXPECT_EQ(obj->SetStrokeFormat(format), 0u);
  EXPECT_EQ(obj->GetStrokeFormat(), format);
  // The fill colour is the attribute value's low word.
  EXPECT_EQ(obj->SetFillColor(0xDEADBEEF11223344ull), 0u);
  EXPECT_EQ(obj->GetFillColor(), 0x11223344u);
  EXPECT_EQ(Fill(data), 0x11223344u);
}

// A shape that journals whether each selection-state write asks to notify.
class NotifyRecordingShape final : public wbsdk::data::CWBObjShape {
 public:
  // The request is recorded first and then passed to the base, so the state read back through the
  // drawable is the one just written.
  uint32_t SetSelectState(uint32_t state, bool notify) override {
    notifies.push_back(notify);
    return CWBObjShape::SetSelectState(state, notify);
  }
  std::vector<bool> notifies;
};

// What matters is mostly the target state. Each write of 2 notifies, even 2 to 2; a write of 3
// notifies only when it comes from 2; and writes of 0 or 1 stay quiet, so going from 2 to 0 does
// not notify.
TEST_F(DCObjBaseTest, TheSelectionStateNotifiesWhenEnteringOrLeavingSelected) {
  struct Case {
    uint32_t before, after;
    bool notifies;
  };
  const Case cases[] = {{2, 3, true},  {0, 3, false}, {0, 2, true}, {2, 2, true},
                        {3, 2, true},  {2, 0, false}, {1, 3, false}, {0, 1, false}};
  for (const Case& c : cases) {
    auto data = std::make_shared<NotifyRecordingShape>();
    // Seeding through the base class skips the journal, which leaves a single entry for the write
    // under test.
    data->CWBObjShape::SetSelectState(c.before, false);
    PlainDCObj obj(data);
    obj.SetLocalState(c.after);
    // This check is fatal because reading element 0 of an empty journal would be undefined
    // behaviour.
    ASSERT_EQ(data->notifies.size(), 1u);
    EXPECT_EQ(data->notifies[0], c.notifies) << c.before << " to " << c.after;
    EXPECT_EQ(obj.GetLocalState(), c.after);
  }
}

// One minimum serves for both width and height. Type 7 stands apart: it alone keeps its aspect
// ratio and hides handles, with 0xAA setting bits 1, 3, 5 and 7 of the mask.
TEST_F(DCObjBaseTest, KindsAnswerTheirCapabilities) {
  struct Case {
    uint32_t type;
    int32_t min_size;
    bool connection_points;
    bool rotate_handle;
    uint32_t hidden_handles;
  };
  const Case cases[] = {
      {1, 5, true, true, 0},   {2, 0, false, false, 0}, {3, 5, true, true, 0},
      {6, 1, false, true, 0},  {7, 5, true, false, 0xAA}, {8, 5, true, true, 0},
  };
  for (const Case& c : cases) {
    auto data = c.type == 2 ? AddLine() : MakeObj(c.type, kBox);
    // A scribble is drawn for stroke kinds 1 and 2 only, and from two points on.
    if (c.type == 6) {
      data->QueryScribble()->SetAttr34(1);
      data->QueryScribble()->SetPoints({{0, 0}, {10, 10}});
    }
    auto obj = Wrap(data);
    ASSERT_NE(obj, nullptr) << "type " << c.type;
    EXPECT_EQ(obj->GetMinWidth(), c.min_size) << "type " << c.type;
    EXPECT_EQ(obj->GetMinHeight(), c.min_size) << "type " << c.type;
    EXPECT_EQ(obj->HasConnectionPoints(), c.connection_points) << "type " << c.type;
    // Renderability is required first because the rotate handle depends on it: an object shown
    // through its fallback reports none, which would make the next check fail for the wrong
    // reason.
    ASSERT_TRUE(obj->IsRenderable()) << "type " << c.type;
    EXPECT_EQ(obj->HasRotateHandle(), c.rotate_handle) << "type " << c.type;
    EXPECT_EQ(obj->GetHiddenHandleMask(), c.hidden_handles) << "type " << c.type;
    EXPECT_EQ(obj->KeepsAspectRatio(), c.type == 7) << "type " << c.type;
  }
  // The placeholder of an unknown kind offers no connection points.
  EXPECT_FALSE(Wrap(MakeObj(12, kBox))->HasConnectionPoints());
}

// The same drawable is asked before and after its data changes, so the answer has to follow the
// data object's current state and cannot be fixed when the drawable is made.
TEST_F(DCObjBaseTest, AnObjectShownThroughItsFallbackHasNoRotateHandle) {
  auto data = MakeObj(1, kBox);
  auto obj = Wrap(data);
  ASSERT_TRUE(obj->IsRenderable());
  EXPECT_TRUE(obj->HasRotateHandle());
  MakeFallback(data);
  EXPECT_FALSE(obj->HasRotateHandle());
}

}  // namespace
}  // namespace dc_obj_test
