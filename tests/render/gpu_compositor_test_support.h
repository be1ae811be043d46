// What the Metal and OpenGL-layer compositor tests share: a transparent window holding the canvas
// view of the kind under test, layers filled through draw sessions, one scene of overlapping,
// translucent layers of both pixel formats, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "anno/doc/anno_transform.h"
#include "engine/anno_app_settings.h"
#include "port/gfx/image.h"
#include "port/test/port_test.h"
#include "port/ui/capture.h"
#include "port/ui/window.h"
#include "platform/mac/anno_canvas_view.h"
#include "render/anno_compositor.h"
#include "render/anno_compositor_cg.h"
#include "render/anno_layer_draw_session.h"
#include "tests/port/pixel_bytes_test_support.h"

namespace gpu_compositor_test {

using gfx_test::Bytes4;

inline constexpr int kViewWidth = 160;
inline constexpr int kViewHeight = 120;
inline constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR
inline constexpr uint32_t kRgbGreen = 0x00FF00;
inline constexpr uint32_t kRgbBlue = 0xFF0000;
inline constexpr uint32_t kRgbWhite = 0xFFFFFF;
// Blending rounds once per layer on every kind, each its own way: one step per byte apart.
inline constexpr int kBlendTolerance = 1;
inline const Bytes4 kTransparent{0, 0, 0, 0};
inline const Bytes4 kOpaqueRedBgra{0, 0, 255, 255};
inline const Bytes4 kOpaqueBlueBgra{255, 0, 0, 255};
inline const Bytes4 kOpaqueGreenBgra{0, 255, 0, 255};

inline tagAnnoLayerDesc Desc(const tagAnnoRectF& rect, uint32_t z_order = 0,
                             uint32_t pixel_format = 1, uint32_t clear_rgb = 0,
                             float clear_alpha = 0) {
  return {rect, pixel_format, z_order, clear_rgb, clear_alpha, 0, 0};
}

// A layer whose user (x, y) lands in column x, memory row y, as the engine draws.
inline CAnnoLayer* MakeLayer(CAnnoCompositor& compositor, const tagAnnoLayerDesc& desc) {
  CAnnoLayer* layer = compositor.CreateLayer(&desc);
  if (layer == nullptr) return nullptr;
  const float height = static_cast<float>(layer->Size().height);
  layer->DeviceContext()->SetTransform(CAnnoTransform({1, 0, 0, -1, 0, height}));
  return layer;
}

inline void Fill(CAnnoLayer& layer, const tagAnnoRectF& rect, uint32_t rgb, float alpha = 1) {
  CAnnoLayerDrawSession session(&layer);
  CAnnoDeviceContext& context = *session.DeviceContext();
  AnnoDCColor* color = context.CreateColor(&rgb, alpha);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(context.FillRectangle(rect, color), 0u);
  context.InvalidateDrawnRect(rect, 0);
  context.ReleaseColor(&color);
}

// Overlapping layers: a half-transparent white ground with a red square, a blue half-transparent
// layer of the R, G, B, A format above it, a green square on top, and a hidden layer that must
// not show.
inline void BuildScene(CAnnoCompositor& compositor) {
  CAnnoLayer* ground = MakeLayer(compositor, Desc({0, 0, 120, 90}, 0, 1, kRgbWhite, 0.5f));
  CAnnoLayer* blue = MakeLayer(compositor, Desc({30, 20, 130, 100}, 1, 2));
  CAnnoLayer* green = MakeLayer(compositor, Desc({100, 60, 160, 120}, 2));
  CAnnoLayer* hidden = MakeLayer(compositor, Desc({0, 0, 160, 120}, 3));
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(blue, nullptr);
  ASSERT_NE(green, nullptr);
  ASSERT_NE(hidden, nullptr);
  Fill(*ground, {10, 10, 60, 50}, kRgbRed);
  Fill(*blue, {0, 0, 70, 50}, kRgbBlue, 0.5f);
  Fill(*green, {20, 20, 40, 40}, kRgbGreen);
  Fill(*hidden, {0, 0, 160, 120}, kRgbRed);
  compositor.SetLayerHidden(hidden->LayerId(), 0);
}

// The window's pixels (B, G, R, A, row 0 at the top); none when it cannot be captured.
inline std::optional<port::gfx::Image> WindowImage(const port::ui::Window& window) {
  return port::ui::snapshot_window(window.window_number());
}

inline Bytes4 WindowPixel(const port::ui::Window& window, int x, int y) {
  const std::optional<port::gfx::Image> image = WindowImage(window);
  if (!image) return {9, 9, 9, 9};
  return image->pixel_bytes(x, y);
}

// Every pixel of both images within the tolerance.
inline ::testing::AssertionResult ImagesNear(const port::gfx::Image& actual,
                                             const port::gfx::Image& expected, int tolerance) {
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const ::testing::AssertionResult near =
          gfx_test::BytesNear(actual.pixel_bytes(x, y), expected.pixel_bytes(x, y), tolerance);
      if (!near) return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): "
                                                      << near.message();
    }
  }
  return ::testing::AssertionSuccess();
}

