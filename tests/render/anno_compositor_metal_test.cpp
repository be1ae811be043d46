// Tests of the Metal compositor on the software device: the pixels it puts on screen against the
// CoreGraphics compositor's, texture uploads (new textures, the half-area rule, strides and byte
// order), failed uploads, textures of destroyed layers, the drawable size, display-link pacing
// and device hot plug.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

#include "platform/mac/anno_canvas_view_layers.h"
#include "port/gpu/metal_device.h"
#include "port/ui/screen.h"
#include "render/anno_compositor_metal.h"
#include "tests/render/gpu_compositor_test_support.h"

namespace {

using namespace gpu_compositor_test;
namespace metal = port::gpu::metal;

class MetalCompositorTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    metal::reset_devices();
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    view_ = CAnnoMetalView::Create({0, 0, kViewWidth, kViewHeight});
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_->set_content_view(view_));
    compositor_ = std::make_unique<CAnnoCompositorMetal>(&settings_, view_.get());
    ASSERT_EQ(compositor_->Start(), 0);
    ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  }
  void TearDown() override {
    if (compositor_) compositor_->Stop();
    compositor_.reset();
    metal::reset_devices();
    port::ui::reset_screens();
    PortTest::TearDown();
  }

  CAnnoMetalRenderer* Renderer() const { return compositor_->Manager()->CurrentRenderer(); }
  metal::Texture* TextureOf(const CAnnoLayer& layer) const {
    return Renderer()->TextureFor(layer.LayerId());
  }

  CAnnoAppSettings settings_;
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoMetalView> view_;
  std::unique_ptr<CAnnoCompositorMetal> compositor_;
};

TEST_F(MetalCompositorTest, Present_MatchesTheCoreGraphicsCompositor) {
  ExpectSceneMatchesCoreGraphics(&settings_, *compositor_, *view_, *window_);
}

TEST_F(MetalCompositorTest, Upload_NewTexturesThenTheHalfAreaRule) {
  // 16 x 8 pixels: half the bitmap is 64 pixels.
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 16, 8}));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(compositor_->Refresh(), 0);
  metal::Texture* first = TextureOf(*layer);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 16u);
  EXPECT_EQ(first->height(), 8u);

  struct Case {
    tagAnnoRect dirty;  // device space, y upward
    bool partial;
    metal::Region region;
  };
  const Case cases[] = {
      {{0, 0, 8, 8}, true, {{0, 0}, {8, 8}}},       // exactly half
      {{0, 0, 13, 5}, false, {{0, 0}, {16, 8}}},    // 65 pixels: one more
      {{2, 1, 6, 3}, true, {{2, 5}, {4, 2}}},       // mirrored into memory rows
      {{12, 0, 17, 2}, false, {{0, 0}, {16, 8}}},   // one pixel past the right edge
      {{0, -1, 2, 2}, false, {{0, 0}, {16, 8}}},    // below the bottom row
      {kAnnoEmptyDirtyRect, false, {{0, 0}, {16, 8}}},  // empty: no overflow, whole
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false, {{0, 0}, {16, 8}}},
  };
  std::shared_ptr<port::gfx::BitmapContext> bitmap = layer->Target()->RetainBitmapContext();
  for (const Case& c : cases) {
    ASSERT_EQ(Renderer()->UpdateTextureFromContext(bitmap.get(), c.dirty, layer->LayerId()), 0);
    metal::Texture* texture = TextureOf(*layer);
    ASSERT_EQ(texture, first) << "a bitmap of the same size keeps its texture";
    const metal::Region& got = texture->last_replaced_region();
    EXPECT_EQ(got.origin.x, c.region.origin.x) << c.dirty.left << "," << c.dirty.top;
    EXPECT_EQ(got.origin.y, c.region.origin.y) << c.dirty.left << "," << c.dirty.top;
    EXPECT_EQ(got.size.width, c.region.size.width) << c.dirty.left << "," << c.dirty.top;
    EXPECT_EQ(got.size.height, c.region.size.height) << c.dirty.left << "," << c.dirty.top;
  }

  // A resize makes a new texture of the new size, which takes the whole bitmap whatever is dirty.
  ASSERT_EQ(layer->Resize({20, 10}), 0);
  layer->DeviceContext()->ResetDirtyRect();
  layer->DeviceContext()->UniteDirtyRect({0, 0, 4, 4});
  layer->MarkDirty();
  ASSERT_EQ(compositor_->Refresh(), 0);
  metal::Texture* resized = TextureOf(*layer);
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->width(), 20u);
  EXPECT_EQ(resized->height(), 10u);
  EXPECT_EQ(resized->replace_count(), 1u);
  EXPECT_EQ(resized->last_replaced_region().size.width, 20u);
  EXPECT_EQ(resized->last_replaced_region().size.height, 10u);
  EXPECT_EQ(resized->last_replaced_region().origin.y, 0u);
}

