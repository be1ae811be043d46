// Benchmarks of the local view inside a real annotation application (canvas window, compositor,
// smooth pen, manual clock): the time from one pointer drag on the canvas to its feedback being
// presented in the canvas view, early in a stroke and 5,000 points into one, the full redraw
// and present of a page of 1,000 strokes, an attendee's pending ones and a presenter's, and the
// redraw and present after one of the presenter's 1,000 strokes is undone or erased.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "anno/doc/anno_line_format.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_objs.h"
#include "anno/tools/anno_cmd_observer.h"
#include "anno/view/anno_local_view_impl.h"
#include "engine/anno_app.h"
#include "engine/anno_dpi_scale.h"
#include "engine/anno_ref_ptr.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/gfx/image.h"
#include "port/rt/clock.h"
#include "port/rt/display_link.h"
#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "port/ui/input_injection.h"
#include "port/ui/window.h"

namespace {

constexpr uint32_t kSmoothPen = 1;
constexpr uint32_t kPresenterId = 1001;
constexpr uint32_t kAttendeeId = 2002;
// The canvas: 1280 x 720 points at one pixel per point, its bottom-left corner at this screen
// point (screen y runs upward, canvas y downward).
constexpr int32_t kCanvasWidth = 1280;
constexpr int32_t kCanvasHeight = 720;
constexpr double kCanvasLeft = 100;
constexpr double kCanvasBottom = 100;
// A stroke stays this far inside the canvas edges.
constexpr int32_t kStrokeMargin = 40;

// Stroke lengths of the latency benchmarks: the move timed is the point of this number.
constexpr int64_t kEarlyPoint = 10;
constexpr int64_t kLatePoint = 5000;
// The tool ends a stroke of 7,001 points itself; a long stroke is restarted before that, so that
// every timed move lies in [kLatePoint, kLatePoint + kLateSpread).
constexpr int64_t kLateSpread = 1000;
// Moves timed per run. Every one at the start of a stroke needs the stroke before it released
// (the untimed release presents the whole cleared feedback layer), so the count is fixed rather
// than left to the library, which would time tens of thousands.
constexpr int64_t kTimedMoves = 3000;
// Finished strokes pile up on the presenter's page; the page is cleared once it holds this many.
constexpr uint32_t kMaxKeptStrokes = 64;

// The redraw benchmarks: strokes of 50 to 200 points, steps of 2 to 6 points.
constexpr uint32_t kPageStrokes = 1000;
constexpr uint32_t kMinStrokePoints = 50;
constexpr uint32_t kMaxStrokePointsDrawn = 200;
constexpr int32_t kMinStep = 2;
constexpr int32_t kMaxStep = 6;
// A redraw takes a good part of a second; a few of them make a steadier figure.
constexpr double kRedrawMinSeconds = 2.0;

// ---- The process the application runs in --------------------------------------------------

// Time stands still on a manual clock and the main queue belongs to this thread while it lives,
// as under the tests' fixture; the display link's frames come from stepping the clock.
class ManualTimeProcess {
 public:
  ManualTimeProcess() {
    port::ui::reset_input_state();
    port::rt::set_clock(&clock_);
    port::rt::MainQueue::instance().attach_current_thread();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
  }
  ~ManualTimeProcess() {
    port::rt::cancel_all_timer_sources();
    port::rt::MainQueue::instance().detach();
    port::rt::set_clock(nullptr);
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    port::ui::reset_input_state();
  }
  ManualTimeProcess(const ManualTimeProcess&) = delete;
  ManualTimeProcess& operator=(const ManualTimeProcess&) = delete;

