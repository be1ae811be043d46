// The whiteboard application's bridge operations over the recording fake bridge: opening the
// bridge (with and without bundle, proxy or main object), the bundle's data and flags, page
// package answers, the capturer, saving, and viewports set and read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/anno_bundle_loader.h"
#include "port/tkb/thread.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"
#include "whiteboard/app/dc_host_texts.h"

namespace dc_app_test {
namespace {

using anno_test::RecordingWindow;
using Event = RecordingObserver::Event;
using wb_bridge_test::FakeWBBridge;
using wb_bridge_test::kProxyPart;

constexpr uint32_t kBridgeOptionFlag = 0x08;

std::vector<std::pair<uint64_t, uint64_t>> WindowEvents(const std::vector<Event>& events) {
  std::vector<std::pair<uint64_t, uint64_t>> found;
  for (const Event& event : events) {
    if (event.code == CDCApp::kHostEventCanvasWindow) found.push_back({event.data, event.value});
  }
  return found;
}

class DCAppBridgeTest : public DCAppTest {
 protected:
  void SetUp() override {
    DCAppTest::SetUp();
    ResetWhiteboardBundleForTesting();
  }
  void TearDown() override {
    DCAppTest::TearDown();
    SetWhiteboardBridgeForTesting(nullptr);
    ResetWhiteboardBundleForTesting();
  }
  uint32_t Open(CDCApp& app) { return app.OpenBridge(&window_); }
  // Document "doc-1" open, its page 9 waiting for its package "ref9", whose download is asked for
  // (not as the current step). The request id of the download.
  uint32_t StartDownloadOfPage9(CDCApp& app) {
    EXPECT_TRUE(OpenDocument(app));
    SetRemotePageOrder({9});
    SetRemotePackageTable({{9, "ref9"}});
    EXPECT_EQ(app.StartPackageDownload(9, "ref9", false), 0u);
    return app.DownloadTable().at(9).back().request_id;
  }
  RecordingController& Controller() {
    return static_cast<RecordingController&>(parts_.view->Controller());
  }

  WbAppTestContext context_;
  tagAnnoBridgeWindow window_{0xABCD, {10, 20, 810, 620}};
};

// ---- OpenBridge ----------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, OpenBridgeWithoutBundleShowsTheWindowAndAnswersOne) {
  CDCApp& app = StartApp();
  EXPECT_EQ(Open(app), 1u);
  const uint64_t number = RecordingWindow::kWindowNumber;
  EXPECT_EQ(WindowEvents(observer_.events),
            (std::vector<std::pair<uint64_t, uint64_t>>{{0, number}, {1, number}}));
  EXPECT_EQ(parts_.view->Window().visible, std::vector<bool>{true});
  EXPECT_TRUE(parts_.view->tool_formats.empty());
  EXPECT_EQ(Controller().proxy, nullptr);
  // The host window and the frame reached the view and the canvas window.
  ASSERT_EQ(parts_.view->host_windows.size(), 1u);
  EXPECT_EQ(parts_.view->host_windows[0].window, 0xABCDu);
  ASSERT_EQ(parts_.view->Window().frames.size(), 1u);
  EXPECT_EQ(parts_.view->Window().frames[0].right, 810);
  EXPECT_EQ(parts_.view->Window().handles[0], reinterpret_cast<void*>(uintptr_t{0xABCD}));
}

TEST_F(DCAppBridgeTest, OpenBridgeRegistersTheFaceSetsUpTheMainObjectAndSendsTheDefaultFormats) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  EXPECT_EQ(Open(app), 0u);
  EXPECT_EQ(Controller().proxy, bridge.Proxy());
  EXPECT_EQ(bridge.loads, 1);

  std::vector<wb_bridge_test::BridgeCall> proxy_calls = bridge.CallsTo(kProxyPart);
  ASSERT_FALSE(proxy_calls.empty());
  EXPECT_EQ(proxy_calls[0].op, kBridgeProxyRegister);
  EXPECT_EQ(proxy_calls[0].args, std::vector<uint64_t>{AnnoWBBridgeWord(&Controller().handle_api)});

