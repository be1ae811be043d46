// Benchmarks of the whiteboard view's content redraws in a real canvas window and compositor on
// the manual clock: a page of 1,000 mixed objects (scribble-like polylines, rectangles and
// ellipses stroked with a line width) all in view of a 1920 x 1080 point canvas, at backing
// scale 1 and 2. Timed to presented pixels: the full redraw, a pan frame (offset step (5, 3)
// through ApplyViewTransform), a scale step (1 to 1.5 about the centre) and one object changed
// (the document's redraw event for one square object of 50, 100 or 400 points moved a little), and
// the frame that presents a change of one pixel, which every figure includes. The view's own
// Pan, StepScale and OnMagnify (the scroll wheel, the toolbar's scale buttons and the magnify
// gesture) are timed the same way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anno_app_settings.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/rt/clock.h"
#include "port/rt/display_link.h"
#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "port/ui/input_injection.h"
#include "port/ui/screen.h"
#include "render/anno_compositor.h"
#include "render/anno_device_context.h"
#include "render/anno_layer.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_sink.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/view/dc_view.h"

namespace {

using namespace wbsdk::data;  // NOLINT: the model's holder names

constexpr int32_t kCanvasWidth = 1920;
constexpr int32_t kCanvasHeight = 1080;
constexpr int kPageObjects = 1000;
// Objects are 40 to 220 points across and stay this far inside the canvas.
constexpr int32_t kMargin = 20;
constexpr int32_t kMinSide = 40;
constexpr int32_t kMaxSide = 220;
// A scribble has 50 to 200 points.
constexpr int32_t kMinScribblePoints = 50;
constexpr int32_t kMaxScribblePoints = 200;
// A redraw may take a good part of a second before the fast routes: a few make a steadier figure.
constexpr double kMinSeconds = 1.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A deterministic generator (the same page on every run).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  float Between(float low, float high) {
    return low + (high - low) * static_cast<float>(Next() % 10001u) / 10000.0f;
  }

 private:
  uint64_t state_;
};

// ---- Stand-in drawables: what the real drawing will cost, roughly --------------------------

// A shape whose drawing strokes a path in its box: a scribble-like polyline (two in four), a
// rectangle or an ellipse, with a colour and line width of its own (all from its id).
class StrokedStandIn final : public CDCObjShape {
 public:
  using CDCObjShape::CDCObjShape;

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool, const uint32_t*) override {
    CAnnoDeviceContext* context = session.DeviceContext();
    const CDCObjOutline box = GetTransformedOrientedBounds();
    if (context == nullptr || box.points.size() < 4) return 1;
    const tagAnnoRectF rect{box.points[0].x, box.points[0].y, box.points[2].x, box.points[2].y};
    Random random(GetObjID() * 2654435761u + 1);
    const uint32_t rgb = random.Next() & 0xFFFFFFu;
    const float width = random.Between(1.5f, 6.0f);
    AnnoDCColor* color = context->CreateColor(&rgb, 1.0f);
    const uint32_t round = kAnnoCapRound;
    const uint32_t round_join = kAnnoJoinRound;
    AnnoDCStrokeStyle* style = context->CreateStrokeStyle(&round, &round_join, nullptr);
    uint32_t result = 0;
    switch (GetObjID() % 4) {
      case 0:
        result = context->DrawRectangle(rect, color, style, width);
        break;
      case 1: {
        const tagAnnoEllipse ellipse{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                                     (rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2};
        result = context->DrawEllipse(ellipse, color, style, width);
        break;
      }
      default:
        result = DrawScribble(*context, rect, random, color, style, width);
        break;
    }
    context->InvalidateDrawnRect(rect, width);
    context->ReleaseStrokeStyle(&style);
    context->ReleaseColor(&color);
    return result;
  }

 private:
  // A random walk across the box, recorded as one path.
  static uint32_t DrawScribble(CAnnoDeviceContext& context, const tagAnnoRectF& rect,
                               Random& random, const AnnoDCColor* color, AnnoDCStrokeStyle* style,
                               float width) {
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    const auto points = static_cast<int>(random.Between(kMinScribblePoints, kMaxScribblePoints));
    tagAnnoPointF at{random.Between(rect.left, rect.right), random.Between(rect.top, rect.bottom)};
    sink.BeginFigure(at);
    for (int i = 1; i < points; ++i) {
      at.x = std::fmin(std::fmax(at.x + random.Between(-6, 6), rect.left), rect.right);
      at.y = std::fmin(std::fmax(at.y + random.Between(-6, 6), rect.top), rect.bottom);
      sink.AddLine(at);
    }
    return context.DrawGeometry(geometry, color, style, nullptr, width);
  }
};

class StrokedMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<IWBObj>& obj, uint32_t type) override {
    auto built_in = MakeBuiltInDCObj(obj, type);
    if (type != 1 || built_in == nullptr) return built_in;
    return std::make_shared<StrokedStandIn>(obj);
  }
};

class NoSend final : public IWBSDKClientLink {
 public:
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    previous = send;
    return 0;
  }
};

// ---- The process and the board ----------------------------------------------------------------

// The manual clock and the main queue on this thread, and one screen of exactly the canvas's
// size at the backing scale.
class ManualTimeProcess {
 public:
  explicit ManualTimeProcess(double backing_scale) {
    port::ui::reset_input_state();
    port::rt::set_clock(&clock_);
    port::rt::MainQueue::instance().attach_current_thread();
    port::ui::remove_all_screens();
    const port::ui::ScreenRect frame{0, 0, kCanvasWidth * 2.0, kCanvasHeight * 2.0};
    port::ui::add_screen(frame, frame, backing_scale);
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
  }
  ~ManualTimeProcess() {
    port::rt::cancel_all_timer_sources();
    port::rt::MainQueue::instance().detach();
    port::rt::set_clock(nullptr);
    port::ui::reset_screens();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    port::ui::reset_input_state();
  }
  ManualTimeProcess(const ManualTimeProcess&) = delete;
  ManualTimeProcess& operator=(const ManualTimeProcess&) = delete;

  // One display frame: the clock moves a frame period, due timers fire, the queue runs.
  bool Turn() {
    if (!port::rt::advance_manual_clock(clock_, port::rt::DisplayLink::kFramePeriodMs)) {
      return false;
    }
    return port::rt::MainQueue::instance().run_until_idle(kMaxTurnMs);
  }

 private:
  static constexpr int kMaxTurnMs = 1000;
  port::rt::ManualClock clock_;
};

// The view over a document whose active page holds the 1,000 objects, on a canvas of 1920 x
// 1080 points, drawn and presented once.
class ViewBoard {
 public:
  // presented: whether frames present the canvas; without, the compositor is stopped once the
  // page was presented, and what is timed is the view's own drawing.
  ViewBoard(double backing_scale, bool presented)
      : process_(backing_scale), presented_(presented) {
    context_.EnterClientMode();
    SetDCObjMaker(&maker_);
    data_.SetSDKClient(&client_);
    DocMeta_s meta;
    meta.doc_id = "doc";
    wb_doc_ = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> face;
    wb_doc_->CreateAndAddPage(face);
    page_ = std::dynamic_pointer_cast<CWBPage>(face->QueryElement());
    FillPage();
    wb_doc_->SetActivePage(page_->GetID());
    doc_.BindSDKDocument(nullptr, wb_doc_);
    settings_.mode = kAnnoModeWhiteboard;
    view_ = std::make_unique<CDCView>(settings_);
    view_->SetDocument(&doc_);
    doc_.SetObserver(view_.get());
    view_->SetViewState(DCViewState(0, 0, kCanvasWidth, kCanvasHeight));
    ready_ = MakeCanvas(backing_scale);
    if (ready_ && !presented_) ready_ = view_->Compositor()->Stop() == 0;
  }
  ~ViewBoard() {
    if (view_ != nullptr) view_->DestroyLayers();
    doc_.SetObserver(nullptr);
    view_.reset();
    port::rt::MainQueue::instance().run_until_idle(1000);
    SetDCObjMaker(nullptr);
  }
  ViewBoard(const ViewBoard&) = delete;
  ViewBoard& operator=(const ViewBoard&) = delete;

