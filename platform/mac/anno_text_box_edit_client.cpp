// The in-canvas text box's input client: keys and committed text into the box's key calls, and
// the input method's questions answered from the box.
#include "platform/mac/anno_text_box_edit_client.h"

#include <new>

#include "anno/text/anno_text_box_impl.h"
#include "anno/text/anno_text_box_units.h"
#include "engine/anno_log.h"
#include "port/ui/text_view.h"

namespace {

constexpr uint32_t kPressed = 1;
constexpr uint32_t kReleased = 0;

// The code points of UTF-16 units in order; an unpaired surrogate stays a unit of its own (the
// box types it as U+FFFD).
std::vector<uint32_t> CodePointsOf(std::u16string_view units) {
  std::vector<uint32_t> points;
  // An upper bound: a surrogate pair takes two units but gives one point.
  points.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t unit = units[i];
    // The bound is checked before the next unit is read, so a high surrogate at the very end falls
    // through to the else branch.
    if (AnnoIsHighSurrogate(unit) && i + 1 < units.size() && AnnoIsLowSurrogate(units[i + 1])) {
      // Each half carries ten bits. For D83D DE00 the high half gives 0x3D << 10 = 0xF400 and the
      // low half 0x200; with 0x10000 added, the point is 0x1F600.
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (uint32_t{units[i + 1]} - 0xDC00));
      // Steps over the low half, which would otherwise be pushed again as a point of its own.
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

}  // namespace

std::shared_ptr<TextBoxEditClient> TextBoxEditClient::Create(const port::gfx::Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "TextBoxEditClient::Create")) return nullptr;
  // The constructor is private, so std::make_shared cannot reach it; the nothrow form gives null
  // on a failed allocation, which the next line tests.
  std::shared_ptr<TextBoxEditClient> client(new (std::nothrow) TextBoxEditClient(frame));
  if (!client) ANNO_LOG_ERROR("[TextBoxEditClient::Create] out of memory");
  return client;
}

// The pointer is plain and belongs to the main thread; the atomic flag mirrors it so that
// hasTextBox() can be read elsewhere. Both must change together, so set the box only through here.
void TextBoxEditClient::SetTextBox(CAnnoTextBoxImpl* text_box) {
  text_box_ = text_box;
  has_text_box_.store(text_box != nullptr);
}

// ---- Responding ---------------------------------------------------------------------------------

void TextBoxEditClient::key_down(const port::ui::Event& event) {
  if (!control_pressed_) {
    input_context_.handle_event(event);
    return;
  }
  if (event.type != port::ui::EventType::kKeyDown || text_box_ == nullptr) return;
  const std::u16string units = port::ui::utf16_from_utf8(event.characters);
  // A key that types nothing gives an empty string, on which front() would be undefined.
  if (!units.empty()) text_box_->OnKeyChar(units.front());
}

// True means the command was recognised, not that the text changed: without a box the action
// methods do nothing and the answer is still true. Commands not listed return false.
bool TextBoxEditClient::try_to_perform(port::ui::TextCommand command) {
  using port::ui::TextCommand;
  switch (command) {
    case TextCommand::kDeleteBackward: deleteBackward(); return true;
    case TextCommand::kInsertNewline: insertNewline(); return true;
    case TextCommand::kDeleteForward: deleteForward(); return true;
    case TextCommand::kMoveLeft: moveLeft(); return true;
    case TextCommand::kMoveUp: moveUp(); return true;
    case TextCommand::kMoveRight: moveRight(); return true;
    case TextCommand::kMoveDown: moveDown(); return true;
    case TextCommand::kMoveLeftAndModifySelection: moveLeftAndModifySelection(); return true;
    case TextCommand::kMoveUpAndModifySelection: moveUpAndModifySelection(); return true;
    case TextCommand::kMoveRightAndModifySelection: moveRightAndModifySelection(); return true;
    case TextCommand::kMoveDownAndModifySelection: moveDownAndModifySelection(); return true;
    default: return false;
  }
}

// ---- The text input client ---------------------------------------------------------------------

void TextBoxEditClient::insert_text(std::u16string_view text,
                                    port::ui::TextRange replacement_range) {
  // Only the length of the replacement range is looked at. An empty range passes whatever its
  // location, and the text is then typed through the box's key calls without that location.
  if (text_box_ == nullptr || replacement_range.length != 0) return;
  for (const uint32_t point : CodePointsOf(text)) text_box_->OnKeyChar(point);
}

void TextBoxEditClient::set_marked_text(std::u16string_view /*text*/,
                                        port::ui::TextRange /*selected_range*/,
                                        port::ui::TextRange /*replacement_range*/) {}

void TextBoxEditClient::unmark_text() {
  input_context_.discard_marked_text();
}

