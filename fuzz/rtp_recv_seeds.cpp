// Writes the seed corpus of the RTP receive fuzz target: messages enciphered by a send channel
// (through the fake host sink's test cipher) and framed as the sender frames them, with fixed
// numbering so that the output is the same on every run. Each seed is first fed to a fresh
// receiver, which must deliver its messages.
//
// Usage: rtp_recv_seeds <output folder>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/rtp_recv_world.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "net/rtp/rtp_framing.h"
#include "port/test/fake_host_sink.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Packets = std::vector<Bytes>;

constexpr uint32_t kSsrcA = 0x00A11CE5;
constexpr uint32_t kSsrcB = 0x000B0B00;
// Must stay above the 900000 that the sender-restarted seed subtracts, or the unsigned result
// would wrap; here it leaves 1100000.
constexpr uint32_t kStartMs = 2000000;

Bytes Message(uint32_t length, uint8_t seed) {
  Bytes bytes(length);
  // Without the last term the pattern would repeat every 256 bytes, as 256 * 7 is a multiple of
  // 256. With it, byte 256 is seed + 1 where byte 0 is seed, so neighbouring blocks differ.
  for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

// Sends messages of one source: enciphered by its send channel unless plain, numbered from
// fixed values.
class Source {
 public:
  // The framer starts at 0xFFFE, so the 16-bit packet numbers wrap to 0 at the third packet and
  // longer seeds cross that border. The sink is borrowed and must outlive the source.
  Source(port::test::FakeHostSink* sink, uint32_t ssrc, uint32_t start_ms)
      : channel_(ssrc, 0, sink, sink), framer_(ssrc, 0xFFFE, start_ms) {}

  Packets Send(const Bytes& plain, bool enciphered = true) {
    Packets packets;
    // Copies each packet, so the result does not depend on the framer's buffer after the call.
    auto keep = [&](const uint8_t* bytes, uint32_t size) { packets.emplace_back(bytes, bytes + size); };
    if (!enciphered) {
      framer_.FrameMessage(plain.data(), static_cast<uint32_t>(plain.size()), 0, keep);
      return packets;
    }
    uint8_t mode = 0;
    const std::shared_ptr<CAnnoBuf> message =
        channel_.EncryptData(plain.data(), static_cast<uint32_t>(plain.size()), &mode);
    // A failed encryption yields no packets; main then notices it, because the seed delivers fewer
    // messages than it promises.
    if (message == nullptr) return packets;
    framer_.FrameMessage(message->Data(), static_cast<uint32_t>(message->Position()), mode, keep);
    return packets;
  }

 private:
  CAnnoRtpSendChannel channel_;
  RtpMessageFramer framer_;
};

// Writes the layout that RunRtpRecvInput reads: the flags byte, then each packet behind its
// length, low byte first. A packet of 1298 bytes (0x0512) is preceded by 0x12 0x05. Lengths must
// fit in 16 bits.
Bytes Input(uint8_t flags, const Packets& packets) {
  Bytes input{flags};
  for (const Bytes& packet : packets) {
    input.push_back(static_cast<uint8_t>(packet.size()));
    input.push_back(static_cast<uint8_t>(packet.size() >> 8));
    input.insert(input.end(), packet.begin(), packet.end());
  }
  return input;
}

Packets Join(std::initializer_list<Packets> parts) {
  Packets all;
  for (const Packets& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Seed {
  std::string name;
  Bytes input;
  size_t messages;  // the receiver must deliver at least these
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  port::test::FakeHostSink sink;
  sink.use_test_cipher(true);
  std::vector<Seed> seeds;
  {
    Source a(&sink, kSsrcA, kStartMs);
    seeds.push_back({"one-message", Input(0x07, a.Send(Message(3000, 1))), 1});
  }
  {
    Source a(&sink, kSsrcA, kStartMs);
    Packets packets = a.Send(Message(6000, 2));
    // With five packets the order becomes 4 3 2 1 0, after the swap 4 1 2 3 0, and the copy of
    // packet 2 then arrives last as a repeat. The indices need a message long enough for at least
    // four packets.
    std::reverse(packets.begin(), packets.end());
    std::swap(packets[1], packets[3]);
    packets.push_back(packets[2]);
    seeds.push_back({"shuffled-repeated", Input(0x01, packets), 1});
  }
  {
    Source a(&sink, kSsrcA, kStartMs), b(&sink, kSsrcB, kStartMs + 55);
    const Packets a1 = a.Send(Message(1500, 3)), b1 = b.Send(Message(900, 4));
    const Packets a2 = a.Send(Message(10, 5)), b2 = b.Send(Message(2500, 6));
    // The second source's messages arrive back to back although a2 was framed before b2. Order
    // within each source is kept, so all four are expected.
    seeds.push_back({"two-streams", Input(0x02, Join({a1, b1, b2, a2})), 4});
  }
  {
    Source a(&sink, kSsrcA, kStartMs);
    seeds.push_back({"plain-mode", Input(0x00, a.Send(Message(1300, 7), false)), 1});
  }
  {
    Source a(&sink, kSsrcA, kStartMs);
    const Packets first = a.Send(Message(400, 8)), second = a.Send(Message(500, 9));
    // Only one message is demanded, because the stream may be removed at a pass between the two.
    seeds.push_back({"removed-stream", Input(0x08 | 0x01, Join({first, second})), 1});
  }
  {
    // The second source has the same SSRC but begins its numbering again with a clock 900000 ms
    // lower, and the receiver must still take the messages of both.
    Source a(&sink, kSsrcA, kStartMs), restarted(&sink, kSsrcA, kStartMs - 900000);
    const Packets before = a.Send(Message(700, 10)), after = restarted.Send(Message(800, 11));
    seeds.push_back({"sender-restarted", Input(0x00, Join({before, after})), 2});
  }

  for (const Seed& seed : seeds) {
    const anno_fuzz::RtpRecvOutcome outcome = anno_fuzz::RunRtpRecvInput(seed.input.data(), seed.input.size());
    // Messages that the last pass handed to the worker are never delivered, yet they were
    // reassembled, so they count as well. The check precedes the writing, so a seed that fails it
    // leaves no file.
    if (outcome.delivered + outcome.held_at_stop < seed.messages) {
      std::fprintf(stderr, "seed %s: %zu of %zu messages came through\n", seed.name.c_str(),
                   outcome.delivered + outcome.held_at_stop, seed.messages);
      return 1;
    }
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.input.data()), static_cast<std::streamsize>(seed.input.size()));
    // Also catches a file that could not be opened, as writing to a failed stream leaves it
    // failed.
    if (!out) {
      std::fprintf(stderr, "seed %s: not written\n", seed.name.c_str());
      return 1;
    }
  }
  return 0;
}