  bool Ready() const { return ready_; }
  CDCView& View() { return *view_; }
  bool Turn() { return process_.Turn(); }
  // One frame, and true when the compositor has presented every change of the layers.
  bool TurnAndPresent() {
    if (!Turn()) return false;
    if (!presented_) return true;
    tagAnnoRect area = kAnnoEmptyArea;
    return !view_->Compositor()->CollectDirtyArea(&area);
  }

  // A square object of that side, added on top, in the middle of the canvas.
  std::shared_ptr<CWBObj> AddSquare(float side) {
    auto obj = MakeShape(side, side, kCanvasWidth / 2.0f, kCanvasHeight / 2.0f);
    page_->AddObj(obj, false);
    return obj;
  }
  std::shared_ptr<CDCObj> Drawable(const std::shared_ptr<CWBObj>& obj) {
    return doc_.GetActivePage()->FindObj(obj->GetID());
  }
  // The viewport moved to scale and offset through the view's state, then applied.
  uint32_t ApplyViewport(float scale, float offset_x, float offset_y) {
    DCViewState state = view_->ViewState();
    state.scale = scale;
    state.offset.x = offset_x;
    state.offset.y = offset_y;
    return view_->SetViewState(state) | view_->ApplyViewTransform();
  }

 private:
  std::shared_ptr<CWBObj> MakeShape(float width, float height, float x, float y) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
    obj->SetParentID(page_->GetID());
    obj->UpdateFloatPairAttr(WBAttr::kSize, {width, height}, false);
    obj->SetTransformEx({1, 0, 0, 1, x, y}, false);
    if (auto shape = obj->QueryShape()) shape->SetShapeType(1);
    return obj;
  }

  void FillPage() {
    Random random(0x5EED);
    for (int i = 0; i < kPageObjects; ++i) {
      const float width = random.Between(kMinSide, kMaxSide);
      const float height = random.Between(kMinSide, kMaxSide);
      const float x = random.Between(kMargin + width / 2, kCanvasWidth - kMargin - width / 2);
      const float y = random.Between(kMargin + height / 2, kCanvasHeight - kMargin - height / 2);
      page_->AddObj(MakeShape(width, height, x, y), false);
    }
  }

  // The canvas window sized to the canvas, its layers made, the page drawn and presented.
  bool MakeCanvas(double backing_scale) {
    // Without an application the canvas-view event answers 1: the layers tell.
    view_->CreateLayers();
    if (view_->CanvasWindow() == nullptr || view_->ContentLayerId() == CDCView::kNoLayer) {
      return false;
    }
    const tagAnnoRect frame{0, 0, kCanvasWidth, kCanvasHeight};
    view_->CanvasWindow()->SetWindowFrame(frame, nullptr);
    view_->ResizeLayers();
    const DCCanvasSize pixels = view_->GetCanvasPixelSize();
    if (pixels.width != static_cast<float>(kCanvasWidth * backing_scale) ||
        pixels.height != static_cast<float>(kCanvasHeight * backing_scale)) {
      return false;
    }
    return view_->RedrawContent() == 0 && TurnAndPresent();
  }

  ManualTimeProcess process_;  // first made, last gone
  wbsdk::WBSdkContext context_;
  wbsdk::ScopedWBSdkContext scope_{context_};
  StrokedMaker maker_;
  NoSend client_;
  CWBData data_;
  std::shared_ptr<CWBDoc> wb_doc_;
  std::shared_ptr<CWBPage> page_;
  CDCDoc doc_{0};
  CAnnoAppSettings settings_;
  std::unique_ptr<CDCView> view_;
  bool presented_;
  bool ready_ = false;
};

double BackingScaleOf(const benchmark::State& state) {
  return static_cast<double>(state.range(0));
}
bool PresentedOf(const benchmark::State& state) { return state.range(1) != 0; }