// A transparent window of the view size at the screen's origin.
inline std::shared_ptr<port::ui::Window> MakeWindow() {
  std::shared_ptr<port::ui::Window> window =
      port::ui::Window::create({0, 0, kViewWidth, kViewHeight});
  if (window) window->set_opaque(false);
  return window;
}

// A layer whose target is a bitmap over `memory` with rows padded past its width, and a layer of
// the R, G, B, A format, both filled red and presented: both must show red, at (3, y) and (44, y).
inline void PresentPaddedAndRgbaLayers(CAnnoCompositor& compositor, std::vector<uint8_t>* memory,
                                       CAnnoLayer** rgba_layer) {
  constexpr int kSide = 8;
  constexpr size_t kStride = kSide * 4 + 16;
  memory->assign(kStride * kSide, 0);
  std::shared_ptr<port::gfx::BitmapContext> padded(port::gfx::BitmapContext::create_with_data(
      memory->data(), kSide, kSide, kStride, port::gfx::PixelFormat::kPremultipliedFirst32Little));
  ASSERT_NE(padded, nullptr);
  CAnnoBitmap* bitmap = nullptr;
  ASSERT_EQ(CAnnoBitmapQuartz::CreateForContext(padded, &bitmap), 0u);
  CAnnoLayer* strided = MakeLayer(compositor, Desc({0, 0, kSide, kSide}));
  ASSERT_NE(strided, nullptr);
  ASSERT_EQ(strided->DeviceContext()->SetTarget(bitmap), 0u);
  strided->DeviceContext()->SetTransform(CAnnoTransform({1, 0, 0, -1, 0, kSide}));
  Fill(*strided, {0, 0, kSide, kSide}, kRgbRed);
  CAnnoLayer* rgba = MakeLayer(compositor, Desc({40, 0, 48, 8}, 0, 2));
  ASSERT_NE(rgba, nullptr);
  Fill(*rgba, {0, 0, 8, 8}, kRgbRed);
  *rgba_layer = rgba;
  ASSERT_EQ(compositor.Refresh(), 0);
}

inline void ExpectPaddedAndRgbaLayersRed(const port::ui::Window& window) {
  for (const int y : {0, 4, 7}) {
    EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(window, 3, y), kOpaqueRedBgra, 0)) << y;
    EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(window, 44, y), kOpaqueRedBgra, 0)) << y;
  }
}

// The scene as the CoreGraphics compositor puts it into a plain canvas view: what the other kinds
// must match.
inline std::optional<port::gfx::Image> CoreGraphicsScene(const CAnnoAppSettings* owner) {
  const std::shared_ptr<port::ui::Window> window = MakeWindow();
  const std::shared_ptr<CAnnoCanvasView> view =
      CAnnoCanvasView::Create({0, 0, kViewWidth, kViewHeight});
  if (!window || !view || !window->set_content_view(view)) return std::nullopt;
  CAnnoContextCompositorMac compositor(owner, view.get());
  BuildScene(compositor);
  if (compositor.Refresh() != 0) return std::nullopt;
  return WindowImage(*window);
}

// The scene presented by `compositor` into `view` (the content view of `window`) matches the
// CoreGraphics compositor's, also after the window server redisplays the view.
inline void ExpectSceneMatchesCoreGraphics(const CAnnoAppSettings* owner,
                                           CAnnoCompositor& compositor, port::ui::View& view,
                                           const port::ui::Window& window) {
  const std::optional<port::gfx::Image> expected = CoreGraphicsScene(owner);
  ASSERT_TRUE(expected);
  BuildScene(compositor);
  ASSERT_EQ(compositor.Refresh(), 0);
  const std::optional<port::gfx::Image> actual = WindowImage(window);
  ASSERT_TRUE(actual);
  EXPECT_TRUE(ImagesNear(*actual, *expected, kBlendTolerance));
  ASSERT_TRUE(view.display());
  EXPECT_TRUE(ImagesNear(*WindowImage(window), *expected, kBlendTolerance));
}

}  // namespace gpu_compositor_test
