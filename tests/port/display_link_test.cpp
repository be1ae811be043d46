// The display link under a stepped clock: ticks every 16 ms, always on the main thread after the
// hop through the main queue; stopping drops ticks already queued; restarting and destroying.
#include "port/rt/display_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "port/test/port_test.h"

namespace {

using port::rt::DisplayLink;
using port::rt::MainQueue;

constexpr int64_t kPeriod = DisplayLink::kFramePeriodMs;

class DisplayLinkTest : public port::test::PortTest {
 protected:
  // A callback that records the clock at each tick and whether it ran on the main thread.
  void record_ticks(DisplayLink& link) {
    link.set_callback([this] {
      tick_times_.push_back(clock().now_ms());
      if (!MainQueue::instance().is_main_thread()) ++off_main_thread_;
    });
  }

  std::vector<int64_t> tick_times_;
  int off_main_thread_ = 0;
};

TEST_F(DisplayLinkTest, FramePeriodIsSixtyHertzInWholeMilliseconds) { EXPECT_EQ(kPeriod, 16); }

TEST_F(DisplayLinkTest, TicksEveryPeriodOnTheMainThread) {
  DisplayLink link;
  record_ticks(link);
  ASSERT_EQ(link.start(), 0);
  EXPECT_TRUE(link.is_running());
  const int64_t start = clock().now_ms();

  advance(kPeriod - 1);
  ASSERT_TRUE(pump());
  EXPECT_TRUE(tick_times_.empty());

  advance(1);
  EXPECT_TRUE(tick_times_.empty());  // the timer fired, but the tick waits for the main queue
  EXPECT_EQ(MainQueue::instance().pending(), 1u);
  ASSERT_TRUE(pump());
  ASSERT_EQ(tick_times_.size(), 1u);
  EXPECT_EQ(tick_times_[0], start + kPeriod);

  for (int frame = 2; frame <= 4; ++frame) {
    advance(kPeriod);
    ASSERT_TRUE(pump());
    ASSERT_EQ(tick_times_.size(), static_cast<size_t>(frame));
    EXPECT_EQ(tick_times_.back(), start + frame * kPeriod);
  }
  EXPECT_EQ(off_main_thread_, 0);
}

TEST_F(DisplayLinkTest, EveryFramePassedInOneStepArrives) {
  DisplayLink link;
  record_ticks(link);
  ASSERT_EQ(link.start(), 0);
  advance(10 * kPeriod);
  ASSERT_TRUE(pump());
  EXPECT_EQ(tick_times_.size(), 10u);
}

TEST_F(DisplayLinkTest, StopDropsQueuedTicksAndEndsTicking) {
  DisplayLink link;
  record_ticks(link);
  ASSERT_EQ(link.start(), 0);
  advance(3 * kPeriod);  // three ticks queued
  ASSERT_EQ(link.stop(), 0);
  EXPECT_FALSE(link.is_running());
  advance(5 * kPeriod);
  ASSERT_TRUE(pump());
  EXPECT_TRUE(tick_times_.empty());
  EXPECT_EQ(link.stop(), 0);  // stopping again changes nothing
}

TEST_F(DisplayLinkTest, RestartTicksOnePeriodAfterTheRestart) {
  DisplayLink link;
  record_ticks(link);
  ASSERT_EQ(link.start(), 0);
  advance(kPeriod);
  ASSERT_TRUE(pump());
  ASSERT_EQ(link.stop(), 0);
  advance(5);
  ASSERT_EQ(link.start(), 0);
  ASSERT_EQ(link.start(), 0);  // already running: still one timer
  const int64_t restart = clock().now_ms();
  for (int frame = 0; frame < 2; ++frame) {
    advance(kPeriod);
    ASSERT_TRUE(pump());
  }
  const std::vector<int64_t> expected{restart - 5, restart + kPeriod, restart + 2 * kPeriod};
  EXPECT_EQ(tick_times_, expected);
}

TEST_F(DisplayLinkTest, CallbackMayStopItsOwnLink) {
  DisplayLink link;
  int ticks = 0;
  link.set_callback([&] {
    ++ticks;
    link.stop();
  });
  ASSERT_EQ(link.start(), 0);
  advance(4 * kPeriod);
  ASSERT_TRUE(pump());
  EXPECT_EQ(ticks, 1);  // the tick that stopped it; the rest were dropped
}

TEST_F(DisplayLinkTest, DestroyingTheLinkDropsQueuedTicksAndItsTimer) {
  int ticks = 0;
  const size_t timers_before = port::rt::live_timer_source_count();
  {
    auto link = std::make_unique<DisplayLink>();
    link->set_callback([&] { ++ticks; });
    ASSERT_EQ(link->start(), 0);
    EXPECT_EQ(port::rt::live_timer_source_count(), timers_before + 1);
    advance(2 * kPeriod);
  }
  EXPECT_EQ(port::rt::live_timer_source_count(), timers_before);
  ASSERT_TRUE(pump());
  EXPECT_EQ(ticks, 0);
}

}  // namespace