  std::vector<wb_bridge_test::BridgeCall> main_calls = bridge.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main_calls.size(), 1u);
  EXPECT_EQ(main_calls[0].op, 2u);
  ASSERT_EQ(main_calls[0].args.size(), 2u);
  EXPECT_EQ(main_calls[0].args[1], AnnoWBBridgeWord(anno_test::FakeCanvasView()));
  ASSERT_EQ(main_calls[0].rects.size(), 1u);
  EXPECT_EQ(main_calls[0].rects[0].second, (std::array<float, 4>{0, 0, 0, 0}));  // its content rect

  const std::vector<DCControllerToolFormat>& formats = parts_.view->tool_formats;
  ASSERT_EQ(formats.size(), 59u);
  EXPECT_EQ(parts_.view->controller_events, std::vector<uint32_t>(59, kDCControllerEventToolFormat));

  const tagAnnoToolFormat& pen = formats[0].format;
  EXPECT_EQ(formats[0].tool_type, 1u);
  EXPECT_EQ(pen.line.kind, 1);
  EXPECT_EQ(pen.line.color_line.width, 2u);
  EXPECT_EQ(pen.line.color_line.color, 0x302A25u);
  EXPECT_EQ(pen.line.color_line.alpha, 1.0f);
  EXPECT_EQ(pen.fill.kind, 0);

  const tagAnnoToolFormat& highlighter = formats[1].format;
  EXPECT_EQ(formats[1].tool_type, 2u);
  EXPECT_EQ(highlighter.line.color_line.width, 8u);
  EXPECT_EQ(highlighter.line.color_line.color, 0x302A25u);
  EXPECT_EQ(highlighter.line.color_line.alpha, 0.38f);

  std::vector<uint32_t> listed = Controller().shape_types;
  listed.insert(listed.end(), Controller().line_types.begin(), Controller().line_types.end());
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i]);
    const DCControllerToolFormat& shape = formats[2 + i];
    EXPECT_EQ(shape.tool_type, listed[i]);
    EXPECT_EQ(shape.format.line.color_line.width, 2u);
    EXPECT_EQ(shape.format.line.color_line.alpha, 1.0f);
    EXPECT_EQ(shape.format.font.descriptor.size, 24u);
  }

  const DCControllerToolFormat& note = formats[57];
  EXPECT_EQ(note.tool_type, 40u);
  EXPECT_EQ(note.format.line.color_line.width, 1u);
  EXPECT_EQ(note.format.line.color_line.color, 0xFFFFFFu);
  EXPECT_EQ(note.format.line.color_line.alpha, 1.0f);
  EXPECT_EQ(note.format.fill.kind, 1);
  EXPECT_EQ(note.format.fill.color_fill.color, 0x99EBFFu);
  EXPECT_EQ(note.format.fill.color_fill.alpha, 0.4f);
  EXPECT_EQ(note.format.font.descriptor.size, 24u);

  const DCControllerToolFormat& text = formats[58];
  EXPECT_EQ(text.tool_type, 5u);
  EXPECT_EQ(text.format.fill.kind, 0);
  EXPECT_EQ(text.format.font.kind, 1);
  EXPECT_EQ(text.format.font.descriptor.size, 16u);
  EXPECT_EQ(text.format.font.descriptor.field12, 0x302A25u);
  EXPECT_EQ(text.format.font.descriptor.field16, 1.0f);
  const std::u16string face(reinterpret_cast<const char16_t*>(text.format.font.descriptor.face_name));
  EXPECT_EQ(face, u"Verdana");

  // The controller follows sync messages 3 and 5 only.
  for (int32_t code : {3, 4, 5}) NotifyEventObservers(GetSyncMsgObservers(), code, 0, 0);
  EXPECT_EQ(Controller().sync_sink.codes, (std::vector<int32_t>{3, 5}));

  const uint64_t number = RecordingWindow::kWindowNumber;
  EXPECT_EQ(WindowEvents(observer_.events),
            (std::vector<std::pair<uint64_t, uint64_t>>{{0, number}, {1, number}}));
  EXPECT_EQ(parts_.view->Window().visible, std::vector<bool>{true});
}

