// Timer sources: when they fire under a stepped manual clock, suspending and cancelling, handlers
// that change sources, the main queue's loops firing due sources, and refused steps.
#include "port/rt/timer_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "port/rt/main_queue.h"
#include "port/rt/timer_schedule.h"
#include "port/test/port_test.h"

namespace {

using port::rt::MainQueue;
using port::rt::TimerSource;

// Passed to each set_timer call here, yet the expected fire times are the exact deadlines, so this
// leeway must not show up as a delay under the manual clock.
constexpr int64_t kLeewayMs = 1;

struct Fire {
  std::string name;
  int64_t at_ms;
  bool operator==(const Fire&) const = default;
};

// googletest finds this by argument-dependent lookup and prints a failed comparison as name@time
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Fire& fire) {
  return out << fire.name << "@" << fire.at_ms;
}

// Each test arms sources, moves the manual clock and compares fires_ with the full expected
// sequence, so a missing, extra, late or misordered fire fails alike.
class TimerSourceTest : public port::test::PortTest {
 protected:
  // A resumed source that records each fire with the clock's time.
  std::shared_ptr<TimerSource> start(const std::string& name, int64_t delay_ms, int64_t period_ms) {
    auto source = TimerSource::create();
    source->set_timer(delay_ms, period_ms, kLeewayMs);
    source->set_handler([this, name] { record(name); });
    // A new source stays silent until this first resume, so the timer and the handler are both in
    // place before it can fire.
    source->resume();
    return source;
  }

  // The time is read while the handler runs, so it shows where the clock stood at that fire, not
  // where the step was heading.
  void record(const std::string& name) { fires_.push_back({name, clock().now_ms()}); }

  std::vector<Fire> fires_;  // touched on the test thread only
};

TEST_F(TimerSourceTest, FiresAfterItsStartDelayThenEveryPeriodEachAtItsDeadline) {
  const auto source = start("t", 10, 30);
  advance(9);
  EXPECT_TRUE(fires_.empty());
  advance(1);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 10}}));
  // From 10 to 79: the deadlines 10 + 30 = 40 and 70 fall inside the step, while 100 lies beyond
  // it.
  advance(69);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 10}, {"t", 40}, {"t", 70}}));
  EXPECT_EQ(clock().now_ms(), 79);  // the step ends at its target, not at the last fire
}

TEST_F(TimerSourceTest, SourcesFireInDeadlineOrderAndEqualDeadlinesInCreationOrder) {
  const auto every20 = start("a", 20, 20);
  const auto every30 = start("b", 30, 30);
  const auto once60 = start("c", 60, 1000);
  advance(60);
  // At 60 all three are due: a on its third period, b on its second, c on its first. The tie goes
  // by creation, not by which source fired last or has the shorter period.
  EXPECT_EQ(fires_,
            (std::vector<Fire>{{"a", 20}, {"b", 30}, {"a", 40}, {"a", 60}, {"b", 60}, {"c", 60}}));
}

// Each of the three sources lacks exactly one of the requirements, so a fire would name the one
// that is not enforced.
TEST_F(TimerSourceTest, SourceFiresOnlyWithTimerHandlerAndResume) {
  auto unresumed = TimerSource::create();
  unresumed->set_timer(10, 10, kLeewayMs);
  unresumed->set_handler([this] { record("unresumed"); });
  auto no_handler = TimerSource::create();
  no_handler->set_timer(10, 10, kLeewayMs);
  no_handler->resume();
  auto no_timer = TimerSource::create();
  no_timer->set_handler([this] { record("no timer"); });
  no_timer->resume();

  EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), std::nullopt);
  advance(100);
  EXPECT_TRUE(fires_.empty());
}

TEST_F(TimerSourceTest, DeadlinesPassedWhileSuspendedComeAsOneFireOnTheSameGrid) {
  const auto source = start("t", 30, 30);
  advance(30);
  source->suspend();
  source->suspend();
  advance(70);  // deadlines 60 and 90 pass
  source->resume();
  // A zero step moves no time but would still fire anything due, which proves that one resume does
  // not undo two suspends.
  advance(0);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 30}}));  // still suspended once
  source->resume();
  // The missed 60 and 90 merge into one fire at 100, the time of the resume. The next comes at
  // 120, a multiple of 30, not at 100 + 30 = 130.
  advance(20);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 30}, {"t", 100}, {"t", 120}}));
}

TEST_F(TimerSourceTest, ResumeWithoutSuspendIsIgnoredAndLogged) {
  const auto source = start("t", 10, 10);
  source->resume();
  EXPECT_TRUE(logs().contains("[TimerSource::resume] source is not suspended; ignored"));
  source->suspend();  // one suspend is enough to stop it: the extra resume did not count
  advance(50);
  EXPECT_TRUE(fires_.empty());
}

