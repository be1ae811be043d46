// Tests of typing into existing objects against a scripted editor: where the text editor opens
// and what it tells the document, what the end of typing records in text boxes and shapes, the
// objects it does not keep, the failures, and how the picker and the auto-shape tools start and
// end the typing.
#include "anno/tools/anno_text_edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_transform.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/tools/anno_tool_auto_shape.h"
#include "anno/tools/anno_tool_factory.h"
#include "anno/tools/anno_tool_message.h"
#include "anno/tools/anno_tool_picker.h"
#include "engine/anno_app_settings.h"
#include "port/test/port_test.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"
#include "tests/anno/doc/anno_obj_test_support.h"
#include "tests/anno/tools/anno_scripted_text_input.h"
#include "tests/anno/tools/anno_tool_test_support.h"

namespace {

using anno_test::Corners;
using Codes = std::vector<uint32_t>;
using Names = std::vector<std::string>;

int g_window;  // its address stands for the canvas view

constexpr uint32_t kFillColor = 0x123456;
constexpr tagAnnoRect kFrameRect{10, 20, 300, 120};  // anno_test::MakeFrame's

// Replaces the rectangle that MakeFrame gives, which lets a test say where the editor left the
// frame when it hands one back through next_frame.
CAnnoRefPtr<CAnnoTextFrame> FrameWith(const std::u16string& text, const tagAnnoRect& rect) {
  CAnnoRefPtr<CAnnoTextFrame> frame = anno_test::MakeFrame({text});
  frame->MutableRecord().rect = rect;
  return frame;
}

// A text box over the frame's rectangle, as the text box tool leaves one.
CAnnoRefPtr<CAnnoObjTextbox> TextBox(const std::u16string& text) {
  return anno_test::Placed(MakeAnnoRef<CAnnoObjTextbox>(), kFrameRect, nullptr, nullptr,
                           FrameWith(text, kFrameRect).Get());
}

// A filled rectangle over (50, 50, 150, 100), moved by (10, 20), with text when given.
CAnnoRefPtr<CAnnoObjAutoRectangle> Rectangle(const std::u16string* text) {
  // The transform moves the shape, so its own coordinates and those on the canvas differ: (50, 50,
  // 150, 100) shows at (60, 70, 160, 120). Tests can thus tell which of the two a rectangle is in.
  // Without text the shape has no frame at all.
  auto shape = MakeAnnoRef<CAnnoObjAutoRectangle>();
  shape->SetTransform(new CAnnoTransform({1, 0, 0, 1, 10, 20}));
  CAnnoRefPtr<CAnnoTextFrame> frame =
      text != nullptr ? FrameWith(*text, {50, 50, 150, 100}) : nullptr;
  return anno_test::Placed(shape, {50, 50, 150, 100}, nullptr,
                           anno_test::MakeFill(kFillColor, 0.5f).Get(), frame.Get());
}

std::unique_ptr<CAnnoLayer> FeedbackLayer() {
  return CAnnoLayer::Create(nullptr, nullptr,
                            {{0, 0, 400, 400}, kAnnoPixelFormatBgra, 4, 0, 0.0f, 0, 0});
}

// Compares raw bytes, padding included, so two formats with equal fields may still differ here. It
// suits formats that were copied whole or filled from the same empty format.
bool SameFormat(const tagAnnoToolFormat& a, const tagAnnoToolFormat& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The text editor of a picker (which turns its edit states into drawing states), over a page.
class AnnoTextEditTest : public port::test::PortTest {
 protected:
  // The view has an offset of (5, 6) and a scale of 2, neither of them a neutral value, so the
  // opening test can see which of them reaches the editor's window: the scale does, the offset
  // does not.
  void SetUp() override {
    PortTest::SetUp();
    owner_.window_handle = &g_window;
    owner_.view = {nullptr, {0, 0, 800, 600}, {5.0f, 6.0f}, 2.0f, 0};
    tool_.InitFormat();
    tool_.SetOwner(&owner_);
  }

  // Puts object on the page and opens the text editor on it; the commands so far are forgotten.
  template <typename Object>
  void BeginOn(const CAnnoRefPtr<Object>& object, const tagAnnoPoint& at) {
    // Clearing commands and states after opening lets a test list just what the end of typing
    // sends. A failed ASSERT leaves only this helper, not the test that called it.
    owner_.page.push_back(object);
    ASSERT_EQ(edit_.BeginEditAt(at), 0u);
    ASSERT_EQ(edit_.State(), kAnnoEditTypingBegan);
    owner_.commands.clear();
    owner_.states.clear();
  }
  // Beyond having no editor open, this asks that as many were destroyed as created and that none
  // was destroyed while its own end call was still running, since that call would then return into
  // a dead object.
  void ExpectNoEditorLeft() {
    EXPECT_EQ(edit_.TextInput(), nullptr);
    EXPECT_EQ(script_.open, 0);
    EXPECT_EQ(script_.destroyed, script_.created);
    EXPECT_EQ(script_.destroyed_while_ending, 0);
  }

  // Members are destroyed in reverse order, and the order here relies on it: edit_ refers to
  // tool_, tool_ points to owner_, and script_ has to outlive the editors it counts. Keep it when
  // adding members.
  anno_test::ScriptedTextInputs script_;
  anno_test::PageOwner owner_;
  CAnnoToolPicker tool_{nullptr};
  CAnnoTextEdit edit_{tool_};
};

// ---- Opening ------------------------------------------------------------------------------------

TEST_F(AnnoTextEditTest, OnEmptyCanvasOnlyTheQueryIsSentAndNothingOpens) {
  // Finding nothing under the pointer is not a failure: the result is 0, the state stays 0, and
  // the owner hears of no change of state.
  EXPECT_EQ(edit_.BeginEditAt({5, 6}), 0u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds}));
  EXPECT_EQ(owner_.commands[0].point, (tagAnnoPoint{5, 6}));
  EXPECT_EQ(script_.created, 0);
  EXPECT_EQ(edit_.State(), 0u);
  EXPECT_EQ(edit_.Object(), nullptr);
  EXPECT_TRUE(owner_.states.empty());
}