  // One display frame: the clock moves one frame period, the timers due fire (the display link
  // among them), then the main queue runs what they queued; the compositor presents there.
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

// A host that takes everything and keeps nothing: the PDUs the application sends go nowhere, so
// an attendee's strokes are never acknowledged.
class SilentHost final : public CAnnoAppObserver {
 public:
  uint32_t OnAppEvent(uint32_t, uint64_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }
};

// ---- The application with its canvas ------------------------------------------------------

// A started application over the shared screen with the smooth pen selected. The presenter's
// canvas floats over the screen; an attendee's lies in a meeting window of the same frame.
class PenCanvas {
 public:
  explicit PenCanvas(bool presenter) {
    const tagAnnoRect screen_rect{static_cast<int32_t>(kCanvasLeft),
                                  static_cast<int32_t>(kCanvasBottom),
                                  static_cast<int32_t>(kCanvasLeft) + kCanvasWidth,
                                  static_cast<int32_t>(kCanvasBottom) + kCanvasHeight};
    tagAnnoWindow frame{nullptr, screen_rect, {0, 0}, 1.0f, 0};
    if (!presenter) {
      meeting_window_ =
          port::ui::Window::create({kCanvasLeft, kCanvasBottom, kCanvasWidth, kCanvasHeight});
      if (!meeting_window_) return;
      meeting_window_->order_front();
      frame = {meeting_window_->content_view(), {0, 0, kCanvasWidth, kCanvasHeight}, {0, 0},
               1.0f, 0};
    }
    app_.SetObserver(&host_);
    tagAnnoCreateRecord record{};
    record.mode = 0;
    record.sharer = presenter ? 1 : 0;
    record.user_id = presenter ? kPresenterId : kAttendeeId;
    record.host_value = kPresenterId;
    if (app_.Start(&record, 0) != 0) return;
    if (app_.SetCanvasFrame(&frame) != 0 || app_.SelectTool(kSmoothPen, nullptr) != 0) return;
    view_ = dynamic_cast<CAnnoLocalViewImpl*>(app_.LocalView());
    if (view_ == nullptr || view_->window == nullptr || !view_->HasCompositor()) view_ = nullptr;
    if (view_ != nullptr && !process_.Turn()) view_ = nullptr;
  }
  ~PenCanvas() {
    app_.Stop();
    app_.RemoveObserver();
    port::rt::MainQueue::instance().run_until_idle(kTearDownMs);
  }
  PenCanvas(const PenCanvas&) = delete;
  PenCanvas& operator=(const PenCanvas&) = delete;

  bool Ready() const { return view_ != nullptr; }
  CAnnoApp& App() { return app_; }
  CAnnoLocalViewImpl& View() { return *view_; }
  bool Turn() { return process_.Turn(); }

  // Input at a canvas point (top-down), injected at its screen point.
  static port::gfx::Point ScreenPoint(const tagAnnoPoint& canvas) {
    return {kCanvasLeft + canvas.x, kCanvasBottom + kCanvasHeight - canvas.y};
  }
  static bool Press(const tagAnnoPoint& at) {
    return port::ui::inject_mouse_down(port::ui::MouseButton::kLeft, ScreenPoint(at), 1) ==
           port::ui::kInputDelivered;
  }
  static bool Drag(const tagAnnoPoint& to) {
    return port::ui::inject_mouse_drag(port::ui::MouseButton::kLeft, ScreenPoint(to)) ==
           port::ui::kInputDelivered;
  }
  static bool Release(const tagAnnoPoint& at) {
    return port::ui::inject_mouse_up(port::ui::MouseButton::kLeft, ScreenPoint(at), 1) ==
           port::ui::kInputDelivered;
  }

  // The alpha of one pixel of the canvas view's backing store (canvas point, top-down); -1 when
  // the view has no store yet.
  int PresentedAlpha(const tagAnnoPoint& at) const {
    const std::optional<port::gfx::Image> store = view_->window->GetCanvasView()->backing_image();
    if (!store || at.x < 0 || at.y < 0 || at.x >= store->width() || at.y >= store->height()) {
      return -1;
    }
    return store->pixel_bytes(at.x, at.y)[3];
  }

  // The number of finished strokes still live on the presenter's page.
  uint32_t LiveStrokes() const {
    CAnnoDoc* doc = app_.Document();
    if (doc == nullptr || doc->CurrentPage() == nullptr) return 0;
    return doc->CurrentPage()->Objects()->LiveCount();
  }

 private:
  static constexpr int kTearDownMs = 1000;

