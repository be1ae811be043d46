// The view's canvas: the device transform and visible rectangle, making and tearing down the
// window, compositor and layers, re-transforming and resizing them, the layers' image caches,
// page images and the capturer.
#include <cmath>

#include "engine/anno_dpi_scale.h"
#include "port/gfx/bitmap_context.h"
#include "tests/whiteboard/view/dc_view_test_support.h"
#include "whiteboard/text/dc_text_input.h"

namespace dc_view_test {
namespace {

using wbsdk::data::WBObjRect;

// Walks the six entries through pointers to members. EXPECT_FLOAT_EQ allows a few units of
// rounding, which products such as those of 2/3 need.
void ExpectTransform(const tagAnnoTransform& actual, const tagAnnoTransform& expected) {
  using T = tagAnnoTransform;
  for (float T::*entry : {&T::a, &T::b, &T::c, &T::d, &T::tx, &T::ty}) {
    EXPECT_FLOAT_EQ(actual.*entry, expected.*entry);
  }
}

tagAnnoTransform LayerTransform(CAnnoLayer* layer) {
  CAnnoTransform transform;
  // A null layer is not read. The transform is returned as constructed, so a missing layer does
  // not crash the test.
  if (layer != nullptr) layer->DeviceContext()->GetTransform(transform);
  return transform.Matrix();
}

// The frame is fixed at the origin with the fixture's size, so tests vary only scale and offset.
// Magnification is not part of this state and is set on the view separately.
DCViewState StateOf(float scale, float offset_x, float offset_y) {
  DCViewState state(0, 0, kFrameWidth, kFrameHeight);
  state.scale = scale;
  state.offset = {offset_x, offset_y};
  return state;
}

// A text input that records the view states it is told of.
class RecordingTextInput final : public CDCTextInput {
 public:
  uint32_t UpdateMagnification(const DCViewState& view_state) override {
    // Kept by value, so a later change of the view's state does not alter what was recorded.
    told.push_back(view_state);
    return 0;
  }
  uint32_t DrawText(CAnnoDeviceContext*, const tagWBTextEditInfo&) override { return 0; }
  std::vector<DCViewState> told;
};

// The process-wide text input for one test.
class ScopedTextInput {
 public:
  // Declare the input before this guard. Locals die in reverse order, so the process-wide pointer
  // is cleared while the input still exists.
  explicit ScopedTextInput(CDCTextInput* input) { SetCurrentTextInput(input); }
  ~ScopedTextInput() { SetCurrentTextInput(nullptr); }
  // A copy's destructor would clear the text input while the first guard is still in use.
  ScopedTextInput(const ScopedTextInput&) = delete;
  ScopedTextInput& operator=(const ScopedTextInput&) = delete;
};

using DCViewLayersTest = DCViewTest;

// ---- The device transform and the visible rectangle ------------------------------------------

struct DeviceTransformCase {
  const char* name;
  float scale;
  float magnification;
  // The entries run a, b, c, d, tx, ty.
  tagAnnoTransform expected;
};

TEST_F(DCViewLayersTest, DeviceTransformMapsPageToTheLayersFlippedPixels) {
  BuildWithCanvas({.backing_scale = 2.0});
  // Offset (10, 20), backing scale 2, frame 600 points high: a = factor × 2, d = −2 × factor,
  // tx = 10 × 2, ty = 600 × 2 − 20 × 2.
  const DeviceTransformCase cases[] = {
      {"scaled", 2, 1, {4, 0, 0, -4, 20, 1160}},
      {"magnified", 1, 2, {4, 0, 0, -4, 20, 1160}},
      {"scale 0", 0, 1, {1, 0, 0, 1, 0, 0}},
      {"magnification 0", 2, 0, {1, 0, 0, 1, 0, 0}},
      {"scale near 0", 1e-7f, 1, {1, 0, 0, 1, 0, 0}},
  };
  for (const DeviceTransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    View().SetViewState(StateOf(c.scale, 10, 20));
    // The factor is scale × magnification, so 2 × 1 and 1 × 2 give the same matrix. When the
    // product is 0 or very near it, the identity is expected and the offset is dropped too.
    View().SetMagnificationValue(c.magnification);
    ExpectTransform(View().GetDeviceTransform(), c.expected);
  }
}

TEST_F(DCViewLayersTest, DeviceTransformWithoutWindowIsNotFlipped) {
  Build({.backing_scale = 2.0});
  View().SetViewState(StateOf(2, 10, 20));
  // With no canvas window neither the backing scale of 2 nor the flip applies: a and d are the
  // plain scale, and the offset goes in unchanged.
  ExpectTransform(View().GetDeviceTransform(), {2, 0, 0, 2, 10, 20});
}

TEST_F(DCViewLayersTest, PageDeviceTransformUsesTheGivenScaleAndOffset) {
  BuildWithCanvas({.backing_scale = 2.0});
  // The view's own state differs from the arguments on purpose. Scale 5 would give 10 for a, so
  // the 4 (2 × 2) shows that the argument was used.
  View().SetViewState(StateOf(5, 1, 1));
  ExpectTransform(View().GetPageDeviceTransform(2, {10, 20}), {4, 0, 0, -4, 20, 1160});
  ExpectTransform(View().GetPageDeviceTransform(0, {10, 20}), {1, 0, 0, 1, 0, 0});
}

TEST_F(DCViewLayersTest, VisiblePageRectDividesTheFrameByScaleAndMagnification) {
  Build();
  // Offset (−100, −50) at a factor of 2: the frame's 800 × 600 points show 400 × 300 page units
  // from (50, 25).
  for (const auto& [scale, magnification] : {std::pair{2.0f, 1.0f}, std::pair{1.0f, 2.0f}}) {
    View().SetViewState(StateOf(scale, -100, -50));
    View().SetMagnificationValue(magnification);
    // The offset is negated and divided by the factor: 100 / 2 = 50 and 50 / 2 = 25. The far edges
    // are 50 + 800 / 2 = 450 and 25 + 600 / 2 = 325.
    const tagAnnoRectF rect = View().GetVisiblePageRect();
    EXPECT_FLOAT_EQ(rect.left, 50);
    EXPECT_FLOAT_EQ(rect.top, 25);
    EXPECT_FLOAT_EQ(rect.right, 450);
    EXPECT_FLOAT_EQ(rect.bottom, 325);
  }
}

TEST_F(DCViewLayersTest, VisiblePageRectWithoutUsableScaleIsTheUnscaledFrame) {
  Build();
  View().SetViewState(StateOf(0, -100, -50));
  const tagAnnoRectF rect = View().GetVisiblePageRect();
  // Dividing by a scale of 0 would give infinities or NaN. The size is then checked against the
  // frame, while the position is left open.
  EXPECT_TRUE(std::isfinite(rect.left) && std::isfinite(rect.right));
  EXPECT_FLOAT_EQ(rect.right - rect.left, kFrameWidth);
  EXPECT_FLOAT_EQ(rect.bottom - rect.top, kFrameHeight);
}

TEST_F(DCViewLayersTest, DocToViewScalesAndOffsetsPoints) {
  Build();
  View().SetViewState(StateOf(2, 10, -20));
  // The factor is 2 × 1.5 = 3, used by both overloads below.
  View().SetMagnificationValue(1.5f);
  tagAnnoPoint point{10, 4};
  View().DocToView(point);  // 10 × 3 + 10, 4 × 3 − 20
  EXPECT_EQ(point.x, 40);
  EXPECT_EQ(point.y, -8);
  float x = 0.5f, y = 1;
  // The float overload keeps fractions: 0.5 × 3 + 10 = 11.5 and 1 × 3 − 20 = −17.
  View().DocToView(&x, &y);
  EXPECT_FLOAT_EQ(x, 11.5f);
  EXPECT_FLOAT_EQ(y, -17);

  // Magnification is still 1.5, but a scale of 0 makes the factor 0. Points then pass unchanged
  // both ways, without even the offset.
  View().SetViewState(StateOf(0, 10, -20));
  point = {10, 4};
  View().DocToView(point);
  EXPECT_EQ(point.x, 10);
  EXPECT_EQ(point.y, 4);
  View().ViewToDoc(point);
  EXPECT_EQ(point.x, 10);
}

// ---- CreateLayers and CreateLayer -------------------------------------------------------------

TEST_F(DCViewLayersTest, CreateLayersMakesWindowCompositorAndFeedbackThenContentLayer) {
  // Built without a canvas, so that CreateLayers below does all the making and its steps can be
  // read from the journal.
  Build({.backing_scale = 2.0});
  View().SetViewState(StateOf(2, 10, 20));
  Forget();
  ASSERT_EQ(View().CreateLayers(), 0u);

  // The whole journal is compared, so order counts: the compositor starts only after the window
  // has its canvas, and the application hears of the canvas last.
  EXPECT_EQ(journal_, (Journal{"window.made", "window.CreateCanvas", "compositor.Start",
                               "event 0"}));
  // CDCView is an observer of both the window and the layers. The cast picks the base whose
  // address the window holds.
  EXPECT_EQ(window_->observer, static_cast<CAnnoWindowObserver*>(&View()));
  ASSERT_EQ(compositor_->sizes.size(), 1u);
  // The compositor gets its size in points, 800 × 600, while the layers below are measured in
  // pixels, 1600 × 1200.
  EXPECT_EQ(compositor_->sizes[0], AnnoPackSize(kFrameWidth, kFrameHeight));
  ASSERT_NE(View().IndicatorMgr(), nullptr);
  EXPECT_EQ(View().IndicatorMgr()->Compositor(), compositor_);
  EXPECT_EQ(View().IndicatorMgr()->FreeSlotCount(), 6u);
  EXPECT_EQ(GetDpiScale().DisplayScale(), 2.0f);

  CAnnoLayer* feedback = FeedbackLayer();
  CAnnoLayer* content = ContentLayer();
  ASSERT_NE(feedback, nullptr);
  ASSERT_NE(content, nullptr);
  // Ids rise as layers are made, so the lower id belongs to the earlier layer.
  EXPECT_LT(View().FeedbackLayerId(), View().ContentLayerId());  // made first
  EXPECT_EQ(feedback->ZOrder(), CDCView::kFeedbackLayerKind);
  EXPECT_EQ(content->ZOrder(), CDCView::kContentLayerKind);
  EXPECT_EQ(View().ThirdLayerId(), CDCView::kNoLayer);
  for (CAnnoLayer* layer : {feedback, content}) {
    EXPECT_EQ(layer->Size().width, 2 * kFrameWidth);
    EXPECT_EQ(layer->Size().height, 2 * kFrameHeight);
    EXPECT_EQ(layer->Observer(), static_cast<CAnnoLayerObserver*>(&View()));
    // Layers carry the view's transform from the start: 2 × 2 = 4, tx = 10 × 2 and ty = 1200 − 40
    // = 1160.
    ExpectTransform(LayerTransform(layer), {4, 0, 0, -4, 20, 1160});
  }
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].data, 0u);
  // The event's value is the address of the canvas view. DestroyLayers sends the same event with
  // 0.
  EXPECT_EQ(observer_.events[0].value, reinterpret_cast<uintptr_t>(window_->CanvasView()));
}

