// The reference-counted picture passed between drawing, compositing, capturing and exporting: a
// drawable bitmap context (the target of a device context) or an immutable image.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "port/gfx/bitmap_context.h"
#include "port/gfx/image.h"

// The capture frame a bitmap could fill; defined with the canvas capturer.
struct tagAnnoContent;

// The two kinds of bitmap the engine makes.
inline constexpr int32_t kAnnoBitmapKindContext = 4;
inline constexpr int32_t kAnnoBitmapKindImage = 5;

// Pixel format codes, shared with the device context's bitmap creation.
inline constexpr uint32_t kAnnoPixelFormatUnknown = 0;
// 32 bits, little-endian, alpha (premultiplied or a skipped byte) first: bytes B, G, R, A.
inline constexpr uint32_t kAnnoPixelFormatBgra = 1;
// 32 bits, alpha (premultiplied or a skipped byte) last: bytes R, G, B, A.
inline constexpr uint32_t kAnnoPixelFormatRgba = 2;

// A packed size: the width (i32) in the low and the height (i32) in the high 32 bits.
constexpr uint64_t AnnoPackSize(int32_t width, int32_t height) {
  return uint64_t{static_cast<uint32_t>(width)} | (uint64_t{static_cast<uint32_t>(height)} << 32);
}
constexpr int32_t AnnoPackedWidth(uint64_t packed_size) {
  return static_cast<int32_t>(static_cast<uint32_t>(packed_size));
}
constexpr int32_t AnnoPackedHeight(uint64_t packed_size) {
  return static_cast<int32_t>(static_cast<uint32_t>(packed_size >> 32));
}

// A bitmap is made with reference count 0. Every holder (a device context's target, a compositor's
// texture source, the capturer's snapshot) adds one reference and drops it again; the holder whose
// drop reaches 0 destroys the bitmap, which frees its platform object. The count is atomic because
// a layer's target is held by the drawing thread and the capture worker at once; the pixels are
// not locked here. CAnnoRefPtr<CAnnoBitmap> holds a bitmap.
//
// Operations answer 0 for success and 1 for failure; without a platform object every operation
// fails (queries answer 0 or null) and leaves the caller's outputs untouched. Out buffers are new
// allocations that pass to the caller.
class CAnnoBitmap {
 public:
  CAnnoBitmap(const CAnnoBitmap&) = delete;
  CAnnoBitmap& operator=(const CAnnoBitmap&) = delete;

  // Deletes the bitmap; called by the holder that dropped the last reference.
  virtual void Destroy();
  // The platform object, opaque: a port::gfx::BitmapContext for the context kind, a
  // port::gfx::Image for the image kind; null when the bitmap has none.
  virtual const void* GetNativeHandle() const = 0;
  // Every row of the pixels in the bitmap's own format, without row padding: width × 4 bytes per
  // row, first row at the top of the picture.
  virtual uint32_t CopyPixels(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) = 0;
  // The pixels as PNG bytes (8-bit, straight alpha; see port/gfx/png_codec.h).
  virtual uint32_t EncodePng(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) = 0;
  // Packed size of the pixels; 0 without a platform object.
  virtual uint64_t GetSize() const = 0;
  // One of the pixel format codes; kAnnoPixelFormatUnknown without a platform object.
  virtual uint32_t GetPixelFormat() const = 0;
  // Copies the pixels into a pooled capture frame (render/anno_canvas_capturer.h) as the frame's
  // format, rows packed, and sets its length and description. 1 when the bitmap cannot: the base
  // and the image kind never can; the frame is then left as it was.
  virtual uint32_t FillContent(tagAnnoContent* content);
  virtual void Reserved1() {}
  virtual void Reserved2() {}

  // The drawable context of a context-kind bitmap, shared: a device context keeps drawing into it
  // after it let go of its target. Null for the image kind and without a platform object.
  virtual std::shared_ptr<port::gfx::BitmapContext> RetainBitmapContext() const { return nullptr; }
  // The picture as an image: a snapshot of the pixels drawn so far for the context kind, the image
  // itself for the image kind. None without a platform object or when memory runs out.
  virtual std::optional<port::gfx::Image> SnapshotImage() const = 0;

  int32_t Kind() const { return kind_; }

