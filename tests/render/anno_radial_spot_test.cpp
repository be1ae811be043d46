// The spotlight's radial spot, read back from a layer's pixels: both looks at the centre, the
// transparent corners beyond the radius, the whole target marked dirty, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_layer.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_radial_spot.h"
#include "tests/port/pixel_bytes_test_support.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;  // memory order B, G, R, A, premultiplied

// Gradient steps land within this much of the stop values interpolated by hand.
constexpr int kTolerance = 2;
constexpr Bytes4 kClear{0, 0, 0, 0};


class RadialSpotTest : public port::test::PortTest {
 protected:
  // A spot layer as the spotlight asks for one, cleared to transparent white.
  CAnnoLayer* MakeLayer(float width, float height) {
    const tagAnnoLayerDesc desc{{0, 0, width, height}, kAnnoPixelFormatBgra, 12, 0xFFFFFF, 0, 0, 1};
    return table_.CreateLayer(nullptr, nullptr, &desc);
  }
  static uint32_t Draw(CAnnoLayer* layer, bool pressed) {
    CAnnoLayerDrawSession session(layer);
    return AnnoDrawRadialSpot(session, pressed) | session.End();
  }
  static Bytes4 At(CAnnoLayer& layer, int x, int row) {
    return layer.Target()->RetainBitmapContext()->pixel_bytes(x, row);
  }

  CAnnoLayerTable table_;
};

// The four pixels around the centre sit half a pixel out on both axes, at a distance of
// 0.707 / radius along the gradient: alpha and the white-to-red blend of the first two stops at
// that place. Pressed: stops (white, 1) at 0 and (red, 0.85) at 0.1; released: at 0 and 0.3.
TEST_F(RadialSpotTest, PixelsAroundTheCentreTakeTheFirstStopsAtHalfAPixelOut) {
  struct Case {
    float side;
    bool pressed;
    Bytes4 centre;  // alpha a = 1 − 0.15 f, green and blue (1 − f) · a, red a
  };
  const Case cases[] = {
      {20, true, {67, 67, 228, 228}},     // f = 0.707: a = 0.894
      {40, true, {156, 156, 241, 241}},   // f = 0.354: a = 0.947
      {20, false, {188, 188, 246, 246}},  // f = 0.236: a = 0.965
      {40, false, {221, 221, 250, 250}},  // f = 0.118: a = 0.982
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << " pressed " << c.pressed);
    CAnnoLayer* layer = MakeLayer(c.side, c.side);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(Draw(layer, c.pressed), 0u);
    const int half = static_cast<int>(c.side) / 2;
    for (const auto& [x, y] : {std::pair{half - 1, half - 1}, std::pair{half, half - 1},
                               std::pair{half - 1, half}, std::pair{half, half}}) {
      SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
      EXPECT_TRUE(gfx_test::BytesNear(At(*layer, x, y), c.centre, kTolerance));
    }
    // The corners lie beyond the radius of half the side: nothing is drawn there.
    const int last = static_cast<int>(c.side) - 1;
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}}) {
      EXPECT_EQ(At(*layer, x, y), kClear) << x << ", " << y;
    }
  }
}

TEST_F(RadialSpotTest, EachDrawingStartsFromAClearTargetAndMarksItAllDirty) {
  CAnnoLayer* layer = MakeLayer(20, 20);
  ASSERT_NE(layer, nullptr);
  layer->ClearDirty();
  ASSERT_EQ(Draw(layer, true), 0u);
  ASSERT_EQ(Draw(layer, false), 0u);
  // The released look alone, not the pressed one beneath it.
  EXPECT_TRUE(gfx_test::BytesNear(At(*layer, 10, 10), {188, 188, 246, 246}, kTolerance));
  EXPECT_TRUE(layer->IsDirty());
  const tagAnnoRect& dirty = layer->DeviceContext()->DirtyRect();
  EXPECT_LE(dirty.left, 0);
  EXPECT_LE(dirty.top, 0);
  EXPECT_GE(dirty.right, 20);
  EXPECT_GE(dirty.bottom, 20);
}

TEST_F(RadialSpotTest, AZeroSizedTargetOrNoDeviceContextAnswersOne) {
  // A layer of no width gets no bitmap: its context has nothing to clear or fill.
  CAnnoLayer* empty = MakeLayer(0, 20);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->Target(), nullptr);
  EXPECT_EQ(Draw(empty, false), 1u);
  CAnnoLayerDrawSession no_context(static_cast<CAnnoLayer*>(nullptr));
  EXPECT_EQ(AnnoDrawRadialSpot(no_context, true), 1u);
}

}  // namespace
