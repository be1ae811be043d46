// The page-navigation menu: its window and controls, their layout and drawing, and the hop of
// placement changes to the main thread.
#include "platform/mac/anno_menu_mac.h"

#include <cmath>
#include <new>
#include <utility>

#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view.h"
#include "port/rt/main_queue.h"
#include "port/text/attributed_string.h"
#include "port/text/font.h"
#include "port/text/layout_manager.h"
#include "port/text/string_drawing.h"

namespace {

using port::gfx::BitmapContext;
using port::gfx::Color;
using port::gfx::Point;
using port::gfx::Rect;

// Builds and runs a small floating window with three icon buttons and a page number. CAnnoMenuMac
// passes its calls to CAnnoMenuController, which holds the window and controls, keeps the page
// state and lays the controls out again when that state changes. A click travels the other way:
// button action, controller, delegate, observer. The window is attached as a child of whichever
// window holds the canvas view. Placements may arrive on any thread, so they are stored under a
// mutex and applied on the main thread.
constexpr double kPi = 3.14159265358979323846;

constexpr Color kPressedBackground{0.75, 0.75, 0.75, 0.7};
constexpr Color kHoveredBackground{0.85, 0.85, 0.85, 0.7};
constexpr Color kMenuBackground{1, 1, 1, 0.7};
// The icon colours are single-precision components on the platform.
constexpr Color kIconEnabled{0.45f, 0.45f, 0.53f, 1};
constexpr Color kIconDisabled{0.75f, 0.75f, 0.75f, 1};
constexpr Color kPageNumberColor{0.4549, 0.4549, 0.53, 1};
constexpr double kIconLineWidth = 1.25;
constexpr double kFieldFontSize = 13;
// A borderless text field's text stands this far from its left and right edges.
constexpr double kFieldTextInset = 2;
// InitMenu sizes the number field to this text once, so the layout does not shift as the page
// number changes.
constexpr char kFieldSizingText[] = "777";
// Entered-and-exited, always active, over the visible rectangle.
constexpr uint64_t kHoverTracking = port::ui::kTrackingMouseEnteredAndExited |
                                    port::ui::kTrackingActiveAlways |
                                    port::ui::kTrackingInVisibleRect;

// Adds the arc around centre from angle `from` to `to` (counter-clockwise in user space, at most
// a quarter turn), joined to the current point by a line, or starting the path.
void AddArc(BitmapContext& context, Point centre, double radius, double from, double to) {
  // Keeps the sweep positive: from 3π/2 to 0 becomes 3π/2 to 2π, a quarter turn forward instead of
  // three quarters back.
  if (to < from) to += 2 * kPi;
  const Point start{centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
  const Point end{centre.x + radius * std::cos(to), centre.y + radius * std::sin(to)};
  if (context.is_path_empty()) {
    context.move_to(start);
  } else {
    context.add_line_to(start);
  }
  // The usual length of a cubic curve's handles for a circular arc. For a quarter turn of radius 4
  // it is 4/3 · tan(π/8) · 4, about 2.21.
  const double handle = 4.0 / 3.0 * std::tan((to - from) / 4) * radius;
  // The first control point lies ahead of the start along the tangent, the second behind the end,
  // so that arcs and straight edges meet smoothly.
  context.add_curve_to({start.x - handle * std::sin(from), start.y + handle * std::cos(from)},
                       {end.x + handle * std::sin(to), end.y - handle * std::cos(to)}, end);
}

void AddRoundedRect(BitmapContext& context, const Rect& rect, double radius) {
  // Limits the radius to half the shorter side, so that corners cannot overlap: a 10 by 30
  // rectangle with radius 8 gets 5.
  const double r = std::min({radius, rect.width / 2, rect.height / 2});
  const double left = rect.x;
  const double bottom = rect.y;
  const double right = rect.x + rect.width;
  const double top = rect.y + rect.height;
  // Clears any earlier path; AddArc relies on an empty path to begin with a move instead of a
  // line.
  context.begin_path();
  // Runs counter-clockwise from the bottom-right corner. AddArc's joining lines form the right,
  // top and left edges, and close_path adds the bottom one.
  AddArc(context, {right - r, bottom + r}, r, 3 * kPi / 2, 0);
  AddArc(context, {right - r, top - r}, r, 0, kPi / 2);
  AddArc(context, {left + r, top - r}, r, kPi / 2, kPi);
  AddArc(context, {left + r, bottom + r}, r, kPi, 3 * kPi / 2);
  context.close_path();
}

void FillRoundedRect(BitmapContext& context, const Rect& rect, double radius, const Color& color) {
  AddRoundedRect(context, rect, radius);
  context.set_fill_color(color);
  context.fill_path();
}

std::optional<port::text::Font> FieldFont() {
  return port::text::Font::system_font(kFieldFontSize);
}

// Turns edges into origin and size, with top as the y origin: left 100, top 50, right 900, bottom
// 650 gives 800 by 600 at (100, 50). The subtraction is done in double.
port::ui::ScreenRect ScreenRectOf(const tagAnnoRect& rect) {
  return {static_cast<double>(rect.left), static_cast<double>(rect.top),
          static_cast<double>(rect.right) - rect.left, static_cast<double>(rect.bottom) - rect.top};
}

}  // namespace

// ---- CAnnoMenuButton ----------------------------------------------------------------------------

std::shared_ptr<CAnnoMenuButton> CAnnoMenuButton::Create(const Rect& frame, int32_t icon) {
  // A refused frame and a failed allocation both end in null, which InitMenu checks for all its
  // controls together.
  if (!port::ui::is_acceptable_frame(frame, "CAnnoMenuButton::Create")) return nullptr;
  std::shared_ptr<CAnnoMenuButton> button(new (std::nothrow) CAnnoMenuButton(frame, icon));
  if (button) button->set_needs_display_everywhere();
  return button;
}

// Marks the button and draws it at once. Before the button is in a window only the mark is made,
// and the drawing waits for a later display.
void CAnnoMenuButton::Redraw() {
  set_needs_display_everywhere();
  // Nothing else displays the menu's window: the canvas windows are drawn by their compositor.
  if (port::ui::Window* shown_in = window(); shown_in != nullptr) shown_in->display_if_needed();
}

void CAnnoMenuButton::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A disabled button ignores enter and exit events, so an old hover would otherwise stay.
  // Clearing the highlight also cancels a press in progress: the mouse_up that follows finds
  // nothing to finish. After enabling, hover returns with the next mouse_entered.
  hovered_ = false;
  highlighted_ = false;
  Redraw();
}

