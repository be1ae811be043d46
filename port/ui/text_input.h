// Text input of the window server: ranges of UTF-16 units, the editing commands that key bindings
// run, the protocol a view speaks to take typed and input-method text (TextInputClient), and the
// input context that turns a view's key events into insertions and commands for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/gfx/geometry.h"
#include "port/ui/event.h"

namespace port::ui {

// The platform's "no such index" (NSNotFound, the largest signed 64-bit value).
inline constexpr size_t kNotFound = static_cast<size_t>(INT64_MAX);

// A run of UTF-16 units: where it starts and how many it holds.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The range input methods pass when they replace nothing in particular (the marked text, or else
// the selection).
inline constexpr TextRange kNoTextRange{kNotFound, 0};

// The editing commands the key bindings and the context menu run: the selectors of the
// platform's standard key bindings.
enum class TextCommand {
  kMoveLeft,
  kMoveRight,
  kMoveUp,
  kMoveDown,
  kMoveLeftAndModifySelection,
  kMoveRightAndModifySelection,
  kMoveUpAndModifySelection,
  kMoveDownAndModifySelection,
  kDeleteBackward,
  kDeleteForward,
  kInsertNewline,
  kInsertTab,
  kSelectAll,
  kCut,
  kCopy,
  kPaste,
  kDelete,           // the selection, without touching the pasteboard
  kCancelOperation,  // Esc: nothing of the view's own; a subclass or the responder above decides
};

// The command the platform's standard key bindings run for a key event (arrows, with Shift the
// selection-extending ones; Delete, forward delete, Return, Tab, Esc); none for keys that type
// their characters. Modifiers other than Shift do not change the answer.
std::optional<TextCommand> standard_key_binding(const Event& event);

// The text a key event types, as UTF-16 units: its characters without control characters (tab
// and line breaks kept) and without the platform's function-key characters (U+F700..U+F8FF).
std::u16string typed_text_of(const Event& event);

// The attribute names an input method may use on marked text.
inline constexpr char kMarkedClauseSegmentAttributeName[] = "NSMarkedClauseSegment";
inline constexpr char kGlyphInfoAttributeName[] = "NSGlyphInfo";

// What a view that takes text input answers, as the platform's text input client protocol. Texts
// are UTF-16 units; ranges are in the client's own units.
class TextInputClient {
 public:
  // Committed text, replacing `replacement_range` (kNoTextRange: the marked text, or else the
  // selection).
  virtual void insert_text(std::u16string_view text, TextRange replacement_range) = 0;
  // The composition in progress, with `selected_range` selected inside it.
  virtual void set_marked_text(std::u16string_view text, TextRange selected_range,
                               TextRange replacement_range) = 0;
  // Ends the composition, keeping what it shows.
  virtual void unmark_text() = 0;
  virtual bool has_marked_text() const = 0;
  // kNoTextRange without marked text.
  virtual TextRange marked_range() const = 0;
  virtual TextRange selected_range() const = 0;
  virtual std::vector<std::string> valid_attributes_for_marked_text() const = 0;
  // The text of `range`, without attributes; none when the range is not in the text.
  // `actual_range` (may be null) receives the range the answer covers, when the client says.
  virtual std::optional<std::u16string> attributed_substring_for_proposed_range(
      TextRange range, TextRange* actual_range) = 0;
  // The index of the character at a point.
  virtual size_t character_index_for_point(gfx::Point point) = 0;
  // Where the characters of `range` start, for the input method's candidate window.
  virtual gfx::Rect first_rect_for_character_range(TextRange range, TextRange* actual_range) = 0;
  // Runs an editing command the key bindings chose.
  virtual void do_command_by_selector(TextCommand command) = 0;

 protected:
  TextInputClient() = default;
  TextInputClient(const TextInputClient&) = default;
  TextInputClient& operator=(const TextInputClient&) = default;
  ~TextInputClient() = default;
};

// The input context of one client (the platform's NSTextInputContext). Key events reach it from
// the client's key_down; the input method's compositions and commits reach it from the window
// server (port/ui/input_injection.h), for the key window's first responder.
//
// This server's input method is driven from outside: key events go through the key bindings
// only, never into a composition.
class TextInputContext {
 public:
  // The client outlives the context (it usually holds it).
  explicit TextInputContext(TextInputClient& client) : client_(client) {}
  TextInputContext(const TextInputContext&) = delete;
  TextInputContext& operator=(const TextInputContext&) = delete;

  TextInputClient& client() const { return client_; }

  // A key-down event: a key with a standard binding runs its command (do_command_by_selector),
  // unless Command, Option or Control is held; else the text it types is inserted (insert_text,
  // kNoTextRange), unless Command or Control is held. True when the event was taken; other
  // events, and keys that run or type nothing, are not.
  bool handle_event(const Event& event);

  // The input method's side. A composition step shows `text` as marked text (an empty text ends
  // the composition); a commit ends the composition and inserts the text.
  void show_composition(std::u16string_view text, TextRange selected_in_text);
  void commit_composition(std::u16string_view text);
  // The input method drops the composition it holds, without telling the client.
  void discard_marked_text() { composing_ = false; }
  // Whether the input method holds a composition.
  bool is_composing() const { return composing_; }

 private:
  TextInputClient& client_;
  bool composing_ = false;
};

}  // namespace port::ui
