// The application clock: what one tick does in which order, the request table and the current
// slot with their counts, and transactions that call back into the clock while they run.
#include "whiteboard/app/dc_app_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/whiteboard/app/dc_app_clock_test_support.h"
#include "whiteboard/app/dc_app_loading_transactions.h"

namespace wb_clock_test {
namespace {

// A clock on a real 200 ms timer that only ticks when the test advances time; most tests call
// OnTimer themselves.
std::unique_ptr<CWbAppClock> MakeClock(CWbAppClockHost* host) {
  return std::make_unique<CWbAppClock>(host, CreateAnnoTimer(CWbAppClock::kTickMs));
}

ScriptedTransaction* NewScripted(Journal* journal, const std::string& name, bool due = true) {
  return new ScriptedTransaction(journal, name, due);
}

// Gives a transaction that nothing counted its first and last count, which destroys it.
void DisposeUncounted(CAnnoTransaction* transaction) {
  transaction->AddRef();
  transaction->ReleaseRef();
}

using WbClockTickTest = WbClockTest;

TEST_F(WbClockTickTest, AppliesAtMostFourQueuedEntriesPerTickOldestFirst) {
  const auto clock = MakeClock(&host_);
  host_.QueueEntries(10);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(),
            (Journal{"flush", "expire", "apply 0", "apply 1", "apply 2", "apply 3"}));
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(),
            (Journal{"flush", "expire", "apply 4", "apply 5", "apply 6", "apply 7"}));
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire", "apply 8", "apply 9"}));
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire"}));
}

TEST_F(WbClockTickTest, WithoutSdkClientOnlyTheTransactionsRun) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  host_.QueueEntries(3);
  EXPECT_EQ(AddPendingRequest(clock.get(), 4, NewScripted(&journal_, "request")), 0u);
  clock->SetCurrent(NewScripted(&journal_, "current"));
  EXPECT_EQ(clock->OnTimer(), 0u);
  EXPECT_EQ(TakeJournal(),
            (Journal{"request runs", "request destroyed", "current runs", "current destroyed"}));
  EXPECT_EQ(host_.queued_entries.size(), 3u);
}

// Steps in order: the host's step, then the table in ascending ids, then the current transaction.
TEST_F(WbClockTickTest, RunsHostStepThenRequestsByIdThenCurrent) {
  const auto clock = MakeClock(&host_);
  host_.QueueEntries(1);
  clock->SetCurrent(NewScripted(&journal_, "current"));
  for (const uint32_t id : {9u, 2u, 5u}) {
    AddPendingRequest(clock.get(), id, NewScripted(&journal_, "request " + std::to_string(id)));
  }
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(),
            (Journal{"flush", "expire", "apply 0", "request 2 runs", "request 2 destroyed",
                     "request 5 runs", "request 5 destroyed", "request 9 runs",
                     "request 9 destroyed", "current runs", "current destroyed"}));
  EXPECT_EQ(clock->RequestCount(), 0u);
  EXPECT_EQ(clock->Current(), nullptr);
}

TEST_F(WbClockTickTest, TransactionsNotDueStayUntilTheyAre) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* request = NewScripted(&journal_, "request", false);
  ScriptedTransaction* current = NewScripted(&journal_, "current", false);
  AddPendingRequest(clock.get(), 1, request);
  clock->SetCurrent(current);
  clock->OnTimer();
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(clock->RequestCount(), 1u);
  EXPECT_EQ(clock->Current(), current);

  request->SetDue(true);
  current->SetDue(true);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(),
            (Journal{"request runs", "request destroyed", "current runs", "current destroyed"}));
}

