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

using Event = RecordingObserver::Event;
using wb_bridge_test::FakeWBBridge;
using wb_bridge_test::kProxyPart;

// Session flag bit that OpenBridge reports to the bundle's option object: operation 0 carries 1
// when the bit is set and 0 when it is clear, whatever the relay bit says.
constexpr uint32_t kBridgeOptionFlag = 0x08;

// Picks the canvas-window events out of everything the observer recorded and keeps them in arrival
// order as (data, value) pairs. Events of other codes are dropped, so a test can compare the whole
// list without depending on what else the application reported.
std::vector<std::pair<uint64_t, uint64_t>> WindowEvents(const std::vector<Event>& events) {
  std::vector<std::pair<uint64_t, uint64_t>> found;
  for (const Event& event : events) {
    if (event.code == CDCApp::kHostEventCanvasWindow) found.push_back({event.data, event.value});
  }
  return found;
}

// Fixture for tests that need a bundle or the certainty of having none. The bundle is found
// through process-wide state, so that state is reset on both sides of a test. A test that never
// calls Bridge() and makes no FakeWBBridge of its own runs without a bundle.
class DCAppBridgeTest : public DCAppTest {
 protected:
  void SetUp() override {
    DCAppTest::SetUp();
    // Whatever an earlier test left in the loader must be gone before an application looks for the
    // bundle, or a test meant to run without one could find it.
    ResetWhiteboardBundleForTesting();
  }
  void TearDown() override {
    // The base teardown comes first, while the recording bundle is still installed and alive,
    // because a controller that goes away gives its proxy back to it.
    DCAppTest::TearDown();
    // The process-wide pointer is cleared before the fixture's members are destroyed, so it does
    // not outlive the object that bridge_ owns.
    SetWhiteboardBridgeForTesting(nullptr);
    ResetWhiteboardBundleForTesting();
  }
  uint32_t Open(CDCApp& app) { return app.OpenBridge(&window_); }
  // Document "doc-1" open, its page 9 waiting for its package "ref9", whose download is asked for
  // (not as the current step). The request id of the download.
  uint32_t StartDownloadOfPage9(CDCApp& app) {
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(OpenDocument(app));
    SetRemotePageOrder({9});
    SetRemotePackageTable({{9, "ref9"}});
    EXPECT_EQ(app.StartPackageDownload(9, "ref9", false), 0u);
    // at() throws if no attempt was recorded for page 9, which fails the test at the cause; back()
    // is the latest attempt, here the one just started.
    return app.DownloadTable().at(9).back().request_id;
  }
  CAnnoWBController& Controller() { return parts_.view->Controller(); }
  // Whether the controller's sync-message sink is registered for the code.
  bool ControllerFollows(int32_t code) {
    // A code nobody registered for has no list and counts as not followed. The sink must be in the
    // list exactly once, so a double registration also gives false.
    const auto list = GetSyncMsgObservers().ListOf(code);
    return list.has_value() &&
           std::count(list->begin(), list->end(), Controller().SyncMsgSink()) == 1;
  }
  // Counts exact matches of a journal line. Comparing with 1 therefore proves both that the step
  // happened and that it was not repeated.
  int Journalled(const std::string& entry) const {
    return static_cast<int>(std::count(parts_.journal.begin(), parts_.journal.end(), entry));
  }

  // The recording bundle, made on first use; it outlives the application (whose controller
  // gives its proxy back when it goes).
  FakeWBBridge& Bridge() {
    // Making the object is enough to put it in place as the bundle, as the tests with a local
    // FakeWBBridge show. Call this before the bridge is opened if the opening is meant to find it.
    if (bridge_ == nullptr) bridge_ = std::make_unique<FakeWBBridge>();
    return *bridge_;
  }

  WbAppTestContext context_;
  // A host window handle and a rectangle given by its edges: left 10, top 20, right 810, bottom
  // 620. That is 810 - 10 = 800 wide and 620 - 20 = 600 high, the size the main object is told
  // later.
  tagAnnoBridgeWindow window_{0xABCD, {10, 20, 810, 620}};
  // A member of the derived fixture is destroyed before the members of its base, so app_ must
  // already be released by the time the fixture itself is destroyed.
  std::unique_ptr<FakeWBBridge> bridge_;
};

// ---- OpenBridge ----------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, OpenBridgeWithoutBundleShowsTheWindowAndAnswersOne) {
  CDCApp& app = StartApp();
  EXPECT_EQ(app.View()->CanvasWindow(), nullptr);  // made with the layers
  // The answer 1 does not mean that nothing happened: the window is made, announced and shown, and
  // the view is linked to the controller, all without a proxy.
  EXPECT_EQ(Open(app), 1u);
  ASSERT_NE(parts_.Window(), nullptr);
  const uint64_t number = FakeWindow::kWindowNumber;
  // Two events carry the same window number, first with data 0 and then with data 1. The
  // comparison fixes their order and rules out a third.
  EXPECT_EQ(WindowEvents(observer_.events),
            (std::vector<std::pair<uint64_t, uint64_t>>{{0, number}, {1, number}}));
  EXPECT_EQ(Journalled("window.SetVisible 1"), 1);
  EXPECT_EQ(Controller().BridgeProxy(), nullptr);
  EXPECT_EQ(Controller().Observer(), parts_.view);
  EXPECT_TRUE(parts_.view->CanvasSetUp());
}

