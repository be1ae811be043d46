// The cost of the whiteboard's user indicators at backing scale 2: SetUser with its label drawing,
// six MoveTo calls (the work of one cursor report of six users: no redraw), the application's
// walk of such a report (goal: 20 us), and the 200 ms sweep over six indicators, both when all
// stay and when all six are dropped.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anno/view/anno_wb_indicator.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_dpi_scale.h"
#include "port/ui/screen.h"
#include "render/anno_compositor.h"
#include "tests/render/quiet_compositor.h"
#include "whiteboard/app/dc_app_user_cursors.h"

namespace {

constexpr double kScale = 2.0;
constexpr char kName[] = "Al   Bo";
constexpr uint32_t kFirstUser = 100;
constexpr uint64_t kPage = 10;

class FakeView final : public CWbIndicatorMgrObserver {
 public:
  tagAnnoRectF GetCanvasBounds() override { return {0, 0, 3840, 2160}; }
  void DocToView(float* x, float* y) override {
    *x = *x * 1.25f + 10;
    *y = *y * 1.25f + 5;
  }
  uint32_t GetLocalUserIndex() override { return 1; }
};

// A manager with six drawn indicators at scale 2.
class Board {
 public:
  Board() {
    port::ui::set_main_screen_backing_scale_factor(kScale);
    ResetDpiScaleForTesting();
    manager_ = std::make_unique<CWbIndicatorMgr>(&compositor_, &view_);
    Fill();
  }
  ~Board() {
    manager_.reset();
    ResetDpiScaleForTesting();
  }

  void Fill() {
    indicators_.clear();
    for (uint32_t user = kFirstUser; user < kFirstUser + kWbMaxIndicators; ++user) {
      std::shared_ptr<CWbIndicator> indicator = manager_->CreateIndicator(user);
      if (indicator == nullptr) continue;
      indicator->SetUser(kName, user);
      manager_->SetShown(*indicator, true);
      indicators_.push_back(indicator);
    }
  }
  bool Ready() const { return indicators_.size() == kWbMaxIndicators; }
  CWbIndicatorMgr& Manager() { return *manager_; }
  const std::vector<std::shared_ptr<CWbIndicator>>& Indicators() const { return indicators_; }

 private:
  anno_test::QuietCompositor compositor_;
  FakeView view_;
  std::unique_ptr<CWbIndicatorMgr> manager_;
  std::vector<std::shared_ptr<CWbIndicator>> indicators_;
};

void BM_WbIndicatorSetUserAndDraw(benchmark::State& state) {
  Board board;
  if (!board.Ready()) return state.SkipWithError("no indicators");
  CWbIndicator& indicator = *board.Indicators().front();
  for (auto _ : state) {
    benchmark::DoNotOptimize(indicator.SetUser(kName, 100));
  }
}
BENCHMARK(BM_WbIndicatorSetUserAndDraw)->Unit(benchmark::kMicrosecond);

void BM_WbIndicatorMoveSix(benchmark::State& state) {
  Board board;
  if (!board.Ready()) return state.SkipWithError("no indicators");
  float step = 0;
  for (auto _ : state) {
    for (const std::shared_ptr<CWbIndicator>& indicator : board.Indicators()) {
      benchmark::DoNotOptimize(indicator->MoveTo(100 + step, 200 + step));
    }
    step = step < 1000 ? step + 1 : 0;
  }
}
BENCHMARK(BM_WbIndicatorMoveSix)->Unit(benchmark::kMicrosecond);

// A cursor report of the six shown users, each somewhere else than before.
WbUserCursors SixCursors(float offset) {
  WbUserCursors cursors;
  for (uint32_t user = kFirstUser; user < kFirstUser + kWbMaxIndicators; ++user) {
    wbsdk::proto::WBUserCursor* cursor = cursors.Add();
    cursor->set_page_id(kPage);
    cursor->set_user_index(user);
    cursor->set_user_name(kName);
    cursor->set_x(100 + offset + static_cast<float>(user));
    cursor->set_y(200 + offset);
  }
  return cursors;
}

// What the application's cursor handler does with the report once it has its indicator manager
// and active page: page and local-user checks, the look-up by user, the placement.
void BM_WbUserCursorsMoveSixShown(benchmark::State& state) {
  Board board;
  if (!board.Ready()) return state.SkipWithError("no indicators");
  const WbUserCursors reports[2] = {SixCursors(1), SixCursors(2)};
  size_t next = 0;
  for (auto _ : state) {
    WbShowUserCursors(board.Manager(), kPage, reports[next]);
    next ^= 1;
  }
  if (board.Manager().IndicatorCount() != kWbMaxIndicators) state.SkipWithError("lost some");
}
BENCHMARK(BM_WbUserCursorsMoveSixShown)->Unit(benchmark::kMicrosecond);

void BM_WbIndicatorSweepSixKept(benchmark::State& state) {
  Board board;
  if (!board.Ready()) return state.SkipWithError("no indicators");
  for (auto _ : state) {
    board.Manager().ExpireIndicators(false);  // all fresh: all stay
  }
  if (board.Manager().IndicatorCount() != kWbMaxIndicators) state.SkipWithError("dropped some");
}
BENCHMARK(BM_WbIndicatorSweepSixKept)->Unit(benchmark::kMicrosecond);

void BM_WbIndicatorSweepSixDropped(benchmark::State& state) {
  Board board;
  if (!board.Ready()) return state.SkipWithError("no indicators");
  for (auto _ : state) {
    board.Manager().ExpireIndicators(true);
    state.PauseTiming();
    board.Fill();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WbIndicatorSweepSixDropped)->Unit(benchmark::kMicrosecond);

}  // namespace