TEST_F(DCViewLayersTest, CreateLayersAgainChangesNothing) {
  BuildWithCanvas();
  const uint32_t content = View().ContentLayerId();
  const uint32_t feedback = View().FeedbackLayerId();
  EXPECT_EQ(View().CreateLayers(), 0u);
  // An empty journal means no second window or compositor, and the unchanged ids mean the first
  // layers are still the ones in use.
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(View().ContentLayerId(), content);
  EXPECT_EQ(View().FeedbackLayerId(), feedback);
}

TEST_F(DCViewLayersTest, CreateLayersOnAWindowOfNoPointsMakesNoLayer) {
  Build({.content_rect = {0, 0, 0, 0}});
  EXPECT_EQ(View().CreateLayers(), 1u);
  // The window is kept even though the call answers 1; only the layers are refused for having no
  // area.
  EXPECT_NE(View().CanvasWindow(), nullptr);
  EXPECT_EQ(View().ContentLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().FeedbackLayerId(), CDCView::kNoLayer);
  uint32_t id = CDCView::kNoLayer;
  EXPECT_EQ(View().CreateLayer(CDCView::kThirdLayerKind, &id), 1u);
  // A refused CreateLayer leaves the caller's id at kNoLayer, so the id can be tested as well as
  // the result.
  EXPECT_EQ(id, CDCView::kNoLayer);
}