void CAnnoMenuButton::SetShown(bool shown) {
  set_hidden(!shown);
  // Drops the hover so that the button does not reappear with a hover background after the pointer
  // has moved elsewhere.
  if (!shown) SetHovered(false);
}

void CAnnoMenuButton::SetHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  Redraw();
}

void CAnnoMenuButton::mouse_entered(const port::ui::Event& /*event*/) {
  if (enabled_) SetHovered(true);
}

void CAnnoMenuButton::mouse_exited(const port::ui::Event& /*event*/) {
  if (enabled_) SetHovered(false);
}

// Only arms the button; the action waits for the release.
void CAnnoMenuButton::mouse_down(const port::ui::Event& /*event*/) {
  if (!enabled_) return;
  highlighted_ = true;
  Redraw();
}

// A click counts only if this button was pressed first, is still enabled and the release lies
// inside it. Dragging out before releasing cancels it.
void CAnnoMenuButton::mouse_up(const port::ui::Event& event) {
  if (!highlighted_) return;
  highlighted_ = false;
  Redraw();
  // A null source view means window coordinates, which is what the event carries.
  const Point point = convert_point_from_view(event.location_in_window, nullptr);
  if (!enabled_ || !port::ui::mouse_in_rect(point, bounds(), is_flipped())) return;
  // Copied: the action may replace or drop the button's action.
  const std::function<void()> action = action_;
  // Nothing of the button is used after this call, since the action may lead to the menu being
  // taken down.
  if (action) action();
}

// The visible rectangle depends on the window, so the tracking area is made anew whenever the
// button changes windows.
void CAnnoMenuButton::view_did_move_to_window() { UpdateTrackingAreas(); }

void CAnnoMenuButton::UpdateTrackingAreas() {
  // The old area goes first; two areas at once would report each enter and exit twice.
  if (tracking_area_ != nullptr) remove_tracking_area(tracking_area_.get());
  tracking_area_ = port::ui::TrackingArea::create(visible_rect(), kHoverTracking, this);
  if (tracking_area_ != nullptr) add_tracking_area(tracking_area_);
}

