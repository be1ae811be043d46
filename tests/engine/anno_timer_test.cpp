// Main-queue timers: when they tick under manual time, what silences them, the registry, modules
// that create or destroy timers from a tick, and ticks against other threads.
#include "engine/anno_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "port/rt/clock.h"
#include "port/rt/main_queue.h"
#include "port/test/port_test.h"

namespace {

// Records the manual time of every tick and then runs an optional action.
class RecordingModule final : public CAnnoTimerModule {
 public:
  uint32_t OnTimer() override {
    ticks.push_back(port::rt::clock().now_ms());
    // Latched: one tick off the main thread leaves it false for the rest of the test.
    on_tick_main_thread = on_tick_main_thread && port::rt::MainQueue::instance().is_main_thread();
    // Runs after the tick is recorded, so a tick whose action destroys the timer still counts.
    if (action) action();
    return 0;
  }

  std::vector<int64_t> ticks;
  bool on_tick_main_thread = true;
  std::function<void()> action;
};

using Ticks = std::vector<int64_t>;

class AnnoTimerTest : public port::test::PortTest {};

TEST_F(AnnoTimerTest, ThirtyMsTimerTicksEveryThirtyMsAndNeverEarly) {
  // Declared before the timer, so it is destroyed after it and the timer does not outlive the
  // module it calls.
  RecordingModule module;
  const auto timer = CreateAnnoTimer(30);
  timer->SetModule(&module);

  advance(29);
  EXPECT_TRUE(module.ticks.empty());
  advance(1);
  EXPECT_EQ(module.ticks, (Ticks{30}));
  // Moves from 30 to 89, one short of the third tick, so just the tick at 60 is added.
  advance(59);
  EXPECT_EQ(module.ticks, (Ticks{30, 60}));
  advance(1);
  EXPECT_EQ(module.ticks, (Ticks{30, 60, 90}));
  EXPECT_TRUE(module.on_tick_main_thread);
}

// A silenced timer keeps ticking on its grid but calls nothing until it is let through again.
TEST_F(AnnoTimerTest, StopAndClearModuleSilenceItsTicks) {
  struct SilenceCase {
    const char* name;
    void (*silence)(CAnnoTimer&);
    void (*restore)(CAnnoTimer&, CAnnoTimerModule&);
  };
  const SilenceCase cases[] = {
      {"Stop", [](CAnnoTimer& t) { t.Stop(); },
       [](CAnnoTimer& t, CAnnoTimerModule&) { t.Start(); }},
      {"ClearModule", [](CAnnoTimer& t) { t.ClearModule(); },
       [](CAnnoTimer& t, CAnnoTimerModule& m) { t.SetModule(&m); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's clock runs on from one case to the next, so expected times are relative to the
    // start of the case.
    const int64_t origin = clock().now_ms();
    RecordingModule module;
    const auto timer = CreateAnnoTimer(30);
    timer->SetModule(&module);
    advance(30);
    c.silence(*timer);
    // Passes the grid points at origin + 60, + 90 and + 120 in silence. They are dropped and not
    // made up later: the next recorded tick is origin + 150.
    advance(90);
    EXPECT_EQ(module.ticks, (Ticks{origin + 30}));
    c.restore(*timer, module);
    advance(30);
    EXPECT_EQ(module.ticks, (Ticks{origin + 30, origin + 150}));
  }
}

TEST_F(AnnoTimerTest, ModuleRunsOnlyWhileItsTimerRuns) {
  RecordingModule module;
  const auto timer = CreateAnnoTimer(10);
  // A new timer already runs, so it has to be stopped first to show that attaching a module does
  // not start it.
  timer->Stop();
  timer->SetModule(&module);
  advance(50);
  EXPECT_TRUE(module.ticks.empty());
  timer->Start();
  advance(20);
  EXPECT_EQ(module.ticks, (Ticks{60, 70}));
}

TEST_F(AnnoTimerTest, RegistryHoldsEveryLiveTimer) {
  // The registry is shared beyond this test, so sizes are compared with what it held on entry.
  const size_t before = AnnoTimerRegistrySize();
  auto first = CreateAnnoTimer(10);
  auto second = CreateAnnoTimer(20);
  EXPECT_EQ(AnnoTimerRegistrySize(), before + 2);
  first.reset();
  EXPECT_EQ(AnnoTimerRegistrySize(), before + 1);
  second.reset();
  EXPECT_EQ(AnnoTimerRegistrySize(), before);
}

TEST_F(AnnoTimerTest, DestroyedTimerNeverCallsItsModule) {
  RecordingModule module;
  auto timer = CreateAnnoTimer(10);
  timer->SetModule(&module);
  advance(10);
  timer.reset();
  advance(100);
  EXPECT_EQ(module.ticks, (Ticks{10}));
}

TEST_F(AnnoTimerTest, ModuleMayDestroyItsOwnTimerDuringATick) {
  const size_t before = AnnoTimerRegistrySize();
  RecordingModule module;
  auto timer = CreateAnnoTimer(10);
  timer->SetModule(&module);
  // This runs inside the timer's own tick, so the timer object is gone before OnTimer returns to
  // it. The lambda captures the pointer by reference; a second tick would call ClearModule through
  // null.
  module.action = [&timer] {
    timer->ClearModule();
    timer.reset();
  };
  advance(100);
  EXPECT_EQ(module.ticks, (Ticks{10}));
  EXPECT_EQ(AnnoTimerRegistrySize(), before);
}

TEST_F(AnnoTimerTest, ModuleMayCreateATimerDuringATick) {
  RecordingModule parent;
  RecordingModule child;
  const auto parent_timer = CreateAnnoTimer(30);
  std::unique_ptr<CAnnoTimer> child_timer;
  parent_timer->SetModule(&parent);
  parent.action = [&] {
    // Later parent ticks must not replace the child and restart its period.
    if (child_timer) return;
    child_timer = CreateAnnoTimer(10);
    child_timer->SetModule(&child);
  };
  // The child's period counts from its creation at 30, giving 40 and 50; its next tick, and the
  // parent's, would come at 60.
  advance(55);
  EXPECT_EQ(parent.ticks, (Ticks{30}));
  EXPECT_EQ(child.ticks, (Ticks{40, 50}));
}

TEST_F(AnnoTimerTest, ZeroPeriodTicksEveryMillisecondInsteadOfSpinning) {
  RecordingModule module;
  const auto timer = CreateAnnoTimer(0);
  timer->SetModule(&module);
  advance(3);
  // The first tick is due at once, at 0, so 3 ms give four ticks.
  EXPECT_EQ(module.ticks, (Ticks{0, 1, 2, 3}));
}

TEST_F(AnnoTimerTest, TimerMadeOnAnotherThreadTicksOnTheMainThread) {
  RecordingModule module;
  std::unique_ptr<CAnnoTimer> timer;
  std::thread maker([&] {
    timer = CreateAnnoTimer(20);
    timer->SetModule(&module);
  });
  // The join makes the pointer written by the other thread visible here. Manual time stands still
  // meanwhile, so the first tick is still due at 20.
  maker.join();
  advance(40);
  EXPECT_EQ(module.ticks, (Ticks{20, 40}));
  EXPECT_TRUE(module.on_tick_main_thread);
  std::thread destroyer([&] { timer.reset(); });
  destroyer.join();
  advance(40);
  EXPECT_EQ(module.ticks.size(), 2u);
}

// A module may go right after ClearModule returns on another thread: the call must wait for the
// tick that is running it.
TEST_F(AnnoTimerTest, ClearModuleOnAnotherThreadWaitsForTheTickInProgress) {
  RecordingModule module;
  const auto timer = CreateAnnoTimer(10);
  timer->SetModule(&module);
  std::atomic<bool> clearer_started{false};
  std::atomic<bool> tick_finished{false};
  // A plain bool is enough: the clearer writes it and the main thread reads it after the join.
  bool tick_finished_when_cleared = false;
  std::thread clearer;
  module.action = [&] {
    // One clearer is enough, and assigning to a thread that is still joinable would end the
    // program.
    if (clearer.joinable()) return;
    clearer = std::thread([&] {
      clearer_started = true;
      timer->ClearModule();
      // Sampled as soon as ClearModule returns. Had it returned while the action was still
      // sleeping, this would read false.
      tick_finished_when_cleared = tick_finished;
    });
    while (!clearer_started) std::this_thread::yield();
    // Time for the clearer to reach the lock; the expectation below holds however long this is.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tick_finished = true;
  };
  advance(10);
  // Joined after the tick and not within the action, where the tick would wait for the clearer
  // while the clearer waits for the tick.
  clearer.join();
  EXPECT_TRUE(tick_finished_when_cleared);
  advance(50);
  EXPECT_EQ(module.ticks, (Ticks{10}));
}

}  // namespace