TEST_F(DCViewLayersTest, CreateLayersWithoutWindowFails) {
  Build({.make_window = false});
  EXPECT_EQ(View().CreateLayers(), 1u);
  EXPECT_EQ(View().CanvasWindow(), nullptr);
  EXPECT_EQ(View().Compositor(), nullptr);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewLayersTest, CreateLayersWithoutCompositorKeepsNoWindowAndTriesAgain) {
  Build();
  // The compositor factory captures this flag by reference and reads it at the time of the call,
  // so setting it later changes the outcome. Declared before the view, it also outlives it.
  bool compositor_available = false;
  tagDCViewFactories factories;
  factories.window = [this](const CAnnoAppSettings&) -> std::unique_ptr<CAnnoWindow> {
    return std::make_unique<FakeWindow>(journal_);
  };
  factories.compositor = [&](const CAnnoAppSettings* owner,
                             port::ui::View* view) -> std::unique_ptr<CAnnoCompositor> {
    if (!compositor_available) return nullptr;
    return std::make_unique<QuietCompositor>(owner, view, journal_);
  };
  // This test needs factories of its own, hence a second view. The fixture prepared only its own
  // view, so observer, document and frame are set here by hand.
  CDCView view(settings_, factories);
  view.SetAppObserver(&observer_);
  view.SetDocument(doc_.get());
  view.SetViewState(DCViewState(0, 0, kFrameWidth, kFrameHeight));

  EXPECT_EQ(view.CreateLayers(), 1u);
  // The window was made before the compositor failed, and must be let go. Otherwise the next
  // attempt would start from a half-made canvas.
  EXPECT_EQ(view.CanvasWindow(), nullptr);
  EXPECT_EQ(view.IndicatorMgr(), nullptr);
  compositor_available = true;
  EXPECT_EQ(view.CreateLayers(), 0u);
  EXPECT_NE(view.Compositor(), nullptr);
  EXPECT_NE(view.ContentLayerId(), CDCView::kNoLayer);
  EXPECT_NE(view.FeedbackLayerId(), CDCView::kNoLayer);
}

