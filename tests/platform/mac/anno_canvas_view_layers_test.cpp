// Tests of the layer-backed canvas views: the Metal view's layer and device, the OpenGL layer's
// questions to the view's delegate, its drawing on the main thread only and at display frames,
// the contents each layer leaves on screen, and the view kind each canvas gets.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/mac/anno_canvas_view_layers.h"
#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_window_controller_base.h"
#include "port/gpu/metal_device.h"
#include "port/sys/platform_facts.h"
#include "port/test/port_test.h"
#include "port/ui/capture.h"
#include "port/ui/screen.h"
#include "port/ui/window.h"
#include "tests/port/pixel_bytes_test_support.h"

namespace {

using port::ui::Event;
namespace metal = port::gpu::metal;

// One side length serves the window, the view and the drawable, so at scale 1 a drawable pixel
// covers one view point and (39, 39) is the last pixel.
constexpr int kSide = 40;
const gfx_test::Bytes4 kTransparent{0, 0, 0, 0};
// The bytes stand in the order blue, green, red, alpha, so full green is byte 1 and full opacity
// is byte 3.
const gfx_test::Bytes4 kOpaqueGreenBgra{0, 255, 0, 255};

// Answers the OpenGL layer's questions and draws green when asked to.
class DrawingDelegate final : public CAnnoCanvasViewDelegate {
 public:
  int ViewMouseDown(CAnnoCanvasView&, const Event&, bool*) override { return 0; }
  int ViewMouseMoved(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewMouseUp(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewRightMouseDown(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewRightMouseUp(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewRightMouseDragged(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewMouseEntered(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewMouseExited(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewScrollWheel(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewMagnify(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewTouch(CAnnoCanvasView&, const Event&) override { return 0; }
  int ViewKeyDown(CAnnoCanvasView&, const Event&, bool*) override { return 0; }
  int ViewKeyUp(CAnnoCanvasView&, const Event&, bool*) override { return 0; }
  int ViewFlagsChanged(CAnnoCanvasView&, const Event&) override { return 0; }
  // Counts the request before checking anything, so draws also includes attempts that fail. The
  // drawable gets its size before the context is made current, and a missing context or a failure
  // of either step gives 1 with nothing cleared.
  int ViewDrawInGLContext(CAnnoCanvasView&, void* gl_context) override {
    ++draws;
    auto* context = static_cast<port::gpu::gl::Context*>(gl_context);
    if (context == nullptr || !context->set_drawable_size(kSide, kSide) || !context->make_current()) {
      return 1;
    }
    // Opaque green, which a snapshot reads back as kOpaqueGreenBgra.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return 0;
  }
  // Counts each time it is asked, which lets the tests tell a frame that asked and was refused
  // from a frame that never ran.
  bool CanDrawInOpenGLContext() override {
    ++questions;
    return can_draw;
  }
  void AddWindowNotificationObserver() override {}
  void RemoveWindowNotificationObserver() override {}

  bool can_draw = true;
  int draws = 0;
  int questions = 0;
};

// Holds what the Metal and OpenGL tests share: a see-through window, a way to read a pixel from
// the window server, and the cleanup of global state.
class LayerBackedViewTest : public port::test::PortTest {
 protected:
  // Devices, platform facts and screens are global, and tests here change them, so each is put
  // back before the base class finishes.
  void TearDown() override {
    metal::reset_devices();
    port::sys::reset_platform_facts();
    ResetPlatformFactsForTesting();
    port::ui::reset_screens();
    PortTest::TearDown();
  }

  // Reads what is on screen and not what the view holds. When no snapshot can be taken it returns
  // {9, 9, 9, 9}, which equals neither expected colour, so at tolerance 0 a failed capture cannot
  // pass for a transparent pixel.
  gfx_test::Bytes4 Pixel(const port::ui::Window& window, int x, int y) {
    const std::optional<port::gfx::Image> image =
        port::ui::snapshot_window(window.window_number());
    return image ? image->pixel_bytes(x, y) : gfx_test::Bytes4{9, 9, 9, 9};
  }

  // The window is made non-opaque so that pixels nobody has drawn read as {0, 0, 0, 0}. It may
  // return null, which callers have to check.
  std::shared_ptr<port::ui::Window> MakeWindow() {
    std::shared_ptr<port::ui::Window> window = port::ui::Window::create({0, 0, kSide, kSide});
    if (window) window->set_opaque(false);
    return window;
  }
};

// The device is absent until SetDevice, which must reach both the view and its layer; a layer left
// without it would have nothing to make drawables from.
TEST_F(LayerBackedViewTest, MetalView_StartsWithoutDeviceAndHandsItsDeviceToTheLayer) {
  const std::shared_ptr<CAnnoMetalView> view = CAnnoMetalView::Create({0, 0, kSide, kSide});
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->is_flipped());
  EXPECT_EQ(view->device(), nullptr);
  EXPECT_EQ(view->layer()->device(), nullptr);
  EXPECT_FALSE(view->layer()->is_opaque());
  EXPECT_EQ(view->layer()->pixel_format(), metal::PixelFormat::kBGRA8Unorm);
  const std::shared_ptr<metal::Device> device = metal::create_system_default_device();
  view->SetDevice(device);
  EXPECT_EQ(view->device(), device);
  EXPECT_EQ(view->layer()->device(), device);
  // A negative width is refused with null instead of giving an empty view.
  EXPECT_EQ(CAnnoMetalView::Create({0, 0, -1, 10}), nullptr);
}

TEST_F(LayerBackedViewTest, MetalView_ShowsThePresentedDrawableAlsoWhenRedisplayed) {
  const std::shared_ptr<port::ui::Window> window = MakeWindow();
  const std::shared_ptr<CAnnoMetalView> view = CAnnoMetalView::Create({0, 0, kSide, kSide});
  ASSERT_TRUE(window && view && window->set_content_view(view));
  view->SetDevice(metal::create_system_default_device());
  view->layer()->set_drawable_size({kSide, kSide});
  const std::shared_ptr<metal::Drawable> drawable = view->layer()->next_drawable();
  ASSERT_NE(drawable, nullptr);
  // The buffer is 40 * 40 * 4 = 6400 bytes and starts as zeros, so setting bytes 1 and 3 of each
  // pixel is enough to make it opaque green.
  std::vector<uint8_t> green(kSide * kSide * 4);
  for (size_t i = 0; i < green.size(); i += 4) {
    green[i + 1] = 255;
    green[i + 3] = 255;
  }
  ASSERT_TRUE(drawable->texture()->replace_region({{0, 0}, {kSide, kSide}}, 0, green.data(),
                                                  kSide * 4));
  // Filling the texture shows nothing yet; the window stays transparent until the drawable is
  // presented.
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window, 3, 3), kTransparent, 0));
  drawable->present();
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window, 3, 3), kOpaqueGreenBgra, 0));
  // Displays again without a new drawable. The presented contents have to survive this, checked at
  // the far corner so that a partly covered view would show.
  ASSERT_TRUE(view->display());
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window, 39, 39), kOpaqueGreenBgra, 0));
}

