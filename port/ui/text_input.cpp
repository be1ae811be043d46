// The standard key bindings, the text a key types, and the input context that hands a client's
// key events and the input method's compositions to it.
#include "port/ui/text_input.h"

#include <algorithm>

#include "port/ui/key_codes.h"
#include "port/ui/text_view.h"

namespace port::ui {
namespace {

// Characters a key types that are no text: controls (but tab and line breaks), and the range of
// the platform's function keys.
bool is_typed_text(char16_t unit) {
  if (unit == u'\t' || unit == u'\n' || unit == u'\r') return true;
  if (unit < 0x20 || unit == 0x7F) return false;
  return unit < 0xF700 || unit > 0xF8FF;
}

}  // namespace

std::optional<TextCommand> standard_key_binding(const Event& event) {
  const bool shift = (event.modifier_flags & kEventModifierFlagShift) != 0;
  switch (event.key_code) {
    case kVirtualKeyLeftArrow:
      return shift ? TextCommand::kMoveLeftAndModifySelection : TextCommand::kMoveLeft;
    case kVirtualKeyRightArrow:
      return shift ? TextCommand::kMoveRightAndModifySelection : TextCommand::kMoveRight;
    case kVirtualKeyUpArrow:
      return shift ? TextCommand::kMoveUpAndModifySelection : TextCommand::kMoveUp;
    case kVirtualKeyDownArrow:
      return shift ? TextCommand::kMoveDownAndModifySelection : TextCommand::kMoveDown;
    case kVirtualKeyDelete: return TextCommand::kDeleteBackward;
    case kVirtualKeyForwardDelete: return TextCommand::kDeleteForward;
    case kVirtualKeyReturn: return TextCommand::kInsertNewline;
    case kVirtualKeyTab: return TextCommand::kInsertTab;
    case kVirtualKeyEscape: return TextCommand::kCancelOperation;
    default: return std::nullopt;
  }
}

std::u16string typed_text_of(const Event& event) {
  std::u16string typed = utf16_from_utf8(event.characters);
  std::erase_if(typed, [](char16_t unit) { return !is_typed_text(unit); });
  return typed;
}

bool TextInputContext::handle_event(const Event& event) {
  if (event.type != EventType::kKeyDown) return false;
  // The platform binds these keys with Command, Option or Control to commands of their own
  // (to the line's start, by words...), which this server does not run.
  const bool other_binding = (event.modifier_flags & (kEventModifierFlagCommand |
                                                      kEventModifierFlagOption |
                                                      kEventModifierFlagControl)) != 0;
  if (const std::optional<TextCommand> command = standard_key_binding(event)) {
    if (other_binding) return false;
    client_.do_command_by_selector(*command);
    return true;
  }
  if ((event.modifier_flags & (kEventModifierFlagCommand | kEventModifierFlagControl)) != 0) {
    return false;
  }
  const std::u16string typed = typed_text_of(event);
  if (typed.empty()) return false;
  client_.insert_text(typed, kNoTextRange);
  return true;
}

void TextInputContext::show_composition(std::u16string_view text, TextRange selected_in_text) {
  composing_ = !text.empty();
  client_.set_marked_text(sanitized_utf16(text), selected_in_text, kNoTextRange);
}

void TextInputContext::commit_composition(std::u16string_view text) {
  composing_ = false;
  client_.insert_text(sanitized_utf16(text), kNoTextRange);
}

}  // namespace port::ui
