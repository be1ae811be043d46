// The local view as its canvas window's observer: pointer input mapped into the document and
// handed to the current tool, key shortcuts, window notifications that switch tools, and the
// window's moves, resizes and screen changes.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_local_view_impl_p.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_load_time_tables.h"
#include "engine/anno_log.h"

using namespace anno_local_view;

namespace {

// ---- Key shortcuts ------------------------------------------------------------------------------

// Modifiers a shortcut may ask for. The Command modifier plays no part in the shortcuts.
enum HeldModifier : uint8_t {
  // A zero mask passes the test in KeyCommandFor whatever is held, so a kAlways choice has to be
  // the last of its row: a choice after it could not be reached.
  kAlways = 0,
  kControl = 1,
  kOption = 2,
  kShift = 4,
};

// Key commands the view carries out itself; every other one is left to the host.
constexpr uint32_t kKeyCommandUndo = 20;
// Two rows of the table give this command: Y with Control, and Z with Control and Shift.
constexpr uint32_t kKeyCommandRedo = 21;
// The document commands they become.
constexpr uint32_t kDocCommandUndo = 29;
// Document commands are numbered apart from key commands: 30 is redo here, while as a key command
// 30 is what Tab gives without Shift.
constexpr uint32_t kDocCommandRedo = 30;


// One way a key gives a command: while every modifier of `needs` is held (kAlways: whatever is
// held). The choices of a key are tried in order; the first that fits gives the command.
struct KeyChoice {
  // Modifiers held beyond these do not spoil the match: Control and Option with Z still give
  // command 20.
  uint8_t needs;
  uint32_t command;
};

struct KeyShortcut {
  uint32_t key;
  std::array<KeyChoice, 3> choices;
  // Must equal the number of choices filled in. The slots left over are zero, which reads as
  // {kAlways, 0} and would match as command 0 if the search reached them.
  uint8_t choice_count;
};

// One row per key, because the lookup stops at the first row with that key. Within a row the
// stricter choice comes first. For Z, Control and Shift (1 | 4 = 5) give 21, Control alone fails
// the first choice and gives 20, and no modifier gives 23.
constexpr KeyShortcut kKeyShortcuts[] = {
    {kAnnoKeyTab, {{{kShift, 31}, {kAlways, 30}}}, 2},
    {kAnnoKeyEscape, {{{kAlways, 1}}}, 1},
    {kAnnoKeyDelete, {{{kAlways, 15}}}, 1},
    {kAnnoKeyLeft, {{{kAlways, 32}}}, 1},
    {kAnnoKeyRight, {{{kAlways, 33}}}, 1},
    {kAnnoKeyUp, {{{kOption, 40}, {kAlways, 34}}}, 2},
    {kAnnoKeyDown, {{{kOption, 39}, {kAlways, 35}}}, 2},
    {kAnnoKeyBackslash, {{{kControl, 55}, {kAlways, 54}}}, 2},
    {kAnnoKeySlash, {{{kControl, 53}}}, 1},
    {kAnnoKeyMinus, {{{kShift, 4}, {kAlways, 27}}}, 2},
    {kAnnoKeyEqual, {{{kShift, 26}}}, 1},
    {kAnnoKeyPeriod, {{{kOption, 12}, {kShift, 11}}}, 2},
    {kAnnoKeyComma, {{{kOption, 12}, {kShift, 11}}}, 2},
    {kAnnoKeyKeypadPlus, {{{kAlways, 26}}}, 1},
    {AnnoDigitKey(0), {{{kControl, 22}}}, 1},
    {AnnoDigitKey(1), {{{kControl, 24}}}, 1},
    {AnnoDigitKey(2), {{{kControl, 25}}}, 1},
    {AnnoLetterKey('a'), {{{kControl, 13}}}, 1},
    {AnnoLetterKey('b'), {{{kControl, 41}}}, 1},
    {AnnoLetterKey('c'), {{{kAlways, 6}}}, 1},
    {AnnoLetterKey('d'), {{{kControl, 19}}}, 1},
    {AnnoLetterKey('e'), {{{kAlways, 5}}}, 1},
    {AnnoLetterKey('f'), {{{kControl, 56}}}, 1},
    {AnnoLetterKey('g'), {{{kShift, 52}, {kAlways, 51}}}, 2},
    {AnnoLetterKey('h'), {{{kAlways, 28}}}, 1},
    {AnnoLetterKey('i'), {{{kControl, 42}}}, 1},
    {AnnoLetterKey('l'), {{{kAlways, 9}}}, 1},
    {AnnoLetterKey('m'), {{{kAlways, 38}}}, 1},
    {AnnoLetterKey('n'), {{{kAlways, 3}}}, 1},
    {AnnoLetterKey('p'), {{{kAlways, 10}}}, 1},
    {AnnoLetterKey('r'), {{{kAlways, 8}}}, 1},
    {AnnoLetterKey('s'), {{{kAlways, 7}}}, 1},
    {AnnoLetterKey('t'), {{{kAlways, 2}}}, 1},
    {AnnoLetterKey('u'), {{{kControl, 43}}}, 1},
    {AnnoLetterKey('v'), {{{kAlways, 0}}}, 1},
    {AnnoLetterKey('x'), {{{kControl, 16}}}, 1},
    {AnnoLetterKey('y'), {{{kControl, 21}}}, 1},
    {AnnoLetterKey('z'), {{{kControl | kShift, 21}, {kControl, 20}, {kAlways, 23}}}, 3},
};

// Returns nothing both for a key without a row and for a key whose choices all ask for more than
// is held, such as A without Control. Command 0 is a real command (V), so zero could not stand for
// "none".
std::optional<uint32_t> KeyCommandFor(uint32_t key, uint8_t held) {
  const auto shortcut = std::find_if(std::begin(kKeyShortcuts), std::end(kKeyShortcuts),
                                     [key](const KeyShortcut& row) { return row.key == key; });
  if (shortcut == std::end(kKeyShortcuts)) return std::nullopt;
  for (uint8_t i = 0; i < shortcut->choice_count; ++i) {
    const KeyChoice& choice = shortcut->choices[i];
    // Compared with the whole mask rather than with zero: for Shift alone, 4 & 5 is 4, which is
    // not 5, so the Control and Shift choice is passed over.
    if ((held & choice.needs) == choice.needs) return choice.command;
  }
  return std::nullopt;
}

uint8_t HeldModifiers(const AnnoKeyEvent& event) {
  uint8_t held = 0;
  if (event.Has(kAnnoKeyModifierControl)) held |= kControl;
  if (event.Has(kAnnoKeyModifierOption)) held |= kOption;
  if (event.Has(kAnnoKeyModifierShift)) held |= kShift;
  return held;
}

// The modifier keys' state messages the tools follow.

// ---- Pointer input ------------------------------------------------------------------------------

// Messages whose l_param is a point in view coordinates.
bool CarriesViewPoint(uint32_t code) {
  // Both ranges include their ends. A code that fails this test reaches the tool with its l_param
  // untouched, so a new message that carries a point has to be added here to be mapped.
  return (code >= kAnnoInputMouseMove && code <= 0x209) ||
         (code >= kAnnoInputGlobalLeftDown && code <= kAnnoInputGlobalRightUp) ||
         code == kAnnoInputSetCursor;
}

bool IsTouchPointerCode(uint32_t code) {
  return code == kAnnoPointerUpdate || code == kAnnoPointerDown || code == kAnnoPointerUp ||
         code == kAnnoPointerDownAgain;
}

// Window notification codes.
enum WindowNotice : uint32_t {
  kNoticeActivated = 1,
  kNoticeThicknessPenEnded = 2,
  kNoticeSmoothPenEnded = 3,
  kNoticeEraserToggle = 4,
  kNoticeBackToPrevious = 5,
  // Notices and view events are numbered separately: notice 6 is reported as view event 15, and
  // notice 9 as view event 18.
  kNoticeHost15 = 6,
  kNoticeRedraw = 7,
  kNoticePresent = 8,
  kNoticeHost19 = 9,
  kNoticeNothing = 10,
};

}  // namespace

