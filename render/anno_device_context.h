// CAnnoDeviceContext, the one drawing interface of the engine: resources made and released as
// opaque handles, shapes, recorded paths, bitmaps, images and text drawn into a target bitmap, and
// the dirty rectangle that records which part of the target drawing changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "anno/anno_engine.h"
#include "anno/doc/anno_transform.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_bitmap.h"
#include "render/anno_dirty_rect.h"
#include "render/anno_draw_types.h"
#include "render/anno_image_cache.h"
#include "render/anno_path_geometry.h"

class CAnnoTextBox;
struct tagAnnoParagraphFormat;
namespace port::text {
class AttributedString;
}

// Handles. Each is made by one Create operation of a context and given back through the Release
// operation of its kind on the same context; their content belongs to the implementation.
struct AnnoDCColor;
struct AnnoDCGradient;
struct AnnoDCStrokeStyle;
struct AnnoDCBrush;
struct AnnoDCTextAttributes;
// A text format and a text layout have the same shape, so one release path serves both.
struct AnnoDCTextLayout;
using AnnoDCTextFormat = AnnoDCTextLayout;
struct AnnoDCImage;

// The kind every context of the engine has.
inline constexpr uint32_t kAnnoDeviceContextKind = 3;

// Colours come in two encodings, and mixing them up swaps red and blue:
//   - RGB with a separate f32 alpha from 0 to 1 (colours, plain gradients, clearing, text): red in
//     bits 0-7, green in 8-15, blue in 16-23, bits 24-31 ignored (0x00BBGGRR);
//   - ARGB (brushes and brush gradients): alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
// Every 8-bit channel becomes a component by dividing by 255.
//
// Wide strings hold one UTF-16 code unit in the low 16 bits of every element (a character outside
// the basic plane as its two surrogates); they are never read as UTF-32.
//
// Results: 0 success, 1 failure; a Create operation returns its handle or null. Every operation
// that draws or creates a colour or brush answers 1 (or null) while no bitmap is attached.
// Releasing a null handle does nothing and answers 0.
//
// A drawing pass: BeginDraw, drawing calls (each followed by the caller's InvalidateDrawnRect),
// EndDraw. Drawing does not grow the dirty rectangle by itself.
//
// A context is used by one thread at a time; nothing in it is locked.
class CAnnoDeviceContext {
 public:
  CAnnoDeviceContext(const CAnnoDeviceContext&) = delete;
  CAnnoDeviceContext& operator=(const CAnnoDeviceContext&) = delete;
  // Releases the cached images and the reference on the target.
  virtual ~CAnnoDeviceContext();

  // ---- The interface, in its slot order ----------------------------------------------------
  // Kept for the interface's shape; never called by the engine.
  virtual void Reserved1() {}
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  virtual uint32_t Reserved10() = 0;

