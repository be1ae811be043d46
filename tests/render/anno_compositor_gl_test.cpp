// Tests of the OpenGL-layer compositor on Mesa's OpenGL (llvmpipe in CI): its pixels against the
// CoreGraphics compositor's, texture uploads (first, partial, whole, grown bitmaps, strides and
// byte order), the matrix each layer is drawn with, frames of many layers, textures of destroyed
// layers, a renderer whose shaders do not compile, and a failed upload. Skipped, with the reason,
// where EGL gives no context.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mac/anno_canvas_view_layers.h"
#include "port/gpu/gl_context.h"
#include "render/anno_compositor_gl.h"
#include "tests/render/gpu_compositor_test_support.h"

namespace {

using namespace gpu_compositor_test;

// Fixture that gives each test a fresh window, OpenGL layer view and compositor. Tests draw into
// layers, call Refresh, then look at both ends: the renderer's record of uploads, textures and
// last matrix, and the pixels the window ends up with. Compositor calls answer 0 for success and 1
// for a failed present. The shader sources are static state shared by all renderers, so TearDown
// puts them back after every test.
class GLCompositorTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // GTEST_SKIP returns from SetUp at once, leaving the members below null. GoogleTest still
    // calls TearDown after a skip, which works because resetting null pointers does nothing.
    if (!port::gpu::gl::Context::is_available()) {
      GTEST_SKIP() << "EGL gives no surfaceless OpenGL context here: "
                   << port::gpu::gl::Context::last_failure();
    }
    window_ = MakeWindow();
    ASSERT_NE(window_, nullptr);
    view_ = CAnnoOpenGLLayerView::Create({0, 0, kViewWidth, kViewHeight});
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_->set_content_view(view_));
    compositor_ = std::make_unique<CAnnoOpenGLLayerCompositorMac>(&settings_, view_.get());
    ASSERT_EQ(compositor_->Start(), 0);
    ASSERT_EQ(compositor_->Resize(AnnoPackSize(kViewWidth, kViewHeight)), 0);
  }
  void TearDown() override {
    // Null restores the built-in sources. Without this, a test that fails halfway with broken
    // shaders would break the tests that run after it.
    CAnnoOpenGLRenderer::SetShaderSourcesForTesting(nullptr, nullptr);
    compositor_.reset();  // before the view whose context it draws with
    view_.reset();
    window_.reset();
    PortTest::TearDown();
  }

  // A layer already presented once, so that its texture exists.
  CAnnoLayer* MakePresented(const tagAnnoLayerDesc& desc) {
    // The upload record is cleared after the first present, so Uploads()[0] in a test is the first
    // upload the test itself caused. Refresh is checked with EXPECT because a fatal ASSERT cannot
    // be used in a function that returns a value; callers assert on the returned pointer instead.
    CAnnoLayer* layer = MakeLayer(*compositor_, desc);
    if (layer == nullptr) return nullptr;
    EXPECT_EQ(compositor_->Refresh(), 0);
    Renderer()->ClearUploads();
    return layer;
  }
  // Fetched anew on each call instead of being cached in SetUp, because the compositor may have no
  // renderer before its first present.
  CAnnoOpenGLRenderer* Renderer() const { return compositor_->Renderer(); }

  // Declared first so that it is destroyed last: the compositor is given its address.
  CAnnoAppSettings settings_;
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoOpenGLLayerView> view_;
  std::unique_ptr<CAnnoOpenGLLayerCompositorMac> compositor_;
};

TEST_F(GLCompositorTest, Present_MatchesTheCoreGraphicsCompositor) {
  ExpectSceneMatchesCoreGraphics(&settings_, *compositor_, *view_, *window_);
}