TEST_F(TimerSourceTest, HandlerMayCancelItsOwnSource) {
  auto source = TimerSource::create();
  source->set_timer(10, 10, kLeewayMs);
  // The raw pointer avoids a cycle: a shared_ptr captured here would make the source own itself
  // through its handler. It stays valid because the local source outlives every step.
  source->set_handler([this, raw = source.get()] {
    record("t");
    raw->cancel();
  });
  source->resume();
  // Counted relative to this baseline, after creation, so the check needs no assumption about
  // other live sources.
  const size_t live_before = port::rt::live_timer_source_count();
  advance(50);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 10}}));
  EXPECT_TRUE(source->is_cancelled());
  EXPECT_EQ(port::rt::live_timer_source_count(), live_before - 1);
}

TEST_F(TimerSourceTest, HandlerMayCancelAnotherSourceDueAtTheSameTime) {
  std::shared_ptr<TimerSource> victim;
  auto canceller = TimerSource::create();
  canceller->set_timer(30, 30, kLeewayMs);
  // The victim is captured by reference because it is created only afterwards. That order matters:
  // the canceller is older, so it wins the tie at 30 and cancels the victim before its turn. Its
  // fires at 60 and 90 cancel again, without effect.
  canceller->set_handler([this, &victim] {
    record("canceller");
    victim->cancel();
  });
  canceller->resume();
  victim = start("victim", 30, 30);
  advance(90);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"canceller", 30}, {"canceller", 60}, {"canceller", 90}}));
}

TEST_F(TimerSourceTest, SourceCreatedByAHandlerFiresWithinTheSameStep) {
  std::shared_ptr<TimerSource> child;
  auto parent = TimerSource::create();
  parent->set_timer(30, 1000, kLeewayMs);
  parent->set_handler([this, &child] {
    record("parent");
    // The child's delay counts from the clock inside the handler, 30, not from the step's target
    // 55: it fires at 40 and 50, and 60 is out of reach.
    if (!child) child = start("child", 10, 10);
  });
  parent->resume();
  advance(55);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"parent", 30}, {"child", 40}, {"child", 50}}));
}

TEST_F(TimerSourceTest, HandlerMayRetimeItsOwnSource) {
  auto source = TimerSource::create();
  source->set_timer(30, 30, kLeewayMs);
  source->set_handler([this, raw = source.get()] {
    record("t");
    // Retiming restarts the grid from now: 30 + 5 = 35, then 35 + 50 = 85. Without the time check
    // each fire would retime again, giving 35, 40, 45 and so on.
    if (clock().now_ms() == 30) raw->set_timer(5, 50, kLeewayMs);
  });
  source->resume();
  advance(100);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 30}, {"t", 35}, {"t", 85}}));
}

TEST_F(TimerSourceTest, PeriodBelowOneMillisecondIsRaisedToOne) {
  const auto source = start("t", 0, 0);
  EXPECT_TRUE(logs().contains("[TimerSource::set_timer] period 0 ms raised to 1 ms"));
  // A zero delay is due at the current time, so the step from 0 to 3 holds four fires, not three.
  advance(3);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 0}, {"t", 1}, {"t", 2}, {"t", 3}}));
}

TEST_F(TimerSourceTest, ThrowingHandlerIsLoggedAndKeepsFiring) {
  int fires = 0;
  auto source = TimerSource::create();
  source->set_timer(10, 10, kLeewayMs);
  source->set_handler([&fires] {
    ++fires;
    throw std::runtime_error("bad handler");
  });
  source->resume();
  advance(20);
  EXPECT_EQ(fires, 2);
  EXPECT_TRUE(logs().contains("[TimerSource::fire] handler threw: bad handler"));
}

TEST_F(TimerSourceTest, CancelReleasesTheHandlerAndIsFinal) {
  auto captured = std::make_shared<int>(0);
  auto source = TimerSource::create();
  source->set_timer(10, 10, kLeewayMs);
  source->set_handler([captured] { ++*captured; });
  source->resume();
  // One reference is the local, the other is the handler's copy.
  EXPECT_EQ(captured.use_count(), 2);
  source->cancel();
  EXPECT_EQ(captured.use_count(), 1);

  // After a cancel, a new handler, timer and resume must not bring the source back.
  source->set_handler([this] { record("after cancel"); });
  source->set_timer(1, 1, kLeewayMs);
  source->resume();
  advance(10);
  EXPECT_TRUE(fires_.empty());
  EXPECT_EQ(*captured, 0);
}

TEST_F(TimerSourceTest, HandlersNeverNest) {
  // A handler that pumps the main queue must not find the other due source fired inside it.
  auto pumping = TimerSource::create();
  pumping->set_timer(30, 1000, kLeewayMs);
  pumping->set_handler([this] {
    record("pump begins");
    pump();
    // The other source is already due, yet no deadline is reported while a handler runs; a 0 here
    // would tell a loop there is something to fire at once.
    EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), std::nullopt);
    record("pump ends");
  });
  pumping->resume();
  const auto other = start("other", 30, 1000);
  advance(30);
  EXPECT_EQ(fires_, (std::vector<Fire>{{"pump begins", 30}, {"pump ends", 30}, {"other", 30}}));
}