TEST_F(AnnoTextEditTest, OnAShapeWithTextTheEditorOpensOnItsFrame) {
  const std::u16string text = u"Hi";
  CAnnoRefPtr<CAnnoObjAutoRectangle> shape = Rectangle(&text);
  owner_.page.push_back(shape);
  EXPECT_EQ(edit_.BeginEditAt({100, 90}), 0u);
  // The hit test finds the object, the mark hides its text, and the end-edit command comes last.
  // BeginEditAt runs these in this order, and later tests expect the same three commands.
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds, kAnnoToolCmdMarkPageObj,
                                   kAnnoToolCmdEndEditObj}));
  EXPECT_EQ(edit_.State(), kAnnoEditTypingBegan);
  EXPECT_EQ(tool_.DrawingState(), kAnnoToolEditingText);
  EXPECT_EQ(edit_.Object(), shape.Get());
  EXPECT_EQ(shape->RefCount(), 3u);  // the page's, the test's and the text editor's
  // The page's mark hides the frame's text while the editor shows it.
  EXPECT_TRUE(shape->TextFrame()->IsMarked());

  EXPECT_EQ(script_.Names(), (Names{"begin-frame"}));
  const anno_test::ScriptedTextInputs::Call begin = script_.Last("begin-frame");
  EXPECT_EQ(begin.window.native_window, &g_window);
  EXPECT_EQ(Corners(begin.window.rect), Corners(shape->GetSelectionRect()));
  // The shape's (50, 50, 150, 100) moved by its transform (10, 20). The window is given in canvas
  // coordinates, while the frame goes along as the shape's own object, not a copy, with the
  // transform beside it.
  EXPECT_EQ(Corners(begin.window.rect), (std::vector<int32_t>{60, 70, 160, 120}));
  EXPECT_FLOAT_EQ(begin.window.offset.x, 0.0f);
  EXPECT_FLOAT_EQ(begin.window.offset.y, 0.0f);
  EXPECT_FLOAT_EQ(begin.window.scale, 2.0f);
  EXPECT_EQ(begin.fill.kind, 1);
  EXPECT_EQ(begin.fill.color_fill.color, kFillColor);
  EXPECT_EQ(begin.frame, shape->TextFrame());
  EXPECT_FLOAT_EQ(begin.transform.tx, 10.0f);
  EXPECT_FLOAT_EQ(begin.transform.ty, 20.0f);
  EXPECT_EQ(begin.flag, 0u);
}

