// CAnnoDeviceContextQuartz: the drawing interface over a bitmap context of the platform layer
// (port::gfx), with the records behind its colour, gradient, stroke-style, brush and image handles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/gradient.h"
#include "port/gfx/image.h"
#include "port/text/attributed_string.h"
#include "port/text/layout_manager.h"
#include "port/text/string_drawing.h"
#include "render/anno_device_context.h"
#include "render/anno_path_builder_sink.h"

struct AnnoDCColor {
  port::gfx::Color color;
};

struct AnnoDCGradient {
  port::gfx::Gradient gradient;
};

// A stroke style keeps the dash lengths it last built, with the width and style they were built
// for, because one style is often reused for every segment of a stroke.
struct AnnoDCStrokeStyle {
  uint32_t cap = kAnnoCapButt;
  uint32_t join = kAnnoJoinMiter;
  uint32_t dash_style = kAnnoDashSolid;
  std::vector<double> dash_lengths;  // on/off lengths in user space; empty: solid
  float built_width = 0;
  uint32_t built_dash_style = kAnnoDashSolid;
};

// Brush kinds; kind 1 is reserved: nothing makes it, filling answers 1 for it.
enum AnnoBrushKind : uint32_t {
  kAnnoBrushSolid = 0,
  kAnnoBrushReserved = 1,
  kAnnoBrushLinearGradient = 2,
  kAnnoBrushRadialGradient = 3,
};

// A linear brush runs from (x0, y0) to (x1, y1). A radial brush has its gradient origin in
// (x0, y0) with the start radius (0) and its centre in (x1, y1) with the end radius.
struct AnnoDCBrush {
  uint32_t kind = kAnnoBrushSolid;
  std::optional<port::gfx::Color> color;        // kind 0
  std::optional<port::gfx::Gradient> gradient;  // kinds 2 and 3
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  float start_radius = 0;
  float end_radius = 0;
};

struct AnnoDCImage {
  port::gfx::Image image;
};

// Text attributes: the font, foreground colour, paragraph style, underline and strikethrough.
// Drawing text stores the colour it draws with as the foreground colour.
struct AnnoDCTextAttributes {
  port::text::TextAttributes attributes;
};

// Text formats and text layouts share this shape. A format holds its rectangle and its attributes
// (none when they could not be made) and no layout; a layout holds the attributes, the text laid
// out in the text box's text rectangle, the origin of its first line fragment in context
// coordinates and the text rectangle's far corner moved down as the origin was.
struct AnnoDCTextLayout {
  std::unique_ptr<AnnoDCTextAttributes> attributes;
  std::optional<port::text::LayoutManager> layout;
  tagAnnoRectF rect{};
  tagAnnoPointF origin{};
  tagAnnoPointF end{};
};

// A text box without a font size list grows (doubling its height) while its text overflows, but
// never past this height: text that growing cannot fit (a glyph wider than the box) would
// otherwise double it without end.
inline constexpr int32_t kAnnoMaxGrownTextBoxHeight = 16384;
// The selection highlight: 0x00BBGGRR with its alpha.
inline constexpr uint32_t kAnnoTextSelectionRgb = 0xEB710F;
inline constexpr float kAnnoTextSelectionAlpha = 50.0f / 255.0f;
// Font sizes of the list a text box fits itself from are one byte, like the font descriptor's.
inline constexpr uint32_t kAnnoMaxFontSize = 255;

// The dash lengths of a dash style for a line of width w (multiples of w: dash 4, 4; dot 0.5, 4;
// dash-dot 4, 4, 0.5, 4; dash-dot-dot 4, 4, 0.5, 4, 0.5, 4). Empty for solid and any unknown style.
std::vector<double> AnnoDashLengths(uint32_t dash_style, float width);
// Builds the style's dash lengths for width unless they were built for the same style and a
// width within 1e-6; returns them.
const std::vector<double>& AnnoBuildDashLengths(AnnoDCStrokeStyle& style, float width);

// Draws into the bitmap context of its target (a bitmap of the context kind). Its own failures
// are answered with 1 or null and logged; so is every refusal of the platform layer, which it
// reports instead of hiding: a shape whose coordinates, widths or colours the platform refuses
// answers 1 and nothing of it is drawn. Strokes need a width that does not count as zero (a line
// format from a received object may hold any width). Matrices are checked before they reach the
// platform: singular or non-finite ones are refused.
//
// Text: attributes from font descriptors (an unknown family falls back to Helvetica), text formats,
// measuring, text drawn into rectangles, rich text drawn as one attributed string, and the text
// layouts of text boxes: fitting through the font size list or growing, glyph rectangles, the
// overflow mark, the selection highlight and the caret.
//
// Recorded paths are replayed into the context itself, which is their path target
// (CAnnoPathBuilder); the path operations build the platform context's current path.
class CAnnoDeviceContextQuartz final : public CAnnoDeviceContext, public CAnnoPathBuilder {
 public:
  CAnnoDeviceContextQuartz() = default;
  ~CAnnoDeviceContextQuartz() override;