// ---- Pointer input ------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnInputEvent(const AnnoInputEvent& event, bool& handled) {
  // Input without a current tool is no failure, and handled keeps the value the caller gave it.
  if (current_tool == nullptr) return kOk;
  uint32_t result = kOk;
  AnnoToolMessage message{event.code, event.w_param, event.l_param};
  if (CarriesViewPoint(event.code)) {
    // MapViewPoint changes the two coordinates in place, so they are unpacked into locals and
    // packed again into the message copy; the window's event stays as it was.
    int32_t x = AnnoMessagePointX(event.l_param);
    int32_t y = AnnoMessagePointY(event.l_param);
    if (MapViewPoint(x, y)) {
      message.lParam = AnnoPackMessagePoint(x, y);
    } else {
      result |= kFailed;  // no usable view scale: the tool gets the point as it came
    }
  }
  // The tool is called even after a failed mapping, and ORing the results keeps that failure
  // visible whatever the tool returns.
  return result | current_tool->HandleMouseEvent(message, handled);
}

uint32_t CAnnoLocalViewImpl::OnPointerEvent(const void* record, bool& handled) {
  if (current_tool == nullptr) return kOk;
  if (record == nullptr) {
    ANNO_LOG_WARNING("[CAnnoLocalView::OnPointerEvent] no pointer record");
    return kFailed;
  }
  // A copy, because the mapping below rewrites x and y and the caller's record must not change.
  AnnoPointerEvent event = *static_cast<const AnnoPointerEvent*>(record);
  uint32_t result = kOk;
  // The spotlight places itself in view coordinates.
  if (current_tool->ToolType() != kToolSpotlight && IsTouchPointerCode(event.code)) {
    if (!MapViewPoint(event.x, event.y)) result |= kFailed;
  }
  return result | current_tool->HandlePointerEvent(event, handled);
}