TEST_F(MetalCompositorTest, Upload_ReadsRowsAtTheBitmapsStrideAndSwizzlesRgba) {
  std::vector<uint8_t> memory;
  CAnnoLayer* rgba = nullptr;
  PresentPaddedAndRgbaLayers(*compositor_, &memory, &rgba);
  ExpectPaddedAndRgbaLayersRed(*window_);
}

TEST_F(MetalCompositorTest, FailedUpload_FailsThePresentBeforeDrawingAndConsumesTheChange) {
  CAnnoLayer* shown = MakeLayer(*compositor_, Desc({0, 0, 20, 20}));
  ASSERT_NE(shown, nullptr);
  Fill(*shown, {0, 0, 20, 20}, kRgbRed);
  ASSERT_EQ(compositor_->Refresh(), 0);
  ASSERT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueRedBgra, 0));

  // Wider than any texture the device makes.
  CAnnoLayer* too_wide = MakeLayer(*compositor_, Desc({0, 30, 16400, 31}));
  ASSERT_NE(too_wide, nullptr);
  ASSERT_NE(too_wide->Target(), nullptr);
  Fill(*shown, {0, 0, 20, 20}, kRgbBlue);
  EXPECT_EQ(compositor_->Refresh(), 1);
  // Nothing was drawn: the screen still shows the red layer.
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueRedBgra, 0));
  EXPECT_FALSE(shown->IsDirty());
  EXPECT_FALSE(too_wide->IsDirty());
}

TEST_F(MetalCompositorTest, AFrameWithoutDrawable_IsAFailure) {
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 20, 20}));
  ASSERT_NE(layer, nullptr);
  view_->layer()->set_drawable_size({0, 0});
  EXPECT_EQ(compositor_->Refresh(), 1);
}

TEST_F(MetalCompositorTest, DestroyedLayers_LoseTheirTextures) {
  CAnnoLayer* kept = MakeLayer(*compositor_, Desc({0, 0, 10, 10}));
  CAnnoLayer* dropped = MakeLayer(*compositor_, Desc({20, 0, 30, 10}));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(dropped, nullptr);
  ASSERT_EQ(compositor_->Refresh(), 0);
  ASSERT_EQ(Renderer()->TextureCount(), 2u);
  const uint32_t dropped_id = dropped->LayerId();
  ASSERT_EQ(compositor_->DestroyLayer(dropped_id), 0u);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(Renderer()->TextureFor(dropped_id), nullptr);
  EXPECT_NE(TextureOf(*kept), nullptr);
  EXPECT_EQ(Renderer()->TextureCount(), 1u);
}

TEST_F(MetalCompositorTest, DrawableSize_IsTheViewsBoundsTimesTheBackingScale) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2));
  // The size passed in is not the one used.
  ASSERT_EQ(compositor_->Resize(AnnoPackSize(10, 10)), 0);
  EXPECT_EQ(view_->layer()->drawable_size().width, size_t{kViewWidth * 2});
  EXPECT_EQ(view_->layer()->drawable_size().height, size_t{kViewHeight * 2});
  EXPECT_DOUBLE_EQ(view_->layer()->contents_scale(), 2.0);
  EXPECT_EQ(Renderer()->ViewportWidth(), uint32_t{kViewWidth * 2});
}

TEST_F(MetalCompositorTest, DisplayLink_PresentsAChangeAtTheNextFrame) {
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 20, 20}));
  ASSERT_NE(layer, nullptr);
  Fill(*layer, {0, 0, 20, 20}, kRgbGreen);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kTransparent, 0));
  advance(port::rt::DisplayLink::kFramePeriodMs);
  ASSERT_TRUE(pump());
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueGreenBgra, 0));
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_EQ(compositor_->Stop(), 0);
  EXPECT_FALSE(compositor_->IsDisplayLinkRunning());
}

