// The editable text view of the window server: plain text in one font, colour and alignment held
// as UTF-16 code units, with a caret and a selection, the platform's editing key bindings, cut,
// copy and paste through the general pasteboard, marked text for input methods, a context menu,
// and a delegate that may veto each change and hears of every one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/geometry.h"
#include "port/gfx/gfx_types.h"
#include "port/text/attributed_string.h"
#include "port/text/font.h"
#include "port/text/layout_manager.h"
#include "port/text/paragraph_style.h"
#include "port/ui/event.h"
#include "port/ui/text_input.h"
#include "port/ui/view.h"

namespace port::ui {

struct MenuItem {
  std::string title;
  TextCommand command = TextCommand::kCut;
};

class TextView;

// What a text view asks and tells, as the platform's text-view delegate. Every method has the
// platform's default.
class TextViewDelegate {
 public:
  // Asked before the first change after the view became first responder; false refuses it.
  virtual bool text_should_begin_editing(TextView& /*view*/) { return true; }
  // Asked when the view is to stop being first responder after a change; false keeps it.
  virtual bool text_should_end_editing(TextView& /*view*/) { return true; }
  virtual void text_did_begin_editing(TextView& /*view*/) {}
  // After each change of the text.
  virtual void text_did_change(TextView& /*view*/) {}
  // Asked before each change: the units of `range` are to become `replacement`. False refuses
  // the change, and the text, selection and marked text stay as they were.
  virtual bool should_change_text(TextView& /*view*/, TextRange /*range*/,
                                  std::u16string_view /*replacement*/) {
    return true;
  }
  // The context menu about to be shown for `event` over character `index`; the answer is shown.
  virtual std::vector<MenuItem> menu(TextView& /*view*/, std::vector<MenuItem> menu,
                                     const Event& /*event*/, size_t /*index*/) {
    return menu;
  }

 protected:
  TextViewDelegate() = default;
  TextViewDelegate(const TextViewDelegate&) = default;
  TextViewDelegate& operator=(const TextViewDelegate&) = default;
  ~TextViewDelegate() = default;
};

// Flipped, like the platform's. The text lies in a text container inset into the view by
// text_container_inset() on each side; its lines are as wide as the view less both insets, and
// each line keeps line_fragment_padding() clear at both ends.
//
// Content coordinates. scale_unit_square_to_size() scales what the view shows: a scale s makes
// each content point s view points, so the content bounds are the frame's size divided by s and
// every measure of the text (insets, padding, layout) is in content points. Events are converted
// to content points before use.
class TextView : public View {
 public:
  // The platform's default padding at each end of a line.
  static constexpr double kDefaultLineFragmentPadding = 5;

  // A view with `frame`, empty, editable and selectable, in the system font of 12 points, black.
  // Null (logged) for a frame the window server refuses.
  static std::shared_ptr<TextView> create(const gfx::Rect& frame);
  ~TextView() override;

  // ---- Text and attributes -------------------------------------------------------------------
  const std::u16string& string() const { return text_; }
  size_t length() const { return text_.size(); }
  // Replaces the whole text without asking the delegate (the platform's setString:). Units that
  // are not valid UTF-16 (an unpaired surrogate) become U+FFFD. The caret goes to the end; the
  // marked text is dropped.
  void set_string(std::u16string_view text);

  const text::Font& font() const { return attributes_.font; }
  void set_font(const text::Font& font);
  const gfx::Color& text_color() const { return attributes_.foreground_color; }
  // Non-finite colours are refused (logged).
  void set_text_color(const gfx::Color& color);
  text::TextAlignment alignment() const { return attributes_.paragraph_style.alignment; }
  void set_alignment(text::TextAlignment alignment);
  const text::ParagraphStyle& default_paragraph_style() const {
    return attributes_.paragraph_style;
  }
  const text::TextAttributes& typing_attributes() const { return attributes_; }

  const gfx::Color& background_color() const { return background_color_; }
  void set_background_color(const gfx::Color& color) { background_color_ = color; }
  bool draws_background() const { return draws_background_; }
  void set_draws_background(bool draws) { draws_background_ = draws; }

  bool is_editable() const { return editable_; }
  void set_editable(bool editable) { editable_ = editable; }
  bool is_selectable() const { return selectable_; }
  void set_selectable(bool selectable) { selectable_ = selectable; }

  TextViewDelegate* delegate() const { return delegate_; }
  // Not owned: whoever sets it clears it before it goes away.
  void set_delegate(TextViewDelegate* delegate) { delegate_ = delegate; }

  // ---- Geometry --------------------------------------------------------------------------------
  // Scales the content by size.width horizontally and size.height vertically (each finite and
  // above 0; others are refused, logged). Scales compose, as on the platform.
  bool scale_unit_square_to_size(double width, double height);
  double content_scale_x() const { return scale_x_; }
  double content_scale_y() const { return scale_y_; }
  // (0, 0, frame width / scale x, frame height / scale y).
  gfx::Rect content_bounds() const;

