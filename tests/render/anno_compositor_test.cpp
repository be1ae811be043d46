// Tests of the compositor: layer ids and z-order, scaling, the changed area and its margin,
// hiding, moving, resizing and destroying layers, presents checked against the window's pixels,
// failed presents that keep their changes, display-link pacing, and the compositor choice.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "anno/doc/anno_transform.h"
#include "engine/anno_app_settings.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/gfx/image.h"
#include "port/sys/platform_facts.h"
#include "port/test/port_test.h"
#include "port/ui/capture.h"
#include "port/ui/window.h"
#include "render/anno_compositor.h"
#include "render/anno_compositor_cg.h"
#include "render/anno_compositor_choice.h"
#include "render/anno_compositor_gl.h"
#include "render/anno_compositor_metal.h"
#include "render/anno_layer_draw_session.h"
#include "tests/render/gpu_compositor_test_support.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

constexpr int kViewWidth = 400;
// The expected areas below count y upward from the view's bottom edge, so this height is built
// into them: view rows 50..150 become y 150..250 in the hiding test. With another height those
// numbers would have to be worked out again.
constexpr int kViewHeight = 300;
constexpr uint32_t kRgbRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kRgbGreen = 0x00FF00;
constexpr uint32_t kRgbBlue = 0xFF0000;
constexpr uint32_t kRgbWhite = 0xFFFFFF;
// Colours are rounded to 8 bits when a layer is filled and when layers are composed, so a channel
// may land one off. The composition test sets its own wider bound.
constexpr int kColorTolerance = 1;
const Bytes4 kTransparent{0, 0, 0, 0};
// Window pixels are read as B, G, R, A, so red sits in the third byte here although it is the
// lowest byte of kRgbRed.
const Bytes4 kOpaqueRedBgra{0, 0, 255, 255};
const Bytes4 kOpaqueBlueBgra{255, 0, 0, 255};

// The defaults describe a layer cleared to nothing, stacked at 0 and left alone by SetScale, so a
// test names just the properties it depends on.
tagAnnoLayerDesc Desc(const tagAnnoRectF& rect, uint32_t z_order = 0, uint32_t clear_rgb = 0,
                      float clear_alpha = 0, uint8_t scalable = 0, uint32_t pixel_format = 1) {
  // Aggregate initialisation goes by member position, and the descriptor's order differs from the
  // parameters above: the pixel format comes second, the scalable flag last. Two swapped integers
  // here would still compile.
  return {rect, pixel_format, z_order, clear_rgb, clear_alpha, 0, scalable};
}

bool BytesNear(const Bytes4& actual, const Bytes4& expected) {
  for (size_t i = 0; i < actual.size(); ++i) {
    // The bytes are promoted to int before the subtraction, so 0 - 255 gives -255 and not a
    // wrapped value. A difference of exactly 1 still passes.
    if (std::abs(actual[i] - expected[i]) > kColorTolerance) return false;
  }
  return true;
}

// Records every present; can refuse presents without drawing, as a lost drawing surface would.
class RecordingCompositor final : public CAnnoContextCompositorMac {
 public:
  using CAnnoContextCompositorMac::CAnnoContextCompositorMac;

  // The area is noted before the refusal, so a refused present counts in the list as well. Refresh
  // hands the 1 on to its caller, which is how the failure test sees it.
  int32_t Present(const tagAnnoRectF& area) override {
    presents.push_back(area);
    if (refuse_presents) return 1;
    return CAnnoContextCompositorMac::Present(area);
  }

  // MakePresented empties this list after presenting a new layer, so the counts in a test start
  // after its set-up.
  std::vector<tagAnnoRectF> presents;
  bool refuse_presents = false;
};

void ExpectArea(const tagAnnoRectF& actual, const tagAnnoRectF& expected) {
  EXPECT_FLOAT_EQ(actual.left, expected.left);
  EXPECT_FLOAT_EQ(actual.top, expected.top);
  EXPECT_FLOAT_EQ(actual.right, expected.right);
  EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
}

class CompositorTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // The system range is asked once and then remembered for the whole process, so an answer left
    // behind by an earlier test is dropped first.
    ResetPlatformFactsForTesting();
    window_ = port::ui::Window::create({0, 0, kViewWidth, kViewHeight});
    ASSERT_NE(window_, nullptr);
    window_->set_opaque(false);  // the composed layers alone, over transparency
    view_ = CAnnoCanvasView::Create({0, 0, kViewWidth, kViewHeight});
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(window_->set_content_view(view_));
    // The compositor is given plain pointers to the settings and the view, so both must outlive
    // it. TearDown and the order of the members keep that rule.
    compositor_ = std::make_unique<RecordingCompositor>(&settings_, view_.get());
  }
  void TearDown() override {
    // Destroying the compositor takes its layer painter off the view, so it goes while the view
    // and window still exist and before the base class tears down.
    compositor_.reset();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  // A layer whose creation has already been presented.
  CAnnoLayer* MakePresented(const tagAnnoLayerDesc& desc) {
    CAnnoLayer* layer = compositor_->CreateLayer(&desc);
    if (layer == nullptr) return nullptr;
    // The frame flips y about the layer's height. In a layer 100 high, user y = 20 maps to 80
    // above the bottom, which is memory row 20 from the top.
    const float height = static_cast<float>(layer->Size().height);
    // The engine's layer frame: user (x, y) lands in column x, memory row y.
    layer->DeviceContext()->SetTransform(CAnnoTransform({1, 0, 0, -1, 0, height}));
    // Without this present the whole new layer would still count as changed and swallow the
    // smaller area a test wants to measure. It also presents whatever earlier layers have pending.
    EXPECT_EQ(compositor_->Refresh(), 0);
    compositor_->presents.clear();
    return layer;
  }

  static void Fill(CAnnoLayer& layer, const tagAnnoRectF& rect, uint32_t rgb, float alpha = 1) {
    gpu_compositor_test::Fill(layer, rect, rgb, alpha);
  }

  // The window's pixel in column x, row y from the top (B, G, R, A).
  Bytes4 WindowPixel(int x, int y) {
    // Each call captures the whole window again. That is fine for a few probes; a loop over many
    // pixels should keep one image, as the composition test does.
    const std::optional<port::gfx::Image> image = port::ui::snapshot_window(window_->window_number());
    // A failed capture yields a value more than the tolerance away from the colours expected here,
    // so the check fails even where transparency is expected (9 against 0).
    if (!image) return {9, 9, 9, 9};
    return image->pixel_bytes(x, y);
  }

  CAnnoAppSettings settings_;
  std::shared_ptr<port::ui::Window> window_;
  std::shared_ptr<CAnnoCanvasView> view_;
  // Declared last and therefore destroyed first, while settings_ and view_ are still alive.
  std::unique_ptr<RecordingCompositor> compositor_;
};

// ---- Layers, ids and z-order -------------------------------------------------------------------

TEST_F(CompositorTest, Layers_IdsCountAcrossCompositors) {
  RecordingCompositor other(&settings_, view_.get());
  const tagAnnoLayerDesc desc = Desc({0, 0, 10, 10});
  CAnnoLayer* first = compositor_->CreateLayer(&desc);
  CAnnoLayer* second = other.CreateLayer(&desc);
  CAnnoLayer* third = compositor_->CreateLayer(&desc);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  // One counter serves both compositors. The ids are compared with the first one and not with
  // fixed numbers, because earlier tests in the process may have advanced the counter.
  EXPECT_EQ(second->LayerId(), first->LayerId() + 1);
  EXPECT_EQ(third->LayerId(), first->LayerId() + 2);
  EXPECT_EQ(compositor_->FindLayer(second->LayerId()), nullptr);
  EXPECT_EQ(other.FindLayer(second->LayerId()), second);
  EXPECT_EQ(first->Compositor(), compositor_.get());
  EXPECT_EQ(first->CompositorOwner(), &settings_);
  // An id of another compositor's layer is unknown here and answers 1. Only the first layer is
  // then really removed, so the third is the one still counted below.
  EXPECT_EQ(compositor_->DestroyLayer(second->LayerId()), 1u);
  EXPECT_EQ(compositor_->DestroyLayer(first->LayerId()), 0u);
  EXPECT_EQ(compositor_->Layers().Count(), 1u);
  EXPECT_EQ(compositor_->CreateLayer(nullptr), nullptr);
}

