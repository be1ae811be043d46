// Transactions and the merge: the due test across the clock's wrap, requests merged into one run
// per tick, a request made while the transaction runs, and a merge that goes away.
#include "engine/anno_transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/anno_ms_clock.h"
#include "engine/anno_timer.h"
#include "port/rt/clock.h"
#include "port/test/port_test.h"

namespace {

// Drives the transaction base class and the merge on a clock that the tests step by hand, so
// elapsed time is exact. CountingTransaction stands in for real work and counts its runs, and the
// merge holds a plain pointer to it. A request goes in through SetPending, waits for the merge's
// timer, and comes out as one Execute when the fixture's advance reaches a tick. The transaction
// is therefore declared before its merge in each test, so that it is destroyed after it.
constexpr uint32_t kMergePeriodMs = 60;

class CountingTransaction final : public CAnnoTransaction {
 public:
  explicit CountingTransaction(uint32_t interval_ms) : CAnnoTransaction(interval_ms) {}
  CountingTransaction(uint32_t interval_ms, uint32_t stamp)
      : CAnnoTransaction(interval_ms, stamp) {}

  void Destroy() override { ++destroyed; }
  // The count goes up before the callback, so on_execute sees 1 during the first run and can tell
  // the runs apart.
  uint32_t Execute() override {
    ++runs;
    if (on_execute) on_execute();
    return 0;
  }
  bool IsDue() override { return IntervalElapsed(); }
  bool IsDueAt(uint32_t now_ms) override { return IntervalElapsedAt(now_ms); }

  int runs = 0;
  int destroyed = 0;
  std::function<void()> on_execute;
};

class AnnoTransactionTest : public port::test::PortTest {};

TEST_F(AnnoTransactionTest, IsDueOnceTheIntervalPassedOnTheMillisecondClock) {
  struct DueCase {
    const char* name;
    int64_t stamp_at_ms;  // monotonic time when the transaction is made
    uint32_t interval_ms;
    int64_t wait_ms;
    bool due;
  };
  // A wait of 200 ms takes the clock from 1'048'575'900 to 1'048'576'100, with the wrap in
  // between. The elapsed time must still come out as 200: due for an interval of 200, not due for
  // 201.
  constexpr int64_t kJustBeforeWrap = 1'048'575'900;
  const DueCase cases[] = {
      {"interval 0 at once", 5'000, 0, 0, true},
      {"one short", 5'000, 100, 99, false},
      {"exactly the interval", 5'000, 100, 100, true},
      {"across the wrap, 200 passed", kJustBeforeWrap, 200, 200, true},
      {"across the wrap, one short", kJustBeforeWrap, 201, 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port::rt::ManualClock case_clock;
    case_clock.step(c.stamp_at_ms);
    port::rt::set_clock(&case_clock);
    // The one-argument constructor stamps the current time, so the case's clock must be installed
    // and stepped to stamp_at_ms before this line.
    CountingTransaction transaction(c.interval_ms);
    case_clock.step(c.wait_ms);
    EXPECT_EQ(transaction.IsDue(), c.due);
    // The same answer against a reading taken by the caller.
    EXPECT_EQ(transaction.IsDueAt(AnnoMsClockNow()), c.due);
    // The fixture's clock goes back in before case_clock leaves scope; otherwise the global clock
    // would point at a destroyed object.
    port::rt::set_clock(&clock());
  }
}

TEST_F(AnnoTransactionTest, KeepsItsIntervalAndStamp) {
  clock().step(1'234);
  const CountingTransaction stamped_now(40);
  EXPECT_EQ(stamped_now.Interval(), 40u);
  EXPECT_EQ(stamped_now.StartStamp(), 1'234u);
  // The clock stands at 1'234 here, so reading back 99 shows that a given stamp is kept and not
  // replaced by the current time.
  const CountingTransaction stamped(7, 99);
  EXPECT_EQ(stamped.StartStamp(), 99u);
}

TEST_F(AnnoTransactionTest, RequestsBeforeATickRunTheTransactionOnce) {
  CountingTransaction transaction(0);
  CAnnoTransactionMerge merge(&transaction, kMergePeriodMs);
  merge.SetPending();
  merge.SetPending();
  EXPECT_TRUE(merge.IsPending());
  // At 59 ms the timer has not fired; the one further millisecond below completes the 60 ms
  // period.
  advance(kMergePeriodMs - 1);
  EXPECT_EQ(transaction.runs, 0);
  advance(1);
  EXPECT_EQ(transaction.runs, 1);
  EXPECT_FALSE(merge.IsPending());
  advance(3 * kMergePeriodMs);  // no further request, no further run
  EXPECT_EQ(transaction.runs, 1);
  EXPECT_EQ(transaction.destroyed, 0);  // the merge does no counting
}

TEST_F(AnnoTransactionTest, RequestMadeWhileTheTransactionRunsIsKeptForTheNextTick) {
  CountingTransaction transaction(0);
  CAnnoTransactionMerge merge(&transaction, kMergePeriodMs);
  transaction.on_execute = [&] {
    // Asking again in the first run alone keeps the sequence finite: the first tick runs and
    // re-arms, the second runs, the third finds nothing. The merge has to clear its flag before it
    // calls Execute, or clearing it afterwards would wipe out this request.
    if (transaction.runs == 1) merge.SetPending();
  };
  merge.SetPending();
  advance(kMergePeriodMs);
  EXPECT_EQ(transaction.runs, 1);
  EXPECT_TRUE(merge.IsPending());
  advance(kMergePeriodMs);
  EXPECT_EQ(transaction.runs, 2);
  advance(kMergePeriodMs);
  EXPECT_EQ(transaction.runs, 2);
}

TEST_F(AnnoTransactionTest, RequestsFromManyThreadsBeforeATickRunOnce) {
  constexpr int kThreads = 4;
  constexpr int kRequestsEach = 1000;
  CountingTransaction transaction(0);
  CAnnoTransactionMerge merge(&transaction, kMergePeriodMs);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&merge] {
      for (int i = 0; i < kRequestsEach; ++i) merge.SetPending();
    });
  }
  // Joining first puts all 4000 requests ahead of the first tick. Two periods then pass, so a
  // request left over from the first tick would show up as a second run.
  for (auto& thread : threads) thread.join();
  advance(2 * kMergePeriodMs);
  EXPECT_EQ(transaction.runs, 1);
}

TEST_F(AnnoTransactionTest, DestroyedMergeTakesItsTimerAndRunsNothing) {
  // The registry is compared with its size beforehand, so timers that are already registered do
  // not matter.
  const size_t timers_before = AnnoTimerRegistrySize();
  CountingTransaction transaction(0);
  auto merge = std::make_unique<CAnnoTransactionMerge>(&transaction, kMergePeriodMs);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before + 1);
  merge->SetPending();
  // The merge goes away with a request still pending; the three periods stepped below would expose
  // a timer that outlived it.
  merge.reset();
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before);
  advance(3 * kMergePeriodMs);
  EXPECT_EQ(transaction.runs, 0);
}

TEST_F(AnnoTransactionTest, MergeWithoutTransactionTicksHarmlessly) {
  CAnnoTransactionMerge merge(nullptr, kMergePeriodMs);
  EXPECT_TRUE(logs().contains("[CAnnoTransactionMerge::CAnnoTransactionMerge] no transaction"));
  // The missing transaction is reported at construction, yet the flag still works: the tick clears
  // it with nothing to run.
  merge.SetPending();
  advance(kMergePeriodMs);
  EXPECT_FALSE(merge.IsPending());
}

}  // namespace