// ---- Keys ---------------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnKeyEvent(const AnnoKeyEvent& event, bool& handled,
                                        bool& /*post_key_up*/) {
  const uint8_t held = HeldModifiers(event);
  uint32_t result = kOk;
  // A release repeats no shortcut; only the press of a key gives its command.
  const std::optional<uint32_t> command =
      event.is_key_up == 0 ? KeyCommandFor(event.key, held) : std::nullopt;
  if (command.has_value()) {
    // OnKeyCommand acts only on undo and redo, so Escape's command 1 has no effect there and its
    // press ends in kEscapeKeyResult. A release gives no command and returns kOk.
    result = OnKeyCommand(*command, handled);
    // Escape is the host's to act on.
    if (event.key == kAnnoKeyEscape && result == kOk) result = kEscapeKeyResult;
  }
  // Sent on press and release alike, with or without a shortcut, so the tool hears the modifier
  // state at each key event. The result is dropped: the return value speaks for the command alone.
  SendModifierState((held & kControl) != 0, (held & kShift) != 0);
  return result;
}

// Sends the state, not the change: with Control held and Shift not, the tool gets a key-down for
// Control and then a key-up for Shift, even if it got the same pair before.
uint32_t CAnnoLocalViewImpl::SendModifierState(bool control, bool shift) {
  bool handled = false;
  uint32_t result =
      OnInputEvent({control ? kAnnoInputKeyDown : kAnnoInputKeyUp, kAnnoVirtualKeyControl, 0}, handled);
  // Each message starts out unhandled, and the flag is a local one, so the tool's answer does not
  // mark the user's own key event as handled.
  handled = false;
  result |= OnInputEvent({shift ? kAnnoInputKeyDown : kAnnoInputKeyUp, kAnnoVirtualKeyShift, 0}, handled);
  return result;
}

uint32_t CAnnoLocalViewImpl::OnKeyCommand(uint32_t command, bool& handled) {
  // In whiteboard mode undo and redo are not carried out, and handled stays as it came.
  if (settings_.mode == kModeWhiteboard) return kOk;
  if (command == kKeyCommandUndo) OnCmd(kDocCommandUndo, nullptr, handled);
  if (command == kKeyCommandRedo) OnCmd(kDocCommandRedo, nullptr, handled);
  return kOk;
}

