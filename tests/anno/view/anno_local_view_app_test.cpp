// The local view inside an annotation application built from the engine's own parts: the canvas
// window, compositor and name tags are the real ones, a stroke drawn through the view reaches the
// page and the main layer, and the application tears everything down again.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "anno/view/anno_local_view_impl.h"
#include "engine/anno_app.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/test/port_test.h"

namespace anno_view_test {
namespace {

// Keeps the event codes in order of arrival, so the last entry is the newest. The data of event 2
// is kept too, as it carries the canvas view's pointer as an integer. Every callback answers 0.
class HostEvents final : public CAnnoAppObserver {
 public:
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t, uint64_t) override {
    codes.push_back(code);
    if (code == 2) canvas_views.push_back(data);
    return 0;
  }
  uint32_t OnSendData(uint32_t, const uint8_t*, uint32_t) override { return 0; }
  uint32_t OnAppRequest(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall3(void*, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall4(uint32_t, uint64_t, uint64_t) override { return 0; }
  uint32_t OnAppCall5(uint64_t, uint64_t) override { return 0; }

  std::vector<uint32_t> codes;
  std::vector<uint64_t> canvas_views;
};

class LocalViewAppTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    // These facts outlive a single test, so they are reset on both sides of it; in TearDown that
    // happens after the application is gone.
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
  }
  void TearDown() override {
    app_.reset();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    PortTest::TearDown();
  }

  HostEvents host_;
  // Built with the fixture, so it exists before SetUp runs. It is declared after host_, the
  // observer it is given.
  std::unique_ptr<CAnnoApp> app_ = std::make_unique<CAnnoApp>();
};

TEST_F(LocalViewAppTest, ASharerDrawsAStrokeOnTheRealCanvasAndStops) {
  app_->SetObserver(&host_);
  tagAnnoCreateRecord record{};
  record.mode = 0;
  record.sharer = 1;
  record.user_id = 0x1C00;
  ASSERT_EQ(app_->Start(&record, 0), 0u);
  tagAnnoCanvasRect canvas{};
  canvas.rect = {0, 0, 200, 120};
  EXPECT_EQ(app_->SetCanvasRect(&canvas), 0u);

  ASSERT_EQ(app_->SelectTool(1, nullptr), 0u);
  auto* view = dynamic_cast<CAnnoLocalViewImpl*>(app_->LocalView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->window, nullptr);
  ASSERT_TRUE(view->HasCompositor());
  ASSERT_FALSE(host_.canvas_views.empty());
  EXPECT_EQ(host_.canvas_views.back(), reinterpret_cast<uint64_t>(view->window->GetCanvasView()));
  EXPECT_NE(view->name_tags, nullptr);

  bool handled = false;
  const auto send = [&](uint32_t code, int32_t x, int32_t y) {
    return view->OnInputEvent({code, 0, AnnoPackMessagePoint(x, y)}, handled);
  };
  send(kAnnoInputLeftDown, 20, 40);
  // Thirteen moves, from 24 to 120 in steps of 8; the last falls on the release point.
  for (int32_t x = 24; x <= 120; x += 8) send(kAnnoInputMouseMove, x, 40);
  send(kAnnoInputLeftUp, 120, 40);
  ASSERT_NE(app_->Document(), nullptr);
  EXPECT_EQ(app_->Document()->CurrentPage()->Objects()->LiveCount(), 1u);
  CAnnoLayer* main = view->ViewLayer(CAnnoLocalView::kMainLayer);
  ASSERT_NE(main, nullptr);
  auto pixels = main->Target()->RetainBitmapContext();
  ASSERT_TRUE(pixels);
  // Byte 3 is alpha. x = 70 lies between the samples at 64 and 72, so an opaque pixel shows that
  // the points were joined into a line. The next check reads 40 pixels below the stroke, where
  // nothing was drawn.
  EXPECT_GT(pixels->pixel_bytes(70, 40)[3], 127);
  EXPECT_EQ(pixels->pixel_bytes(70, 80)[3], 0);

  // Forgets the events of starting and drawing, so the codes checked below come from Stop.
  host_.codes.clear();
  EXPECT_EQ(app_->Stop(), 0u);
  EXPECT_EQ(app_->LocalView(), nullptr);
  ASSERT_FALSE(host_.codes.empty());
  EXPECT_EQ(host_.codes.back(), CAnnoApp::kHostEventStopped);
  // Removed only after Stop, since the stopped event has to reach the observer first.
  app_->RemoveObserver();
}

}  // namespace
}  // namespace anno_view_test