TEST_F(CompositorTest, Layers_EqualZOrderComposesInCreationOrder) {
  // Created first but stacked above: z-order decides, then creation order.
  CAnnoLayer* top = MakePresented(Desc({0, 0, 40, 40}, 5, kRgbGreen, 1));
  CAnnoLayer* red = MakePresented(Desc({0, 0, 40, 40}, 1, kRgbRed, 1));
  CAnnoLayer* blue = MakePresented(Desc({20, 0, 60, 40}, 1, kRgbBlue, 1));
  ASSERT_NE(top, nullptr);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  // The second argument reads as "shown": 0 hides the layer and 1 shows it. Hiding green uncovers
  // the two layers of equal z-order beneath it.
  compositor_->SetLayerHidden(top->LayerId(), 0);
  ASSERT_EQ(compositor_->Refresh(), 0);
  // Red covers columns 0..40 and blue 20..60, so x = 10 shows red alone, x = 30 the overlap and x
  // = 50 blue alone.
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(WindowPixel(30, 10), kOpaqueBlueBgra));  // the later of equal z-order
  EXPECT_TRUE(BytesNear(WindowPixel(50, 10), kOpaqueBlueBgra));
  compositor_->SetLayerHidden(top->LayerId(), 1);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(BytesNear(WindowPixel(30, 10), Bytes4{0, 255, 0, 255}));
}

// ---- Scaling -----------------------------------------------------------------------------------

TEST_F(CompositorTest, SetScale_ScalesOnlyScalableLayersAndIgnoresNeutralOrBadFactors) {
  const tagAnnoLayerDesc scalable_desc = Desc({0, 0, 30, 20}, 0, 0, 0, 1);
  const tagAnnoLayerDesc fixed_desc = Desc({0, 0, 30, 20});
  CAnnoLayer* scalable = compositor_->CreateLayer(&scalable_desc);
  CAnnoLayer* fixed = compositor_->CreateLayer(&fixed_desc);
  ASSERT_NE(scalable, nullptr);
  ASSERT_NE(fixed, nullptr);
  struct Case {
    float factor;
    uint32_t result;
  };
  // Factors within about a millionth of 1 succeed without doing anything. Zero, negative, NaN and
  // infinite factors are refused with 1, and in both groups the size must stay 30 x 20.
  const std::vector<Case> ignored = {{1.0000005f, 0},
                                     {0.9999995f, 0},
                                     {0, 1},
                                     {-2, 1},
                                     {std::numeric_limits<float>::quiet_NaN(), 1},
                                     {std::numeric_limits<float>::infinity(), 1}};
  for (const Case& c : ignored) {
    EXPECT_EQ(compositor_->SetScale(c.factor), c.result) << c.factor;
    EXPECT_EQ(scalable->Size().width, 30) << c.factor;
    EXPECT_EQ(scalable->Size().height, 20) << c.factor;
  }
  EXPECT_EQ(compositor_->SetScale(2), 0u);
  EXPECT_EQ(scalable->Size().width, 60);
  EXPECT_EQ(scalable->Size().height, 40);
  EXPECT_EQ(fixed->Size().width, 30);
  // Factors compound on the current size and truncate.
  EXPECT_EQ(compositor_->SetScale(0.55f), 0u);
  // 60 x 0.55 gives 33 and 40 x 0.55 gives 22. Applied to the 30 x 20 the layer was created with,
  // the factor would give 16 x 11.
  EXPECT_EQ(scalable->Size().width, 33);
  EXPECT_EQ(scalable->Size().height, 22);
}

// An observer that destroys another layer of the compositor while it is being scaled.
class DestroyingObserver final : public CAnnoLayerObserver {
 public:
  DestroyingObserver(CAnnoCompositor& compositor, uint32_t victim)
      : compositor_(compositor), victim_(victim) {}
  int32_t OnLayerResized(uint64_t, uint32_t) override {
    // Removes an entry from the compositor's layers while SetScale is still working through them.
    // On a later call the id is already gone and the 1 that comes back is ignored.
    compositor_.DestroyLayer(victim_);
    return 0;
  }

 private:
  CAnnoCompositor& compositor_;
  uint32_t victim_;
};

TEST_F(CompositorTest, SetScale_SurvivesAnObserverThatDestroysLayers) {
  const tagAnnoLayerDesc desc = Desc({0, 0, 10, 10}, 0, 0, 0, 1);
  CAnnoLayer* first = compositor_->CreateLayer(&desc);
  CAnnoLayer* second = compositor_->CreateLayer(&desc);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The id is taken beforehand because the layer is destroyed during SetScale, after which the
  // pointer must not be used.
  const uint32_t second_id = second->LayerId();
  DestroyingObserver observer(*compositor_, second_id);
  first->SetObserver(&observer);
  EXPECT_EQ(compositor_->SetScale(2), 0u);
  EXPECT_EQ(compositor_->FindLayer(second_id), nullptr);
  // The layer whose observer did the destroying still ends at its full new size, 10 x 2.
  EXPECT_EQ(first->Size().width, 20);
}