TEST_F(DCViewLayersTest, CreateLayerOfAKnownIdSetsItsTransformAndRefusesAnUnknownOne) {
  BuildWithCanvas();
  View().SetViewState(StateOf(3, 7, 0));
  // The id is both input and output: kNoLayer asks for a new layer, a known id has its transform
  // refreshed, and any other id is refused.
  uint32_t id = View().ContentLayerId();
  EXPECT_EQ(View().CreateLayer(CDCView::kContentLayerKind, &id), 0u);
  EXPECT_EQ(id, View().ContentLayerId());
  // At a backing scale of 1, scale 3 and offset (7, 0) give a = 3, d = −3, tx = 7 and ty = 600 −
  // 0.
  ExpectTransform(LayerTransform(ContentLayer()), {3, 0, 0, -3, 7, 600});
  uint32_t unknown = 0x7FFFFFF0;
  EXPECT_EQ(View().CreateLayer(CDCView::kContentLayerKind, &unknown), 1u);
}

TEST_F(DCViewLayersTest, RemoveLayerDestroysItAndForgetsItsId) {
  BuildWithCanvas();
  uint32_t id = View().FeedbackLayerId();
  // RemoveLayer overwrites id with kNoLayer, so the old value is kept for looking the layer up
  // afterwards.
  const uint32_t removed = id;
  View().RemoveLayer(&id);
  EXPECT_EQ(id, CDCView::kNoLayer);
  EXPECT_EQ(compositor_->FindLayer(removed), nullptr);
  uint32_t none = CDCView::kNoLayer;
  View().RemoveLayer(&none);  // ignored
  EXPECT_EQ(none, CDCView::kNoLayer);
  EXPECT_NE(ContentLayer(), nullptr);
}