// A time-out-0 request is due at once; when it is met depends on where it was added.
TEST_F(WbClockTickTest, TimeoutZeroRequestRunsInTheTickThatMeetsIt) {
  enum class AddedFrom { kBetweenTicks, kHostStep, kRequestUnderHigherId, kRequestUnderLowerId,
                         kCurrent };
  struct Case {
    const char* name;
    AddedFrom added_from;
    bool runs_in_first_tick;
  };
  const Case cases[] = {
      {"between ticks", AddedFrom::kBetweenTicks, true},
      {"from the host's step", AddedFrom::kHostStep, true},
      {"by a request, higher id", AddedFrom::kRequestUnderHigherId, true},
      {"by a request, lower id", AddedFrom::kRequestUnderLowerId, false},
      {"by the current transaction", AddedFrom::kCurrent, false},
  };
  constexpr uint32_t kAdderId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clock = MakeClock(&host_);
    host_.QueueEntries(1);
    auto add_new = [&] {
      const uint32_t id = c.added_from == AddedFrom::kRequestUnderLowerId ? 3 : 20;
      AddPendingRequest(clock.get(), id, new ScriptedRequest(&journal_, "new", 0));
    };
    host_.on_apply = nullptr;
    switch (c.added_from) {
      case AddedFrom::kBetweenTicks:
        add_new();
        break;
      case AddedFrom::kHostStep:
        host_.on_apply = add_new;
        break;
      case AddedFrom::kRequestUnderHigherId:
      case AddedFrom::kRequestUnderLowerId: {
        ScriptedTransaction* adder = NewScripted(&journal_, "adder");
        adder->on_execute = add_new;
        AddPendingRequest(clock.get(), kAdderId, adder);
        break;
      }
      case AddedFrom::kCurrent: {
        ScriptedTransaction* adder = NewScripted(&journal_, "adder");
        adder->on_execute = add_new;
        clock->SetCurrent(adder);
        break;
      }
    }
    clock->OnTimer();
    const Journal first = TakeJournal();
    const bool ran_first = std::find(first.begin(), first.end(), "new runs") != first.end();
    EXPECT_EQ(ran_first, c.runs_in_first_tick);
    clock->OnTimer();
    const Journal second = TakeJournal();
    const bool ran_second = std::find(second.begin(), second.end(), "new runs") != second.end();
    EXPECT_EQ(ran_second, !c.runs_in_first_tick);
    EXPECT_EQ(clock->RequestCount(), 0u);
    host_.on_apply = nullptr;
  }
}

TEST_F(WbClockTickTest, InTickOnlyWhileATickRuns) {
  const auto clock = MakeClock(&host_);
  host_.QueueEntries(1);
  bool in_tick_at_host = false;
  bool in_tick_at_request = false;
  bool in_tick_at_current = false;
  host_.on_apply = [&] { in_tick_at_host = clock->InTick(); };
  ScriptedTransaction* request = NewScripted(&journal_, "request");
  request->on_execute = [&] { in_tick_at_request = clock->InTick(); };
  AddPendingRequest(clock.get(), 1, request);
  ScriptedTransaction* current = NewScripted(&journal_, "current");
  current->on_execute = [&] { in_tick_at_current = clock->InTick(); };
  clock->SetCurrent(current);
  EXPECT_FALSE(clock->InTick());
  clock->OnTimer();
  EXPECT_FALSE(clock->InTick());
  EXPECT_TRUE(in_tick_at_host);
  EXPECT_TRUE(in_tick_at_request);
  EXPECT_TRUE(in_tick_at_current);
}

// The clock's own timer drives it every 200 ms once attached.
TEST_F(WbClockTickTest, TicksEveryTwoHundredMsOnItsTimer) {
  const auto clock = MakeClock(&host_);
  EXPECT_EQ(clock->Host(), &host_);
  advance(CWbAppClock::kTickMs - 1);
  EXPECT_TRUE(TakeJournal().empty());
  advance(1);
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire"}));
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire"}));
}

using WbClockTableTest = WbClockTest;

TEST_F(WbClockTableTest, AddingNullGivesOneAndStoresNothing) {
  const auto clock = MakeClock(&host_);
  EXPECT_EQ(AddPendingRequest(clock.get(), 1, nullptr), 1u);
  EXPECT_EQ(clock->RequestCount(), 0u);
}