// ---- The changed area --------------------------------------------------------------------------

TEST_F(CompositorTest, Refresh_WithNothingChangedPresentsNothing) {
  EXPECT_EQ(compositor_->Refresh(), 0);  // no layers at all
  ASSERT_NE(MakePresented(Desc({10, 10, 50, 50}, 0, kRgbRed, 1)), nullptr);
  tagAnnoRect area = kAnnoEmptyArea;
  // With nothing to report the answer is false and the caller's rectangle keeps its old values, so
  // the result must be checked before the area is used.
  EXPECT_FALSE(compositor_->CollectDirtyArea(&area));
  EXPECT_EQ(area.left, kAnnoEmptyArea.left);
  EXPECT_EQ(area.right, kAnnoEmptyArea.right);
  EXPECT_FALSE(compositor_->CollectDirtyArea(nullptr));
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(compositor_->presents.empty());
}

TEST_F(CompositorTest, Refresh_PresentsTheDirtyRectangleWithItsMargin) {
  CAnnoLayer* layer = MakePresented(Desc({100, 50, 300, 150}));
  ASSERT_NE(layer, nullptr);
  Fill(*layer, {10, 20, 30, 40}, kRgbRed);
  tagAnnoRect area = kAnnoEmptyArea;
  ASSERT_TRUE(compositor_->CollectDirtyArea(&area));
  // Layer rows 20..40 from its top at 50 are view rows 70..90, y-up 210..230 in a 300 high view.
  EXPECT_EQ(area.left, 108);
  // The area has two pixels of margin on each side: y 210 - 2 = 208 and 230 + 2 = 232, x 110 - 2 =
  // 108 and 130 + 2 = 132. As y points up, top is the smaller value.
  EXPECT_EQ(area.top, 208);
  EXPECT_EQ(area.right, 132);
  EXPECT_EQ(area.bottom, 232);
  ASSERT_EQ(compositor_->Refresh(), 0);
  ASSERT_EQ(compositor_->presents.size(), 1u);
  ExpectArea(compositor_->presents[0], {108, 208, 132, 232});
  // A successful present clears both the layer's own flag and its context's dirty rectangle. If
  // either stayed, the next Refresh would present the same area again.
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_TRUE(layer->DeviceContext()->IsDirtyRectEmpty());
  EXPECT_TRUE(BytesNear(WindowPixel(110, 70), kOpaqueRedBgra));
  // Column 129 and row 89 are the last ones painted; 130 and 90 are already outside, since right
  // and bottom edges are exclusive.
  EXPECT_TRUE(BytesNear(WindowPixel(129, 89), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(WindowPixel(130, 89), kTransparent));
  EXPECT_TRUE(BytesNear(WindowPixel(110, 90), kTransparent));
}

TEST_F(CompositorTest, Hiding_RemovesThePixelsAndPresentsTheLastShownRectangle) {
  CAnnoLayer* layer = MakePresented(Desc({100, 50, 300, 150}, 0, kRgbRed, 1));
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(BytesNear(WindowPixel(150, 100), kOpaqueRedBgra));
  compositor_->SetLayerHidden(layer->LayerId(), 1);  // already shown: no change
  EXPECT_FALSE(layer->IsVisibilityChanged());
  compositor_->SetLayerHidden(layer->LayerId(), 0);
  compositor_->SetLayerHidden(kAnnoNoLayerId, 0);  // unknown: nothing
  ASSERT_EQ(compositor_->Refresh(), 0);
  ASSERT_EQ(compositor_->presents.size(), 1u);
  // Hiding presents the whole layer and not just a drawn part: x 100..300 and y 150..250, each
  // side widened by 2.
  ExpectArea(compositor_->presents[0], {98, 148, 302, 252});
  EXPECT_TRUE(BytesNear(WindowPixel(150, 100), kTransparent));
  EXPECT_TRUE(BytesNear(WindowPixel(100, 50), kTransparent));

  // Moved while hidden: shown again at the new place only.
  layer->SetPosition({0, 0});
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(compositor_->presents.size(), 1u);  // a hidden layer's move shows nothing
  compositor_->SetLayerHidden(layer->LayerId(), 1);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kOpaqueRedBgra));
  // This point lies in the old place (100..300 by 50..150) but outside the new one (0..200 by
  // 0..100), so red here would mean the old position was used.
  EXPECT_TRUE(BytesNear(WindowPixel(250, 120), kTransparent));
}