TEST_F(MetalCompositorTest, HotPlug_IsStoredOnAnyThreadAndHandledAtTheNextFrame) {
  CAnnoMetalManager* manager = compositor_->Manager();
  ASSERT_EQ(manager->DeviceCount(), 1u);
  std::shared_ptr<metal::Device> added;
  std::thread notifier([&added] { added = metal::add_device("external"); });
  notifier.join();
  // Only stored so far.
  EXPECT_EQ(manager->DeviceCount(), 1u);
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 10, 10}));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(manager->DeviceCount(), 2u);
  EXPECT_NE(manager->RendererFor(added.get()), nullptr);

  // A size change handles the next one.
  std::thread remover([&added] { metal::remove_device(added); });
  remover.join();
  EXPECT_EQ(manager->DeviceCount(), 2u);
  ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  EXPECT_EQ(manager->DeviceCount(), 1u);
  EXPECT_EQ(manager->RendererFor(added.get()), nullptr);
}

TEST_F(MetalCompositorTest, RemovingTheDisplaysDevice_SelectsTheDeviceNowDrivingIt) {
  CAnnoMetalManager* manager = compositor_->Manager();
  const std::shared_ptr<metal::Device> first = view_->device();
  ASSERT_NE(first, nullptr);
  const std::shared_ptr<metal::Device> second = metal::add_device("second");
  ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  ASSERT_EQ(manager->DeviceCount(), 2u);

  const uint32_t display = window_->screen()->screen_number();
  metal::set_display_device(display, second);
  metal::remove_device(first);
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 10, 10}));
  ASSERT_NE(layer, nullptr);
  Fill(*layer, {0, 0, 10, 10}, kRgbBlue);
  // The frame switches devices after the upload went to the old one: the new device has no
  // texture for the layer until the layer's next upload.
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(view_->device(), second);
  EXPECT_EQ(manager->DeviceCount(), 1u);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kTransparent, 0));
  Fill(*layer, {0, 0, 10, 10}, kRgbBlue);
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueBlueBgra, 0));
}

TEST_F(MetalCompositorTest, RemovingTheDisplaysDevice_FallsBackToTheSystemDefault) {
  const std::shared_ptr<metal::Device> first = view_->device();
  ASSERT_NE(first, nullptr);
  // A removal request: the device stays in the system but leaves the compositor's list, so no
  // device of the list drives the display any more.
  metal::request_device_removal(first);
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 10, 10}));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(compositor_->Refresh(), 1);
  EXPECT_EQ(view_->device(), metal::create_system_default_device());
  EXPECT_EQ(compositor_->Manager()->DeviceCount(), 0u);
}

TEST_F(MetalCompositorTest, ScreenChanges_SelectTheDeviceDrivingTheNewDisplay) {
  const std::shared_ptr<metal::Device> second = metal::add_device("second");
  ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  metal::set_display_device(window_->screen()->screen_number(), second);
  port::rt::NotificationCenter::default_center().post(kAnnoScreenParametersNotification);
  EXPECT_EQ(view_->device(), second);
}

TEST_F(MetalCompositorTest, ANewDevicesTextureGetsTheWholeLayerThoughOnlyAStrokeChanged) {
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 10, 10}));
  ASSERT_NE(layer, nullptr);
  Fill(*layer, {0, 0, 10, 10}, kRgbBlue);
  ASSERT_EQ(compositor_->Refresh(), 0);
  const std::shared_ptr<metal::Device> second = metal::add_device("second");
  ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  metal::set_display_device(window_->screen()->screen_number(), second);
  port::rt::NotificationCenter::default_center().post(kAnnoScreenParametersNotification);
  ASSERT_EQ(view_->device(), second);
  // A small change after the switch: the new device has no texture of the layer yet, so the
  // layer's earlier drawing must go up with it.
  Fill(*layer, {0, 0, 2, 2}, kRgbRed);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueBlueBgra, 0));
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 1, 1), kOpaqueRedBgra, 0));
}

TEST_F(MetalCompositorTest, Start_FailsWithoutAMetalViewOrADisplay) {
  const std::shared_ptr<CAnnoCanvasView> plain = CAnnoCanvasView::Create({0, 0, 10, 10});
  CAnnoCompositorMetal over_plain(&settings_, plain.get());
  EXPECT_EQ(over_plain.Start(), 1);
  EXPECT_EQ(over_plain.Present({0, 0, 10, 10}), 1);
  EXPECT_EQ(over_plain.Resize(AnnoPackSize(10, 10)), 1);
  // A Metal view outside any window is on no display.
  const std::shared_ptr<CAnnoMetalView> loose = CAnnoMetalView::Create({0, 0, 10, 10});
  CAnnoCompositorMetal over_loose(&settings_, loose.get());
  EXPECT_EQ(over_loose.Start(), 1);
  EXPECT_EQ(over_loose.Manager(), nullptr);
}

}  // namespace