TEST_F(WbClockTableTest, WithoutClockAddGivesOneFindNullRemoveNothing) {
  ScriptedRequest* request = new ScriptedRequest(&journal_, "request", 0);
  EXPECT_EQ(AddPendingRequest(nullptr, 1, request), 1u);
  EXPECT_EQ(request->RefCount(), 0u);
  EXPECT_EQ(FindPendingRequest(nullptr, 1), nullptr);
  RemovePendingRequest(nullptr, 1);
  DisposeUncounted(request);
  EXPECT_EQ(TakeJournal(), (Journal{"request destroyed"}));
}

// The first transaction stored under an id stays; the second gets no count from the table.
TEST_F(WbClockTableTest, AddingUnderAPresentIdLeavesTheTableUnchanged) {
  const auto clock = MakeClock(&host_);
  ScriptedRequest* first = new ScriptedRequest(&journal_, "first", 0);
  ScriptedRequest* second = new ScriptedRequest(&journal_, "second", 0);
  EXPECT_EQ(AddPendingRequest(clock.get(), 7, first), 0u);
  EXPECT_EQ(AddPendingRequest(clock.get(), 7, second), 0u);
  EXPECT_EQ(clock->RequestCount(), 1u);
  EXPECT_EQ(FindPendingRequest(clock.get(), 7), first);
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(second->RefCount(), 0u);
  EXPECT_TRUE(TakeJournal().empty());  // the refused one was not destroyed on the way
  DisposeUncounted(second);
  EXPECT_EQ(TakeJournal(), (Journal{"second destroyed"}));
}

TEST_F(WbClockTableTest, FindAnswersOnlyAsynchronousRequests) {
  const auto clock = MakeClock(&host_);
  ScriptedRequest* request = new ScriptedRequest(&journal_, "request", 30000);
  AddPendingRequest(clock.get(), 1, request);
  AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "other class"));
  AddPendingRequest(clock.get(), 3, new CWbDocLoadingTransaction(&host_));
  EXPECT_EQ(FindPendingRequest(clock.get(), 1), request);
  EXPECT_EQ(FindPendingRequest(clock.get(), 2), nullptr);
  EXPECT_EQ(FindPendingRequest(clock.get(), 3), nullptr);
  EXPECT_EQ(FindPendingRequest(clock.get(), 4), nullptr);
  EXPECT_EQ(clock->RequestCount(), 3u);
}

TEST_F(WbClockTableTest, RemoveDropsTheTablesCountOnly) {
  const auto clock = MakeClock(&host_);
  AddPendingRequest(clock.get(), 1, NewScripted(&journal_, "table only"));
  ScriptedTransaction* shared = NewScripted(&journal_, "also current");
  AddPendingRequest(clock.get(), 2, shared);
  clock->SetCurrent(shared);

  RemovePendingRequest(clock.get(), 5);  // absent: nothing
  EXPECT_EQ(clock->RequestCount(), 2u);
  RemovePendingRequest(clock.get(), 1);
  EXPECT_EQ(TakeJournal(), (Journal{"table only destroyed"}));
  RemovePendingRequest(clock.get(), 2);
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(shared->RefCount(), 1u);
  EXPECT_EQ(clock->RequestCount(), 0u);
}

// A request held only by the table dies with the table; one held by the current slot too lives on.
TEST_F(WbClockTableTest, ClearingTheTableDestroysWhatOnlyItHeld) {
  const auto clock = MakeClock(&host_);
  AddPendingRequest(clock.get(), 1, NewScripted(&journal_, "one", false));
  AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "two", false));
  ScriptedTransaction* shared = NewScripted(&journal_, "shared", false);
  AddPendingRequest(clock.get(), 3, shared);
  clock->SetCurrent(shared);
  clock->ClearRequests();
  EXPECT_EQ(TakeJournal(), (Journal{"one destroyed", "two destroyed"}));
  EXPECT_EQ(clock->RequestCount(), 0u);
  EXPECT_EQ(clock->Current(), shared);
  EXPECT_EQ(shared->RefCount(), 1u);
}