TEST_F(GLCompositorTest, Upload_FirstIsWholeThenTheHalfAreaRule) {
  // 16 x 8 pixels: half the bitmap is 64 pixels.
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 16, 8}));
  ASSERT_NE(layer, nullptr);
  layer->DeviceContext()->ResetDirtyRect();
  // Only 4 of 128 pixels are dirty, far below the half-area limit, so a whole upload here can only
  // come from the texture being new.
  layer->DeviceContext()->UniteDirtyRect({0, 0, 2, 2});
  ASSERT_EQ(compositor_->Refresh(), 0);
  ASSERT_EQ(Renderer()->Uploads().size(), 1u);
  EXPECT_TRUE(Renderer()->Uploads()[0].whole) << "the first upload is whole whatever is dirty";
  const uint32_t texture = Renderer()->TextureFor(layer->LayerId());
  ASSERT_NE(texture, 0u);

  struct Case {
    tagAnnoRect dirty;  // device space, y upward
    bool whole;
    AnnoTextureRegion region;
  };
  // Device space has y upward while regions count memory rows from the top, so a region starts at
  // row height - top: for {2, 1, 6, 3} that is 8 - 3 = 5, with 4 x 2 pixels. In the last case the
  // width is 2^32 - 1, which does not fit in 32 signed bits, so a plain int subtraction would
  // overflow.
  const Case cases[] = {
      {{0, 0, 8, 8}, false, {0, 0, 8, 8}},       // exactly half: partial
      {{0, 0, 13, 5}, true, {0, 0, 16, 8}},      // 65 pixels: whole
      {{2, 1, 6, 3}, false, {2, 5, 4, 2}},       // mirrored into memory rows
      {{12, 0, 17, 2}, true, {0, 0, 16, 8}},     // one pixel past the right edge
      {kAnnoEmptyDirtyRect, true, {0, 0, 16, 8}},  // empty: tested first, whole
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true, {0, 0, 16, 8}},  // no overflow
  };
  for (const Case& c : cases) {
    Renderer()->ClearUploads();
    // Called directly instead of through Refresh, so that the dirty rectangle is exactly the one
    // in the table.
    ASSERT_EQ(Renderer()->UpdateTexture(layer->LayerId(), c.dirty, layer->Target()), 0);
    ASSERT_EQ(Renderer()->Uploads().size(), 1u);
    const CAnnoOpenGLRenderer::Upload& upload = Renderer()->Uploads()[0];
    EXPECT_EQ(upload.whole, c.whole) << c.dirty.left << "," << c.dirty.right;
    EXPECT_EQ(upload.region.x, c.region.x) << c.dirty.left << "," << c.dirty.right;
    EXPECT_EQ(upload.region.y, c.region.y) << c.dirty.left << "," << c.dirty.right;
    EXPECT_EQ(upload.region.width, c.region.width) << c.dirty.left << "," << c.dirty.right;
    EXPECT_EQ(upload.region.height, c.region.height) << c.dirty.left << "," << c.dirty.right;
    // Partial and whole updates alike go into the texture made by the first upload.
    EXPECT_EQ(Renderer()->TextureFor(layer->LayerId()), texture);
  }
}

TEST_F(GLCompositorTest, Upload_AGrownBitmapGoesWholeIntoItsTexture) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 16, 8}));
  ASSERT_NE(layer, nullptr);
  const uint32_t texture = Renderer()->TextureFor(layer->LayerId());
  ASSERT_EQ(layer->Resize({40, 30}), 0);
  // The new bitmap is 30 high, so the flip is y' = 30 - y: the rectangle filled below, at y 20 to
  // 30, lands at device y 0 to 10.
  layer->DeviceContext()->SetTransform(CAnnoTransform({1, 0, 0, -1, 0, 30}));
  Fill(*layer, {30, 20, 40, 30}, kRgbRed);
  EXPECT_EQ(compositor_->Refresh(), 0);
  ASSERT_EQ(Renderer()->Uploads().size(), 1u);
  EXPECT_TRUE(Renderer()->Uploads()[0].whole);
  EXPECT_EQ(Renderer()->Uploads()[0].region.width, 40);
  // The texture name survives the growth; only its contents and size are replaced.
  EXPECT_EQ(Renderer()->TextureFor(layer->LayerId()), texture);
  // This point lies outside the former 16 x 8 area, so it is red only if the grown part was
  // uploaded and drawn.
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 35, 25), kOpaqueRedBgra, 0));
}