TEST_F(DCAppBridgeTest, OpenBridgeAgainAfterSetUpAnswersZeroAndSendsNoFormats) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  ASSERT_EQ(Open(app), 0u);
  const size_t calls = bridge.calls.size();
  observer_.events.clear();
  EXPECT_EQ(Open(app), 0u);
  EXPECT_EQ(parts_.view->tool_formats.size(), 59u);
  EXPECT_EQ(bridge.calls.size(), calls);
  EXPECT_TRUE(WindowEvents(observer_.events).empty());
  EXPECT_EQ(bridge.loads, 1);
}

TEST_F(DCAppBridgeTest, TheOptionObjectGetsTheSessionBridgeFlag) {
  for (uint32_t flags : {kBridgeOptionFlag, 0u, CDCApp::kRelayModeFlag | kBridgeOptionFlag}) {
    SCOPED_TRACE(flags);
    FakeWBBridge bridge;
    CDCApp& app = StartApp(flags);
    Open(app);
    std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
    ASSERT_EQ(option.size(), 1u);
    EXPECT_EQ(option[0].op, 0u);
    EXPECT_EQ(option[0].args, std::vector<uint64_t>{(flags & kBridgeOptionFlag) != 0 ? 1u : 0u});
    app_.reset();
    pump();
  }
}