void CAnnoMenuButton::draw_rect(const Rect& /*dirty*/) {
  BitmapContext* context = focus_context();
  if (context == nullptr) return;
  // Pressed wins over hovered when both hold, and a disabled button gets no background.
  if (enabled_ && (highlighted_ || hovered_)) {
    FillRoundedRect(*context, bounds(), kCornerRadius,
                    highlighted_ ? kPressedBackground : kHoveredBackground);
  }
  DrawIcon(*context);
}

void CAnnoMenuButton::DrawIcon(BitmapContext& context) const {
  const Rect box = bounds();
  const double w = box.width;
  const double h = box.height;
  // Maps fractions of the button to points: in a 24 by 24 box, at(1/4, 3/4) is (6, 18) before the
  // flip below.
  auto at = [&](double a, double b) { return Point{box.x + a * w, box.y + b * h}; };
  // Limits the flip and the stroke settings to this icon. The flip sends y to h - y, so with a
  // height of 24 a point at 6 from the top lands at 18 from the bottom.
  context.save_gstate();
  // The icons are given from the top down.
  context.concat_ctm({1, 0, 0, -1, 0, h});
  context.set_line_width(kIconLineWidth);
  context.set_line_cap(port::gfx::LineCap::kRound);
  context.set_line_join(port::gfx::LineJoin::kRound);
  context.set_stroke_color(enabled_ ? kIconEnabled : kIconDisabled);
  context.begin_path();
  switch (icon_) {
    case kAnnoMenuIconPrevious:
      context.move_to(at(7.0 / 12, 1.0 / 3));
      context.add_line_to(at(5.0 / 12, 1.0 / 2));
      context.add_line_to(at(7.0 / 12, 2.0 / 3));
      break;
    case kAnnoMenuIconNext:
      context.move_to(at(5.0 / 12, 1.0 / 3));
      context.add_line_to(at(7.0 / 12, 1.0 / 2));
      context.add_line_to(at(5.0 / 12, 2.0 / 3));
      break;
    case kAnnoMenuIconAddPage: {
      // A page with three rounded corners, open at the fourth, where a plus sits.
      const double r = h / 8;
      context.move_to(at(11.0 / 24, 3.0 / 4));
      context.add_line_to(at(3.0 / 8, 3.0 / 4));
      // With r one eighth of a square button, the arc starts at (3/8, 3/4), just where the line
      // before it ended. In a button that is not square the corners would no longer meet the
      // edges.
      AddArc(context, at(3.0 / 8, 5.0 / 8), r, kPi / 2, kPi);
      context.add_line_to(at(1.0 / 4, 3.0 / 8));
      AddArc(context, at(3.0 / 8, 3.0 / 8), r, kPi, 3 * kPi / 2);
      context.add_line_to(at(5.0 / 8, 1.0 / 4));
      AddArc(context, at(5.0 / 8, 3.0 / 8), r, 3 * kPi / 2, 0);
      context.add_line_to(at(3.0 / 4, 11.0 / 24));
      // A move starts a separate stroke, so the plus is not joined to the page. Its arms run from
      // 31/48 to 41/48, centred on 36/48, which is the 3/4 of the open corner.
      context.move_to(at(3.0 / 4, 31.0 / 48));
      context.add_line_to(at(3.0 / 4, 41.0 / 48));
      context.move_to(at(31.0 / 48, 3.0 / 4));
      context.add_line_to(at(41.0 / 48, 3.0 / 4));
      break;
    }
    // An unknown icon leaves the path empty, and only the background can show.
    default:
      break;
  }
  context.stroke_path();
  context.restore_gstate();
}

// ---- CAnnoMenuPageField -------------------------------------------------------------------------

std::shared_ptr<CAnnoMenuPageField> CAnnoMenuPageField::Create(const Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoMenuPageField::Create")) return nullptr;
  return std::shared_ptr<CAnnoMenuPageField>(new (std::nothrow) CAnnoMenuPageField(frame));
}

void CAnnoMenuPageField::SetText(std::string text) {
  if (text_ == text) return;
  text_ = std::move(text);
  // Only marks the field. SetPageNumber goes on to UpdateLayout, whose display_if_needed draws it.
  set_needs_display_everywhere();
}