  // Makes the transform from user space to target pixels exactly the transform's matrix.
  virtual uint32_t SetTransform(const CAnnoTransform& transform) = 0;
  // Writes the current transform into transform's matrix. The interface writes nothing.
  virtual uint32_t GetTransform(CAnnoTransform& transform) {
    (void)transform;
    return 0;
  }
  virtual uint32_t BeginDraw() = 0;
  virtual uint32_t EndDraw() = 0;
  // A new bitmap (reference count 0) of the packed size in pixel format 1 (B, G, R, A) or 2
  // (R, G, B, A), stored in *out_bitmap; the caller's first reference is taken by SetTarget.
  virtual uint32_t CreateBitmap(uint64_t packed_size, uint32_t pixel_format,
                                CAnnoBitmap** out_bitmap) = 0;
  virtual AnnoDCColor* CreateColor(const uint32_t* rgb, float alpha) = 0;
  // Cap 0 butt, 1 round, 2 square; join 0 miter, 1 round, 2 bevel; the dash description's style.
  virtual AnnoDCStrokeStyle* CreateStrokeStyle(const uint32_t* cap, const uint32_t* join,
                                               const tagAnnoDashDesc* dash) = 0;
  // count stops, each an RGB colour, an alpha and a position.
  virtual AnnoDCGradient* CreateGradient(const uint32_t* rgb, const float* alphas,
                                         const float* positions, int32_t count) = 0;
  virtual AnnoDCTextAttributes* CreateDefaultTextAttributes() = 0;
  virtual AnnoDCTextAttributes* CreateTextAttributes(const tagAnnoFontDescriptor* font,
                                                     const tagAnnoParagraphFormat* paragraph) = 0;
  virtual AnnoDCTextLayout* CreateTextLayout(CAnnoTextBox* text_box) {
    (void)text_box;
    return nullptr;
  }
  virtual AnnoDCTextFormat* CreateTextFormat(const std::wstring& text, const tagAnnoRectF& rect,
                                             const tagAnnoFontDescriptor* font,
                                             const tagAnnoParagraphFormat* paragraph) = 0;
  virtual uint32_t ReleaseTextFormat(AnnoDCTextFormat** format) = 0;
  virtual uint32_t ReleaseColor(AnnoDCColor** color) = 0;
  virtual uint32_t ReleaseGradient(AnnoDCGradient** gradient) = 0;
  virtual uint32_t ReleaseStrokeStyle(AnnoDCStrokeStyle** style) = 0;
  virtual uint32_t ReleaseTextAttributes(AnnoDCTextAttributes** attributes) = 0;
  virtual uint32_t ReleaseTextLayout(AnnoDCTextLayout** layout) {
    (void)layout;
    return 1;
  }
  // size[0] is the width to lay the text out in; size[0] and size[1] receive the text's width
  // and height.
  virtual uint32_t MeasureText(AnnoDCTextAttributes* attributes, const std::wstring& text,
                               float* size) = 0;
  virtual AnnoDCImage* LoadImage(const std::wstring& path) {
    (void)path;
    return nullptr;
  }
  virtual void ReleaseImage(AnnoDCImage** image) { (void)image; }
  virtual AnnoDCBrush* CreateSolidBrush(uint32_t argb) {
    (void)argb;
    return nullptr;
  }
  virtual AnnoDCBrush* Reserved11() { return nullptr; }
  // line: start x, start y, end x, end y.
  virtual AnnoDCBrush* CreateLinearGradientBrush(const uint32_t* argb, const float* positions,
                                                 int32_t count, const float* line) {
    (void)argb, (void)positions, (void)count, (void)line;
    return nullptr;
  }
  // origin_offset: two i32, the gradient origin's offset from the circle's centre.
  virtual AnnoDCBrush* CreateRadialGradientBrush(const uint32_t* argb, const float* positions,
                                                 int32_t count, const tagAnnoCircle* circle,
                                                 const int32_t* origin_offset) {
    (void)argb, (void)positions, (void)count, (void)circle, (void)origin_offset;
    return nullptr;
  }
  virtual void ReleaseBrush(AnnoDCBrush** brush) { (void)brush; }
  // Clears the whole target to transparent, then fills it with the colour unless alpha is 0.
  virtual uint32_t Clear(const uint32_t* rgb, float alpha) = 0;
  // ClearAndInvalidate: the rectangle is accepted and not read.
  virtual uint32_t ClearRect(const tagAnnoRectF& rect, const uint32_t* rgb, float alpha);
  // A null stroke style draws with the cap, join and dash the target last had.
  virtual uint32_t DrawLine(const tagAnnoPointF& start, const tagAnnoPointF& end,
                            const AnnoDCColor* color, AnnoDCStrokeStyle* style, float width) = 0;
  virtual uint32_t DrawEllipse(const tagAnnoEllipse& ellipse, const AnnoDCColor* color,
                               AnnoDCStrokeStyle* style, float width) = 0;
  virtual uint32_t FillEllipse(const tagAnnoEllipse& ellipse, const AnnoDCColor* color) = 0;
  virtual uint32_t DrawRectangle(const tagAnnoRectF& rect, const AnnoDCColor* color,
                                 AnnoDCStrokeStyle* style, float width) = 0;
  virtual uint32_t FillRectangle(const tagAnnoRectF& rect, const AnnoDCColor* color) = 0;
  // bounds (may be null) receives the bounding box of the path, control points included.
  virtual uint32_t DrawGeometry(const CAnnoPathGeometry& geometry, const AnnoDCColor* color,
                                AnnoDCStrokeStyle* style, tagAnnoRectF* bounds, float width) = 0;
  virtual uint32_t FillGeometry(const CAnnoPathGeometry& geometry, const AnnoDCColor* color,
                                tagAnnoRectF* bounds) = 0;
  virtual uint32_t DrawText(const tagAnnoRectF& rect, const AnnoDCColor* color,
                            AnnoDCTextAttributes* attributes, const std::wstring& text) = 0;
  virtual uint32_t DrawRichText(const tagAnnoRectF& rect,
                                const port::text::AttributedString* text) = 0;
  virtual uint32_t DrawTextWithFormat(const tagAnnoRectF& rect, const AnnoDCColor* color,
                                      AnnoDCTextFormat* format, const std::wstring& text) = 0;
  virtual uint32_t FillRadialGradient(const tagAnnoCircle& circle, const AnnoDCGradient* gradient) {
    (void)circle, (void)gradient;
    return 0;
  }
  virtual uint32_t DrawBitmap(CAnnoBitmap* bitmap, tagAnnoRectF rect) {
    (void)bitmap, (void)rect;
    return 0;
  }
  virtual uint32_t Reserved12() { return 0; }
  virtual uint32_t DrawImage(const tagAnnoRectF& rect, const AnnoDCImage* image) {
    (void)rect, (void)image;
    return 0;
  }
  virtual uint32_t Reserved13() { return 0; }
  virtual uint32_t Reserved14() { return 0; }
  virtual uint32_t DrawTextLayout(CAnnoTextBox* text_box, const AnnoDCColor* color,
                                  AnnoDCTextLayout* layout) {
    (void)text_box, (void)color, (void)layout;
    return 1;
  }
  virtual uint32_t DrawTextSelection(CAnnoTextBox* text_box) {
    (void)text_box;
    return 1;
  }
  virtual uint32_t DrawTextCaret(CAnnoTextBox* text_box, AnnoDCTextLayout* layout) {
    (void)text_box, (void)layout;
    return 1;
  }
  virtual uint32_t MeasureTextLayout(CAnnoTextBox* text_box, AnnoDCTextLayout* layout) {
    (void)text_box, (void)layout;
    return 1;
  }
  virtual uint32_t FillGeometryWithBrush(const CAnnoPathGeometry& geometry,
                                         const AnnoDCBrush* brush, tagAnnoRectF* bounds) {
    (void)geometry, (void)brush, (void)bounds;
    return 1;
  }
  // Makes the bitmap's pixels the ones drawing reaches; null detaches, so that nothing is drawn
  // until the next bitmap. 1, changing nothing, for a bitmap that cannot be drawn into.
  virtual uint32_t AttachBitmap(CAnnoBitmap* bitmap) = 0;
  // Limits drawing and clearing to rectangles of target pixels (the dirty rectangle's space: y
  // upward from the bottom row; together, their union) until the matching PopClip; clips nest,
  // each inside the last. Rectangles on pixel boundaries leave no partly covered pixels at their
  // edges. 1, nothing changed, for no rectangles or an empty one. The base context cannot clip:
  // 1 (and PopClip then answers 1 as well).
  virtual uint32_t PushDeviceClip(std::span<const tagAnnoRect> device_rects) {
    (void)device_rects;
    return 1;
  }
  virtual uint32_t PopClip() { return 1; }