TEST_F(CompositorTest, Moving_RepaintsTheOldAndTheNewPlace) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 50, 50}, 0, kRgbRed, 1));
  ASSERT_NE(layer, nullptr);
  layer->SetPosition({200, 100});
  ASSERT_EQ(compositor_->Refresh(), 0);
  // The old place has to be presented along with the new one, or the layer's former image would
  // stay behind in the window.
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kTransparent));
  EXPECT_TRUE(BytesNear(WindowPixel(210, 110), kOpaqueRedBgra));
  EXPECT_FALSE(layer->IsMoved());
}

TEST_F(CompositorTest, ShrinkingOrDestroyingALayer_RepaintsWhereItWasShown) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 100, 100}, 0, kRgbRed, 1));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Resize({20, 20}), 0);
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(WindowPixel(50, 50), kTransparent));

  EXPECT_EQ(compositor_->DestroyLayer(layer->LayerId()), 0u);
  tagAnnoRect area = kAnnoEmptyArea;
  // The area of a destroyed layer is kept by the compositor itself, since the layer can no longer
  // report it. Collecting it does not use it up: the Refresh below still presents it.
  EXPECT_TRUE(compositor_->CollectDirtyArea(&area));
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kTransparent));
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_EQ(compositor_->presents.size(), 2u);  // the destroyed area is presented once
}

TEST_F(CompositorTest, RemoveAllLayers_LeavesNothingToPresent) {
  ASSERT_NE(MakePresented(Desc({0, 0, 50, 50}, 0, kRgbRed, 1)), nullptr);
  const tagAnnoLayerDesc desc = Desc({0, 0, 10, 10});
  ASSERT_NE(compositor_->CreateLayer(&desc), nullptr);
  // Unlike DestroyLayer, this leaves no area to repaint, neither for the presented layer nor for
  // the one that was never shown.
  compositor_->RemoveAllLayers();
  EXPECT_EQ(compositor_->Layers().Count(), 0u);
  EXPECT_TRUE(compositor_->Layers().LayersByZOrder().empty());
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(compositor_->presents.empty());
}

TEST_F(CompositorTest, LayersFarOutside_PresentWithoutFailing) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 10, 10}, 0, kRgbRed, 1));
  ASSERT_NE(layer, nullptr);
  // 3e9 is greater than the largest 32-bit int, 2147483647, so such edges cannot simply be
  // converted to an integer area. The old place must be cleared all the same.
  layer->SetPosition({3e9f, -3e9f});
  EXPECT_EQ(compositor_->Refresh(), 0);
  EXPECT_FALSE(layer->IsMoved());
  EXPECT_TRUE(BytesNear(WindowPixel(5, 5), kTransparent));
}

// ---- Pixels ------------------------------------------------------------------------------------

