// Bitmaps over the platform's bitmap contexts and images: the atomic reference count, the pixel
// format codes, row copies without padding and PNG encoding.
#include "render/anno_bitmap.h"

#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "engine/anno_log.h"
#include "engine/bounded_copy.h"
#include "port/gfx/png_codec.h"
#include "render/anno_canvas_capturer.h"

namespace {

using port::gfx::PixelFormat;

constexpr uint32_t kDone = 0;
constexpr uint32_t kFailed = 1;
constexpr int kBitsPerByte = 8;

// Each platform format with its code. The first entry of a code is the format bitmaps of that code
// are made in; a skipped alpha byte counts as alpha, as it lies in the same place.
struct FormatCodeEntry {
  PixelFormat format;
  uint32_t code;
};
constexpr FormatCodeEntry kFormatCodes[] = {
    {PixelFormat::kPremultipliedFirst32Little, kAnnoPixelFormatBgra},
    {PixelFormat::kNoneSkipFirst32Little, kAnnoPixelFormatBgra},
    {PixelFormat::kPremultipliedLast32Big, kAnnoPixelFormatRgba},
};

// Multiplies in 64 bits; false when the product does not fit.
bool MultiplyFits(uint64_t a, uint64_t b, uint64_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

// Rows of pixels in memory, as a bitmap describes them.
struct SourceRows {
  const uint8_t* data = nullptr;
  uint64_t data_size = 0;  // bytes readable from data
  uint64_t stride = 0;     // bytes from one row to the next
  int64_t width = 0;
  int64_t height = 0;
  int64_t bits_per_pixel = 0;
};

// The packed row length and total size of `rows`, after checking that every row lies inside the
// readable memory and the total fits the u32 size the caller receives. False (logged) otherwise.
bool MeasurePackedRows(const SourceRows& rows, const char* caller, uint64_t& row_bytes,
                       uint64_t& total) {
  if (rows.data == nullptr || rows.width <= 0 || rows.height <= 0 || rows.bits_per_pixel <= 0 ||
      rows.bits_per_pixel % kBitsPerByte != 0) {
    ANNO_LOG_WARNING("[%s] no pixels to copy (%lld x %lld, %lld bits per pixel)", caller,
                     static_cast<long long>(rows.width), static_cast<long long>(rows.height),
                     static_cast<long long>(rows.bits_per_pixel));
    return false;
  }
  const auto width = static_cast<uint64_t>(rows.width);
  const auto height = static_cast<uint64_t>(rows.height);
  const auto bytes_per_pixel = static_cast<uint64_t>(rows.bits_per_pixel / kBitsPerByte);
  uint64_t span_before_last = 0;
  if (!MultiplyFits(width, bytes_per_pixel, row_bytes) ||
      !MultiplyFits(row_bytes, height, total) || total > std::numeric_limits<uint32_t>::max() ||
      !MultiplyFits(rows.stride, height - 1, span_before_last)) {
    ANNO_LOG_WARNING("[%s] %lld x %lld pixels overflow the copy size", caller,
                     static_cast<long long>(rows.width), static_cast<long long>(rows.height));
    return false;
  }
  if (rows.stride < row_bytes || span_before_last > rows.data_size ||
      rows.data_size - span_before_last < row_bytes) {
    ANNO_LOG_WARNING("[%s] rows %llu bytes apart in %llu bytes do not hold %llu-byte rows", caller,
                     static_cast<unsigned long long>(rows.stride),
                     static_cast<unsigned long long>(rows.data_size),
                     static_cast<unsigned long long>(row_bytes));
    return false;
  }
  return true;
}

// Copies every row of `rows` into a new buffer without padding and hands it to the caller. The
// outputs change only on success.
uint32_t CopyRowsWithoutPadding(const SourceRows& rows, const char* caller,
                                std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) {
  uint64_t row_bytes = 0;
  uint64_t total = 0;
  if (!MeasurePackedRows(rows, caller, row_bytes, total)) return kFailed;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[total]);
  if (!buffer) {
    ANNO_LOG_ERROR("[%s] no memory for %llu bytes of pixels", caller,
                   static_cast<unsigned long long>(total));
    return kFailed;
  }
  for (uint64_t row = 0; row < static_cast<uint64_t>(rows.height); ++row) {
    if (CopyBounded(buffer.get() + row * row_bytes, row_bytes, rows.data + row * rows.stride,
                    row_bytes) != kBoundedCopyDone) {
      ANNO_LOG_ERROR("[%s] the copy of row %llu was refused", caller,
                     static_cast<unsigned long long>(row));
      return kFailed;
    }
  }
  out_buffer = std::move(buffer);
  out_size = static_cast<uint32_t>(total);
  return kDone;
}

// The rows of a bitmap context's memory.
SourceRows ContextRows(port::gfx::BitmapContext& context) {
  SourceRows rows;
  rows.data = context.data();
  rows.stride = context.bytes_per_row();
  rows.width = context.width();
  rows.height = context.height();
  rows.bits_per_pixel = context.bits_per_pixel();
  // The context's memory is exactly its rows (a product that overflows leaves 0, refused later).
  if (rows.height <= 0 ||
      !MultiplyFits(rows.stride, static_cast<uint64_t>(rows.height), rows.data_size)) {
    rows.data_size = 0;
  }
  return rows;
}

// Copies 32-bit `rows` into the capture frame, packed, as bytes B, G, R and the fourth byte
// (unused by the frame's format); red_first: the rows hold R, G, B, A and are swapped. Only the
// frame's pixels, length and description change, and only on success; 1 (logged) for a frame
// without block or one too small for the rows.
uint32_t FillContentFromRows(const SourceRows& rows, bool red_first, const char* caller,
                             tagAnnoContent* content) {
  if (content == nullptr || content->data == nullptr) {
    ANNO_LOG_WARNING("[%s] no frame to fill", caller);
    return kFailed;
  }
  uint64_t row_bytes = 0;
  uint64_t total = 0;
  if (!MeasurePackedRows(rows, caller, row_bytes, total)) return kFailed;
  if (rows.bits_per_pixel != port::gfx::kBitsPerPixel || total > content->capacity) {
    ANNO_LOG_WARNING("[%s] %lld x %lld pixels do not fit a frame of %llu bytes", caller,
                     static_cast<long long>(rows.width), static_cast<long long>(rows.height),
                     static_cast<unsigned long long>(content->capacity));
    return kFailed;
  }
  for (uint64_t row = 0; row < static_cast<uint64_t>(rows.height); ++row) {
    const uint8_t* source = rows.data + row * rows.stride;
    uint8_t* target = content->data + row * row_bytes;
    if (!red_first) {
      std::memcpy(target, source, row_bytes);
      continue;
    }
    for (uint64_t byte = 0; byte < row_bytes; byte += port::gfx::kBytesPerPixel) {
      target[byte] = source[byte + 2];
      target[byte + 1] = source[byte + 1];
      target[byte + 2] = source[byte];
      target[byte + 3] = source[byte + 3];
    }
  }
  content->length = total;
  content->format = kAnnoContentFormatBgrx;
  content->width = static_cast<uint32_t>(rows.width);
  content->height = static_cast<uint32_t>(rows.height);
  content->bytes_per_row = static_cast<uint32_t>(row_bytes);
  return kDone;
}

// Encodes the image as PNG into a new buffer handed to the caller. An image that yields no bytes,
// or more than a u32 size can count, is a failure; the outputs change only on success.
uint32_t EncodeImageAsPng(const std::optional<port::gfx::Image>& image, const char* caller,
                          std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) {
  if (!image) {
    ANNO_LOG_WARNING("[%s] no picture to encode", caller);
    return kFailed;
  }
  const std::optional<std::vector<uint8_t>> encoded = port::gfx::encode_png(*image);
  if (!encoded || encoded->empty() || encoded->size() > std::numeric_limits<uint32_t>::max()) {
    ANNO_LOG_WARNING("[%s] PNG encoding produced no usable bytes", caller);
    return kFailed;
  }
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[encoded->size()]);
  if (!buffer ||
      CopyBounded(buffer.get(), encoded->size(), encoded->data(), encoded->size()) !=
          kBoundedCopyDone) {
    ANNO_LOG_ERROR("[%s] cannot hand over %zu PNG bytes", caller, encoded->size());
    return kFailed;
  }
  out_buffer = std::move(buffer);
  out_size = static_cast<uint32_t>(encoded->size());
  return kDone;
}

}  // namespace