  ManualTimeProcess process_;  // first made, last gone: the application needs its clock and queue
  std::shared_ptr<port::ui::Window> meeting_window_;
  SilentHost host_;
  CAnnoApp app_;
  CAnnoLocalViewImpl* view_ = nullptr;  // the application's; null until everything is there
};

// ---- Strokes ------------------------------------------------------------------------------

// The n-th point of a long stroke: back and forth across the canvas in steps of 4 points, rising
// and falling slowly. Neighbouring points always differ, so the pen keeps every one.
tagAnnoPoint LongStrokePoint(int64_t n) {
  constexpr int32_t kStep = 4;
  constexpr int32_t kRun = kCanvasWidth - 2 * kStrokeMargin;
  const int64_t along = (n * kStep) % (2 * kRun);
  const int64_t x = along < kRun ? along : 2 * kRun - along;
  const double wave = std::sin(static_cast<double>(n) * 0.01);
  const double half_height = (kCanvasHeight - 2 * kStrokeMargin) / 2.0;
  return {kStrokeMargin + static_cast<int32_t>(x),
          kCanvasHeight / 2 + static_cast<int32_t>(std::lround(wave * half_height))};
}

// Drives one stroke at a time through the canvas window, a display frame after every move as a
// person drawing gets them.
class StrokeDriver {
 public:
  explicit StrokeDriver(PenCanvas& canvas) : canvas_(canvas) {}

  // Points the stroke in progress holds (0 between strokes).
  int64_t Points() const { return points_; }

  // Ends the stroke in progress, if any, and starts one grown to `points` points.
  bool Restart(int64_t points) {
    if (!End()) return false;
    last_ = LongStrokePoint(next_);
    if (!PenCanvas::Press(last_)) return false;
    ++next_;
    points_ = 1;
    if (!canvas_.Turn()) return false;
    while (points_ < points) {
      if (!MoveAndPresent()) return false;
    }
    return true;
  }

  // The next point of the stroke: the drag, then the frame that presents it.
  bool MoveAndPresent() {
    if (!PenCanvas::Drag(LongStrokePoint(next_))) return false;
    previous_ = last_;
    last_ = LongStrokePoint(next_);
    ++next_;
    ++points_;
    return canvas_.Turn();
  }

  // Where the feedback of the last move ends: the smooth pen draws up to the middle of the
  // newest segment.
  tagAnnoPoint FeedbackEnd() const {
    return {(previous_.x + last_.x) / 2, (previous_.y + last_.y) / 2};
  }

  bool End() {
    if (points_ == 0) return true;
    points_ = 0;
    if (!PenCanvas::Release(last_) || !canvas_.Turn()) return false;
    if (canvas_.LiveStrokes() < kMaxKeptStrokes) return true;
    return canvas_.App().RemoveAllAnnoObj() == 0 && canvas_.Turn();
  }

 private:
  PenCanvas& canvas_;
  int64_t next_ = 0;    // the index of the next point along the long path
  int64_t points_ = 0;  // points of the stroke in progress
  tagAnnoPoint previous_{};
  tagAnnoPoint last_{};
};

// A deterministic generator for the strokes of a page.
class StrokeRandom {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int32_t Between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(Next() % static_cast<uint32_t>(high - low + 1));
  }

 private:
  uint64_t state_ = 0x5EEDu;
};

// A random walk of 50 to 200 points that stays on the canvas.
std::vector<tagAnnoPoint> WalkPoints(StrokeRandom& random) {
  const auto count =
      static_cast<uint32_t>(random.Between(kMinStrokePoints, kMaxStrokePointsDrawn));
  tagAnnoPoint at{random.Between(kStrokeMargin, kCanvasWidth - kStrokeMargin),
                  random.Between(kStrokeMargin, kCanvasHeight - kStrokeMargin)};
  int32_t dx = random.Between(kMinStep, kMaxStep);
  int32_t dy = random.Between(-kMaxStep, kMaxStep);
  std::vector<tagAnnoPoint> points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    points.push_back(at);
    if (random.Next() % 8 == 0) dy = random.Between(-kMaxStep, kMaxStep);
    if (at.x + dx < kStrokeMargin || at.x + dx > kCanvasWidth - kStrokeMargin) dx = -dx;
    if (at.y + dy < kStrokeMargin || at.y + dy > kCanvasHeight - kStrokeMargin) dy = -dy;
    at.x += dx;
    at.y += dy;
  }
  return points;
}