// Adds a window, an OpenGL layer view and a delegate. The view is neither in the window nor
// connected to the delegate yet, since several tests check the state before one of those steps.
class OpenGLLayerViewTest : public LayerBackedViewTest {
 protected:
  void SetUp() override {
    LayerBackedViewTest::SetUp();
    // A skip here leaves SetUp at once and the test body does not run, but TearDown still does,
    // with window_ and view_ null.
    if (!port::gpu::gl::Context::is_available()) {
      GTEST_SKIP() << "EGL gives no surfaceless OpenGL context here: "
                   << port::gpu::gl::Context::last_failure();
    }
    window_ = MakeWindow();
    view_ = CAnnoOpenGLLayerView::Create({0, 0, kSide, kSide});
    ASSERT_TRUE(window_ && view_);
  }
  // The view and then the window are released before the base class resets the devices and screens
  // they may rely on.
  void TearDown() override {
    view_.reset();
    window_.reset();
    LayerBackedViewTest::TearDown();
  }

  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoOpenGLLayerView> view_;
  // Held here for the whole test, so the view's delegate does not disappear between frames.
  std::shared_ptr<DrawingDelegate> delegate_ = std::make_shared<DrawingDelegate>();
};

TEST_F(OpenGLLayerViewTest, Layer_AsksTheViewsDelegateWhetherItCanDraw) {
  // The layer belongs to the view, so this plain pointer is good only while view_ is.
  CAnnoOpenGLLayer* layer = view_->layer();
  EXPECT_TRUE(layer->IsAsynchronous());
  EXPECT_FALSE(layer->CanDrawInOpenGLContext());  // no delegate
  view_->SetDelegate(delegate_, 2);
  EXPECT_TRUE(layer->CanDrawInOpenGLContext());
  delegate_->can_draw = false;
  EXPECT_FALSE(layer->CanDrawInOpenGLContext());
  // Three questions went to the layer but only two reached the delegate: the first was answered
  // false before there was one.
  EXPECT_EQ(delegate_->questions, 2);
  // The pixel format and the context are made once and kept.
  const CAnnoOpenGLLayer::PixelFormat* format = layer->OpenGLPixelFormat();
  // The same pointers must come back on the second call, since drawing relies on one context that
  // keeps its state between frames.
  EXPECT_EQ(layer->OpenGLPixelFormat(), format);
  EXPECT_EQ(format->color_size, 24);
  EXPECT_EQ(format->alpha_size, 8);
  port::gpu::gl::Context* context = layer->OpenGLContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(layer->OpenGLContext(), context);
}