TEST_F(AnnoTextEditTest, AShapeWithoutTextGetsAnEditorWithTheToolsFormat) {
  CAnnoRefPtr<CAnnoObjAutoRectangle> shape = Rectangle(nullptr);
  owner_.page.push_back(shape);
  EXPECT_EQ(edit_.BeginEditAt({100, 90}), 0u);
  // With no frame to open on, the editor is started by the plain begin call and takes its look
  // from the tool: the expected format is filled by the tool's own CopyFormat, font size 24
  // included.
  EXPECT_EQ(script_.Names(), (Names{"begin"}));
  const anno_test::ScriptedTextInputs::Call begin = script_.Last("begin");
  tagAnnoToolFormat expected = AnnoEmptyToolFormat();
  tagAnnoRect size{};
  tool_.CopyFormat(size, expected);
  EXPECT_TRUE(SameFormat(begin.format, expected));
  EXPECT_EQ(begin.format.font.descriptor.size, 24);
  EXPECT_EQ(Corners(begin.window.rect), (std::vector<int32_t>{60, 70, 160, 120}));
}

TEST_F(AnnoTextEditTest, ATextBoxsEditorOpensOnItsFrameAlone) {
  CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
  owner_.page.push_back(box);
  EXPECT_EQ(edit_.BeginEditAt({100, 50}), 0u);
  // A text box passes an empty window rectangle, unlike a shape, and leaves the place to the
  // frame, which carries its own.
  EXPECT_EQ(script_.Names(), (Names{"begin-frame"}));
  EXPECT_EQ(Corners(script_.Last("begin-frame").window.rect),
            (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(script_.Last("begin-frame").frame, box->TextFrame());
}

TEST_F(AnnoTextEditTest, AnObjectThatCannotHoldTextIsNotKept) {
  auto line = anno_test::Placed(MakeAnnoRef<CAnnoObjAutoLine>(), {10, 10, 200, 10}, nullptr,
                                nullptr);
  CAnnoRefPtr<anno_test::CTestObj> stroke = anno_test::MakeObj(1, 7);
  stroke->SetRects({300, 300, 340, 340});
  struct Case {
    const char* name;
    CAnnoObj* object;
    tagAnnoPoint at;
  };
  const Case cases[] = {{"a line", line.Get(), {100, 10}},
                        {"a stroke", stroke.Get(), {320, 320}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.page = {CAnnoRefPtr<CAnnoObj>::AddRef(c.object)};
    owner_.commands.clear();
    EXPECT_EQ(edit_.BeginEditAt(c.at), 0u);
    // The object is found but turned down before any mark is sent, so there is nothing to undo,
    // and the call still answers 0. The page is emptied before the count is read, so that a
    // reference kept by the text editor would show as 2.
    EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds}));
    EXPECT_EQ(edit_.Object(), nullptr);
    owner_.page.clear();
    EXPECT_EQ(c.object->RefCount(), 1u);  // the test's own
    EXPECT_EQ(script_.created, 0);
    EXPECT_EQ(edit_.State(), 0u);
  }
}

TEST_F(AnnoTextEditTest, WhileTypingASecondBeginFailsAndChangesNothing) {
  BeginOn(TextBox(u"Hi"), {100, 50});
  // The call is refused before the hit test, as the empty command list shows, so the running
  // editor and its object are not disturbed.
  EXPECT_EQ(edit_.BeginEditAt({100, 50}), 1u);
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(script_.created, 1);
  EXPECT_EQ(edit_.State(), kAnnoEditTypingBegan);
}

