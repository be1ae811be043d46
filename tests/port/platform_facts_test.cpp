// The system facts: the defaults this port reports, part-by-part version comparison, setting and
// refusing facts, and the reset.
#include <gtest/gtest.h>

#include <vector>

#include "port/sys/platform_facts.h"
#include "port/test/port_test.h"

namespace {

using port::sys::OperatingSystemVersion;

class PlatformFactsTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    port::sys::reset_platform_facts();
  }
  void TearDown() override {
    port::sys::reset_platform_facts();
    PortTest::TearDown();
  }
};

TEST_F(PlatformFactsTest, DefaultsAreACurrentSystemWithOneMetalDevice) {
  EXPECT_EQ(port::sys::operating_system_version(), (OperatingSystemVersion{15, 0, 0}));
  EXPECT_EQ(port::sys::metal_device_count(), 1);
}

TEST_F(PlatformFactsTest, VersionsCompareMajorThenMinorThenPatch) {
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 13, 6}));
  struct Case {
    OperatingSystemVersion asked;
    bool at_least;
  };
  const std::vector<Case> cases = {
      {{10, 13, 6}, true},  {{10, 13, 5}, true},  {{10, 13, 7}, false},
      {{10, 9, 9}, true},   // 9 is below 13: numbers, not text
      {{10, 14, 0}, false}, {{9, 99, 99}, true},  {{11, 0, 0}, false},
      {{0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked.major_version << "." << c.asked.minor_version
                                    << "." << c.asked.patch_version);
    EXPECT_EQ(port::sys::is_operating_system_at_least_version(c.asked), c.at_least);
  }
}

TEST_F(PlatformFactsTest, SetFactsAreReportedUntilReset) {
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 14, 2}));
  ASSERT_TRUE(port::sys::set_metal_device_count(0));
  EXPECT_EQ(port::sys::operating_system_version(), (OperatingSystemVersion{10, 14, 2}));
  EXPECT_EQ(port::sys::metal_device_count(), 0);

  port::sys::reset_platform_facts();
  EXPECT_EQ(port::sys::operating_system_version(), port::sys::kDefaultOperatingSystemVersion);
  EXPECT_EQ(port::sys::metal_device_count(), port::sys::kDefaultMetalDeviceCount);
}

TEST_F(PlatformFactsTest, NegativeFactsAreRefusedAndLogged) {
  ASSERT_TRUE(port::sys::set_operating_system_version({10, 13, 6}));
  ASSERT_TRUE(port::sys::set_metal_device_count(2));

  for (const OperatingSystemVersion& bad :
       {OperatingSystemVersion{-1, 0, 0}, OperatingSystemVersion{10, -13, 6},
        OperatingSystemVersion{10, 13, -6}}) {
    EXPECT_FALSE(port::sys::set_operating_system_version(bad));
  }
  EXPECT_FALSE(port::sys::set_metal_device_count(-1));

  EXPECT_EQ(port::sys::operating_system_version(), (OperatingSystemVersion{10, 13, 6}));
  EXPECT_EQ(port::sys::metal_device_count(), 2);
  EXPECT_TRUE(logs().contains("refused version 10.-13.6"));
  EXPECT_TRUE(logs().contains("refused count -1"));
}

}  // namespace