  // Width and height of the inset, in content points (finite, not negative; others refused).
  bool set_text_container_inset(double width, double height);
  double text_container_inset_width() const { return inset_width_; }
  double text_container_inset_height() const { return inset_height_; }
  // The container's top-left corner in content coordinates (the inset) and its width.
  gfx::Point text_container_origin() const { return {inset_width_, inset_height_}; }
  double text_container_width() const;
  double line_fragment_padding() const { return line_fragment_padding_; }
  bool set_line_fragment_padding(double padding);

  // The rectangle the laid-out lines take, in the container's coordinates (y down from its top);
  // an empty text takes one line of the font. The zero rectangle when the text cannot be laid
  // out.
  gfx::Rect used_rect();
  // The laid-out text, made on demand and kept until the text, attributes, padding or container
  // width change; null when it cannot be laid out (logged).
  const text::LayoutManager* layout_manager();

  // The character index nearest a point in content coordinates (a caret position).
  size_t character_index_for_point(gfx::Point content_point);
  // The caret's rectangle for an index, in content coordinates.
  gfx::Rect caret_rect(size_t index);

  // ---- Selection and editing ------------------------------------------------------------------
  TextRange selected_range() const { return selection_; }
  // Cut to the text; an index inside a surrogate pair moves to the pair's start.
  void set_selected_range(TextRange range);

  // Replaces the marked text, or else the selection, by `text` after the delegate agreed; then
  // the caret follows it and the delegate hears of the change. False when refused.
  bool insert_text(std::u16string_view text);
  // The change itself, for any range (cut to the text): asks the delegate, replaces, tells it.
  bool replace_characters(TextRange range, std::u16string_view text);
  // Runs an editing command; false when it did nothing (refused, or nothing to do).
  virtual bool perform(TextCommand command);

  // Input methods: the composition in progress replaces the marked text (or the selection)
  // and becomes the marked text, with selected_in_text inside it selected; empty text ends the
  // composition. unmark_text keeps the text and ends the composition.
  bool set_marked_text(std::u16string_view text, TextRange selected_in_text);
  void unmark_text();
  bool has_marked_text() const { return marked_.has_value(); }
  std::optional<TextRange> marked_range() const { return marked_; }

  // The key binding of an event: the Edit menu's key equivalents with Command held, else the
  // standard key bindings (standard_key_binding); none for keys that type their characters (or
  // that the view does not bind).
  static std::optional<TextCommand> command_for_key(const Event& event);

  // The context menu for a right click at `event` (delegate's answer included).
  std::vector<MenuItem> menu_for_event(const Event& event);
  // The last menu shown by a right click; empty before.
  const std::vector<MenuItem>& shown_menu() const { return shown_menu_; }
  // The standard items: Cut, Copy, Paste, Delete, Select All.
  static std::vector<MenuItem> default_menu();

  // ---- Drawing and responding -------------------------------------------------------------------
  // Background, selection, marked-text underline, glyphs and caret, in content coordinates.
  // Subclasses that draw a border or handles do so around a call of this.
  void draw_rect(const gfx::Rect& dirty) override;

  bool accepts_first_responder() const override { return selectable_; }
  bool accepts_first_mouse(const Event* /*event*/) const override { return true; }
  bool become_first_responder() override;
  bool resign_first_responder() override;

  void mouse_down(const Event& event) override;
  void mouse_dragged(const Event& event) override;
  void mouse_up(const Event& event) override;
  void right_mouse_down(const Event& event) override;
  void key_down(const Event& event) override;

  // An event's location in content coordinates.
  gfx::Point content_point_for_event(const Event& event) const;

 protected:
  explicit TextView(const gfx::Rect& frame);

 private:
  void invalidate_layout();
  void changed_display();
  bool move_caret(TextCommand command);
  size_t vertical_neighbour(size_t index, int direction);
  bool copy_selection() const;
  bool begin_editing_if_needed();

  std::u16string text_;
  text::TextAttributes attributes_;
  TextRange selection_;
  std::optional<TextRange> marked_;
  size_t anchor_ = 0;  // the fixed end of a selection made by dragging or Shift
  gfx::Color background_color_{1, 1, 1, 1};
  bool draws_background_ = true;
  bool editable_ = true;
  bool selectable_ = true;
  bool editing_ = false;  // a change was made since the view became first responder
  TextViewDelegate* delegate_ = nullptr;  // not owned
  double scale_x_ = 1;
  double scale_y_ = 1;
  double inset_width_ = 0;
  double inset_height_ = 0;
  double line_fragment_padding_ = kDefaultLineFragmentPadding;
  std::vector<MenuItem> shown_menu_;

  // The layout cache: made for layout_width_; cleared by invalidate_layout.
  std::optional<text::LayoutManager> layout_;
  double layout_width_ = -1;
  bool layout_failed_ = false;
};

// UTF-8 as UTF-16 units; every ill-formed sequence becomes one U+FFFD.
std::u16string utf16_from_utf8(std::string_view utf8);
// The units with every unpaired surrogate replaced by U+FFFD.
std::u16string sanitized_utf16(std::u16string_view units);

}  // namespace port::ui
