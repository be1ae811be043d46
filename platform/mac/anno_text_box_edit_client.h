// TextBoxEditClient: the view that takes keystrokes and committed input-method text for an
// in-canvas text box as first responder, turns them into the box's own key calls with its
// Windows key codes, and answers the input method's questions about the text from the box.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/ui/event.h"
#include "port/ui/text_input.h"
#include "port/ui/view.h"

class CAnnoTextBoxImpl;

// Main thread only, like every view; hasTextBox() alone may be read anywhere.
//
// The composition of an input method is not shown while it is in progress: set_marked_text keeps
// it out of the box, and only committed text reaches it. The input method's points and
// rectangles pass between it and the box as they are, in the box's coordinates.
class TextBoxEditClient final : public port::ui::View, public port::ui::TextInputClient {
 public:
  // The box's key codes.
  static constexpr uint32_t kKeyBackspace = 8;
  static constexpr uint32_t kKeyLineFeed = 10;
  static constexpr uint32_t kKeyShift = 16;
  static constexpr uint32_t kKeyLeft = 37;
  static constexpr uint32_t kKeyUp = 38;
  static constexpr uint32_t kKeyRight = 39;
  static constexpr uint32_t kKeyDown = 40;
  static constexpr uint32_t kKeyDelete = 46;
  // The most characters of the box's text the input method is shown.
  static constexpr size_t kMaxQueriedChars = 1000;

  // Without a text box. Null (logged) for a frame the window server refuses.
  static std::shared_ptr<TextBoxEditClient> Create(const port::gfx::Rect& frame);

  // The box being edited (not owned: whoever sets it clears it before the box goes), or null.
  void SetTextBox(CAnnoTextBoxImpl* text_box);
  CAnnoTextBoxImpl* textBox() const { return text_box_; }
  bool hasTextBox() const { return has_text_box_.load(); }
  // Whether the Control key is held, as whoever follows the modifier keys says.
  void SetControlPressed(bool pressed) { control_pressed_ = pressed; }
  bool controlPressed() const { return control_pressed_; }

  // ---- Responding -----------------------------------------------------------------------------
  bool accepts_first_responder() const override { return true; }
  bool become_first_responder() override { return true; }
  bool resign_first_responder() override { return true; }
  // With Control held, the first unit the key types goes straight to the box's OnKeyChar (a
  // shortcut); otherwise the key goes to the input context.
  void key_down(const port::ui::Event& event) override;
  port::ui::TextInputContext* input_context() override { return &input_context_; }
  // The action methods below, by command.
  bool try_to_perform(port::ui::TextCommand command) override;

  // ---- The text input client ------------------------------------------------------------------
  // Committed text, one OnKeyChar per character (code point); dropped without a box and when it
  // would replace a range that is not empty.
  void insert_text(std::u16string_view text, port::ui::TextRange replacement_range) override;
  // The composition stays out of the box.
  void set_marked_text(std::u16string_view text, port::ui::TextRange selected_range,
                       port::ui::TextRange replacement_range) override;
  void unmark_text() override;
  // Marked text stays with the input context until committed: the box never holds any.
  bool has_marked_text() const override { return false; }
  port::ui::TextRange marked_range() const override { return port::ui::kNoTextRange; }
  // The box's selection, or its caret when nothing is selected; (0, 0) without a box.
  port::ui::TextRange selected_range() const override;
  std::vector<std::string> valid_attributes_for_marked_text() const override;
  // Part of the box's plain text (at most kMaxQueriedChars of it); none without a box or for a
  // range that does not lie in it. The actual range is not written.
  std::optional<std::u16string> attributed_substring_for_proposed_range(
      port::ui::TextRange range, port::ui::TextRange* actual_range) override;
  // The box's hit test at the point; 0 without a box.
  size_t character_index_for_point(port::gfx::Point point) override;
  // The rectangle of the box's character at location + length; the zero rectangle past the
  // characters. The actual range is not written.
  port::gfx::Rect first_rect_for_character_range(port::ui::TextRange range,
                                                 port::ui::TextRange* actual_range) override;
  // Up the responder chain, to the action methods below.
  void do_command_by_selector(port::ui::TextCommand command) override {
    View::do_command_by_selector(command);
  }

  // ---- Action methods (each does nothing without a box) ---------------------------------------
  void deleteBackward();
  void insertNewline();
  void deleteForward();
  void moveLeft();
  void moveUp();
  void moveRight();
  void moveDown();
  // A Shift press wrapped around the arrow.
  void moveLeftAndModifySelection();
  void moveUpAndModifySelection();
  void moveRightAndModifySelection();
  void moveDownAndModifySelection();

 private:
  explicit TextBoxEditClient(const port::gfx::Rect& frame) : View(frame) {}
  void PressKey(uint32_t key);
  void PressArrowWithShift(uint32_t arrow);

  CAnnoTextBoxImpl* text_box_ = nullptr;  // not owned
  std::atomic<bool> has_text_box_{false};
  bool control_pressed_ = false;
  port::ui::TextInputContext input_context_{*this};
};
