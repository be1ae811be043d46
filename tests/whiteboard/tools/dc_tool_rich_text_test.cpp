// The text-box tool: a press places an empty text box with its corner at the press and hands it
// to the picker; failures send nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/whiteboard/tools/dc_tool_test_support.h"
#include "wbsdk/src/data/wb_text_state.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_text.h"
#include "whiteboard/tools/dc_tool_rich_text.h"

namespace dc_tool_test {
namespace {

// Drives the text-box tool with mouse and key messages and judges it by what reaches the recording
// owner: the drawable types asked for, the commands in order and the objects they carry. The owner
// passes command 1 on to the document, so the page's z-order shows whether a box really landed
// there. Position is read from the world transform, whose translation is the box's centre, not its
// corner. A press that fails returns 1 and leaves the command list empty.
constexpr uint32_t kAddCommand = 1;
constexpr uint32_t kEditCommand = 21;

class DCToolRichTextTest : public DCToolTest {
 protected:
  void SetUp() override {
    DCToolTest::SetUp();
    tool_ = MakeTool<CDCToolRichText>(&settings_);
  }
  std::unique_ptr<CDCToolRichText> tool_;
};

TEST_F(DCToolRichTextTest, APressPlacesATextBoxForThePicker) {
  bool handled = false;
  EXPECT_EQ(Send(*tool_, kAnnoMsgLButtonDown, 30, 40, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(owner_.created_types, (std::vector<uint32_t>{3}));
  EXPECT_EQ(owner_.Codes(), (std::vector<uint32_t>{kAddCommand, kEditCommand}));
  const auto added = owner_.Sent(kAddCommand);
  ASSERT_EQ(added.size(), 1u);
  // Compares pointers: the picker must get the very object that was added, not a second box like
  // it.
  EXPECT_EQ(owner_.Sent(kEditCommand)[0], added[0]);
  auto text = std::dynamic_pointer_cast<CDCObjText>(added[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(ZOrder(), (std::vector<uint64_t>{text->GetObjID()}));

  // 40 × 20 about (50, 50): its top-left corner is the press.
  const tagAnnoSize size = GetObjTextSize(text->GetWBObj());
  EXPECT_EQ(size.width, 40);
  EXPECT_EQ(size.height, 20);
  const tagAnnoTransform m = text->GetWorldTransform();
  // No scale or rotation; the translation is the press plus half the size: 30 + 20 = 50 and 40 +
  // 10 = 50.
  EXPECT_EQ(m.a, 1.0f);
  EXPECT_EQ(m.b, 0.0f);
  EXPECT_EQ(m.c, 0.0f);
  EXPECT_EQ(m.d, 1.0f);
  EXPECT_EQ(m.tx, 50.0f);
  EXPECT_EQ(m.ty, 50.0f);

  // Read back from the data model, not the kept state: the change was written.
  const wbsdk::data::WBTextState* state = GetObjTextAttrs(text->GetWBObj(), false);
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->flag);      // no automatic size
  EXPECT_EQ(state->value, 0u);    // top aligned
  EXPECT_EQ(GetObjTextLocalState(text->GetWBObj()), 0u);
  EXPECT_EQ(tool_->LastPoint(), (tagAnnoPoint{30, 40}));
}

TEST_F(DCToolRichTextTest, EachPressPlacesANewBox) {
  Drag(*tool_, {{10, 10}});
  Drag(*tool_, {{100, 80}});
  const auto added = owner_.Sent(kAddCommand);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_NE(added[0], added[1]);
  // The second press at (100, 80) gives 100 + 20 = 120 and 80 + 10 = 90.
  EXPECT_EQ(added[1]->GetWorldTransform().tx, 120.0f);
  EXPECT_EQ(added[1]->GetWorldTransform().ty, 90.0f);
  EXPECT_EQ(ZOrder().size(), 2u);
}

TEST_F(DCToolRichTextTest, FailuresSendNothing) {
  // The owner still records the request but returns null, so the tool has nothing to place.
  owner_.refuse_objects = true;
  EXPECT_EQ(Send(*tool_, kAnnoMsgLButtonDown, 30, 40), 1u);
  EXPECT_TRUE(owner_.Codes().empty());

  OneKindOwner scribbles;  // scribbles: shapes, notes and scribbles all carry text
  scribbles.made_type = 6;
  scribbles.client = client_.get();
  scribbles.document = &doc_;
  // Built without MakeTool, which would bind it to owner_.
  CDCToolRichText other(&settings_);
  other.SetOwner(&scribbles);
  EXPECT_EQ(Send(other, kAnnoMsgLButtonDown, 30, 40), 1u);
  // One object was made, so the refusal comes from its kind and not from a missing drawable.
  EXPECT_EQ(scribbles.created.size(), 1u);
  EXPECT_TRUE(scribbles.Codes().empty());

  CDCToolRichText alone(&settings_);
  bool handled = false;
  EXPECT_EQ(alone.HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(1, 1)}, handled), 1u);
}

TEST_F(DCToolRichTextTest, OtherMessagesAreNotHandledAndCancelClears) {
  // Preset to the opposite of the expected answer before each check, so a leftover value cannot
  // pass for a result.
  bool handled = true;
  Send(*tool_, kAnnoMsgMouseMove, 5, 5, &handled);
  EXPECT_FALSE(handled);
  handled = true;
  SendKey(*tool_, kAnnoMsgKeyDown, 'A', &handled);
  EXPECT_FALSE(handled);
  handled = false;
  EXPECT_EQ(Send(*tool_, kAnnoMsgCancelDrawing, 0, 0, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(PaintedPixels(), 0);
  // Cancelling clears the feedback layer, so without one it reports 1.
  owner_.feedback_layer = nullptr;
  EXPECT_EQ(Send(*tool_, kAnnoMsgCancelDrawing, 0, 0, &handled), 1u);
  EXPECT_TRUE(owner_.Codes().empty());
}

TEST_F(DCToolRichTextTest, TheFontIsTwelvePointVerdana) {
  const tagAnnoFontFormat& font = tool_->Format().font;
  EXPECT_EQ(font.kind, 1);
  EXPECT_EQ(font.descriptor.length, 544);
  EXPECT_EQ(font.descriptor.size, 12);
  EXPECT_EQ(font.descriptor.field16, 1.0f);
  std::u16string face;
  // Copies up to the first zero unit, so whatever follows the name in the array stays out of the
  // comparison.
  for (const uint16_t unit : font.descriptor.face_name) {
    if (unit == 0) break;
    face.push_back(static_cast<char16_t>(unit));
  }
  EXPECT_EQ(face, u"Verdana");
  EXPECT_EQ(font.descriptor.field20, 0.0f);
  EXPECT_EQ(font.descriptor.extra_names[0][0], 0);
  // The tool keeps the cursor it has.
  EXPECT_EQ(tool_->ActiveCursorId(), 0u);
}

}  // namespace
}  // namespace dc_tool_test