// ---- DestroyLayers --------------------------------------------------------------------------------

TEST_F(DCViewLayersTest, DestroyLayersEndsTheToolThenTearsEverythingDown) {
  BuildWithCanvas();
  RecordingWBTool& picker = Tool(9);
  View().SetCurrentTool(&picker);
  // The picker is current, owned by the view and pressed, so the checks below can see each of
  // these states undone.
  picker.SetOwner(&View());
  picker.SetPressedForTest();
  ASSERT_TRUE(picker.IsPressed());
  RecordingTextInput input;
  ScopedTextInput scoped(&input);
  // The text input is owned by the view as well. Teardown has to drop that link, or the input
  // would go on pointing at a view without a canvas.
  input.SetOwner(&View());
  ASSERT_NE(View().IndicatorMgr()->CreateIndicator(0x2000), nullptr);
  Forget();

  EXPECT_EQ(View().DestroyLayers(), 0u);
  // The tool finishes while the canvas still exists. Next the application is told that the canvas
  // is going, and only then do the compositor and the window go.
  EXPECT_EQ(journal_, (Journal{"tool9.EndEditing none", "tool9.Deactivate", "tool9.Reset",
                               "event 0", "compositor.Stop", "window.DisposeCanvas",
                               "window.destroyed"}));
  EXPECT_FALSE(picker.IsPressed());
  EXPECT_EQ(picker.Owner(), nullptr);
  EXPECT_EQ(input.Owner(), nullptr);
  EXPECT_EQ(View().CurrentTool(), nullptr);
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0].data, 0u);
  // Value 0 tells the application that there is no canvas view any more.
  EXPECT_EQ(observer_.events[0].value, 0u);
  EXPECT_EQ(View().IndicatorMgr(), nullptr);
  EXPECT_EQ(View().ContentLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().FeedbackLayerId(), CDCView::kNoLayer);
  EXPECT_EQ(View().Compositor(), nullptr);
  EXPECT_EQ(View().CanvasWindow(), nullptr);
}

TEST_F(DCViewLayersTest, DestroyLayersWithoutWindowKeepsTheTool) {
  Build();
  // The pan tool is taken up without making the canvas.
  RecordingWBTool& pen = Tool(CDCView::kPanToolType);
  View().SetCurrentTool(&pen);
  Forget();
  EXPECT_EQ(View().DestroyLayers(), 0u);
  // With no window there is nothing to tear down, so the call answers 0 before it reaches the
  // steps that end the tool.
  EXPECT_EQ(View().CurrentTool(), &pen);
  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewLayersTest, LayersCanBeMadeAgainAfterDestroyLayers) {
  BuildWithCanvas();
  ASSERT_EQ(View().DestroyLayers(), 0u);
  // Works only because DestroyLayers also reset the ids and the window; otherwise CreateLayers
  // would take the canvas as already made.
  ASSERT_EQ(View().CreateLayers(), 0u);
  EXPECT_NE(ContentLayer(), nullptr);
  EXPECT_NE(FeedbackLayer(), nullptr);
  EXPECT_NE(View().IndicatorMgr(), nullptr);
}

// ---- ApplyViewTransform ------------------------------------------------------------------------

