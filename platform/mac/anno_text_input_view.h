// CAnnoTextInputView: the editor the text-input controller opens over the canvas while a classic
// text box or an auto shape's text is typed. Plain text in one font and colour; it sizes itself
// from a measured line, grows with its text, lets a free text box be moved and resized by its
// dashed border and eight handles, and turns its contents into a one-range text frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "anno/anno_engine.h"
#include "anno/text/anno_font_descriptor.h"
#include "anno/text/anno_text_frame.h"
#include "port/gfx/geometry.h"
#include "port/text/font.h"
#include "port/ui/event.h"
#include "port/ui/text_view.h"

// Width and height in view points.
struct CAnnoTextInputSize {
  double width = 0;
  double height = 0;
};

// What the editor asks of its controller beyond the text view's delegate methods.
class CAnnoTextInputViewDelegate : public port::ui::TextViewDelegate {
 public:
  // Esc was pressed: the edit is to end.
  virtual int32_t KeyEscDidClick() = 0;
  virtual int32_t FontDidChange() { return 0; }

 protected:
  ~CAnnoTextInputViewDelegate() = default;
};

// All measures inside the view are page points: the content is scaled by the view scale, so the
// content bounds are in page points while the frame (in the canvas view) is in view points.
class CAnnoTextInputView final : public port::ui::TextView {
 public:
  // Handle codes of the hit test: 0 inside, 2 to 9 the handles clockwise from the top-left
  // corner, 10 the border band elsewhere. 1 is never produced.
  enum HitPos : int {
    kHitInside = 0,
    kHitNone = 1,
    kHitTopLeft = 2,
    kHitTopMiddle = 3,
    kHitTopRight = 4,
    kHitRightMiddle = 5,
    kHitBottomRight = 6,
    kHitBottomMiddle = 7,
    kHitBottomLeft = 8,
    kHitLeftMiddle = 9,
    kHitBorder = 10,
  };

  static constexpr double kTextInset = 10;       // text container inset, both directions
  static constexpr double kBorderInset = 5;      // bounds to the dashed border
  static constexpr double kHandleDiameter = 8.5;
  static constexpr double kHandleBand = 10;      // width of the band the handles are hit in
  static constexpr double kMinScale = 1e-6;

  // A new free text box at the tool frame's origin (a click point in page coordinates) in a
  // canvas of superview_bounds (view points). Null (logged) for a missing format, a scale that is
  // not finite or about 0, or a frame the window server refuses.
  static std::shared_ptr<CAnnoTextInputView> InitWithToolFrame(
      const port::gfx::Rect& tool_frame, const port::gfx::Rect& superview_bounds,
      const tagAnnoFontDescriptor* format, double view_scale, tagAnnoPointF content_offset);
  // Text for an auto shape without text yet: centred on the shape rectangle (page coordinates).
  static std::shared_ptr<CAnnoTextInputView> InitWithShapeFrame(
      const port::gfx::Rect& shape_frame, const tagAnnoFontDescriptor* format, double view_scale,
      tagAnnoPointF content_offset);
  // Re-editing a free text box over frame_rect (page coordinates), with the frame's first range.
  static std::shared_ptr<CAnnoTextInputView> InitWithShapeFrameFromTextbox(
      const port::gfx::Rect& frame_rect, const CAnnoTextFrame* text_frame, double view_scale,
      tagAnnoPointF content_offset);
  // Re-editing an auto shape's text: the view takes its frame from the text frame's bounds (the
  // rectangle is not read) and stays centred on it as it refits.
  static std::shared_ptr<CAnnoTextInputView> InitWithShapeFrameFromAutoShape(
      const port::gfx::Rect& rect, const CAnnoTextFrame* text_frame, double view_scale,
      tagAnnoPointF content_offset);

  // The formula of a new free text box's frame, before scaling (page points): the line height H
  // of the font, the click point x, y (content offset already applied) and the canvas bounds
  // BW, BH in page points. Also gives the rounded height.
  static port::gfx::Rect CalculateInitialFrame(double line_height, double x, double y,
                                               double bounds_width, double bounds_height);
  // The same for the text of a shape (x, y, w, h in page points, offset applied).
  static port::gfx::Rect CalculateInitialFrameForShape(double line_height,
                                                       const port::gfx::Rect& shape);
  // The height of "Afg" in the descriptor's font, plus twice the inset (2 x kTextInset alone
  // when nothing can be laid out).
  static double LineHeightForFont(const tagAnnoFontDescriptor& font);

  // Applies a changed format while editing; 1 for a null format, else 0.
  int32_t ApplyToolFormat(const tagAnnoToolFormat* format);
  // Fills a fresh frame from the view: one range with the text, its paragraph and font. 1 for a
  // null frame, else 0.
  int32_t GetAnnoTextFrame(CAnnoTextFrame* frame);
  // Refits the height to the text (the controller calls it after every edit).
  void TextDidChange();
  // Leaves the superview and forgets the delegate.
  void Destroy();

  // The handle code for a point in the content bounds.
  int GetMouseDownHitPos(port::gfx::Point point) const;

  void SetInputDelegate(CAnnoTextInputViewDelegate* delegate);

  bool shape_editing_mode() const { return shape_editing_mode_; }
  double view_scale() const { return view_scale_; }
  tagAnnoPointF content_offset() const { return content_offset_; }
  const std::u16string& font_family_name() const { return font_family_name_; }
  int64_t font_size() const { return font_size_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  double font_weight() const { return font_weight_; }
  CAnnoTextInputSize minimal_text_frame_size_when_resizing() const { return minimal_size_; }

  void draw_rect(const port::gfx::Rect& dirty) override;
  void mouse_down(const port::ui::Event& event) override;
  void mouse_dragged(const port::ui::Event& event) override;
  void mouse_up(const port::ui::Event& event) override;
  void key_down(const port::ui::Event& event) override;

 private:
  CAnnoTextInputView(const port::gfx::Rect& frame, double view_scale,
                     tagAnnoPointF content_offset);
  static std::shared_ptr<CAnnoTextInputView> Make(const port::gfx::Rect& frame, double view_scale,
                                                  tagAnnoPointF content_offset, const char* caller);
  // A view over page_rect (scaled, offset) set up from a frame's range: font, colour, alignment.
  static std::shared_ptr<CAnnoTextInputView> MakeForRange(const port::gfx::Rect& page_rect,
                                                          const CAnnoTextRange& range,
                                                          double view_scale,
                                                          tagAnnoPointF content_offset,
                                                          bool shape_editing_mode,
                                                          const char* caller);

  // Font, colour, inset and the editing properties from a descriptor.
  void InitTextView(const tagAnnoFontDescriptor& font);
  // Family, traits, weight and size from a descriptor, and the font they resolve to.
  void TakeFontFrom(const tagAnnoFontDescriptor& font);
  void SetTextColorFrom(const tagAnnoFontDescriptor& font);
  // (used height + 2 x inset) x scale.
  double FittedHeight();
  // One measured line of the view's font plus twice the inset, times the scale.
  double ScaledLineHeight();
  void Redisplay();

  bool shape_editing_mode_ = false;
  double view_scale_;
  tagAnnoPointF content_offset_;
  std::u16string font_family_name_;
  int64_t font_size_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  double font_weight_ = 0;
  CAnnoTextInputViewDelegate* input_delegate_ = nullptr;  // not owned: the controller

  int mouse_down_hit_pos_ = kHitInside;
  port::gfx::Point mouse_pos_in_superview_when_mouse_down_;
  port::gfx::Rect text_frame_when_mouse_down_;
  CAnnoTextInputSize minimal_size_;
};