  uint32_t Reserved10() override { return 0; }
  uint32_t SetTransform(const CAnnoTransform& transform) override;
  uint32_t GetTransform(CAnnoTransform& transform) override;
  uint32_t BeginDraw() override { return 0; }
  uint32_t EndDraw() override { return 0; }
  uint32_t CreateBitmap(uint64_t packed_size, uint32_t pixel_format,
                        CAnnoBitmap** out_bitmap) override;
  AnnoDCColor* CreateColor(const uint32_t* rgb, float alpha) override;
  AnnoDCStrokeStyle* CreateStrokeStyle(const uint32_t* cap, const uint32_t* join,
                                       const tagAnnoDashDesc* dash) override;
  AnnoDCGradient* CreateGradient(const uint32_t* rgb, const float* alphas, const float* positions,
                                 int32_t count) override;
  // White, the bold system font at 9 points, centred, truncated at the tail. Made whether or not
  // a bitmap is attached.
  AnnoDCTextAttributes* CreateDefaultTextAttributes() override;
  AnnoDCTextAttributes* CreateTextAttributes(const tagAnnoFontDescriptor* font,
                                             const tagAnnoParagraphFormat* paragraph) override;
  AnnoDCTextLayout* CreateTextLayout(CAnnoTextBox* text_box) override;
  AnnoDCTextFormat* CreateTextFormat(const std::wstring& text, const tagAnnoRectF& rect,
                                     const tagAnnoFontDescriptor* font,
                                     const tagAnnoParagraphFormat* paragraph) override;
  uint32_t ReleaseTextFormat(AnnoDCTextFormat** format) override;
  uint32_t ReleaseColor(AnnoDCColor** color) override;
  uint32_t ReleaseGradient(AnnoDCGradient** gradient) override;
  uint32_t ReleaseStrokeStyle(AnnoDCStrokeStyle** style) override;
  uint32_t ReleaseTextAttributes(AnnoDCTextAttributes** attributes) override;
  uint32_t ReleaseTextLayout(AnnoDCTextLayout** layout) override;
  uint32_t MeasureText(AnnoDCTextAttributes* attributes, const std::wstring& text,
                       float* size) override;
  // Reads a PNG file.
  AnnoDCImage* LoadImage(const std::wstring& path) override;
  // Releases the image and clears the handle.
  void ReleaseImage(AnnoDCImage** image) override;
  AnnoDCBrush* CreateSolidBrush(uint32_t argb) override;
  AnnoDCBrush* Reserved11() override { return nullptr; }
  AnnoDCBrush* CreateLinearGradientBrush(const uint32_t* argb, const float* positions,
                                         int32_t count, const float* line) override;
  AnnoDCBrush* CreateRadialGradientBrush(const uint32_t* argb, const float* positions,
                                         int32_t count, const tagAnnoCircle* circle,
                                         const int32_t* origin_offset) override;
  void ReleaseBrush(AnnoDCBrush** brush) override;
  // Covers the whole bitmap whatever the transform.
  uint32_t Clear(const uint32_t* rgb, float alpha) override;
  uint32_t DrawLine(const tagAnnoPointF& start, const tagAnnoPointF& end, const AnnoDCColor* color,
                    AnnoDCStrokeStyle* style, float width) override;
  // The ellipse inscribed in the rectangle from (centre − radius) of size 2 × radius.
  uint32_t DrawEllipse(const tagAnnoEllipse& ellipse, const AnnoDCColor* color,
                       AnnoDCStrokeStyle* style, float width) override;
  uint32_t FillEllipse(const tagAnnoEllipse& ellipse, const AnnoDCColor* color) override;
  // The rectangle with origin (left, top) and size (right − left, bottom − top).
  uint32_t DrawRectangle(const tagAnnoRectF& rect, const AnnoDCColor* color,
                         AnnoDCStrokeStyle* style, float width) override;
  uint32_t FillRectangle(const tagAnnoRectF& rect, const AnnoDCColor* color) override;
  uint32_t DrawGeometry(const CAnnoPathGeometry& geometry, const AnnoDCColor* color,
                        AnnoDCStrokeStyle* style, tagAnnoRectF* bounds, float width) override;
  // Always with the non-zero winding rule.
  uint32_t FillGeometry(const CAnnoPathGeometry& geometry, const AnnoDCColor* color,
                        tagAnnoRectF* bounds) override;
  // The text in the rectangle with origin (left, top) and size (right − left, bottom − top),
  // hanging from its top edge in the engine's flipped (y-down) frame, broken into lines as the
  // attributes' paragraph style says, clipped to it and its last visible line truncated. The
  // colour becomes the attributes' foreground colour. Checked in this order: 1 without a
  // bitmap or for text that is not valid UTF-16; 0, nothing drawn, for a rectangle without area;
  // 1 without attributes or colour, or when the platform refuses the text.
  uint32_t DrawText(const tagAnnoRectF& rect, const AnnoDCColor* color,
                    AnnoDCTextAttributes* attributes, const std::wstring& text) override;
  // The attributed string drawn as DrawText draws (lists and bullets are the rich-text view's).
  uint32_t DrawRichText(const tagAnnoRectF& rect,
                        const port::text::AttributedString* text) override;
  uint32_t DrawTextWithFormat(const tagAnnoRectF& rect, const AnnoDCColor* color,
                              AnnoDCTextFormat* format, const std::wstring& text) override;
  // The gradient from the centre with radius 0 to the circle's radius.
  uint32_t FillRadialGradient(const tagAnnoCircle& circle, const AnnoDCGradient* gradient) override;
  // The bitmap's current pixels scaled into the rectangle.
  uint32_t DrawBitmap(CAnnoBitmap* bitmap, tagAnnoRectF rect) override;
  uint32_t Reserved12() override { return 1; }
  // The image scaled into the rectangle and mirrored vertically: its first row along the
  // rectangle's top edge (the smaller y), so that it stands upright in the engine's flipped
  // (y-down) drawing frame.
  uint32_t DrawImage(const tagAnnoRectF& rect, const AnnoDCImage* image) override;
  uint32_t DrawTextLayout(CAnnoTextBox* text_box, const AnnoDCColor* color,
                          AnnoDCTextLayout* layout) override;
  uint32_t DrawTextSelection(CAnnoTextBox* text_box) override;
  uint32_t DrawTextCaret(CAnnoTextBox* text_box, AnnoDCTextLayout* layout) override;
  uint32_t MeasureTextLayout(CAnnoTextBox* text_box, AnnoDCTextLayout* layout) override;
  // Fills with the geometry's rule: non-zero winding for a non-zero fill mode, even-odd for 0.
  uint32_t FillGeometryWithBrush(const CAnnoPathGeometry& geometry, const AnnoDCBrush* brush,
                                 tagAnnoRectF* bounds) override;
  // Only bitmaps of the context kind can be attached; null detaches.
  uint32_t AttachBitmap(CAnnoBitmap* bitmap) override;
  // Saves the graphics state and clips to the rectangles, whatever the transform.
  uint32_t PushDeviceClip(std::span<const tagAnnoRect> device_rects) override;
  // Restores the state saved by the last PushDeviceClip; 1 without one.
  uint32_t PopClip() override;