TEST_F(DCAppBridgeTest, ALaterOpenMovesTheCanvasWindowIntoTheHostWindow) {
  CDCApp& app = StartApp();
  Open(app);
  ASSERT_NE(parts_.Window(), nullptr);
  EXPECT_TRUE(parts_.Window()->frames.empty());  // the first open found no window to move
  tagAnnoBridgeWindow other{0x1234, {1, 2, 301, 402}};
  // The second opening finds a canvas window and answers 0. It makes one move, passing the new
  // rectangle's edges through unchanged (right 301, bottom 402) and the new handle as the parent.
  EXPECT_EQ(app.OpenBridge(&other), 0u);
  ASSERT_EQ(parts_.Window()->frames.size(), 1u);
  EXPECT_EQ(parts_.Window()->frames[0].rect.right, 301);
  EXPECT_EQ(parts_.Window()->frames[0].rect.bottom, 402);
  EXPECT_EQ(parts_.Window()->frames[0].parent, reinterpret_cast<void*>(uintptr_t{0x1234}));
}

TEST_F(DCAppBridgeTest, OpenBridgeRegistersTheFaceSetsUpTheMainObjectAndSendsTheDefaultFormats) {
  // The recording bundle has to exist before Open, which is where it is loaded and its proxy
  // handed to the controller.
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  Open(app);  // 1 while the application leaves the view's canvas event unanswered
  EXPECT_EQ(Controller().BridgeProxy(), bridge.Proxy());
  EXPECT_EQ(bridge.loads, 1);

  std::vector<wb_bridge_test::BridgeCall> proxy_calls = bridge.CallsTo(kProxyPart);
  ASSERT_FALSE(proxy_calls.empty());
  // Registration has to be the first call on the proxy. Its single argument is the controller's
  // handle interface, through which the bundle can call back.
  EXPECT_EQ(proxy_calls[0].op, kBridgeProxyRegister);
  EXPECT_EQ(proxy_calls[0].args, std::vector<uint64_t>{AnnoWBBridgeWord(Controller().HandleApi())});

  std::vector<wb_bridge_test::BridgeCall> main_calls = bridge.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main_calls.size(), 1u);
  EXPECT_EQ(main_calls[0].op, 2u);
  ASSERT_EQ(main_calls[0].args.size(), 2u);
  ASSERT_NE(parts_.Window(), nullptr);
  // Only the second argument is compared: it is the canvas view of the window made by this same
  // opening, so the window has to exist before the main object is set up.
  EXPECT_EQ(main_calls[0].args[1], AnnoWBBridgeWord(parts_.Window()->CanvasView()));
  ASSERT_EQ(main_calls[0].rects.size(), 1u);
  // The canvas window's content rectangle as left, top, width, height.
  EXPECT_EQ(main_calls[0].rects[0].second, (std::array<float, 4>{0, 0, 800, 600}));

  // The formats went to the view's controller-observer face; sent again, a recorder in its place
  // reads them.
  EXPECT_EQ(Controller().Observer(), parts_.view);
  Controller().SetObserver(&controller_observer_);
  EXPECT_EQ(app.SendDefaultToolFormats(), 0u);
  const std::vector<RecordingControllerObserver::ToolFormat>& formats =
      controller_observer_.tool_formats;
  // 59 formats in a fixed order: tool type 1 at index 0, type 2 at index 1, the 55 listed shape
  // and line types at 2 to 56, type 40 at 57 and type 5 at 58. Adding a listed type shifts the
  // last two, so the indexes below change with it.
  ASSERT_EQ(formats.size(), 59u);
  EXPECT_EQ(controller_observer_.codes, std::vector<uint32_t>(59, kAnnoWBControllerEventToolFormat));
  for (const RecordingControllerObserver::ToolFormat& format : formats) {
    EXPECT_EQ(format.change.group, 0u) << format.tool_type;  // the whole format counts
  }

  const tagAnnoToolFormat& pen = formats[0].change.format;
  EXPECT_EQ(formats[0].tool_type, 1u);
  EXPECT_EQ(pen.line.kind, 1);
  EXPECT_EQ(pen.line.color_line.width, 2u);
  EXPECT_EQ(pen.line.color_line.color, 0x302A25u);
  EXPECT_EQ(pen.line.color_line.alpha, 1.0f);
  EXPECT_EQ(pen.fill.kind, 0);

  const tagAnnoToolFormat& highlighter = formats[1].change.format;
  EXPECT_EQ(formats[1].tool_type, 2u);
  EXPECT_EQ(highlighter.line.color_line.width, 8u);
  EXPECT_EQ(highlighter.line.color_line.color, 0x302A25u);
  EXPECT_EQ(highlighter.line.color_line.alpha, 0.38f);

  // Shape types come before line types, the order in which the formats are sent. The list is built
  // in a copy, so the controller's own list is not extended.
  std::vector<uint32_t> listed = Controller().ShapeToolTypes();
  listed.insert(listed.end(), Controller().LineToolTypes().begin(),
                Controller().LineToolTypes().end());
  ASSERT_EQ(listed.size(), 55u);
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i]);
    // The first two formats are those checked above, so listed type i is at 2 + i; the last one, i
    // = 54, is at 56, just before type 40.
    const RecordingControllerObserver::ToolFormat& shape = formats[2 + i];
    EXPECT_EQ(shape.tool_type, listed[i]);
    EXPECT_EQ(shape.change.format.line.color_line.width, 2u);
    EXPECT_EQ(shape.change.format.line.color_line.alpha, 1.0f);
    EXPECT_EQ(shape.change.format.font.descriptor.size, 24u);
  }

  const RecordingControllerObserver::ToolFormat& note = formats[57];
  EXPECT_EQ(note.tool_type, 40u);
  EXPECT_EQ(note.change.format.line.color_line.width, 1u);
  EXPECT_EQ(note.change.format.line.color_line.color, 0xFFFFFFu);
  EXPECT_EQ(note.change.format.line.color_line.alpha, 1.0f);
  EXPECT_EQ(note.change.format.fill.kind, 1);
  EXPECT_EQ(note.change.format.fill.color_fill.color, 0x99EBFFu);
  EXPECT_EQ(note.change.format.fill.color_fill.alpha, 0.4f);
  EXPECT_EQ(note.change.format.font.descriptor.size, 24u);

  const RecordingControllerObserver::ToolFormat& text = formats[58];
  EXPECT_EQ(text.tool_type, 5u);
  EXPECT_EQ(text.change.format.fill.kind, 0);
  EXPECT_EQ(text.change.format.font.kind, 1);
  EXPECT_EQ(text.change.format.font.descriptor.size, 16u);
  EXPECT_EQ(text.change.format.font.descriptor.field12, 0x302A25u);
  EXPECT_EQ(text.change.format.font.descriptor.field16, 1.0f);
  // The face name is stored as raw character units. Building the string from a pointer alone reads
  // up to the terminating zero, so the comparison also needs the name to be terminated.
  const std::u16string face(
      reinterpret_cast<const char16_t*>(text.change.format.font.descriptor.face_name));
  EXPECT_EQ(face, u"Verdana");

  // The controller follows sync messages 3 and 5 only.
  EXPECT_TRUE(ControllerFollows(3));
  EXPECT_FALSE(ControllerFollows(4));
  EXPECT_TRUE(ControllerFollows(5));

  const uint64_t number = FakeWindow::kWindowNumber;
  EXPECT_EQ(WindowEvents(observer_.events),
            (std::vector<std::pair<uint64_t, uint64_t>>{{0, number}, {1, number}}));
  EXPECT_EQ(Journalled("window.SetVisible 1"), 1);
}