using WbClockCurrentTest = WbClockTest;

TEST_F(WbClockCurrentTest, SetCurrentHoldsOneCountAndDropsThePrevious) {
  const auto clock = MakeClock(&host_);
  ScriptedTransaction* first = NewScripted(&journal_, "first", false);
  clock->SetCurrent(first);
  EXPECT_EQ(clock->Current(), first);
  EXPECT_EQ(first->RefCount(), 1u);
  ScriptedTransaction* second = NewScripted(&journal_, "second", false);
  clock->SetCurrent(second);
  EXPECT_EQ(TakeJournal(), (Journal{"first destroyed"}));
  EXPECT_EQ(clock->Current(), second);
  clock->SetCurrent(nullptr);
  EXPECT_EQ(TakeJournal(), (Journal{"second destroyed"}));
  EXPECT_EQ(clock->Current(), nullptr);
}

// Setting the current transaction again must not drop its only count before taking the new one.
TEST_F(WbClockCurrentTest, SettingTheCurrentAgainKeepsItAlive) {
  const auto clock = MakeClock(&host_);
  ScriptedTransaction* current = NewScripted(&journal_, "current", false);
  clock->SetCurrent(current);
  clock->SetCurrent(current);
  EXPECT_TRUE(TakeJournal().empty());
  EXPECT_EQ(clock->Current(), current);
  EXPECT_EQ(current->RefCount(), 1u);
}

// A transaction both current and in the table becomes due: it runs once, leaves both places and
// is destroyed. The package download reports its time-out only while it is the current one.
TEST_F(WbClockCurrentTest, TransactionBothCurrentAndRequestedRunsOncePerTick) {
  const auto clock = MakeClock(&host_);
  ScriptedTransaction* download = NewScripted(&journal_, "download");
  download->on_execute = [&] {
    if (clock->Current() == download) host_.ReportLoadingResult(124006);
  };
  clock->SetCurrent(download);
  AddPendingRequest(clock.get(), 0, download);
  host_.has_sdk_client = false;
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"download runs", "report 124006", "download destroyed"}));
  EXPECT_EQ(clock->Current(), nullptr);
  EXPECT_EQ(clock->RequestCount(), 0u);
}

// A current transaction whose run installs the next step keeps that step current.
TEST_F(WbClockCurrentTest, CurrentThatInstallsANewCurrentKeepsIt) {
  const auto clock = MakeClock(&host_);
  ScriptedTransaction* next = NewScripted(&journal_, "next", false);
  ScriptedTransaction* first = NewScripted(&journal_, "first");
  first->on_execute = [&] { clock->SetCurrent(next); };
  clock->SetCurrent(first);
  clock->OnTimer();
  EXPECT_EQ(clock->Current(), next);
  EXPECT_EQ(next->RefCount(), 1u);
  const Journal journal = TakeJournal();
  EXPECT_EQ(journal.back(), "first destroyed");
}

// A request that ran this tick and installed itself as current leaves the slot as well: a
// timed-out step is over, wherever it was held.
TEST_F(WbClockCurrentTest, RequestThatMadeItselfCurrentLeavesTheSlotAfterItsRun) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* request = NewScripted(&journal_, "request");
  request->on_execute = [&] { clock->SetCurrent(request); };
  AddPendingRequest(clock.get(), 1, request);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"request runs", "request destroyed"}));
  EXPECT_EQ(clock->Current(), nullptr);
}

using WbClockReentryTest = WbClockTest;

TEST_F(WbClockReentryTest, RequestThatRemovesItselfRunsToItsEnd) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* request = NewScripted(&journal_, "request");
  bool finished = false;
  request->on_execute = [&] {
    RemovePendingRequest(clock.get(), 1);
    journal_.push_back("after removal");
    finished = true;
  };
  AddPendingRequest(clock.get(), 1, request);
  AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "later"));
  clock->OnTimer();
  EXPECT_TRUE(finished);
  EXPECT_EQ(TakeJournal(), (Journal{"request runs", "after removal", "request destroyed",
                                    "later runs", "later destroyed"}));
  EXPECT_EQ(clock->RequestCount(), 0u);
}

