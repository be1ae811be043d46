// The cost of one fill change from the bundle's object panel: SetSelectionShapeFill on a selected
// shape of the real whiteboard application and view, with the recording bundle bridge. The shape's
// fill is written, the view closes the undo step, and every shape tool type gets its fill colour
// and transparency (102 format changes through the application into its tool set, each followed
// by the toolbar report of the current tool). The tools are plain stand-ins of each type. The
// goal is 1 ms a call (a sixteenth of a 60 Hz frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "anno/tools/anno_tool_set_impl.h"
#include "engine/anno_bundle_loader.h"
#include "engine/anno_dpi_scale.h"
#include "engine/worker_thread.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/rt/main_queue.h"
#include "port/ui/screen.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "whiteboard/app/dc_app.h"
#include "whiteboard/objs/dc_obj.h"

namespace {

using dc_app_test::IdentitySink;
using dc_app_test::RecordingObserver;

constexpr uint64_t kPageId = 9;
constexpr uint32_t kShapeType = 1;
constexpr uint32_t kRectangleShape = 1;
constexpr int32_t kRectangleTool = 47;
// Each call makes a fill colour and a fill transparency change for each of the 51 shape tools.
constexpr size_t kFormatChangesPerCall = 102;

// The application's parts as the test fixture makes them, but with a tool set of plain tools for
// every tool type (the whiteboard's own tools are not in this build).
class StandInToolParts final : public CDCAppPartsFactory {
 public:
  std::unique_ptr<CAnnoToolSet> CreateToolSet(const CAnnoAppSettings& settings) override {
    return std::make_unique<CAnnoToolSetImpl>(
        &settings, [](int32_t code, const CAnnoAppSettings* owner) -> CAnnoTool* {
          return new CAnnoTool(static_cast<uint32_t>(code), owner);
        });
  }
  std::unique_ptr<CDCView> CreateView(CAnnoAppSettings& settings) override {
    return recording_.CreateView(settings);
  }
  std::unique_ptr<CDCDoc> CreateDoc(uint32_t app_id) override {
    auto made = std::make_unique<CDCDoc>(app_id);
    doc = made.get();
    return made;
  }
  // The clock's timer never runs: nothing pumps the main queue while the benchmark does.
  std::unique_ptr<CAnnoTimer> CreateClockTimer(uint32_t period_ms) override {
    return recording_.CreateClockTimer(period_ms);
  }
  bool StartCommunicator(CAnnoRtpCommunicator& communicator, CAnnoRtpEncryptor* encryptor,
                         CAnnoRtpDecryptor* decryptor, CAnnoRtpPacketSender* sender) override {
    return recording_.StartCommunicator(communicator, encryptor, decryptor, sender);
  }

  CDCDoc* doc = nullptr;

 private:
  dc_app_test::RecordingDCAppParts recording_;
};

// The application started with the bridge open, a document with one page holding one shape, and
// that shape the controller's selected object.
class SelectedShape {
 public:
  SelectedShape() {
    port::rt::MainQueue::instance().attach_current_thread();
    EnsureEngineWorker();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
    ResetWhiteboardBundleForTesting();
    port::ui::set_main_screen_backing_scale_factor(1.0);
    bridge_ = std::make_unique<wb_bridge_test::FakeWBBridge>();
    app_ = std::make_unique<CDCApp>(dc_app_test::WhiteboardSettings(dc_app_test::kAppId),
                                    port::rt::current_thread_id(), parts_);
    app_->SetObserver(&observer_);
    app_->StartRtpCommunicator(&sink_, &sink_, &sink_);
    ok_ = app_->StartWhiteboard() == 0 && app_->View() != nullptr;
    if (!ok_) return;
    app_->OpenBridge(&window_);
    ok_ = Controller().BridgeProxy() != nullptr && OpenDocumentWithShape();
    if (!ok_) return;
    const float offset[2] = {0, 0};
    Controller().ReportSelection(shape_, offset, 1.0f);
    ok_ = Controller().SelectedObject() == shape_ && SelectCurrentTool();
    bridge_->calls.clear();
  }
  ~SelectedShape() {
    shape_.reset();
    app_.reset();
    bridge_.reset();
    ResetWhiteboardBundleForTesting();
    ResetDpiScaleForTesting();
    ResetPlatformFactsForTesting();
    port::rt::MainQueue::instance().detach();
  }
  SelectedShape(const SelectedShape&) = delete;
  SelectedShape& operator=(const SelectedShape&) = delete;

