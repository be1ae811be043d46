// Pixel conversions and cairo surface making shared by the bitmap context, images and the PNG
// codec; also the colour and size checks every drawing call and every bitmap passes.
#include <cmath>
#include <cstring>

#include "port/gfx/gfx_types.h"
#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {

// Checks colours and sizes, makes cairo surfaces and copies pixels between them and plain memory.
// A pixel format is mapped to a cairo format, make_surface() allocates for it, and copy_rows()
// moves the rows, sending them through copy_swapping_red_blue() on request. No function here keeps
// state between calls.
bool Color::is_finite() const {
  return std::isfinite(red) && std::isfinite(green) && std::isfinite(blue) &&
         std::isfinite(alpha);
}

bool has_alpha(PixelFormat format) { return format != PixelFormat::kNoneSkipFirst32Little; }

// Taking 64-bit sides lets a size beyond the range of int be refused instead of being cut down to
// a valid-looking one.
bool is_valid_bitmap_size(int64_t width, int64_t height, const char* caller) {
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    tkb::logf(detail::kLoggerName, tkb::log_level::warning,
              "[%s] refused size %lld x %lld: each side must be 1..%d", caller,
              static_cast<long long>(width), static_cast<long long>(height), kMaxBitmapSide);
    return false;
  }
  return true;
}

namespace detail {

cairo_format_t cairo_format_for(PixelFormat format) {
  return format == PixelFormat::kNoneSkipFirst32Little ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
}

SurfacePtr make_surface(int width, int height, cairo_format_t format, const char* caller) {
  SurfacePtr surface(cairo_image_surface_create(format, width, height));
  // cairo reports failure through the status of a non-null surface, so a null test would miss it.
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[%s] cairo made no %d x %d surface: %s",
              caller, width, height, cairo_status_to_string(status));
    return nullptr;
  }
  return surface;
}

void copy_swapping_red_blue(const uint8_t* from, uint8_t* to, size_t pixel_count) {
  for (size_t i = 0; i < pixel_count; ++i, from += kBytesPerPixel, to += kBytesPerPixel) {
    // All four bytes are read before any is written, which is what permits converting in place:
    // 10, 20, 30, 40 becomes 30, 20, 10, 40.
    const uint8_t first = from[0];
    const uint8_t second = from[1];
    const uint8_t third = from[2];
    const uint8_t fourth = from[3];
    to[0] = third;
    to[1] = second;
    to[2] = first;
    to[3] = fourth;
  }
}

void copy_rows(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride,
               size_t row_bytes, int height, bool swap) {
  for (int row = 0; row < height; ++row) {
    // Only `row_bytes` of each row are touched; padding up to the stride is neither read nor
    // written.
    const uint8_t* source = from + static_cast<size_t>(row) * from_stride;
    uint8_t* target = to + static_cast<size_t>(row) * to_stride;
    if (swap) {
      copy_swapping_red_blue(source, target, row_bytes / kBytesPerPixel);
    } else {
      // memcpy needs separate memories, so only the swapping branch may work in place.
      std::memcpy(target, source, row_bytes);
    }
  }
}

}  // namespace detail
}  // namespace port::gfx
