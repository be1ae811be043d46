// Keys through the whiteboard view: shortcuts to view commands by modifiers, selection and
// clipboard, the shortcut right that keeps a user to moving the view, Space holding the pan tool,
// the modifier state the tool hears after every key, and the view commands' gate.
#include <initializer_list>

#include "tests/whiteboard/view/dc_view_test_support.h"
#include "wbsdk/src/data/wb_doc.h"

namespace dc_view_test {
namespace {

using wbsdk::data::IWBObj;

constexpr uint32_t kPenType = 1;
constexpr uint32_t kPickerType = 9;
constexpr uint32_t kPanType = 43;
constexpr uint32_t kEscapeKeyResult = 124008;

constexpr uint32_t kKeyEscape = 2;
constexpr uint32_t kKeyDelete = 3;
constexpr uint32_t kKeyMinus = 11;
constexpr uint32_t kKeyEquals = 12;
constexpr uint32_t kKeyPeriod = 13;
constexpr uint32_t kKeyComma = 15;
constexpr uint32_t kKeySpace = 17;
// Letter keys are 0x200 plus the character code: 't' (0x74) gives 0x274. The tests pass lower case
// and state Shift as a modifier, because 'T' would give a different code.
constexpr uint32_t Letter(char c) { return 0x200 + static_cast<uint32_t>(c); }
constexpr uint32_t Digit(uint32_t d) { return 0x100 + d; }

constexpr AnnoKeyModifier kCtrl = kAnnoKeyModifierControl;
constexpr AnnoKeyModifier kShift = kAnnoKeyModifierShift;
constexpr AnnoKeyModifier kOption = kAnnoKeyModifierOption;

class DCViewKeysTest : public DCViewTest {
 protected:
  // The view with the pen current, for a user with the shortcut right or without it.
  RecordingWBTool& BuildWithPen(bool with_right = true) {
    // The current tool needs a view, so Build comes first. Forget comes last, so that what taking
    // up the pen recorded is not mistaken for the effect of a key.
    Build();
    SetLocalUserWithShortcuts(with_right);
    RecordingWBTool& pen = RecordingToolOfType(kPenType);
    EXPECT_EQ(View().SetCurrentTool(&pen), 0u);
    Forget();
    return pen;
  }
  uint32_t Press(uint32_t key, std::initializer_list<AnnoKeyModifier> held = {},
                 bool repeat = false) {
    return KeyEvent(key, held, 0, repeat);
  }
  // A release carries no modifiers here. Only is_up, 1 for a release and 0 for a press, separates
  // it from Press.
  uint32_t Release(uint32_t key) { return KeyEvent(key, {}, 1, false); }
  // The result is the view's answer to the host. The two out flags are dropped, so a test that
  // cares about handled calls OnViewCommand itself.
  uint32_t KeyEvent(uint32_t key, std::initializer_list<AnnoKeyModifier> held, uint32_t is_up,
                    bool repeat) {
    AnnoKeyEvent event;
    for (AnnoKeyModifier modifier : held) event.Add(modifier);
    event.key = key;
    event.is_key_up = is_up;
    event.repeat = repeat;
    bool handled = false;
    bool post_key_up = false;
    return View().OnKeyEvent(event, handled, post_key_up);
  }
  // The tool types the view asked the application for, in order.
  std::vector<uint64_t> SelectedTools() const {
    // These are requests sent to the application, not the tool that ended up current. A request is
    // the data of one kSelectToolEvent, and the list grows until the observer's events are
    // cleared.
    std::vector<uint64_t> types;
    for (const auto& event : observer_.Of(kSelectToolEvent)) types.push_back(event.data);
    return types;
  }
  // Objects on the active page, selected when asked.
  std::shared_ptr<IWBObj> AddShape(bool selected) {
    auto obj = AddObj(1, {10, 10, 60, 40});
    if (selected) {
      EXPECT_EQ(obj->SetSelectState(3, false), 0u);
    }
    return obj;
  }
  uint32_t ObjectsOnPage() {
    uint32_t count = 0;
    EXPECT_EQ(ActiveDataPage()->GetObjCount(count), 0u);
    return count;
  }
  // The whole entry must match, tool type included, and the search covers the whole journal. An
  // absence therefore has to be checked before a later step adds the entry.
  bool Journalled(const std::string& what) const {
    return std::find(journal_.begin(), journal_.end(), what) != journal_.end();
  }
  uint32_t PageCount() {
    uint32_t count = 0;
    EXPECT_EQ(data_doc_->GetPageCount(count), 0u);
    return count;
  }
};

// ---- Shortcuts that choose tools ----------------------------------------------------------------

TEST_F(DCViewKeysTest, KeysChooseToolsByModifiersAndSelection) {
  struct Case {
    const char* what;
    uint32_t key;
    // An initializer_list does not own its elements. The braces in the cases array keep the
    // modifiers alive as long as the array itself; a Case returned from a function would be left
    // pointing at dead ones.
    std::initializer_list<AnnoKeyModifier> held;
    // How many of the two shapes are selected before the key: 0 or 2.
    int selected;
    // An empty list means the key must ask for no tool at all.
    std::vector<uint64_t> tools;
  };
  const Case cases[] = {
      {"t", Letter('t'), {}, 0, {5}},
      {"t with two selected", Letter('t'), {}, 2, {}},
      {"v with none selected", Letter('v'), {}, 0, {kPickerType}},
      {"Shift+minus", kKeyMinus, {kShift}, 0, {11}},
      {"Option+period", kKeyPeriod, {kOption}, 0, {20}},
      {"Shift+comma", kKeyComma, {kShift}, 0, {12}},
      {"plain period", kKeyPeriod, {}, 0, {}},
      {"h with none selected", Letter('h'), {}, 0, {kPanType}},
      {"h with two selected", Letter('h'), {}, 2, {}},
      {"plain z", Letter('z'), {}, 0, {}},
      {"Ctrl+a", Letter('a'), {kCtrl}, 0, {kPickerType}},
  };
  RecordingWBTool& pen = BuildWithPen();
  const std::shared_ptr<IWBObj> shapes[] = {AddShape(false), AddShape(false)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row can leave another tool current, as Ctrl+a does, so the pen is put back before the next
    // one. This and the selection come before the events are cleared, so that the setup is not
    // counted.
    ASSERT_EQ(View().SetCurrentTool(&pen), 0u);
    for (int i = 0; i < 2; ++i) {
      // State 3 selects and 0 deselects: with selected at 2 both shapes get 3, with 0 both get 0.
      ASSERT_EQ(shapes[i]->SetSelectState(i < c.selected ? 3 : 0, false), 0u);
    }
    observer_.events.clear();

    EXPECT_EQ(Press(c.key, c.held), 0u);

    // Pressing answers 0 in all rows, also where nothing is chosen, so only this list tells a
    // mapped key from an idle one.
    EXPECT_EQ(SelectedTools(), c.tools);
  }
}

TEST_F(DCViewKeysTest, SelectAllSwitchesToThePickerWhichThenSelects) {
  BuildWithPen();
  EXPECT_EQ(Press(Letter('a'), {kCtrl}), 0u);
  EXPECT_EQ(View().CurrentTool(), &ToolOfType(kPickerType));
  // rfind with position 0 is a prefix test, so what follows the name may vary. As the last entry,
  // it also shows that the selecting comes after the change of tool.
  EXPECT_EQ(journal_.back().rfind("tool9.SelectAll", 0), 0u) << journal_.back();
}

TEST_F(DCViewKeysTest, EscapeAnswersTheHostWithNothingSelectedAndClearsASelection) {
  BuildWithPen();
  EXPECT_EQ(Press(kKeyEscape), kEscapeKeyResult);
  // This has to be checked before the second press, which puts that very entry in the journal.
  EXPECT_FALSE(Journalled("tool1.ClearSelection"));

  AddShape(true);
  EXPECT_EQ(Press(kKeyEscape), 0u);
  EXPECT_TRUE(Journalled("tool1.ClearSelection"));
}

TEST_F(DCViewKeysTest, EscapeOnADocumentThatCannotCountIsTheHosts) {
  BuildWithPen();
  CDCDoc unbound(0x12345400);  // it answers 1 when asked to count a selection it cannot have
  View().SetDocument(&unbound);
  EXPECT_EQ(Press(kKeyEscape), kEscapeKeyResult);
  EXPECT_FALSE(Journalled("tool1.ClearSelection"));
  // The unbound document is a local and the view belongs to the fixture, so the fixture's document
  // goes back before the local one is destroyed.
  View().SetDocument(doc_.get());
}

// ---- Space holds the pan tool -------------------------------------------------------------------

TEST_F(DCViewKeysTest, HoldingSpacePansAndReleasingItGoesBackThroughThePicker) {
  BuildWithPen();

  EXPECT_EQ(Press(kKeySpace), 0u);
  EXPECT_EQ(View().CurrentTool(), &PanTool());
  // The keyboard repeats the press while the key is held: nothing more happens.
  EXPECT_EQ(Press(kKeySpace, {}, /*repeat=*/true), 0u);
  EXPECT_EQ(SelectedTools(), (std::vector<uint64_t>{kPanType}));

  EXPECT_EQ(Release(kKeySpace), 0u);

  // Nothing was cleared since the press, so the pan request still leads. The release adds two
  // more: the picker, then the pen that was current before Space.
  EXPECT_EQ(SelectedTools(), (std::vector<uint64_t>{kPanType, kPickerType, kPenType}));
  EXPECT_EQ(View().CurrentTool(), &ToolOfType(kPenType));
}

TEST_F(DCViewKeysTest, OtherReleasesDoNothing) {
  BuildWithPen();
  // The same key asks for tool 5 when pressed, so an empty list shows that the release is not
  // taken for a second press.
  EXPECT_EQ(Release(Letter('t')), 0u);
  EXPECT_TRUE(SelectedTools().empty());
}

// ---- Clipboard and selection --------------------------------------------------------------------

TEST_F(DCViewKeysTest, CopyNeedsASelectionAndPasteAClipboard) {
  BuildWithPen();
  AddShape(true);
  EXPECT_FALSE(View().HasClipboardObjects());

  EXPECT_EQ(Press(Letter('c'), {kCtrl}), 0u);
  EXPECT_TRUE(View().HasClipboardObjects());
  // Counted after the copy, so the one object gained below comes from the paste alone.
  const uint32_t before = ObjectsOnPage();

  EXPECT_EQ(Press(Letter('v'), {kCtrl}), 0u);

  EXPECT_EQ(ObjectsOnPage(), before + 1);
  // With objects in the clipboard Ctrl+V is paste only and must not also act as the picker key.
  EXPECT_TRUE(SelectedTools().empty());
}

TEST_F(DCViewKeysTest, CtrlVWithAnEmptyClipboardIsThePickerKey) {
  BuildWithPen();
  EXPECT_EQ(Press(Letter('v'), {kCtrl}), 0u);
  // With nothing to paste, Control is disregarded and the key does what a plain v does.
  EXPECT_EQ(SelectedTools(), std::vector<uint64_t>{kPickerType});
}

TEST_F(DCViewKeysTest, CutTakesTheSelectionOffThePageIntoTheClipboardAsOneStep) {
  BuildWithPen();
  AddShape(true);
  AddShape(false);
  data_doc_->CommitOperations();
  observer_.events.clear();

  EXPECT_EQ(Press(Letter('x'), {kCtrl}), 0u);

  // Two shapes less the selected one leave 1. The unselected shape shows that the cut does not
  // clear the page.
  EXPECT_EQ(ObjectsOnPage(), 1u);
  EXPECT_TRUE(View().HasClipboardObjects());
  bool can_undo = false;
  ASSERT_EQ(data_doc_->CanUndo(can_undo), 0u);
  EXPECT_TRUE(can_undo);
  // Pasting it brings it back.
  EXPECT_EQ(Press(Letter('v'), {kCtrl}), 0u);
  EXPECT_EQ(ObjectsOnPage(), 2u);
}

TEST_F(DCViewKeysTest, DeleteRemovesTheSelection) {
  BuildWithPen();
  AddShape(true);
  AddShape(false);
  EXPECT_EQ(Press(kKeyDelete), 0u);
  EXPECT_EQ(ObjectsOnPage(), 1u);
}

// ---- Commands carried out as controller events --------------------------------------------------

TEST_F(DCViewKeysTest, UndoAndRedoKeys) {
  BuildWithPen();
  AddShape(false);
  // Committing closes the addition as a finished step, which is what the first Ctrl+Z takes back.
  data_doc_->CommitOperations();
  ASSERT_EQ(ObjectsOnPage(), 1u);

  EXPECT_EQ(Press(Letter('z'), {kCtrl}), 0u);
  EXPECT_EQ(ObjectsOnPage(), 0u);
  EXPECT_EQ(Press(Letter('z'), {kCtrl, kShift}), 0u);
  EXPECT_EQ(ObjectsOnPage(), 1u);
  // Undone once more so that Ctrl+Y has something to redo. The count runs 1, 0, 1, 0, 1, with
  // Ctrl+Shift+Z and Ctrl+Y both redoing.
  EXPECT_EQ(Press(Letter('z'), {kCtrl}), 0u);
  EXPECT_EQ(ObjectsOnPage(), 0u);
  EXPECT_EQ(Press(Letter('y'), {kCtrl}), 0u);
  EXPECT_EQ(ObjectsOnPage(), 1u);
}

TEST_F(DCViewKeysTest, ScaleResetAndPageKeys) {
  BuildWithPen();
  EXPECT_EQ(Press(kKeyMinus), 0u);
  // One press divides the scale by 1.5, so 1 becomes 2/3.
  EXPECT_NEAR(View().ViewState().scale, 2.0f / 3.0f, 1e-5);

  // The view is first moved away from scale 1 and offset 0, or the reset would have nothing to
  // show.
  ASSERT_EQ(SeeAt(2, -100, -50), 0u);
  EXPECT_EQ(Press(Digit(0), {kCtrl}), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.0f);
  EXPECT_FLOAT_EQ(View().ViewState().offset.x, 0.0f);
  EXPECT_FLOAT_EQ(View().ViewState().offset.y, 0.0f);

  const uint32_t pages = PageCount();
  EXPECT_EQ(Press(Letter('m')), 0u);
  EXPECT_EQ(PageCount(), pages + 1);
}

// ---- Without the shortcut right -----------------------------------------------------------------

TEST_F(DCViewKeysTest, WithoutTheRightOnlyTheViewMoves) {
  BuildWithPen(/*with_right=*/false);
  // The shape is selected and its addition committed, so either Delete or undo would bring the
  // count to 0 if it were let through.
  AddShape(true);
  data_doc_->CommitOperations();

  EXPECT_EQ(Press(Letter('e')), 0u);
  EXPECT_EQ(Press(kKeyDelete), 0u);
  EXPECT_EQ(Press(Letter('z'), {kCtrl}), 0u);
  EXPECT_TRUE(SelectedTools().empty());
  EXPECT_EQ(ObjectsOnPage(), 1u);

  EXPECT_EQ(Press(kKeyEquals, {kShift}), 0u);
  // Zooming still works: 1 × 1.5 = 1.5, and the minus key then divides by 1.5 back to 1.
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.5f);
  EXPECT_EQ(Press(kKeyMinus), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.0f);
  ASSERT_EQ(SeeAt(2, -100, -50), 0u);
  EXPECT_EQ(Press(Digit(0), {kCtrl}), 0u);
  EXPECT_FLOAT_EQ(View().ViewState().scale, 1.0f);
}

TEST_F(DCViewKeysTest, WithoutALocalUserNoToolChanges) {
  Build();
  RecordingWBTool& pen = RecordingToolOfType(kPenType);
  ASSERT_EQ(View().SetCurrentTool(&pen), 0u);
  // Build alone gives the view no local user, and that counts as having no shortcut right.
  EXPECT_FALSE(View().CanUseShortcuts());
  EXPECT_EQ(Press(Letter('t')), 0u);
  EXPECT_TRUE(SelectedTools().empty());
}

// ---- The modifier state after every key ---------------------------------------------------------

TEST_F(DCViewKeysTest, EveryKeyEndsWithTheControlAndShiftStateForTheTool) {
  RecordingWBTool& pen = BuildWithPen();
  struct Case {
    const char* what;
    uint32_t key;
    std::initializer_list<AnnoKeyModifier> held;
    uint32_t is_up;
    // The codes expected in the last two messages: 0x100 when the modifier is held, 0x101 when it
    // is not.
    uint32_t control_message, shift_message;
  };
  const Case cases[] = {
      {"an unmapped key with Shift", Letter('j'), {kShift}, 0, 0x101, 0x100},
      {"a mapped key with Control", Letter('q'), {kCtrl}, 0, 0x100, 0x101},
      {"a release", Letter('j'), {}, 1, 0x101, 0x101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pen.input.messages.clear();
    KeyEvent(c.key, c.held, c.is_up, false);
    // Must stop the test here: with fewer than two messages, size() - 2 would wrap around and
    // index far outside the vector.
    ASSERT_GE(pen.input.messages.size(), 2u);
    // Read from the end, because a key may send the tool other messages first. Control comes
    // before Shift.
    const AnnoToolMessage& control = pen.input.messages[pen.input.messages.size() - 2];
    const AnnoToolMessage& shift = pen.input.messages.back();
    EXPECT_EQ(control.message, c.control_message);
    EXPECT_EQ(control.wParam, 0x11u);
    EXPECT_EQ(shift.message, c.shift_message);
    EXPECT_EQ(shift.wParam, 0x10u);
  }
}

// ---- The view commands' gate --------------------------------------------------------------------

TEST_F(DCViewKeysTest, WhileTheToolEditsTextEveryViewCommandAnswersOneAndDoesNothing) {
  RecordingWBTool& pen = BuildWithPen();
  AddShape(true);
  pen.SetStateForTest(kAnnoToolEditingText);
  Forget();
  for (uint32_t command = 0; command <= 56; ++command) {
    SCOPED_TRACE(command);
    bool handled = false;
    // 1 is the gate's own answer. Outside text editing, a command that is not the view's gets 0,
    // as the next test shows.
    EXPECT_EQ(View().OnViewCommand(command, handled), 1u);
    EXPECT_FALSE(handled);
    EXPECT_EQ(View().OnViewCommandUp(command, handled), 1u);
    EXPECT_FALSE(handled);
  }
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(ObjectsOnPage(), 1u);
  EXPECT_EQ(View().ViewState().scale, 1.0f);
}

TEST_F(DCViewKeysTest, CommandsThatAreNoneOfTheViewsAreNotHandled) {
  BuildWithPen();
  for (uint32_t command : {1u, 6u, 7u, 23u, 30u, 47u}) {
    SCOPED_TRACE(command);
    bool handled = false;
    // Answer 0 with handled still false leaves the command to others, unlike the gate's 1.
    EXPECT_EQ(View().OnViewCommand(command, handled), 0u);
    EXPECT_FALSE(handled);
  }
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
}  // namespace dc_view_test