  bool Ok() const { return ok_; }
  // The toolbar's calls since the last Forget: the report of the current tool after each format
  // change.
  size_t ToolbarCalls() const { return bridge_->CallsTo(AnnoWBBridgePart::kToolbar).size(); }
  CAnnoWBController& Controller() { return app_->View()->Controller(); }
  // What the recording bridge and the host observer kept (outside the timed part).
  void Forget() {
    bridge_->calls.clear();
    observer_.events.clear();
  }

 private:
  // A shape tool is the current tool, as when the user drew the shape: the toolbar hears of it
  // after every format change.
  bool SelectCurrentTool() {
    CAnnoTool* tool = app_->Tools() != nullptr ? app_->Tools()->FindTool(kRectangleTool) : nullptr;
    return tool != nullptr && app_->View()->SetCurrentTool(tool) == 0;
  }
  bool OpenDocumentWithShape() {
    if (app_->SdkClient() == nullptr || app_->Document() == nullptr) return false;
    wbsdk::data::DocMeta_s meta;
    meta.doc_id = "doc-1";
    std::shared_ptr<wbsdk::data::IWBDoc> document;
    if (app_->SdkClient()->CreateDocument(meta, document) != 0 || document == nullptr) {
      return false;
    }
    app_->Document()->BindSDKDocument(app_->SdkClient(), document);
    const wbsdk::ScopedWBSdkContext scope(app_->SdkClient()->Context());
    auto data_doc = std::dynamic_pointer_cast<wbsdk::data::CWBDoc>(document);
    if (data_doc == nullptr || data_doc->CreateAndAddPageWithID(kPageId) != 0 ||
        data_doc->SetActivePage(kPageId) != 0) {
      return false;
    }
    std::shared_ptr<wbsdk::data::IWBObj> made;
    if (parts_.doc->DataRegistry()->CreateWBObj(kShapeType, made) != 0 || made == nullptr) {
      return false;
    }
    made->QueryShape()->SetShapeType(kRectangleShape);
    made->SetAttr23(2, 0x112233FF, 0, 0, 0, 0);
    made->SetFillColor(0x445566FF);
    std::shared_ptr<wbsdk::data::IWBPage> page;
    if (data_doc->GetPageByID(kPageId, page) != 0) return false;
    auto data_page = std::dynamic_pointer_cast<wbsdk::data::CWBPage>(page);
    if (data_page == nullptr || data_page->AddObj(made) != 0) return false;
    shape_ = CreateDCObjFromElement(made);
    return shape_ != nullptr;
  }

  WbAppTestContext context_;
  std::unique_ptr<wb_bridge_test::FakeWBBridge> bridge_;
  StandInToolParts parts_;
  IdentitySink sink_;
  RecordingObserver observer_;
  tagAnnoBridgeWindow window_{0xABCD, {10, 20, 810, 620}};
  std::unique_ptr<CDCApp> app_;
  std::shared_ptr<CDCObj> shape_;
  bool ok_ = false;
};

void BM_SetSelectionShapeFill(benchmark::State& state) {
  SelectedShape board;
  if (!board.Ok()) {
    state.SkipWithError("the application, its bridge or the selected shape could not be set up");
    return;
  }
  // Every format change is followed by the report of the current tool (its type, width and
  // colour): the call must reach them all.
  board.Controller().SetSelectionShapeFill(0x00AABBCC, 0x40);
  if (board.ToolbarCalls() < kFormatChangesPerCall * 3) {
    state.SkipWithError("the format changes did not reach the toolbar");
    return;
  }
  board.Forget();
  uint32_t colour = 0x00AABBCC;
  for (auto _ : state) {
    colour ^= 0x00010101;  // a change every time
    benchmark::DoNotOptimize(board.Controller().SetSelectionShapeFill(colour, 0x40));
    state.PauseTiming();
    board.Forget();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SetSelectionShapeFill)->Unit(benchmark::kMicrosecond);

}  // namespace