std::optional<PixelFormat> AnnoPlatformPixelFormat(uint32_t pixel_format) {
  for (const FormatCodeEntry& entry : kFormatCodes) {
    if (entry.code == pixel_format) return entry.format;
  }
  return std::nullopt;
}

uint32_t AnnoPixelFormatCode(PixelFormat format) {
  for (const FormatCodeEntry& entry : kFormatCodes) {
    if (entry.format == format) return entry.code;
  }
  return kAnnoPixelFormatUnknown;
}

// ---- Reference count and defaults --------------------------------------------------------------

void CAnnoBitmap::Destroy() { delete this; }

uint32_t CAnnoBitmap::FillContent(tagAnnoContent*) { return kFailed; }

int32_t CAnnoBitmap::AddRef() {
  int32_t count = ref_count_.load(std::memory_order_relaxed);
  do {
    if (count == std::numeric_limits<int32_t>::max()) {
      ANNO_LOG_ERROR("[CAnnoBitmap::AddRef] the reference count is full; not added");
      return count;
    }
  } while (!ref_count_.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed));
  return count + 1;
}

int32_t CAnnoBitmap::ReleaseRef() {
  int32_t count = ref_count_.load(std::memory_order_relaxed);
  do {
    if (count <= 0) {
      ANNO_LOG_ERROR("[CAnnoBitmap::ReleaseRef] no reference left to drop; ignored");
      return count;
    }
  } while (!ref_count_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                             std::memory_order_relaxed));
  // Exactly one holder sees its drop reach zero; acq_rel made every other holder's use of the
  // bitmap happen before this point.
  if (count == 1) Destroy();
  return count - 1;
}