TEST_F(TimerSourceTest, RefusedStepsChangeNothing) {
  port::rt::ManualClock other_clock;
  EXPECT_FALSE(port::rt::advance_manual_clock(other_clock, 10));
  EXPECT_EQ(other_clock.now_ms(), 0);
  EXPECT_TRUE(logs().contains("[advance_manual_clock] the clock is not the process clock"));

  EXPECT_FALSE(port::rt::advance_manual_clock(clock(), -5));
  EXPECT_TRUE(logs().contains("[advance_manual_clock] -5 ms: time never runs backwards"));

  // Starts true so that the check below also fails if the handler never ran.
  bool nested_result = true;
  auto source = TimerSource::create();
  source->set_timer(10, 1000, kLeewayMs);
  source->set_handler(
      [this, &nested_result] { nested_result = port::rt::advance_manual_clock(clock(), 100); });
  source->resume();
  advance(10);
  EXPECT_FALSE(nested_result);
  EXPECT_EQ(clock().now_ms(), 10);
  EXPECT_TRUE(logs().contains("[advance_manual_clock] called from a timer handler"));
}

TEST_F(TimerSourceTest, TimeUntilTheNextDeadlineFollowsTheClock) {
  const auto source = start("t", 30, 30);
  EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), 30);
  advance(10);
  EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), 20);
  // The clock is now at 35, 5 ms past the deadline at 30; the answer stops at 0 instead of going
  // negative.
  clock().step(25);  // past the deadline without firing
  EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), 0);
  source->suspend();
  EXPECT_EQ(port::rt::timer_schedule::ms_until_next(), std::nullopt);
}

// Each of the main queue's loops fires a source whose deadlines passed, once, on the same grid.
TEST_F(TimerSourceTest, MainQueueLoopsFireDueSources) {
  struct LoopCase {
    const char* name;
    void (*run)();
  };
  const LoopCase loops[] = {
      {"run_until_idle", [] { MainQueue::instance().run_until_idle(0); }},
      {"run_for", [] { MainQueue::instance().run_for(0); }},
      {"run", [] { MainQueue::instance().run(); }},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.name);
    fires_.clear();
    // The clock is not reset between cases: each one moves it by 95 + 24 + 1 = 120, so the origins
    // are 0, 120 and 240.
    const int64_t origin = clock().now_ms();
    auto source = TimerSource::create();
    source->set_timer(30, 30, kLeewayMs);
    source->set_handler([this] {
      record("t");
      MainQueue::instance().stop();  // ends run(); kept for nobody else below
    });
    source->resume();

    // Deadlines 30, 60 and 90 pass with nothing fired, which leaves the firing to the loop under
    // test.
    clock().step(95);
    loop.run();
    EXPECT_EQ(fires_, (std::vector<Fire>{{"t", origin + 95}}));
    advance(24);
    EXPECT_EQ(fires_.size(), 1u);
    advance(1);
    EXPECT_EQ(fires_, (std::vector<Fire>{{"t", origin + 95}, {"t", origin + 120}}));
    source->cancel();
    MainQueue::instance().run_for(0);  // consumes the stops the handler left behind
  }
}

TEST_F(TimerSourceTest, SourceArmedFromAnotherThreadWakesAWaitingRun) {
  std::shared_ptr<TimerSource> source;
  std::thread armer;
  // Starting the thread from a posted task ensures that run() has already begun when the source is
  // armed.
  MainQueue::instance().post([&] {
    // run() is waiting for work once this task returns; the source alone must wake it.
    armer = std::thread([&] {
      source = TimerSource::create();
      source->set_timer(0, 1000, kLeewayMs);
      source->set_handler([this] {
        record("t");
        MainQueue::instance().stop();
      });
      source->resume();
    });
  });
  MainQueue::instance().run();
  // Needed before the locals go away: destroying a joinable std::thread ends the process, and the
  // thread may still be inside resume() on source.
  armer.join();
  EXPECT_EQ(fires_, (std::vector<Fire>{{"t", 0}}));
}

TEST_F(TimerSourceTest, TearDownCancelsLeftoverSources) {
  const auto leftover = start("t", 10, 10);
  EXPECT_GE(port::rt::live_timer_source_count(), 1u);
  // Called by hand so that its effect can be checked while the test still holds the source.
  TearDown();
  EXPECT_TRUE(leftover->is_cancelled());
  EXPECT_EQ(port::rt::live_timer_source_count(), 0u);
  SetUp();  // the framework tears down once more after the test
  advance(50);
  EXPECT_TRUE(fires_.empty());
}

}  // namespace