TEST_F(AnnoTextEditTest, WhenNoEditorOpensTheObjectIsLetGoAndShownAgain) {
  CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
  owner_.page.push_back(box);
  // Two failures at different depths. When no editor can be created, the hit test is the only
  // command and the tool stays idle, because the mark comes after creation. The object is let go
  // in both cases, so the same text editor can be used again straight away.
  script_.refuse_creation = true;
  EXPECT_EQ(edit_.BeginEditAt({100, 50}), 1u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds}));
  EXPECT_EQ(edit_.Object(), nullptr);
  EXPECT_EQ(tool_.DrawingState(), kAnnoToolIdle);

  // An editor that does not open: the mark is cleared again and the typing ends at once.
  script_.refuse_creation = false;
  // Here the editor exists but its begin call fails after the mark was sent. The unmark has to
  // follow, or the text would stay hidden, and the owner sees the drawing state go to editing and
  // back to idle.
  script_.begin_result = 1;
  owner_.commands.clear();
  EXPECT_EQ(edit_.BeginEditAt({100, 50}), 1u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds, kAnnoToolCmdMarkPageObj,
                                   kAnnoToolCmdEndEditObj, kAnnoToolCmdUnmarkPageObj}));
  EXPECT_FALSE(box->TextFrame()->IsMarked());
  EXPECT_EQ(edit_.State(), kAnnoEditTypingEnded);
  EXPECT_EQ(owner_.states, (std::vector<uint32_t>{kAnnoToolEditingText, kAnnoToolIdle}));
  EXPECT_EQ(edit_.Object(), nullptr);
  EXPECT_EQ(box->RefCount(), 2u);  // the page's and the test's
  ExpectNoEditorLeft();
}

// ---- The end of typing --------------------------------------------------------------------------

TEST_F(AnnoTextEditTest, AnUnchangedEditClearsTheMarkThenAsksForARedraw) {
  CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
  CAnnoTextFrame* frame = box->TextFrame();
  BeginOn(box, {100, 50});
  // The scripted editor hands this frame back when typing ends. Text and rectangle equal the box's
  // own, so the edit counts as no change: the box keeps its frame, nothing is kept for undo, and a
  // redraw is sent instead of a change.
  script_.next_frame = FrameWith(u"Hi", kFrameRect);
  EXPECT_EQ(edit_.EndEditing(), 0u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdRedraw}));
  EXPECT_EQ(owner_.commands[1].object, box.Get());
  EXPECT_EQ(box->TextFrame(), frame);
  EXPECT_FALSE(frame->IsMarked());
  EXPECT_EQ(box->CmdHandler().KeptTextFrame(), nullptr);
  EXPECT_EQ(box->CmdHandler().KeptTransform(), nullptr);
  EXPECT_EQ(edit_.State(), kAnnoEditTypingEnded);
  EXPECT_EQ(tool_.DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(edit_.Object(), nullptr);
  EXPECT_EQ(box->RefCount(), 2u);  // the page's and the test's
  ExpectNoEditorLeft();
}