port::ui::TextRange TextBoxEditClient::selected_range() const {
  if (text_box_ == nullptr) return {0, 0};
  uint32_t start = 0;
  int32_t length = 0;
  text_box_->GetSelection(start, length);
  // The box counts a selection of less than one character as none (a word search leaves -1).
  if (length >= 1) return {start, static_cast<size_t>(length)};
  // No selection is reported as an empty range at the caret, so the location is still meaningful.
  return {text_box_->GetCaret(), 0};
}

std::vector<std::string> TextBoxEditClient::valid_attributes_for_marked_text() const {
  return {port::ui::kMarkedClauseSegmentAttributeName, port::ui::kGlyphInfoAttributeName};
}

std::optional<std::u16string> TextBoxEditClient::attributed_substring_for_proposed_range(
    port::ui::TextRange range, port::ui::TextRange* /*actual_range*/) {
  if (text_box_ == nullptr) return std::nullopt;
  const std::wstring plain = text_box_->GetPlainText();
  // Text past the cap counts as absent. With 1500 characters, length is 1000, and a range at 990
  // of length 20 is refused, not shortened, because only 10 remain. An empty range at exactly 1000
  // passes and gives an empty string.
  const size_t length = std::min(plain.size(), kMaxQueriedChars);
  // Compared without adding, so that no range from the input method can wrap past the end.
  if (range.location > length || range.length > length - range.location) return std::nullopt;
  std::u16string substring;
  substring.reserve(range.length);
  for (size_t i = range.location; i < range.end(); ++i) {
    substring.push_back(static_cast<char16_t>(plain[i]));
  }
  return substring;
}

size_t TextBoxEditClient::character_index_for_point(port::gfx::Point point) {
  if (text_box_ == nullptr) return 0;
  return text_box_->HitTest(AnnoTextBoxPoint(AnnoClampedInt32(point.x), AnnoClampedInt32(point.y)));
}

port::gfx::Rect TextBoxEditClient::first_rect_for_character_range(
    port::ui::TextRange range, port::ui::TextRange* /*actual_range*/) {
  if (text_box_ == nullptr) return {};
  const std::vector<tagAnnoRectF>& rects = text_box_->GetCharRects();
  // The index used below is location + length, so it must be less than the number of rectangles.
  // The first test keeps the subtraction from wrapping. With 5 rectangles and location 3, length 1
  // reads index 4, while length 2 gives the zero rectangle.
  if (range.location >= rects.size() || range.length >= rects.size() - range.location) return {};
  const tagAnnoRectF& r = rects[range.location + range.length];
  // The edges become an origin and a size; right and bottom are widened first so that the
  // subtraction is done in double.
  return {r.left, r.top, double{r.right} - r.left, double{r.bottom} - r.top};
}

// ---- Action methods ----------------------------------------------------------------------------

void TextBoxEditClient::deleteBackward() {
  // Backspace and line feed go in as typed characters through OnKeyChar, unlike Delete and the
  // arrows, which go in as key presses through OnKeyDown.
  if (text_box_ != nullptr) text_box_->OnKeyChar(kKeyBackspace);
}

void TextBoxEditClient::insertNewline() {
  if (text_box_ != nullptr) text_box_->OnKeyChar(kKeyLineFeed);
}

void TextBoxEditClient::deleteForward() { PressKey(kKeyDelete); }
void TextBoxEditClient::moveLeft() { PressKey(kKeyLeft); }
void TextBoxEditClient::moveUp() { PressKey(kKeyUp); }
void TextBoxEditClient::moveRight() { PressKey(kKeyRight); }
void TextBoxEditClient::moveDown() { PressKey(kKeyDown); }
void TextBoxEditClient::moveLeftAndModifySelection() { PressArrowWithShift(kKeyLeft); }
void TextBoxEditClient::moveUpAndModifySelection() { PressArrowWithShift(kKeyUp); }
void TextBoxEditClient::moveRightAndModifySelection() { PressArrowWithShift(kKeyRight); }
void TextBoxEditClient::moveDownAndModifySelection() { PressArrowWithShift(kKeyDown); }

// Sends the press alone; no release follows for Delete or a plain arrow.
void TextBoxEditClient::PressKey(uint32_t key) {
  if (text_box_ != nullptr) text_box_->OnKeyDown(key, kPressed);
}

void TextBoxEditClient::PressArrowWithShift(uint32_t arrow) {
  if (text_box_ == nullptr) return;
  // The order matters: Shift has to be down before the arrow arrives for the two to form one
  // combination. The release at the end closes the Shift press, so that a later plain arrow does
  // not follow one left open. The arrow gets no release, as in PressKey.
  text_box_->OnKeyDown(kKeyShift, kPressed);
  text_box_->OnKeyDown(arrow, kPressed);
  text_box_->OnKeyDown(kKeyShift, kReleased);
}