// Changes the size and keeps the origin; UpdateLayout sets the position later. If the font, string
// or layout cannot be made, the frame stays as it was.
void CAnnoMenuPageField::SizeToFit() {
  const std::optional<port::text::Font> font = FieldFont();
  if (!font.has_value()) return;
  // The field only ever holds digits, which are ASCII.
  const std::u16string units(text_.begin(), text_.end());
  const port::text::TextAttributes attributes{*font, {0, 0, 0, 1}, {}};
  const std::optional<port::text::AttributedString> string =
      port::text::AttributedString::create(units, attributes);
  if (!string.has_value()) return;
  // Unlimited width keeps the text on one line, so the used width is its natural width.
  const std::optional<port::text::LayoutManager> layout =
      port::text::LayoutManager::create(*string, port::text::LayoutManager::kUnlimitedWidth);
  if (!layout.has_value()) return;
  Rect fitted = frame();
  // Room for the text plus the inset on both sides, rounded up: a text 21.3 wide gives 25.3 and so
  // 26.
  fitted.width = std::ceil(layout->used_rect().width + 2 * kFieldTextInset);
  fitted.height = std::ceil(layout->default_line_height());
  set_frame(fitted);
}

void CAnnoMenuPageField::draw_rect(const Rect& /*dirty*/) {
  BitmapContext* context = focus_context();
  const std::optional<port::text::Font> font = FieldFont();
  if (context == nullptr || !font.has_value()) return;
  port::text::StringAttributes attributes{*font};
  attributes.foreground_color = kPageNumberColor;
  attributes.alignment = port::text::TextAlignment::kCenter;
  const Rect box = bounds();
  port::text::draw_string_in_rect(*context, text_, box, attributes,
                                  port::text::CoordinateSpace::kYUp);
}

// ---- CAnnoMenuContentView and CAnnoMenuWindow ---------------------------------------------------

std::shared_ptr<CAnnoMenuContentView> CAnnoMenuContentView::Create(const Rect& frame) {
  if (!port::ui::is_acceptable_frame(frame, "CAnnoMenuContentView::Create")) return nullptr;
  return std::shared_ptr<CAnnoMenuContentView>(new (std::nothrow) CAnnoMenuContentView(frame));
}

void CAnnoMenuContentView::draw_rect(const Rect& /*dirty*/) {
  if (BitmapContext* context = focus_context(); context != nullptr) {
    FillRoundedRect(*context, bounds(), kCornerRadius, kMenuBackground);
  }
}

CAnnoMenuWindow::CAnnoMenuWindow(CreationKey key, const port::ui::ScreenRect& frame)
    : Window(key, frame) {
  set_title(kAnnoMenuWindowTitle);
  // A clear, non-opaque window leaves the areas outside the content view's rounded corners
  // transparent.
  set_background_color({0, 0, 0, 0});
  set_opaque(false);
  // The controller's shared pointer decides the lifetime, so the close() in UninitMenu must not
  // release the window as well.
  set_released_when_closed(false);
  set_style_mask(port::ui::kWindowStyleMaskBorderless);
}

// ---- CAnnoMenuController ------------------------------------------------------------------------

CAnnoMenuController::~CAnnoMenuController() {
  UninitMenu();
  delegate_ = nullptr;
}