TEST_F(AnnoTextEditTest, TypingInATextBoxRecordsItsNewTextAndPlaceForUndo) {
  struct Case {
    const char* name;
    std::u16string typed;
    bool takes_frame;
  };
  const Case cases[] = {{"new text, moved", u"Hello", true}, {"moved only", u"Hi", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
    // References are held to the old frame and transform because they are compared by address
    // later. If they were freed, a new object could get the same address and the comparison would
    // prove nothing.
    const CAnnoRefPtr<CAnnoTextFrame> before = CAnnoRefPtr<CAnnoTextFrame>::AddRef(box->TextFrame());
    const CAnnoRefPtr<CAnnoTransform> old_transform =
        CAnnoRefPtr<CAnnoTransform>::AddRef(box->Transform());
    // The box of the previous round sits at the same place, so it has to leave the page or the hit
    // test could find it instead of this one.
    owner_.page.clear();
    BeginOn(box, {100, 50});
    // The editor left the frame 30 right and 40 down of where it was.
    CAnnoRefPtr<CAnnoTextFrame> typed = FrameWith(c.typed, {40, 60, 330, 160});
    script_.next_frame = typed;
    EXPECT_EQ(edit_.EndEditing(), 0u);
    EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdChangeObj}));
    // The move is 40 - 10 = 30 and 60 - 20 = 40. The frame is still 290 by 100, so the scale stays
    // at 1. The place goes into the box's transform and not into its base rectangle.
    const tagAnnoTransform& m = box->Transform()->Matrix();
    EXPECT_FLOAT_EQ(m.a, 1.0f);
    EXPECT_FLOAT_EQ(m.d, 1.0f);
    EXPECT_FLOAT_EQ(m.tx, 30.0f);
    EXPECT_FLOAT_EQ(m.ty, 40.0f);
    EXPECT_EQ(Corners(box->GetSelectionRect()), (std::vector<int32_t>{40, 60, 330, 160}));
    // The old transform is kept in both cases, since both move the box. The old frame is kept only
    // if the text changed; with the same text the box stays with its own frame and drops the one
    // the editor returned.
    EXPECT_EQ(box->CmdHandler().KeptTransform(), old_transform.Get());
    if (c.takes_frame) {
      EXPECT_EQ(box->TextFrame(), typed.Get());
      // The frame keeps the base rectangle; the transform places it.
      EXPECT_EQ(Corners(typed->Record().rect), Corners(kFrameRect));
      EXPECT_EQ(Corners(typed->Bounds()), (std::vector<int32_t>{40, 60, 330, 160}));
      EXPECT_EQ(box->CmdHandler().KeptTextFrame(), before.Get());
    } else {
      EXPECT_EQ(box->TextFrame(), before.Get());
      EXPECT_EQ(box->CmdHandler().KeptTextFrame(), nullptr);
    }
    EXPECT_EQ(edit_.State(), kAnnoEditTypingEnded);
    ExpectNoEditorLeft();
  }
}

TEST_F(AnnoTextEditTest, TextTypedInAShapeIsBroughtIntoTheShapesCoordinates) {
  const std::u16string text = u"Hi";
  CAnnoRefPtr<CAnnoObjAutoRectangle> shape = Rectangle(&text);
  CAnnoTextFrame* before = shape->TextFrame();
  BeginOn(shape, {100, 90});
  // Where the shape shows its frame: (50, 50, 150, 100) moved by (10, 20).
  CAnnoRefPtr<CAnnoTextFrame> typed = FrameWith(u"Hello", {60, 70, 160, 120});
  script_.next_frame = typed;
  EXPECT_EQ(edit_.EndEditing(), 0u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdChangeObj}));
  EXPECT_EQ(shape->TextFrame(), typed.Get());
  // The editor works in canvas coordinates, so the shape's move of (10, 20) is taken off again: 60
  // - 10 = 50 and 70 - 20 = 50. The frame then shares the shape's transform, which puts its bounds
  // back at (60, 70, 160, 120).
  EXPECT_EQ(Corners(typed->Record().rect), (std::vector<int32_t>{50, 50, 150, 100}));
  EXPECT_EQ(typed->Transform(), shape->Transform());
  EXPECT_EQ(Corners(typed->Bounds()), (std::vector<int32_t>{60, 70, 160, 120}));
  EXPECT_EQ(shape->CmdHandler().KeptTextFrame(), before);
  // Typing does not move a shape, so there is no old transform to keep. This differs from a text
  // box, where a new place alone is already a change.
  EXPECT_EQ(shape->CmdHandler().KeptTransform(), nullptr);

  // The same text again changes nothing, wherever the editor left it.
  owner_.page.clear();
  BeginOn(shape, {100, 90});
  // Same text but a different rectangle. For a shape only the text decides, so this ends with a
  // redraw, and the frame from the first edit stays in place.
  script_.next_frame = FrameWith(u"Hello", {0, 0, 100, 50});
  EXPECT_EQ(edit_.EndEditing(), 0u);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdRedraw}));
  EXPECT_EQ(shape->TextFrame(), typed.Get());
}