  // CAnnoPathBuilder: the platform context's current path. A point the platform refuses is
  // remembered until the next BeginPath, so that the drawing of the path answers 1.
  void ClosePath() override;
  void BeginPath() override;
  void MoveTo(const tagAnnoPointF& point) override;
  void LineTo(const tagAnnoPointF& end) override;
  void QuadCurveTo(const tagAnnoPointF& control, const tagAnnoPointF& end) override;
  void CurveTo(const tagAnnoPointF& control1, const tagAnnoPointF& control2,
               const tagAnnoPointF& end) override;

  // The platform context drawn into; null while no bitmap is attached.
  port::gfx::BitmapContext* PlatformContext() const { return context_.get(); }

 private:
  // Cap, join, dash, width and stroke colour for one stroke; 1 without a context or colour, for a
  // width that is zero, negative or not finite, or when the platform refuses a setting.
  uint32_t SetUpStroke(const AnnoDCColor* color, AnnoDCStrokeStyle* style, float width,
                       const char* caller);
  // Strokes the current path after SetUpStroke; the path is consumed either way.
  uint32_t StrokeCurrentPath(const AnnoDCColor* color, AnnoDCStrokeStyle* style, float width,
                             const char* caller);
  uint32_t FillCurrentPath(const AnnoDCColor* color, port::gfx::FillRule rule, const char* caller);
  // Replays the geometry into a fresh current path and writes its bounds; 1 when the geometry
  // could not be replayed whole.
  uint32_t ReplayGeometry(const CAnnoPathGeometry& geometry, tagAnnoRectF* bounds,
                          const char* caller);
  uint32_t FillBrushRegion(const AnnoDCBrush& brush, port::gfx::FillRule rule);
  uint32_t NoContext(const char* caller) const;
  // One pass of CreateTextLayout: the text in the font and paragraph laid out in the box's text
  // rectangle and placed by its vertical alignment, then measured; null when no attributes or
  // layout can be made.
  std::unique_ptr<AnnoDCTextLayout> BuildTextLayout(CAnnoTextBox& box,
                                                    const tagAnnoFontDescriptor& font,
                                                    const tagAnnoParagraphFormat& paragraph,
                                                    const std::u16string& units);
  // Three squares at the centre of the box's bounds, for text that does not fit its rectangle.
  uint32_t DrawOverflowMark(CAnnoTextBox& box, const AnnoDCColor* color);

  std::shared_ptr<port::gfx::BitmapContext> context_;
  bool path_refused_ = false;  // a path operation since the last BeginPath was refused
  uint32_t clip_depth_ = 0;     // PushDeviceClip states not yet popped, on this platform context
};
