// Drawables drawn on a 200 x 200 target, or one of another size (page (x, y) is the pixel in
// column x, row y), with the shape S: 100 x 60 around (100, 100), corners (50, 70) and (150, 130).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "anno/doc/anno_transform.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_layer_draw_session.h"
#include "tests/whiteboard/objs/dc_obj_fixture.h"

namespace dc_obj_test {

using Pixel = std::array<uint8_t, 4>;  // memory order: blue, green, red, alpha

class DCObjCanvasTest : public DCObjTest {
 protected:
  static constexpr int kSide = 200;
  static constexpr wbsdk::data::WBObjRect kShapeS{50, 70, 150, 130};
  // The marks' blue 0x0E72ED at full alpha, in memory order.
  static constexpr Pixel kOpaqueBlue{0xED, 0x72, 0x0E, 0xFF};
  static constexpr Pixel kOpaqueWhite{0xFF, 0xFF, 0xFF, 0xFF};
  static constexpr Pixel kClear{0, 0, 0, 0};

  void SetUp() override {
    DCObjTest::SetUp();
    ResetDpiScaleForTesting();
    ResizeCanvas(kSide, kSide);
  }
  // A new clear target of width × height, page (x, y) at column x, row y.
  void ResizeCanvas(int width, int height) {
    width_ = width;
    height_ = height;
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(width, height), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
    ASSERT_EQ(dc_.SetTransform(CAnnoTransform(
                  tagAnnoTransform{1, 0, 0, -1, 0, static_cast<float>(height)})),
              0u);
  }
  void TearDown() override {
    dc_.SetTarget(nullptr);
    ResetDpiScaleForTesting();
    DCObjTest::TearDown();
  }

  // S: a shape of shape type 1 with stroke width 2; world {1, 0, 0, 1, 100, 100}.
  std::shared_ptr<wbsdk::data::IWBObj> AddS(uint32_t type = 1) {
    auto obj = AddObj(type, kShapeS);
    obj->SetAttr23(2, 0x000000FF, 0, 0, 0, 0);
    return obj;
  }
  static void Select(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    ASSERT_EQ(obj->SetSelectState(3, false), 0u);
  }

  Pixel At(int x, int y) { return dc_.Target()->RetainBitmapContext()->pixel_bytes(x, y); }
  // Colour bytes may be off by a little after premultiplication.
  static bool Near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::abs(int{a[i]} - int{b[i]}) > tolerance) return false;
    }
    return true;
  }
  // The highest alpha byte in the columns x0..x1 and rows y0..y1 (inclusive).
  int MaxAlphaIn(int x0, int y0, int x1, int y1) {
    int alpha = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) alpha = std::max(alpha, int{At(x, y)[3]});
    }
    return alpha;
  }
  int MaxAlpha() { return MaxAlphaIn(0, 0, width_ - 1, height_ - 1); }
  // Pixels with any coverage outside the columns x0..x1 and rows y0..y1 (inclusive).
  int TouchedOutside(int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const bool inside = x0 <= x && x <= x1 && y0 <= y && y <= y1;
        count += !inside && At(x, y)[3] != 0 ? 1 : 0;
      }
    }
    return count;
  }
  // Whether a pixel near (x, y), within radius, is close to the colour.
  bool ColourNear(int x, int y, const Pixel& colour, int radius = 3) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (Near(At(x + dx, y + dy), colour)) return true;
      }
    }
    return false;
  }

  CAnnoDeviceContextQuartz dc_;
  int width_ = kSide;
  int height_ = kSide;
};

}  // namespace dc_obj_test
