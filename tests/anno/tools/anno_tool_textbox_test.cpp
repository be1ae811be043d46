// Tests of the text box tool against a scripted editor: the editor a click opens, the text box
// made from what was typed, clicks and right clicks while typing, formats reaching the editor,
// the defaults, and what happens when no editor opens or the owner makes no text box.
#include "anno/tools/anno_tool_textbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_textbox.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_message.h"
#include "engine/anno_app_settings.h"
#include "port/test/port_test.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_scripted_text_input.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Corners;
using Names = std::vector<std::string>;
using Notices = std::vector<std::vector<uint32_t>>;

int g_window;  // its address stands for the canvas view

// Compares raw bytes, padding included, so it suits a format that was copied whole. Two formats
// with equal fields but different padding bytes would count as different.
bool SameFormat(const tagAnnoToolFormat& a, const tagAnnoToolFormat& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// A frame typed into the editor: one range of text over rect.
CAnnoRefPtr<CAnnoTextFrame> Typed(const tagAnnoRect& rect) {
  CAnnoRefPtr<CAnnoTextFrame> frame = anno_test::MakeFrame({u"Hello"});
  frame->MutableRecord().rect = rect;
  return frame;
}

// The tool under test sits between two recorders: owner_ keeps the notices, commands and objects
// the tool asks for, and script_ keeps each call made to an editor and counts editors created,
// open and destroyed. A test sends messages to the tool, then reads both recorders.
class AnnoToolTextboxTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    owner_.window_handle = &g_window;
    // Offset and scale differ from each other and from 0 and 1, so the first test can tell that
    // the view's own values reached the editor and not defaults.
    owner_.view = {nullptr, {0, 0, 800, 600}, {5.0f, 6.0f}, 2.0f, 0};
    tool_ = MakeTool();
  }
  void TearDown() override {
    // The tool goes first, while the owner and the script it reports to still exist and before the
    // base class tears down.
    tool_.reset();
    PortTest::TearDown();
  }

  struct ToolDeleter {
    void operator()(CAnnoToolTextbox* tool) const { delete tool; }
  };
  using ToolPtr = std::unique_ptr<CAnnoToolTextbox, ToolDeleter>;

  // The factory's tool for code 5, set up as the tool set does.
  ToolPtr MakeTool() {
    CAnnoTool* tool = AnnoCreateTool(CAnnoToolTextbox::kToolType, &settings_);
    auto* textbox = dynamic_cast<CAnnoToolTextbox*>(tool);
    EXPECT_NE(textbox, nullptr);
    // A gtest ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // by EXPECT and the function leaves by hand. The tool is deleted through its base pointer here
    // because no ToolPtr holds it yet.
    if (textbox == nullptr) {
      delete tool;
      return nullptr;
    }
    textbox->UpdateCursor();
    textbox->InitFormat();
    textbox->InitFlags();
    textbox->SetOwner(&owner_);
    return ToolPtr(textbox);
  }

  uint32_t Send(uint32_t message, int32_t x = 0, int32_t y = 0, bool* handled_out = nullptr) {
    return anno_test::SendToTool(*tool_, message, x, y, handled_out);
  }
  uint32_t Click(int32_t x, int32_t y) {
    const uint32_t result = Send(kAnnoMsgLButtonDown, x, y);
    // The two results are joined with OR, so a failed press still shows when the release succeeds:
    // 1 | 0 gives 1, and 0 means both succeeded.
    return result | Send(kAnnoMsgLButtonUp, x, y);
  }
  uint32_t RightClick(bool* handled_out = nullptr) {
    const uint32_t result = Send(kAnnoMsgRButtonDown, 60, 60);
    // Only the release fills handled_out; whether the press was handled is not reported.
    return result | Send(kAnnoMsgRButtonUp, 60, 60, handled_out);
  }
  // Every editor made was destroyed, none inside its own call, and none is open.
  void ExpectNoEditorLeft() {
    EXPECT_EQ(tool_->TextInput(), nullptr);
    EXPECT_EQ(script_.open, 0);
    EXPECT_EQ(script_.destroyed, script_.created);
    EXPECT_EQ(script_.destroyed_while_ending, 0);
  }

  CAnnoAppSettings settings_;
  anno_test::PageOwner owner_;
  anno_test::ScriptedTextInputs script_;
  ToolPtr tool_;
};