// Premultiplied source-over of the layers' own pixels, computed here, equals the window's pixels.
TEST_F(CompositorTest, Present_ComposesThePremultipliedSourceOverOfTheLayers) {
  struct Spec {
    tagAnnoRectF rect;
    uint32_t z_order;
    uint32_t clear_rgb;
    float clear_alpha;
    uint32_t pixel_format;
    uint32_t fill_rgb;
    float fill_alpha;
  };
  // The mix matters: both pixel formats, partly transparent clears and fills, overlapping
  // rectangles, and two layers sharing z-order 2 so that creation order counts too.
  const std::vector<Spec> specs = {
      {{0, 0, 400, 300}, 0, kRgbWhite, 0.25f, 1, kRgbBlue, 0.5f},
      {{30, 20, 230, 180}, 2, kRgbRed, 0.6f, 2, kRgbGreen, 0.3f},
      {{120, 90, 320, 260}, 1, kRgbGreen, 0.5f, 1, kRgbRed, 1.0f},
      {{200, 10, 390, 120}, 2, kRgbBlue, 0.8f, 2, kRgbWhite, 0.4f},
  };
  std::vector<CAnnoLayer*> layers;
  for (const Spec& spec : specs) {
    CAnnoLayer* layer = MakePresented(
        Desc(spec.rect, spec.z_order, spec.clear_rgb, spec.clear_alpha, 0, spec.pixel_format));
    ASSERT_NE(layer, nullptr);
    Fill(*layer, {15, 15, 90, 70}, spec.fill_rgb, spec.fill_alpha);
    layers.push_back(layer);
  }
  // Earlier fills went out with the next layer's MakePresented; the last layer's fill still waits
  // for this refresh.
  ASSERT_EQ(compositor_->Refresh(), 0);
  const std::optional<port::gfx::Image> window =
      port::ui::snapshot_window(window_->window_number());
  ASSERT_TRUE(window.has_value());
  int mismatches = 0;
  for (int y = 0; y < kViewHeight; y += 3) {
    for (int x = 0; x < kViewWidth; x += 3) {
      std::array<double, 4> composed{0, 0, 0, 0};  // B, G, R, A premultiplied
      // Iteration runs from the bottom layer to the top, which the formula below needs: each layer
      // is laid over what has been composed so far.
      for (const auto& [z_order, layer] : compositor_->Layers().LayersByZOrder()) {
        const tagAnnoPointF position = layer->Position();
        const int column = x - static_cast<int>(position.x);
        const int row = y - static_cast<int>(position.y);
        const tagAnnoSize size = layer->Size();
        if (column < 0 || row < 0 || column >= size.width || row >= size.height) continue;
        Bytes4 bytes = layer->Target()->RetainBitmapContext()->pixel_bytes(column, row);
        // Swaps red and blue so that both formats are compared in the window's B, G, R, A order.
        if (layer->PixelFormat() == kAnnoPixelFormatRgba) bytes = {bytes[2], bytes[1], bytes[0], bytes[3]};
        const double source_alpha = bytes[3] / 255.0;
        for (size_t c = 0; c < 4; ++c) {
          // The source is already multiplied by its alpha, so it is added as it is. A layer of
          // alpha 0.5 over one of 0.25 gives 0.5 + 0.25 x 0.5 = 0.625, and the alpha channel
          // follows the same rule as the colours.
          composed[c] = bytes[c] / 255.0 + composed[c] * (1 - source_alpha);
        }
      }
      const Bytes4 actual = window->pixel_bytes(x, y);
      for (size_t c = 0; c < 4; ++c) {
        // Each layer's bytes are already rounded, and composing rounds again, hence two steps of
        // room. The break counts a pixel once however many channels differ.
        if (std::abs(actual[c] - std::lround(composed[c] * 255)) > 2) {
          ++mismatches;
          break;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(CompositorTest, Redisplay_RepaintsTheLayersIntoTheView) {
  ASSERT_NE(MakePresented(Desc({0, 0, 50, 50}, 0, kRgbRed, 1)), nullptr);
  ASSERT_TRUE(view_->HasLayerPainter());
  ASSERT_TRUE(view_->display());  // clears the store, then draws
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kOpaqueRedBgra));
  // Once the compositor is gone the view must have no painter left, or its next display would call
  // into a destroyed object.
  compositor_.reset();
  EXPECT_FALSE(view_->HasLayerPainter());
}

TEST_F(CompositorTest, ANewBackingStore_IsPaintedWhole) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 100, 100}, 0, kRgbRed, 1));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(window_->set_frame({0, 0, kViewWidth, kViewHeight + 100}));  // store made anew
  Fill(*layer, {90, 90, 100, 100}, kRgbBlue);
  // Only the corner at 90..100 was drawn, yet the new store starts without the old pixels. The
  // refresh therefore has to paint all of it, which the red at (10, 10) proves.
  ASSERT_EQ(compositor_->Refresh(), 0);
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kOpaqueRedBgra));
  EXPECT_TRUE(BytesNear(WindowPixel(95, 95), kOpaqueBlueBgra));
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(CompositorTest, FailedPresent_KeepsTheChangesForTheNextCycle) {
  CAnnoLayer* layer = MakePresented(Desc({100, 50, 300, 150}));
  CAnnoLayer* other = MakePresented(Desc({0, 0, 40, 40}, 0, kRgbBlue, 1));
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(other, nullptr);
  Fill(*layer, {10, 20, 30, 40}, kRgbRed);
  other->SetPosition({0, 200});
  compositor_->SetLayerHidden(other->LayerId(), 0);
  compositor_->refuse_presents = true;
  EXPECT_EQ(compositor_->Refresh(), 1);
  EXPECT_EQ(compositor_->Refresh(), 1);
  EXPECT_TRUE(layer->IsDirty());
  EXPECT_FALSE(layer->DeviceContext()->IsDirtyRectEmpty());
  EXPECT_TRUE(other->IsVisibilityChanged());
  compositor_->refuse_presents = false;
  ASSERT_EQ(compositor_->Refresh(), 0);
  // Two refused presents and one that went through. The last area equals the first, so the
  // failures neither lost nor enlarged the changes.
  ASSERT_EQ(compositor_->presents.size(), 3u);
  ExpectArea(compositor_->presents[2], compositor_->presents[0]);
  EXPECT_FALSE(layer->IsDirty());
  EXPECT_TRUE(BytesNear(WindowPixel(110, 70), kOpaqueRedBgra));
  // The layer was moved before it was hidden, but it had been shown only at its first place, and
  // that is what has to be cleared.
  EXPECT_TRUE(BytesNear(WindowPixel(10, 10), kTransparent));
}