// Without a controller observer the formats have no receiver and the call answers 1. An
// application that was not started gives the same answer.
TEST_F(DCAppBridgeTest, TheDefaultFormatsNeedTheControllersObserver) {
  CDCApp& app = StartApp();
  EXPECT_EQ(Controller().Observer(), nullptr);  // linked when the bridge opens
  EXPECT_EQ(app.SendDefaultToolFormats(), 1u);
  CDCApp unstarted(WhiteboardSettings(kAppId + 1), port::rt::current_thread_id(), parts_);
  EXPECT_EQ(unstarted.SendDefaultToolFormats(), 1u);
}

TEST_F(DCAppBridgeTest, OpenBridgeAgainAfterSetUpAnswersZeroAndSendsNoFormats) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  Open(app);  // 1 while the application leaves the view's canvas event unanswered
  ASSERT_EQ(Controller().BridgeProxy(), bridge.Proxy());
  // The count taken after the first opening is the reference: if it is unchanged after the second,
  // nothing in the bundle was called again, neither proxy, main object nor options.
  const size_t calls = bridge.calls.size();
  observer_.events.clear();
  // A recorder in the view's place: a second open would link the view again and send to it.
  Controller().SetObserver(&controller_observer_);
  // With the canvas window and the proxy both in place there is nothing left to set up, so this
  // answers 0 where the first opening answered 1.
  EXPECT_EQ(Open(app), 0u);
  EXPECT_EQ(Controller().Observer(), &controller_observer_);
  EXPECT_TRUE(controller_observer_.codes.empty());
  EXPECT_EQ(bridge.calls.size(), calls);
  EXPECT_TRUE(WindowEvents(observer_.events).empty());
  EXPECT_EQ(bridge.loads, 1);
}

TEST_F(DCAppBridgeTest, TheOptionObjectGetsTheSessionBridgeFlag) {
  // The third value adds the relay bit to show that it does not disturb the result: masking with
  // 0x08 gives 1, 0 and 1 for the three rounds.
  for (uint32_t flags : {kBridgeOptionFlag, 0u, CDCApp::kRelayModeFlag | kBridgeOptionFlag}) {
    SCOPED_TRACE(flags);
    FakeWBBridge bridge;
    CDCApp& app = StartApp(flags);
    Open(app);
    std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
    ASSERT_EQ(option.size(), 1u);
    EXPECT_EQ(option[0].op, 0u);
    EXPECT_EQ(option[0].args, std::vector<uint64_t>{(flags & kBridgeOptionFlag) != 0 ? 1u : 0u});
    // The application must go before the local bridge at the end of the round, because its
    // controller still holds that bridge's proxy. Pumping then runs what the release left queued.
    app_.reset();
    pump();
  }
}

