// The display scale: its initial values and where the backing scale comes from, the setters and
// their refusals, the screen update, and the three scaling functions as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/anno_dpi_scale.h"
#include "platform/mac/anno_platform_facts.h"
#include "port/sys/platform_facts.h"
#include "port/test/port_test.h"
#include "port/ui/screen.h"

namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();

// Every test starts from the default screens and facts and a display scale not yet set up.
class DpiScaleTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    ResetAll();
  }
  void TearDown() override {
    ResetAll();
    PortTest::TearDown();
  }
  static void ResetAll() {
    port::ui::reset_screens();
    port::sys::reset_platform_facts();
    ResetPlatformFactsForTesting();
    ResetDpiScaleForTesting();
  }
  static void UseScale(float scale) { ASSERT_EQ(GetDpiScale().SetScale(scale), 0u); }
};

port::ui::Screen ScreenWithFactor(double factor) {
  return port::ui::Screen(7, {0, 0, 100, 100}, {0, 0, 100, 100}, factor);
}

TEST_F(DpiScaleTest, StartsFromTheMainScreensFactor) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  const CAnnoDpiScaleMac& scale = GetDpiScale();
  EXPECT_EQ(scale.FirstScale(), 1.0f);
  EXPECT_EQ(scale.DisplayScale(), 1.0f);
  EXPECT_EQ(scale.BackingScale(), 2.0f);
  EXPECT_EQ(scale.Constant(), 2.6666667f);
  EXPECT_EQ(scale.LineWidthDivisor(), 1.0f);
}

TEST_F(DpiScaleTest, BackingScaleIsOneOnTheUniqueSystemRange) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 13, 6}));
  EXPECT_EQ(GetDpiScale().BackingScale(), 1.0f);
}

TEST_F(DpiScaleTest, BackingScaleIsOneWithoutAMainScreen) {
  port::ui::remove_all_screens();
  EXPECT_EQ(GetDpiScale().BackingScale(), 1.0f);
  EXPECT_TRUE(logs().contains("[InitDpiScale] no main screen"));
}

TEST_F(DpiScaleTest, IsSetUpOnceUntilReset) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  CAnnoDpiScaleMac& first = GetDpiScale();
  UseScale(3.0f);

  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(1.5));
  InitDpiScale();
  EXPECT_EQ(&GetDpiScale(), &first);
  EXPECT_EQ(GetDpiScale().BackingScale(), 2.0f);  // the screen is read once
  EXPECT_EQ(GetDpiScale().DisplayScale(), 3.0f);  // and nothing is set up again

  ResetDpiScaleForTesting();
  EXPECT_EQ(GetDpiScale().BackingScale(), 1.5f);
  EXPECT_EQ(GetDpiScale().DisplayScale(), 1.0f);
}

TEST_F(DpiScaleTest, ConcurrentFirstUsesSeeOneSetUp) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  constexpr int kThreads = 8;
  std::vector<const CAnnoDpiScaleMac*> seen(kThreads, nullptr);
  std::vector<float> backing(kThreads, 0.0f);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&seen, &backing, i] {
      seen[i] = &GetDpiScale();
      backing[i] = seen[i]->BackingScale();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(backing[i], 2.0f);
  }
  // The system rule was asked once, however many threads came first.
  const std::string text = logs().take_text();
  const std::string line = "IsUniqueCriterion - returns from 1";
  ASSERT_NE(text.find(line), std::string::npos);
  EXPECT_EQ(text.find(line), text.rfind(line));
}

TEST_F(DpiScaleTest, SetScaleSetsTheFirstAndTheDisplayScale) {
  EXPECT_EQ(GetDpiScale().SetScale(1.75f), 0u);
  EXPECT_EQ(GetDpiScale().FirstScale(), 1.75f);
  EXPECT_EQ(GetDpiScale().DisplayScale(), 1.75f);
}

TEST_F(DpiScaleTest, NonFiniteScalesAndDivisorsAreRefused) {
  UseScale(2.0f);
  ASSERT_EQ(GetDpiScale().SetLineWidthDivisor(4.0f), 0u);
  for (const float bad : {kFloatNaN, kFloatInfinity, -kFloatInfinity}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(GetDpiScale().SetScale(bad), 1u);
    EXPECT_EQ(GetDpiScale().SetLineWidthDivisor(bad), 1u);
  }
  EXPECT_EQ(GetDpiScale().FirstScale(), 2.0f);
  EXPECT_EQ(GetDpiScale().DisplayScale(), 2.0f);
  EXPECT_EQ(GetDpiScale().LineWidthDivisor(), 4.0f);
  EXPECT_TRUE(logs().contains("[CAnnoDpiScaleMac::SetScale] refused scale"));
  EXPECT_TRUE(logs().contains("[CAnnoDpiScaleMac::SetLineWidthDivisor] refused divisor"));
}

TEST_F(DpiScaleTest, UpdateBackingScaleFollowsTheScreenAndTheSystemRule) {
  struct Case {
    const char* name;
    port::sys::OperatingSystemVersion system;
    bool whiteboard_mode;
    float expected;
  };
  const std::vector<Case> cases = {
      {"current system, classic", {15, 0, 0}, false, 2.0f},
      {"current system, whiteboard", {15, 0, 0}, true, 2.0f},
      {"unique range, classic", {10, 13, 6}, false, 1.0f},
      {"unique range, whiteboard", {10, 13, 6}, true, 2.0f},
  };
  const port::ui::Screen retina = ScreenWithFactor(2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    ASSERT_TRUE(port::sys::set_operating_system_version(c.system));
    ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(3.0));  // not the screen asked
    const tagAnnoScreenRecord record{&retina, c.whiteboard_mode};
    EXPECT_EQ(GetDpiScale().UpdateBackingScale(&record), 0u);
    EXPECT_EQ(GetDpiScale().BackingScale(), c.expected);
  }
}