TEST_F(DCAppBridgeTest, OpenBridgeWithoutProxyOrMainObjectAnswersOneAndSendsNoFormats) {
  struct Case {
    const char* name;
    std::function<void(FakeWBBridge&)> set_up;
  };
  const std::vector<Case> cases = {
      {"an older bundle with only the container calls", [](FakeWBBridge& b) { b.UseContainerOnlyClass(); }},
      {"no proxy", [](FakeWBBridge& b) { b.SetOffersProxy(false); }},
      {"no main object", [](FakeWBBridge& b) { b.SetAvailable(AnnoWBBridgePart::kMain, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWBBridge bridge;
    c.set_up(bridge);
    CDCApp& app = StartApp();
    EXPECT_EQ(Open(app), 1u);
    EXPECT_TRUE(parts_.view->tool_formats.empty());
    EXPECT_TRUE(bridge.CallsTo(AnnoWBBridgePart::kMain).empty());
    EXPECT_EQ(parts_.view->Window().visible, std::vector<bool>{true});
    NotifyEventObservers(GetSyncMsgObservers(), 3, 0, 0);
    EXPECT_TRUE(Controller().sync_sink.codes.empty());
    app_.reset();
    pump();
  }
}

TEST_F(DCAppBridgeTest, OpenBridgeWhileADocumentLoadsTellsTheController) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  parts_.view->doc_loading = true;
  parts_.journal.clear();
  ASSERT_EQ(Open(app), 0u);
  EXPECT_NE(std::find(parts_.journal.begin(), parts_.journal.end(), "controller.NoteDocLoading"),
            parts_.journal.end());
}

TEST_F(DCAppBridgeTest, OpenBridgeWithoutViewOrObserver) {
  CDCApp& app = MakeApp();
  EXPECT_EQ(Open(app), 0u);  // no view yet
  EXPECT_EQ(app.OpenBridge(nullptr), 1u);
  ASSERT_EQ(app.StartWhiteboard(), 0u);
  app.RemoveObserver();
  EXPECT_EQ(Open(app), 1u);
  EXPECT_FALSE(parts_.view->canvas_set_up);
}

// ---- The bundle's data and flags -----------------------------------------------------------------

TEST_F(DCAppBridgeTest, SetBridgeDataByType) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  Controller().proxy = bridge.Proxy();
  const uint8_t seven[7] = {1, 0, 0, 0, 9, 9, 9};
  EXPECT_EQ(app.SetBridgeData(2, seven, 7), 0u);
  EXPECT_EQ(parts_.view->bridge_ids, std::vector<uint32_t>{1});
  EXPECT_EQ(app.SetBridgeData(2, seven, 0), 1u);
  EXPECT_EQ(app.SetBridgeData(2, nullptr, 4), 1u);
  EXPECT_EQ(parts_.view->bridge_ids, std::vector<uint32_t>{1});

  const uint8_t one = 1, zero = 0;
  EXPECT_EQ(app.SetBridgeData(1, &one, 1), 0u);
  EXPECT_FALSE(CDCApp::BridgeFlag());
  EXPECT_EQ(app.SetBridgeData(1, &zero, 1), 0u);
  EXPECT_TRUE(CDCApp::BridgeFlag());
  EXPECT_EQ(app.SetBridgeData(1, &one, 2), 1u);
  std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
  ASSERT_EQ(option.size(), 2u);
  EXPECT_EQ(option[0].op, 2u);
  EXPECT_EQ(option[0].args, std::vector<uint64_t>{0});
  EXPECT_EQ(option[1].args, std::vector<uint64_t>{1});

  EXPECT_EQ(app.SetBridgeData(4, seven, 3), 0u);
  ASSERT_EQ(Controller().bridge_data.size(), 1u);
  EXPECT_EQ(Controller().bridge_data[0].first, 4u);
  EXPECT_EQ(Controller().bridge_data[0].second, (std::vector<uint8_t>{1, 0, 0}));

  const size_t calls = bridge.calls.size();
  EXPECT_EQ(app.SetBridgeData(9, seven, 7), 0u);
  EXPECT_EQ(bridge.calls.size(), calls);
  EXPECT_EQ(Controller().bridge_data.size(), 1u);
}

TEST_F(DCAppBridgeTest, SetBridgeDataWithoutView) {
  CDCApp& app = MakeApp();
  const uint8_t data[4] = {1, 0, 0, 0};
  EXPECT_EQ(app.SetBridgeData(2, data, 4), 1u);
  const uint8_t one = 1;
  EXPECT_EQ(app.SetBridgeData(1, &one, 1), 1u);
  EXPECT_FALSE(CDCApp::BridgeFlag());  // the process-wide flag is taken before the view is needed
  const uint8_t zero = 0;
  app.SetBridgeData(1, &zero, 1);
  EXPECT_EQ(app.SetBridgeData(9, data, 4), 0u);
}

TEST_F(DCAppBridgeTest, TheControllerFlagsGoToTheOptionObject) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  EXPECT_EQ(app.WhiteboardOp72(true), 0u);  // no proxy yet: nothing to tell
  EXPECT_TRUE(bridge.calls.empty());
  Controller().proxy = bridge.Proxy();
  EXPECT_EQ(app.WhiteboardOp72(true), 0u);
  EXPECT_EQ(app.WhiteboardOp73(false), 0u);
  std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
  ASSERT_EQ(option.size(), 2u);
  EXPECT_EQ(option[0].op, 0u);
  EXPECT_EQ(option[0].args, std::vector<uint64_t>{1});
  EXPECT_EQ(option[1].op, 1u);
  EXPECT_EQ(option[1].args, std::vector<uint64_t>{0});
  // In whiteboard mode session flag bit 0 follows the inverse of the bridge flag.
  EXPECT_EQ(app.Settings().third_word & 1u, 1u);
  EXPECT_EQ(app.WhiteboardOp73(true), 0u);
  EXPECT_EQ(app.Settings().third_word & 1u, 0u);

  CDCApp other(WhiteboardSettings(kAppId + 1), port::rt::current_thread_id(), parts_);
  EXPECT_EQ(other.WhiteboardOp72(true), 1u);
  EXPECT_EQ(other.WhiteboardOp73(true), 1u);
}

