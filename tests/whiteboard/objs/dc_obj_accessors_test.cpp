// The attribute accessors: colour writes that keep the stored alpha and never create a colour,
// the colour merge behind the one colour, bold carried as a flag and a weight, the text local
// state's notification, and the defaults for a missing object or face.
#include <gtest/gtest.h>

#include <vector>

#include "tests/whiteboard/objs/dc_obj_fixture.h"
#include "tests/whiteboard/objs/dc_obj_test_support.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_accessors.h"

namespace dc_obj_test {
namespace {

using wbsdk::data::IWBObj;

// A shape that journals the notify flag of each text local state write.
class TextStateRecordingShape final : public wbsdk::data::CWBObjShape {
 public:
  // The flag is recorded before forwarding to the base, so the state is still stored and a later
  // read returns the new value. A call qualified with the base class name bypasses this override
  // and leaves no entry.
  uint32_t SetTextLocalState(uint32_t state, bool notify) override {
    notifies.push_back(notify);
    return CWBObjShape::SetTextLocalState(state, notify);
  }
  std::vector<bool> notifies;
};

class DCObjAccessorsTest : public DCObjTest {
 protected:
  // Element 1 of the line style holds the stroke colour, as 0xRRGGBBAA. The return code is
  // dropped, so use this only on objects whose stroke has been set.
  static uint32_t Stroke(const std::shared_ptr<IWBObj>& obj) {
    wbsdk::data::WBLineStyle style{};
    obj->GetAttr23(style);
    return style[1];
  }
  // Returns the derived pointer so that a test can read the journal. The shape is constructed
  // directly, so its object type has to be set here by hand.
  std::shared_ptr<TextStateRecordingShape> RecordingShape() {
    auto shape = std::make_shared<TextStateRecordingShape>();
    shape->SetObjType(1);
    return shape;
  }
};

// Red, green and blue come from the argument and the low byte from the stored value: 0x00FF0080
// written with 0xFF0000FF becomes 0xFF000080. The argument's own alpha of FF must not show up in
// any of the three colours.
TEST_F(DCObjAccessorsTest, ColourWritesKeepTheStoredAlpha) {
  auto data = MakeObj(1, kBox);
  data->SetAttr23(4, 0x00FF0080, 1, 2, 3, 9);
  data->SetFillColor(0x11223344);
  data->QueryText()->SetAttr43(0x556677EE);
  auto obj = Wrap(data);
  SetObjStrokeColorRgb(obj, 0xFF0000FF);
  SetObjFillColorRgb(obj, 0x0A0B0CFF);
  SetObjTextColorRgb(data, 0xA1A2A3FF);
  EXPECT_EQ(Stroke(data), 0xFF000080u);
  wbsdk::data::WBLineStyle style{};
  data->GetAttr23(style);
  // Comparing the whole style shows that the colour write carries the other five values over
  // instead of resetting them.
  EXPECT_EQ(style, (wbsdk::data::WBLineStyle{4, 0xFF000080, 1, 2, 3, 9}));
  uint32_t fill = 0;
  data->GetFillColor(fill);
  EXPECT_EQ(fill, 0x0A0B0C44u);
  // The stored text colour is now 0xA1A2A3EE; the getter returns it with the kept alpha EE moved
  // to the top byte.
  EXPECT_EQ(GetObjTextAttr43(data), 0xEEA1A2A3u);
}

TEST_F(DCObjAccessorsTest, ColourWritesCreateNoAbsentColour) {
  auto data = MakeObj(1, kBox);
  auto obj = Wrap(data);
  SetObjStrokeColorRgb(obj, 0xFF0000FF);
  SetObjFillColorRgb(obj, 0xFF0000FF);
  SetObjTextColorRgb(data, 0xFF0000FF);
  wbsdk::data::WBLineStyle style{};
  uint32_t colour = 0;
  // Absence shows in the nonzero return codes. Checking the colour value alone could not tell a
  // missing colour from a stored 0.
  EXPECT_NE(data->GetAttr23(style), 0u);
  EXPECT_NE(data->GetFillColor(colour), 0u);
  EXPECT_NE(data->QueryText()->GetAttr43(colour), 0u);
  // Missing objects change nothing and do not crash.
  SetObjStrokeColorRgb(nullptr, 0xFF0000FF);
  SetObjFillColorRgb(nullptr, 0xFF0000FF);
  SetObjTextColorRgb(nullptr, 0xFF0000FF);
}

// The stored form is 0xRRGGBBAA and the returned form 0xAARRGGBB, so 0x11223380 reads as
// 0x80112233. An object without a text face and a null object both read as 0.
TEST_F(DCObjAccessorsTest, TheTextColourMovesItsAlphaToTheTop) {
  auto data = MakeObj(3, kBox);
  data->QueryText()->SetAttr43(0x11223380);
  EXPECT_EQ(GetObjTextAttr43(data), 0x80112233u);
  EXPECT_EQ(GetObjTextAttr43(MakeObj(6, kBox)), 0u);
  EXPECT_EQ(GetObjTextAttr43(nullptr), 0u);
}

// Each merge compares one colour of the object with a running colour and returns 1 while they
// agree, 0 on a conflict. The low byte is ignored: 0x11223344 agrees with 0x112233FF, but
// conflicts with 0x11223444, whose blue is 0x34 instead of 0x33.
TEST_F(DCObjAccessorsTest, MergingComparesRedGreenAndBlueOnly) {
  struct Case {
    const char* name;
    uint32_t first, second;
    uint32_t result;
  };
  const Case cases[] = {
      {"alpha differs", 0x11223344, 0x112233FF, 1},
      {"blue differs", 0x11223344, 0x11223444, 0},
      {"red differs", 0x11223344, 0x21223344, 0},
      {"equal", 0x11223344, 0x11223344, 1},
  };
  for (const Case& c : cases) {
    auto data = MakeObj(1, kBox);
    data->SetAttr23(2, c.first, 0, 0, 0, 0);
    data->SetFillColor(c.second);
    // Both variables carry state from one merge to the next, so they start afresh for each case.
    // The stroke merge adopts its colour as the running one and sets the flag; the fill merge then
    // compares against it.
    uint32_t colour = 0;
    bool have = false;
    EXPECT_EQ(MergeObjStrokeColor(data, colour, have), 1u) << c.name;
    EXPECT_TRUE(have) << c.name;
    EXPECT_EQ(colour, c.first) << c.name;
    EXPECT_EQ(MergeObjFillColor(data, colour, have), c.result) << c.name;
    // The running colour stays the first one seen.
    EXPECT_EQ(colour, c.first) << c.name;
  }
}

// A colour that is not set cannot conflict, so the merge returns 1 and leaves both the running
// colour and the flag untouched. The odd starting value would reveal any write.
TEST_F(DCObjAccessorsTest, MergingAColourThatCannotBeReadIsConsistent) {
  auto data = MakeObj(1, kBox);
  uint32_t colour = 0x12345678;
  bool have = false;
  EXPECT_EQ(MergeObjStrokeColor(data, colour, have), 1u);
  EXPECT_EQ(MergeObjFillColor(data, colour, have), 1u);
  EXPECT_EQ(MergeObjTextColor(data, colour, have), 1u);
  EXPECT_FALSE(have);
  EXPECT_EQ(colour, 0x12345678u);
  // No text face: consistent; no object: conflicting.
  EXPECT_EQ(MergeObjTextColor(MakeObj(6, kBox), colour, have), 1u);
  // A null object returns 0 from each of the three merges, unlike an object that merely lacks the
  // colour, and it does not set the flag either.
  for (auto merge : {&MergeObjStrokeColor, &MergeObjFillColor, &MergeObjTextColor}) {
    EXPECT_EQ(merge(nullptr, colour, have), 0u);
  }
  EXPECT_FALSE(have);
}

// Bold lives in two places that have to change together: bit 0x100 of the flags and a weight of
// 0.4. Turning it on takes flags 9 to 0x109, and turning it off restores 9 and a weight of 0, so
// the other flag bits survive both ways.
TEST_F(DCObjAccessorsTest, BoldIsWrittenAsWeightAndFlag) {
  for (uint32_t old_state : {0u, 1u}) {
    auto data = RecordingShape();
    data->SetAttr41(9);
    // The qualified call seeds the old state without journaling it, so the journal holds only what
    // the accessor under test writes.
    data->CWBObjShape::SetTextLocalState(old_state, false);
    auto obj = std::make_shared<PlainDCObj>(data);
    SetObjTextAttr41Flag(obj, true);
    EXPECT_EQ(GetObjTextAttr41(data), 0x109u) << "old state " << old_state;
    EXPECT_FLOAT_EQ(GetObjTextAttr42(data), 0.4f) << "old state " << old_state;
    EXPECT_EQ(GetObjTextLocalState(data), 2u) << "old state " << old_state;
    // Setting bold moves the text local state to 2 with exactly one write, which notifies when the
    // old state was 1 and stays quiet when it was 0. This is checked before bold is turned off, as
    // a further write would add to the journal.
    EXPECT_EQ(data->notifies, (std::vector<bool>{old_state == 1})) << "old state " << old_state;
    EXPECT_TRUE(GetObjTextAttr41Flag(obj));

    SetObjTextAttr41Flag(obj, false);
    EXPECT_EQ(GetObjTextAttr41(data), 9u);
    EXPECT_FLOAT_EQ(GetObjTextAttr42(data), 0.0f);
    EXPECT_FALSE(GetObjTextAttr41Flag(obj));
  }
  SetObjTextAttr41Flag(nullptr, true);
  EXPECT_EQ(SetObjTextAttr41(nullptr, 1), 1u);
  EXPECT_EQ(SetObjTextAttr41(Wrap(MakeObj(6, kBox)), 1), 1u);
}

// Either sign is enough for bold. The last case has neither: 9 lacks bit 0x100, and 0.41 is not
// taken for 0.4, so the weight is matched against that value and not used as a lower limit.
TEST_F(DCObjAccessorsTest, BoldIsReadFromEitherFlagOrWeight) {
  struct Case {
    uint32_t flags;
    float weight;
    bool bold;
  };
  const Case cases[] = {{0, 0.4f, true}, {0x100, 0.0f, true}, {0, 0.0f, false},
                        {0x109, 0.4f, true}, {9, 0.41f, false}};
  for (const Case& c : cases) {
    auto data = MakeObj(3, kBox);
    data->QueryText()->SetAttr41(c.flags);
    data->QueryText()->SetAttr42(c.weight);
    EXPECT_EQ(GetObjTextAttr41Flag(Wrap(data)), c.bold) << c.flags << " " << c.weight;
  }
  EXPECT_FALSE(GetObjTextAttr41Flag(nullptr));
  EXPECT_FALSE(GetObjTextAttr41Flag(Wrap(MakeObj(6, kBox))));
}

// A write notifies when state 1 is entered or left. Moves between 0 and 2 are stored with the flag
// false, in both directions.
TEST_F(DCObjAccessorsTest, TheTextLocalStateNotifiesAroundEditing) {
  struct Case {
    uint32_t before, after;
    bool notifies;
  };
  const Case cases[] = {{0, 1, true}, {1, 0, true}, {1, 2, true}, {0, 2, false}, {2, 0, false}};
  for (const Case& c : cases) {
    auto data = RecordingShape();
    data->CWBObjShape::SetTextLocalState(c.before, false);
    EXPECT_EQ(SetObjTextLocalState(data, c.after), 0u);
    EXPECT_EQ(data->notifies, (std::vector<bool>{c.notifies})) << c.before << " to " << c.after;
    EXPECT_EQ(GetObjTextLocalState(data), c.after);
  }
  EXPECT_EQ(SetObjTextLocalState(nullptr, 1), 1u);
  // With an object but no text face the setter returns 3, where a null object gives 1. The getter
  // also answers 3 in this case, so that value does not mean a stored state.
  EXPECT_EQ(SetObjTextLocalState(MakeObj(6, kBox), 1), 3u);
  EXPECT_EQ(GetObjTextLocalState(MakeObj(6, kBox)), 3u);
}

TEST_F(DCObjAccessorsTest, TextValuesReachTheTextFace) {
  auto data = MakeObj(3, kBox);
  auto text = data->QueryText();
  // These values are set on the face and read through the accessors; the size below is both
  // written and read through them.
  text->SetAttr39({1, 2});
  text->SetAttr45(18);
  EXPECT_EQ(GetObjTextAttr39(data), (std::pair<uint32_t, uint32_t>{1, 2}));
  EXPECT_EQ(GetObjTextAttr45(data), 18u);
  EXPECT_EQ(SetObjTextSize(data, {120, 40}), 0u);
  const tagAnnoSize size = GetObjTextSize(data);
  EXPECT_EQ((std::pair{size.width, size.height}), (std::pair{120, 40}));
  EXPECT_EQ(CommitObjTextAttrs(data), 0u);
}

TEST_F(DCObjAccessorsTest, AMissingTextFaceGivesDefaults) {
  // The empty pointer is spelled with its type because a bare nullptr would keep the braced list
  // from deducing a single element type.
  for (const std::shared_ptr<IWBObj>& obj : {MakeObj(6, kBox), std::shared_ptr<IWBObj>()}) {
    EXPECT_EQ(GetObjTextAttr39(obj), (std::pair<uint32_t, uint32_t>{0, 0}));
    const tagAnnoSize size = GetObjTextSize(obj);
    EXPECT_EQ((std::pair{size.width, size.height}), (std::pair{0, 0}));
    EXPECT_EQ(GetObjTextAttr41(obj), 0u);
    EXPECT_EQ(GetObjTextAttr42(obj), 0.0f);
    EXPECT_EQ(GetObjTextAttr45(obj), 0u);
    // These setters return 1 for a missing face and a missing object alike, unlike the text local
    // state setter, which tells the two apart.
    EXPECT_EQ(SetObjTextSize(obj, {1, 1}), 1u);
    EXPECT_EQ(CommitObjTextAttrs(obj), 1u);
  }
}

// The shape type setter takes the drawable, while the line setters take the data object. Calls on
// the wrong kind or on null have no result to check; they only have to return without harm.
TEST_F(DCObjAccessorsTest, ShapeAndLineValuesNeedTheirFace) {
  auto shape = MakeObj(1, kBox);
  SetObjShapeType(Wrap(shape), 7);
  uint32_t type = 0;
  shape->QueryShape()->GetShapeType(type);
  EXPECT_EQ(type, 7u);
  // A scribble has no shape face: nothing changes.
  SetObjShapeType(Wrap(MakeObj(6, kBox)), 7);
  SetObjShapeType(nullptr, 7);

  auto line = AddLine();
  SetObjLineAttr32(line, 3);
  SetObjLineAttr33(line, 4);
  uint32_t start = 0, end = 0;
  line->QueryLine()->GetAttr32(start);
  line->QueryLine()->GetAttr33(end);
  // Two different values are used so that a setter writing the wrong end would be noticed.
  EXPECT_EQ((std::pair{start, end}), (std::pair{3u, 4u}));
  SetObjLineAttr32(shape, 3);
  SetObjLineAttr33(nullptr, 3);
}

// One attached end is enough. The box answers false although two lines refer to it, because the
// question is about an object's own line ends.
TEST_F(DCObjAccessorsTest, ALineIsAttachedAtEitherEnd) {
  auto box = AddShape();
  auto free_line = AddLine();
  auto end_only = AddLine();
  end_only->QueryLine()->SetEndObj(box);
  auto start_only = AddLine();
  start_only->QueryLine()->SetStartObj(box);
  EXPECT_FALSE(IsLineAttached(free_line));
  EXPECT_TRUE(IsLineAttached(end_only));
  EXPECT_TRUE(IsLineAttached(start_only));
  EXPECT_FALSE(IsLineAttached(box));
  EXPECT_FALSE(IsLineAttached(nullptr));
}

}  // namespace
}  // namespace dc_obj_test