TEST_F(DCViewLayersTest, ApplyViewTransformStoresThePageStateAndTransformsTheLayers) {
  BuildWithCanvas();
  ConnectBridge();
  // Cleared first, so the dirty flag found below can only come from storing the view state.
  first_page_->SetDirty(false);
  View().SetViewState(StateOf(2.0f / 3.0f, -30, 12));
  Forget();
  ASSERT_EQ(View().ApplyViewTransform(), 0u);

  const DCPageViewState stored = doc_->GetPageViewState(first_page_->GetID());
  EXPECT_FLOAT_EQ(stored.scale, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(stored.offset_x, -30);
  EXPECT_FLOAT_EQ(stored.offset_y, 12);
  EXPECT_TRUE(first_page_->IsDirty());
  // The backing scale is 1 here, so a and d are the scale itself, tx is −30 and ty = 600 − 12 =
  // 588.
  const tagAnnoTransform expected{2.0f / 3.0f, 0, 0, -2.0f / 3.0f, -30, 600 - 12};
  ExpectTransform(LayerTransform(ContentLayer()), expected);
  ExpectTransform(LayerTransform(FeedbackLayer()), expected);
  EXPECT_FLOAT_EQ(GetDpiScale().DisplayScale(), 2.0f / 3.0f);
  // 66.6667 % rounds to 67.
  const auto toolbar = bridge_.CallsTo(AnnoWBBridgePart::kToolbar);
  ASSERT_EQ(toolbar.size(), 1u);
  EXPECT_EQ(toolbar[0].op, kBridgeToolbarScalePercent);
  EXPECT_EQ(toolbar[0].args, (std::vector<uint64_t>{67}));
}

TEST_F(DCViewLayersTest, ApplyViewTransformRedrawsTheContent) {
  BuildWithCanvas();
  AddObj(1, {100, 100, 200, 150});
  // Emptied after the object is added, so the single entry below is the one object being drawn
  // once.
  maker_.journal.clear();
  ASSERT_EQ(View().ApplyViewTransform(), 0u);
  EXPECT_EQ(maker_.journal.size(), 1u);
}

TEST_F(DCViewLayersTest, ApplyViewTransformTellsAnEditingTextInputOnly) {
  BuildWithCanvas();
  RecordingTextInput input;
  ScopedTextInput scoped(&input);
  View().SetViewState(StateOf(1.5f, 4, 5));
  View().ApplyViewTransform();
  // The input is installed but not editing, so the first call must pass it over. The second
  // differs only in the editing flag.
  EXPECT_TRUE(input.told.empty());
  input.SetEditing(true);
  View().ApplyViewTransform();
  ASSERT_EQ(input.told.size(), 1u);
  EXPECT_FLOAT_EQ(input.told[0].scale, 1.5f);
  EXPECT_FLOAT_EQ(input.told[0].offset.x, 4);
}

TEST_F(DCViewLayersTest, ApplyViewTransformWithoutDocumentStillTransformsTheLayers) {
  BuildWithCanvas();
  View().SetDocument(nullptr);
  View().SetViewState(StateOf(2, 0, 0));
  // The failure concerns only the redraw. The transform is set regardless, as the next check
  // shows.
  EXPECT_EQ(View().ApplyViewTransform(), 1u);  // nothing to redraw from
  ExpectTransform(LayerTransform(ContentLayer()), {2, 0, 0, -2, 0, 600});
}

// ---- Sizes ------------------------------------------------------------------------------------

TEST_F(DCViewLayersTest, CanvasPixelSizeIsTheWindowTimesTheBackingScale) {
  Build({.backing_scale = 2.0});
  // Before the window exists the size is 0, not the frame's.
  EXPECT_FLOAT_EQ(View().GetCanvasPixelSize().width, 0);
  ASSERT_EQ(View().CreateLayers(), 0u);
  EXPECT_FLOAT_EQ(View().GetCanvasPixelSize().width, 1600);
  EXPECT_FLOAT_EQ(View().GetCanvasPixelSize().height, 1200);
}

TEST_F(DCViewLayersTest, ResizeLayersFollowsTheFrameAndTheWindow) {
  BuildWithCanvas();
  window_->content_rect = {0, 0, 801, 601};
  // Window and frame change together, to odd sides. The layers take 801 × 601 as it is; only the
  // capture size is rounded to even sides.
  View().SetViewState(DCViewState(0, 0, 801, 601));
  // Drops the size given when the canvas was made, so that one entry means one resize.
  compositor_->sizes.clear();
  View().ResizeLayers();
  ASSERT_EQ(compositor_->sizes.size(), 1u);
  // The width is in the low 32 bits and the height in the high 32.
  EXPECT_EQ(compositor_->sizes[0], 801u | (uint64_t{601} << 32));
  for (CAnnoLayer* layer : {ContentLayer(), FeedbackLayer()}) {
    EXPECT_EQ(layer->Size().width, 801);
    EXPECT_EQ(layer->Size().height, 601);
  }
}

// A capturer that records the capture sizes it is given.
class SizeRecordingCapturer final : public CAnnoCapturer {
 public:
  // The view takes ownership of the capturer, so the sizes go into a vector that the test holds
  // and can read directly.
  explicit SizeRecordingCapturer(std::vector<tagAnnoSize>* sizes)
      : CAnnoCapturer(true, 64), sizes_(sizes) {}
  int32_t SetCaptureSize(const tagAnnoSize* size) override {
    sizes_->push_back(*size);
    return 0;
  }

 private:
  std::vector<tagAnnoSize>* sizes_;
};

TEST_F(DCViewLayersTest, ResizeCaptureGivesTheFrameRoundedUpToEvenSides) {
  Build();
  EXPECT_EQ(View().ResizeCapture(), 0u);  // no capturer: nothing to do
  std::vector<tagAnnoSize> sizes;
  View().SetCapturer(std::make_unique<SizeRecordingCapturer>(&sizes));
  View().SetViewState(DCViewState(0, 0, 801, 601));
  EXPECT_EQ(View().ResizeCapture(), 0u);
  // The arguments are edges: left and right are both 10, so the width is 0 while the height is
  // 600. An empty frame must not reach the capturer.
  View().SetViewState(DCViewState(10, 10, 10, 610));  // no width: not given
  View().ResizeCapture();
  ASSERT_EQ(sizes.size(), 1u);
  // 801 and 601 each go up by one, to 802 and 602. The list still has one entry, so the frame
  // without width added nothing.
  EXPECT_EQ(sizes[0].width, 802);
  EXPECT_EQ(sizes[0].height, 602);
}

TEST_F(DCViewLayersTest, StopCaptureThreadStopsAndDropsTheCapturer) {
  BuildWithCanvas();
  auto capturer = std::make_unique<CAnnoCapturer>(true, 64);
  // Taken before the capturer is moved into the view. StopCaptureThread drops the capturer, so
  // this pointer must not be used after that call.
  CAnnoCapturer* running = capturer.get();
  ASSERT_EQ(running->Start(View().CapturerObserver()), 0u);
  View().SetCapturer(std::move(capturer));
  EXPECT_EQ(View().StopCaptureThread(), 0u);
  EXPECT_EQ(View().Capturer(), nullptr);
  // Stopping with no capturer left is not an error, so callers need not check first.
  EXPECT_EQ(View().StopCaptureThread(), 0u);
}

// ---- Layer objects and image caches ---------------------------------------------------------

TEST_F(DCViewLayersTest, LayerObjectsAreThoseThatExistContentFirst) {
  Build();
  EXPECT_TRUE(View().GetLayerObjects().empty());
  ASSERT_EQ(View().CreateLayers(), 0u);
  // Content leads here although the feedback layer is made first, so the order is not that of
  // creation.
  EXPECT_EQ(View().GetLayerObjects(), (std::vector<CAnnoLayer*>{ContentLayer(), FeedbackLayer()}));
}

TEST_F(DCViewLayersTest, CacheImageLooksTheKeyUpInEveryLayerUnderTheOwner) {
  BuildWithCanvas();
  const std::wstring key = L"/no/such/picture.png";
  // The path names no picture, yet the call answers 0 and the key is entered in both caches with
  // its owner.
  EXPECT_EQ(View().CacheImage(key, 42), 0u);
  for (CAnnoLayer* layer : {ContentLayer(), FeedbackLayer()}) {
    const CAnnoImageCache& cache = layer->DeviceContext()->ImageCache();
    EXPECT_TRUE(cache.Contains(key));
    EXPECT_TRUE(cache.HasOwner(42));
  }
}

TEST_F(DCViewLayersTest, CacheImageWithoutLayersHasNothingToDo) {
  Build();
  EXPECT_EQ(View().CacheImage(L"/no/such/picture.png", 42), 0u);
}

// ---- Page images ---------------------------------------------------------------------------------

TEST_F(DCViewLayersTest, RenderPageImageGivesThePageColourAndFailsWithoutFileSaver) {
  Build();
  ASSERT_EQ(first_page_->SetAttr17(0x112233FF), 0u);
  uint32_t colour = 0;
  // The answer is 1 for want of a file saver, but the colour is written all the same.
  EXPECT_EQ(View().RenderPageImage(first_page_->GetID(), doc_->GetActivePage(), &colour, 0), 1u);
  // The upper three bytes 11 22 33 come out in reverse as 33 22 11. The low byte FF is dropped and
  // the top byte is 0.
  EXPECT_EQ(colour, 0x00332211u);
}

// The page image goes through the file saver onto the caller's bitmap context (the value).
class RenderPageImageTest : public DCViewLayersTest {
 protected:
  void BuildWithSaver() {
    BuildWithCanvas();
    // A failed ASSERT leaves only this helper, not the test that called it. A test would then go
    // on without a target.
    ASSERT_EQ(View().CreateFileSaver(), 0u);
    target_ = port::gfx::BitmapContext::create(kFrameWidth, kFrameHeight,
                                               port::gfx::PixelFormat::kPremultipliedFirst32Little);
    ASSERT_NE(target_, nullptr);
  }
  // The bitmap is handed over as a plain number and stays owned by the fixture. A null colour is
  // accepted when the caller does not want the page colour.
  uint32_t Render(uint32_t* colour = nullptr) {
    return View().RenderPageImage(first_page_->GetID(), doc_->GetActivePage(), colour,
                                  reinterpret_cast<uintptr_t>(target_.get()));
  }
  // Row 0 is the top of the picture.
  Pixel At(int x, int y) { return target_->pixel_bytes(x, y); }

  std::unique_ptr<port::gfx::BitmapContext> target_;
};

constexpr Pixel kRedPixel{0, 0, 255, 255};  // memory order: blue, green, red, alpha

TEST_F(RenderPageImageTest, APageWithoutViewStateIsDrawnUnscaledAtTheOrigin) {
  BuildWithSaver();
  ASSERT_EQ(first_page_->SetAttr17(0x112233FF), 0u);
  AddObj(1, {100, 100, 200, 150});
  uint32_t colour = 0;
  EXPECT_EQ(Render(&colour), 0u);
  EXPECT_EQ(colour, 0x00332211u);
  // The shape covers x from 100 to 200 and y from 100 to 150. This point is inside; the next two
  // lie below it and to its right.
  EXPECT_EQ(At(150, 125), kRedPixel);
  EXPECT_EQ(At(150, 160)[3], 0);  // the page colour is the caller's to lay under it
  EXPECT_EQ(At(250, 125)[3], 0);
}

TEST_F(RenderPageImageTest, APageIsDrawnAtItsStoredScaleAndOffset) {
  BuildWithSaver();
  AddObj(1, {100, 100, 200, 150});
  // Set on the document and not on the view, so the drawing must follow the page's stored state
  // whatever the view shows.
  doc_->SetPageViewState(first_page_->GetID(), 2, 10, 20);
  EXPECT_EQ(Render(), 0u);
  // (100, 100)-(200, 150) doubled and offset: (210, 220)-(410, 320).
  EXPECT_EQ(At(300, 270), kRedPixel);
  // Red if the shape were drawn unscaled; at the stored state it starts only at (210, 220).
  EXPECT_EQ(At(150, 125)[3], 0);
}

TEST_F(RenderPageImageTest, NoBitmapContextToDrawOnFails) {
  BuildWithSaver();
  // The file saver exists here, so the failure comes from the missing context alone.
  EXPECT_EQ(View().RenderPageImage(first_page_->GetID(), doc_->GetActivePage(), nullptr, 0), 1u);
}

}  // namespace
}  // namespace dc_view_test
