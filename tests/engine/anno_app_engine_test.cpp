// The annotation application behind AnnoBase with the engine's own application factory: with the
// parts this build has, the host hears the first page, the tool of type 0, the start and the stop;
// with recording parts the host hears the start, the canvas view going and the stop.
#include <gtest/gtest.h>

#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_app_factory.h"
#include "engine/anno_app_parts.h"
#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_menu_mac.h"
#include "port/test/fake_host_sink.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_app_parts.h"

namespace anno_test {
namespace {

// A sharer's first annotation application.
constexpr tagAnnoCreateRecord kSharerRecord = [] {
  tagAnnoCreateRecord record{};
  record.sharer = 1;
  record.user_id = 0x1C00;
  return record;
}();

class AnnoAppEngineTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    SetAnnoAppFactory(nullptr);
    ASSERT_EQ(AnnoEngineCreate(&engine_), 0u);
    ASSERT_EQ(engine_->GetAnnoBase(&base_), 0u);
    ASSERT_EQ(base_->SetSink(&sink_), 0u);
  }

  void TearDown() override {
    DrainWorker();
    if (base_ != nullptr) base_->Release();
    if (engine_ != nullptr) {
      EXPECT_EQ(engine_->Release(), 0u);
    }
    SetAnnoAppPartsFactory(nullptr);
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }

  // The codes of the host events the sink received, in order.
  std::vector<uint64_t> HostEvents() const {
    std::vector<uint64_t> codes;
    for (const port::test::SinkCall& call : sink_.calls()) {
      if (call.interface_index == port::test::kNotifyInterface &&
          call.op == port::test::notify_op::kOnAppEvent) {
        codes.push_back(call.args.at(0));
      }
    }
    return codes;
  }

  AnnoEngine* engine_ = nullptr;
  AnnoBase* base_ = nullptr;
  port::test::FakeHostSink sink_;
};

TEST_F(AnnoAppEngineTest, WithTheBuiltInPartsTheApplicationStartsAndStops) {
  tagAnnoCreateRecord record{};
  record.sharer = 1;
  record.user_id = 0x1C00;
  EXPECT_EQ(base_->StartAnnotation(&record, 0), 0u);
  // The first page's state (5) and number (13), the tool of type 0 (3), then the start (0).
  EXPECT_EQ(HostEvents(), (std::vector<uint64_t>{5, 13, 3, 0}));
  EXPECT_EQ(base_->StopAnnotation(), 0u);
  EXPECT_EQ(HostEvents(), (std::vector<uint64_t>{5, 13, 3, 0, 1}));
}

TEST_F(AnnoAppEngineTest, WithPartsTheHostHearsStartCanvasViewAndStop) {
  RecordingPartsFactory parts;
  SetAnnoAppPartsFactory(&parts);
  EXPECT_EQ(base_->StartAnnotation(&kSharerRecord, 0), 0u);
  EXPECT_EQ(HostEvents(), std::vector<uint64_t>{0});
  uint32_t tool_type = 9;
  EXPECT_EQ(base_->SelectTool(2, nullptr), 0u);
  EXPECT_EQ(base_->GetCurrentToolType(&tool_type), 0u);
  EXPECT_EQ(tool_type, 2u);
  EXPECT_EQ(base_->StopAnnotation(), 0u);
  EXPECT_EQ(HostEvents(), (std::vector<uint64_t>{0, 2, 1}));
}

TEST_F(AnnoAppEngineTest, ASecondStartInTheWrongModeLeavesTheRunningApplicationActive) {
  RecordingPartsFactory parts;
  SetAnnoAppPartsFactory(&parts);
  ASSERT_EQ(base_->StartAnnotation(&kSharerRecord, 0), 0u);
  tagAnnoCreateRecord second = kSharerRecord;
  second.mode = 2;  // only mode 1 starts a second application
  EXPECT_EQ(base_->BeginAnnotate(&second, nullptr), 1u);
  EXPECT_EQ(base_->SelectTool(2, nullptr), 0u);
  uint32_t tool_type = 9;
  EXPECT_EQ(base_->GetCurrentToolType(&tool_type), 0u);
  EXPECT_EQ(tool_type, 2u);
  EXPECT_EQ(base_->StopAnnotation(), 0u);
}

// The window titled as the page menu is, if there is one.
std::shared_ptr<port::ui::Window> PageMenuWindow() {
  for (const std::shared_ptr<port::ui::Window>& window : port::ui::Window::all_windows()) {
    if (window->title() == kAnnoMenuWindowTitle) return window;
  }
  return nullptr;
}

TEST_F(AnnoAppEngineTest, WithTheBuiltInPartsThePresentersSecondApplicationShowsThePageMenu) {
  ASSERT_EQ(base_->StartAnnotation(&kSharerRecord, 0), 0u);
  EXPECT_EQ(PageMenuWindow(), nullptr);  // the first application has none
  tagAnnoCreateRecord second = kSharerRecord;
  second.mode = 1;
  base_->BeginAnnotate(&second, nullptr);  // its answer is the lifecycle tests' concern
  const std::shared_ptr<port::ui::Window> menu = PageMenuWindow();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->is_visible());
  ASSERT_NE(menu->parent_window(), nullptr);  // beside the canvas window
  EXPECT_EQ(menu->frame().width, 40);          // one page
  base_->EndAnnotate();
  EXPECT_FALSE(menu->is_visible());
  EXPECT_EQ(base_->StopAnnotation(), 0u);
}

TEST_F(AnnoAppEngineTest, HostToolFormatsReachTheRealToolsBeforeTheCanvasExists) {
  tagAnnoCreateRecord record{};
  record.sharer = 1;
  record.user_id = 7;
  EXPECT_EQ(base_->StartAnnotation(&record, 0), 0u);  // no canvas window until a tool needs one
  tagAnnoToolFormat format{};
  format.line.header_length = sizeof(tagAnnoLineFormat);
  format.fill.header_length = sizeof(tagAnnoFillFormat);
  format.line.kind = 1;
  format.line.color_line.width = 6;
  format.line.color_line.color = 0x0000FF;
  format.line.color_line.alpha = 1.0f;
  const tagAnnoRect no_size{};
  EXPECT_EQ(base_->SetTool(1, &no_size, &format), 0u);  // the smooth pen
  tagAnnoToolFormat read_back{};
  tagAnnoRect size{};
  EXPECT_EQ(base_->GetToolFormat(1, &size, &read_back), 0u);
  EXPECT_EQ(read_back.line.color_line.width, 6u);
  EXPECT_EQ(read_back.line.color_line.color, 0x0000FFu);
  EXPECT_EQ(base_->SetTool(93, &no_size, &format), 1u);  // no such code
  uint32_t current = 99;
  EXPECT_EQ(base_->GetCurrentToolType(&current), 0u);
  EXPECT_EQ(current, 0u);
}

}  // namespace
}  // namespace anno_test