TEST_F(AnnoTextEditTest, FormatsReachTheEditorOnlyWhileTyping) {
  // Without an open editor, passing on a format is a success that does nothing. The call lists
  // below stay free of a further apply-format both before the typing begins and after it ends.
  EXPECT_EQ(edit_.ApplyToolFormat(), 0u);
  BeginOn(TextBox(u"Hi"), {100, 50});
  EXPECT_EQ(edit_.ApplyToolFormat(), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin-frame", "apply-format"}));
  EXPECT_TRUE(SameFormat(script_.Last("apply-format").format, tool_.Format()));
  edit_.EndEditing();
  EXPECT_EQ(edit_.ApplyToolFormat(), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin-frame", "apply-format", "end"}));
  EXPECT_EQ(edit_.EndEditing(), 0u);  // nothing open
}

TEST_F(AnnoTextEditTest, WithoutOwnerTheTypingStillEnds) {
  CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
  BeginOn(box, {100, 50});
  tool_.SetOwner(nullptr);
  script_.next_frame = FrameWith(u"Hello", kFrameRect);
  EXPECT_EQ(edit_.EndEditing(), 0u);  // the editor's answer; the report failed
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(edit_.State(), kAnnoEditTypingEnded);
  EXPECT_EQ(edit_.Object(), nullptr);
  ExpectNoEditorLeft();
  // With no owner there is nobody to answer the hit test, so a new edit cannot begin, although the
  // running one could still be ended.
  EXPECT_EQ(edit_.BeginEditAt({100, 50}), 1u);
}

// Builds its parts by hand rather than in the fixture, so that the inner block can end the text
// editor's life while the box and the script are still there to be looked at. The reference count
// falls from 3 to 2, and the editor is destroyed without an end call.
TEST(AnnoTextEditLife, ADestroyedTextEditorLetsGoOfItsObjectAndEditorUnreported) {
  anno_test::ScriptedTextInputs script;
  anno_test::PageOwner owner;
  CAnnoToolPicker tool(nullptr);
  tool.SetOwner(&owner);
  CAnnoRefPtr<CAnnoObjTextbox> box = TextBox(u"Hi");
  owner.page.push_back(box);
  {
    CAnnoTextEdit edit(tool);
    ASSERT_EQ(edit.BeginEditAt({100, 50}), 0u);
    EXPECT_EQ(box->RefCount(), 3u);
  }
  EXPECT_EQ(box->RefCount(), 2u);
  EXPECT_EQ(script.destroyed, 1);
  EXPECT_EQ(script.Names(), (Names{"begin-frame"}));
}

// ---- The picker ---------------------------------------------------------------------------------

class AnnoTextEditPickerTest : public port::test::PortTest {
 protected:
  // The settings are filled in before the picker is built from their address. The picker is the
  // last member, so it is destroyed first, while the settings, the owner and the feedback layer it
  // uses still exist.
  void SetUp() override {
    PortTest::SetUp();
    settings_.sharer = 1;  // with the capability to type into objects
    settings_.mode = 0;
    layer_ = FeedbackLayer();
    owner_.feedback_layer = layer_.get();
    picker_ = std::make_unique<CAnnoToolPicker>(&settings_);
    picker_->InitFormat();
    picker_->InitFlags();
    picker_->SetOwner(&owner_);
    owner_.page.push_back(box_);
  }

  uint32_t Send(uint32_t message, int32_t x, int32_t y, bool* handled_out = nullptr) {
    return anno_test::SendToTool(*picker_, message, x, y, handled_out);
  }
  uint32_t DoubleClick(int32_t x, int32_t y, bool* handled_out) {
    bool handled = false;
    const uint32_t result = picker_->HandleMessage(
        {kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(x, y)}, handled);
    *handled_out = handled;
    return result;
  }

  anno_test::ScriptedTextInputs script_;
  CAnnoAppSettings settings_;
  anno_test::PageOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
  CAnnoRefPtr<CAnnoObjTextbox> box_ = TextBox(u"Hi");
  std::unique_ptr<CAnnoToolPicker> picker_;
};

TEST_F(AnnoTextEditPickerTest, ADoubleClickOnTheSelectionTypesIntoIt) {
  Send(kAnnoMsgLButtonDown, 100, 50);
  Send(kAnnoMsgLButtonUp, 100, 50);
  ASSERT_EQ(picker_->DrawingState(), kAnnoToolObjectSelected);
  owner_.commands.clear();
  bool handled = false;
  EXPECT_EQ(DoubleClick(100, 50, &handled), 0u);
  EXPECT_TRUE(handled);
  // The first two commands belong to the object selection, which looks under the pointer and lets
  // its object go. The last three are the text editor's usual opening, so the object passes from
  // Editor() to TextEdit().
  EXPECT_EQ(owner_.Codes(),
            (Codes{kAnnoToolCmdHitTestObj, kAnnoToolCmdEndEditObj, kAnnoToolCmdHitTestObjBounds,
                   kAnnoToolCmdMarkPageObj, kAnnoToolCmdEndEditObj}));
  EXPECT_EQ(picker_->Editor().Object(), nullptr);
  EXPECT_EQ(picker_->TextEdit().Object(), box_.Get());
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolEditingText);

  // A format the host sets reaches the editor.
  tagAnnoToolFormat format = picker_->Format();
  format.font.descriptor.size = 30;
  picker_->SetFormat({}, format);
  EXPECT_EQ(script_.Last("apply-format").format.font.descriptor.size, 30);

  // A press elsewhere ends the typing (nothing was changed), then starts a rubber band.
  script_.next_frame = FrameWith(u"Hi", kFrameRect);
  owner_.commands.clear();
  Send(kAnnoMsgLButtonDown, 500, 500);
  // The typing is closed completely before the press is looked at: unmark and redraw come first,
  // then the hit test that finds empty canvas and leads to the rubber band.
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdRedraw,
                                   kAnnoToolCmdHitTestObj}));
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolRubberBand);
  EXPECT_EQ(script_.open, 0);
}