// Three ways in which a bundle is present but cannot be connected. They have to end alike: the
// window is shown, the answer is 1, and neither main object nor toolbar is called.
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
    // The limits are set before the application starts, since the opening asks the bundle what it
    // offers.
    c.set_up(bridge);
    CDCApp& app = StartApp();
    // parts_ is shared by all rounds, so the journal is emptied to make the count of 1 below
    // belong to this case alone.
    parts_.journal.clear();
    EXPECT_EQ(Open(app), 1u);
    EXPECT_TRUE(bridge.CallsTo(AnnoWBBridgePart::kMain).empty());
    EXPECT_TRUE(bridge.CallsTo(AnnoWBBridgePart::kToolbar).empty());
    EXPECT_EQ(Journalled("window.SetVisible 1"), 1);
    // Nothing of what follows a connection: the controller follows no sync messages.
    EXPECT_FALSE(ControllerFollows(3));
    EXPECT_FALSE(ControllerFollows(5));
    app_.reset();
    pump();
  }
}

TEST_F(DCAppBridgeTest, OpenBridgeWhileADocumentLoadsTellsTheController) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  ASSERT_EQ(app.LoadDoc(), 0u);  // no bundle yet: only marked
  EXPECT_TRUE(parts_.view->IsDocLoading());
  Open(app);  // 1 while the application leaves the view's canvas event unanswered
  std::vector<wb_bridge_test::BridgeCall> main_calls = bridge.CallsTo(AnnoWBBridgePart::kMain);
  // The first call is the set-up every connected opening makes; the second is the catch-up for a
  // load that began before there was a bundle to tell. Without a pending load there is one call,
  // as in the test of the first opening.
  ASSERT_EQ(main_calls.size(), 2u);
  EXPECT_EQ(main_calls[1].op, kBridgeMainDocLoading);
  EXPECT_EQ(main_calls[1].args, (std::vector<uint64_t>{1, 0}));
}

// The counterpart of the test above: the loading state is read when the bridge opens, not queued
// as messages, so a load that began and ended earlier leaves no trace.
TEST_F(DCAppBridgeTest, ABridgeOpenedAfterTheLoadingEndedHearsNothingOfIt) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  ASSERT_EQ(app.LoadDoc(), 0u);
  parts_.view->EndDocLoading(0);  // no bundle yet: only the mark goes
  Open(app);
  for (const wb_bridge_test::BridgeCall& call : bridge.CallsTo(AnnoWBBridgePart::kMain)) {
    EXPECT_NE(call.op, kBridgeMainDocLoading);
  }
}

TEST_F(DCAppBridgeTest, OpenBridgeWithoutViewOrObserver) {
  CDCApp& app = MakeApp();
  EXPECT_EQ(Open(app), 0u);  // no view yet
  // A null window is refused with 1 even before there is a view, while a proper window at that
  // stage answers 0. The argument is therefore checked before the view.
  EXPECT_EQ(app.OpenBridge(nullptr), 1u);
  ASSERT_EQ(app.StartWhiteboard(), 0u);
  app.RemoveObserver();
  // With the host's observer removed the opening stops before it does anything: no canvas is set
  // up and no window is made.
  EXPECT_EQ(Open(app), 1u);
  EXPECT_FALSE(parts_.view->CanvasSetUp());
  EXPECT_EQ(parts_.view->CanvasWindow(), nullptr);
}

// ---- The bundle's data and flags -----------------------------------------------------------------

TEST_F(DCAppBridgeTest, SetBridgeDataByType) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  Controller().SetBridgeProxy(bridge.Proxy());
  const uint8_t seven[7] = {1, 0, 0, 0, 9, 9, 9};
  // Type 2 is a list of 32-bit ids and takes whole ones only: of 7 bytes the first four, 1 0 0 0,
  // make the little-endian id 1, and the remaining three are ignored.
  EXPECT_EQ(app.SetBridgeData(2, seven, 7), 0u);
  EXPECT_EQ(Controller().RecentTools(), std::vector<uint32_t>{1});
  EXPECT_EQ(app.SetBridgeData(2, seven, 0), 1u);
  EXPECT_EQ(app.SetBridgeData(2, nullptr, 4), 1u);
  // The two refused calls, one with size 0 and one with null data, must leave the earlier list as
  // it was.
  EXPECT_EQ(Controller().RecentTools(), std::vector<uint32_t>{1});

  const uint8_t one = 1, zero = 0;
  // Type 1 is a single byte whose meaning is inverted: 1 turns the bridge flag off and 0 turns it
  // on. The size must be exactly 1, so the two-byte call below is refused and adds no option call.
  EXPECT_EQ(app.SetBridgeData(1, &one, 1), 0u);
  EXPECT_FALSE(CDCApp::BridgeFlag());
  EXPECT_EQ(app.SetBridgeData(1, &zero, 1), 0u);
  EXPECT_TRUE(CDCApp::BridgeFlag());
  EXPECT_EQ(app.SetBridgeData(1, &one, 2), 1u);
  std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
  ASSERT_EQ(option.size(), 2u);
  EXPECT_EQ(option[0].op, 2u);
  // The option object is given the flag after the inversion, so the bytes 1 and 0 arrive as 0 and
  // 1.
  EXPECT_EQ(option[0].args, std::vector<uint64_t>{0});
  EXPECT_EQ(option[1].args, std::vector<uint64_t>{1});

  EXPECT_EQ(app.SetBridgeData(4, seven, 3), 0u);
  ASSERT_NE(Controller().BridgeData(4), nullptr);
  // Type 4 is kept as raw bytes, cut to the size given (3 of the 7), and filed under its own type,
  // so types 3, 5 and 6 stay empty.
  EXPECT_EQ(*Controller().BridgeData(4), (std::vector<uint8_t>{1, 0, 0}));
  for (uint32_t type : {3u, 5u, 6u}) EXPECT_EQ(Controller().BridgeData(type), nullptr) << type;

  const size_t calls = bridge.calls.size();
  // An unknown type is accepted with 0 but has no effect: no call to the bundle and nothing
  // stored.
  EXPECT_EQ(app.SetBridgeData(9, seven, 7), 0u);
  EXPECT_EQ(bridge.calls.size(), calls);
  EXPECT_EQ(Controller().BridgeData(9), nullptr);
}

