// The editable text view: the UTF-16 buffer with its selection and marked text, the editing
// commands and their key bindings, pasteboard transfer, the cached layout the caret, hit tests
// and drawing read, and the content scale.
#include "port/ui/text_view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "port/tkb/logger.h"
#include "port/ui/pasteboard.h"
#include "port/ui/window.h"

namespace port::ui {
namespace {

constexpr char kLoggerName[] = "PORT";
// One UTF-16 unit long, so putting it in place of a lone surrogate leaves the length of a text
// unchanged.
constexpr char16_t kReplacement = 0xFFFD;
constexpr double kDefaultFontSize = 12;
// What the platform shows selected text and marked text with.
constexpr gfx::Color kSelectionColor{0.70, 0.84, 1.0, 1.0};
// In content units: draw_rect fills the caret after scaling, so at a scale of 2 it covers 2 units
// of the view.
constexpr double kCaretWidth = 1;

void warn(const char* caller, const char* text) {
  tkb::logf(kLoggerName, tkb::log_level::warning, "[%s] %s", caller, text);
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Units that end a line. index_on_line trims them off a line's end, and caret_rect treats a text
// ending in one as having an empty line below.
bool is_line_separator(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == 0x2029;
}

}  // namespace

// Keeps well-formed surrogate pairs and turns each lone half into U+FFFD. Every input unit gives
// exactly one output unit, so ranges into the input still fit the result; set_marked_text counts
// on this when it works out where the marked text starts.
std::u16string sanitized_utf16(std::u16string_view units) {
  std::u16string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      out.push_back(unit);
      // The increment consumes the low half here, so the loop does not meet it again and take it
      // for a lone surrogate.
      out.push_back(units[++i]);
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      out.push_back(kReplacement);
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// Decodes UTF-8 without ever failing: malformed input becomes U+FFFD and decoding goes on. The
// bytes E2 82 AC run as lead E2 (count 2, code 2), then 0x82, then 0x20AC, which is one unit for
// three bytes.
std::u16string utf16_from_utf8(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, since no sequence gives more units than it has bytes: four bytes make
  // two units, shorter ones make one.
  out.reserve(utf8.size());
  size_t i = 0;
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(utf8[at]); };
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    size_t count = 0;
    char32_t code = 0;
    // The smallest value that needs this sequence length. A smaller result is an overlong form and
    // is refused below: E0 80 80 decodes to 0, which is under 0x800.
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      // A stray continuation byte, or a lead that no valid sequence starts with (C0, C1, F5 and
      // above).
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Counts the lead too, so when the loop breaks it holds the number of bytes that did belong
    // together. In E2 82 41 it stops at 2; those two bytes become one U+FFFD and 41 is then read
    // as a letter of its own.
    size_t taken = 1;
    bool ok = true;
    for (; taken <= count; ++taken) {
      if (i + taken >= utf8.size() || (byte(i + taken) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      code = (code << 6) | (byte(i + taken) & 0x3F);
    }
    // ok is tested first because code is only complete when every continuation byte was there.
    // Values past U+10FFFF and encoded surrogates are refused along with overlong forms.
    if (!ok || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(kReplacement);
      // A bad value drops only its lead byte; a cut sequence drops what it had.
      i += ok ? 1 : taken;
      continue;
    }
    // Beyond 16 bits the value splits into a pair. U+1F600 less 0x10000 is 0xF600; its upper ten
    // bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += count + 1;
  }
  return out;
}

// ---- Construction and attributes ----------------------------------------------------------------

std::shared_ptr<TextView> TextView::create(const gfx::Rect& frame) {
  // Returns null for a refused frame or when the view cannot be allocated, so callers have to
  // check the result.
  if (!is_acceptable_frame(frame, "TextView::create")) return nullptr;
  std::shared_ptr<TextView> view(new (std::nothrow) TextView(frame));
  if (!view) warn("TextView::create", "out of memory");
  return view;
}

TextView::TextView(const gfx::Rect& frame)
    : View(frame),
      attributes_{*text::Font::create(text::kSystemFontFamily, kDefaultFontSize),
                  {0, 0, 0, 1},
                  text::ParagraphStyle::default_style(),
                  text::kUnderlineStyleNone,
                  text::kUnderlineStyleNone} {
  // With a flipped view y grows downwards from the top, which the hit test, caret_rect and the
  // kFlipped drawing of the layout all rely on.
  set_flipped(true);
  set_needs_display_everywhere();
}

TextView::~TextView() = default;

// Replaces the whole text without consulting editable_ or the delegate, unlike replace_characters.
// Any composition is dropped and the caret goes to the end, because old ranges may not fit the new
// text.
void TextView::set_string(std::u16string_view text) {
  text_ = sanitized_utf16(text);
  marked_.reset();
  selection_ = {text_.size(), 0};
  anchor_ = text_.size();
  invalidate_layout();
}

void TextView::set_font(const text::Font& font) {
  attributes_.font = font;
  invalidate_layout();
}

void TextView::set_text_color(const gfx::Color& color) {
  if (!color.is_finite()) {
    warn("TextView::set_text_color", "refused a colour that is not finite");
    return;
  }
  attributes_.foreground_color = color;
  changed_display();
}

void TextView::set_alignment(text::TextAlignment alignment) {
  attributes_.paragraph_style.alignment = alignment;
  invalidate_layout();
}

// ---- Geometry ------------------------------------------------------------------------------------

bool TextView::scale_unit_square_to_size(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0 ||
      !std::isfinite(scale_x_ * width) || !std::isfinite(scale_y_ * height)) {
    warn("TextView::scale_unit_square_to_size", "refused a scale that is not finite and above 0");
    return false;
  }
  scale_x_ *= width;
  scale_y_ *= height;
  invalidate_layout();
  return true;
}

// The view's size in content units, the units of the inset, the padding and the layout: a frame
// 200 wide at a horizontal scale of 2 leaves 100.
gfx::Rect TextView::content_bounds() const {
  return {0, 0, frame().width / scale_x_, frame().height / scale_y_};
}

bool TextView::set_text_container_inset(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
    warn("TextView::set_text_container_inset", "refused an inset that is not finite and >= 0");
    return false;
  }
  inset_width_ = width;
  inset_height_ = height;
  invalidate_layout();
  return true;
}

bool TextView::set_line_fragment_padding(double padding) {
  if (!std::isfinite(padding) || padding < 0) {
    warn("TextView::set_line_fragment_padding", "refused a padding that is not finite and >= 0");
    return false;
  }
  line_fragment_padding_ = padding;
  invalidate_layout();
  return true;
}

// The inset counts on both sides, and an inset wider than the view gives 0 rather than a negative
// width.
double TextView::text_container_width() const {
  return std::max(0.0, content_bounds().width - 2 * inset_width_);
}

// To be called after a change to the text or to an attribute that affects its layout. Nothing is
// laid out here; the next layout_manager call does that. Clearing layout_failed_ gives a text that
// could not be laid out another try.
void TextView::invalidate_layout() {
  layout_.reset();
  layout_failed_ = false;
  changed_display();
}

void TextView::changed_display() { set_needs_display_everywhere(); }

// Lays the text out on demand and keeps the result. The pointer is null on failure, and otherwise
// holds only until the next invalidate_layout or change of width, so it must not be kept across an
// edit.
const text::LayoutManager* TextView::layout_manager() {
  // Comparing widths catches a resized frame without any call to invalidate_layout. A content
  // width of 200 with an inset of 10 and a padding of 5 lays out at 200 - 20 - 10 = 170.
  const double width = std::max(0.0, text_container_width() - 2 * line_fragment_padding_);
  if (layout_ && width == layout_width_) return &*layout_;
  // A failure is remembered for this text and width, so each draw or hit test does not repeat the
  // work and the warning.
  if (layout_failed_ && width == layout_width_) return nullptr;
  layout_.reset();
  layout_width_ = width;
  std::optional<text::AttributedString> string = text::AttributedString::create(text_, attributes_);
  if (string) layout_ = text::LayoutManager::create(*string, width);
  layout_failed_ = !layout_.has_value();
  if (layout_failed_) warn("TextView::layout_manager", "the text could not be laid out");
  return layout_ ? &*layout_ : nullptr;
}

// The answer is in text container coordinates: the padding is added to x, but the inset is not. It
// is all zeros when there is no layout.
gfx::Rect TextView::used_rect() {
  const text::LayoutManager* layout = layout_manager();
  if (layout == nullptr) return {};
  gfx::Rect used = layout->used_rect();
  if (used.is_null()) used = {0, 0, 0, 0};
  // The line an empty text (or a caret after a final line break) stands on counts, as the
  // platform's extra line fragment does.
  used.height = std::max(used.height, text_.empty() ? layout->default_line_height() : 0.0);
  used.x += line_fragment_padding_;
  return used;
}

namespace {

// The line holding index: the one it lies in, or the last for the end of the text.
const text::LineFragment* line_for_index(const text::LayoutManager& layout, size_t index) {
  const std::vector<text::LineFragment>& lines = layout.line_fragments();
  if (lines.empty()) return nullptr;
  for (const text::LineFragment& line : lines) {
    if (index >= line.location && index < line.location + line.length) return &line;
  }
  return &lines.back();
}

// The index on `line` nearest x (container coordinates less padding), a line break excluded.
size_t index_on_line(const text::LayoutManager& layout, const std::u16string& text,
                     const text::LineFragment& line, double x) {
  size_t end = line.location + line.length;
  while (end > line.location && end <= text.size() && is_line_separator(text[end - 1])) --end;
  // The left half of a character gives the index before it, the right half the index after. With
  // characters 10 wide, x = 14 gives 1 and x = 16 gives 2. Past the last character the result is
  // the line's end, before its break, so the caret stays on that line.
  for (size_t i = line.location; i < end; ++i) {
    const gfx::Rect rect = layout.bounding_rect_for_character(i);
    if (x < rect.x + rect.width / 2) return i;
  }
  return end;
}

}  // namespace

// Takes a point in content units, as content_point_for_event makes them; the inset and padding
// come off to reach the layout's coordinates. Without a layout or lines the answer is the end of
// the text.
size_t TextView::character_index_for_point(gfx::Point content_point) {
  const text::LayoutManager* layout = layout_manager();
  if (layout == nullptr || layout->line_fragments().empty()) return text_.size();
  const double x = content_point.x - inset_width_ - line_fragment_padding_;
  const double y = content_point.y - inset_height_;
  const std::vector<text::LineFragment>& lines = layout->line_fragments();
  // Starts at the last line so that a point below all of them still hits one. A point above the
  // first line passes the first test and hits that line.
  const text::LineFragment* hit = &lines.back();
  for (const text::LineFragment& line : lines) {
    if (y < line.rect.y + line.rect.height) {
      hit = &line;
      break;
    }
  }
  size_t index = index_on_line(*layout, text_, *hit, x);
  // A click below a text that ends in a line break lands on the empty last line.
  if (hit == &lines.back() && !text_.empty() && is_line_separator(text_.back()) &&
      y >= hit->rect.y + hit->rect.height) {
    index = text_.size();
  }
  return std::min(index, text_.size());
}

// The caret in content units with inset and padding included, so callers draw it as it is. An
// index past the end is taken as the end, and without a layout the height is 0.
gfx::Rect TextView::caret_rect(size_t index) {
  index = std::min(index, text_.size());
  const text::LayoutManager* layout = layout_manager();
  const double left = inset_width_ + line_fragment_padding_;
  if (layout == nullptr) return {left, inset_height_, kCaretWidth, 0};
  const double height = layout->default_line_height();
  // Where a line wraps without a break, the index belongs to the lower line, because a line's
  // range excludes its end; the caret shows at the start of that line.
  const text::LineFragment* line = line_for_index(*layout, index);
  double x = 0;
  double y = 0;
  if (index > 0 && index == text_.size() && is_line_separator(text_.back())) {
    // After a final line break: the start of the empty line below.
    const gfx::Rect last = layout->bounding_rect_for_character(index - 1);
    y = last.y + last.height;
  } else if (line != nullptr) {
    y = line->rect.y;
    // Before an ordinary character the caret takes its left edge. At a line break or the end of
    // the text it takes the right edge of the character before, and on a line with nothing before
    // the index it takes the start of the line's used rectangle.
    if (index < text_.size() && index < line->location + line->length &&
        !is_line_separator(text_[index])) {
      x = layout->bounding_rect_for_character(index).x;
    } else if (index > line->location) {
      const gfx::Rect previous = layout->bounding_rect_for_character(index - 1);
      x = previous.x + previous.width;
    } else {
      x = line->used_rect.x;
    }
  }
  return {left + x, inset_height_ + y, kCaretWidth, height};
}

// ---- Selection and editing -------------------------------------------------------------------

namespace {

// An index moved off the second unit of a surrogate pair.
size_t on_character_start(const std::u16string& text, size_t index) {
  // In a text of one letter, a surrogate pair and another letter (units 0, 1-2 and 3), index 2
  // becomes 1 and the others stay. Indexes past the end are cut to the size.
  index = std::min(index, text.size());
  if (index > 0 && index < text.size() && is_low_surrogate(text[index]) &&
      is_high_surrogate(text[index - 1])) {
    return index - 1;
  }
  return index;
}

// Steps back one unit and then off the middle of a pair: from 3 in that text it reaches 2, then 1.
// It covers surrogate pairs only, not combining marks.
size_t previous_character(const std::u16string& text, size_t index) {
  if (index == 0) return 0;
  return on_character_start(text, index - 1);
}

size_t next_character(const std::u16string& text, size_t index) {
  if (index >= text.size()) return text.size();
  if (is_high_surrogate(text[index]) && index + 1 < text.size() &&
      is_low_surrogate(text[index + 1])) {
    return index + 2;
  }
  return index + 1;
}

}  // namespace

// Both ends move back to a character start, so a range over only the first half of a pair becomes
// empty. The anchor goes to the start, so a later Shift-arrow moves the end.
void TextView::set_selected_range(TextRange range) {
  const size_t start = on_character_start(text_, range.location);
  const size_t end = on_character_start(text_, std::max(start, std::min(range.end(), text_.size())));
  selection_ = {start, end - start};
  anchor_ = start;
  changed_display();
}

// Asks the delegate once per editing session, at the first change; become_first_responder and
// resign_first_responder start the count anew. A refusal leaves editing_ false, so the next change
// asks again.
bool TextView::begin_editing_if_needed() {
  if (editing_) return true;
  if (delegate_ != nullptr && !delegate_->text_should_begin_editing(*this)) return false;
  // Set before the delegate is told, so an edit it makes from that callback does not start a
  // second session.
  editing_ = true;
  if (delegate_ != nullptr) delegate_->text_did_begin_editing(*this);
  return true;
}

// The one way in for edits by commands, typing and compositions. The checks run before anything is
// written, so a false answer leaves the text, selection and marked text as they were. Afterwards
// the caret stands behind the replacement and no text is marked.
bool TextView::replace_characters(TextRange range, std::u16string_view replacement) {
  if (!editable_) return false;
  const size_t start = on_character_start(text_, range.location);
  const size_t end = on_character_start(text_, std::max(start, std::min(range.end(), text_.size())));
  const TextRange cut{start, end - start};
  const std::u16string clean = sanitized_utf16(replacement);
  // The units being cut do not count towards the limit, so replacing ten units with ten others is
  // accepted in a text of exactly the greatest length. A change refused here does not start an
  // editing session.
  if (clean.size() > text::AttributedString::kMaxLength - (text_.size() - cut.length)) {
    warn("TextView::replace_characters", "refused a change that makes the text too long");
    return false;
  }
  if (!begin_editing_if_needed()) return false;
  if (delegate_ != nullptr && !delegate_->should_change_text(*this, cut, clean)) return false;
  text_.replace(cut.location, cut.length, clean);
  marked_.reset();
  selection_ = {cut.location + clean.size(), 0};
  anchor_ = selection_.location;
  invalidate_layout();
  // Comes last so that the delegate sees the new text and selection with the old layout already
  // dropped.
  if (delegate_ != nullptr) delegate_->text_did_change(*this);
  return true;
}

bool TextView::insert_text(std::u16string_view text) {
  // A composition is replaced before the selection is considered, so committing text does not
  // leave its provisional form behind. The range goes by value, so resetting marked_ during the
  // change does not disturb it.
  return replace_characters(marked_ ? *marked_ : selection_, text);
}

// Each step replaces the previous composition whole. With the caret at 2, marking two units with
// {1, 1} selected leaves the caret at 4 after the replacement; start is then 4 - 2 = 2, the marked
// range {2, 2} and the selection {3, 1}.
bool TextView::set_marked_text(std::u16string_view text, TextRange selected_in_text) {
  if (text.empty()) {
    if (!marked_) return true;
    const bool changed = replace_characters(*marked_, u"");
    // Runs even when the change was refused: the characters then stay, but as ordinary text.
    marked_.reset();
    return changed;
  }
  const TextRange target = marked_ ? *marked_ : selection_;
  if (!replace_characters(target, text)) return false;
  // replace_characters cut the range to whole characters; the marked text starts where it did.
  const size_t start = selection_.location - sanitized_utf16(text).size();
  const size_t length = selection_.location - start;
  // Has to follow replace_characters, which clears marked_ and moves the selection.
  marked_ = TextRange{start, length};
  // The given range counts from the start of the composition, and both ends are cut to its length.
  const size_t sel_start = std::min(selected_in_text.location, length);
  const size_t sel_end = std::min(selected_in_text.end(), length);
  selection_ = {start + sel_start, std::max(sel_start, sel_end) - sel_start};
  anchor_ = selection_.location;
  return true;
}

void TextView::unmark_text() {
  if (!marked_) return;
  marked_.reset();
  changed_display();
}

bool TextView::copy_selection() const {
  if (selection_.length == 0) return false;
  // Converted before the pasteboard is touched, so a failed conversion leaves its contents alone.
  const std::optional<std::string> utf8 =
      text::utf8_from_utf16(std::u16string_view(text_).substr(selection_.location,
                                                               selection_.length));
  if (!utf8) return false;
  Pasteboard& pasteboard = Pasteboard::general();
  pasteboard.declare_types({kStringPboardType}, nullptr);
  return pasteboard.set_string(*utf8, kStringPboardType);
}

// Finds the index one line up (-1) or down (1) nearest the caret's x. Above the first line it
// gives 0 and below the last the end of the text. The x is read from the caret on each call, so no
// column is remembered across a shorter line.
size_t TextView::vertical_neighbour(size_t index, int direction) {
  const text::LayoutManager* layout = layout_manager();
  if (layout == nullptr) return index;
  const std::vector<text::LineFragment>& lines = layout->line_fragments();
  const gfx::Rect caret = caret_rect(index);
  const double x = caret.x - inset_width_ - line_fragment_padding_;
  // The line the caret stands on, by its top.
  size_t current = lines.size();
  for (size_t n = 0; n < lines.size(); ++n) {
    // The caret's y had the inset added and has it taken off again, which may not give back the
    // exact value; hence a tolerance instead of equality.
    if (std::abs(lines[n].rect.y - (caret.y - inset_height_)) < 0.5) current = n;
  }
  if (current == lines.size()) {
    // On the empty line after a final break: up goes to the last laid-out line.
    if (direction < 0 && !lines.empty()) return index_on_line(*layout, text_, lines.back(), x);
    return direction < 0 ? 0 : text_.size();
  }
  if (direction < 0) {
    return current == 0 ? 0 : index_on_line(*layout, text_, lines[current - 1], x);
  }
  if (current + 1 >= lines.size()) {
    return text_.size();
  }
  return index_on_line(*layout, text_, lines[current + 1], x);
}

bool TextView::move_caret(TextCommand command) {
  const bool extend = command == TextCommand::kMoveLeftAndModifySelection ||
                      command == TextCommand::kMoveRightAndModifySelection ||
                      command == TextCommand::kMoveUpAndModifySelection ||
                      command == TextCommand::kMoveDownAndModifySelection;
  // The moving end: the one away from the anchor.
  const size_t moving = selection_.location == anchor_ ? selection_.end() : selection_.location;
  size_t target = moving;
  switch (command) {
    case TextCommand::kMoveLeft:
      // A plain arrow with text selected only collapses the selection to that side: left from {2,
      // 3} goes to 2, not 1.
      target = selection_.length > 0 ? selection_.location : previous_character(text_, moving);
      break;
    case TextCommand::kMoveRight:
      target = selection_.length > 0 ? selection_.end() : next_character(text_, moving);
      break;
    case TextCommand::kMoveLeftAndModifySelection: target = previous_character(text_, moving); break;
    case TextCommand::kMoveRightAndModifySelection: target = next_character(text_, moving); break;
    case TextCommand::kMoveUp:
    case TextCommand::kMoveUpAndModifySelection: target = vertical_neighbour(moving, -1); break;
    case TextCommand::kMoveDown:
    case TextCommand::kMoveDownAndModifySelection: target = vertical_neighbour(moving, 1); break;
    default: return false;
  }
  target = on_character_start(text_, target);
  // The anchor stays put while the target may cross it. With the anchor at 5 and {4, 1} selected,
  // moving right gives {5, 0} and then {5, 1}.
  if (extend) {
    const size_t anchor = anchor_;
    selection_ = {std::min(anchor, target), std::max(anchor, target) - std::min(anchor, target)};
    anchor_ = anchor;
  } else {
    selection_ = {target, 0};
    anchor_ = target;
  }
  changed_display();
  return true;
}

// The result tells whether the command took effect; false covers a view that does not allow it, a
// delegate's refusal and having nothing to act on.
bool TextView::perform(TextCommand command) {
  switch (command) {
    case TextCommand::kMoveLeft:
    case TextCommand::kMoveRight:
    case TextCommand::kMoveUp:
    case TextCommand::kMoveDown:
    case TextCommand::kMoveLeftAndModifySelection:
    case TextCommand::kMoveRightAndModifySelection:
    case TextCommand::kMoveUpAndModifySelection:
    case TextCommand::kMoveDownAndModifySelection:
      return selectable_ && move_caret(command);
    case TextCommand::kDeleteBackward:
      if (selection_.length > 0) return replace_characters(selection_, u"");
      if (selection_.location == 0) return false;
      // Removes a whole surrogate pair at once: with the caret at 2 behind a pair, the range is
      // {0, 2}.
      return replace_characters(
          {previous_character(text_, selection_.location),
           selection_.location - previous_character(text_, selection_.location)},
          u"");
    case TextCommand::kDeleteForward:
      if (selection_.length > 0) return replace_characters(selection_, u"");
      if (selection_.location >= text_.size()) return false;
      return replace_characters(
          {selection_.location, next_character(text_, selection_.location) - selection_.location},
          u"");
    case TextCommand::kInsertNewline: return insert_text(u"\n");
    case TextCommand::kInsertTab: return insert_text(u"\t");
    case TextCommand::kSelectAll:
      if (!selectable_) return false;
      selection_ = {0, text_.size()};
      anchor_ = 0;
      changed_display();
      return true;
    case TextCommand::kCopy: return copy_selection();
    case TextCommand::kCut:
      // editable_ is tested before copying, so a view that cannot be edited leaves the pasteboard
      // as it was, and the text is deleted only once the copy has succeeded.
      if (!editable_ || selection_.length == 0 || !copy_selection()) return false;
      return replace_characters(selection_, u"");
    case TextCommand::kPaste: {
      const std::optional<std::string> pasted =
          Pasteboard::general().string_for_type(kStringPboardType);
      if (!pasted || pasted->empty()) return false;
      return insert_text(utf16_from_utf8(*pasted));
    }
    case TextCommand::kDelete:
      if (selection_.length == 0) return false;
      return replace_characters(selection_, u"");
    case TextCommand::kCancelOperation: return false;
  }
  return false;
}

std::optional<TextCommand> TextView::command_for_key(const Event& event) {
  const bool command = (event.modifier_flags & kEventModifierFlagCommand) != 0;
  if (command) {
    // The Edit menu's key equivalents, by the character typed without modifiers.
    std::string key = event.characters;
    // Shift or Caps Lock may deliver a capital; adding 32 makes it lower case, 'C' (67) becoming
    // 'c' (99). The size test keeps key[0] from being read as a letter of a longer or empty
    // string.
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] + 32);
    if (key == "a") return TextCommand::kSelectAll;
    if (key == "c") return TextCommand::kCopy;
    if (key == "x") return TextCommand::kCut;
    if (key == "v") return TextCommand::kPaste;
    // With Command held the standard bindings are not tried, so Command with an arrow runs nothing
    // here and key_down passes it on.
    return std::nullopt;
  }
  return standard_key_binding(event);
}

