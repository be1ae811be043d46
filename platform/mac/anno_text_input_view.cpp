// The inline editor's view: its initial frames, font and colour from a descriptor, height refit,
// border and handles with their hit test and drags, Esc, and the conversion into a text frame.
#include "platform/mac/anno_text_input_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

#include "anno/text/anno_text_paragraph.h"
#include "anno/text/anno_text_range.h"
#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "port/text/attributed_string.h"
#include "port/text/layout_manager.h"
#include "port/ui/key_codes.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;
using port::gfx::Rect;

// Wide enough that "Afg" stays on one line: a size is a byte, and even at 255 points three
// letters, each no wider than its size, take at most 765.
constexpr double kMeasureWidth = 1000;
constexpr char16_t kMeasureText[] = u"Afg";
// What the platform gives for a system font asked at size 0.
constexpr double kSystemFontDefaultSize = 12;
// Strokes both the dashed border and the outlines of the handles: draw_rect sets it once and does
// not change it between the two.
constexpr port::gfx::Color kBorderColor{176.0 / 255, 203.0 / 255, 242.0 / 255, 1};
constexpr std::array<double, 2> kBorderDash{2, 4};
// Capacity of the name array in UTF-16 units, not bytes. FaceNameOf uses it as the limit of its
// scan.
constexpr size_t kFaceNameUnits = sizeof(tagAnnoFontDescriptor::face_name) / sizeof(uint16_t);

// Guards the divisions by the scale. Each Init function asks this before it builds a view, and
// view_scale_ is not written after construction, so GetAnnoTextFrame can divide by it without a
// test of its own. A refused scale is logged under the caller's name.
bool IsUsableScale(double scale, const char* caller) {
  if (std::isfinite(scale) && std::abs(scale) > CAnnoTextInputView::kMinScale) return true;
  ANNO_LOG_WARNING("[%s] refused a view scale that is not finite or about 0", caller);
  return false;
}