TEST_F(DCAppBridgeTest, SetBridgeDataWithoutView) {
  CDCApp& app = MakeApp();
  const uint8_t data[4] = {1, 0, 0, 0};
  EXPECT_EQ(app.SetBridgeData(2, data, 4), 1u);
  const uint8_t one = 1;
  // The answer 1 reports the missing view, yet the flag has already changed. A caller cannot take
  // a failure to mean that nothing happened.
  EXPECT_EQ(app.SetBridgeData(1, &one, 1), 1u);
  EXPECT_FALSE(CDCApp::BridgeFlag());  // the process-wide flag is taken before the view is needed
  const uint8_t zero = 0;
  // Turns the process-wide flag on again, so that the off state does not leak into tests that run
  // later.
  app.SetBridgeData(1, &zero, 1);
  EXPECT_EQ(app.SetBridgeData(9, data, 4), 0u);
}

TEST_F(DCAppBridgeTest, TheControllerFlagsGoToTheOptionObject) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  // A started application without a proxy answers 0, whereas the unstarted one at the end of this
  // test answers 1: a missing bundle is not an error, a missing view is.
  EXPECT_EQ(app.WhiteboardOp72(true), 0u);  // no proxy yet: nothing to tell
  EXPECT_TRUE(bridge.calls.empty());
  Controller().SetBridgeProxy(bridge.Proxy());
  EXPECT_EQ(app.WhiteboardOp72(true), 0u);
  EXPECT_EQ(app.WhiteboardOp73(false), 0u);
  std::vector<wb_bridge_test::BridgeCall> option = bridge.CallsTo(AnnoWBBridgePart::kOption);
  ASSERT_EQ(option.size(), 2u);
  // The two calls differ in the option operation they reach: WhiteboardOp72 goes to 0 and
  // WhiteboardOp73 to 1, each with its argument as a word, true as 1 and false as 0.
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
  // This has to come before the answer: handling the answer also looks for pages still missing,
  // and page 9 would otherwise be asked for again.
  MarkPagesLoaded({9});  // the package brings the page
  EXPECT_EQ(app.WhiteboardOp66(&answer), 0u);
  // The answered request is dropped by the clock, so it can no longer run out.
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
    // Leaving empties the download table, so each round starts with no attempts for page 9. The
    // counts of 2 below are then the attempt started here plus the one that follows the answer.
    app.LeaveDoc();
    observer_.downloads.clear();
    tagAnnoPagePackageAnswer answer{StartDownloadOfPage9(app), c.status, c.data, c.size};
    // Even a failed or empty package answers 0: the result says that the request was known and
    // handled, not that the page arrived.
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
  // While receiving is paused the answer is accepted with 0 but not acted on: the request stays
  // with the clock and no second attempt is recorded.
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
  CAnnoCapturer* capturer = parts_.view->Capturer();
  ASSERT_NE(capturer, nullptr);
  // Outside relay mode the platform's own capturer class is made; the relay test below checks that
  // the same call there gives another one.
  EXPECT_NE(dynamic_cast<CAnnoCapturerMac*>(capturer), nullptr);
  EXPECT_TRUE(capturer->IsRunning());
  EXPECT_EQ(capturer->Pool().BufferSize(), 0x21C0000u);
  // Starting again while the capturer runs succeeds and keeps the same object, so pointers taken
  // earlier stay valid until the capture is stopped.
  EXPECT_EQ(app.StartCapturer(), 0u);
  EXPECT_EQ(parts_.view->Capturer(), capturer);

  EXPECT_EQ(app.WhiteboardOp75(3, 4), 0u);

  // Stopping the capture stops and drops the capturer.
  EXPECT_EQ(app.WhiteboardOp69(), 0u);
  EXPECT_EQ(parts_.view->Capturer(), nullptr);
}