// ---- Page packages -------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, PagePackageAnswers) {
  CDCApp& app = StartApp();
  const uint8_t bytes[3] = {1, 2, 3};
  tagAnnoPagePackageAnswer answer{7, 0, bytes, 3};
  EXPECT_EQ(app.OnPagePackage(nullptr), 1u);
  EXPECT_EQ(app.OnPagePackage(&answer), 1u);  // nothing was requested as 7

  const uint32_t id = StartDownloadOfPage9(app);
  answer.request_id = id;
  MarkPagesLoaded({9});  // the package brings the page
  EXPECT_EQ(app.WhiteboardOp66(&answer), 0u);
  EXPECT_EQ(app.Clock()->FindRequest(id), nullptr);
  // The record stays: it counts the page's attempts while the document is open.
  EXPECT_EQ(app.DownloadTable().at(9).size(), 1u);
  EXPECT_EQ(observer_.downloads.size(), 1u);  // nothing is missing any more
}

TEST_F(DCAppBridgeTest, APackageAnswerWithoutDataStillChecksTheLoading) {
  CDCApp& app = StartApp();
  struct Case {
    const char* name;
    uint32_t status;
    const uint8_t* data;
    uint32_t size;
  };
  const uint8_t byte = 1;
  for (const Case& c : {Case{"status 0, no data", 0, nullptr, 0},
                        Case{"status 0, no size", 0, &byte, 0},
                        Case{"failed", 1, &byte, 1}}) {
    SCOPED_TRACE(c.name);
    app.LeaveDoc();
    observer_.downloads.clear();
    tagAnnoPagePackageAnswer answer{StartDownloadOfPage9(app), c.status, c.data, c.size};
    EXPECT_EQ(app.OnPagePackage(&answer), 0u);
    // The page is still missing: the next attempt goes out at once.
    EXPECT_EQ(app.DownloadTable().at(9).size(), 2u);
    EXPECT_EQ(observer_.downloads.size(), 2u);
  }
}

TEST_F(DCAppBridgeTest, PagePackagePausedOrWithoutClock) {
  CDCApp& app = StartApp();
  tagAnnoPagePackageAnswer answer{StartDownloadOfPage9(app), 0, nullptr, 0};
  app.SetReceivePaused(true);
  EXPECT_EQ(app.OnPagePackage(&answer), 0u);
  EXPECT_NE(app.Clock()->FindRequest(answer.request_id), nullptr);
  EXPECT_EQ(app.DownloadTable().at(9).size(), 1u);
  app.SetReceivePaused(false);

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag), port::rt::current_thread_id(),
               parts_);
  EXPECT_EQ(relay.StartPackageDownload(9, "ref9", false), 1u);  // no clock in relay mode
  EXPECT_EQ(relay.OnPagePackage(&answer), 1u);
}

TEST_F(DCAppBridgeTest, LeavingForgetsTheDownloadTable) {
  CDCApp& app = StartApp();
  StartDownloadOfPage9(app);
  app.LeaveDoc();
  EXPECT_TRUE(app.DownloadTable().empty());
}

// ---- Capture -------------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, TheCapturerIsMadeOnceAndStartedOnce) {
  CDCApp& app = StartApp();
  EXPECT_EQ(app.StartCapturer(), 0u);
  CAnnoCapturer* capturer = parts_.view->capturer.get();
  ASSERT_NE(capturer, nullptr);
  EXPECT_NE(dynamic_cast<CAnnoCapturerMac*>(capturer), nullptr);
  EXPECT_TRUE(capturer->IsRunning());
  EXPECT_EQ(capturer->Pool().BufferSize(), 0x21C0000u);
  EXPECT_EQ(app.StartCapturer(), 0u);
  EXPECT_EQ(parts_.view->capturers_made, 1);
  EXPECT_EQ(parts_.view->capturer.get(), capturer);

  EXPECT_EQ(app.WhiteboardOp75(3, 4), 0u);
  EXPECT_EQ(parts_.view->capture_parameters,
            (std::vector<std::pair<uint64_t, uint64_t>>{{3, 4}}));

  EXPECT_EQ(app.WhiteboardOp69(), 0u);
  EXPECT_FALSE(capturer->IsRunning());
}