TEST_F(CompositorTest, PresentWithoutViewOrFocus_FailsAndKeepsTheChanges) {
  CAnnoContextCompositorMac without_view(&settings_, nullptr);
  const tagAnnoLayerDesc desc = Desc({0, 0, 10, 10});
  CAnnoLayer* layer = without_view.CreateLayer(&desc);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(without_view.Refresh(), 1);
  EXPECT_TRUE(layer->IsDirty());
  tagAnnoRectF rect{1, 2, 3, 4};
  // Without a view there is nothing to convert into, and the rectangle comes back unchanged.
  ExpectArea(without_view.ConvertRect(rect), rect);

  // A view without area has no backing store to focus.
  std::shared_ptr<CAnnoCanvasView> empty = CAnnoCanvasView::Create({0, 0, 0, 0});
  ASSERT_NE(empty, nullptr);
  CAnnoContextCompositorMac unfocusable(&settings_, empty.get());
  EXPECT_EQ(unfocusable.Present({0, 0, 10, 10}), 1);
  EXPECT_EQ(empty->focus_context(), nullptr);
}

// ---- Display-link pacing -----------------------------------------------------------------------

TEST_F(CompositorTest, DisplayLink_PresentsAChangeAtTheNextFrame) {
  CAnnoLayer* layer = MakePresented(Desc({0, 0, 100, 100}));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(compositor_->Start(), 0);
  EXPECT_TRUE(compositor_->IsDisplayLinkRunning());
  advance(5);
  ASSERT_TRUE(pump());
  Fill(*layer, {0, 0, 10, 10}, kRgbRed);  // between two frames
  ASSERT_TRUE(pump());
  // Drawing alone presents nothing while the link runs; the change waits for the next frame.
  EXPECT_TRUE(compositor_->presents.empty());
  EXPECT_TRUE(BytesNear(WindowPixel(5, 5), kTransparent));
  // With the 5 ms from before, the clock stands one millisecond short of a full period. The single
  // step after that brings the frame.
  advance(port::rt::DisplayLink::kFramePeriodMs - 6);
  ASSERT_TRUE(pump());
  EXPECT_TRUE(compositor_->presents.empty());
  advance(1);
  ASSERT_TRUE(pump());
  EXPECT_EQ(compositor_->presents.size(), 1u);
  EXPECT_TRUE(BytesNear(WindowPixel(5, 5), kOpaqueRedBgra));
  // Frames without changes present nothing.
  advance(3 * port::rt::DisplayLink::kFramePeriodMs);
  ASSERT_TRUE(pump());
  EXPECT_EQ(compositor_->presents.size(), 1u);

  // Stopped: frames no longer come, not even one already queued.
  Fill(*layer, {20, 20, 30, 30}, kRgbBlue);
  advance(port::rt::DisplayLink::kFramePeriodMs);
  // The frame is already queued when the link stops, so Stop must also keep the queued one from
  // presenting. The layer stays dirty for a later cycle.
  EXPECT_EQ(compositor_->Stop(), 0);
  EXPECT_EQ(compositor_->Stop(), 1);
  ASSERT_TRUE(pump());
  EXPECT_EQ(compositor_->presents.size(), 1u);
  EXPECT_TRUE(layer->IsDirty());
}

