// The classic view's whiteboard controller: the window face reaches the bundle's main object
// through it, and a share record's fourth word goes on to the bundle.
#include <cstring>

#include "engine/anno_bundle_loader.h"
#include "tests/anno/view/anno_local_view_fixture.h"
#include "tests/platform/mac/fake_wb_bridge.h"

namespace anno_view_test {
namespace {

constexpr uint32_t kMainPart = static_cast<uint32_t>(AnnoWBBridgePart::kMain);

class LocalViewWBBridgeTest : public LocalViewTest {
 protected:
  void SetUp() override {
    ResetWhiteboardBundleForTesting();
    LocalViewTest::SetUp();
  }
  void TearDown() override {
    LocalViewTest::TearDown();  // the view gives the proxy back while the bridge is here
    ResetWhiteboardBundleForTesting();
  }

  CAnnoWindowObserver& Face() { return View(); }

  wb_bridge_test::FakeWBBridge bridge_;
};

TEST_F(LocalViewWBBridgeTest, TheWindowFaceReachesTheBundleThroughTheViewsController) {
  Build();
  // No proxy yet: operation 13 finds no main object.
  int pointee = 0;
  EXPECT_EQ(Face().ForwardToWBProxy(1, &pointee), 0u);
  EXPECT_EQ(bridge_.loads, 0);

  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainProxyObject, 0xABC);
  bridge_.SetAnswer(AnnoWBBridgePart::kMain, kWBMainForward13, 5);
  EXPECT_EQ(Face().GetWBMainProxy(), reinterpret_cast<void*>(0xABC));
  EXPECT_EQ(bridge_.loads, 1);
  EXPECT_EQ(Face().ForwardToWBProxy(1, &pointee), 5u);

  const auto main = bridge_.CallsTo(kMainPart);
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[1].op, kWBMainForward13);
  EXPECT_EQ(main[1].args, (std::vector<uint64_t>{1, AnnoWBBridgeWord(&pointee)}));
}

TEST_F(LocalViewWBBridgeTest, TheShareRecordsFourthWordReachesMainOperation14) {
  BuildWithCanvas();
  Face().GetWBMainProxy();  // loads the proxy
  ASSERT_EQ(bridge_.loads, 1);
  bridge_.calls.clear();
  uint8_t record[kShareRectRecordSize] = {};
  const uint8_t word[8] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  std::memcpy(record + 24, word, sizeof word);

  View().SetShareRect(record);

  const auto main = bridge_.CallsTo(kMainPart);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].op, kWBMainForward14);
  EXPECT_EQ(main[0].args, (std::vector<uint64_t>{0x1122334455667788ull}));
}

}  // namespace
}  // namespace anno_view_test
