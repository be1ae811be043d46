// The cost of one report of other users' cursors as the whiteboard application shows it: six
// users, each with a shown indicator, all moving (the walk of the application's cursor handler:
// page and local-user checks, the look-up by user and the placement, no redraw). The goal is
// 20 us a report.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "anno/view/anno_wb_indicator.h"
#include "anno/view/anno_wb_indicator_mgr.h"
#include "engine/anno_dpi_scale.h"
#include "port/ui/screen.h"
#include "tests/render/quiet_compositor.h"
#include "whiteboard/app/dc_app_user_cursors.h"

namespace {

constexpr uint64_t kPage = 10;
constexpr uint32_t kLocalUser = 1;
constexpr uint32_t kFirstUser = 100;

class CanvasFace final : public CWbIndicatorMgrObserver {
 public:
  tagAnnoRectF GetCanvasBounds() override { return {0, 0, 3840, 2160}; }
  void DocToView(float* x, float* y) override {
    *x = *x * 1.25f + 10;
    *y = *y * 1.25f + 5;
  }
  uint32_t GetLocalUserIndex() override { return kLocalUser; }
};

WbUserCursors SixCursors(float offset) {
  WbUserCursors cursors;
  for (uint32_t user = kFirstUser; user < kFirstUser + kWbMaxIndicators; ++user) {
    wbsdk::proto::WBUserCursor* cursor = cursors.Add();
    cursor->set_page_id(kPage);
    cursor->set_user_index(user);
    cursor->set_user_name("user " + std::to_string(user));
    cursor->set_x(100 + offset + static_cast<float>(user));
    cursor->set_y(200 + offset);
  }
  return cursors;
}

void BM_WbUserCursorsMoveSixShown(benchmark::State& state) {
  port::ui::set_main_screen_backing_scale_factor(2.0);
  ResetDpiScaleForTesting();
  {
    anno_test::QuietCompositor compositor;
    CanvasFace canvas;
    CWbIndicatorMgr manager(&compositor, &canvas);
    // The first report names and shows the six; the ones measured only move them.
    WbShowUserCursors(manager, kPage, SixCursors(0));
    if (manager.IndicatorCount() != kWbMaxIndicators) {
      state.SkipWithError("six indicators were not made");
    } else {
      const WbUserCursors reports[2] = {SixCursors(1), SixCursors(2)};
      size_t next = 0;
      for (auto _ : state) {
        WbShowUserCursors(manager, kPage, reports[next]);
        next ^= 1;
      }
    }
  }
  ResetDpiScaleForTesting();
}
BENCHMARK(BM_WbUserCursorsMoveSixShown)->Unit(benchmark::kMicrosecond);

}  // namespace