uint32_t CAnnoMenuController::InitMenu(const tagAnnoMenuPlacement* placement) {
  if (placement == nullptr) return 1;
  // Makes a repeated InitMenu start afresh, without leaving the earlier window attached to its
  // parent.
  UninitMenu();
  parent_view_ = placement->canvas_view;
  parent_frame_ = ScreenRectOf(placement->frame);
  // The width of 10 is provisional; UpdateLayout replaces it once the controls exist.
  menu_window_ = port::ui::Window::create<CAnnoMenuWindow>({0, 0, 10, kWindowHeight});
  std::shared_ptr<CAnnoMenuContentView> content =
      CAnnoMenuContentView::Create({0, 0, 10, kWindowHeight});
  const Rect button{0, 0, CAnnoMenuButton::kSide, CAnnoMenuButton::kSide};
  prev_page_button_ = CAnnoMenuButton::Create(button, kAnnoMenuIconPrevious);
  page_number_field_ = CAnnoMenuPageField::Create({0, 0, 20, 16});
  next_page_button_ = CAnnoMenuButton::Create(button, kAnnoMenuIconNext);
  add_page_button_ = CAnnoMenuButton::Create(button, kAnnoMenuIconAddPage);
  if (menu_window_ == nullptr || content == nullptr || prev_page_button_ == nullptr ||
      page_number_field_ == nullptr || next_page_button_ == nullptr ||
      add_page_button_ == nullptr) {
    ANNO_LOG_ERROR("[CAnnoMenuController::InitMenu] the menu window could not be made");
    // UninitMenu checks each pointer, so it can also clear a half-built menu.
    UninitMenu();
    return 1;
  }
  menu_window_->set_content_view(content);
  // Places the provisional window by its right edge. UpdateLayout then widens it to the left, so
  // the distance to the canvas's right edge stays kMargin.
  const Point origin = CalculateMenuWindowOrigin(parent_frame_);
  menu_window_->set_frame({origin.x, origin.y, 10, kWindowHeight});

  prev_page_button_->SetAction([this] { OnPrevPageClick(); });
  prev_page_button_->SetShown(false);
  content->add_subview(prev_page_button_);
  // The sizing text stays in the hidden field until SetPageNumber puts a real number there.
  page_number_field_->SetText(kFieldSizingText);
  page_number_field_->SizeToFit();
  page_number_field_->set_hidden(true);
  content->add_subview(page_number_field_);
  next_page_button_->SetAction([this] { OnNextPageClick(); });
  next_page_button_->SetShown(false);
  content->add_subview(next_page_button_);
  add_page_button_->SetAction([this] { OnAddPageClick(); });
  content->add_subview(add_page_button_);

  // Page 1 of 1 matches the controls as set up above, with only the add button showing. It has to
  // be set before UpdateLayout, which reads the page count.
  number_of_pages_ = 1;
  current_page_number_ = 1;
  UpdateLayout();
  return 0;
}

// Can be called repeatedly or before InitMenu; what is already gone is skipped.
uint32_t CAnnoMenuController::UninitMenu() {
  for (std::shared_ptr<CAnnoMenuButton>* button :
       {&prev_page_button_, &next_page_button_, &add_page_button_}) {
    // The action captures the controller. Clearing it keeps a button that someone else still holds
    // from calling back into it.
    if (*button != nullptr) (*button)->SetAction(nullptr);
    button->reset();
  }
  page_number_field_.reset();
  if (menu_window_ != nullptr) {
    // Detached before closing, so that the parent keeps no child that is about to go.
    if (port::ui::Window* parent = menu_window_->parent_window(); parent != nullptr) {
      RemoveMenuWindow(*parent);
    }
    menu_window_->set_delegate(nullptr);
    menu_window_->close();
    menu_window_.reset();
  }
  return 0;
}

uint32_t CAnnoMenuController::ShowMenu() {
  if (menu_window_ == nullptr) return 0;
  // Brings the menu under the canvas view's present window first, since that may have changed, or
  // HideMenu may have detached it.
  Reattach();
  menu_window_->order_front();
  menu_window_->display_if_needed();
  return 0;
}

uint32_t CAnnoMenuController::HideMenu() {
  if (menu_window_ == nullptr) return 0;
  // Hiding also ends the parent link; ShowMenu restores it through Reattach.
  if (port::ui::Window* parent = menu_window_->parent_window(); parent != nullptr) {
    RemoveMenuWindow(*parent);
  }
  menu_window_->order_out();
  return 0;
}

uint32_t CAnnoMenuController::SetAnnoWindow(const tagAnnoMenuPlacement* placement) {
  if (placement == nullptr) return 1;
  if (menu_window_ == nullptr) return 0;
  Reattach();
  const port::ui::ScreenRect frame = ScreenRectOf(placement->frame);
  // Only a change of size needs a new alignment: a child window moves along with its parent, so
  // its offset survives a plain move.
  if (frame.width != parent_frame_.width || frame.height != parent_frame_.height) {
    AlignMenuWindowToRightBottom();
  }
  parent_frame_ = frame;
  return 0;
}