// Takes document command numbers, the ones OnCmd knows, not key commands; the whiteboard check of
// OnKeyCommand does not apply on this path.
uint32_t CAnnoLocalViewImpl::OnToolCommand(uint32_t command, uint32_t /*ignored*/, void* parameter,
                                           bool& handled) {
  return OnCmd(command, parameter, handled);
}

uint32_t CAnnoLocalViewImpl::ForwardViewEvent(uint32_t event, const uint64_t record[2]) {
  if (observer == nullptr) return kFailed;
  // A null record is sent as two zeros. The copy lives only for the call, so the observer must not
  // keep the pointer, and what it writes there does not reach the caller's record.
  tagAnnoViewEvent copy{record != nullptr ? record[0] : 0, record != nullptr ? record[1] : 0};
  return observer->OnViewEvent(event, &copy);
}

uint32_t CAnnoLocalViewImpl::SetToolRecord(const uint32_t record[4]) {
  if (record == nullptr) return kFailed;
  // The length comes from tool_record_, not from the parameter, which is a plain pointer despite
  // its [4]; the caller must supply at least that many values.
  std::copy(record, record + tool_record_.size(), tool_record_.begin());
  return kOk;
}

// ---- Window notifications -----------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::ReportToolSwitch(uint32_t tool_type, bool restore_previous) {
  // Selecting the tool makes the current one previous; some notices must not forget the old one.
  const uint32_t previous = previous_tool_type_;
  const uint32_t result = Report(kEventSelectTool, tool_type, 0);
  // With pens (30) current and the eraser (7) previous, the switch to tool 1 would leave 30 as
  // previous. Putting 7 back lets a later kNoticeBackToPrevious still return to the eraser.
  if (restore_previous) previous_tool_type_ = previous;
  return result;
}

uint32_t CAnnoLocalViewImpl::OnWindowEvent(uint32_t code) {
  // Applies to every notice, including the redraw and present ones, which report nothing
  // themselves.
  if (observer == nullptr) return kFailed;
  switch (code) {
    case kNoticeActivated:
      return Report(kEventWindowActivated, 0, 0);
    case kNoticeThicknessPenEnded:
      // If another tool has been chosen by the time the notice arrives, it is ignored, so it
      // cannot override that choice.
      if (GetToolType() != kToolThicknessPens) return kOk;
      return ReportToolSwitch(kToolSmoothPen, /*restore_previous=*/true);
    case kNoticeSmoothPenEnded:
      if (GetToolType() != kToolSmoothPen) return kOk;
      return ReportToolSwitch(kToolThicknessPens, /*restore_previous=*/true);
    case kNoticeEraserToggle:
      if (current_tool == nullptr) return kOk;
      // Here the previous tool has to change. From tool 1 the first notice selects 7 and 1 becomes
      // previous; the next one finds the eraser current and selects 1 again.
      return ReportToolSwitch(GetToolType() == kToolEraser ? previous_tool_type_ : kToolEraser,
                              /*restore_previous=*/false);
    case kNoticeBackToPrevious:
      return ReportToolSwitch(previous_tool_type_, /*restore_previous=*/false);
    case kNoticeHost15:
      return Report(kEventWindowNotice15, 0, 0);
    case kNoticeRedraw:
      return Refresh();
    case kNoticePresent:
      // Goes to the compositor alone and draws no object again, unlike kNoticeRedraw. Without a
      // compositor there is nothing to present, which counts as success.
      if (compositor_ != nullptr) compositor_->Refresh();
      return kOk;
    case kNoticeHost19:
      return Report(kEventWindowNotice18, 0, 0);
    case kNoticeNothing:
      return kOk;
    default:
      ANNO_LOG_WARNING("[CAnnoLocalView::OnWindowEvent] unknown notification %u", code);
      return kFailed;
  }
}

