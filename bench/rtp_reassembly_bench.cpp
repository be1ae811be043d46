// Benchmarks of reassembly on the receiving side: the packets of a 64 KB, 1 MB and 16 MB message
// (the largest a peer may send) inserted into a reorder list in order and shuffled, then
// assembled into one buffer. Each packet finds its slot by its sequence offset, so neither the
// shuffled order nor a larger message should cost more per packet (items_per_second stays flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/simple_buffer_pool.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_reorder_list.h"

namespace {

using Whiteboard::CSimpleBuffer;
using Whiteboard::CSimpleBufferPoolMostSharing;

// The packets of one message as the sender frames them, in pooled buffers.
std::vector<CSimpleBuffer*> FramedPackets(CSimpleBufferPoolMostSharing& pool, uint32_t size) {
  std::vector<uint8_t> message(size);
  for (uint32_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(i);
  std::vector<CSimpleBuffer*> packets;
  RtpMessageFramer framer(0x1234, 0xFF00, 1000);  // crosses the sequence wrap
  framer.FrameMessage(message.data(), size, 1, [&](const uint8_t* bytes, uint32_t length) {
    CSimpleBuffer* packet = pool.GetBuffer(kRtpMaxPacketSize);
    std::copy(bytes, bytes + length, packet->Data());
    packet->SetLength(length);
    packets.push_back(packet);
  });
  return packets;
}

void BM_ReassembleMessage(benchmark::State& state) {
  const uint32_t size = static_cast<uint32_t>(state.range(0));
  const bool shuffled = state.range(1) != 0;
  CSimpleBufferPoolMostSharing packet_pool("BM_ReassembleMessage.packets");
  CSimpleBufferPoolMostSharing message_pool("BM_ReassembleMessage.messages");
  std::vector<CSimpleBuffer*> packets = FramedPackets(packet_pool, size);
  if (shuffled) std::shuffle(packets.begin(), packets.end(), std::mt19937(42));
  for (auto _ : state) {
    RtpReorderList list(1000);
    for (CSimpleBuffer* packet : packets) list.Insert(packet);
    RtpMessageInfo info;
    if (list.AssembleMessage(message_pool, 0x1234, &info) != kRtpMessageAssembled) {
      state.SkipWithError("the message was not assembled");
      break;
    }
    benchmark::DoNotOptimize(info.message->Data());
    info.message->Release();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(packets.size()));
  state.SetLabel(std::to_string(packets.size()) + " packets");
  for (CSimpleBuffer* packet : packets) packet->Release();
}
BENCHMARK(BM_ReassembleMessage)
    ->ArgNames({"bytes", "shuffled"})
    ->ArgsProduct({{64 * 1024, 1024 * 1024, kRtpMaxMessageSize}, {0, 1}});

}  // namespace