// Page numbers start at 1. A call such as 3 of 2 is refused before anything changes, and a
// repeated pair returns early without a new layout.
uint32_t CAnnoMenuController::SetPageNumber(uint64_t current, uint64_t total) {
  if (current > total) return 1;
  if (current == current_page_number_ && total == number_of_pages_) return 0;
  // Kept even without a window, but InitMenu resets both values to 1, so the page has to be set
  // again after it.
  current_page_number_ = current;
  number_of_pages_ = total;
  if (menu_window_ == nullptr) return 0;
  // At the page limit the add button stays visible but disabled.
  add_page_button_->SetEnabled(total < kAnnoMenuMaxPages);
  // Without a second page there is nowhere to go: only adding is offered.
  const bool several = total > 1;
  prev_page_button_->SetShown(several);
  next_page_button_->SetShown(several);
  page_number_field_->set_hidden(!several);
  if (several) {
    // The ends of the range disable one direction: on page 1 of 3 only next works, on page 3 of 3
    // only previous.
    prev_page_button_->SetEnabled(current != 1);
    next_page_button_->SetEnabled(current != total);
    page_number_field_->SetText(std::to_string(current));
  }
  UpdateLayout();
  return 0;
}

void CAnnoMenuController::OnAddPageClick() { Click(kAnnoMenuButtonAddPage); }
void CAnnoMenuController::OnPrevPageClick() { Click(kAnnoMenuButtonPrevPage); }
void CAnnoMenuController::OnNextPageClick() { Click(kAnnoMenuButtonNextPage); }

void CAnnoMenuController::Click(uint32_t button) {
  if (delegate_ != nullptr) delegate_->OnMenuButtonClick(button);
}

// Sizes the window for the visible controls, then places them from left to right. The width sum
// and the x positions below use the same gaps and have to be changed together.
void CAnnoMenuController::UpdateLayout() {
  if (menu_window_ == nullptr) return;
  const bool several = number_of_pages_ > 1;
  const Rect prev = prev_page_button_->frame();
  const Rect field = page_number_field_->frame();
  const Rect next = next_page_button_->frame();
  const Rect add = add_page_button_->frame();
  double width = several ? kMargin + prev.width + kSpacing + field.width + kSpacing + next.width +
                               kMargin
                         : kMargin;
  width += add.width + kMargin;
  // Whole points. Going through float drops tiny double errors first: 100.00000000001 becomes 100,
  // not 101.
  width = std::ceil(static_cast<float>(width));

  const port::ui::ScreenRect old = menu_window_->frame();
  // Keeps the right edge in place: x 790 and width 10 end at 800, so a new width of 30 moves x to
  // 770.
  menu_window_->set_frame({old.x + old.width - width, old.y, width, old.height});

  const double height = menu_window_->frame().height;
  auto centred = [height](double x, const Rect& control) {
    // Centres a control vertically on a whole point: height 30 with a control of 17 gives 6.5 and
    // so 6.
    const double y = std::floor(static_cast<float>((height - control.height) / 2));
    return Rect{x, y, control.width, control.height};
  };
  double x = kMargin;
  // With one page the hidden controls keep their old frames, and the add button starts at the left
  // margin.
  if (several) {
    prev_page_button_->set_frame(centred(x, prev));
    page_number_field_->set_frame(centred(prev.width + kMargin + kSpacing, field));
    const double next_x = page_number_field_->frame().x + field.width + kSpacing;
    next_page_button_->set_frame(centred(next_x, next));
    // The add button stands a full margin from next, not the smaller-group spacing used between
    // the navigation controls.
    x = next_x + next.width + kMargin;
  }
  add_page_button_->set_frame(centred(x, add));
  menu_window_->display_if_needed();
}

// The bottom-right corner, kMargin in from both edges, worked out with the menu's present width;
// after a change of width the result is different.
Point CAnnoMenuController::CalculateMenuWindowOrigin(const port::ui::ScreenRect& frame) const {
  const double width = menu_window_ != nullptr ? menu_window_->frame().width : 0;
  return {frame.x + frame.width - width - kMargin, frame.y + kMargin};
}

// Needs an existing menu window, which ShowMenu and SetAnnoWindow check before they get here. It
// measures against the parent window's frame, not the placement's, and does nothing without a
// parent.
void CAnnoMenuController::AlignMenuWindowToRightBottom() {
  port::ui::Window* parent = menu_window_->parent_window();
  if (parent == nullptr) return;
  const Point origin = CalculateMenuWindowOrigin(parent->frame());
  const port::ui::ScreenRect frame = menu_window_->frame();
  menu_window_->set_frame({origin.x, origin.y, frame.width, frame.height});
}

