// The controller's hold on the bundle's proxy (loading, registering, releasing) and its plain
// calls to the main and option objects, through the recording bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anno_bundle_loader.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "whiteboard/controller/anno_wb_controller.h"

namespace {

using wb_bridge_test::BridgeCall;
using wb_bridge_test::FakeWBBridge;
using wb_bridge_test::kProxyPart;

constexpr uint32_t kMainPart = static_cast<uint32_t>(AnnoWBBridgePart::kMain);
constexpr uint32_t kOptionPart = static_cast<uint32_t>(AnnoWBBridgePart::kOption);

// The lookup may find no list for a code, so the pointer is tested before the search. A code
// without a list counts as not registered.
bool IsRegistered(CDCSyncMsgSink* sink, int32_t code) {
  const auto list = GetSyncMsgObservers().ListOf(code);
  return list && std::find(list->begin(), list->end(), sink) != list->end();
}

// The tests share one recording bridge and one controller. Most store the proxy directly with
// SetBridgeProxy, which skips loading and registering, so the recorded list begins with the call
// under test. The loading tests start from GetMainProxyObject instead.
class AnnoWBControllerBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWhiteboardBundleForTesting(); }
  // GoogleTest calls TearDown before it destroys the fixture's members, so this reset still finds
  // the bridge and the controller alive.
  void TearDown() override { ResetWhiteboardBundleForTesting(); }

  // The proxy's own calls other than the object getters: (op, first argument or 0).
  std::vector<std::pair<uint32_t, uint64_t>> ProxyOwnCalls() const {
    std::vector<std::pair<uint32_t, uint64_t>> found;
    for (const BridgeCall& call : bridge_.CallsTo(kProxyPart)) {
      // Fetching the main or option object also goes through the proxy part. Without this filter
      // those fetches would mix with the registrations being compared.
      if (call.op == kWBProxyRegister || call.op == kWBProxyUnregister) {
        // A call without arguments is listed with 0, which is why the expected unregistration
        // reads {kWBProxyUnregister, 0}.
        found.push_back({call.op, call.args.empty() ? 0 : call.args[0]});
      }
    }
    return found;
  }
  // The order of the calls is kept and their arguments are dropped, so comparing the result with a
  // list checks the sequence and the count together.
  std::vector<uint32_t> OpsTo(uint32_t part) const {
    std::vector<uint32_t> ops;
    for (const BridgeCall& call : bridge_.CallsTo(part)) ops.push_back(call.op);
    return ops;
  }

  // Members are destroyed in reverse order. The bridge and the settings must stay above the
  // controller, which points to the settings and may still hold the bridge's proxy.
  FakeWBBridge bridge_;
  CAnnoAppSettings settings_;
  CAnnoWBController controller_{&settings_};
};

// ---- The proxy -----------------------------------------------------------------------------------

TEST_F(AnnoWBControllerBridgeTest, TheFirstAskLoadsAndRegistersTheSecondOnlyAsks) {
  // The value is a marker that is compared and not dereferenced.
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainProxyObject, 0x1234);

  EXPECT_EQ(controller_.GetMainProxyObject(), reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(controller_.GetMainProxyObject(), reinterpret_cast<void*>(0x1234));

  EXPECT_EQ(bridge_.loads, 1);
  EXPECT_EQ(controller_.BridgeProxy(), bridge_.Proxy());
  // The bundle is registered with the controller's handle face. A base class pointer can differ
  // from the address of the whole object, so the word is taken from HandleApi().
  const uint64_t face = AnnoWBBridgeWord(controller_.HandleApi());
  EXPECT_EQ(ProxyOwnCalls(), (std::vector<std::pair<uint32_t, uint64_t>>{{kWBProxyRegister, face}}));
  // Loading and registering happen once, but the main object is asked both times: the answer is
  // not kept by the controller.
  EXPECT_EQ(OpsTo(kMainPart), (std::vector<uint32_t>{kWBMainProxyObject, kWBMainProxyObject}));
}

