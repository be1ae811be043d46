// The whiteboard view's keyboard: shortcuts to view commands (which depend on the held modifiers,
// the selection and the clipboard), the view commands themselves behind the local user's shortcut
// right, and the end of a held command.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <utility>

#include "engine/anno_load_time_tables.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_objs.h"
#include "whiteboard/view/dc_view.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
// What Escape answers with nothing selected when its command did not answer: the host then acts
// on the key itself.
constexpr uint32_t kEscapeKeyResult = 124008;

// ---- Key shortcuts ------------------------------------------------------------------------------


// What a shortcut may ask for besides the selection: modifiers held, a press that is not a
// repeat, a clipboard holding objects. The Command modifier plays no part.
enum KeyCondition : uint8_t {
  kAlways = 0,
  kControl = 1,
  kOption = 2,
  kShift = 4,
  kFreshPress = 8,
  kClipboardFull = 16,
};

// One way a key gives a view command: every condition of `needs` holds and at least
// `min_selected` objects are selected. A key's choices are tried in order; the first that fits
// gives the command.
struct KeyChoice {
  uint8_t needs;
  uint8_t min_selected;
  uint32_t command;
};

struct KeyShortcut {
  uint32_t key;
  std::array<KeyChoice, 3> choices;
  uint8_t choice_count;
};

constexpr KeyShortcut kKeyShortcuts[] = {
    {kAnnoKeyTab, {{{kShift, 0, 31}, {kAlways, 0, 30}}}, 2},
    {kAnnoKeyEscape, {{{kAlways, 1, 14}, {kAlways, 0, 1}}}, 2},
    {kAnnoKeyDelete, {{{kAlways, 0, 15}}}, 1},
    {kAnnoKeyLeft, {{{kAlways, 0, 32}}}, 1},
    {kAnnoKeyRight, {{{kAlways, 0, 33}}}, 1},
    {kAnnoKeyUp, {{{kOption, 0, 40}, {kAlways, 0, 34}}}, 2},
    {kAnnoKeyDown, {{{kOption, 0, 39}, {kAlways, 0, 35}}}, 2},
    {kAnnoKeyBackslash, {{{kControl, 0, 55}, {kAlways, 0, 54}}}, 2},
    {kAnnoKeySlash, {{{kControl, 0, 53}}}, 1},
    {kAnnoKeyMinus, {{{kShift, 0, 4}, {kAlways, 0, 27}}}, 2},
    {kAnnoKeyEqual, {{{kShift, 0, 26}}}, 1},
    {kAnnoKeyKeypadPlus, {{{kAlways, 0, 26}}}, 1},
    {kAnnoKeyPeriod, {{{kOption, 0, 12}, {kShift, 0, 11}}}, 2},
    {kAnnoKeyComma, {{{kOption, 0, 12}, {kShift, 0, 11}}}, 2},
    {kAnnoKeySpace, {{{kFreshPress, 0, 28}}}, 1},
    {AnnoDigitKey(0), {{{kControl, 0, 22}}}, 1},
    {AnnoDigitKey(1), {{{kControl, 0, 24}}}, 1},
    {AnnoDigitKey(2), {{{kControl, 0, 25}}}, 1},
    {AnnoLetterKey('a'), {{{kControl, 0, 13}}}, 1},
    {AnnoLetterKey('b'), {{{kAlways, 2, 48}, {kControl, 0, 41}}}, 2},
    {AnnoLetterKey('c'), {{{kControl, 1, 17}, {kAlways, 2, 45}, {kAlways, 0, 6}}}, 3},
    {AnnoLetterKey('d'), {{{kControl, 0, 19}}}, 1},
    {AnnoLetterKey('e'), {{{kAlways, 0, 5}}}, 1},
    {AnnoLetterKey('f'), {{{kControl, 0, 56}}}, 1},
    {AnnoLetterKey('g'), {{{kShift, 0, 52}, {kAlways, 0, 51}}}, 2},
    {AnnoLetterKey('h'), {{{kAlways, 2, 49}, {kAlways, 0, 28}}}, 2},
    {AnnoLetterKey('i'), {{{kControl, 0, 42}}}, 1},
    {AnnoLetterKey('l'), {{{kAlways, 2, 44}, {kAlways, 0, 9}}}, 2},
    {AnnoLetterKey('m'), {{{kAlways, 0, 38}}}, 1},
    {AnnoLetterKey('n'), {{{kAlways, 0, 3}}}, 1},
    {AnnoLetterKey('p'), {{{kAlways, 0, 10}}}, 1},
    {AnnoLetterKey('r'), {{{kAlways, 2, 46}, {kAlways, 0, 8}}}, 2},
    {AnnoLetterKey('s'), {{{kAlways, 0, 7}}}, 1},
    {AnnoLetterKey('t'), {{{kAlways, 2, 47}, {kAlways, 0, 2}}}, 2},
    {AnnoLetterKey('u'), {{{kControl, 0, 43}}}, 1},
    {AnnoLetterKey('v'), {{{kControl | kClipboardFull, 0, 18}, {kAlways, 2, 50}, {kAlways, 0, 0}}}, 3},
    {AnnoLetterKey('x'), {{{kControl, 0, 16}}}, 1},
    {AnnoLetterKey('y'), {{{kControl, 0, 21}}}, 1},
    {AnnoLetterKey('z'), {{{kControl | kShift, 0, 21}, {kControl, 0, 20}, {kAlways, 0, 23}}}, 3},
};

