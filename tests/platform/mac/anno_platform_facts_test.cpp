// The system rules over the platform facts: the answers and log lines for each system range, the
// once-per-process device counts (one for each rule) and the shared cached answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mac/anno_platform_facts.h"
#include "port/sys/platform_facts.h"
#include "port/test/port_test.h"

namespace {

using port::sys::OperatingSystemVersion;

// Sets a system version and a Metal device count through the port, then compares what the rules
// answer and log. Two layers keep state for the whole process: the port's settable facts, and the
// counts and cached answer kept behind the rules. ResetAll clears both before and after a test, so
// nothing leaks between tests. UseSystem changes just the port's layer, so a rule that has already
// counted does not notice a new device count until ResetPlatformFactsForTesting runs.
class PlatformFactsRulesTest : public port::test::PortTest {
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
    port::sys::reset_platform_facts();
    ResetPlatformFactsForTesting();
  }
  // The assertions return from this helper, not from the calling test, which runs on after a
  // failure here.
  static void UseSystem(OperatingSystemVersion version, int devices) {
    ASSERT_TRUE(port::sys::set_operating_system_version(version));
    ASSERT_TRUE(port::sys::set_metal_device_count(devices));
  }
  size_t CountLines(const std::string& fragment) {
    size_t count = 0;
    for (const tkb::log_line& line : logs().lines()) {
      if (line.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
  }
};

TEST_F(PlatformFactsRulesTest, AnswersAndLogLinesForEachSystemRange) {
  struct Case {
    OperatingSystemVersion system;
    int devices;
    bool unique;
    bool metal;
    const char* logged;  // the exact line, or null for none
  };
  // The device count matters just from 10.13.6 up to 10.14: there no device logs a line and two
  // devices log nothing. Below that range one device still gives no Metal, and above it zero
  // devices still give Metal.
  const std::vector<Case> cases = {
      {{10, 13, 6}, 0, true, false, "IsUniqueCriterion - returns from 3 (0)"},
      {{10, 13, 6}, 2, true, true, nullptr},
      {{10, 13, 99}, 1, true, true, nullptr},
      {{10, 13, 5}, 1, false, false, "IsUniqueCriterion - returns from 2"},
      {{10, 9, 0}, 1, false, false, "IsUniqueCriterion - returns from 2"},
      {{9, 99, 99}, 1, false, false, "IsUniqueCriterion - returns from 2"},
      {{10, 14, 0}, 0, false, true, "IsUniqueCriterion - returns from 1"},
      {{11, 0, 0}, 0, false, true, "IsUniqueCriterion - returns from 1"},
      {{15, 0, 0}, 1, false, true, "IsUniqueCriterion - returns from 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.system.major_version << "." << c.system.minor_version
                                    << "." << c.system.patch_version << ", " << c.devices
                                    << " devices");
    ResetAll();
    UseSystem(c.system, c.devices);
    logs().clear();
    EXPECT_EQ(IsUniqueCriterion(), c.unique);
    EXPECT_EQ(HasMetalDevice(), c.metal);
    const std::vector<tkb::log_line> lines = logs().lines();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty()) << logs().text();
      continue;
    }
    // Stops the test before lines[0] is read from an empty list. One line for two calls also shows
    // that HasMetalDevice logs nothing.
    ASSERT_EQ(lines.size(), 1u) << logs().text();
    EXPECT_EQ(lines[0].logger, "ANNO");
    EXPECT_EQ(lines[0].level, tkb::log_level::info);
    EXPECT_EQ(lines[0].text, c.logged);
  }
}

TEST_F(PlatformFactsRulesTest, ThePortDefaultsAreACurrentSystemWithMetal) {
  EXPECT_FALSE(IsUniqueCriterion());
  EXPECT_TRUE(HasMetalDevice());
}

TEST_F(PlatformFactsRulesTest, DevicesAreCountedOncePerProcessForEachRule) {
  UseSystem({10, 13, 6}, 0);
  EXPECT_TRUE(IsUniqueCriterion());  // counts 0 for itself
  ASSERT_TRUE(port::sys::set_metal_device_count(1));
  EXPECT_TRUE(HasMetalDevice());     // its own first count sees the device
  EXPECT_TRUE(IsUniqueCriterion());  // still the first count: the line comes again
  EXPECT_EQ(CountLines("IsUniqueCriterion - returns from 3 (0)"), 2u);

  ASSERT_TRUE(port::sys::set_metal_device_count(0));
  EXPECT_TRUE(HasMetalDevice());  // kept from its first count

  // Drops the kept counts but leaves the port at 10.13.6 with 0 devices, so the next call counts
  // again and finds none.
  ResetPlatformFactsForTesting();
  EXPECT_FALSE(HasMetalDevice());
}

TEST_F(PlatformFactsRulesTest, TheCachedAnswerIsAskedOnce) {
  UseSystem({10, 13, 6}, 0);
  EXPECT_TRUE(CachedIsUniqueCriterion());
  // The cached answer stays true although the same rule, asked directly under 15.0.0, answers
  // false.
  UseSystem({15, 0, 0}, 1);
  EXPECT_TRUE(CachedIsUniqueCriterion());
  EXPECT_FALSE(IsUniqueCriterion());  // asking directly asks again
  EXPECT_EQ(CountLines("IsUniqueCriterion - returns from 3"), 1u);

  ResetPlatformFactsForTesting();
  EXPECT_FALSE(CachedIsUniqueCriterion());
}

}  // namespace