  // ---- Operations of every context -----------------------------------------------------------
  // Makes the bitmap (or nothing, for null) the target: attaches it, takes one reference on it
  // and drops the one on the old target (destroying it when that was the last). 1, with the old
  // target and its count as they were, when the bitmap cannot be attached. After a null target
  // every drawing operation answers 1.
  uint32_t SetTarget(CAnnoBitmap* bitmap);
  CAnnoBitmap* Target() const { return target_.Get(); }
  // Clear, then the whole target becomes dirty.
  uint32_t ClearAndInvalidate(const uint32_t* rgb, float alpha);
  // Grows the dirty rectangle by a rectangle just drawn with a line of line_width (user space):
  // see CAnnoDirtyRect::UniteDrawn. Nothing without a target.
  void InvalidateDrawnRect(const tagAnnoRectF& rect, float line_width);
  // When the text box asks for a new layout: releases the one it holds, builds a new one, stores
  // it in the box (null when none could be built, so that the box never keeps the released one)
  // and measures it. Nothing for a null box.
  void UpdateTextLayout(CAnnoTextBox* text_box);

  // The dirty rectangle in target pixels; reset only by its reader, the layer refresh.
  const tagAnnoRect& DirtyRect() const { return dirty_.Rect(); }
  bool IsDirtyRectEmpty() const { return dirty_.IsEmpty(); }
  void ResetDirtyRect() { dirty_.Reset(); }
  // Grows the dirty rectangle by rect as given, for routines that mark a known area.
  void UniteDirtyRect(const tagAnnoRect& rect) { dirty_.Unite(rect); }
  uint32_t Kind() const { return kAnnoDeviceContextKind; }

  // The image cache (one per context, at most CAnnoImageCache::kMaxCachedImages images): the
  // image of the file at key, loaded once and kept for owner; null when it cannot be loaded.
  // The cache owns the image; callers use it for one drawing call.
  AnnoDCImage* FindOrAddCachedImage(const std::wstring& key, uint64_t owner);
  void RemoveCachedImage(const std::wstring& key, uint64_t owner);
  void DropImageCacheOwner(uint64_t owner);
  const CAnnoImageCache& ImageCache() const { return image_cache_; }

 protected:
  CAnnoDeviceContext();
  // Releases every cached image through ReleaseImage. A derived context calls it from its own
  // destructor, while its ReleaseImage still runs; the base destructor finds nothing left.
  void ReleaseImageCache() { image_cache_.ReleaseAll(); }

 private:
  // The cache loads and releases through the context's own image operations.
  class ImageLoader final : public CAnnoImageLoader {
   public:
    explicit ImageLoader(CAnnoDeviceContext& context) : context_(context) {}
    AnnoImageHandle LoadImageFile(const std::wstring& path) override;
    void ReleaseImageHandle(AnnoImageHandle image) override;

   private:
    CAnnoDeviceContext& context_;  // the context that holds this loader
  };

  CAnnoRefPtr<CAnnoBitmap> target_;
  CAnnoDirtyRect dirty_;
  ImageLoader image_loader_{*this};  // before the cache, which uses it until its destruction
  CAnnoImageCache image_cache_{image_loader_};
};