TEST_F(DCAppBridgeTest, TheRelayCapturerHasTheBufferLimitAndNoTimer) {
  CDCApp& app = StartApp(CDCApp::kRelayModeFlag);
  EXPECT_EQ(app.StartCapturer(), 0u);
  CAnnoCapturer* capturer = parts_.view->capturer.get();
  ASSERT_NE(capturer, nullptr);
  EXPECT_EQ(dynamic_cast<CAnnoCapturerMac*>(capturer), nullptr);
  EXPECT_TRUE(capturer->IsRunning());
  EXPECT_EQ(capturer->Pool().BufferSize(), 0x21C0000u);
  EXPECT_EQ(app.WhiteboardOp75(1, 2), 0u);  // relay mode: nothing asked of the capturer
  EXPECT_TRUE(parts_.view->capture_parameters.empty());
  app.WhiteboardOp69();
}

// The capture thread that cannot start is a failed start, not the end of the process; a later
// start tries again.
TEST_F(DCAppBridgeTest, ACaptureThreadThatCannotStartAnswersOne) {
  CDCApp& app = StartApp();
  tkb::thread_t::fail_next_start();
  EXPECT_EQ(app.StartCapturer(), 1u);
  ASSERT_NE(parts_.view->capturer, nullptr);
  EXPECT_FALSE(parts_.view->capturer->IsRunning());
  EXPECT_EQ(app.StartCapturer(), 0u);
  EXPECT_TRUE(parts_.view->capturer->IsRunning());
  EXPECT_EQ(parts_.view->capturers_made, 1);
  app.WhiteboardOp69();
}

TEST_F(DCAppBridgeTest, CaptureWithoutViewOrCapturer) {
  CDCApp& app = MakeApp();
  EXPECT_EQ(app.StartCapturer(), 1u);
  ASSERT_EQ(app.StartWhiteboard(), 0u);
  EXPECT_EQ(app.WhiteboardOp75(1, 2), 1u);  // no capturer yet
}

// ---- Saving --------------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, SaveToFileGoesToTheFileSaverWithTheDocument) {
  CDCApp& app = StartApp();
  tagAnnoSaveRequest request;
  request.save_kind = 2;
  request.path = L"/tmp/out.pdf";
  parts_.view->save_result = 5;
  EXPECT_EQ(app.SaveToFile(&request), 5u);
  ASSERT_EQ(parts_.view->saves.size(), 1u);
  EXPECT_EQ(parts_.view->saves[0].save_kind, 2u);
  EXPECT_EQ(parts_.view->saves[0].path, L"/tmp/out.pdf");
  EXPECT_EQ(parts_.view->saves[0].document, parts_.doc);

  parts_.view->file_saver = false;
  EXPECT_EQ(app.SaveToFile(&request), 1u);
  EXPECT_EQ(app.SaveToFile(nullptr), 1u);
  EXPECT_EQ(parts_.view->saves.size(), 1u);
}

// ---- Viewports -----------------------------------------------------------------------------------

class ViewportRecord {
 public:
  ViewportRecord(std::string doc_id, std::string page_id, float left, float top, float right,
                 float bottom)
      : doc_id_(std::move(doc_id)), page_id_(std::move(page_id)) {
    record_.doc_id.length = doc_id_.size();
    record_.page_id.length = page_id_.size();
    record_.left = left;
    record_.top = top;
    record_.right = right;
    record_.bottom = bottom;
  }
  // The texts point into this object as it is now (copies of a record have texts of their own).
  tagAnnoViewport* Record() {
    record_.doc_id.bytes = doc_id_.data();
    record_.page_id.bytes = page_id_.data();
    return &record_;
  }

