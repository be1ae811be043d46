// Drawing targets for object tests (64×64 for the strokes), laid out so that user (x, y) is the
// pixel in column x, row y of memory, with the probes the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "anno/doc/anno_transform.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"

namespace anno_test {

// A width x height drawing target, user (x, y) the pixel in column x, row y of memory.
template <int Width, int Height>
class BitmapCanvasTest : public port::test::PortTest {
 protected:
  static constexpr int kWidth = Width;
  static constexpr int kHeight = Height;
  // A pixel counts as painted above half coverage (anti-aliased edges); colour bytes may be off
  // by one after premultiplication.
  static constexpr int kPaintedAlpha = 127;
  static constexpr int kColorTolerance = 1;

  void SetUp() override {
    PortTest::SetUp();
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(kWidth, kHeight), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    // y grows downward: user (x, y) is the memory pixel in column x, row y.
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(tagAnnoTransform{1, 0, 0, -1, 0, kHeight})), 0u);
  }

  std::array<uint8_t, 4> At(int x, int y) {
    return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, y);
  }
  bool Painted(int x, int y) { return At(x, y)[3] > kPaintedAlpha; }
  // Memory bytes are blue, green, red, alpha.
  bool IsRed(int x, int y) {
    const auto p = At(x, y);
    return p[0] <= kColorTolerance && p[1] <= kColorTolerance && p[2] >= 255 - kColorTolerance &&
           p[3] >= 255 - kColorTolerance;
  }
  // Pixels with any coverage at all.
  int TouchedCount() {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) count += At(x, y)[3] != 0 ? 1 : 0;
    }
    return count;
  }

  CAnnoDeviceContextQuartz dc_;
};

class StrokeCanvasTest : public BitmapCanvasTest<64, 64> {
 protected:
  static constexpr int kSide = 64;
};

}  // namespace anno_test