// ---- The bitmap-context kind -------------------------------------------------------------------

CAnnoBitmapQuartz::CAnnoBitmapQuartz(std::shared_ptr<port::gfx::BitmapContext> context)
    : CAnnoBitmap(kAnnoBitmapKindContext), context_(std::move(context)) {}

uint32_t CAnnoBitmapQuartz::Create(uint64_t packed_size, uint32_t pixel_format,
                                   CAnnoBitmap** out_bitmap) {
  constexpr char kCaller[] = "CAnnoBitmapQuartz::Create";
  const int32_t width = AnnoPackedWidth(packed_size);
  const int32_t height = AnnoPackedHeight(packed_size);
  if (out_bitmap == nullptr) {
    ANNO_LOG_WARNING("[%s] no place for the bitmap", kCaller);
    return kFailed;
  }
  if (width <= 0 || height <= 0 || width > port::gfx::kMaxBitmapSide ||
      height > port::gfx::kMaxBitmapSide) {
    ANNO_LOG_WARNING("[%s] refused size %d x %d", kCaller, width, height);
    return kFailed;
  }
  const std::optional<PixelFormat> format = AnnoPlatformPixelFormat(pixel_format);
  if (!format) {
    ANNO_LOG_WARNING("[%s] refused pixel format %u", kCaller, pixel_format);
    return kFailed;
  }
  std::shared_ptr<port::gfx::BitmapContext> context =
      port::gfx::BitmapContext::create(width, height, *format);
  if (!context) {
    ANNO_LOG_ERROR("[%s] the platform made no %d x %d bitmap context", kCaller, width, height);
    return kFailed;
  }
  *out_bitmap = new CAnnoBitmapQuartz(std::move(context));
  return kDone;
}

uint32_t CAnnoBitmapQuartz::CreateForContext(std::shared_ptr<port::gfx::BitmapContext> context,
                                             CAnnoBitmap** out_bitmap) {
  if (!context || out_bitmap == nullptr) {
    ANNO_LOG_WARNING("[CAnnoBitmapQuartz::CreateForContext] no context or no place for the bitmap");
    return kFailed;
  }
  *out_bitmap = new CAnnoBitmapQuartz(std::move(context));
  return kDone;
}

uint32_t CAnnoBitmapQuartz::CopyPixels(std::unique_ptr<uint8_t[]>& out_buffer,
                                       uint32_t& out_size) {
  constexpr char kCaller[] = "CAnnoBitmapQuartz::CopyPixels";
  if (!context_) {
    ANNO_LOG_WARNING("[%s] no bitmap context", kCaller);
    return kFailed;
  }
  return CopyRowsWithoutPadding(ContextRows(*context_), kCaller, out_buffer, out_size);
}

uint32_t CAnnoBitmapQuartz::FillContent(tagAnnoContent* content) {
  constexpr char kCaller[] = "CAnnoBitmapQuartz::FillContent";
  if (!context_) {
    ANNO_LOG_WARNING("[%s] no bitmap context", kCaller);
    return kFailed;
  }
  const bool red_first = context_->pixel_format() == PixelFormat::kPremultipliedLast32Big;
  return FillContentFromRows(ContextRows(*context_), red_first, kCaller, content);
}

uint32_t CAnnoBitmapQuartz::EncodePng(std::unique_ptr<uint8_t[]>& out_buffer, uint32_t& out_size) {
  return EncodeImageAsPng(SnapshotImage(), "CAnnoBitmapQuartz::EncodePng", out_buffer, out_size);
}

uint64_t CAnnoBitmapQuartz::GetSize() const {
  if (!context_) return 0;
  return AnnoPackSize(context_->width(), context_->height());
}

uint32_t CAnnoBitmapQuartz::GetPixelFormat() const {
  if (!context_) return kAnnoPixelFormatUnknown;
  return AnnoPixelFormatCode(context_->pixel_format());
}