TEST_F(DpiScaleTest, UpdateBackingScaleRefusesMissingOrUnusableScreens) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  const port::ui::Screen nan_screen = ScreenWithFactor(std::nan(""));
  const port::ui::Screen zero_screen = ScreenWithFactor(0.0);
  const port::ui::Screen beyond_float = ScreenWithFactor(1e300);
  const port::ui::Screen underflowing = ScreenWithFactor(1e-300);
  const tagAnnoScreenRecord no_screen{nullptr, true};
  const std::vector<tagAnnoScreenRecord> unusable = {
      {&nan_screen, true}, {&zero_screen, true}, {&beyond_float, true}, {&underflowing, true}};

  EXPECT_EQ(GetDpiScale().UpdateBackingScale(nullptr), 1u);
  EXPECT_EQ(GetDpiScale().UpdateBackingScale(&no_screen), 1u);
  for (const tagAnnoScreenRecord& record : unusable) {
    EXPECT_EQ(GetDpiScale().UpdateBackingScale(&record), 1u);
  }
  EXPECT_EQ(GetDpiScale().BackingScale(), 2.0f);
  EXPECT_TRUE(logs().contains("[CAnnoDpiScaleMac::UpdateBackingScale] refused factor"));
}

TEST_F(DpiScaleTest, DpiScaleIntRoundsHalfAwayFromZero) {
  struct Case {
    float scale;
    int32_t value;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {2.0f, -3, -6},
      {2.0f, 7, 14},
      {1.5f, 3, 5},  // 4.5
      {1.5f, -3, -5},
      {0.5f, 1, 1},  // 0.5
      {0.5f, -1, -1},
      {0.5f, 5, 3},  // 2.5
      {0.4f, 1, 0},
      {1.25f, 0, 0},
      {1.0000005f, 7, 7},  // within 1e-6 of 1: unchanged, not 7.0000035 rounded
      {1.0000005f, -2000000000, -2000000000},
      {0.9999995f, 2000000000, 2000000000},
      {0.0000005f, 9, 9},  // within 1e-6 of 0: unchanged, not 0
      {0.0f, 9, 9},
      {-0.0000005f, -9, -9},
      {1.000002f, 1000000, 1000002},  // just outside the tolerance: scaled
      {-2.0f, 3, -6},
      {1.5f, 5592406, 8388609},  // odd above 2^23: no float rounding of the added half
      {1.5f, -5592406, -8388609},
      {2.0f, kInt32Max, kInt32Max},  // beyond the i32 range: clamped, not undefined
      {2.0f, kInt32Min, kInt32Min},
      {-2.0f, kInt32Min, kInt32Max},
      {1e30f, 5, kInt32Max},
      {std::numeric_limits<float>::max(), 2, kInt32Max},  // the product overflows to infinity
      {std::numeric_limits<float>::max(), -2, kInt32Min},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", value " << c.value);
    UseScale(c.scale);
    EXPECT_EQ(DpiScaleInt(c.value), c.expected);
  }
}

TEST_F(DpiScaleTest, DpiScaleFloatMultipliesUnlessTheScaleCountsAsZeroOrOne) {
  struct Case {
    float scale;
    float value;
    float expected;
  };
  const std::vector<Case> cases = {
      {2.0f, 1.25f, 2.5f},        {1.5f, -3.0f, -4.5f},  {0.5f, 0.3f, 0.15f},
      {1.0000005f, 3.3f, 3.3f},   {0.0f, 3.3f, 3.3f},    {0.0000005f, -8.0f, -8.0f},
      {1.000002f, 1e6f, 1000002.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", value " << c.value);
    UseScale(c.scale);
    EXPECT_FLOAT_EQ(DpiScaleFloat(c.value), c.expected);
  }
}

TEST_F(DpiScaleTest, DpiScaleLineWidthDividesScalesAndKeepsOnePixel) {
  struct Case {
    float scale;
    float divisor;
    float width;
    float expected;
  };
  const std::vector<Case> cases = {
      {1.0f, 2.0f, 0.5f, 1.0f},         // 0.25 lifted to the one-pixel floor
      {1.0f, 2.0f, 8.0f, 4.0f},
      {2.0f, 2.0f, 8.0f, 8.0f},
      {3.0f, 2.0f, 1.0f, 1.5f},
      {1.0f, 4.0f, 2.0f, 1.0f},
      {1.0f, -2.0f, 8.0f, 1.0f},        // a negative result still has the floor
      {2.0f, 0.0f, 0.25f, 0.5f},        // no divisor: plain display scaling, no floor
      {1.0f, 0.0000005f, 0.25f, 0.25f},
      {1.0f, 1.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", divisor " << c.divisor
                                    << ", width " << c.width);
    UseScale(c.scale);
    ASSERT_EQ(GetDpiScale().SetLineWidthDivisor(c.divisor), 0u);
    EXPECT_FLOAT_EQ(DpiScaleLineWidth(c.width), c.expected);
  }
}

TEST_F(DpiScaleTest, ScalingFunctionsSetTheScaleUpThemselves) {
  ASSERT_TRUE(port::ui::set_main_screen_backing_scale_factor(2.0));
  EXPECT_EQ(DpiScaleInt(5), 5);  // display scale starts at 1.0 whatever the screen
  EXPECT_EQ(GetDpiScale().BackingScale(), 2.0f);
}

}  // namespace
