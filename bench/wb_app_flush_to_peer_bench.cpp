// The full path of a whiteboard change between two engines made through AnnoEngineCreate: one
// application's flush (its clock's tick, stepped on a manual clock so that the 200 ms wait is
// left out) hands the change's message to its host as RTP packets under the identity cipher, the
// stand-in service reassembles and relays it, and the peer engine takes the packets through
// ReceiveWhiteboardData, reassembles them and hands the message to its SDK, whose change reaches
// the peer's document. A run ends once nothing is in flight anywhere (the sender's echo taken
// too); the waits are on conditions only.
// A drag is one attribute update (a move of the stroke) per message (median_us: one, from the
// flush until the peer's document holds it); a drag stream flushes a batch of them, one message
// each, before it waits; the large case is a new stroke on the page whose message is about 100 KB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "port/rt/clock.h"
#include "port/rt/main_queue.h"
#include "port/rt/timer_source.h"
#include "tests/whiteboard/app/dc_app_meeting_fixture.h"

namespace {

using dc_app_test::DCAppMeeting;
using dc_app_test::MeetingSide;
using Clock = std::chrono::steady_clock;

// Points of a stroke whose message is about 100 KB (8 bytes a point, and the stroke's other
// attributes).
constexpr int kLargeStrokePoints = 12750;

// The board with both engines joined and a stroke on a page of the first one's, which both hold.
// The main queue is the calling thread's and the process clock a manual one while it lives.
class Board {
 public:
  Board() {
    port::rt::set_clock(&clock_);
    port::rt::MainQueue::instance().attach_current_thread();
    meeting_ = std::make_unique<DCAppMeeting>();
    ok_ = meeting_->Ok() && meeting_->StartAndJoinBoth();
    if (!ok_) return;
    drawn_ = meeting_->DrawStroke(Sender(), DCAppMeeting::Zigzag(40));
    ok_ = drawn_.stroke_id != 0 && Flush() && meeting_->Settle() && FindStroke();
    Forget();
  }
  ~Board() {
    stroke_.reset();
    meeting_.reset();
    port::rt::cancel_all_timer_sources();
    port::rt::MainQueue::instance().detach();
    port::rt::set_clock(nullptr);
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  bool Ok() const { return ok_; }
  MeetingSide& Sender() { return meeting_->a; }
  MeetingSide& Peer() { return meeting_->b; }

  // The application's flush: one tick of its clock (the peer's ticks too, with nothing to send).
  bool Flush() { return port::rt::advance_manual_clock(clock_, CDCApp::CWbAppClock::kTickMs); }
  bool Settle() { return meeting_->Settle(); }
  // The stroke moved, one attribute update.
  bool Drag() {
    offset_ += 1.0f;
    return meeting_->Edit(Sender(), [&](wbsdk::data::CWBDoc&) {
      stroke_->SetTransform({1, 0, 0, 1, offset_, offset_});
    });
  }
  // A new stroke on the page.
  bool DrawLargeStroke() {
    return meeting_->AddStroke(Sender(), drawn_.page_id, DCAppMeeting::Zigzag(kLargeStrokePoints)) != 0;
  }
  // The changes the peer's SDK client reported to its application since the last Forget.
  size_t PeerChanges() const { return meeting_->b.changes.events.size(); }
  uint32_t SentMessages() const { return meeting_->a.app->SentCount(); }
  // The bytes of the packets the sender's host sent since the last Forget.
  uint64_t SentBytes() const {
    uint64_t bytes = 0;
    for (const port::test::SinkCall& call : meeting_->a.sink.calls()) {
      if (call.interface_index == port::test::kPacketInterface) bytes += call.bytes.size();
    }
    return bytes;
  }
  // What the hosts and the peer's document kept (outside the timed part).
  void Forget() {
    for (MeetingSide* side : {&meeting_->a, &meeting_->b}) {
      side->sink.clear();
      side->forwarded.clear();
      side->changes.events.clear();
    }
  }

 private:
  bool FindStroke() {
    wbsdk::ScopedWBSdkContext scope(Sender().SdkClient()->Context());
    std::shared_ptr<wbsdk::data::IWBElement> element;
    if (Sender().SdkClient()->GetWBData()->GetElement(drawn_.stroke_id, element) != 0) return false;
    stroke_ = std::dynamic_pointer_cast<wbsdk::data::CWBObj>(element);
    return stroke_ != nullptr;
  }

  port::rt::ManualClock clock_;
  std::unique_ptr<DCAppMeeting> meeting_;
  dc_app_test::DrawnStroke drawn_;
  std::shared_ptr<wbsdk::data::CWBObj> stroke_;
  float offset_ = 0;
  bool ok_ = false;
};

double MedianMicroseconds(std::vector<double> times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Makes `batch` changes, each flushed as a message of its own, then waits until nothing is in
// flight; the peer's document must have taken at least one change per message. The time is
// from the first flush to the end of the wait, less the changes made in between.
template <typename Change>
void RunFlushToPeer(benchmark::State& state, int batch, Change&& change) {
  Board board;
  if (!board.Ok()) {
    state.SkipWithError("the engines could not join");
    return;
  }
  std::vector<double> times;
  uint64_t messages = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    const uint32_t sent_before = board.SentMessages();
    bool flushed = true;
    // The changes are made before their flushes; their own time is left out.
    Clock::duration changing{};
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < batch; ++i) {
      const Clock::time_point change_start = Clock::now();
      flushed = change(board) && flushed;
      changing += Clock::now() - change_start;
      flushed = board.Flush() && flushed;
    }
    const bool settled = board.Settle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start - changing).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e6 / batch);
    messages += board.SentMessages() - sent_before;
    bytes += board.SentBytes();
    if (!flushed || !settled || board.PeerChanges() < static_cast<size_t>(batch)) {
      state.SkipWithError("a change did not reach the peer's document");
      break;
    }
    board.Forget();
  }
  const double iterations = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["median_us"] = MedianMicroseconds(std::move(times));
  // One message per change, else the loop measured something else.
  state.counters["messages_per_change"] = static_cast<double>(messages) / (iterations * batch);
  state.counters["packet_bytes_per_change"] = static_cast<double>(bytes) / (iterations * batch);
}

void BM_AppFlushToPeerDragMessage(benchmark::State& state) {
  RunFlushToPeer(state, 1, [](Board& board) { return board.Drag(); });
}
void BM_AppFlushToPeerDragStream(benchmark::State& state) {
  RunFlushToPeer(state, static_cast<int>(state.range(0)), [](Board& board) { return board.Drag(); });
}
void BM_AppFlushToPeerLargeStroke(benchmark::State& state) {
  RunFlushToPeer(state, 1, [](Board& board) { return board.DrawLargeStroke(); });
}

// The service keeps at most kMaxDocEvents events of a document: the runs stay well below that.
BENCHMARK(BM_AppFlushToPeerDragMessage)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppFlushToPeerDragStream)->Arg(50)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppFlushToPeerLargeStroke)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
