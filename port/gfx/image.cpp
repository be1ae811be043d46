// Images over private cairo image surfaces: pixels are held in B, G, R, A order and converted to
// the image's own format only when they are copied out.
#include "port/gfx/image.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "port/gfx/image_p.h"
#include "port/gfx/pixels_p.h"
#include "port/tkb/logger.h"

namespace port::gfx {

// Holds each picture in a cairo surface owned by a shared, constant record, so copying an Image
// copies no pixels and the surface lives until the last copy is gone. Both create() and crop()
// check their input, make a new surface, copy rows into it and hand it to ImageAccess::adopt(),
// which fills the record. Red-first pixels are swapped on the way in by create() and swapped back
// by copy_pixels() and pixel_bytes(); crop() goes from surface to surface and swaps nothing.
struct Image::Pixels {
  detail::SurfacePtr surface;
  PixelFormat format;
  int width;
  int height;
  size_t stride;  // of the surface; equals width·4
  // Points into the memory of `surface`, so it is valid only while that member holds the surface.
  const uint8_t* bytes;
};

namespace {

using detail::kLoggerName;

bool needs_swap(PixelFormat format) { return format == PixelFormat::kPremultipliedLast32Big; }

// width·4 bytes per row, `height` rows `bytes_per_row` apart: the last row need not be padded.
bool holds_rows(std::span<const uint8_t> pixels, int width, int height, size_t bytes_per_row) {
  const uint64_t row_bytes = static_cast<uint64_t>(width) * kBytesPerPixel;
  if (bytes_per_row < row_bytes) return false;
  // Rows of 10 pixels lying 64 bytes apart, 3 of them, need 64·2 + 40 = 168 bytes, not 192. The
  // height must be at least 1, or height - 1 would become a huge unsigned number.
  const uint64_t needed = static_cast<uint64_t>(bytes_per_row) * (height - 1) + row_bytes;
  return pixels.size() >= needed;
}

}  // namespace

cairo_surface_t* ImageAccess::surface(const Image& image) { return image.pixels_->surface.get(); }

detail::SurfacePtr ImageAccess::source_surface(const Image& image) {
  const Image::Pixels& pixels = *image.pixels_;
  // cairo takes non-const memory for any surface; a source surface is only ever read.
  detail::SurfacePtr surface(cairo_image_surface_create_for_data(
      const_cast<uint8_t*>(pixels.bytes), detail::cairo_format_for(pixels.format), pixels.width,
      pixels.height, static_cast<int>(pixels.stride)));
  // On failure cairo returns an error surface rather than null, so only the status tells whether
  // it is usable.
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    tkb::logf(kLoggerName, tkb::log_level::error, "[Image::source_surface] cairo failed: %s",
              cairo_status_to_string(status));
    return nullptr;
  }
  return surface;
}

// Takes `format` on the caller's word: the surface must be a valid image surface of the matching
// cairo format, with its bytes already in cairo's order.
Image ImageAccess::adopt(detail::SurfacePtr surface, PixelFormat format) {
  // Finishes pending drawing, which cairo requires before its memory is read directly.
  cairo_surface_flush(surface.get());
  auto pixels = std::make_shared<Image::Pixels>();
  pixels->width = cairo_image_surface_get_width(surface.get());
  pixels->height = cairo_image_surface_get_height(surface.get());
  pixels->stride = static_cast<size_t>(cairo_image_surface_get_stride(surface.get()));
  pixels->bytes = cairo_image_surface_get_data(surface.get());
  pixels->format = format;
  // Moved last, because the getters above still need the handle.
  pixels->surface = std::move(surface);
  return Image(std::move(pixels));
}

Image::Image(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}

