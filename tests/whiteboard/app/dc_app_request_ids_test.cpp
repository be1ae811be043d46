// Request ids: one counter per application context, read then incremented, and the holder of the
// last id taken; the logger handed to the SDK keeps nothing.
#include "whiteboard/app/dc_app_request_ids.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "tests/whiteboard/app/wb_app_test_context.h"
#include "whiteboard/app/dc_app_logger.h"

namespace {

class WbRequestIdsTest : public ::testing::Test {
 private:
  WbAppTestContext app_context_;
};

TEST_F(WbRequestIdsTest, GeneratorStartsUnsetAndTakesZeroOneTwo) {
  CWbAsyncReqIdGenerator generator;
  EXPECT_EQ(generator.Current(), 0xFFFFFFFFu);
  std::vector<uint32_t> taken;
  for (int i = 0; i < 3; ++i) {
    taken.push_back(generator.Take());
    EXPECT_EQ(generator.Current(), taken.back());
  }
  EXPECT_EQ(taken, (std::vector<uint32_t>{0, 1, 2}));
}

// Every request of the process draws from the one counter, whoever takes the id.
TEST_F(WbRequestIdsTest, GeneratorsAndDirectTakersShareOneCounter) {
  CWbAsyncReqIdGenerator first;
  CWbAsyncReqIdGenerator second;
  EXPECT_EQ(first.Take(), 0u);
  EXPECT_EQ(TakeNextRequestId(), 1u);
  EXPECT_EQ(second.Take(), 2u);
  EXPECT_EQ(first.Current(), 0u);
  EXPECT_EQ(second.Current(), 2u);
}

// A scope starts a fresh counter and the outer one goes on where it stood afterwards.
TEST_F(WbRequestIdsTest, EachContextCountsOnItsOwn) {
  EXPECT_EQ(TakeNextRequestId(), 0u);
  {
    CWbAppContext inner;
    ScopedWbAppContext scope(inner);
    EXPECT_EQ(TakeNextRequestId(), 0u);
    EXPECT_EQ(TakeNextRequestId(), 1u);
  }
  EXPECT_EQ(TakeNextRequestId(), 1u);
}

void LogThrough(wbsdk::util::IWBSdkLogger& logger, int level, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  logger.LogV(level, format, args);
  va_end(args);
}

TEST(WbAppLoggerTest, KeepsNoLevelAndDropsLines) {
  CWbAppLogger logger;
  for (int level = 0; level <= 3; ++level) {
    EXPECT_FALSE(logger.IsLevelOn(level)) << level;
    LogThrough(logger, level, "[A::b] %s %d", "dropped", level);
  }
}

}  // namespace