// Backing scales 1 and 2, each to presented pixels and to the layer alone.
void BackingAndPresented(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"backing", "presented"});
  for (int64_t backing : {1, 2}) {
    for (int64_t presented : {1, 0}) benchmark->Args({backing, presented});
  }
}

// One timed frame: the change (which answers 0 when it worked) and the frame that presents it,
// their time the iteration's. False when either failed.
bool TimeChangeAndFrame(benchmark::State& state, ViewBoard& board,
                        const std::function<uint32_t()>& change) {
  const Clock::time_point start = Clock::now();
  const uint32_t changed = change();
  const bool presented = board.TurnAndPresent();
  state.SetIterationTime(SecondsSince(start));
  return changed == 0 && presented;
}

// Pans go 40 steps one way, then 40 back, so that the page stays in view.
float PanDirection(int step) {
  constexpr int kStepsEachWay = 40;
  return (step / kStepsEachWay) % 2 == 0 ? 1.0f : -1.0f;
}

// ---- Full redraw ------------------------------------------------------------------------------

// RedrawContent of the whole page and the frame that presents it.
void BM_ViewFullRedraw(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  for (auto _ : state) {
    const uint32_t drawn = board.View().RedrawContent();
    if (drawn != 0 || !board.TurnAndPresent()) return state.SkipWithError("the redraw failed");
  }
  state.SetItemsProcessed(state.iterations() * kPageObjects);
}
BENCHMARK(BM_ViewFullRedraw)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);

// The floor under every figure here: one frame that presents the canvas after a change of one
// pixel of the content layer (the compositor composes and presents the whole canvas each time).
void BM_ViewPresentOnly(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  CAnnoLayer* layer = board.View().Compositor()->FindLayer(board.View().ContentLayerId());
  if (layer == nullptr) return state.SkipWithError("the view has no content layer");
  for (auto _ : state) {
    layer->DeviceContext()->UniteDirtyRect({0, 0, 1, 1});
    layer->MarkDirty();
    if (!board.TurnAndPresent()) return state.SkipWithError("the frame was not presented");
  }
}
BENCHMARK(BM_ViewPresentOnly)
    ->ArgNames({"backing", "presented"})
    ->Args({1, 1})
    ->Args({2, 1})
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond);

// ---- Pan and scale ----------------------------------------------------------------------------

// One pan frame: the offset moves (5, 3) points through the view state and ApplyViewTransform,
// and the frame presents it; 40 steps one way, then 40 back, so that the page stays in view.
void BM_ViewPanFrame(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  int step = 0;
  for (auto _ : state) {
    const float direction = PanDirection(step++);
    const bool shown = TimeChangeAndFrame(state, board, [&board, direction] {
      const DCViewState& now = board.View().ViewState();
      return board.ApplyViewport(now.scale, now.offset.x + 5 * direction,
                                 now.offset.y + 3 * direction);
    });
    if (!shown) return state.SkipWithError("the pan was not presented");
  }
}
BENCHMARK(BM_ViewPanFrame)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The frames that carry the view past its next refresh tick (60 ms) with everything presented.
bool SettleRefresh(ViewBoard& board) {
  constexpr int kFramesPastTick = 5;
  bool presented = false;
  for (int i = 0; i < kFramesPastTick; ++i) presented = board.TurnAndPresent();
  return presented;
}

// One scale step from 1 to 1.5 about the canvas centre and the frame that presents it (timed),
// then back to 1 and the frames that settle it (not timed).
void BM_ViewScaleStep(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  constexpr float kScale = 1.5f;
  const float centre_x = kCanvasWidth / 2.0f;
  const float centre_y = kCanvasHeight / 2.0f;
  for (auto _ : state) {
    const bool shown = TimeChangeAndFrame(state, board, [&] {
      return board.ApplyViewport(kScale, centre_x - centre_x * kScale,
                                 centre_y - centre_y * kScale);
    });
    if (!shown) return state.SkipWithError("the scale was not presented");
    if (board.ApplyViewport(1.0f, 0, 0) != 0 || !SettleRefresh(board)) {
      return state.SkipWithError("the scale did not come back");
    }
  }
}
BENCHMARK(BM_ViewScaleStep)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- The view's own pan, scale step and magnify gesture ----------------------------------------