void CAnnoMenuController::Reattach() {
  port::ui::Window* target = parent_view_ != nullptr ? parent_view_->window() : nullptr;
  port::ui::Window* parent = menu_window_->parent_window();
  // Nothing to do when the parent is already right, so repeated calls do not move the menu.
  if (parent == target) return;
  if (parent != nullptr) RemoveMenuWindow(*parent);
  // Without a target window the menu is left detached until a later call finds one.
  if (target != nullptr) {
    AddMenuWindow(*target);
    AlignMenuWindowToRightBottom();
  }
}

void CAnnoMenuController::AddMenuWindow(port::ui::Window& parent) {
  parent.add_child_window(*menu_window_, port::ui::WindowOrderingMode::kAbove);
}

void CAnnoMenuController::RemoveMenuWindow(port::ui::Window& parent) {
  parent.remove_child_window(*menu_window_);
}

// ---- CAnnoMenuMac -------------------------------------------------------------------------------

CAnnoMenuMac::CAnnoMenuMac(CAnnoMenuObserver* observer)
    : observer_(observer),
      controller_(std::make_unique<CAnnoMenuController>()),
      pending_(std::make_shared<Pending>()) {
  controller_->SetDelegate(this);
  // Posted work reaches the menu through this shared record and not through a captured this, so it
  // can find out that the menu is gone.
  pending_->menu = this;
}

CAnnoMenuMac::~CAnnoMenuMac() {
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    // Work still in the queue now reads null and does nothing.
    pending_->menu = nullptr;
  }
  // Cut before the controller goes, so that its teardown cannot call back into this object.
  controller_->SetDelegate(nullptr);
  controller_.reset();
}

uint32_t CAnnoMenuMac::Init(const tagAnnoMenuPlacement& placement) {
  {
    // Also stored here, so that a later SetAnnoWindow starts from this placement and not an older
    // one.
    std::lock_guard<std::mutex> lock(pending_->mutex);
    pending_->placement = placement;
  }
  return controller_->InitMenu(&placement);
}

uint32_t CAnnoMenuMac::Uninit() { return controller_->UninitMenu(); }
uint32_t CAnnoMenuMac::Show() { return controller_->ShowMenu(); }
uint32_t CAnnoMenuMac::Hide() { return controller_->HideMenu(); }
port::ui::Window* CAnnoMenuMac::GetMenuWindow() { return controller_->MenuWindow(); }

uint32_t CAnnoMenuMac::SetPageNumber(uint32_t current, uint32_t total) {
  return controller_->SetPageNumber(current, total);
}

uint32_t CAnnoMenuMac::SetAnnoWindowAsync(const tagAnnoMenuPlacement& placement) {
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    pending_->placement = placement;
  }
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  // On the main thread, or with no queue attached, the work runs at once and its result is
  // returned. Otherwise the call returns 0 before anything has been applied.
  if (!queue.is_attached() || queue.is_main_thread()) return SetAnnoWindow();
  // Only the latest placement counts once the work runs; a menu gone by then is left alone.
  queue.post([weak = std::weak_ptr<Pending>(pending_)] {
    const std::shared_ptr<Pending> pending = weak.lock();
    if (pending == nullptr) return;
    CAnnoMenuMac* menu = nullptr;
    {
      std::lock_guard<std::mutex> lock(pending->mutex);
      menu = pending->menu;
    }
    // Called after the lock is released, because SetAnnoWindow takes the same mutex, which is not
    // recursive. This relies on the menu being destroyed on the main thread, where this work runs.
    if (menu != nullptr) menu->SetAnnoWindow();
  });
  return 0;
}

uint32_t CAnnoMenuMac::SetAnnoWindow() {
  tagAnnoMenuPlacement placement;
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    // Copied so that the window work runs without the lock and a thread storing a new placement
    // does not wait for it.
    placement = pending_->placement;
  }
  return controller_->SetAnnoWindow(&placement);
}

uint32_t CAnnoMenuMac::OnMenuButtonClick(uint32_t button) {
  if (observer_ == nullptr) return 0;
  bool handled = false;
  const uint32_t result = observer_->OnMenuButtonClick(button, &handled);
  // Sets the lowest bit when the observer did not act: result 0 gives 0 if handled and 1 if not,
  // and result 4 unhandled gives 5.
  return result | (handled ? 0u : 1u);
}