// Scales origin and size alike, which turns a rectangle in page points into view points as long as
// no content offset is still to be added.
Rect Scaled(const Rect& rect, double scale) {
  return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

// Rounded half away from zero, held to what an i32 can carry.
int32_t RoundToInt32(double value) {
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0
  // and values past either end stick to that end before the cast. 2.5 gives 3, -2.5 gives -3 and
  // 1e12 gives 2147483647.
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

// Reads up to the first NUL or the end of the array, whichever comes first, so a name that fills
// the whole array without a terminator is still read within bounds. An array that starts with NUL
// gives an empty family.
std::u16string FaceNameOf(const tagAnnoFontDescriptor& font) {
  size_t length = 0;
  while (length < kFaceNameUnits && font.face_name[length] != 0) ++length;
  return std::u16string(reinterpret_cast<const char16_t*>(font.face_name), length);
}

// The font manager's weight for a descriptor's: a weight that is not on its scale leaves
// boldness to the traits.
int FontManagerWeight(double weight) {
  // The finite test comes before the cast because NaN has no integer value. A weight on the scale
  // loses its fraction, so 5.9 becomes 5.
  if (!std::isfinite(weight) || weight < 0 || weight > port::text::kMaxFontWeight) return 0;
  return static_cast<int>(weight);
}

// A font together with how it was found. TakeFontFrom needs the flag to decide which family name
// the view records.
struct ResolvedFont {
  port::text::Font font;
  bool from_system = false;  // neither the family nor Helvetica was there
};

// The descriptor's family with its traits, else Helvetica, else the system font.
std::optional<ResolvedFont> ResolveFont(const std::u16string& family, bool bold, bool italic,
                                        double weight, double size) {
  port::text::FontTraitMask traits = 0;
  if (bold) traits |= port::text::kBoldFontMask;
  if (italic) traits |= port::text::kItalicFontMask;
  // The same traits and weight go into the search for the family and for Helvetica, so a missing
  // family still yields a bold or italic face where Helvetica has one. The system font is asked
  // for by size alone.
  const int manager_weight = FontManagerWeight(weight);
  const std::optional<std::string> utf8 =
      port::text::utf8_from_utf16(port::ui::sanitized_utf16(family));
  // A name that cannot be converted to UTF-8 skips the first search and goes straight on to
  // Helvetica.
  if (utf8) {
    if (auto font = port::text::Font::find(*utf8, traits, manager_weight, size)) {
      return ResolvedFont{*font, false};
    }
  }
  if (auto font =
          port::text::Font::find(port::text::kHelveticaFamily, traits, manager_weight, size)) {
    return ResolvedFont{*font, false};
  }
  // A size below 1 becomes 12 here, and the call below caps it at the largest size the font class
  // takes. The two searches above get the size as it came.
  const double system_size = size >= 1 ? size : kSystemFontDefaultSize;
  if (auto font = port::text::Font::system_font(
          std::min(system_size, port::text::Font::kMaxPointSize))) {
    return ResolvedFont{*font, true};
  }
  return std::nullopt;
}

std::optional<ResolvedFont> ResolveDescriptorFont(const tagAnnoFontDescriptor& font) {
  // One field serves twice: compared with the bold threshold it sets the bold trait, and it is
  // also passed on as the weight. A NaN weight fails the comparison, so it counts as not bold.
  return ResolveFont(FaceNameOf(font), font.field20 >= kFontBoldWeight,
                     (font.field24 & kFontStyleItalic) != 0, font.field20, font.size);
}

// The used height of "Afg" laid out in the font, unbounded in height.
std::optional<double> MeasuredLineHeight(const port::text::TextAttributes& attributes,
                                         double width) {
  // Either step can fail. The empty result lets the callers put 0 in place of the height, which
  // leaves them the insets alone.
  std::optional<port::text::AttributedString> text =
      port::text::AttributedString::create(kMeasureText, attributes);
  if (!text) return std::nullopt;
  std::optional<port::text::LayoutManager> layout = port::text::LayoutManager::create(*text, width);
  if (!layout) return std::nullopt;
  return layout->used_rect().height;
}

// Goes from the stored code to the platform's alignment and from there to the view's. The return
// after the switch covers a value outside the listed enumerators, which becomes left.
port::text::TextAlignment ToViewAlignment(int32_t code) {
  switch (ToPlatformAlignment(code)) {
    case AnnoPlatformTextAlignment::kLeft: return port::text::TextAlignment::kLeft;
    case AnnoPlatformTextAlignment::kRight: return port::text::TextAlignment::kRight;
    case AnnoPlatformTextAlignment::kCenter: return port::text::TextAlignment::kCenter;
    case AnnoPlatformTextAlignment::kJustified: return port::text::TextAlignment::kJustified;
    case AnnoPlatformTextAlignment::kNatural: return port::text::TextAlignment::kNatural;
  }
  return port::text::TextAlignment::kLeft;
}

// The reverse of ToViewAlignment, used when the paragraph is written into a text frame. A value
// outside the enumerators is written as left here too.
int32_t ToAnnoAlignment(port::text::TextAlignment alignment) {
  switch (alignment) {
    case port::text::TextAlignment::kLeft: return FromPlatformAlignment(AnnoPlatformTextAlignment::kLeft);
    case port::text::TextAlignment::kRight: return FromPlatformAlignment(AnnoPlatformTextAlignment::kRight);
    case port::text::TextAlignment::kCenter: return FromPlatformAlignment(AnnoPlatformTextAlignment::kCenter);
    case port::text::TextAlignment::kJustified:
      return FromPlatformAlignment(AnnoPlatformTextAlignment::kJustified);
    case port::text::TextAlignment::kNatural:
      return FromPlatformAlignment(AnnoPlatformTextAlignment::kNatural);
  }
  return kAnnoTextAlignLeft;
}

// A colour component as a byte: times 255, rounded half away from zero, low 8 bits.
uint32_t ColorByte(double component) {
  // Undoes the division by 255 in SetTextColorFrom: 128 / 255.0 times 255 rounds back to 128. The
  // mask keeps a component outside 0 to 1 from spilling into the neighbouring colour's bits when
  // the bytes are packed.
  return static_cast<uint32_t>(RoundToInt32(component * 255)) & 0xFF;
}

double AlphaOf(float alpha) {
  // std::clamp would hand NaN straight through, so an alpha that is not finite is caught first and
  // becomes opaque.
  if (!std::isfinite(alpha)) return 1;
  return std::clamp(static_cast<double>(alpha), 0.0, 1.0);
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------------

CAnnoTextInputView::CAnnoTextInputView(const Rect& frame, double view_scale,
                                       tagAnnoPointF content_offset)
    : TextView(frame), view_scale_(view_scale), content_offset_(content_offset) {}

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::Make(const Rect& frame, double view_scale,
                                                             tagAnnoPointF content_offset,
                                                             const char* caller) {
  // The frame is checked before the allocation, and both failures give null, which every caller
  // passes on. The view is held by a shared_ptr from the start because key_down calls
  // shared_from_this.
  if (!port::ui::is_acceptable_frame(frame, caller)) return nullptr;
  std::shared_ptr<CAnnoTextInputView> view(
      new (std::nothrow) CAnnoTextInputView(frame, view_scale, content_offset));
  if (!view) ANNO_LOG_ERROR("[%s] out of memory", caller);
  return view;
}

Rect CAnnoTextInputView::CalculateInitialFrame(double line_height, double x, double y,
                                               double bounds_width, double bounds_height) {
  const double height = line_height;
  // The box starts eight lines wide and is centred vertically on the click. With a line height of
  // 34, a click at 100, 50 and an 800 x 600 canvas, width is 272 and top is 33, giving {100, 33,
  // 273, 35} after rounding.
  double width = 8 * height;
  double left = x;
  double top = y - height / 2;
  // Near the right edge the box first gives up width. With the same line height on the 800-wide
  // canvas, a click at x = 700 leaves a width of 100. At x = 780 only 20 would remain, less than
  // the height, so the box becomes a 34-point square moved left to 766.
  if (left + width > bounds_width) {
    width = bounds_width - left;
    if (height > width) {
      left = bounds_width - height;
      width = height;
    }
  }
  // Near the bottom the box moves up instead of shrinking: for y = 590 in a height of 600, top
  // goes from 573 to 566. The clamp to 0 comes last, so when the canvas is lower than one line the
  // top edge wins.
  if (top + height > bounds_height) top = bounds_height - height;
  top = std::max(0.0, top);
  // Adding 0.5 before truncation rounds the origin, which for top cannot be negative. Adding 1.5
  // rounds the size and makes it one point larger, so 34 becomes 35.
  return {std::trunc(left + 0.5), std::trunc(top + 0.5), std::trunc(width + 1.5),
          std::trunc(height + 1.5)};
}

Rect CAnnoTextInputView::CalculateInitialFrameForShape(double line_height, const Rect& shape) {
  // Centres one line on the middle of the shape and keeps the shape's full width. A shape with y =
  // 100 and height 60 and a line of 34 give top = 100 + 30 - 17 = 113. Nothing is held to the
  // canvas here.
  const double top = shape.y + shape.height / 2 - line_height / 2;
  return {std::trunc(shape.x + 0.5), std::trunc(top + 0.5), std::trunc(shape.width + 1.5),
          std::trunc(line_height + 1.5)};
}

double CAnnoTextInputView::LineHeightForFont(const tagAnnoFontDescriptor& font) {
  const std::optional<ResolvedFont> resolved = ResolveDescriptorFont(font);
  if (!resolved) return 2 * kTextInset;
  // The text colour is filled in only because the attributes need one; it has no effect on the
  // height. A font that resolves but cannot be laid out counts as height 0, so the result is 20,
  // the same as without a font.
  port::text::TextAttributes attributes{resolved->font, {0, 0, 0, 1}, {}, 0, 0};
  return MeasuredLineHeight(attributes, kMeasureWidth).value_or(0) + 2 * kTextInset;
}

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::InitWithToolFrame(
    const Rect& tool_frame, const Rect& superview_bounds, const tagAnnoFontDescriptor* format,
    double view_scale, tagAnnoPointF content_offset) {
  constexpr char kCaller[] = "CAnnoTextInputView::InitWithToolFrame";
  if (format == nullptr) return nullptr;
  if (!IsUsableScale(view_scale, kCaller)) return nullptr;
  const double line_height = LineHeightForFont(*format);
  // The offset is in view points, so it is divided by the scale before it joins the page
  // coordinates, and scaling the whole result restores it. With offset 40, scale 2 and x = 100,
  // this gives (100 + 20) * 2 = 240. Rounding takes place in page points, before the scaling.
  const Rect page = CalculateInitialFrame(
      line_height, tool_frame.x + content_offset.x / view_scale,
      tool_frame.y + content_offset.y / view_scale, superview_bounds.width / view_scale,
      superview_bounds.height / view_scale);
  std::shared_ptr<CAnnoTextInputView> view =
      Make(Scaled(page, view_scale), view_scale, content_offset, kCaller);
  if (!view) return nullptr;
  // The height serves for both sides, so a drag cannot make the box narrower than a square of one
  // line. The value is in view points, like the frame it is compared with in mouse_dragged.
  view->minimal_size_ = {page.height * view_scale, page.height * view_scale};
  view->InitTextView(*format);
  view->set_alignment(port::text::TextAlignment::kLeft);
  return view;
}

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::InitWithShapeFrame(
    const Rect& shape_frame, const tagAnnoFontDescriptor* format, double view_scale,
    tagAnnoPointF content_offset) {
  constexpr char kCaller[] = "CAnnoTextInputView::InitWithShapeFrame";
  if (format == nullptr) return nullptr;
  if (!IsUsableScale(view_scale, kCaller)) return nullptr;
  // Only the origin takes the offset. Width and height stay in page points and are scaled together
  // with the rest when the view is made.
  const Rect shape{shape_frame.x + content_offset.x / view_scale,
                   shape_frame.y + content_offset.y / view_scale, shape_frame.width,
                   shape_frame.height};
  const Rect page = CalculateInitialFrameForShape(LineHeightForFont(*format), shape);
  std::shared_ptr<CAnnoTextInputView> view =
      Make(Scaled(page, view_scale), view_scale, content_offset, kCaller);
  if (!view) return nullptr;
  // Makes TextDidChange keep the text centred, and turns off the border and the drags. That is why
  // no minimal size is set for this view: only a free text box reads it.
  view->shape_editing_mode_ = true;
  view->InitTextView(*format);
  view->set_alignment(port::text::TextAlignment::kCenter);
  return view;
}

namespace {

// The first range of a frame that may be edited: present, and with a text the editor can hold.
const CAnnoTextRange* EditableFirstRange(const CAnnoTextFrame* frame, const char* caller) {
  if (frame == nullptr) return nullptr;
  if (frame->Ranges().empty()) {
    ANNO_LOG_WARNING("[%s] a text frame without a range", caller);
    return nullptr;
  }
  // The pointer handed back refers to a range inside the frame, so it is valid only while the
  // frame keeps that range. The callers use it and let it go within one call.
  const CAnnoTextRange& range = frame->Ranges().front();
  if (range.Text().size() > port::text::AttributedString::kMaxLength) {
    ANNO_LOG_WARNING("[%s] refused a text of %zu units, beyond what the editor lays out", caller,
                     range.Text().size());
    return nullptr;
  }
  return &range;
}

// Each edge becomes a double before the subtraction, so edges far apart cannot overflow an
// integer: left = -2000000000 and right = 2000000000 give a width of 4000000000.
Rect FrameRect(const tagAnnoRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.right) - rect.left, static_cast<double>(rect.bottom) - rect.top};
}

}  // namespace

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::MakeForRange(
    const Rect& page_rect, const CAnnoTextRange& range, double view_scale,
    tagAnnoPointF content_offset, bool shape_editing_mode, const char* caller) {
  // Scales first and adds the offset afterwards, as the offset is already in view points: x = 100,
  // scale 2 and offset 40 give 240. The text is left to the callers, who set it and then refit the
  // height.
  Rect frame = Scaled(page_rect, view_scale);
  frame.x += content_offset.x;
  frame.y += content_offset.y;
  std::shared_ptr<CAnnoTextInputView> view = Make(frame, view_scale, content_offset, caller);
  if (!view) return nullptr;
  view->shape_editing_mode_ = shape_editing_mode;
  view->InitTextView(range.Font().Record());
  view->set_alignment(ToViewAlignment(range.Paragraph().Record().alignment));
  return view;
}

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::InitWithShapeFrameFromTextbox(
    const Rect& frame_rect, const CAnnoTextFrame* text_frame, double view_scale,
    tagAnnoPointF content_offset) {
  constexpr char kCaller[] = "CAnnoTextInputView::InitWithShapeFrameFromTextbox";
  const CAnnoTextRange* range = EditableFirstRange(text_frame, kCaller);
  if (range == nullptr || !IsUsableScale(view_scale, kCaller)) return nullptr;
  std::shared_ptr<CAnnoTextInputView> view =
      MakeForRange(frame_rect, *range, view_scale, content_offset, false, kCaller);
  if (!view) return nullptr;
  // Measured from the typing attributes and not from the string, so it can be taken before the
  // text is set. It becomes the smallest width and height for later drags.
  const double line = view->ScaledLineHeight();
  view->minimal_size_ = {line, line};
  // The text goes in before the height is taken, since FittedHeight reads the laid-out text. Only
  // the height is replaced: the box keeps the given width and origin. If the fitted frame is
  // refused, the half-built view is dropped and the caller gets null.
  view->set_string(range->Text());
  Rect frame = view->frame();
  frame.height = view->FittedHeight();
  if (!view->set_frame(frame)) return nullptr;
  return view;
}

std::shared_ptr<CAnnoTextInputView> CAnnoTextInputView::InitWithShapeFrameFromAutoShape(
    const Rect& /*rect*/, const CAnnoTextFrame* text_frame, double view_scale,
    tagAnnoPointF content_offset) {
  constexpr char kCaller[] = "CAnnoTextInputView::InitWithShapeFrameFromAutoShape";
  const CAnnoTextRange* range = EditableFirstRange(text_frame, kCaller);
  if (range == nullptr || !IsUsableScale(view_scale, kCaller)) return nullptr;
  std::shared_ptr<CAnnoTextInputView> view = MakeForRange(
      FrameRect(text_frame->Bounds()), *range, view_scale, content_offset, true, kCaller);
  if (!view) return nullptr;
  view->set_string(range->Text());
  Rect frame = view->frame();
  const double height = view->FittedHeight();
  // Moves the origin by half of the growth, so the middle stays where the stored bounds had it.
  // With y = 100, height 40 and a fitted height of 60, y becomes 90 and the middle stays at 120.
  frame.y -= (height - frame.height) / 2;
  frame.height = height;
  if (!view->set_frame(frame)) return nullptr;
  return view;
}

// ---- Font, colour, height ---------------------------------------------------------------------

void CAnnoTextInputView::InitTextView(const tagAnnoFontDescriptor& font) {
  // Alpha 0 makes the background clear, so the canvas shows through around the text.
  set_background_color({0, 0, 0, 0});
  set_editable(true);
  set_selectable(true);
  set_draws_background(true);
  // From here on the content is measured in page points. Font size and insets are therefore set
  // below without the scale, while heights computed for the frame have to be multiplied by it.
  scale_unit_square_to_size(view_scale_, view_scale_);
  TakeFontFrom(font);
  SetTextColorFrom(font);
  set_text_container_inset(kTextInset, kTextInset);
}

// Records what was asked for and then resolves it. The recorded family, italic and weight are what
// GetAnnoTextFrame later writes out, so they have to stay in step with set_font.
void CAnnoTextInputView::TakeFontFrom(const tagAnnoFontDescriptor& font) {
  font_family_name_ = FaceNameOf(font);
  bold_ = font.field20 >= kFontBoldWeight;
  italic_ = (font.field24 & kFontStyleItalic) != 0;
  if (!std::isfinite(font.field20)) {
    ANNO_LOG_WARNING("[CAnnoTextInputView::TakeFontFrom] a font weight that is not finite; "
                     "taken as 0");
  }
  // A stored NaN would carry into the search and into the written descriptor, so 0 takes its
  // place.
  font_weight_ = std::isfinite(font.field20) ? font.field20 : 0;
  font_size_ = font.size;
  const std::optional<ResolvedFont> resolved =
      ResolveFont(font_family_name_, bold_, italic_, font_weight_, static_cast<double>(font_size_));
  if (!resolved) {
    ANNO_LOG_WARNING("[CAnnoTextInputView::TakeFontFrom] no font at all; the font stays");
    return;
  }
  // With the system font the view records that font's own family and drops italic, as the system
  // font was asked for without traits. With the Helvetica fallback the requested name is kept, so
  // converting the text back does not lose the family the user chose.
  if (resolved->from_system) {
    const std::string& family = resolved->font.family_name();
    font_family_name_ = port::ui::utf16_from_utf8(family);
    italic_ = false;
  }
  set_font(resolved->font);
}

void CAnnoTextInputView::SetTextColorFrom(const tagAnnoFontDescriptor& font) {
  // Red is in the lowest byte, then green, then blue. 0xFF8000 gives red 0, green 128 / 255 (about
  // 0.5) and blue 1. Alpha comes from a separate field.
  const uint32_t color = font.field12;
  set_text_color({(color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                  ((color >> 16) & 0xFF) / 255.0, AlphaOf(font.field16)});
}

double CAnnoTextInputView::FittedHeight() {
  // The used height and the inset are in page points, the result in view points. A used height of
  // 14 with the inset of 10 at scale 2 gives (14 + 20) * 2 = 68.
  return (used_rect().height + 2 * text_container_inset_height()) * view_scale_;
}

double CAnnoTextInputView::ScaledLineHeight() {
  // Takes the line fragment padding off both sides to get the width text can really use, and stops
  // at 0 for a container narrower than its padding.
  const double height =
      MeasuredLineHeight(typing_attributes(),
                         std::max(0.0, text_container_width() - 2 * line_fragment_padding()))
          .value_or(0);
  return (height + 2 * text_container_inset_height()) * view_scale_;
}

void CAnnoTextInputView::Redisplay() {
  set_needs_display_everywhere();
  // The view's background is clear, so the canvas beneath has to be repainted as well. The frame
  // is already in the superview's coordinates and is passed as it is.
  if (superview() != nullptr) superview()->set_needs_display(frame());
  if (window() != nullptr) window()->display_if_needed();
}

void CAnnoTextInputView::TextDidChange() {
  const double fitted = FittedHeight();
  Rect frame = this->frame();
  // Text in a shape grows around its middle: y = 100, height 40 and a fitted height of 60 give y =
  // 90. A free text box keeps its y and changes only in height.
  if (shape_editing_mode_) {
    frame.y = std::trunc(frame.y + frame.height / 2 - fitted / 2 + 0.5);
  } else {
    // Here the minimum only rises: deleting text makes the frame lower again but leaves the
    // minimum where the tallest text put it.
    minimal_size_.height = std::max(fitted, minimal_size_.height);
  }
  frame.height = fitted;
  set_frame(frame);
}

int32_t CAnnoTextInputView::ApplyToolFormat(const tagAnnoToolFormat* format) {
  if (format == nullptr) return 1;
  const tagAnnoFontDescriptor& font = format->font.descriptor;
  // The stored weight came from the same float widened to double, so an exact comparison holds for
  // an unchanged format. A NaN weight equals nothing, so the font is then taken again on each
  // call.
  const bool same_font = font.size == font_size_ &&
                         static_cast<double>(font.field20) == font_weight_ &&
                         ((font.field24 & kFontStyleItalic) != 0) == italic_;
  if (!same_font) {
    // The new font changes the height of the lines, so the refit follows it, and the redraw comes
    // last to show the final frame.
    TakeFontFrom(font);
    TextDidChange();
    Redisplay();
  }
  const uint32_t color = font.field12;
  const port::gfx::Color& current = text_color();
  // The components are computed with the same divisions as in SetTextColorFrom, so exact
  // comparison is enough to tell an unchanged colour.
  if ((color & 0xFF) / 255.0 != current.red || ((color >> 8) & 0xFF) / 255.0 != current.green ||
      ((color >> 16) & 0xFF) / 255.0 != current.blue || AlphaOf(font.field16) != current.alpha) {
    SetTextColorFrom(font);
  }
  return 0;
}

// ---- Conversion ------------------------------------------------------------------------------

int32_t CAnnoTextInputView::GetAnnoTextFrame(CAnnoTextFrame* frame) {
  if (frame == nullptr) return 1;
  tagAnnoTextFrame& record = frame->MutableRecord();
  const Rect bounds = content_bounds();
  const Point container = text_container_origin();
  const double padding = line_fragment_padding();
  const Rect used = used_rect();
  // For an empty text only the flags are cleared; margins and rectangle stay as the caller's
  // record has them. A range with an empty text is still added below.
  if (string().empty()) {
    std::fill(std::begin(record.text_flags), std::end(record.text_flags), 0);
  } else {
    std::fill(std::begin(record.text_flags), std::end(record.text_flags), 1);
    record.frame_value = 0;
    record.shape_text = shape_editing_mode_ ? 1 : 0;
    record.margin_left = static_cast<float>(container.x + padding);
    record.margin_top = static_cast<float>(container.y);
    // Leaves what lies to the right of the text. With bounds of 300, a container of 280, an inset
    // of 10 and padding of 5 it gives 300 - 280 - 10 + 5 = 15, the same as a left margin of 10 +
    // 5.
    record.margin_right = static_cast<float>(bounds.width - text_container_width() -
                                             text_container_inset_width() + padding);
    record.margin_bottom =
        static_cast<float>(bounds.height - text_container_inset_height() - used.height);
    const Rect& view_frame = this->frame();
    // The reverse of the placing in MakeForRange: the offset comes off first, then the scale. A
    // view at x = 240 with offset 40 and scale 2 goes back to 100.
    const double left = (view_frame.x - content_offset_.x) / view_scale_;
    const double top = (view_frame.y - content_offset_.y) / view_scale_;
    // Right and bottom are rounded from the unrounded edges, so each edge is off by half a point
    // at most. A left of 10.4 and a width of 20.3 give 10 and 31.
    record.rect = {RoundToInt32(left), RoundToInt32(top),
                   RoundToInt32(left + view_frame.width / view_scale_),
                   RoundToInt32(top + view_frame.height / view_scale_)};
  }
  // The frame's bounds are its rectangle: it has no transform of an object yet.
  const CAnnoRefPtr<CAnnoTransform> identity = MakeAnnoRef<CAnnoTransform>();
  frame->SetTransform(*identity);

  CAnnoTextRange range(*frame);
  tagAnnoTextRange& range_record = range.MutableRecord();
  // Unlike the frame's rectangle, this one is relative to the view's content and not to the page.
  range_record.rect = {RoundToInt32(container.x + padding), RoundToInt32(container.y),
                       RoundToInt32(container.x + padding + text_container_width()),
                       RoundToInt32(container.y + used.height)};
  range_record.short_value = 1;
  range_record.int_value = 0;
  range.SetText(string());

  tagAnnoParagraphFormat& paragraph = range.MutableParagraph().MutableRecord();
  const port::text::ParagraphStyle& style = default_paragraph_style();
  paragraph.alignment = ToAnnoAlignment(style.alignment);
  paragraph.para_value1 = 0;
  paragraph.para_value2 = 0;
  paragraph.spacing_before = static_cast<float>(style.paragraph_spacing_before);
  paragraph.spacing_after = static_cast<float>(style.paragraph_spacing);
  paragraph.line_spacing = static_cast<float>(style.line_spacing);
  paragraph.para_value3 = 0;
  paragraph.has_bullet = false;
  range.MutableParagraph().SetBulletFormat(nullptr);

  // Zeroed at the start, so the face name copied below ends in NUL without one being written.
  tagAnnoFontDescriptor descriptor{};
  // The record keeps sizes in a byte: a larger font is written as the largest it can carry,
  // not as what is left of it modulo 256.
  const double point_size = std::trunc(font().point_size());
  descriptor.size = static_cast<uint8_t>(std::clamp(point_size, 0.0, 255.0));
  const port::gfx::Color& color = text_color();
  // Packs the bytes in the order SetTextColorFrom reads them, so a colour survives being edited
  // again.
  descriptor.field12 =
      ColorByte(color.red) | (ColorByte(color.green) << 8) | (ColorByte(color.blue) << 16);
  descriptor.field16 = static_cast<float>(color.alpha);
  // Boldness has no flag of its own here: it travels in the weight, from which TakeFontFrom
  // derives it again.
  descriptor.field20 = static_cast<float>(font_weight_);
  descriptor.field24 = italic_ ? kFontStyleItalic : 0;
  descriptor.field28 = 0;
  // A family longer than the array keeps what fits before its NUL, never half a surrogate pair.
  size_t kept = std::min(font_family_name_.size(), CAnnoFontDescriptor::kMaxNameUnits);
  // A high surrogate in the last kept place has its partner beyond the cut, so it is dropped too.
  // A name that fits whole is not touched.
  if (kept > 0 && kept < font_family_name_.size() && font_family_name_[kept - 1] >= 0xD800 &&
      font_family_name_[kept - 1] <= 0xDBFF) {
    --kept;
  }
  std::copy_n(font_family_name_.begin(), kept, descriptor.face_name);
  range.MutableFont() = descriptor;

  // The range was built apart from the frame and is added only when complete. Clearing first
  // leaves the frame with exactly this one range, even if it held others.
  frame->ClearRanges();
  frame->AppendRange(range);
  return 0;
}

// ---- Interaction -----------------------------------------------------------------------------

void CAnnoTextInputView::SetInputDelegate(CAnnoTextInputViewDelegate* delegate) {
  // The same object is held twice: here for Esc, and in the text view for its own delegate
  // methods. Both have to change together, or one would keep pointing at a controller that has
  // gone.
  input_delegate_ = delegate;
  set_delegate(delegate);
}

void CAnnoTextInputView::Destroy() {
  remove_from_superview();
  SetInputDelegate(nullptr);
}

// Sorts the point by column first (left band, a strip around the middle, right band) and then by
// height. In bounds of 200 x 60, (3, 30) is the left middle handle, (100, 5) the top middle one,
// (50, 4) plain border and (50, 30) inside.
int CAnnoTextInputView::GetMouseDownHitPos(Point point) const {
  const Rect bounds = content_bounds();
  const double w = bounds.width;
  const double h = bounds.height;
  const double px = point.x;
  const double py = point.y;
  const bool top = py >= 0 && py <= kHandleBand;
  const bool bottom = py >= h - kHandleBand && py <= h;
  const bool middle_y = py >= h / 2 - kHandleBand / 2 && py <= h / 2 + kHandleBand / 2;
  if (px >= 0 && px <= kHandleBand) {
    // Top is tested first, which matters in a low box where the bands overlap: at a height of 20
    // the top band covers 0 to 10 and the middle one 5 to 15, so y = 7 counts as the corner.
    if (top) return kHitTopLeft;
    if (middle_y) return kHitLeftMiddle;
    if (bottom) return kHitBottomLeft;
    return kHitBorder;
  }
  if (px >= w / 2 - kHandleBand / 2 && px <= w / 2 + kHandleBand / 2) {
    if (top) return kHitTopMiddle;
    if (bottom) return kHitBottomMiddle;
    // There is no handle in the centre of the box, so this strip between its top and bottom bands
    // belongs to the text.
    return kHitInside;
  }
  if (px >= w - kHandleBand && px <= w) {
    if (top) return kHitTopRight;
    if (middle_y) return kHitRightMiddle;
    if (bottom) return kHitBottomRight;
    return kHitBorder;
  }
  return top || bottom ? kHitBorder : kHitInside;
}

void CAnnoTextInputView::mouse_down(const port::ui::Event& event) {
  if (shape_editing_mode_) {
    TextView::mouse_down(event);
    return;
  }
  mouse_down_hit_pos_ = GetMouseDownHitPos(content_point_for_event(event));
  // The pointer is kept in the superview's coordinates because the view itself moves during the
  // drag; measured in its own coordinates, the distance would shift with it.
  mouse_pos_in_superview_when_mouse_down_ =
      superview() != nullptr ? superview()->convert_point_from_view(event.location_in_window, nullptr)
                             : event.location_in_window;
  text_frame_when_mouse_down_ = frame();
  // A press on the border or a handle does not reach the text view, so it neither moves the caret
  // nor starts a selection.
  if (mouse_down_hit_pos_ == kHitInside) TextView::mouse_down(event);
}

void CAnnoTextInputView::mouse_dragged(const port::ui::Event& event) {
  if (shape_editing_mode_ || mouse_down_hit_pos_ == kHitInside) {
    TextView::mouse_dragged(event);
    return;
  }
  const Point now = superview() != nullptr
                        ? superview()->convert_point_from_view(event.location_in_window, nullptr)
                        : event.location_in_window;
  // The distance is taken from the press, not from the previous event, and applied to the frame
  // saved at the press. Errors therefore do not add up over a long drag.
  const double dx = now.x - mouse_pos_in_superview_when_mouse_down_.x;
  const double dy = now.y - mouse_pos_in_superview_when_mouse_down_.y;
  double left_change = 0;
  double top_change = 0;
  double width_change = 0;
  double height_change = 0;
  switch (mouse_down_hit_pos_) {
    case kHitTopLeft:
    case kHitBottomLeft:
      left_change = dx, top_change = dy, width_change = -dx, height_change = -dy;
      break;
    case kHitTopMiddle: top_change = dy, height_change = -dy; break;
    case kHitTopRight: width_change = dx, top_change = dy, height_change = -dy; break;
    case kHitRightMiddle: width_change = dx; break;
    case kHitBottomRight: width_change = dx, height_change = dy; break;
    case kHitBottomMiddle:
    case kHitBorder: left_change = dx, top_change = dy; break;
    case kHitLeftMiddle: left_change = dx, width_change = -dx; break;
    default: break;
  }
  if (left_change == 0 && top_change == 0 && width_change == 0 && height_change == 0) return;
  const Rect& start = text_frame_when_mouse_down_;
  Rect frame = this->frame();
  // At the minimum width the edge opposite the dragged one stays put. With x = 100, width 200, a
  // minimum of 40 and the left edge dragged by 180, the width becomes 40 and x = 260, so the right
  // edge stays at 300. Dragging the right edge leaves x at 100.
  if (start.width + width_change < minimal_size_.width) {
    frame.width = minimal_size_.width;
    frame.x = left_change != 0 ? start.x + start.width - minimal_size_.width : start.x;
  } else {
    frame.width = start.width + width_change;
    frame.x = start.x + left_change;
  }
  // Settles only the y position: the height that would result from the drag is used for this test,
  // but the frame's height is taken from the text further down.
  if (start.height + height_change < minimal_size_.height) {
    frame.y = top_change != 0 ? start.y + start.height - minimal_size_.height : start.y;
  } else {
    frame.y = start.y + top_change;
  }
  // The text wraps at the new width first, so that the height fits the text as it will lie.
  const double height_before = this->frame().height;
  if (!set_frame({frame.x, frame.y, frame.width, height_before})) return;
  frame.height = FittedHeight();
  minimal_size_.height = height_before;
  set_frame(frame);
  Redisplay();
}

// Nothing is left to commit on release, as mouse_dragged has already applied each frame. The saved
// hit code and start values stay until the next press replaces them.
void CAnnoTextInputView::mouse_up(const port::ui::Event& /*event*/) {}

void CAnnoTextInputView::key_down(const port::ui::Event& event) {
  if (event.key_code == port::ui::kVirtualKeyEscape) {
    // Ending the edit lets the controller drop this view, and the tool may drop the controller:
    // the view lives until the key is handled.
    const std::shared_ptr<port::ui::View> keep_alive = shared_from_this();
    if (input_delegate_ != nullptr) input_delegate_->KeyEscDidClick();
    return;
  }
  TextView::key_down(event);
}

void CAnnoTextInputView::draw_rect(const Rect& dirty) {
  port::gfx::BitmapContext* context = focus_context();
  // Text in a shape gets no border or handles, in line with mouse_down, which offers no drags
  // there. Without a drawing context only the base class is called.
  if (!shape_editing_mode_ && context != nullptr) {
    // Saved and restored around the decoration, so that its scale, colours and dash do not carry
    // over into the text drawn afterwards.
    context->save_gstate();
    context->scale_ctm(view_scale_, view_scale_);
    const Rect bounds = content_bounds();
    const Rect border{bounds.x + kBorderInset, bounds.y + kBorderInset,
                      bounds.width - 2 * kBorderInset, bounds.height - 2 * kBorderInset};
    context->set_line_width(1);
    context->set_line_cap(port::gfx::LineCap::kButt);
    context->set_line_join(port::gfx::LineJoin::kMiter);
    context->set_stroke_color(kBorderColor);
    context->set_line_dash(0, kBorderDash);
    context->begin_path();
    context->add_rect(border);
    context->stroke_path();
    // Back to a solid line, or the outlines of the handles would be dashed like the border.
    context->set_line_dash(0, {});
    const double mid_x = border.x + border.width / 2;
    const double mid_y = border.y + border.height / 2;
    const std::array<Point, 8> handles{{{border.x, border.y},
                                        {mid_x, border.y},
                                        {border.max_x(), border.y},
                                        {border.max_x(), mid_y},
                                        {border.max_x(), border.max_y()},
                                        {mid_x, border.max_y()},
                                        {border.x, border.max_y()},
                                        {border.x, mid_y}}};
    // Each circle is centred on the border line, 5 points in from the bounds. With a radius of
    // 4.25 it reaches from 0.75 to 9.25, which lies within the 10-point band that
    // GetMouseDownHitPos tests.
    constexpr double kRadius = kHandleDiameter / 2;
    for (const Point& centre : handles) {
      const Rect circle{centre.x - kRadius, centre.y - kRadius, kHandleDiameter, kHandleDiameter};
      context->set_fill_color({1, 1, 1, 1});
      context->begin_path();
      context->add_ellipse_in_rect(circle);
      context->fill_path();
      // The outline is stroked after the fill, so the white does not cover its inner half.
      context->begin_path();
      context->add_ellipse_in_rect(circle);
      context->stroke_path();
    }
    context->restore_gstate();
  }
  // The text is drawn last and so lies over the border and handles where they meet.
  TextView::draw_rect(dirty);
}