// One pan frame through the view's Pan (the scroll wheel's and the hand tool's way): the offset
// moves (5, 3) points, 40 steps one way, then 40 back, and the frame presents it.
void BM_ViewPan(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  int step = 0;
  for (auto _ : state) {
    const float direction = PanDirection(step++);
    const bool shown = TimeChangeAndFrame(state, board, [&board, direction] {
      return board.View().Pan(5 * direction, 3 * direction);
    });
    if (!shown) return state.SkipWithError("the pan was not presented");
  }
}
BENCHMARK(BM_ViewPan)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One step of the scale table up (1 to 1.5 about the frame's centre) and the frame that presents
// it (timed), then the step back down and the frames that settle it (not timed).
void BM_ViewStepScale(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  for (auto _ : state) {
    if (!TimeChangeAndFrame(state, board, [&board] { return board.View().StepScale(1); })) {
      return state.SkipWithError("the step was not presented");
    }
    if (board.View().StepScale(0) != 0 || !SettleRefresh(board)) {
      return state.SkipWithError("the scale did not come back");
    }
  }
}
BENCHMARK(BM_ViewStepScale)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One magnify gesture event about the canvas centre and the frame that presents it: the scale
// goes from 1 to 1.25 and back on the next, each timed.
void BM_ViewMagnify(benchmark::State& state) {
  ViewBoard board(BackingScaleOf(state), PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  const tagAnnoPointF centre{kCanvasWidth / 2.0f, kCanvasHeight / 2.0f};
  int step = 0;
  for (auto _ : state) {
    const float delta = step++ % 2 == 0 ? 0.25f : -0.25f;
    const bool shown = TimeChangeAndFrame(
        state, board, [&board, &centre, delta] { return board.View().OnMagnify(centre, delta); });
    if (!shown) return state.SkipWithError("the gesture was not presented");
  }
}
BENCHMARK(BM_ViewMagnify)
    ->Apply(BackingAndPresented)
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- One object changed -----------------------------------------------------------------------

// A square of the given side on top of the page moves 2 points to the right (then back), the
// document's redraw event for it reaches the view, and the frame presents it. The view's
// coalescing wait is left out: the frames up to the next refresh tick are turned untimed, and
// what a tick then draws is timed with them only when the view left it for the tick.
void BM_ViewOneObjectChanged(benchmark::State& state) {
  ViewBoard board(/*backing_scale=*/1.0, PresentedOf(state));
  if (!board.Ready()) return state.SkipWithError("the view has no canvas");
  const auto side = static_cast<float>(state.range(0));
  const std::shared_ptr<CWBObj> square = board.AddSquare(side);
  if (board.View().RedrawContent() != 0 || !SettleRefresh(board)) {
    return state.SkipWithError("the square was not drawn");
  }
  const float x = kCanvasWidth / 2.0f;
  const float y = kCanvasHeight / 2.0f;
  int step = 0;
  for (auto _ : state) {
    const float moved = step++ % 2 == 0 ? 2.0f : 0.0f;
    square->SetTransformEx({1, 0, 0, 1, x + moved, y}, false);
    DCDocEventData event;
    event.object = board.Drawable(square);
    const Clock::time_point start = Clock::now();
    const uint32_t handled = board.View().OnDocEvent(kDCDocEventRedrawPage, event);
    const bool presented = SettleRefresh(board);
    state.SetIterationTime(SecondsSince(start));
    if (handled != 0 || !presented) return state.SkipWithError("the change was not presented");
  }
}
BENCHMARK(BM_ViewOneObjectChanged)
    ->ArgNames({"side", "presented"})
    ->ArgsProduct({{50, 100, 400}, {1, 0}})
    ->MinTime(kMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