// The typing itself decides what a double-click does: while an editor is open it ends the typing
// and is taken; otherwise it tries to open one. A click that opens one with nothing selected is
// still reported as not taken.
TEST_F(AnnoTextEditPickerTest, ADoubleClickWhileTypingEndsItAndOneOnTheCanvasIsLeftUnhandled) {
  bool handled = true;
  // Nothing selected: the typing opens, the click is not taken.
  EXPECT_EQ(DoubleClick(100, 50, &handled), 0u);
  EXPECT_FALSE(handled);
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolEditingText);
  script_.next_frame = FrameWith(u"Hi", kFrameRect);
  EXPECT_EQ(DoubleClick(100, 50, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(script_.Names(), (Names{"begin-frame", "end"}));
  EXPECT_EQ(picker_->DrawingState(), kAnnoToolIdle);

  // Ending the tool's editing ends the typing as well.
  DoubleClick(100, 50, &handled);
  script_.next_frame = FrameWith(u"Hi", kFrameRect);
  EXPECT_EQ(picker_->EndEditing(), 0u);
  EXPECT_EQ(script_.Names(), (Names{"begin-frame", "end", "begin-frame", "end"}));
  EXPECT_EQ(script_.open, 0);
}

// ---- The auto-shape tools -----------------------------------------------------------------------

class AnnoTextEditAutoShapeTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    settings_.sharer = 1;
    settings_.mode = 3;  // new shapes stay selected
    layer_ = FeedbackLayer();
    owner_.feedback_layer = layer_.get();
  }
  void TearDown() override {
    tool_.reset();
    PortTest::TearDown();
  }

  // The factory's tool for code, with one shape drawn from (50, 50) to (150, 120) and selected.
  void DrawWith(int32_t code) {
    tool_.reset(dynamic_cast<CAnnoToolAutoShape*>(AnnoCreateTool(code, &settings_)));
    ASSERT_NE(tool_, nullptr);
    tool_->InitFormat();
    tool_->InitFlags();
    tool_->SetOwner(&owner_);
    Send(kAnnoMsgLButtonDown, 50, 50);
    Send(kAnnoMsgMouseMove, 150, 120);
    Send(kAnnoMsgLButtonUp, 150, 120);
    ASSERT_EQ(tool_->DrawingState(), kAnnoToolObjectSelected);
    owner_.page = owner_.created;
    owner_.commands.clear();
  }
  uint32_t Send(uint32_t message, int32_t x, int32_t y, bool* handled_out = nullptr) {
    return anno_test::SendToTool(*tool_, message, x, y, handled_out);
  }
  uint32_t Char(bool* handled_out) {
    bool handled = false;
    const uint32_t result = tool_->HandleMouseEvent({kAnnoMsgChar, 'a', 0}, handled);
    *handled_out = handled;
    return result;
  }

  struct ToolDeleter {
    void operator()(CAnnoToolAutoShape* tool) const { delete tool; }
  };

  anno_test::ScriptedTextInputs script_;
  CAnnoAppSettings settings_;
  anno_test::PageOwner owner_;
  std::unique_ptr<CAnnoLayer> layer_;
  std::unique_ptr<CAnnoToolAutoShape, ToolDeleter> tool_;
};