TEST_F(GLCompositorTest, Upload_AGrownBitmapThatCannotGoUpIsAFailure) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 16, 8}));
  ASSERT_NE(layer, nullptr);
  // Wider than any texture OpenGL makes here.
  ASSERT_EQ(layer->Resize({20000, 1}), 0);
  EXPECT_EQ(compositor_->Refresh(), 1);
  // An upload is recorded even when it fails, so the record shows attempts, not successes.
  ASSERT_EQ(Renderer()->Uploads().size(), 1u);
  EXPECT_TRUE(Renderer()->Uploads()[0].whole);
}

TEST_F(GLCompositorTest, Upload_ReadsRowsAtTheBitmapsStrideAndSwizzlesRgba) {
  std::vector<uint8_t> memory;
  CAnnoLayer* rgba = nullptr;
  PresentPaddedAndRgbaLayers(*compositor_, &memory, &rgba);
  ExpectPaddedAndRgbaLayersRed(*window_);
  // A partial update of the R, G, B, A layer is swizzled too.
  Fill(*rgba, {0, 0, 2, 2}, kRgbBlue);
  ASSERT_EQ(compositor_->Refresh(), 0);
  // The order matters: back() on an empty vector is undefined, and || stops before it when there
  // are no uploads.
  EXPECT_FALSE(Renderer()->Uploads().empty() || Renderer()->Uploads().back().whole);
  // Blue tells the cases apart: the pixel was red before, and blue with its R and B bytes left
  // unswapped would show as red too.
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 40, 0), kOpaqueBlueBgra, 0));
}

TEST_F(GLCompositorTest, Draw_PlacesEachLayerByItsMatrix) {
  // Half the drawable's width at left 0.
  CAnnoLayer* half = MakePresented(Desc({0, 0, kViewWidth / 2, kViewHeight}));
  ASSERT_NE(half, nullptr);
  compositor_->SetLayerHidden(half->LayerId(), 1);
  // The matrix is column-major: 0 and 5 hold the scale, 12 and 13 the translation. Clip space runs
  // from -1 to 1, so a layer of half the width scales by 0.5 and its centre, a quarter of the way
  // across, lies at 2 * 0.25 - 1 = -0.5.
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[0], 0.5f);
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[12], -0.5f);
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[5], 1.0f);
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[13], 0.0f);
}

TEST_F(GLCompositorTest, Draw_AFullSizeLayerAwayFromTheOriginIsMovedThere) {
  CAnnoLayer* full = MakeLayer(*compositor_, Desc({10, 0, 10 + kViewWidth, kViewHeight}));
  ASSERT_NE(full, nullptr);
  Fill(*full, {0, 0, kViewWidth, kViewHeight}, kRgbGreen);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[0], 1.0f);
  // Moving 10 pixels right is 2 * 10 / kViewWidth in clip space, which is 0.125 for a width of
  // 160. A renderer that took every full-size layer to fill the view would give 0 here.
  EXPECT_FLOAT_EQ(Renderer()->LastMatrix()[12], 0.125f);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 60), kTransparent, 0));
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 15, 60), kOpaqueGreenBgra, 0));
}

TEST_F(GLCompositorTest, Draw_AFrameOfMoreLayersThanTextureUnits) {
  constexpr int kLayers = 200;
  std::vector<CAnnoLayer*> layers;
  for (int i = 0; i < kLayers; ++i) {
    // A grid of 40 columns and 5 rows of 4 x 4 tiles. Layer 199 is in column 39, row 4, so it
    // starts at (156, 16) and covers the pixel (157, 17) checked at the end.
    const float x = static_cast<float>(i % 40) * 4;
    const float y = static_cast<float>(i / 40) * 4;
    CAnnoLayer* layer = MakeLayer(*compositor_, Desc({x, y, x + 4, y + 4}, static_cast<uint32_t>(i)));
    ASSERT_NE(layer, nullptr);
    Fill(*layer, {0, 0, 4, 4}, kRgbBlue);
    layers.push_back(layer);
  }
  ASSERT_EQ(compositor_->Refresh(), 0);
  // Every layer can be drawn through unit 0. Giving each layer a unit of its own would run past
  // the number of units in a frame this long.
  EXPECT_EQ(Renderer()->LastTextureUnit(), 0);
  // The last layers of the frame are drawn as the first ones.
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 1, 1), kOpaqueBlueBgra, 0));
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 157, 17), kOpaqueBlueBgra, 0));
}

