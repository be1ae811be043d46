// Private helpers of port/gfx: owning handles for cairo objects, the byte order conversions between
// the pixel formats, premultiplication, and the layer's logging. Not for use outside port/gfx.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "port/gfx/gfx_types.h"

namespace port::gfx::detail {

inline constexpr char kLoggerName[] = "PORT";

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// The cairo format that holds pixels of `format` (both premultiplied formats use ARGB32; the
// big-endian one is byte-swapped on the way in and out).
cairo_format_t cairo_format_for(PixelFormat format);

// A cairo image surface of width x height with rows of width·4 bytes, cleared to zero; null (and
// logged under `caller`) when cairo cannot make it. The size must already be valid.
SurfacePtr make_surface(int width, int height, cairo_format_t format, const char* caller);

// Copies `pixel_count` pixels from `from` to `to`, exchanging bytes 0 and 2 of every pixel: turns
// R, G, B, A into B, G, R, A and back. `from` and `to` may be the same memory.
void copy_swapping_red_blue(const uint8_t* from, uint8_t* to, size_t pixel_count);

// Copies `height` rows of `row_bytes` bytes between memories whose rows lie `from_stride` and
// `to_stride` bytes apart, swapping red and blue when `swap` is set.
void copy_rows(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride,
               size_t row_bytes, int height, bool swap);

// Rounded premultiplication and its inverse for 8-bit channels. With these roundings a
// premultiplied channel survives un-premultiplying and premultiplying again unchanged.
inline uint8_t premultiply(uint8_t channel, uint8_t alpha) {
  return static_cast<uint8_t>((channel * alpha + 127) / 255);
}
inline uint8_t unpremultiply(uint8_t channel, uint8_t alpha) {
  if (alpha == 0) return 0;
  const unsigned value = (510u * channel + alpha) / (2u * alpha);
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}

}  // namespace port::gfx::detail