TEST_F(AnnoTextEditAutoShapeTest, ACharacterTypesIntoTheSelectedShapeAndARightClickEndsIt) {
  DrawWith(14);
  bool handled = false;
  EXPECT_EQ(Char(&handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdHitTestObjBounds, kAnnoToolCmdMarkPageObj,
                                   kAnnoToolCmdEndEditObj}));
  // A character message carries no position, so the tool asks at the point where the drag was
  // released. That is the shape's corner, which a test against the object's bounds still finds.
  EXPECT_EQ(owner_.commands[0].point, (tagAnnoPoint{150, 120}));  // the last pointer point
  EXPECT_EQ(script_.Names(), (Names{"begin"}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolEditingText);

  tagAnnoToolFormat format = tool_->Format();
  format.font.kind = 1;
  format.font.descriptor.size = 18;
  tool_->SetFormat({}, format);
  EXPECT_EQ(script_.Last("apply-format").format.font.descriptor.size, 18);

  owner_.commands.clear();
  handled = false;
  Send(kAnnoMsgRButtonDown, 300, 300);
  EXPECT_EQ(Send(kAnnoMsgRButtonUp, 300, 300, &handled), 0u);
  EXPECT_TRUE(handled);
  // The scripted editor was given no frame to hand back, so the edit counts as unchanged and ends
  // in a redraw. The release of the right button is what is reported as handled here.
  EXPECT_EQ(owner_.Codes(), (Codes{kAnnoToolCmdUnmarkPageObj, kAnnoToolCmdRedraw}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  EXPECT_EQ(script_.open, 0);
}

TEST_F(AnnoTextEditAutoShapeTest, DoubleClicksBeginAndEndTheTypingAndAPressEndsIt) {
  DrawWith(18);
  bool handled = false;
  EXPECT_EQ(tool_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(100, 85)},
                                 handled),
            0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolEditingText);
  tool_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(100, 85)}, handled);
  EXPECT_EQ(script_.Names(), (Names{"begin", "end"}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);

  tool_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(100, 85)}, handled);
  ASSERT_EQ(tool_->DrawingState(), kAnnoToolEditingText);
  // The press only ends the typing: the tool is idle afterwards and has not begun a new shape,
  // whereas the picker goes on to treat such a press as a new one. The release that follows and
  // the extra EndEditing find nothing open.
  Send(kAnnoMsgLButtonDown, 100, 85);
  EXPECT_EQ(script_.Names(), (Names{"begin", "end", "begin", "end"}));
  EXPECT_EQ(tool_->DrawingState(), kAnnoToolIdle);
  Send(kAnnoMsgLButtonUp, 100, 85);
  EXPECT_EQ(tool_->EndEditing(), 0u);
  EXPECT_EQ(script_.open, 0);
}

TEST_F(AnnoTextEditAutoShapeTest, LinesTakeNoText) {
  DrawWith(11);
  bool handled = true;
  EXPECT_EQ(Char(&handled), 0u);
  EXPECT_FALSE(handled);
  // The point lies on the line from (50, 50) to (150, 120): 10 to the right is 7 down. The refusal
  // is therefore due to the kind of object and not to a miss, and it comes before any hit test is
  // sent.
  EXPECT_EQ(tool_->HandleMessage({kAnnoMsgLButtonDoubleClick, 0, AnnoPackMessagePoint(60, 57)},
                                 handled),
            0u);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(script_.created, 0);
}

}  // namespace
