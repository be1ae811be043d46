// The test fixture itself: what it installs for a test and what it puts back afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "port/rt/clock.h"
#include "port/rt/main_queue.h"
#include "port/test/port_test.h"
#include "port/tkb/logger.h"

namespace {

using port::rt::MainQueue;

class PortTestFixture : public port::test::PortTest {};

TEST_F(PortTestFixture, InstallsManualClockMainQueueAndMemoryLog) {
  EXPECT_EQ(&port::rt::clock(), &clock());
  EXPECT_EQ(port::rt::clock().now_ms(), 0);
  clock().step(25);
  EXPECT_EQ(port::rt::clock().now_ms(), 25);

  EXPECT_TRUE(MainQueue::instance().is_main_thread());

  tkb::log("ANNO", tkb::log_level::debug, "[A::b] detail");
  EXPECT_TRUE(logs().contains("D ANNO [A::b] detail"));
}

// Tables of refused inputs expect one logged reason per case, however many cases share it.
TEST_F(PortTestFixture, KeepsEveryRepeatedWarning) {
  constexpr int kRepeats = 3 * tkb::kLogRepeatBurst;
  for (int i = 0; i < kRepeats; ++i) {
    tkb::logf("ANNO", tkb::log_level::warning, "[A::b] refused case %d", i);
  }
  EXPECT_EQ(logs().lines().size(), static_cast<size_t>(kRepeats));
}

TEST_F(PortTestFixture, PumpRunsTheMainQueue) {
  int runs = 0;
  MainQueue::instance().post([&runs] {
    ++runs;
    MainQueue::instance().post([&runs] { ++runs; });
  });
  EXPECT_TRUE(pump());
  EXPECT_EQ(runs, 2);
}

TEST_F(PortTestFixture, TearDownPutsTheProcessBack) {
  MainQueue::instance().post([] {});
  TearDown();
  EXPECT_NE(&port::rt::clock(), &clock());
  EXPECT_FALSE(MainQueue::instance().is_attached());
  EXPECT_EQ(MainQueue::instance().pending(), 0u);
  EXPECT_EQ(std::dynamic_pointer_cast<tkb::memory_log_sink>(tkb::current_log_sink()), nullptr);

  // Outside a test, repeated warnings are held back again.
  auto memory = std::make_shared<tkb::memory_log_sink>();
  tkb::set_log_sink(memory, tkb::log_level::warning);
  for (int i = 0; i <= tkb::kLogRepeatBurst; ++i) {
    tkb::log("ANNO", tkb::log_level::warning, "[A::b] again");
  }
  EXPECT_EQ(memory->lines().size(), static_cast<size_t>(tkb::kLogRepeatBurst));
  tkb::reset_log_sink();
  SetUp();  // the framework tears down once more after the test
}

}  // namespace