std::optional<uint32_t> ViewCommandForKey(uint32_t key, uint8_t conditions, uint32_t selected) {
  const auto shortcut = std::find_if(std::begin(kKeyShortcuts), std::end(kKeyShortcuts),
                                     [key](const KeyShortcut& row) { return row.key == key; });
  if (shortcut == std::end(kKeyShortcuts)) return std::nullopt;
  for (uint8_t i = 0; i < shortcut->choice_count; ++i) {
    const KeyChoice& choice = shortcut->choices[i];
    if ((conditions & choice.needs) == choice.needs && selected >= choice.min_selected) {
      return choice.command;
    }
  }
  return std::nullopt;
}

uint8_t KeyConditions(const AnnoKeyEvent& event, bool clipboard_full) {
  uint8_t held = 0;
  if (event.Has(kAnnoKeyModifierControl)) held |= kControl;
  if (event.Has(kAnnoKeyModifierOption)) held |= kOption;
  if (event.Has(kAnnoKeyModifierShift)) held |= kShift;
  if (!event.repeat) held |= kFreshPress;
  if (clipboard_full) held |= kClipboardFull;
  return held;
}

// ---- View commands ------------------------------------------------------------------------------

// Commands 22 to 29, 39 and 40 move the view only; a user without the shortcut right keeps them.
bool IsViewOwnCommand(uint32_t command) {
  return (command >= 22 && command <= 29) || command == 39 || command == 40;
}

// The commands that only select a tool, and the tool each selects.
struct ToolChoiceCommand {
  uint32_t command;
  uint32_t tool_type;
};
constexpr ToolChoiceCommand kToolChoiceCommands[] = {
    {0, 9},  {2, 5},  {3, 40}, {4, 11}, {5, 18},  {8, 14},
    {9, 12}, {10, 1}, {11, 12}, {12, 20}, {28, CDCView::kPanToolType},
};

std::optional<uint32_t> ToolChosenBy(uint32_t command) {
  const auto found =
      std::find_if(std::begin(kToolChoiceCommands), std::end(kToolChoiceCommands),
                   [command](const ToolChoiceCommand& row) { return row.command == command; });
  if (found == std::end(kToolChoiceCommands)) return std::nullopt;
  return found->tool_type;
}

// The commands carried out as controller events (undo, redo, reset view, scale steps, add page).
struct ControllerCommand {
  uint32_t command;
  uint32_t controller_event;
};
constexpr ControllerCommand kControllerCommands[] = {
    {20, 5}, {21, 6}, {22, 12}, {26, 10}, {27, 11}, {38, 7},
};

std::optional<uint32_t> ControllerEventFor(uint32_t command) {
  const auto found =
      std::find_if(std::begin(kControllerCommands), std::end(kControllerCommands),
                   [command](const ControllerCommand& row) { return row.command == command; });
  if (found == std::end(kControllerCommands)) return std::nullopt;
  return found->controller_event;
}

constexpr uint32_t kCommandEscapeNothingSelected = 1;
constexpr uint32_t kCommandSelectAll = 13;
constexpr uint32_t kCommandClearSelection = 14;
constexpr uint32_t kCommandDelete = 15;
constexpr uint32_t kCommandCut = 16;
constexpr uint32_t kCommandCopy = 17;
constexpr uint32_t kCommandPaste = 18;
constexpr uint32_t kCommandDuplicate = 19;
constexpr uint32_t kCommandPan = 28;

constexpr uint32_t kPickerToolType = 9;

// Bit 1 of the local user's fourth privilege value: the user may change tools and edit by key.
constexpr size_t kShortcutPrivilege = 3;
constexpr uint32_t kShortcutPrivilegeBit = 1u << 1;

