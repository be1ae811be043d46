// Benchmarks of the whole whiteboard RTP link in one process: a message of 64 KB, 1 MB or 16 MB
// sent through a communicator's send path (enciphered by the host, framed, each packet handed to
// the host), the host handing every packet straight to a second communicator's acceptance, and
// that one's receive worker reassembling, deciphering and posting the message to the engine
// worker, where the application takes it. The host's cipher only copies, so that the figures are
// the link's own; bytes_per_second is the message rate, items_per_second the packet rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "net/rtp/rtp_framing.h"

namespace {

constexpr uint32_t kSenderId = 0x5E7D;
constexpr uint32_t kReceiverId = 0x4EC7;

// The host: a cipher of mode 1 that copies, and a packet sender that loops back into the
// receiving communicator.
class LoopbackHost final : public CAnnoRtpEncryptor,
                           public CAnnoRtpDecryptor,
                           public CAnnoRtpPacketSender {
 public:
  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t size, uint8_t* kind, uint32_t* out) override {
    *kind = 1;
    *out = size;
    return 0;
  }
  uint32_t Encrypt(uint32_t, const uint8_t* data, uint32_t size, uint8_t*, uint8_t* out,
                   uint32_t* out_size) override {
    std::memcpy(out, data, size);
    *out_size = size;
    return 0;
  }
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t size, uint32_t* out) override {
    *out = size;
    return 0;
  }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t* data, uint32_t size, uint8_t* out,
                   uint32_t* out_size) override {
    std::memcpy(out, data, size);
    *out_size = size;
    return 0;
  }
  uint32_t SendPacket(uint32_t, const uint8_t* bytes, uint32_t length) override {
    ++packets;
    if (receiver->AcceptPacket(bytes, length) != kRtpPacketAccepted) ++refused;
    return 0;
  }

  CAnnoRtpCommunicator* receiver = nullptr;
  uint64_t packets = 0;
  uint64_t refused = 0;
};

class Application final : public CAnnoRtpCommunicatorObserver {
 public:
  uint32_t OnRecvFromServer(uint32_t, const uint8_t*, uint32_t length, uint32_t) override {
    {
      const std::lock_guard lock(mutex_);
      ++arrived_;
      bytes_ += length;
    }
    cv_.notify_all();
    return 0;
  }
  bool WaitFor(uint64_t count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  uint64_t arrived_ = 0;
  uint64_t bytes_ = 0;
};

void BM_SendAndReceiveMessage(benchmark::State& state) {
  const uint32_t size = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> message(size);
  for (uint32_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(i * 7);

  LoopbackHost host;
  Application application;
  CAnnoRtpCommunicator sender(kSenderId, nullptr);
  CAnnoRtpCommunicator receiver(kReceiverId, &application);
  host.receiver = &receiver;
  if (!sender.Start(&host, &host, &host, nullptr) ||
      !receiver.Start(&host, &host, &host, EnsureEngineWorker())) {
    state.SkipWithError("the communicators did not start");
    return;
  }
  uint64_t sent = 0;
  for (auto _ : state) {
    if (sender.SendMessage(1, message.data(), size) != RtpSendResult::kSent) {
      state.SkipWithError("the message was not sent");
      break;
    }
    if (!application.WaitFor(++sent)) {
      state.SkipWithError(("message " + std::to_string(sent) + " did not arrive; " +
                           std::to_string(host.refused) + " packets refused")
                              .c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
  state.SetItemsProcessed(static_cast<int64_t>(host.packets));
  state.SetLabel(std::to_string(host.packets / (sent == 0 ? 1 : sent)) + " packets");
  receiver.Stop();
  sender.Stop();
}
BENCHMARK(BM_SendAndReceiveMessage)
    ->ArgName("bytes")
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->Arg(kRtpMaxMessageSize)
    ->UseRealTime();

}  // namespace