// A run that drops the current transaction, which may be the one running: it runs to its end
// and runs once.
TEST_F(WbClockReentryTest, RunThatDropsTheCurrentRunsToItsEndOnce) {
  struct Case {
    const char* name;
    bool also_requested;
  };
  const Case cases[] = {{"current only", false}, {"current and requested", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clock = MakeClock(&host_);
    host_.has_sdk_client = false;
    ScriptedTransaction* step = NewScripted(&journal_, "step");
    step->on_execute = [&] {
      clock->SetCurrent(nullptr);
      journal_.push_back("after dropping");
    };
    clock->SetCurrent(step);
    if (c.also_requested) AddPendingRequest(clock.get(), 1, step);
    clock->OnTimer();
    EXPECT_EQ(TakeJournal(), (Journal{"step runs", "after dropping", "step destroyed"}));
    EXPECT_EQ(clock->Current(), nullptr);
    EXPECT_EQ(clock->RequestCount(), 0u);
  }
}

// The tick reads the millisecond clock once for its walk. A run that takes time and makes a new
// request stamps it after that reading; the request must not look as if it had waited a whole
// turn of the clock, so it waits for its own time-out.
TEST_F(WbClockReentryTest, RequestMadeByALongRunWaitsForItsOwnTimeout) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* slow = NewScripted(&journal_, "slow");
  slow->on_execute = [&] {
    this->clock().step(50);
    AddPendingRequest(clock.get(), 2, new ScriptedRequest(&journal_, "new", 30));
  };
  AddPendingRequest(clock.get(), 1, slow);
  clock->SetCurrent(new ScriptedRequest(&journal_, "current", 30));
  this->clock().step(30);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"slow runs", "slow destroyed", "current runs",
                                    "current destroyed"}));
  EXPECT_EQ(clock->RequestCount(), 1u);
  this->clock().step(30);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"new runs", "new destroyed"}));
}

// A due test that changes the table (here: removes the next entry) must not leave the walk on an
// entry that is gone.
TEST_F(WbClockReentryTest, DueTestThatRemovesTheNextEntryIsSafe) {
  class RemovingDueTest final : public CAnnoTransaction {
   public:
    RemovingDueTest(CWbAppClock* clock, uint32_t victim)
        : CAnnoTransaction(0, 0), clock_(clock), victim_(victim) {}
    uint32_t Execute() override { return 0; }
    bool IsDue() override {
      RemovePendingRequest(clock_, victim_);
      return false;
    }
    void Destroy() override { delete this; }

   private:
    CWbAppClock* clock_;
    uint32_t victim_;
  };
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  AddPendingRequest(clock.get(), 1, new RemovingDueTest(clock.get(), 2));
  AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "removed"));
  AddPendingRequest(clock.get(), 3, NewScripted(&journal_, "after"));
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"removed destroyed", "after runs", "after destroyed"}));
  EXPECT_EQ(clock->RequestCount(), 1u);
}

// Clearing the table from a run: the later requests never run and die with the table.
TEST_F(WbClockReentryTest, RequestThatClearsTheTableEndsTheWalk) {
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* clearer = NewScripted(&journal_, "clearer");
  clearer->on_execute = [&] { clock->ClearRequests(); };
  AddPendingRequest(clock.get(), 1, clearer);
  AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "later"));
  ScriptedTransaction* current = NewScripted(&journal_, "current");
  clock->SetCurrent(current);
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"clearer runs", "later destroyed", "clearer destroyed",
                                    "current runs", "current destroyed"}));
}