TEST_F(CompositorTest, DisplayLink_AFrameQueuedForADestroyedCompositorIsDropped) {
  ASSERT_NE(MakePresented(Desc({0, 0, 10, 10})), nullptr);
  ASSERT_EQ(compositor_->Start(), 0);
  ASSERT_EQ(compositor_->Start(), 0);  // already running
  advance(port::rt::DisplayLink::kFramePeriodMs);  // a frame is queued
  compositor_.reset();
  // Running the queue must not reach the destroyed compositor through the frame that was waiting.
  EXPECT_TRUE(pump());
}

// ---- Choosing the kind -------------------------------------------------------------------------

TEST(CompositorChoiceTest, ChoosesBySystemMetalAndMode) {
  using port::sys::OperatingSystemVersion;
  struct Case {
    OperatingSystemVersion system;
    int devices;
    uint32_t mode;
    AnnoCompositorKind kind;
  };
  // On 10.13.6, modes 0 and 1 give the context kind, while mode 2 gives Metal with a device and
  // the OpenGL layer without. From 10.14 the result is Metal even with no device, and 10.13.5
  // falls to the OpenGL layer.
  const std::vector<Case> cases = {
      {{10, 13, 6}, 1, 1, AnnoCompositorKind::kContext},
      {{10, 13, 6}, 0, 0, AnnoCompositorKind::kContext},
      {{10, 13, 6}, 1, 2, AnnoCompositorKind::kMetal},
      {{10, 13, 6}, 0, 2, AnnoCompositorKind::kOpenGLLayer},
      {{10, 14, 0}, 0, 1, AnnoCompositorKind::kMetal},
      {{15, 0, 0}, 1, 1, AnnoCompositorKind::kMetal},
      {{10, 13, 5}, 1, 1, AnnoCompositorKind::kOpenGLLayer},
  };
  for (const Case& c : cases) {
    port::sys::reset_platform_facts();
    // Resetting the port's facts is not enough: the remembered system range would carry the first
    // case's answer into all the later ones.
    ResetPlatformFactsForTesting();
    ASSERT_TRUE(port::sys::set_operating_system_version(c.system));
    ASSERT_TRUE(port::sys::set_metal_device_count(c.devices));
    CAnnoAppSettings owner;
    owner.mode = c.mode;
    EXPECT_EQ(ChooseCompositorKind(&owner), c.kind)
        << c.system.major_version << "." << c.system.minor_version << " mode " << c.mode;
    const std::unique_ptr<CAnnoCompositor> made = CreateCompositor(&owner, nullptr);
    // The casts check the object really made, so CreateCompositor cannot drift away from the kind
    // ChooseCompositorKind reports.
    switch (c.kind) {
      case AnnoCompositorKind::kContext:
        EXPECT_NE(dynamic_cast<CAnnoContextCompositorMac*>(made.get()), nullptr);
        break;
      case AnnoCompositorKind::kMetal:
        EXPECT_NE(dynamic_cast<CAnnoCompositorMetal*>(made.get()), nullptr);
        break;
      case AnnoCompositorKind::kOpenGLLayer:
        EXPECT_NE(dynamic_cast<CAnnoOpenGLLayerCompositorMac*>(made.get()), nullptr);
        break;
    }
    EXPECT_EQ(made->Layers().Count(), 0u);
  }
  port::sys::reset_platform_facts();
  ResetPlatformFactsForTesting();
}

TEST(CompositorChoiceTest, TheSystemRangeIsAskedOncePerProcess) {
  port::sys::reset_platform_facts();
  ResetPlatformFactsForTesting();
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 13, 6}));
  CAnnoAppSettings owner;
  owner.mode = 1;
  EXPECT_EQ(ChooseCompositorKind(&owner), AnnoCompositorKind::kContext);
  ASSERT_TRUE(port::sys::set_operating_system_version({15, 0, 0}));
  // A fresh look at 15.0 would give Metal, as the table above shows. The unchanged answer means
  // the range found for 10.13.6 is still in use.
  EXPECT_EQ(ChooseCompositorKind(&owner), AnnoCompositorKind::kContext);
  EXPECT_EQ(ChooseCompositorKind(nullptr), AnnoCompositorKind::kContext);
  port::sys::reset_platform_facts();
  ResetPlatformFactsForTesting();
}

}  // namespace