TEST_F(GLCompositorTest, DestroyedLayers_LoseTheirTextures) {
  CAnnoLayer* kept = MakePresented(Desc({0, 0, 10, 10}));
  CAnnoLayer* dropped = MakePresented(Desc({20, 0, 30, 10}));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(dropped, nullptr);
  ASSERT_EQ(Renderer()->TextureCount(), 2u);
  // Saved before the layer is destroyed, since the texture lookup below needs the id afterwards.
  const uint32_t dropped_id = dropped->LayerId();
  ASSERT_EQ(compositor_->DestroyLayer(dropped_id), 0u);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(Renderer()->TextureFor(dropped_id), 0u);
  EXPECT_NE(Renderer()->TextureFor(kept->LayerId()), 0u);
  EXPECT_EQ(Renderer()->TextureCount(), 1u);
}

TEST_F(GLCompositorTest, ShadersThatDoNotCompile_FailThePresentAndDrawNothing) {
  // Setting the sources after SetUp still takes effect because the renderer compiles its shaders
  // at the first present, not in Start or Resize.
  CAnnoOpenGLRenderer::SetShaderSourcesForTesting("not a shader", "not a shader either");
  CAnnoLayer* layer = MakeLayer(*compositor_, Desc({0, 0, 20, 20}));
  ASSERT_NE(layer, nullptr);
  Fill(*layer, {0, 0, 20, 20}, kRgbRed);
  EXPECT_EQ(compositor_->Refresh(), 1);
  ASSERT_NE(Renderer(), nullptr);
  EXPECT_FALSE(Renderer()->IsInitialized());
  // Before the shaders compile the drawing steps draw nothing and answer 0.
  EXPECT_EQ(Renderer()->UpdateTexture(layer->LayerId(), {0, 0, 20, 20}, layer->Target()), 0);
  EXPECT_EQ(Renderer()->DrawTexture(layer->LayerId(), layer->GetBounds()), 0);
  EXPECT_EQ(Renderer()->EndRender(), 0);
  EXPECT_EQ(Renderer()->TextureCount(), 0u);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kTransparent, 0));
  // The next present initialises and shows the change that was kept.
  CAnnoOpenGLRenderer::SetShaderSourcesForTesting(nullptr, nullptr);
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(Renderer()->IsInitialized());
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueRedBgra, 0));
}

TEST_F(GLCompositorTest, FailedUpload_IsReportedAndDoesNotStopThePresent) {
  CAnnoLayer* shown = MakeLayer(*compositor_, Desc({0, 0, 20, 20}));
  ASSERT_NE(shown, nullptr);
  Fill(*shown, {0, 0, 20, 20}, kRgbRed);
  // Wider than any texture OpenGL makes here.
  CAnnoLayer* too_wide = MakeLayer(*compositor_, Desc({0, 30, 20000, 31}));
  ASSERT_NE(too_wide, nullptr);
  // The bitmap itself exists, so the failure below comes from the upload and not from a layer
  // without a target.
  ASSERT_NE(too_wide->Target(), nullptr);
  // The failure is reported through the result, yet the frame goes on and the other layer is
  // shown. The Metal compositor differs: there a failed upload leaves the screen as it was.
  EXPECT_EQ(compositor_->Refresh(), 1);
  EXPECT_TRUE(gfx_test::BytesNear(WindowPixel(*window_, 5, 5), kOpaqueRedBgra, 0));
}

TEST_F(GLCompositorTest, Present_FailsOverAViewThatIsNoOpenGLLayerView) {
  const std::shared_ptr<CAnnoCanvasView> plain = CAnnoCanvasView::Create({0, 0, 10, 10});
  // The compositor gets a raw pointer; the view is declared before it and so outlives it.
  CAnnoOpenGLLayerCompositorMac over_plain(&settings_, plain.get());
  EXPECT_EQ(over_plain.Resize(AnnoPackSize(10, 10)), 0);  // no renderer yet
  EXPECT_EQ(over_plain.Present({0, 0, 10, 10}), 1);
  EXPECT_EQ(over_plain.Renderer(), nullptr);
}

}  // namespace