// Hands the view finished smooth-pen strokes exactly as the pen does on a release: an object
// from the view, the pen's line format, the points, then the add command. On an attendee the
// strokes wait in the viewer document for an acknowledgement that never comes.
bool CommitPageOfStrokes(PenCanvas& canvas) {
  tagAnnoRect size{};
  tagAnnoToolFormat format{};
  if (canvas.App().GetToolFormat(kSmoothPen, &size, &format) != 0) return false;
  StrokeRandom random;
  for (uint32_t i = 0; i < kPageStrokes; ++i) {
    const CAnnoRefPtr<CAnnoObj> object = canvas.View().CreateObj(
        static_cast<uint32_t>(AnnoObjKind::kSmoothPen));
    auto* stroke = dynamic_cast<CAnnoObjScribble*>(object.Get());
    if (stroke == nullptr) return false;
    const auto line = CAnnoRefPtr<CAnnoLineFormat>::AddRef(new CAnnoLineFormat(format.line));
    stroke->SetLineFormat(line.Get());
    tagAnnoPointRecord record;
    record.points = WalkPoints(random);
    stroke->SetPoints(record);
    bool handled = false;
    if (canvas.View().OnCmd(kAnnoToolCmdAddObj, object.Get(), handled) != 0) return false;
  }
  return canvas.Turn();
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// True when the compositor has presented every change its layers had.
bool NothingLeftToPresent(PenCanvas& canvas) {
  tagAnnoRect area = kAnnoEmptyArea;
  return !canvas.View().Compositor()->CollectDirtyArea(&area);
}

// ---- Input to pixels ----------------------------------------------------------------------

// One drag on the presenter's canvas and the display frame that presents its feedback, timed
// when it brings the stroke to `point_number` points (to a number in [kLatePoint, kLatePoint +
// kLateSpread) for the long stroke, which is grown once and restarted before the tool ends it).
// Only the move and its frame are timed (manual time); the CPU column also counts the untimed
// releases and regrowing of strokes.
void BM_LocalViewDragToPresentedPixels(benchmark::State& state) {
  const int64_t point_number = state.range(0);
  const int64_t spread = point_number >= kLatePoint ? kLateSpread : 1;
  PenCanvas canvas(/*presenter=*/true);
  if (!canvas.Ready()) return state.SkipWithError("the application has no canvas");
  StrokeDriver stroke(canvas);
  for (auto _ : state) {
    if (stroke.Points() == 0 || stroke.Points() + 1 >= point_number + spread) {
      if (!stroke.Restart(point_number - 1)) return state.SkipWithError("the stroke was refused");
    }
    const Clock::time_point start = Clock::now();
    const bool moved = stroke.MoveAndPresent();
    state.SetIterationTime(SecondsSince(start));
    if (!moved) return state.SkipWithError("the drag was refused");
    if (NothingLeftToPresent(canvas)) continue;
    return state.SkipWithError("the frame left the feedback unpresented");
  }
  // The last move must have reached the screen, not only the layer.
  if (canvas.PresentedAlpha(stroke.FeedbackEnd()) <= 0) {
    return state.SkipWithError("the stroke's feedback was not presented");
  }
  stroke.End();
}
BENCHMARK(BM_LocalViewDragToPresentedPixels)
    ->ArgName("point")
    ->Arg(kEarlyPoint)
    ->Arg(kLatePoint)
    ->Iterations(kTimedMoves)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- Full redraw ----------------------------------------------------------------------------

// The strokes a redraw draws: the attendee's pending ones, or the presenter's page.
uint32_t ShownStrokes(PenCanvas& canvas, bool presenter) {
  if (presenter) return canvas.LiveStrokes();
  CAnnoScreenShareViewerDoc* pending = canvas.App().ViewerDocument();
  if (pending == nullptr || pending->CurrentPage() == nullptr) return 0;
  return pending->CurrentPage()->Objects()->LiveCount();
}

// Refresh of the local view (an attendee's feedback layer cleared and its pending strokes
// drawn, or the presenter's main layer cleared and its page drawn) and the display frame that
// presents the whole canvas.
void RedrawPageOfStrokes(benchmark::State& state, bool presenter) {
  PenCanvas canvas(presenter);
  if (!canvas.Ready()) return state.SkipWithError("the application has no canvas");
  if (!CommitPageOfStrokes(canvas)) return state.SkipWithError("the strokes were refused");
  if (ShownStrokes(canvas, presenter) != kPageStrokes) {
    return state.SkipWithError("the page does not hold the strokes");
  }
  for (auto _ : state) {
    const uint32_t refreshed = canvas.View().Refresh();
    const bool presented = canvas.Turn() && NothingLeftToPresent(canvas);
    if (refreshed != 0 || !presented) return state.SkipWithError("the redraw failed");
  }
  state.SetItemsProcessed(state.iterations() * kPageStrokes);
}

void BM_LocalViewAttendeeRedrawsPendingStrokes(benchmark::State& state) {
  RedrawPageOfStrokes(state, /*presenter=*/false);
}
BENCHMARK(BM_LocalViewAttendeeRedrawsPendingStrokes)
    ->MinTime(kRedrawMinSeconds)
    ->Unit(benchmark::kMicrosecond);

void BM_LocalViewPresenterRedrawsPage(benchmark::State& state) {
  RedrawPageOfStrokes(state, /*presenter=*/true);
}
BENCHMARK(BM_LocalViewPresenterRedrawsPage)
    ->MinTime(kRedrawMinSeconds)
    ->Unit(benchmark::kMicrosecond);

// ---- One stroke of a full page undone or erased --------------------------------------------

// The presenter's page of 1,000 strokes; timed: the newest stroke undone (or the middle one
// erased, as the eraser does, by the remove command), and the display frame that presents the
// change. Untimed: the redo (the undo of the erasure) and its frame, which restore the page.
void ChangeOneStrokeOfPage(benchmark::State& state, bool erase) {
  PenCanvas canvas(/*presenter=*/true);
  if (!canvas.Ready()) return state.SkipWithError("the application has no canvas");
  if (!CommitPageOfStrokes(canvas)) return state.SkipWithError("the strokes were refused");
  CAnnoObjs* objects = canvas.App().Document()->CurrentPage()->Objects();
  CAnnoRefPtr<CAnnoObj> middle;
  uint32_t index = 0;
  objects->ForEachMember([&](CAnnoObj& member) {
    if (index++ == kPageStrokes / 2) middle = CAnnoRefPtr<CAnnoObj>::AddRef(&member);
  });
  if (!middle) return state.SkipWithError("the page has no middle stroke");
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    bool handled = false;
    const uint32_t changed = erase ? canvas.View().OnCmd(kAnnoToolCmdRemoveObj, middle.Get(),
                                                         handled)
                                   : canvas.App().Undo();
    const bool presented = canvas.Turn() && NothingLeftToPresent(canvas);
    state.SetIterationTime(SecondsSince(start));
    if (changed != 0 || !presented || canvas.LiveStrokes() != kPageStrokes - 1) {
      return state.SkipWithError("the stroke was not taken away");
    }
    const uint32_t restored = erase ? canvas.App().Undo() : canvas.App().Redo();
    if (restored != 0 || !canvas.Turn() || canvas.LiveStrokes() != kPageStrokes) {
      return state.SkipWithError("the stroke did not come back");
    }
  }
}

void BM_LocalViewPresenterUndoesOneStroke(benchmark::State& state) {
  ChangeOneStrokeOfPage(state, /*erase=*/false);
}
BENCHMARK(BM_LocalViewPresenterUndoesOneStroke)
    ->MinTime(kRedrawMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LocalViewPresenterErasesOneStroke(benchmark::State& state) {
  ChangeOneStrokeOfPage(state, /*erase=*/true);
}
BENCHMARK(BM_LocalViewPresenterErasesOneStroke)
    ->MinTime(kRedrawMinSeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