std::vector<MenuItem> TextView::default_menu() {
  return {{"Cut", TextCommand::kCut},
          {"Copy", TextCommand::kCopy},
          {"Paste", TextCommand::kPaste},
          {"Delete", TextCommand::kDelete},
          {"Select All", TextCommand::kSelectAll}};
}

std::vector<MenuItem> TextView::menu_for_event(const Event& event) {
  std::vector<MenuItem> menu = default_menu();
  if (delegate_ == nullptr) return menu;
  const size_t index = character_index_for_point(content_point_for_event(event));
  // The delegate takes over the menu and returns the one to use, so it can add to, trim or replace
  // the defaults. The index tells it which character was clicked.
  return delegate_->menu(*this, std::move(menu), event, index);
}

// ---- Responding ------------------------------------------------------------------------------

bool TextView::become_first_responder() {
  // Taking focus does not begin editing by itself; the delegate hears of it at the first change,
  // through begin_editing_if_needed.
  editing_ = false;
  changed_display();
  return true;
}

bool TextView::resign_first_responder() {
  // The delegate is asked only if something was edited since focus arrived; its refusal keeps the
  // focus and the session.
  if (editing_ && delegate_ != nullptr && !delegate_->text_should_end_editing(*this)) return false;
  editing_ = false;
  changed_display();
  return true;
}

