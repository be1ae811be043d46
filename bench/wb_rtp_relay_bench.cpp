// The relay of whiteboard messages through the stand-in service over RTP: one client's
// communicator sends (identity cipher, framing, its host's packet sink), the service's link
// reassembles on its receive worker and the engine worker, the service takes the message on the
// main queue and frames the echo and the fan-out back, and both clients' communicators reassemble
// them and hand them to the main queue, where the run ends once the other client holds the
// message. The waits are on conditions only (no tick of the receive worker is ever waited out).
// A drag is one small data event per send (median_us: the median time of one, there and back);
// a drag stream sends a batch before it waits; the large case is a 100 KB data event.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/wbservice/wb_standin_rtp_service.h"
#include "port/rt/main_queue.h"
#include "tests/host/wbservice/wb_rtp_client.h"

namespace {

using wbservice::WBStandInRtpService;
using wbservice::testing::DataEventOfSize;
using wbservice::testing::JoinMessage;
using wbservice::testing::RtpClient;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kChannel = 42;
constexpr std::chrono::milliseconds kFailsafe{10000};
// A drag's move of one object: about the size of a transform update.
constexpr size_t kDragMessageBytes = 120;
constexpr size_t kLargeMessageBytes = 100 * 1024;

// Two clients on one channel, joined to the service's document. The main queue is the
// calling thread's for as long as it lives.
class Relay {
 public:
  Relay() {
    port::rt::MainQueue::instance().attach_current_thread();
    network_ = std::make_unique<WBStandInRtpService>();
    sender_ = std::make_unique<RtpClient>(*network_, 5, kChannel);
    other_ = std::make_unique<RtpClient>(*network_, 6, kChannel);
    ok_ = sender_->Started() && other_->Started() &&
          sender_->Send(JoinMessage(11)) == RtpSendResult::kSent &&
          other_->Send(JoinMessage(12)) == RtpSendResult::kSent && Settle() &&
          network_->Service().Users(wbservice::testing::kRtpDocId).size() == 2;
    Forget();
  }
  ~Relay() {
    other_.reset();
    sender_.reset();
    network_.reset();
    port::rt::MainQueue::instance().detach();
  }

  bool Settle() {
    return network_->Settle({&sender_->Communicator(), &other_->Communicator()}, kFailsafe);
  }
  // What the clients and their sinks kept (outside the timed part).
  void Forget() {
    sender_->Forget();
    other_->Forget();
    sender_->Sink().clear();
    other_->Sink().clear();
  }
  bool Send(const std::string& message) { return sender_->Send(message) == RtpSendResult::kSent; }
  size_t Arrived() const { return other_->DataEvents().size(); }
  bool Ok() const { return ok_; }

 private:
  std::unique_ptr<WBStandInRtpService> network_;
  std::unique_ptr<RtpClient> sender_;
  std::unique_ptr<RtpClient> other_;
  bool ok_ = false;
};

double MedianMicroseconds(std::vector<double> times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Sends `batch` messages of `size` bytes, then waits until the other client holds them all.
void RunRelay(benchmark::State& state, size_t size, int batch) {
  Relay relay;
  if (!relay.Ok()) {
    state.SkipWithError("the clients could not join");
    return;
  }
  const std::string message = DataEventOfSize(size, 11, "drag").SerializeAsString();
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    bool sent = true;
    for (int i = 0; i < batch; ++i) sent = relay.Send(message) && sent;
    const bool settled = relay.Settle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e6 / batch);
    if (!sent || !settled || relay.Arrived() != static_cast<size_t>(batch)) {
      state.SkipWithError("a message did not arrive");
      break;
    }
    relay.Forget();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(size));
  state.counters["median_us"] = MedianMicroseconds(std::move(times));
}

void BM_RtpRelayDragMessage(benchmark::State& state) { RunRelay(state, kDragMessageBytes, 1); }
void BM_RtpRelayDragStream(benchmark::State& state) {
  RunRelay(state, kDragMessageBytes, static_cast<int>(state.range(0)));
}
void BM_RtpRelayLargeMessage(benchmark::State& state) { RunRelay(state, kLargeMessageBytes, 1); }

// The service keeps at most kMaxDocEvents events of a document: the runs stay well below that.
BENCHMARK(BM_RtpRelayDragMessage)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtpRelayDragStream)->Arg(50)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RtpRelayLargeMessage)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
