// One run of the receive channel over a fuzz input.
#include "fuzz/rtp_recv_world.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>

#include "net/rtp/anno_rtp_recv_channel.h"
#include "net/rtp/rtp_header.h"
#include "port/test/fake_host_sink.h"
#include "port/tkb/thread_mgr.h"

namespace anno_fuzz {
namespace {

constexpr size_t kFrameLengthSize = 2;
// A pass holds at most this many packets back: more only repeat what fewer reach.
constexpr size_t kMaxFrames = 4096;

[[noreturn]] void Fail(const char* what, size_t value) {
  std::fprintf(stderr, "rtp_recv_fuzz: %s (%zu)\n", what, value);
  std::abort();
}

// The engine worker's stand-in: keeps posted messages until Drain runs them on this thread.
class HeldWorker final : public tkb::thread_wrapper_t {
 public:
  // Messages still held are released without being run, as what they refer to may be gone by now.
  ~HeldWorker() override { Drain(false); }
  int post_msg(tkb::msg_it* msg, void*) override {
    held_.push_back(msg);
    return 0;
  }
  tkb::tid_t get_tid() const override { return 0; }
  // Answers at once without waiting: nothing but Drain empties the queue, and it runs on this same
  // thread.
  bool wait_idle(int) override { return held_.empty(); }
  size_t Held() const { return held_.size(); }
  void Drain(bool run = true) {
    while (!held_.empty()) {
      tkb::msg_it* const msg = held_.front();
      // Taken off before it runs, so a message that posts another only lengthens the queue, and
      // the loop goes on to that one too.
      held_.pop_front();
      if (run) msg->run();
      msg->release();
    }
  }

 private:
  std::deque<tkb::msg_it*> held_;
};

class CountingObserver final : public CAnnoChannelObserver {
 public:
  uint32_t OnRecvMessage(uint32_t, const uint8_t* data, uint32_t length, uint32_t) override {
    if (data == nullptr || length == 0) Fail("an empty message was delivered", length);
    ++delivered;
    return 0;
  }
  size_t delivered = 0;
};

}  // namespace

RtpRecvOutcome RunRtpRecvInput(const uint8_t* data, size_t size) {
  RtpRecvOutcome outcome;
  if (size == 0) return outcome;
  const uint8_t flags = data[0];
  // Adding one keeps the divisor above zero; with flags 0 a pass follows every packet.
  const size_t pass_every = (flags & kPassEveryMask) + 1u;
  const bool remove_at_pass = (flags & kRemoveAtPassFlag) != 0;
  ++data;
  --size;

  port::test::FakeHostSink sink;
  sink.use_test_cipher(true);
  HeldWorker worker;
  CountingObserver observer;
  {
    // Lives in an inner block so that it is destroyed before the observer, worker and sink it
    // uses.
    CAnnoRtpRecvChannel channel(&observer, &sink);
    std::set<uint32_t> ssrcs;
    uint32_t last_ssrc = 0;
    auto pass = [&](bool drain) {
      channel.RunPassNow(&worker);
      for (const uint32_t ssrc : ssrcs) {
        // Asked before the worker drains, for every SSRC accepted so far, including those whose
        // stream was removed since.
        const size_t pending = channel.PendingMessages(ssrc);
        if (pending > kRtpDefaultReorderWindow + 1) Fail("messages left pending after a pass", pending);
      }
      if (!drain) return;
      worker.Drain();
      // Zero means that no packet has been accepted yet, so there is nothing to remove.
      if (remove_at_pass && last_ssrc != 0) channel.RemoveStream(last_ssrc);
      sink.clear();
    };

    size_t frames = 0;
    while (size >= kFrameLengthSize && frames < kMaxFrames) {
      const size_t declared = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
      data += kFrameLengthSize;
      size -= kFrameLengthSize;
      // A length beyond the input is cut to what is left: 1000 declared with 40 bytes remaining
      // gives a 40-byte packet, and the loop then ends.
      const size_t length = declared < size ? declared : size;
      if (channel.AcceptPacket(data, static_cast<uint32_t>(length)) == kRtpPacketAccepted) {
        ++outcome.accepted;
        // The SSRC is at bytes 8 to 11 of an RTP header, read only after acceptance because a
        // refused packet may be shorter.
        last_ssrc = ReadBigEndian32(data + 8);
        ssrcs.insert(last_ssrc);
      }
      data += length;
      size -= length;
      // Refused packets count too, so the passes depend only on the number of frames.
      if (++frames % pass_every == 0) pass(true);
    }
    // The last pass's messages still wait for the worker when the channel stops: they must not
    // run once their streams have gone.
    pass(false);
    outcome.held_at_stop = worker.Held();
    // Noted before the stop, so that any delivery by the held messages, which are really run
    // below, shows up as a difference.
    const size_t before_stop = observer.delivered;
    const int32_t left_out = channel.Stop();
    if (left_out != 0) Fail("buffers still out after the stop", static_cast<size_t>(left_out));
    worker.Drain();
    if (observer.delivered != before_stop) Fail("a message was delivered after the stop", observer.delivered);
  }
  outcome.delivered = observer.delivered;
  return outcome;
}

}  // namespace anno_fuzz