std::optional<port::gfx::Image> CAnnoBitmapQuartz::SnapshotImage() const {
  if (!context_) return std::nullopt;
  return context_->create_image();
}

// ---- The image kind ----------------------------------------------------------------------------

CAnnoBitmapCGImage::CAnnoBitmapCGImage(std::optional<port::gfx::Image> image)
    : CAnnoBitmap(kAnnoBitmapKindImage), image_(std::move(image)) {}

uint32_t CAnnoBitmapCGImage::Create(port::gfx::Image image, CAnnoBitmap** out_bitmap) {
  if (out_bitmap == nullptr) {
    ANNO_LOG_WARNING("[CAnnoBitmapCGImage::Create] no place for the bitmap");
    return kFailed;
  }
  *out_bitmap = new CAnnoBitmapCGImage(std::move(image));
  return kDone;
}

uint32_t CAnnoBitmapCGImage::CreateFromPixels(int64_t width, int64_t height,
                                              int64_t bytes_per_row, uint32_t pixel_format,
                                              const uint8_t* pixels, uint64_t pixel_bytes,
                                              CAnnoBitmap** out_bitmap) {
  constexpr char kCaller[] = "CAnnoBitmapCGImage::CreateFromPixels";
  if (out_bitmap == nullptr || pixels == nullptr) {
    ANNO_LOG_WARNING("[%s] no pixels or no place for the bitmap", kCaller);
    return kFailed;
  }
  if (width <= 0 || height <= 0 || width > port::gfx::kMaxBitmapSide ||
      height > port::gfx::kMaxBitmapSide || bytes_per_row <= 0) {
    ANNO_LOG_WARNING("[%s] refused size %lld x %lld with %lld bytes per row", kCaller,
                     static_cast<long long>(width), static_cast<long long>(height),
                     static_cast<long long>(bytes_per_row));
    return kFailed;
  }
  const std::optional<PixelFormat> format = AnnoPlatformPixelFormat(pixel_format);
  if (!format) {
    ANNO_LOG_WARNING("[%s] refused pixel format %u", kCaller, pixel_format);
    return kFailed;
  }
  // The same checks a copy of these rows makes: row length, stride and span inside pixel_bytes.
  SourceRows rows{pixels, pixel_bytes, static_cast<uint64_t>(bytes_per_row), width, height,
                  port::gfx::kBitsPerPixel};
  uint64_t row_bytes = 0;
  uint64_t total = 0;
  if (!MeasurePackedRows(rows, kCaller, row_bytes, total)) return kFailed;
  const uint64_t span = static_cast<uint64_t>(bytes_per_row) * static_cast<uint64_t>(height - 1) +
                        row_bytes;  // cannot overflow: MeasurePackedRows bounded it by pixel_bytes
  std::optional<port::gfx::Image> image = port::gfx::Image::create(
      static_cast<int>(width), static_cast<int>(height), static_cast<size_t>(bytes_per_row),
      *format, std::span<const uint8_t>(pixels, static_cast<size_t>(span)));
  if (!image) {
    ANNO_LOG_ERROR("[%s] the platform made no image", kCaller);
    return kFailed;
  }
  *out_bitmap = new CAnnoBitmapCGImage(std::move(image));
  return kDone;
}

const void* CAnnoBitmapCGImage::GetNativeHandle() const {
  return image_ ? &*image_ : nullptr;
}

uint32_t CAnnoBitmapCGImage::CopyPixels(std::unique_ptr<uint8_t[]>& out_buffer,
                                        uint32_t& out_size) {
  constexpr char kCaller[] = "CAnnoBitmapCGImage::CopyPixels";
  if (!image_) {
    ANNO_LOG_WARNING("[%s] no image", kCaller);
    return kFailed;
  }
  // The image's data is read through a copy: the image keeps its pixels private.
  const std::vector<uint8_t> data = image_->copy_pixels();
  SourceRows rows{data.data(), data.size(), image_->bytes_per_row(), image_->width(),
                  image_->height(), image_->bits_per_pixel()};
  return CopyRowsWithoutPadding(rows, kCaller, out_buffer, out_size);
}

uint32_t CAnnoBitmapCGImage::EncodePng(std::unique_ptr<uint8_t[]>& out_buffer,
                                       uint32_t& out_size) {
  return EncodeImageAsPng(image_, "CAnnoBitmapCGImage::EncodePng", out_buffer, out_size);
}

uint64_t CAnnoBitmapCGImage::GetSize() const {
  if (!image_) return 0;
  return AnnoPackSize(image_->width(), image_->height());
}

uint32_t CAnnoBitmapCGImage::GetPixelFormat() const {
  if (!image_) return kAnnoPixelFormatUnknown;
  return AnnoPixelFormatCode(image_->pixel_format());
}