std::optional<Image> Image::create(int width, int height, size_t bytes_per_row, PixelFormat format,
                                   std::span<const uint8_t> pixels) {
  // Comes before holds_rows(), which relies on a height of at least 1.
  if (!is_valid_bitmap_size(width, height, "Image::create")) return std::nullopt;
  if (!holds_rows(pixels, width, height, bytes_per_row)) {
    tkb::logf(kLoggerName, tkb::log_level::warning,
              "[Image::create] %zu bytes in rows of %zu do not hold %d x %d pixels",
              pixels.size(), bytes_per_row, width, height);
    return std::nullopt;
  }
  detail::SurfacePtr surface =
      detail::make_surface(width, height, detail::cairo_format_for(format), "Image::create");
  if (!surface) return std::nullopt;
  cairo_surface_flush(surface.get());
  detail::copy_rows(pixels.data(), bytes_per_row, cairo_image_surface_get_data(surface.get()),
                    static_cast<size_t>(cairo_image_surface_get_stride(surface.get())),
                    static_cast<size_t>(width) * kBytesPerPixel, height, needs_swap(format));
  // Tells cairo that its memory was written directly; the flush before the copy is the other half
  // of that rule.
  cairo_surface_mark_dirty(surface.get());
  return ImageAccess::adopt(std::move(surface), format);
}

int Image::width() const { return pixels_->width; }
int Image::height() const { return pixels_->height; }
PixelFormat Image::pixel_format() const { return pixels_->format; }
size_t Image::bytes_per_row() const { return static_cast<size_t>(pixels_->width) * kBytesPerPixel; }

std::vector<uint8_t> Image::copy_pixels() const {
  std::vector<uint8_t> copy(bytes_per_row() * static_cast<size_t>(pixels_->height));
  // The swap is its own inverse, so red-first pixels come out in the byte order in which create()
  // received them.
  detail::copy_rows(pixels_->bytes, pixels_->stride, copy.data(), bytes_per_row(), bytes_per_row(),
                    pixels_->height, needs_swap(pixels_->format));
  return copy;
}

std::array<uint8_t, 4> Image::pixel_bytes(int column, int row) const {
  std::array<uint8_t, 4> bytes{};
  if (column < 0 || row < 0 || column >= pixels_->width || row >= pixels_->height) return bytes;
  // The casts come before the multiplication because the offset can pass the range of int: row
  // 32766 of an image 32767 pixels wide starts about 4.29 billion bytes in.
  const uint8_t* pixel = pixels_->bytes + static_cast<size_t>(row) * pixels_->stride +
                         static_cast<size_t>(column) * kBytesPerPixel;
  if (needs_swap(pixels_->format)) {
    detail::copy_swapping_red_blue(pixel, bytes.data(), 1);
  } else {
    std::memcpy(bytes.data(), pixel, bytes.size());
  }
  return bytes;
}

std::optional<Image> Image::crop(const Rect& rect) const {
  if (!rect.is_finite()) {
    tkb::log(kLoggerName, tkb::log_level::warning, "[Image::crop] refused a non-finite rectangle");
    return std::nullopt;
  }
  const Rect bounds{0, 0, static_cast<double>(pixels_->width),
                    static_cast<double>(pixels_->height)};
  // In a 100 x 80 image, a rectangle at (10.4, -5) of size 20.2 x 30 grows to x 10..31 and y
  // -5..25, and is then cut to left 10, top 0, 21 x 25.
  const Rect kept = rect.integral().intersection(bounds);
  if (kept.is_empty()) return std::nullopt;
  // The values are whole and lie within the image by now, so the casts to int lose nothing.
  const int left = static_cast<int>(kept.x);
  const int top = static_cast<int>(kept.y);
  const int width = static_cast<int>(kept.width);
  const int height = static_cast<int>(kept.height);
  detail::SurfacePtr surface = detail::make_surface(
      width, height, detail::cairo_format_for(pixels_->format), "Image::crop");
  if (!surface) return std::nullopt;
  cairo_surface_flush(surface.get());
  const uint8_t* first = pixels_->bytes + static_cast<size_t>(top) * pixels_->stride +
                         static_cast<size_t>(left) * kBytesPerPixel;
  // Both sides hold the surface byte order, so swapping here would exchange red and blue in the
  // result.
  detail::copy_rows(first, pixels_->stride, cairo_image_surface_get_data(surface.get()),
                    static_cast<size_t>(cairo_image_surface_get_stride(surface.get())),
                    static_cast<size_t>(width) * kBytesPerPixel, height, false);
  cairo_surface_mark_dirty(surface.get());
  return ImageAccess::adopt(std::move(surface), pixels_->format);
}

}  // namespace port::gfx