TEST_F(DCAppBridgeTest, TheRelayCapturerHasTheBufferLimitAndNoTimer) {
  CDCApp& app = StartApp(CDCApp::kRelayModeFlag);
  EXPECT_EQ(app.StartCapturer(), 0u);
  CAnnoCapturer* capturer = parts_.view->Capturer();
  ASSERT_NE(capturer, nullptr);
  EXPECT_EQ(dynamic_cast<CAnnoCapturerMac*>(capturer), nullptr);
  EXPECT_TRUE(capturer->IsRunning());
  EXPECT_EQ(capturer->Pool().BufferSize(), 0x21C0000u);
  EXPECT_EQ(app.WhiteboardOp75(1, 2), 0u);  // relay mode: nothing asked of the capturer
  // Stops the running capture within the test, which leaves no running capturer for the teardown.
  app.WhiteboardOp69();
}

// The capture thread that cannot start is a failed start, not the end of the process; a later
// start tries again with the same capturer.
TEST_F(DCAppBridgeTest, ACaptureThreadThatCannotStartAnswersOne) {
  CDCApp& app = StartApp();
  // Makes just the next thread start fail, so the second StartCapturer below goes through
  // normally.
  tkb::thread_t::fail_next_start();
  EXPECT_EQ(app.StartCapturer(), 1u);
  CAnnoCapturer* capturer = parts_.view->Capturer();
  // The capturer made for the failed start is kept, not running, and the retry reuses it. Having a
  // capturer is therefore no proof that capture runs; IsRunning has to be asked.
  ASSERT_NE(capturer, nullptr);
  EXPECT_FALSE(capturer->IsRunning());
  EXPECT_EQ(app.StartCapturer(), 0u);
  EXPECT_EQ(parts_.view->Capturer(), capturer);
  EXPECT_TRUE(capturer->IsRunning());
  app.WhiteboardOp69();
}

TEST_F(DCAppBridgeTest, CaptureWithoutViewOrCapturer) {
  CDCApp& app = MakeApp();
  EXPECT_EQ(app.StartCapturer(), 1u);
  ASSERT_EQ(app.StartWhiteboard(), 0u);
  // Starting the whiteboard makes the view but no capturer, so the call still answers 1 until
  // StartCapturer has been called.
  EXPECT_EQ(app.WhiteboardOp75(1, 2), 1u);  // no capturer yet
}

// ---- Saving --------------------------------------------------------------------------------------

TEST_F(DCAppBridgeTest, SaveToFileGoesToTheFileSaverWithTheDocument) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  ShowPage(19);
  ASSERT_TRUE(parts_.view->HasFileSaver());
  EXPECT_EQ(parts_.view->FileSaver()->Observer(), parts_.view);
  tagAnnoSaveRequest request;
  request.save_kind = 3;  // the PNG bytes of each page
  // The saver writes the number of pages back into the request, so a count of 2 shows that the
  // request reached it together with the document. In the refused calls below the count stays 0.
  app.SaveToFile(&request);
  // The saver numbered the document's two pages.
  EXPECT_EQ(request.page_count, 2u);

  tagAnnoSaveRequest unknown;
  unknown.save_kind = 9;
  EXPECT_EQ(app.SaveToFile(&unknown), 1u);
  EXPECT_EQ(unknown.page_count, 0u);

  parts_.view->DestroyFileSaver();
  EXPECT_FALSE(parts_.view->HasFileSaver());
  tagAnnoSaveRequest without_saver;
  without_saver.save_kind = 3;
  EXPECT_EQ(app.SaveToFile(&without_saver), 1u);
  EXPECT_EQ(without_saver.page_count, 0u);
  EXPECT_EQ(app.SaveToFile(nullptr), 1u);
}

// ---- Viewports -----------------------------------------------------------------------------------

class ViewportRecord {
 public:
  // Keeps its own copies of both texts and sets the lengths once. The pointers wait until
  // Record(), because the object may still be copied or moved into a vector.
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
    // A short std::string may hold its characters inside the object itself, so an address taken
    // before a copy or move could point into the old object. The returned record is usable as long
    // as this one lives and stays where it is.
    record_.doc_id.bytes = doc_id_.data();
    record_.page_id.bytes = page_id_.data();
    return &record_;
  }

 private:
  std::string doc_id_, page_id_;
  tagAnnoViewport record_{};
};

// The view's frame 800 × 600 points.
DCViewState Frame800x600() { return DCViewState(0, 0, 800, 600); }

class DCAppViewportTest : public DCAppBridgeTest {
 protected:
  // Started with "doc-1" open, page 18 shown in an 800 × 600 frame.
  CDCApp& StartShowingPage18() {
    CDCApp& app = StartApp();
    EXPECT_TRUE(OpenDocument(app));
    ShowPage(18);
    // The frame is set after the page is shown and before a viewport is tried, because scale and
    // centring are worked out from the frame's size.
    parts_.view->SetViewState(Frame800x600());
    return app;
  }
};

