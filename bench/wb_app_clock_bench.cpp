// The cost of one whiteboard application clock tick while many host requests wait for their
// answers: every request is asked whether it is due (none is), with an SDK client to flush and no
// queued document entries. The goal is 20 us a tick at 1,000 requests. Beside it, the same tick
// over transactions whose due test reads no clock: the walk of the table alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "whiteboard/app/dc_app_async_request_transaction.h"
#include "whiteboard/app/dc_app_clock.h"

namespace {

// An application with an SDK client whose flush, indicator sweep and document queue cost nothing,
// so that the tick's own walk is what is measured.
class IdleClockHost final : public CWbAppClockHost {
 public:
  bool HasSdkClient() override { return true; }
  void FlushSdkBuffers() override {}
  void ExpireIndicators() override {}
  bool ApplyNextQueuedDocEntry() override { return false; }
  uint32_t ReportLoadingResult(uint32_t) override { return 0; }
};

// A request stamped now with the usual 30 s time-out: never due while the benchmark runs.
class WaitingRequest final : public CWbAsyncRequestTransaction {
 public:
  uint32_t Execute() override {
    ++runs;
    return 0;
  }
  static inline int64_t runs = 0;

 private:
  ~WaitingRequest() override = default;
};

// Never due, and says so without reading the clock.
class NeverDue final : public CAnnoTransaction {
 public:
  NeverDue() : CAnnoTransaction(0, 0) {}
  uint32_t Execute() override {
    ++runs;
    return 0;
  }
  bool IsDue() override { return false; }
  void Destroy() override { delete this; }
  static inline int64_t runs = 0;

 private:
  ~NeverDue() override = default;
};

// Ticks a clock whose table holds state.range(0) transactions of kind Waiting.
template <typename Waiting>
void TickWithPending(benchmark::State& state) {
  const auto pending = static_cast<uint32_t>(state.range(0));
  IdleClockHost host;
  CWbAppClock clock(&host, nullptr);  // ticked by hand, no timer
  for (uint32_t id = 0; id < pending; ++id) clock.AddRequest(id, new Waiting);
  Waiting::runs = 0;

  for (auto _ : state) benchmark::DoNotOptimize(clock.OnTimer());

  if (Waiting::runs != 0 || clock.RequestCount() != pending) {
    state.SkipWithError("a request ran or left the table");
  }
  state.counters["requests"] = pending;
}

void BM_WbAppClockTickWithPendingRequests(benchmark::State& state) {
  TickWithPending<WaitingRequest>(state);
}
BENCHMARK(BM_WbAppClockTickWithPendingRequests)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WbAppClockTickWalkOnly(benchmark::State& state) { TickWithPending<NeverDue>(state); }
BENCHMARK(BM_WbAppClockTickWalkOnly)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