TEST_F(AnnoWBControllerBridgeTest, AProxyStoredByTheApplicationIsNotRegisteredAgain) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  controller_.GetMainProxyObject();
  EXPECT_EQ(bridge_.loads, 0);
  EXPECT_TRUE(ProxyOwnCalls().empty());
}

TEST_F(AnnoWBControllerBridgeTest, NoProxyGivesNullAndTheNextAskTriesAgain) {
  bridge_.SetOffersProxy(false);
  EXPECT_EQ(controller_.GetMainProxyObject(), nullptr);
  EXPECT_EQ(controller_.BridgeProxy(), nullptr);
  // Without a proxy there is nothing to register with, so not even the registration may be
  // recorded.
  EXPECT_TRUE(bridge_.CallsTo(kProxyPart).empty());

  bridge_.SetOffersProxy(true);
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainProxyObject, 8);
  EXPECT_EQ(controller_.GetMainProxyObject(), reinterpret_cast<void*>(8));
  // The failed attempt counts as the first load. A failure is not remembered, so the second ask
  // loads again and succeeds.
  EXPECT_EQ(bridge_.loads, 2);
}

TEST_F(AnnoWBControllerBridgeTest, NoMainObjectGivesNullButKeepsTheProxy) {
  bridge_.SetAvailable(AnnoWBBridgePart::kMain, false);
  EXPECT_EQ(controller_.GetMainProxyObject(), nullptr);
  // A missing main object is a separate failure from a missing proxy: the ask gives null, yet the
  // loaded proxy stays stored.
  EXPECT_EQ(controller_.BridgeProxy(), bridge_.Proxy());
}

TEST_F(AnnoWBControllerBridgeTest, ReleasingUnregistersHandsBackAndLeavesTheRegistry) {
  controller_.GetMainProxyObject();
  // Two codes are used to show that the release takes the sink out of more than one list.
  for (int32_t code : {3, 5}) AddEventObserver(GetSyncMsgObservers(), controller_.SyncMsgSink(), code);
  controller_.SetRecentTools({16, 50});
  // This drops the load and registration traffic, so that what follows holds the calls of the
  // release alone.
  bridge_.calls.clear();

  controller_.releaseMainProxy();

  EXPECT_EQ(ProxyOwnCalls(), (std::vector<std::pair<uint32_t, uint64_t>>{{kWBProxyUnregister, 0}}));
  EXPECT_EQ(bridge_.released, std::vector<AnnoWBBridgeObject*>{bridge_.Proxy()});
  EXPECT_EQ(controller_.BridgeProxy(), nullptr);
  EXPECT_TRUE(controller_.RecentTools().empty());
  EXPECT_FALSE(IsRegistered(controller_.SyncMsgSink(), 3));
  EXPECT_FALSE(IsRegistered(controller_.SyncMsgSink(), 5));

  // Again: nothing reaches the bundle; the sink leaves the registry all the same.
  AddEventObserver(GetSyncMsgObservers(), controller_.SyncMsgSink(), 3);
  // The state is filled again while no proxy is held, to show that emptying the recent tools and
  // leaving the registry do not depend on one.
  controller_.SetRecentTools({14});
  bridge_.calls.clear();
  controller_.releaseMainProxy();
  EXPECT_TRUE(bridge_.calls.empty());
  EXPECT_TRUE(controller_.RecentTools().empty());
  // The count is still that of the first release: a proxy is handed back once.
  EXPECT_EQ(bridge_.released.size(), 1u);
  EXPECT_FALSE(IsRegistered(controller_.SyncMsgSink(), 3));

  // A later ask loads a new proxy.
  controller_.GetMainProxyObject();
  EXPECT_EQ(bridge_.loads, 2);
}

// The record below holds plain function pointers, which cannot capture a local counter, so the
// count is a global.
int g_other_releases = 0;
AnnoWBBridgeObject* LoadNothing() { return nullptr; }
void CountRelease(AnnoWBBridgeObject*) { ++g_other_releases; }
std::shared_ptr<port::ui::View> NoContainer() { return nullptr; }
void DropContainer(const std::shared_ptr<port::ui::View>&) {}