// ---- Window geometry ----------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnWindowPlacementChanged(bool miniaturized) {
  // The stored frame is left alone while the window is miniaturized, so the next comparison is
  // still with its last normal place.
  if (miniaturized) return kOk;
  if (window == nullptr) return kFailed;
  const tagAnnoRect content = window->GetContentRect();
  // A change of size alone is the resize notification's.
  if (content.left == canvas_frame.rect.left && content.top == canvas_frame.rect.top) return kOk;
  // Stored before the calls below because PlaceMenu reads it. A new size stored here does not hide
  // a resize, since OnWindowResized compares no rectangles.
  canvas_frame.rect = content;
  uint32_t result = EndToolEditing();
  result |= Refresh();
  if (settings_.mode == kModeSecondAnnotation) {
    result |= PlaceMenu();
    result |= Report(kEventCanvasWindow, kCanvasWindowMoved,
                     static_cast<uint64_t>(window->GetWindowNumber()));
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::OnWindowResized(tagAnnoSize /*size*/) {
  if (window == nullptr) return kFailed;
  // The size passed in is not used. The frame must be up to date before PlaceMenu hands it to the
  // menu.
  StoreContentRect();
  uint32_t result = EndToolEditing();
  result |= ResizeLayers();
  if (settings_.mode == kModeSecondAnnotation) {
    result |= PlaceMenu();
    result |= Report(kEventCanvasWindow, kCanvasWindowResized,
                     static_cast<uint64_t>(window->GetWindowNumber()));
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::PlaceMenu() {
  // Having no menu or no window is no failure here, so the callers' ORed results stay as they
  // were.
  if (menu == nullptr || window == nullptr) return kOk;
  // The canvas view the window holds now, which may not be the one the menu was made for.
  const tagAnnoMenuPlacement placement{window->GetCanvasView(), canvas_frame.rect,
                                       canvas_frame.native_window};
  return menu->SetAnnoWindowAsync(placement);
}

uint32_t CAnnoLocalViewImpl::OnWindowWillClose() {
  // Tested before the window and observer, so in the other modes closing succeeds even when either
  // is absent.
  if (settings_.mode != kModeSecondAnnotation) return kOk;
  if (window == nullptr || observer == nullptr) return kFailed;
  return Report(kEventCanvasWindow, kCanvasWindowClosing,
                static_cast<uint64_t>(window->GetWindowNumber()));
}

uint32_t CAnnoLocalViewImpl::OnScreenChanged(const port::ui::Screen* screen) {
  uint32_t result = EndToolEditing();
  // Editing has already been ended at this point, so a missing window fails the call without
  // leaving an edit open.
  if (window == nullptr) return result | kFailed;
  StoreContentRect();
  // Has to be read before UpdateBackingScale, which replaces the value; the ratio below needs
  // both.
  const float before = BackingScale();
  const tagAnnoScreenRecord record{screen, settings_.mode == kModeWhiteboard};
  result |= GetDpiScale().UpdateBackingScale(&record);
  const float after = BackingScale();
  // The compositor takes the relative change: going from scale 1 to 2 passes 2.0, and back again
  // 0.5. An old scale of zero would be a division by zero, so that step is skipped.
  if (compositor_ != nullptr && !CountsAsZero(before)) {
    result |= compositor_->SetScale(after / before);
  }
  // Comes last, when the new scale is in place, and runs even if an earlier step failed.
  return result | ResizeLayers();
}

// ---- Compositing on the window's request --------------------------------------------------------

bool CAnnoLocalViewImpl::CanDrawInGLContext() {
  if (compositor_ == nullptr) return false;
  // CollectDirtyArea needs somewhere to write, but only its yes or no is used: whether there is
  // anything to draw.
  tagAnnoRect area = kAnnoEmptyArea;
  return compositor_->CollectDirtyArea(&area);
}

uint32_t CAnnoLocalViewImpl::OnDrawInGLContext(void* /*gl_context*/) {
  // Unlike kNoticePresent, a drawing request without a compositor is reported as a failure.
  if (compositor_ == nullptr) return kFailed;
  return static_cast<uint32_t>(compositor_->Refresh());
}
