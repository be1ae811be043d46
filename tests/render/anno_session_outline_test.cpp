// An outline taken into a draw session's base frame: scaled by the session transform's
// magnification over the display's backing scale, copied unchanged when either is missing.
#include <gtest/gtest.h>

#include <vector>

#include "anno/doc/anno_transform.h"
#include "engine/anno_dpi_scale.h"
#include "port/test/port_test.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_session_draw_routines.h"

namespace {

const std::vector<tagAnnoPointF> kOutline{{47, 67}, {153, 67}, {153, 133}, {47, 133}};

class MapOutlineToSessionTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetDpiScaleForTesting();
    CAnnoBitmap* bitmap = nullptr;
    ASSERT_EQ(dc_.CreateBitmap(AnnoPackSize(8, 8), kAnnoPixelFormatBgra, &bitmap), 0u);
    ASSERT_EQ(dc_.SetTarget(bitmap), 0u);
  }
  void TearDown() override {
    ResetDpiScaleForTesting();
    PortTest::TearDown();
  }
  std::vector<tagAnnoPointF> MapUnder(const tagAnnoTransform& m) {
    EXPECT_EQ(dc_.SetTransform(CAnnoTransform(m)), 0u);
    CAnnoLayerDrawSession session(&dc_);
    return AnnoMapOutlineToSession(session, kOutline);
  }
  static void ExpectPoints(const std::vector<tagAnnoPointF>& actual,
                           const std::vector<tagAnnoPointF>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_FLOAT_EQ(actual[i].x, expected[i].x) << i;
      EXPECT_FLOAT_EQ(actual[i].y, expected[i].y) << i;
    }
  }

  CAnnoDeviceContextQuartz dc_;
};

TEST_F(MapOutlineToSessionTest, TheDisplayFrameLeavesThePointsInPlace) {
  ExpectPoints(MapUnder({1, 0, 0, -1, 0, 200}), kOutline);
}

// A page drawn at twice the size: the marks go around the doubled outline; the translation is the
// base frame's own.
TEST_F(MapOutlineToSessionTest, AMagnifiedSessionScalesThePoints) {
  ExpectPoints(MapUnder({2, 0, 0, -2, 30, 400}),
               {{94, 134}, {306, 134}, {306, 266}, {94, 266}});
  ExpectPoints(MapUnder({0.5f, 0, 0, -1, 0, 0}),
               {{23.5f, 67}, {76.5f, 67}, {76.5f, 133}, {23.5f, 133}});
}

// On a backing scale of 2 the base frame holds it already: only the magnification above it counts.
TEST_F(MapOutlineToSessionTest, TheBackingScaleIsTakenOut) {
  GetDpiScale().Initialise(2.0f);
  ExpectPoints(MapUnder({2, 0, 0, -2, 0, 0}), kOutline);
  ExpectPoints(MapUnder({4, 0, 0, -4, 0, 0}),
               {{94, 134}, {306, 134}, {306, 266}, {94, 266}});
}

TEST_F(MapOutlineToSessionTest, WithoutAScaleOrAContextThePointsAreCopied) {
  GetDpiScale().Initialise(0.0f);
  ExpectPoints(MapUnder({2, 0, 0, -2, 0, 0}), kOutline);
  CAnnoLayerDrawSession no_context(static_cast<CAnnoDeviceContext*>(nullptr));
  ExpectPoints(AnnoMapOutlineToSession(no_context, kOutline), kOutline);
  EXPECT_TRUE(AnnoMapOutlineToSession(no_context, {}).empty());
}

}  // namespace
