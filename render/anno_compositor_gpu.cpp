// Choosing partial or whole texture uploads, and copying bitmap rows out in B, G, R, A order.
#include "render/anno_compositor_gpu.h"

#include <cstring>

bool AnnoPartialTextureRegion(const tagAnnoRect& dirty, int32_t width, int32_t height,
                              AnnoTextureRegion* region) {
  if (region == nullptr || width <= 0 || height <= 0) return false;
  if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) return false;
  const int64_t x = dirty.left;
  const int64_t w = int64_t{dirty.right} - dirty.left;
  const int64_t h = int64_t{dirty.bottom} - dirty.top;
  const int64_t y = int64_t{height} - dirty.bottom;
  // Inside the bitmap first: then both sides are below 2^31 and their product cannot overflow.
  if (x < 0 || y < 0 || x + w > width || y + h > height) return false;
  // More than half the bitmap: one whole replacement is cheaper than copying the rows out.
  if (2 * w * h > int64_t{width} * height) return false;
  *region = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
             static_cast<int32_t>(h)};
  return true;
}

bool AnnoBitmapIsBgra(const port::gfx::BitmapContext& bitmap) {
  return bitmap.pixel_format() != port::gfx::PixelFormat::kPremultipliedLast32Big;
}

bool AnnoCopyBitmapBgra(port::gfx::BitmapContext& bitmap, const AnnoTextureRegion& region,
                        std::vector<uint8_t>* out) {
  if (out == nullptr || region.x < 0 || region.y < 0 || region.width < 0 || region.height < 0 ||
      int64_t{region.x} + region.width > bitmap.width() ||
      int64_t{region.y} + region.height > bitmap.height()) {
    return false;
  }
  const size_t row_length = static_cast<size_t>(region.width) * 4;
  out->resize(row_length * static_cast<size_t>(region.height));
  const uint8_t* data = bitmap.data();
  const size_t stride = bitmap.bytes_per_row();
  const bool swizzle = !AnnoBitmapIsBgra(bitmap);
  for (int32_t row = 0; row < region.height; ++row) {
    const uint8_t* source = data + static_cast<size_t>(region.y + row) * stride +
                            static_cast<size_t>(region.x) * 4;
    uint8_t* target = out->data() + static_cast<size_t>(row) * row_length;
    if (!swizzle) {
      std::memcpy(target, source, row_length);
      continue;
    }
    for (size_t i = 0; i < row_length; i += 4) {
      target[i] = source[i + 2];
      target[i + 1] = source[i + 1];
      target[i + 2] = source[i];
      target[i + 3] = source[i + 3];
    }
  }
  return true;
}