// ---- Opening and ending the editor --------------------------------------------------------------

TEST_F(AnnoToolTextboxTest, AClickOpensTheEditorAtTheClickPointWithTheToolFormat) {
  bool handled = false;
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 40, 50, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(script_.Names(), (Names{"begin"}));
  const anno_test::ScriptedTextInputs::Call begin = script_.Last("begin");
  EXPECT_EQ(begin.window.native_window, &g_window);
  // Both corners are the click point: the editor starts from a rectangle without width or height.
  EXPECT_EQ(Corners(begin.window.rect), (std::vector<int32_t>{40, 50, 40, 50}));
  // The rest of the view's record goes with it.
  EXPECT_FLOAT_EQ(begin.window.offset.x, 5.0f);
  EXPECT_FLOAT_EQ(begin.window.offset.y, 6.0f);
  EXPECT_FLOAT_EQ(begin.window.scale, 2.0f);
  EXPECT_TRUE(SameFormat(begin.format, tool_->Format()));
  EXPECT_EQ(begin.flag, 0u);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolEditingText);
  // Exactly one notice is expected, holding the notice code, the tool's type 5 and the new state.
  EXPECT_EQ(owner_.notices, (Notices{{kAnnoNotifyDrawingState, 5, kAnnoToolEditingText}}));
  EXPECT_EQ(script_.open, 1);
  EXPECT_NE(tool_->TextInput(), nullptr);
  // The release and a double click change nothing.
  Send(kAnnoMsgLButtonUp, 40, 50);
  EXPECT_EQ(Send(kAnnoMsgLButtonDoubleClick, 40, 50, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(script_.Names(), (Names{"begin"}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolEditingText);
}

TEST_F(AnnoToolTextboxTest, AnEmptyEndCreatesNothingAndTheToolIsIdleAgain) {
  Click(40, 50);
  // Drops the notice from opening, so the comparison below sees just the change back to idle.
  owner_.notices.clear();
  EXPECT_EQ(tool_->EndEditing(), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin", "end"}));
  EXPECT_TRUE(owner_.created_types.empty());
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(owner_.notices, (Notices{{kAnnoNotifyDrawingState, 5, kAnnoToolIdle}}));
  ExpectNoEditorLeft();
  // Nothing left to end.
  EXPECT_EQ(tool_->EndEditing(), 0u);
  // The second EndEditing returned 0 without reaching an editor, so the list of calls has not
  // grown.
  EXPECT_EQ(script_.Names(), (Names{"begin", "end"}));
}

TEST_F(AnnoToolTextboxTest, TypedTextBecomesATextBoxAtTheFramesRectangle) {
  struct Case {
    const char* name;
    std::optional<tagAnnoTransform> transform;  // of the object the owner makes
    std::vector<int32_t> shape_rect;
  };
  // The frame is the same in both cases; only the new object's transform differs. With a
  // translation by (10, 20) the shape rectangle must be stored as 40-10=30, 50-20=30, 140-10=130,
  // 80-20=60, so that applying the transform puts the box back where the text was typed.
  const Case cases[] = {
      {"without transform of its own", std::nullopt, {40, 50, 140, 80}},
      {"mapped back through the object's transform", tagAnnoTransform{1, 0, 0, 1, 10, 20},
       {30, 30, 130, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Commands and objects are cleared for each case so that one added object can be counted.
    // created_types keeps growing, which is why its last entry is read below.
    owner_.commands.clear();
    owner_.created.clear();
    owner_.new_transform = c.transform;
    Click(40, 50);
    CAnnoRefPtr<CAnnoTextFrame> frame = Typed({40, 50, 140, 80});
    script_.next_frame = frame;
    EXPECT_EQ(tool_->EndEditing(), 0u);
    EXPECT_EQ(owner_.created_types.back(), static_cast<uint32_t>(AnnoObjKind::kTextbox));
    ASSERT_EQ(owner_.Sent(kAnnoToolCmdAddObj).size(), 1u);
    auto* box = dynamic_cast<CAnnoObjTextbox*>(owner_.Sent(kAnnoToolCmdAddObj)[0]);
    ASSERT_NE(box, nullptr);
    // Compares pointers: the box holds the typed frame itself, not a copy. The local reference
    // keeps the frame alive for the comparison.
    EXPECT_EQ(box->TextFrame(), frame.Get());
    EXPECT_EQ(box->ShapeRect().header_length, 22);
    EXPECT_EQ(box->ShapeRect().section_length, 22u);
    EXPECT_EQ(Corners(box->ShapeRect().rect), c.shape_rect);
    // The same in both cases, because the selection rectangle has the object's transform applied:
    // 30+10=40 and 30+20=50.
    EXPECT_EQ(Corners(box->GetSelectionRect()), (std::vector<int32_t>{40, 50, 140, 80}));
    EXPECT_EQ(box->RefCount(), 1u);  // the owner's; the tool let go
    EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
    ExpectNoEditorLeft();
  }
}

TEST_F(AnnoToolTextboxTest, AClickWhileTypingEndsTheTypingAndLeavesNoEditorOpen) {
  Click(40, 50);
  // A scripted frame serves one end only. The second end in this test therefore finds no text, and
  // a single box is added.
  script_.next_frame = Typed({40, 50, 140, 80});
  EXPECT_EQ(Send(kAnnoMsgLButtonDown, 200, 210), 0u);
  // The typing ended and made its box; the editor the press opened ended at once, empty.
  EXPECT_EQ(script_.Names(), (Names{"begin", "end", "begin", "end"}));
  // Call 2 is the second begin, counted from 0, and carries the point of the new press.
  EXPECT_EQ(Corners(script_.calls[2].window.rect), (std::vector<int32_t>{200, 210, 200, 210}));
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdAddObj).size(), 1u);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  ExpectNoEditorLeft();
  Send(kAnnoMsgLButtonUp, 200, 210);
  // The next click types again.
  Click(300, 310);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolEditingText);
  EXPECT_EQ(script_.open, 1);
}

TEST_F(AnnoToolTextboxTest, ARightClickWhileTypingEndsTheTypingAndIsNoRightClick) {
  Click(40, 50);
  script_.next_frame = Typed({40, 50, 140, 80});
  bool handled = false;
  // The first of the two messages already ends the typing or the second does; in either case the
  // release must come back handled and no right click command may reach the owner.
  EXPECT_EQ(RightClick(&handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(script_.Names(), (Names{"begin", "end"}));
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdAddObj).size(), 1u);
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdRightClick).empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  ExpectNoEditorLeft();

  // Without typing a right click is one.
  handled = false;
  RightClick(&handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(owner_.Sent(kAnnoToolCmdRightClick).size(), 1u);
  EXPECT_EQ(script_.Names(), (Names{"begin", "end"}));
}

TEST_F(AnnoToolTextboxTest, AFormatSetWhileTypingReachesTheEditor) {
  tagAnnoToolFormat larger = tool_->Format();
  larger.font.descriptor.size = 20;
  // With no editor open the format is just stored in the tool. The begin below shows it arriving
  // with size 20.
  EXPECT_EQ(tool_->SetFormat({}, larger), 0u);
  EXPECT_TRUE(script_.calls.empty());  // nothing is typed

  Click(40, 50);
  EXPECT_EQ(script_.Last("begin").format.font.descriptor.size, 20);
  larger.font.descriptor.size = 28;
  EXPECT_EQ(tool_->SetFormat({}, larger), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin", "apply-format"}));
  EXPECT_EQ(script_.Last("apply-format").format.font.descriptor.size, 28);
  // Sends the tool's current format again although nothing changed since SetFormat, so a second
  // identical call is recorded.
  EXPECT_EQ(tool_->ApplyFormatToTextInput(), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin", "apply-format", "apply-format"}));
}

// ---- Defaults and failures ----------------------------------------------------------------------

TEST_F(AnnoToolTextboxTest, DefaultsAreVerdanaAt12PointsWithoutLineOrFill) {
  const tagAnnoToolFormat& format = tool_->Format();
  EXPECT_EQ(format.font.kind, 1);
  EXPECT_EQ(format.font.descriptor.length, 544);
  EXPECT_EQ(format.font.descriptor.size, 12);
  EXPECT_FLOAT_EQ(format.font.descriptor.field16, 1.0f);
  EXPECT_EQ(format.font.descriptor.field12, 0u);
  std::u16string face;
  // Copies up to the first zero unit; the array's own length bounds the loop if there is none.
  for (uint16_t unit : format.font.descriptor.face_name) {
    if (unit == 0) break;
    face.push_back(static_cast<char16_t>(unit));
  }
  EXPECT_EQ(face, u"Verdana");
  const tagAnnoToolFormat empty = AnnoEmptyToolFormat();
  EXPECT_EQ(std::memcmp(&format.line, &empty.line, sizeof(format.line)), 0);
  EXPECT_EQ(std::memcmp(&format.fill, &empty.fill, sizeof(format.fill)), 0);
  EXPECT_EQ(tool_->ToolType(), 5u);
  EXPECT_EQ(tool_->Flags(), 0u);
  EXPECT_EQ(tool_->UpdateCursor(), 0u);

  // Under a display scale the font size is in device units.
  auto scaled = std::make_unique<CAnnoToolTextbox>(&settings_);
  // The scale has to be set before InitFormat, which works the size out from it: 12 points times 2
  // gives 24.
  scaled->SetToolScale(2.0f);
  scaled->InitFormat();
  EXPECT_EQ(scaled->Format().font.descriptor.size, 24);
}

TEST_F(AnnoToolTextboxTest, WithoutAnEditorTheClickFailsAndTheToolStaysIdle) {
  // Two different failures follow: first no editor can be made at all, then one is made but its
  // begin returns 1.
  script_.refuse_creation = true;
  EXPECT_EQ(Click(40, 50), 1u);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  EXPECT_TRUE(owner_.notices.empty());

  // An editor that does not open leaves nothing to type into.
  script_.refuse_creation = false;
  script_.begin_result = 1;
  EXPECT_EQ(Click(40, 50), 1u);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  // Both entries come from the second click: the tool enters the editing state before begin is
  // known to work and goes back to idle when it fails. The first click never left idle.
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolEditingText, kAnnoToolIdle}));
  ExpectNoEditorLeft();
}

TEST_F(AnnoToolTextboxTest, WhenTheOwnerMakesNoTextBoxTheTypingIsDroppedAndTheEditorClosed) {
  owner_.refuse_objects = true;
  Click(40, 50);
  script_.next_frame = Typed({40, 50, 140, 80});
  EXPECT_EQ(tool_->EndEditing(), 0u);  // the editor's answer; its report failed
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  ExpectNoEditorLeft();
  CAnnoRefPtr<CAnnoTextFrame> typed = Typed({1, 2, 3, 4});
  // Calling the report directly shows the failure that EndEditing does not pass on: 1 here,
  // against the editor's 0 above.
  EXPECT_EQ(tool_->OnTextInputEnd(typed.Get()), 1u);

  // Without owner nothing opens.
  tool_->SetOwner(nullptr);
  bool handled = false;
  EXPECT_EQ(tool_->HandleMessage({kAnnoMsgLButtonDown, 0, AnnoPackMessagePoint(40, 50)}, handled),
            1u);
  // Still the one editor from the click at the top of the test; the press without an owner asked
  // for none.
  EXPECT_EQ(script_.created, 1);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
}

TEST_F(AnnoToolTextboxTest, ATextBoxToolDestroyedWhileTypingDestroysItsEditorUnreported) {
  Click(40, 50);
  tool_.reset();
  EXPECT_EQ(script_.destroyed, 1);
  // There is no "end" call: destroying the tool destroys the editor without ending the typing, so
  // whatever was typed is lost and no box is made.
  EXPECT_EQ(script_.Names(), (Names{"begin"}));
  EXPECT_TRUE(owner_.Sent(kAnnoToolCmdAddObj).empty());
}

TEST_F(AnnoToolTextboxTest, KeysAndMovesAreLeftUnhandled) {
  for (uint32_t message : {kAnnoMsgMouseMove, kAnnoMsgKeyDown, kAnnoMsgChar}) {
    // Starts as true so that the check below proves the tool itself set it to false.
    bool handled = true;
    EXPECT_EQ(tool_->HandleMessage({message, 65, 0}, handled), 0u);
    EXPECT_FALSE(handled) << message;
  }
}

}  // namespace