TEST_F(OpenGLLayerViewTest, Draw_OffTheMainThreadDrawsNothingAndDoesNotFlush) {
  ASSERT_TRUE(window_->set_content_view(view_));
  view_->SetDelegate(delegate_, 2);
  // Joined before draws is read: the counter is a plain int, so reading it while the other thread
  // might still write would be a data race.
  std::thread background([this] { view_->layer()->DrawInOpenGLContext(); });
  background.join();
  EXPECT_EQ(delegate_->draws, 0);
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window_, 3, 3), kTransparent, 0));
  // On the main thread the delegate draws and the flush puts the drawable on screen.
  view_->layer()->DrawInOpenGLContext();
  EXPECT_EQ(delegate_->draws, 1);
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window_, 3, 3), kOpaqueGreenBgra, 0));
}

// Runs three frames: one outside a window, one where the delegate refuses and one where it agrees.
// The counters show how far each frame got.
TEST_F(OpenGLLayerViewTest, DisplayFrames_DrawWhileTheViewIsInAWindowAndCanDraw) {
  view_->SetDelegate(delegate_, 2);
  // Moves the test's clock on by one frame period; pump() then runs whatever has become due.
  advance(port::rt::DisplayLink::kFramePeriodMs);
  ASSERT_TRUE(pump());
  // Asking the delegate comes before drawing, so zero questions means that no frame got even that
  // far.
  EXPECT_EQ(delegate_->questions, 0) << "no frames outside a window";
  ASSERT_TRUE(window_->set_content_view(view_));
  delegate_->can_draw = false;
  advance(port::rt::DisplayLink::kFramePeriodMs);
  ASSERT_TRUE(pump());
  // One frame asks once, and the refusal stops it before the delegate is told to draw.
  EXPECT_EQ(delegate_->questions, 1);
  EXPECT_EQ(delegate_->draws, 0);
  delegate_->can_draw = true;
  advance(port::rt::DisplayLink::kFramePeriodMs);
  ASSERT_TRUE(pump());
  EXPECT_EQ(delegate_->draws, 1);
  EXPECT_TRUE(gfx_test::BytesNear(Pixel(*window_, 3, 3), kOpaqueGreenBgra, 0));
}

// The window was made in SetUp at the old scale, so the layer has to take the new one as the view
// enters. At scale 2 the 40-point side is 80 backing pixels.
TEST_F(OpenGLLayerViewTest, ContentsScale_FollowsTheWindowsBackingScale) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2));
  ASSERT_TRUE(window_->set_content_view(view_));
  EXPECT_DOUBLE_EQ(view_->layer()->ContentsScale(), 2.0);
  EXPECT_DOUBLE_EQ(view_->FrameInBackingPixels().width, 2.0 * kSide);
}

// Uses the base fixture and not the OpenGL one, so it also runs where no OpenGL context is
// available; the views are made but not drawn.
TEST_F(LayerBackedViewTest, CanvasViewKind_FollowsTheCompositorChoice) {
  struct Case {
    port::sys::OperatingSystemVersion system;
    int devices;
    bool whiteboard;
    AnnoCanvasViewKind kind;
  };
  // On 10.13.6 with a Metal device the whiteboard gets Metal while the classic canvas stays plain;
  // without a device the whiteboard falls back to OpenGL. On 15.0 the classic canvas gets Metal
  // too. On 10.12 it gets OpenGL even though a device is present.
  const Case cases[] = {
      {{10, 13, 6}, 1, false, AnnoCanvasViewKind::kPlain},
      {{10, 13, 6}, 1, true, AnnoCanvasViewKind::kMetal},
      {{10, 13, 6}, 0, true, AnnoCanvasViewKind::kOpenGLLayer},
      {{15, 0, 0}, 1, false, AnnoCanvasViewKind::kMetal},
      {{10, 12, 0}, 1, false, AnnoCanvasViewKind::kOpenGLLayer},
  };
  for (const Case& c : cases) {
    // Both resets come before the setters in every round, so no case sees the version or device
    // count of the one before it.
    port::sys::reset_platform_facts();
    ResetPlatformFactsForTesting();
    ASSERT_TRUE(port::sys::set_operating_system_version(c.system));
    ASSERT_TRUE(port::sys::set_metal_device_count(c.devices));
    const AnnoCanvasViewKind kind = CanvasViewKindFor(c.whiteboard);
    EXPECT_EQ(kind, c.kind) << c.system.major_version << "." << c.system.minor_version;
    const std::shared_ptr<CAnnoCanvasView> view = MakeCanvasView(kind, {0, 0, kSide, kSide});
    ASSERT_NE(view, nullptr);
    // Compares both ways: the cast must succeed for its own kind and fail for the other two, so a
    // view of the wrong class is caught in either direction.
    EXPECT_EQ(dynamic_cast<CAnnoMetalView*>(view.get()) != nullptr,
              kind == AnnoCanvasViewKind::kMetal);
    EXPECT_EQ(dynamic_cast<CAnnoOpenGLLayerView*>(view.get()) != nullptr,
              kind == AnnoCanvasViewKind::kOpenGLLayer);
    EXPECT_EQ(IsLayerBacked(kind), kind != AnnoCanvasViewKind::kPlain);
  }
}

}  // namespace
