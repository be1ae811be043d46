// The drawing layer's small shared vocabulary: colours, pixel formats and the size limits every
// bitmap and image obeys.
#pragma once

#include <cstdint>

namespace port::gfx {

// A device-RGB colour with straight (not premultiplied) alpha, each channel from 0 to 1. Values
// outside that range are clamped when drawn; a colour with a non-finite channel is refused.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  bool is_finite() const;
  friend bool operator==(const Color&, const Color&) = default;
};

// How 32-bit pixels lie in memory, named like the platform's bitmap-info combinations.
enum class PixelFormat {
  // Premultiplied alpha first, 32-bit little-endian: bytes B, G, R, A (cairo's ARGB32).
  kPremultipliedFirst32Little,
  // Premultiplied alpha last, 32-bit big-endian: bytes R, G, B, A.
  kPremultipliedLast32Big,
  // No alpha, skipped byte first, 32-bit little-endian: bytes B, G, R, x (cairo's RGB24). The
  // screen-capture format; the skipped byte holds no meaning.
  kNoneSkipFirst32Little,
};

inline constexpr int kBytesPerPixel = 4;
inline constexpr int kBitsPerPixel = 32;
inline constexpr int kBitsPerComponent = 8;
// The largest width or height of a bitmap or image, in pixels: cairo's own limit for image
// surfaces. Width·height·4 is at most 4 GiB and is computed in 64 bits.
inline constexpr int kMaxBitmapSide = 32767;

bool has_alpha(PixelFormat format);

// True for a width and height in 1..kMaxBitmapSide. Logs the reason (under `caller`) otherwise.
bool is_valid_bitmap_size(int64_t width, int64_t height, const char* caller);

}  // namespace port::gfx