TEST_F(AnnoWBControllerBridgeTest, TheProxyGoesBackToTheRecordThatGaveIt) {
  // A global keeps its value when the test is repeated in one process, so it starts from 0 here.
  g_other_releases = 0;
  controller_.GetMainProxyObject();
  // The bundle's record found now is another one.
  const AnnoWBBridgeClass other{kAnnoWBBridgeSignature, sizeof(AnnoWBBridgeClass), &NoContainer,
                                &DropContainer, &LoadNothing, &CountRelease};
  // From here the current record differs from the one that supplied the proxy. A release that
  // looked up the current record would raise g_other_releases and leave bridge_.released empty.
  SetWhiteboardBridgeForTesting(&other);

  controller_.releaseMainProxy();

  EXPECT_EQ(bridge_.released, std::vector<AnnoWBBridgeObject*>{bridge_.Proxy()});
  EXPECT_EQ(g_other_releases, 0);
}

// ---- The main object -----------------------------------------------------------------------------

TEST_F(AnnoWBControllerBridgeTest, ForwardsReturnTheMainObjectsAnswerAndZeroWithoutIt) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainForward13, 41);
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainForward14, 42);
  int pointee = 0;

  EXPECT_EQ(controller_.ForwardToProxy13(1, &pointee), 41u);
  // Eight different bytes show that the full 64 bits arrive; a cut to 32 bits would leave
  // 0x55667788.
  EXPECT_EQ(controller_.ForwardToProxy14(0x1122334455667788ull), 42u);

  const auto main = bridge_.CallsTo(kMainPart);
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].args, (std::vector<uint64_t>{1, AnnoWBBridgeWord(&pointee)}));
  EXPECT_EQ(main[1].op, kWBMainForward14);
  EXPECT_EQ(main[1].args, (std::vector<uint64_t>{0x1122334455667788ull}));

  // Two ways to have no main object follow: the proxy is there but does not offer it, then there
  // is no proxy either. Both answer 0.
  bridge_.SetAvailable(AnnoWBBridgePart::kMain, false);
  EXPECT_EQ(controller_.ForwardToProxy13(1, &pointee), 0u);
  EXPECT_EQ(controller_.ForwardToProxy14(1), 0u);
  controller_.SetBridgeProxy(nullptr);
  EXPECT_EQ(controller_.ForwardToProxy14(1), 0u);
}

TEST_F(AnnoWBControllerBridgeTest, TheLoadingNoticeMarksEvenWithoutMainObject) {
  // The result 1 says that the bundle was not told, but the mark is set all the same.
  EXPECT_EQ(controller_.NotifyDocLoading(), 1u);
  EXPECT_TRUE(controller_.IsDocLoadingAnnounced());

  controller_.SetBridgeProxy(bridge_.Proxy());
  // The mark from the first notice does not hold this one back: the call still goes out once the
  // main object can be reached.
  EXPECT_EQ(controller_.NotifyDocLoading(), 0u);
  const auto main = bridge_.CallsTo(kMainPart);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].op, kWBMainDocLoading);
  EXPECT_EQ(main[0].args, (std::vector<uint64_t>{1, 0}));
}

TEST_F(AnnoWBControllerBridgeTest, TheFrameGoesAsItsFourEdges) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  int canvas_view = 0;

  // The edges tell this from a position with a size: 810 and 620 are the right and bottom edges,
  // where a size would show 800 and 600.
  EXPECT_EQ(controller_.ReportFrame({10, 20, 810, 620}, reinterpret_cast<CAnnoCanvasView*>(&canvas_view)),
            0u);

  const auto main = bridge_.CallsTo(kMainPart);
  ASSERT_EQ(main.size(), 1u);
  ASSERT_EQ(main[0].rects.size(), 1u);
  EXPECT_EQ(main[0].rects[0].second, (std::array<float, 4>{10, 20, 810, 620}));
  // The canvas view travels as an address beside the rectangle, so an int is enough to supply one.
  EXPECT_EQ(main[0].args[1], AnnoWBBridgeWord(&canvas_view));
}