 private:
  std::string doc_id_, page_id_;
  tagAnnoViewport record_{};
};

TEST_F(DCAppBridgeTest, SetViewportShowsTheRectangleOfTheOpenDocumentsPage) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  ViewportRecord good("doc-1", "18446744073709551614", 10, 20, 110, 220);
  EXPECT_EQ(app.WhiteboardOp76(good.Record()), 0u);
  ASSERT_EQ(parts_.view->shown_rects.size(), 1u);
  EXPECT_EQ(parts_.view->shown_rects[0].page_id, 18446744073709551614ull);
  EXPECT_EQ(parts_.view->shown_rects[0].rect, (std::array<float, 4>{10, 20, 110, 220}));

  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    ViewportRecord record;
  };
  std::vector<Case> refused = {
      {"another document", {"doc-2", "18", 0, 0, 10, 10}},
      {"no document id", {"", "18", 0, 0, 10, 10}},
      {"no page id", {"doc-1", "", 0, 0, 10, 10}},
      {"all ones: no page", {"doc-1", "18446744073709551615", 0, 0, 10, 10}},
      {"beyond 64 bits", {"doc-1", "18446744073709551616", 0, 0, 10, 10}},
      {"far beyond 64 bits", {"doc-1", "99999999999999999999999", 0, 0, 10, 10}},
      {"not decimal", {"doc-1", "12a", 0, 0, 10, 10}},
      {"signed", {"doc-1", "-5", 0, 0, 10, 10}},
      {"width 0", {"doc-1", "18", 5, 0, 5, 10}},
      {"height 0", {"doc-1", "18", 0, 5, 10, 5}},
      {"negative width", {"doc-1", "18", 10, 0, 5, 10}},
      {"NaN left", {"doc-1", "18", kNaN, 0, 10, 10}},
      {"NaN bottom", {"doc-1", "18", 0, 0, 10, kNaN}},
      {"infinite right", {"doc-1", "18", 0, 0, kInf, 10}},
      {"infinite left", {"doc-1", "18", -kInf, 0, 10, 10}},
  };
  for (Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app.SetViewport(c.record.Record()), 1u);
  }
  EXPECT_EQ(parts_.view->shown_rects.size(), 1u);
  EXPECT_EQ(app.SetViewport(nullptr), 1u);
}

TEST_F(DCAppBridgeTest, SetViewportRefusesTextsThatClaimMoreThanTheyHold) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  ViewportRecord record("doc-1", "18", 0, 0, 10, 10);
  tagAnnoViewport* without_bytes = record.Record();
  without_bytes->page_id.bytes = nullptr;
  EXPECT_EQ(app.SetViewport(without_bytes), 1u);
  ViewportRecord huge("doc-1", "18", 0, 0, 10, 10);
  tagAnnoViewport* too_long = huge.Record();
  too_long->doc_id.length = kMaxHostRecordTextLength + 1;
  EXPECT_EQ(app.SetViewport(too_long), 1u);
  EXPECT_TRUE(parts_.view->shown_rects.empty());
}

TEST_F(DCAppBridgeTest, GetViewportGivesTheVisibleRectangleInPageCoordinates) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  tagAnnoViewport out{};
  EXPECT_EQ(app.WhiteboardOp77(&out), 1u);  // no active page
  ShowPage(18);
  parts_.view->geometry = {-100, -50, 800, 600, 2};
  EXPECT_EQ(app.WhiteboardOp77(&out), 0u);
  EXPECT_EQ(std::string(out.doc_id.bytes, out.doc_id.length), "doc-1");
  EXPECT_EQ(std::string(out.page_id.bytes, out.page_id.length), "18");
  EXPECT_EQ(out.left, 50.0f);
  EXPECT_EQ(out.top, 25.0f);
  EXPECT_EQ(out.right, 450.0f);
  EXPECT_EQ(out.bottom, 325.0f);
  EXPECT_EQ(app.GetViewport(nullptr), 1u);
}