// The cut's selection goes, each of its objects with what it holds.
uint32_t RemoveEachObject(CDCDoc& document, const std::shared_ptr<CDCObjs>& selection) {
  uint32_t result = kOk;
  for (const auto& member : selection->Members()) {
    if (member) result |= document.RemoveObjTree(member);
  }
  return result;
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------------

bool CDCView::CanUseShortcuts() {
  const std::shared_ptr<CDCUser>& local = controller_.LocalUser();
  return local != nullptr && (local->privileges[kShortcutPrivilege] & kShortcutPrivilegeBit) != 0;
}

uint32_t CDCView::OnKeyEvent(const AnnoKeyEvent& event, bool& handled, bool& /*post_key_up*/) {
  WB_ASSERT_WHITEBOARD_THREAD();
  uint32_t result = kOk;
  if (event.is_key_up == 1) {
    // Of the releases only Space's ends something: the pan tool held while it was down.
    if (event.key == kAnnoKeySpace) result = OnViewCommandUp(kCommandPan, handled);
  } else if (event.is_key_up == 0) {
    result = OnShortcutKey(event, handled);
  }
  // The tool follows Control and Shift whatever the key did, each told with a flag of its own.
  constexpr std::pair<AnnoKeyModifier, uint64_t> kFollowedModifiers[] = {
      {kAnnoKeyModifierControl, kAnnoVirtualKeyControl},
      {kAnnoKeyModifierShift, kAnnoVirtualKeyShift}};
  for (const auto& [modifier, virtual_key] : kFollowedModifiers) {
    bool modifier_handled = false;
    OnInputEvent({event.Has(modifier) ? kAnnoInputKeyDown : kAnnoInputKeyUp, virtual_key, 0},
                 modifier_handled);
  }
  return result;
}

// ---- The input helper's own ----

uint32_t CDCView::OnShortcutKey(const AnnoKeyEvent& event, bool& handled) {
  const uint32_t selected = SelectedCount();
  const std::optional<uint32_t> command =
      ViewCommandForKey(event.key, KeyConditions(event, HasClipboardObjects()), selected);
  if (!command.has_value()) return kOk;
  const uint32_t result = OnViewCommand(*command, handled);
  // With nothing selected Escape is the host's to act on when the view did not answer it.
  if (*command == kCommandEscapeNothingSelected && result == kOk) return kEscapeKeyResult;
  return result;
}

uint32_t CDCView::OnKeyCommand(uint32_t command, bool& handled) {
  return OnViewCommand(command, handled);
}

// ---- View commands ------------------------------------------------------------------------------

uint32_t CDCView::OnViewCommand(uint32_t command, bool& handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!IsViewOwnCommand(command) && !CanUseShortcuts()) return kOk;
  if (current_tool_ == nullptr || current_tool_->DrawingState() == kAnnoToolEditingText) {
    return kFailed;
  }
  if (const std::optional<uint32_t> tool_type = ToolChosenBy(command)) {
    handled = true;
    return SelectTool(*tool_type);
  }
  if (const std::optional<uint32_t> controller_event = ControllerEventFor(command)) {
    if (OnWBControllerEvent(*controller_event, AnnoWBControllerEvent{0, 0}) == kOk) handled = true;
    return kOk;
  }
  return RunEditCommand(command, handled);
}

uint32_t CDCView::RunEditCommand(uint32_t command, bool& handled) {
  switch (command) {
    case kCommandSelectAll: {
      handled = true;
      uint32_t result = kOk;
      if (current_tool_->ToolType() != kPickerToolType) result |= SelectTool(kPickerToolType);
      // The switch may have found no picker; whatever is current selects.
      if (current_tool_ != nullptr) result |= current_tool_->SelectAll();
      return result;
    }
    case kCommandClearSelection:
      handled = true;
      return current_tool_->ClearSelection();
    case kCommandDelete:
    case kCommandCut:
    case kCommandCopy:
    case kCommandPaste:
    case kCommandDuplicate:
      if (document_ == nullptr) return kFailed;
      handled = true;
      return RunClipboardCommand(command);
    default:
      return kOk;
  }
}

uint32_t CDCView::RunClipboardCommand(uint32_t command) {
  switch (command) {
    case kCommandDelete:
      return document_->DeleteSelection();
    case kCommandCut:
      return CutSelection();
    case kCommandCopy:
      return document_->CopySelection();
    case kCommandPaste:
      return document_->Paste(true);
    case kCommandDuplicate:
      return document_->DuplicateSelection();
    default:
      return kOk;
  }
}

uint32_t CDCView::CutSelection() {
  if (document_->GetActivePage() == nullptr) return kFailed;
  const std::shared_ptr<CDCObjs> selection = document_->GetSelection(false, false);
  if (!selection || selection->Count() == 0) return kFailed;
  uint32_t result = document_->CopySelection();
  result |= RemoveEachObject(*document_, selection);
  result |= CommitDocument();
  // The tool drops the selection that went.
  return result | OnDocEvent(kDCDocEventSelect, DCDocEventData{});
}

uint32_t CDCView::OnViewCommandUp(uint32_t command, bool& handled) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!IsViewOwnCommand(command) && !CanUseShortcuts()) return kOk;
  if (current_tool_ == nullptr || current_tool_->DrawingState() == kAnnoToolEditingText) {
    return kFailed;
  }
  if (command != kCommandPan) return kOk;
  // Selecting the picker makes the pan tool the saved one: the tool before the pan is read first.
  const uint32_t before_pan = saved_tool_type_;
  handled = true;
  return SelectTool(kPickerToolType) | SelectTool(before_pan);
}