// Stopping the clock from a request's run or the current's run: nothing more runs that tick or
// after, and every count the clock held is dropped.
TEST_F(WbClockReentryTest, RunThatStopsTheClockEndsTheTick) {
  struct Case {
    const char* name;
    bool stopper_is_current;
    Journal expected;
  };
  const Case cases[] = {
      {"from a request", false,
       {"stopper runs", "current destroyed", "later destroyed", "stopper destroyed"}},
      {"from the current", true, {"stopper runs", "stopper destroyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto clock = MakeClock(&host_);
    host_.has_sdk_client = false;
    ScriptedTransaction* stopper = NewScripted(&journal_, "stopper");
    stopper->on_execute = [&] { clock->Stop(); };
    if (c.stopper_is_current) {
      clock->SetCurrent(stopper);
    } else {
      AddPendingRequest(clock.get(), 1, stopper);
      AddPendingRequest(clock.get(), 2, NewScripted(&journal_, "later"));
      clock->SetCurrent(NewScripted(&journal_, "current"));
    }
    clock->OnTimer();
    EXPECT_EQ(TakeJournal(), c.expected);
    EXPECT_EQ(clock->Current(), nullptr);
    EXPECT_EQ(clock->RequestCount(), 0u);
    EXPECT_FALSE(clock->InTick());
    clock->OnTimer();
    advance(2 * CWbAppClock::kTickMs);
    EXPECT_TRUE(TakeJournal().empty());
  }
}

// The host's step may stop the application: the tick applies no further entry and runs nothing.
TEST_F(WbClockReentryTest, HostStepThatStopsTheClockEndsTheTick) {
  const auto clock = MakeClock(&host_);
  host_.QueueEntries(3);
  host_.on_apply = [&] { clock->Stop(); };
  AddPendingRequest(clock.get(), 1, NewScripted(&journal_, "request"));
  clock->OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire", "apply 0", "request destroyed"}));
}

// The real timer's tick may stop the clock, which destroys that very timer.
TEST_F(WbClockReentryTest, StopFromATickOfItsOwnTimer) {
  const size_t timers_before = AnnoTimerRegistrySize();
  const auto clock = MakeClock(&host_);
  host_.has_sdk_client = false;
  ScriptedTransaction* stopper = NewScripted(&journal_, "stopper");
  stopper->on_execute = [&] { clock->Stop(); };
  clock->SetCurrent(stopper);
  advance(CWbAppClock::kTickMs);
  EXPECT_EQ(TakeJournal(), (Journal{"stopper runs", "stopper destroyed"}));
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before);
  advance(2 * CWbAppClock::kTickMs);
  EXPECT_TRUE(TakeJournal().empty());
}

using WbClockLifetimeTest = WbClockTest;

TEST_F(WbClockLifetimeTest, StopDetachesTheTimerDropsCurrentAndClearsRequests) {
  const size_t timers_before = AnnoTimerRegistrySize();
  const auto clock = MakeClock(&host_);
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before + 1);
  AddPendingRequest(clock.get(), 1, NewScripted(&journal_, "request", false));
  clock->SetCurrent(NewScripted(&journal_, "current", false));
  clock->Stop();
  EXPECT_EQ(TakeJournal(), (Journal{"current destroyed", "request destroyed"}));
  EXPECT_EQ(AnnoTimerRegistrySize(), timers_before);
  advance(CWbAppClock::kTickMs);
  EXPECT_TRUE(TakeJournal().empty());
}

// A clock destroyed without Stop still gives back every count it held.
TEST_F(WbClockLifetimeTest, DestroyingTheClockDropsItsCounts) {
  auto clock = MakeClock(&host_);
  AddPendingRequest(clock.get(), 1, NewScripted(&journal_, "request", false));
  clock->SetCurrent(NewScripted(&journal_, "current", false));
  clock.reset();
  EXPECT_EQ(TakeJournal(), (Journal{"current destroyed", "request destroyed"}));
}

TEST_F(WbClockLifetimeTest, ClockWithoutTimerTicksOnlyWhenCalled) {
  CWbAppClock clock(&host_, nullptr);
  advance(CWbAppClock::kTickMs);
  EXPECT_TRUE(TakeJournal().empty());
  clock.OnTimer();
  EXPECT_EQ(TakeJournal(), (Journal{"flush", "expire"}));
}

}  // namespace
}  // namespace wb_clock_test
