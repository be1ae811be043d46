// The document loading and joining steps: their kinds, their 30,000 ms time-out on the wrapping
// millisecond clock, and what their time-out reports, alone and on the clock.
#include "whiteboard/app/dc_app_loading_transactions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/anno_ms_clock.h"
#include "engine/anno_ref_ptr.h"
#include "tests/whiteboard/app/dc_app_clock_test_support.h"
#include "whiteboard/app/dc_app_clock.h"

namespace wb_clock_test {
namespace {

struct StepCase {
  const char* name;
  uint32_t kind;
  uint32_t code;
  // Makes the step, stamped now (no stamp given) or at the stamp.
  std::function<CWbLoadingTransaction*(CWbAppClockHost*)> make_now;
  std::function<CWbLoadingTransaction*(CWbAppClockHost*, uint32_t)> make_stamped;
};

const StepCase kSteps[] = {
    {"document loading", 1, 124001,
     [](CWbAppClockHost* owner) { return new CWbDocLoadingTransaction(owner); },
     [](CWbAppClockHost* owner, uint32_t stamp) {
       return new CWbDocLoadingTransaction(owner, stamp);
     }},
    {"document joining", 2, 124002,
     [](CWbAppClockHost* owner) { return new CWbDocJoiningTransaction(owner); },
     [](CWbAppClockHost* owner, uint32_t stamp) {
       return new CWbDocJoiningTransaction(owner, stamp);
     }},
};

using WbLoadingTransactionTest = WbClockTest;

TEST_F(WbLoadingTransactionTest, KindOwnerTimeoutAndReportedCode) {
  for (const StepCase& step : kSteps) {
    SCOPED_TRACE(step.name);
    clock().step(1'234);
    const auto transaction = CAnnoRefPtr<CWbLoadingTransaction>::AddRef(step.make_now(&host_));
    EXPECT_EQ(transaction->Kind(), step.kind);
    EXPECT_EQ(transaction->Owner(), &host_);
    EXPECT_EQ(transaction->Interval(), 30'000u);
    EXPECT_EQ(transaction->StartStamp(), AnnoMsClockNow());
    EXPECT_EQ(transaction->Execute(), 0u);
    EXPECT_EQ(TakeJournal(), (Journal{"report " + std::to_string(step.code)}));
  }
}

// Due when now minus the stamp (plus the clock's wrap when the stamp is ahead) is not smaller
// than 30,000 ms.
TEST_F(WbLoadingTransactionTest, DueOnceThirtySecondsPassedAcrossTheWrap) {
  struct DueCase {
    const char* name;
    uint32_t stamp;
    int64_t now_ms;  // the millisecond clock reads this (below its wrap)
    bool due;
  };
  const DueCase cases[] = {
      {"one short", 10'000, 39'999, false},
      {"exactly thirty seconds", 10'000, 40'000, true},
      {"long past", 10'000, 900'000, true},
      {"stamped now", 52'000, 52'000, false},
      {"across the wrap, exactly", 1'048'575'900, 29'900, true},
      {"across the wrap, one short", 1'048'575'900, 29'899, false},
  };
  for (const StepCase& step : kSteps) {
    for (const DueCase& c : cases) {
      SCOPED_TRACE(std::string(step.name) + ", " + c.name);
      port::rt::ManualClock case_clock;
      case_clock.step(c.now_ms);
      port::rt::set_clock(&case_clock);
      ASSERT_EQ(AnnoMsClockNow(), static_cast<uint32_t>(c.now_ms));
      const auto transaction =
          CAnnoRefPtr<CWbLoadingTransaction>::AddRef(step.make_stamped(&host_, c.stamp));
      EXPECT_EQ(transaction->IsDue(), c.due);
      port::rt::set_clock(&clock());
    }
  }
}

// As the current step on the clock, the time-out reports once and empties the slot; until then
// every tick leaves it in place.
TEST_F(WbLoadingTransactionTest, CurrentStepTimesOutOnTheTickAfterThirtySeconds) {
  for (const StepCase& step : kSteps) {
    SCOPED_TRACE(step.name);
    host_.has_sdk_client = false;
    const int64_t origin = clock().now_ms();
    CWbAppClock app_clock(&host_, CreateAnnoTimer(CWbAppClock::kTickMs));
    app_clock.SetCurrent(step.make_now(&host_));
    // Ticks fall at origin + 200, 400, ...; the one at origin + 30,000 finds it due.
    advance(30'000 - CWbAppClock::kTickMs);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_NE(app_clock.Current(), nullptr);
    advance(CWbAppClock::kTickMs);
    EXPECT_EQ(clock().now_ms(), origin + 30'000);
    EXPECT_EQ(TakeJournal(), (Journal{"report " + std::to_string(step.code)}));
    EXPECT_EQ(app_clock.Current(), nullptr);
    advance(CWbAppClock::kTickMs);
    EXPECT_TRUE(TakeJournal().empty());
  }
}

// A step without owner reports to nobody and still ends.
TEST_F(WbLoadingTransactionTest, StepWithoutOwnerReportsNothing) {
  for (const StepCase& step : kSteps) {
    SCOPED_TRACE(step.name);
    const auto transaction = CAnnoRefPtr<CWbLoadingTransaction>::AddRef(step.make_now(nullptr));
    EXPECT_EQ(transaction->Execute(), 0u);
    EXPECT_TRUE(TakeJournal().empty());
  }
}

}  // namespace
}  // namespace wb_clock_test
