// The clocks: the manual clock's stepping and carrying, the process-wide choice, the system clock's
// units, and the kernel thread id.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/rt/thread_id.h"

namespace {

using port::rt::ManualClock;
using port::rt::WallTime;

struct StepCase {
  WallTime start;
  int64_t step_ms;
  int64_t expected_mono;
  WallTime expected_wall;
};

TEST(ManualClock, StepMovesBothTimesAndCarriesSeconds) {
  // Worked through: 900 + 250 = 1150 ms carries one second and leaves 150, so 100 becomes 101. 999
  // + 3001 = 4000 ms carries four and leaves 0. The negative step moves neither the monotonic nor
  // the wall time.
  const StepCase cases[] = {
      {{100, 0}, 0, 0, {100, 0}},
      {{100, 0}, 250, 250, {100, 250}},
      {{100, 900}, 100, 100, {101, 0}},
      {{100, 900}, 250, 250, {101, 150}},
      {{100, 999}, 3001, 3001, {104, 0}},
      {{100, 500}, -40, 0, {100, 500}},  // never backwards
  };
  for (const auto& c : cases) {
    ManualClock clock(c.start);
    clock.step(c.step_ms);
    EXPECT_EQ(clock.now_ms(), c.expected_mono) << "step " << c.step_ms;
    EXPECT_EQ(clock.wall_now().seconds, c.expected_wall.seconds) << "step " << c.step_ms;
    EXPECT_EQ(clock.wall_now().milliseconds, c.expected_wall.milliseconds) << "step " << c.step_ms;
  }
}

TEST(ManualClock, StartsAtItsWallTimeAndMonotonicZero) {
  ManualClock defaulted;
  EXPECT_EQ(defaulted.now_ms(), 0);
  EXPECT_EQ(defaulted.wall_now().seconds, 1'700'000'000);
  EXPECT_EQ(defaulted.wall_now().milliseconds, 0);
  // The constructor carries as well: 2500 ms are 2 s and 500 ms, and 10 + 2 = 12.
  ManualClock unnormalised({10, 2500});
  EXPECT_EQ(unnormalised.wall_now().seconds, 12);
  EXPECT_EQ(unnormalised.wall_now().milliseconds, 500);
}

TEST(ManualClock, SetWallLeavesMonotonicTime) {
  ManualClock clock;
  clock.step(40);
  clock.set_wall({5, 7});
  EXPECT_EQ(clock.now_ms(), 40);
  EXPECT_EQ(clock.wall_now().seconds, 5);
  EXPECT_EQ(clock.wall_now().milliseconds, 7);
}

TEST(ManualClock, HugeStepsSaturateInsteadOfOverflowing) {
  ManualClock clock;
  clock.step(INT64_MAX);
  // The clock already stands at the largest value, so a plain signed addition would overflow here,
  // which is undefined behaviour in C++.
  clock.step(INT64_MAX);
  EXPECT_EQ(clock.now_ms(), INT64_MAX);
}

TEST(ManualClock, StepsFromManyThreadsAllCount) {
  // Starting from zero makes the sum easy to check: 4 threads of 1000 steps of 1 ms give 4000 ms,
  // that is 4 s and 0 ms. An update lost between threads would leave both times short.
  ManualClock clock({0, 0});
  constexpr int kThreads = 4;
  constexpr int kStepsEach = 1000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&clock] {
      for (int i = 0; i < kStepsEach; ++i) clock.step(1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.now_ms(), kThreads * kStepsEach);
  EXPECT_EQ(clock.wall_now().seconds, kThreads * kStepsEach / 1000);
  EXPECT_EQ(clock.wall_now().milliseconds, 0);
}

TEST(ProcessClock, InstalledClockIsUsedUntilRemoved) {
  ManualClock manual;
  port::rt::set_clock(&manual);
  EXPECT_EQ(&port::rt::clock(), &manual);
  manual.step(5);
  EXPECT_EQ(port::rt::clock().now_ms(), 5);

  // The installed clock is a local variable, so it must be taken out before the test returns, or
  // the process would keep a pointer to a dead object.
  port::rt::set_clock(nullptr);
  EXPECT_NE(&port::rt::clock(), &manual);
  // The cast gives null for any other type of clock, so this shows the system clock is back.
  EXPECT_NE(dynamic_cast<port::rt::SystemClock*>(&port::rt::clock()), nullptr);
}

TEST(SystemClock, WallTimeIsSecondsSinceTheEpoch) {
  port::rt::SystemClock clock;
  timespec before{};
  timespec after{};
  // The reading is bracketed by two others and compared in whole seconds, so it may cross into a
  // new second: 10, 11 and 11 passes.
  clock_gettime(CLOCK_REALTIME, &before);
  const WallTime wall = clock.wall_now();
  clock_gettime(CLOCK_REALTIME, &after);
  EXPECT_GE(wall.seconds, before.tv_sec);
  EXPECT_LE(wall.seconds, after.tv_sec);
  EXPECT_GE(wall.milliseconds, 0);
  EXPECT_LT(wall.milliseconds, 1000);
}

TEST(SystemClock, MonotonicTimeNeverRunsBackwards) {
  port::rt::SystemClock clock;
  int64_t previous = clock.now_ms();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = clock.now_ms();
    // Equal readings are allowed, since many turns of the loop fit into one millisecond.
    EXPECT_GE(now, previous);
    previous = now;
  }
}

TEST(ThreadId, IsTheKernelThreadId) {
  // The test runs on the process's first thread, whose kernel id is the process id.
  EXPECT_EQ(port::rt::current_thread_id(), static_cast<uint64_t>(getpid()));
  EXPECT_EQ(port::rt::current_thread_id(), port::rt::current_thread_id());

  uint64_t other = 0;
  // Joining before the read makes the other thread's write visible and keeps the two from racing.
  std::thread([&other] { other = port::rt::current_thread_id(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, port::rt::current_thread_id());
}

}  // namespace