// ---- The option object ---------------------------------------------------------------------------

TEST_F(AnnoWBControllerBridgeTest, EachOptionTypeReachesItsOperation) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  const AnnoWBBridgeOptionRecord record{1, L"first", L"second"};
  std::wstring text_read;
  // The text option carries the address of a string, so the string is read inside the call, while
  // it is sure to exist.
  bridge_.on_call = [&text_read](const BridgeCall& call) {
    if (call.part == kOptionPart && call.op == kWBOptionText) {
      text_read = *reinterpret_cast<const std::wstring*>(static_cast<uintptr_t>(call.args[1]));
    }
  };
  struct Case {
    uint32_t type;
    std::vector<uint32_t> ops;
  };
  // Types 3, 4, 5 and 6 map to operations 3, 0, 1 and 4. Types 2 and 7, just outside that range,
  // call nothing and still answer 0.
  const Case cases[] = {{3, {3}}, {4, {0}}, {5, {1}}, {6, {4}}, {2, {}}, {7, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    bridge_.calls.clear();
    EXPECT_EQ(controller_.SetBridgeOption(c.type, &record), 0u);
    EXPECT_EQ(OpsTo(kOptionPart), c.ops);
    for (const BridgeCall& call : bridge_.CallsTo(kOptionPart)) EXPECT_EQ(call.args[0], 1u);
  }
  // The text operation hands on the record's first string, not the second.
  EXPECT_EQ(text_read, L"first");
}

TEST_F(AnnoWBControllerBridgeTest, AnOptionWithoutRecordOrOptionObjectCallsNothing) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  // A null record fails with 1 before the option object is called.
  EXPECT_EQ(controller_.SetBridgeOption(4, nullptr), 1u);
  EXPECT_TRUE(bridge_.CallsTo(kOptionPart).empty());

  bridge_.SetAvailable(AnnoWBBridgePart::kOption, false);
  const AnnoWBBridgeOptionRecord record{1, L"", L""};
  EXPECT_EQ(controller_.SetBridgeOption(4, &record), 1u);
}

TEST_F(AnnoWBControllerBridgeTest, TheBridgeFlagSetsTheSessionFlagsInverseOnTheWhiteboard) {
  controller_.SetBridgeProxy(bridge_.Proxy());
  settings_.mode = kAnnoModeWhiteboard;
  // Another bit is set beforehand to show that just bit 0 changes: false gives 0x10 | 0x01 = 0x11,
  // true brings back 0x10.
  settings_.third_word = 0x10;
  controller_.SetBridgeFlag(false);
  EXPECT_EQ(settings_.third_word, 0x11u);
  controller_.SetBridgeFlag(true);
  EXPECT_EQ(settings_.third_word, 0x10u);
  // The option object is told of both changes, the one to off as well as the one to on.
  EXPECT_EQ(OpsTo(kOptionPart), (std::vector<uint32_t>{1, 1}));

  // Outside the whiteboard's mode, and for an owner that keeps its settings, they stay.
  settings_.mode = 1;
  controller_.SetBridgeFlag(false);
  EXPECT_EQ(settings_.third_word, 0x10u);
  settings_.mode = kAnnoModeWhiteboard;
  // The cast to const selects the constructor for a controller that reads the settings and must
  // not write them, so bit 0 stays clear even in the whiteboard's mode.
  CAnnoWBController reader(static_cast<const CAnnoAppSettings&>(settings_));
  reader.SetBridgeProxy(bridge_.Proxy());
  reader.SetBridgeFlag(false);
  EXPECT_EQ(settings_.third_word, 0x10u);
  reader.SetBridgeProxy(nullptr);  // the proxy is the other controller's to give back
}

}  // namespace