// From the window to the view, then to content units by dividing by the scale: x = 50 in a view
// scaled by 2 is 25.
gfx::Point TextView::content_point_for_event(const Event& event) const {
  const gfx::Point in_view = convert_point_from_view(event.location_in_window, nullptr);
  return {in_view.x / scale_x_, in_view.y / scale_y_};
}

void TextView::mouse_down(const Event& event) {
  if (!selectable_) {
    View::mouse_down(event);
    return;
  }
  const size_t index = character_index_for_point(content_point_for_event(event));
  if ((event.modifier_flags & kEventModifierFlagShift) != 0) {
    // Shift keeps the anchor and selects from it to the click. With the anchor at 2, a click at 7
    // selects {2, 5} and one at 1 selects {1, 1}.
    selection_ = {std::min(anchor_, index), std::max(anchor_, index) - std::min(anchor_, index)};
  } else {
    selection_ = {index, 0};
    anchor_ = index;
  }
  changed_display();
}

void TextView::mouse_dragged(const Event& event) {
  if (!selectable_) {
    View::mouse_dragged(event);
    return;
  }
  const size_t index = character_index_for_point(content_point_for_event(event));
  // Measured from the anchor that mouse_down left, so dragging back past the starting point turns
  // the selection round.
  selection_ = {std::min(anchor_, index), std::max(anchor_, index) - std::min(anchor_, index)};
  changed_display();
}

