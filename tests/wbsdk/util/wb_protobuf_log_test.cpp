// protobuf's own log lines reach the SDK logger, a few of each kind at a time, and never standard
// error: a peer's strings that are not UTF-8 make protobuf log one line each.
#include "wbsdk/src/util/wb_protobuf_log.h"

#include <gtest/gtest.h>

#include <string>

#include "port/rt/clock.h"
#include "port/tkb/logger.h"
#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_context.h"

namespace wbsdk::util {
namespace {

class ProtobufLogTest : public ::testing::Test {
 protected:
  ProtobufLogTest() {
    context_.SetLogger(&logger_);
    port::rt::set_clock(&clock_);
  }
  ~ProtobufLogTest() override { port::rt::set_clock(nullptr); }

  // An envelope whose msg_uid (header field 5) is not UTF-8: protobuf refuses it and logs why.
  static bool ParseHostileString() {
    const std::string uid = "\xff\xfe not text";
    const std::string header = "\x2a" + std::string(1, static_cast<char>(uid.size())) + uid;
    const std::string bytes = "\x0a" + std::string(1, static_cast<char>(header.size())) + header;
    proto::WBMessage parsed;
    return sync::ProtoFactory::ParseWBMessage(&parsed, bytes.data(), bytes.size());
  }
  int Count(const std::string& fragment) const {
    int count = 0;
    for (const auto& [level, line] : logger_.lines) {
      if (level == 3 && line.rfind("[protobuf] ", 0) == 0 &&
          line.find(fragment) != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

  data::test::CapturingLogger logger_;
  WBSdkContext context_;
  ScopedWBSdkContext scope_{context_};
  port::rt::ManualClock clock_;
};

TEST_F(ProtobufLogTest, HostileStringsLogAFewSdkLinesAndNothingOnStandardError) {
  // An earlier test's interval of the same kind ends here.
  clock_.step(tkb::kLogRepeatIntervalMs);
  EXPECT_FALSE(ParseHostileString());
  logger_.lines.clear();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 49; ++i) EXPECT_FALSE(ParseHostileString());
  const std::string standard_error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(standard_error.find("UTF-8"), std::string::npos) << standard_error;
  // Five of the interval's 50: the one before and four of these.
  EXPECT_EQ(Count("String field contains invalid UTF-8"), 4);
  EXPECT_EQ(Count("more lines held back"), 0);
  // The first line after the interval tells how many were held back, and is shown.
  logger_.lines.clear();
  clock_.step(tkb::kLogRepeatIntervalMs);
  EXPECT_FALSE(ParseHostileString());
  EXPECT_EQ(Count(": 45 more lines held back"), 1);
  EXPECT_EQ(Count("String field contains invalid UTF-8"), 1);
}

// Without a logger in the current context protobuf's lines go nowhere.
TEST_F(ProtobufLogTest, WithoutALoggerNothingIsWritten) {
  context_.SetLogger(nullptr);
  clock_.step(tkb::kLogRepeatIntervalMs);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ParseHostileString());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace wbsdk::util