TEST_F(DCAppViewportTest, SetViewportShowsTheRectangleOfTheOpenDocumentsPage) {
  CDCApp& app = StartShowingPage18();
  // 100 × 200 into 800 × 600: scale min(8, 3) = 3; offset ((800 - 300) / 2 - 30, (600 - 600) / 2
  // - 60) = (220, -60).
  ViewportRecord good("doc-1", "18", 10, 20, 110, 220);
  EXPECT_EQ(app.WhiteboardOp76(good.Record()), 0u);
  // Page 18 is the page shown, so the new state has to appear in two places: in the document's
  // state for that page and in the view itself.
  const DCPageViewState stored = parts_.doc->GetPageViewState(18);
  EXPECT_EQ(stored.scale, 3.0f);
  EXPECT_EQ(stored.offset_x, 220.0f);
  EXPECT_EQ(stored.offset_y, -60.0f);
  EXPECT_EQ(parts_.view->ViewState().scale, 3.0f);
  EXPECT_EQ(parts_.view->ViewState().offset.x, 220.0f);
  EXPECT_EQ(parts_.view->ViewState().offset.y, -60.0f);

  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    ViewportRecord record;
  };
  // Each row spoils one thing and keeps the rest acceptable. The numeric ids sit on the border:
  // 18446744073709551615 is 2^64 - 1, reserved for no page, and the next number no longer fits in
  // 64 bits. Sizes must be above zero and coordinates finite.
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
  // Nothing refused reached the view.
  EXPECT_EQ(parts_.doc->GetPageViewState(18).scale, 3.0f);
  EXPECT_EQ(parts_.view->ViewState().offset.x, 220.0f);
  EXPECT_EQ(app.SetViewport(nullptr), 1u);
}

// The page id is the host's decimal text of 64 bits: one just below all ones is a page too (one
// the document does not hold: its view state is kept for when it arrives).
TEST_F(DCAppViewportTest, SetViewportOfAPageNotYetHeldKeepsItsViewState) {
  CDCApp& app = StartShowingPage18();
  ViewportRecord far("doc-1", "18446744073709551614", 0, 0, 400, 300);
  app.SetViewport(far.Record());
  // 400 × 300 into 800 × 600 gives scale min(2, 2) = 2, filed under the page's id although the
  // document does not hold that page.
  EXPECT_EQ(parts_.doc->GetPageViewState(18446744073709551614ull).scale, 2.0f);
  EXPECT_EQ(parts_.view->ViewState().scale, 1.0f);  // the page shown is another
}

TEST_F(DCAppViewportTest, SetViewportRefusesTextsThatClaimMoreThanTheyHold) {
  CDCApp& app = StartShowingPage18();
  ViewportRecord record("doc-1", "18", 0, 0, 10, 10);
  tagAnnoViewport* without_bytes = record.Record();
  // The length still says 2, so a null pointer must be refused on its own account and not treated
  // as an empty text.
  without_bytes->page_id.bytes = nullptr;
  EXPECT_EQ(app.SetViewport(without_bytes), 1u);
  ViewportRecord huge("doc-1", "18", 0, 0, 10, 10);
  tagAnnoViewport* too_long = huge.Record();
  // One above the limit. The length has to be judged before the text is read: only five characters
  // stand behind this pointer.
  too_long->doc_id.length = kMaxHostRecordTextLength + 1;
  EXPECT_EQ(app.SetViewport(too_long), 1u);
  EXPECT_EQ(parts_.view->ViewState().scale, 1.0f);
  EXPECT_EQ(parts_.doc->GetPageViewState(18).offset_x, 0.0f);
}

// The view's state at offset (-100, -50), scale 2, frame 800 × 600.
DCViewState SeenAt(float scale) {
  // The frame stays 800 × 600 while the scale is the caller's, which lets the tests below put in
  // values that cannot be divided by.
  DCViewState state = Frame800x600();
  state.offset.x = -100;
  state.offset.y = -50;
  state.scale = scale;
  return state;
}

TEST_F(DCAppBridgeTest, GetViewportGivesTheVisibleRectangleInPageCoordinates) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  tagAnnoViewport out{};
  // An open document is not enough: until a page is active there is no page id to report.
  EXPECT_EQ(app.WhiteboardOp77(&out), 1u);  // no active page
  ShowPage(18);
  parts_.view->SetViewState(SeenAt(2));
  EXPECT_EQ(app.WhiteboardOp77(&out), 0u);
  // The texts come as pointer and length, so the strings are built with the length and do not
  // count on a terminating zero.
  EXPECT_EQ(std::string(out.doc_id.bytes, out.doc_id.length), "doc-1");
  EXPECT_EQ(std::string(out.page_id.bytes, out.page_id.length), "18");
  // Each edge is (frame edge - offset) / scale: left (0 + 100) / 2 = 50, top (0 + 50) / 2 = 25,
  // right (800 + 100) / 2 = 450, bottom (600 + 50) / 2 = 325.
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
    parts_.view->SetViewState(SeenAt(scale));
    tagAnnoViewport out{};
    EXPECT_EQ(app.GetViewport(&out), 1u);
    // The record was zeroed, so a null pointer here shows that the refusal comes before any field
    // is filled in.
    EXPECT_EQ(out.doc_id.bytes, nullptr);
  }
}