// A view without a usable scale has no visible rectangle: dividing by it would give the host
// infinities or NaNs as coordinates.
TEST_F(DCAppBridgeTest, GetViewportWithoutAUsableScaleAnswersOne) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(scale);
    parts_.view->geometry = {-100, -50, 800, 600, scale};
    tagAnnoViewport out{};
    EXPECT_EQ(app.GetViewport(&out), 1u);
    EXPECT_EQ(out.doc_id.bytes, nullptr);
  }
}

TEST(HostPageIds, DecimalWithinSixtyFourBitsAndNotAllOnes) {
  struct Case {
    const char* text;
    bool taken;
    uint64_t value;
  };
  for (const Case& c : {Case{"0", true, 0}, Case{"42", true, 42}, Case{"007", true, 7},
                        Case{"18446744073709551614", true, 18446744073709551614ull},
                        Case{"18446744073709551615", false, 0}, Case{"18446744073709551616", false, 0},
                        Case{"184467440737095516150", false, 0}, Case{"", false, 0},
                        Case{" 1", false, 0}, Case{"1 ", false, 0}, Case{"+1", false, 0},
                        Case{"0x10", false, 0}}) {
    SCOPED_TRACE(c.text);
    uint64_t value = 99;
    EXPECT_EQ(ParseHostPageId(c.text, &value), c.taken);
    EXPECT_EQ(value, c.taken ? c.value : 99u);
  }
}

// ---- LeaveDoc's reports to the bundle ------------------------------------------------------------

// The calls made to the bundle's objects (not the proxy's getters), in order, as "part.op(args)".
std::vector<std::string> ObjectCalls(const FakeWBBridge& bridge) {
  std::vector<std::string> found;
  for (const wb_bridge_test::BridgeCall& call : bridge.calls) {
    if (call.part == kProxyPart) continue;
    std::string text = std::to_string(call.part) + "." + std::to_string(call.op) + "(";
    for (uint64_t arg : call.args) text += std::to_string(arg) + ",";
    found.push_back(text + ")");
  }
  return found;
}

TEST_F(DCAppBridgeTest, LeavingTellsTheMainObjectClosesThePanelAndHandsBackTheBundlesIds) {
  FakeWBBridge bridge;
  CDCApp& app = StartApp();
  Controller().SetBridgeProxy(bridge.Proxy());
  const uint32_t ids[] = {7, 9};
  ASSERT_EQ(app.SetBridgeData(2, reinterpret_cast<const uint8_t*>(ids), sizeof(ids)), 0u);
  bridge.calls.clear();

  EXPECT_EQ(app.LeaveDoc(), 0u);
  // Main object (5): operation 4 with 1, 2, 3; the object panel (6) closes; then operation 10.
  EXPECT_EQ(ObjectCalls(bridge),
            (std::vector<std::string>{"5.4(1,)", "5.4(2,)", "5.4(3,)", "6.11()", "5.10()"}));
  EXPECT_EQ(parts_.view->handed_back_ids, (std::vector<uint32_t>{7, 9}));
}

TEST_F(DCAppBridgeTest, LeavingWithoutBridgeOrIdsCallsNothing) {
  CDCApp& app = StartApp();
  EXPECT_EQ(app.LeaveDoc(), 0u);  // no proxy: nothing to call, nothing handed back
  EXPECT_TRUE(parts_.view->handed_back_ids.empty());

  FakeWBBridge bridge;
  bridge.SetAvailable(AnnoWBBridgePart::kMain, false);
  Controller().SetBridgeProxy(bridge.Proxy());
  EXPECT_EQ(app.LeaveDoc(), 0u);
  EXPECT_EQ(ObjectCalls(bridge), (std::vector<std::string>{"6.11()"}));
  EXPECT_TRUE(parts_.view->handed_back_ids.empty());
}

}  // namespace
}  // namespace dc_app_test