void TextView::mouse_up(const Event& /*event*/) {}

void TextView::right_mouse_down(const Event& event) { shown_menu_ = menu_for_event(event); }

void TextView::key_down(const Event& event) {
  // Commands go before typed text because typed_text_of keeps line breaks: Return is meant to
  // insert the one newline of kInsertNewline, not the character its event carries.
  if (const std::optional<TextCommand> command = command_for_key(event)) {
    perform(*command);
    return;
  }
  if ((event.modifier_flags & (kEventModifierFlagCommand | kEventModifierFlagControl)) != 0 ||
      !editable_) {
    View::key_down(event);
    return;
  }
  const std::u16string typed = typed_text_of(event);
  if (typed.empty()) return;
  insert_text(typed);
}

// ---- Drawing ---------------------------------------------------------------------------------

void TextView::draw_rect(const gfx::Rect& dirty) {
  gfx::BitmapContext* context = focus_context();
  if (context == nullptr) return;
  context->save_gstate();
  // Filled before scaling, since dirty is in the view's own units; everything after scale_ctm is
  // in content units.
  if (draws_background_ && background_color_.alpha > 0 && background_color_.is_finite()) {
    context->set_fill_color(background_color_);
    context->fill_rect(dirty);
  }
  context->scale_ctm(scale_x_, scale_y_);
  if (const text::LayoutManager* layout = layout_manager()) {
    const gfx::Point origin{inset_width_ + line_fragment_padding_, inset_height_};
    // Drawn before the text so that the glyphs stay on top of the highlight.
    if (selection_.length > 0) {
      context->set_fill_color(kSelectionColor);
      for (size_t i = selection_.location; i < selection_.end(); ++i) {
        gfx::Rect rect = layout->bounding_rect_for_character(i);
        if (rect.is_empty()) continue;
        context->fill_rect({origin.x + rect.x, origin.y + rect.y, rect.width, rect.height});
      }
    }
    layout->draw(*context, origin, text::CoordinateSpace::kFlipped);
    if (marked_ && marked_->length > 0) {
      // The composition is underlined, as the platform marks it.
      context->set_fill_color(attributes_.foreground_color);
      for (size_t i = marked_->location; i < marked_->end() && i < text_.size(); ++i) {
        const gfx::Rect rect = layout->bounding_rect_for_character(i);
        context->fill_rect({origin.x + rect.x, origin.y + rect.y + rect.height - 1, rect.width, 1});
      }
    }
  }
  const bool focused = window() != nullptr && window()->first_responder() == this;
  // A caret shows only where typing would go: in the focused, editable view with nothing selected.
  // caret_rect already includes the inset and padding, so origin is not added.
  if (focused && editable_ && selection_.length == 0) {
    context->set_fill_color(attributes_.foreground_color);
    context->fill_rect(caret_rect(selection_.location));
  }
  // Undoes the scale and fill colour for whatever draws next. The only early return comes before
  // save_gstate, so the two stay paired.
  context->restore_gstate();
}

}  // namespace port::ui