  // Adds one reference; returns the new count. Refused (logged, count unchanged) at the largest
  // count, so that the count never wraps.
  int32_t AddRef();
  // Drops one reference and destroys the bitmap when none is left; returns the new count. A drop
  // without a reference to drop is refused (logged), so a stray release never destroys a bitmap
  // another holder still uses, nor destroys it twice.
  int32_t ReleaseRef();
  int32_t RefCount() const { return ref_count_.load(std::memory_order_acquire); }

 protected:
  explicit CAnnoBitmap(int32_t kind) : kind_(kind) {}
  virtual ~CAnnoBitmap() = default;

 private:
  std::atomic<int32_t> ref_count_{0};
  const int32_t kind_;
};

// The drawable kind: a 32-bit bitmap context, the target of a device context.
class CAnnoBitmapQuartz : public CAnnoBitmap {
 public:
  // A bitmap of the packed size with its own zeroed memory of width × 4 bytes per row, format
  // kAnnoPixelFormatBgra or kAnnoPixelFormatRgba, reference count 0, stored in *out_bitmap. 1
  // (logged, *out_bitmap untouched) for a null out pointer, a width or height that is not
  // positive or above port::gfx::kMaxBitmapSide, any other format, or when the platform makes no
  // context.
  static uint32_t Create(uint64_t packed_size, uint32_t pixel_format, CAnnoBitmap** out_bitmap);
  // A bitmap over a context made elsewhere (over caller memory, for instance), shared with it.
  // 1 (logged, *out_bitmap untouched) for a null context or out pointer.
  static uint32_t CreateForContext(std::shared_ptr<port::gfx::BitmapContext> context,
                                   CAnnoBitmap** out_bitmap);

  const void* GetNativeHandle() const override { return context_.get(); }
  uint32_t CopyPixels(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) override;
  uint32_t EncodePng(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) override;
  uint64_t GetSize() const override;
  uint32_t GetPixelFormat() const override;
  // 1 (logged) without a platform object, or for pixels larger than the frame's capacity.
  uint32_t FillContent(tagAnnoContent* content) override;
  std::shared_ptr<port::gfx::BitmapContext> RetainBitmapContext() const override {
    return context_;
  }
  std::optional<port::gfx::Image> SnapshotImage() const override;

 protected:
  explicit CAnnoBitmapQuartz(std::shared_ptr<port::gfx::BitmapContext> context);
  ~CAnnoBitmapQuartz() override = default;

 private:
  std::shared_ptr<port::gfx::BitmapContext> context_;
};

// The immutable kind: an image, as the file saver makes from a captured picture and encodes.
class CAnnoBitmapCGImage : public CAnnoBitmap {
 public:
  // A bitmap holding the image (which shares its pixels), reference count 0. 1 (logged) for a null
  // out pointer.
  static uint32_t Create(port::gfx::Image image, CAnnoBitmap** out_bitmap);
  // A bitmap holding a copy of caller pixels: `height` rows `bytes_per_row` apart in `pixels`
  // (`pixel_bytes` long), first row at the top, in format kAnnoPixelFormatBgra or
  // kAnnoPixelFormatRgba. 1 (logged, *out_bitmap untouched) for a null pointer, a width or height
  // that is not positive or too large, rows shorter than width × 4 bytes, a row span whose 64-bit
  // product overflows or exceeds pixel_bytes, or any other format.
  static uint32_t CreateFromPixels(int64_t width, int64_t height, int64_t bytes_per_row,
                                   uint32_t pixel_format, const uint8_t* pixels,
                                   uint64_t pixel_bytes, CAnnoBitmap** out_bitmap);

  const void* GetNativeHandle() const override;
  uint32_t CopyPixels(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) override;
  uint32_t EncodePng(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) override;
  uint64_t GetSize() const override;
  uint32_t GetPixelFormat() const override;
  std::optional<port::gfx::Image> SnapshotImage() const override { return image_; }

 protected:
  explicit CAnnoBitmapCGImage(std::optional<port::gfx::Image> image);
  ~CAnnoBitmapCGImage() override = default;

 private:
  std::optional<port::gfx::Image> image_;
};

// The platform format of a pixel format code; none for a code no bitmap can be made in.
std::optional<port::gfx::PixelFormat> AnnoPlatformPixelFormat(uint32_t pixel_format);
// The pixel format code of a platform format.
uint32_t AnnoPixelFormatCode(port::gfx::PixelFormat format);
