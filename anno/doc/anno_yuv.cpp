// RGB to YUV conversion in integers, as BT.601 video does it.
#include "anno/doc/anno_yuv.h"

#include <algorithm>

namespace {

constexpr uint32_t kMaxChannel = 255;
constexpr int32_t kRounding = 128;
constexpr int32_t kLumaOffset = 16;
constexpr int32_t kChromaOffset = 128;

int32_t Channel(uint32_t value) { return static_cast<int32_t>(std::min(value, kMaxChannel)); }

// The result of each formula fits a byte for channels within 0 to 255; the cast keeps the low
// byte all the same.
void Store(uint8_t* out, int32_t value) {
  if (out != nullptr) *out = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

void RgbToYuv(uint32_t red, uint32_t green, uint32_t blue, uint8_t* y, uint8_t* u, uint8_t* v) {
  const int32_t r = Channel(red);
  const int32_t g = Channel(green);
  const int32_t b = Channel(blue);
  // >> on a negative int is an arithmetic shift (floor division by 256) since C++20.
  Store(y, ((66 * r + 129 * g + 25 * b + kRounding) >> 8) + kLumaOffset);
  Store(u, ((-38 * r - 74 * g + 112 * b + kRounding) >> 8) + kChromaOffset);
  Store(v, ((112 * r - 94 * g - 18 * b + kRounding) >> 8) + kChromaOffset);
}
