// The bundle bridge's proxy calls: tables that are not ones are never called, older class records
// keep their container calls without a proxy, and the getters and loading through the fake bridge.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anno_bundle_loader.h"
#include "platform/mac/anno_wb_bridge.h"
#include "platform/mac/anno_wb_bridge_proxy.h"
#include "tests/platform/mac/fake_wb_bridge.h"

namespace {

using wb_bridge_test::FakeWBBridge;
using wb_bridge_test::kProxyPart;

// CountingCall adds to this counter, and both SetUp and the case loop zero it, so a check sees
// only the calls of its own case.
int g_table_calls = 0;
uint64_t CountingCall(AnnoWBBridgeObject*, uint32_t, const uint64_t*, uint32_t) {
  ++g_table_calls;
  return 7;
}

// The bridge override is taken away first in TearDown because tests install records that live on
// their own stack: the pointer must not outlast the test body.
class BridgeProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_table_calls = 0;
    ResetWhiteboardBundleForTesting();
  }
  void TearDown() override {
    SetWhiteboardBridgeForTesting(nullptr);
    ResetWhiteboardBundleForTesting();
  }
};

TEST_F(BridgeProxyTest, OnlyATableOfTheRightShapeIsCalled) {
  struct Case {
    const char* name;
    AnnoWBBridgeObjectTable table;
    uint64_t answer;
  };
  // Each case after the first spoils exactly one field of a good table, so a failure names the
  // check that was lost. The size case is short by a single byte.
  const std::vector<Case> cases = {
      {"whole table", {kAnnoWBBridgeObjectSignature, sizeof(AnnoWBBridgeObjectTable), &CountingCall}, 7},
      {"wrong signature", {kAnnoWBBridgeSignature, sizeof(AnnoWBBridgeObjectTable), &CountingCall}, 0},
      {"too small", {kAnnoWBBridgeObjectSignature, sizeof(AnnoWBBridgeObjectTable) - 1, &CountingCall}, 0},
      {"no call", {kAnnoWBBridgeObjectSignature, sizeof(AnnoWBBridgeObjectTable), nullptr}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_table_calls = 0;
    AnnoWBBridgeObject object{&c.table};
    EXPECT_EQ(AnnoWBBridgeCall(&object, 1, {2, 3}), c.answer);
    // Checked before the getter below, which goes through the same table and would add to the
    // count.
    EXPECT_EQ(g_table_calls, c.answer != 0 ? 1 : 0);
    // A getter through such a table gives no object.
    EXPECT_EQ(AnnoWBBridgeGet(&object, AnnoWBBridgePart::kMain) != nullptr, c.answer != 0);
  }
  AnnoWBBridgeObject no_table{nullptr};
  EXPECT_EQ(AnnoWBBridgeCall(&no_table, 1), 0u);
  EXPECT_EQ(AnnoWBBridgeCall(nullptr, 1), 0u);
  EXPECT_EQ(AnnoWBBridgeGet(nullptr, AnnoWBBridgePart::kMain), nullptr);
}

// Counts loads and releases alike, so a final 0 shows that neither function of the record was
// reached.
int g_proxy_loads = 0;
AnnoWBBridgeObject* LoadCounted() {
  ++g_proxy_loads;
  return nullptr;
}
void ReleaseNothing(AnnoWBBridgeObject*) { ++g_proxy_loads; }
std::shared_ptr<port::ui::View> NoContainer() { return nullptr; }
void DropContainer(const std::shared_ptr<port::ui::View>&) {}

TEST_F(BridgeProxyTest, AnOlderClassRecordKeepsItsContainerCallsAndGivesNoProxy) {
  g_proxy_loads = 0;
  // The proxy calls lie past the size the record gives: they are not the record's.
  const AnnoWBBridgeClass older{kAnnoWBBridgeSignature, kAnnoWBBridgeClassContainerSize,
                                &NoContainer, &DropContainer, &LoadCounted, &ReleaseNothing};
  SetWhiteboardBridgeForTesting(&older);
  EXPECT_EQ(WhiteboardBridgeClass(), &older);
  EXPECT_FALSE(HasBridgeProxyCalls(older));
  EXPECT_EQ(AnnoWBLoadMainProxy(), nullptr);
  // A non-null object, so that the release can't be skipped merely for want of something to
  // release.
  AnnoWBBridgeObject stray{nullptr};
  AnnoWBReleaseMainProxy(&stray);
  EXPECT_EQ(g_proxy_loads, 0);

  // Full size and a load function, but no release: one of the two proxy calls alone doesn't count,
  // and the load isn't tried either.
  const AnnoWBBridgeClass without_release{kAnnoWBBridgeSignature, sizeof(AnnoWBBridgeClass),
                                          &NoContainer, &DropContainer, &LoadCounted, nullptr};
  EXPECT_FALSE(HasBridgeProxyCalls(without_release));
  SetWhiteboardBridgeForTesting(&without_release);
  EXPECT_EQ(AnnoWBLoadMainProxy(), nullptr);
  EXPECT_EQ(g_proxy_loads, 0);
}

// The test installs no record itself: the proxy loaded must already be the one the fake hands out.
TEST_F(BridgeProxyTest, ProxyLoadedGettersAndRectanglesThroughTheFake) {
  FakeWBBridge bridge;
  AnnoWBBridgeObject* proxy = AnnoWBLoadMainProxy();
  ASSERT_EQ(proxy, bridge.Proxy());
  EXPECT_EQ(bridge.loads, 1);

  for (AnnoWBBridgePart part : FakeWBBridge::kParts) {
    EXPECT_EQ(AnnoWBBridgeGet(proxy, part), bridge.Object(part));
  }
  bridge.SetAvailable(AnnoWBBridgePart::kOption, false);
  EXPECT_EQ(AnnoWBBridgeGet(proxy, AnnoWBBridgePart::kOption), nullptr);

  // A rectangle travels as one argument word. The fake journals its four floats in rects, paired
  // with the argument's index, here 0, while the plain pointer stays in args[1].
  const float rect[4] = {1.5f, 2.0f, 300.0f, 200.0f};
  int view = 0;
  bridge.SetAnswer(AnnoWBBridgePart::kMain, 2, 9);
  EXPECT_EQ(AnnoWBBridgeCall(bridge.Object(AnnoWBBridgePart::kMain), 2,
                             {AnnoWBBridgeRect(rect), AnnoWBBridgeWord(&view)}),
            9u);
  auto main_calls = bridge.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_EQ(main_calls.size(), 1u);
  EXPECT_EQ(main_calls[0].op, 2u);
  EXPECT_EQ(main_calls[0].args[1], AnnoWBBridgeWord(&view));
  ASSERT_EQ(main_calls[0].rects.size(), 1u);
  EXPECT_EQ(main_calls[0].rects[0].first, 0u);
  EXPECT_EQ(main_calls[0].rects[0].second, (std::array<float, 4>{1.5f, 2.0f, 300.0f, 200.0f}));
  // Seven getter calls went to the proxy, each journalled.
  EXPECT_EQ(bridge.CallsTo(kProxyPart).size(), 7u);

  AnnoWBReleaseMainProxy(proxy);
  EXPECT_EQ(bridge.released, std::vector<AnnoWBBridgeObject*>{proxy});
  bridge.SetOffersProxy(false);
  EXPECT_EQ(AnnoWBLoadMainProxy(), nullptr);
}

// The argument word holds the IEEE 754 single pattern, not a converted number: 0.4f is 1.6 x 2^-2,
// which gives 0x3ECCCCCD, where a numeric conversion would give 0.
TEST_F(BridgeProxyTest, FloatsGoAsTheirBits) {
  EXPECT_EQ(AnnoWBBridgeFloat(1.0f), 0x3F800000u);
  EXPECT_EQ(AnnoWBBridgeFloat(0.4f), 0x3ECCCCCDu);
}

}  // namespace