TEST(HostPageIds, DecimalWithinSixtyFourBitsAndNotAllOnes) {
  struct Case {
    const char* text;
    bool taken;
    uint64_t value;
  };
  // Leading zeros are taken, but signs, spaces and prefixes are not. The long values guard against
  // wrapping: in unchecked 64-bit arithmetic 18446744073709551616 would become 0, an allowed id,
  // and 184467440737095516150, ten times all ones, would become 18446744073709551606.
  for (const Case& c : {Case{"0", true, 0}, Case{"42", true, 42}, Case{"007", true, 7},
                        Case{"18446744073709551614", true, 18446744073709551614ull},
                        Case{"18446744073709551615", false, 0}, Case{"18446744073709551616", false, 0},
                        Case{"184467440737095516150", false, 0}, Case{"", false, 0},
                        Case{" 1", false, 0}, Case{"1 ", false, 0}, Case{"+1", false, 0},
                        Case{"0x10", false, 0}}) {
    SCOPED_TRACE(c.text);
    // 99 is a marker: a refused text must leave the output untouched, not set it to 0, which is
    // itself a valid page id.
    uint64_t value = 99;
    EXPECT_EQ(ParseHostPageId(c.text, &value), c.taken);
    EXPECT_EQ(value, c.taken ? c.value : 99u);
  }
}

// ---- LeaveDoc's reports to the bundle ------------------------------------------------------------

// The calls made to the bundle's main object and object panel, in order, as "part.op(args)".
std::vector<std::string> ObjectCalls(const FakeWBBridge& bridge) {
  std::vector<std::string> found;
  for (const wb_bridge_test::BridgeCall& call : bridge.calls) {
    // Proxy, option and other parts are left out, so the expected lists state the order between
    // the main object and the object panel and nothing else.
    if (call.part != static_cast<uint32_t>(AnnoWBBridgePart::kMain) &&
        call.part != static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel)) {
      continue;
    }
    std::string text = std::to_string(call.part) + "." + std::to_string(call.op) + "(";
    // Every argument is followed by a comma, the last one too: part 5, operation 4 with argument 1
    // reads "5.4(1,)", and a call without arguments ends in "()".
    for (uint64_t arg : call.args) text += std::to_string(arg) + ",";
    found.push_back(text + ")");
  }
  return found;
}

TEST_F(DCAppBridgeTest, LeavingTellsTheMainObjectClosesThePanelAndHandsBackTheBundlesIds) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  // The proxy is set directly instead of opening the bridge, which keeps the set-up calls and
  // default formats out of the recordings.
  Controller().SetBridgeProxy(bridge.Proxy());
  const uint32_t ids[] = {7, 9};
  ASSERT_EQ(app.SetBridgeData(2, reinterpret_cast<const uint8_t*>(ids), sizeof(ids)), 0u);
  Controller().SetObserver(&controller_observer_);
  // Giving the ids may itself call the bundle; clearing here leaves only what LeaveDoc does.
  bridge.calls.clear();

  EXPECT_EQ(app.LeaveDoc(), 0u);
  // Main object (5): operation 4 with 1, 2, 3; the object panel (6) closes; then operation 10.
  EXPECT_EQ(ObjectCalls(bridge),
            (std::vector<std::string>{"5.4(1,)", "5.4(2,)", "5.4(3,)", "6.11()", "5.10()"}));
  // Controller event 28 with the list's byte length and the list.
  EXPECT_EQ(controller_observer_.codes, std::vector<uint32_t>{CDCApp::kControllerEventBridgeIds});
  // Two ids of four bytes each: the length handed back is 8 bytes, not the count 2.
  EXPECT_EQ(controller_observer_.byte_lengths, std::vector<uint64_t>{8});
  EXPECT_EQ(controller_observer_.handed_back_ids, (std::vector<uint32_t>{7, 9}));
}

TEST_F(DCAppBridgeTest, LeavingWithoutBridgeOrIdsCallsNothing) {
  CDCApp& app = StartApp();
  Controller().SetObserver(&controller_observer_);
  EXPECT_EQ(app.LeaveDoc(), 0u);  // no proxy: nothing to call, nothing handed back
  EXPECT_TRUE(controller_observer_.codes.empty());

  FakeWBBridge& bridge = Bridge();
  bridge.SetAvailable(AnnoWBBridgePart::kMain, false);
  Controller().SetBridgeProxy(bridge.Proxy());
  EXPECT_EQ(app.LeaveDoc(), 0u);
  // The panel is closed even when the bundle has no main object; just the calls to part 5 drop
  // out. No ids were given, so no controller event follows either.
  EXPECT_EQ(ObjectCalls(bridge), (std::vector<std::string>{"6.11()"}));
  EXPECT_TRUE(controller_observer_.codes.empty());
}

// Ids the bundle gave go back only to a controller observer: without one they stay unsent.
TEST_F(DCAppBridgeTest, IdsToHandBackWithoutControllerObserverGoNowhere) {
  FakeWBBridge& bridge = Bridge();
  CDCApp& app = StartApp();
  Controller().SetBridgeProxy(bridge.Proxy());
  const uint32_t ids[] = {7};
  ASSERT_EQ(app.SetBridgeData(2, reinterpret_cast<const uint8_t*>(ids), sizeof(ids)), 0u);
  // The bridge was not opened, so nothing linked the view to the controller as its observer; this
  // is the condition the test depends on.
  ASSERT_EQ(Controller().Observer(), nullptr);
  EXPECT_EQ(app.LeaveDoc(), 0u);
  // Operation 10 is still the last call, so the missing receiver does not cut the leaving short.
  EXPECT_EQ(ObjectCalls(bridge).back(), "5.10()");
}

}  // namespace
}  // namespace dc_app_test
