// Tests of the receive channel's worker: messages reassembled, deciphered through the host's
// cipher (the fake sink's test cipher, or a lying decryptor) and posted to a worker the test
// drains itself; stopping, waking, and the removal of a stream whose message still waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "net/rtp/anno_rtp_buffer.h"
#include "net/rtp/anno_rtp_recv_channel.h"
#include "net/rtp/rtp_framing.h"
#include "port/test/fake_host_sink.h"
#include "port/test/port_test.h"
#include "port/tkb/thread_mgr.h"

namespace {

using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

constexpr uint32_t kSsrc = 0x0A0B0C0D;
// Only a failsafe: every wait below ends as soon as its condition holds.
constexpr milliseconds kFailsafe{10000};

// Stands in for the engine worker: keeps what is posted until the test runs it, on its own
// thread, so a test decides when messages run.
class HeldWorker final : public tkb::thread_wrapper_t {
 public:
  ~HeldWorker() override { RunAll(false); }

  int post_msg(tkb::msg_it* msg, void*) override {
    {
      const std::lock_guard lock(mutex_);
      held_.push_back(msg);
      ++posted_;
    }
    posted_cv_.notify_all();
    return 0;
  }
  tkb::tid_t get_tid() const override { return 0; }
  bool wait_idle(int) override { return true; }

  bool WaitForPosted(size_t count) {
    std::unique_lock lock(mutex_);
    return posted_cv_.wait_for(lock, kFailsafe, [&] { return posted_ >= count; });
  }
  size_t Posted() {
    const std::lock_guard lock(mutex_);
    return posted_;
  }
  // Runs (or only releases) every held message in order.
  void RunAll(bool run = true) {
    std::deque<tkb::msg_it*> held;
    {
      const std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (tkb::msg_it* msg : held) {
      if (run) msg->run();
      msg->release();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_cv_;
  std::deque<tkb::msg_it*> held_;
  size_t posted_ = 0;
};

class Received final : public CAnnoChannelObserver {
 public:
  uint32_t OnRecvMessage(uint32_t stream_id, const uint8_t* data, uint32_t length,
                         uint32_t) override {
    streams.push_back(stream_id);
    messages.emplace_back(data, data + length);
    return 0;
  }
  std::vector<uint32_t> streams;
  std::vector<Bytes> messages;
};

Bytes Pattern(uint32_t length, uint32_t seed) {
  Bytes bytes(length);
  std::mt19937 random(seed);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

class RtpRecvWorkerTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    sink_.use_test_cipher(true);
  }
  void TearDown() override {
    EXPECT_EQ(0, channel_.Stop()) << "buffers left out";
    worker_.RunAll(false);
    PortTest::TearDown();
  }

  // The packets of one message, enciphered by the test cipher unless mode is 0.
  std::vector<Bytes> Packets(const Bytes& plain, uint8_t mode, uint32_t ssrc = kSsrc) {
    const Bytes message = mode == 0 ? plain : port::test::test_encipher(ssrc, plain.data(),
                                                                        static_cast<uint32_t>(plain.size()));
    std::vector<Bytes> packets;
    framer_.FrameMessage(message.data(), static_cast<uint32_t>(message.size()), mode,
                         [&](const uint8_t* bytes, uint32_t size) { packets.emplace_back(bytes, bytes + size); });
    return packets;
  }
  void Accept(const std::vector<Bytes>& packets) {
    for (const Bytes& packet : packets) {
      ASSERT_EQ(kRtpPacketAccepted, channel_.AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size())));
    }
  }
  // Returns once a pass has taken every packet accepted so far.
  void WaitForPass() {
    ASSERT_TRUE(channel_.WaitForAcceptedPackets(kFailsafe));
  }

  port::test::FakeHostSink sink_;
  HeldWorker worker_;
  Received received_;
  RtpMessageFramer framer_{kSsrc, 0xFFF0, 1000};
  CAnnoRtpRecvChannel channel_{&received_, &sink_};
};

TEST_F(RtpRecvWorkerTest, ModeZeroArrivesAsItIsModeTwoAsTheDecryptorsOutput) {
  ASSERT_TRUE(channel_.Start(&worker_));
  const Bytes plain = Pattern(3000, 1);
  Accept(Packets(plain, 0));
  ASSERT_TRUE(worker_.WaitForPosted(1));
  EXPECT_EQ(0u, sink_.count(port::test::kDecryptInterface, port::test::decrypt_op::kQuerySize));

  Accept(Packets(plain, 2));
  ASSERT_TRUE(worker_.WaitForPosted(2));
  worker_.RunAll();
  ASSERT_EQ(2u, received_.messages.size());
  EXPECT_EQ(plain, received_.messages[0]);
  EXPECT_EQ(plain, received_.messages[1]) << "deciphered: 4 bytes shorter than what travelled";
  EXPECT_EQ((std::vector<uint32_t>{kSsrc, kSsrc}), received_.streams);
  const auto calls = sink_.calls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(port::test::kTestCipherMode, calls[0].args[1]);
  EXPECT_EQ(plain.size() + port::test::kTestCipherOverhead, calls[0].args[3]) << "enciphered length";
}

TEST_F(RtpRecvWorkerTest, PlainSizeZeroDropsThatMessageOnly) {
  ASSERT_TRUE(channel_.Start(&worker_));
  const Bytes first = Pattern(500, 2), last = Pattern(700, 3);
  Accept(Packets(first, 2));
  Accept(Packets(Bytes{}, 2));  // 4 enciphered bytes, plain size 0
  Accept(Packets(last, 2));
  ASSERT_TRUE(worker_.WaitForPosted(2));
  WaitForPass();
  worker_.RunAll();
  EXPECT_EQ((std::vector<Bytes>{first, last}), received_.messages);
  EXPECT_EQ(2u, worker_.Posted());
  EXPECT_TRUE(logs().contains("the decryptor gave no plain size")) << logs().text();
}

// A host whose decryptor asks for too much, or writes more than it was given room for.
class LyingDecryptor final : public CAnnoRtpDecryptor {
 public:
  uint32_t QuerySize(uint32_t, uint8_t, const uint8_t*, uint32_t size, uint32_t* out) override {
    *out = plain_size != 0 ? plain_size : size;
    return 0;
  }
  uint32_t Decrypt(uint32_t, uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t* size) override {
    ++decrypt_calls;
    *size += overrun;
    return 0;
  }
  uint32_t plain_size = 0;
  uint32_t overrun = 0;
  int decrypt_calls = 0;
};

TEST_F(RtpRecvWorkerTest, DecryptorSizesBeyondWhatIsAllowedDropTheMessage) {
  struct Case {
    const char* what;
    uint32_t plain_size;
    uint32_t overrun;
    int decrypt_calls;
    const char* log;
  };
  const Case cases[] = {
      {"plain size above the cap", kRtpMaxCipherOutputSize + 1, 0, 0, "the decryptor asked for 16777217 bytes"},
      {"plain size far above the cap", 0xFFFFFFF0u, 0, 0, nullptr},  // logged once only
      {"produced more than the room", 0, 1, 1, "deciphering failed or gave 1201 bytes for 1200"},
  };
  LyingDecryptor decryptor;
  CAnnoRtpRecvChannel channel(&received_, &decryptor);
  ASSERT_TRUE(channel.Start(&worker_));
  for (const Case& c : cases) {
    logs().clear();
    decryptor.plain_size = c.plain_size;
    decryptor.overrun = c.overrun;
    decryptor.decrypt_calls = 0;
    for (const Bytes& packet : Packets(Pattern(1196, 4), 2)) {
      ASSERT_EQ(kRtpPacketAccepted, channel.AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size())));
    }
    ASSERT_TRUE(channel.WaitForAcceptedPackets(kFailsafe));
    EXPECT_EQ(c.decrypt_calls, decryptor.decrypt_calls) << c.what;
    if (c.log != nullptr) {
      EXPECT_TRUE(logs().contains(c.log)) << c.what << ": " << logs().text();
    } else {
      EXPECT_FALSE(logs().contains("the decryptor asked for")) << c.what << ": " << logs().text();
    }
  }
  EXPECT_EQ(0u, worker_.Posted());
  EXPECT_EQ(0, channel.Stop());
}

TEST_F(RtpRecvWorkerTest, MegabyteShuffledWithRepeatsArrivesOnceAndEqual) {
  ASSERT_TRUE(channel_.Start(&worker_));
  const Bytes plain = Pattern(1024 * 1024, 5);
  std::vector<Bytes> packets = Packets(plain, 2);
  std::mt19937 random(6);
  const size_t count = packets.size();
  for (size_t i = 0; i < count / 10; ++i) packets.push_back(packets[random() % count]);
  std::shuffle(packets.begin(), packets.end(), random);
  Accept(packets);
  ASSERT_TRUE(worker_.WaitForPosted(1));
  // Repeats of the delivered message that come after it are ignored too.
  Accept({packets.front(), packets.back()});
  WaitForPass();
  worker_.RunAll();
  ASSERT_EQ(1u, received_.messages.size());
  EXPECT_TRUE(plain == received_.messages[0]);
}

// The host may hand a message's packets in faster than any pass takes them (a burst, or a worker
// kept from running): the queue used to take only 8192 packet buffers, fewer than the largest
// message has, so such a message could never arrive. Here no pass runs until every packet is in.
TEST_F(RtpRecvWorkerTest, LargestMessageQueuedWholeBeforeAnyPassArrives) {
  const Bytes plain = Pattern(kRtpMaxMessageSize, 12);
  const std::vector<Bytes> packets = Packets(plain, 0);
  ASSERT_EQ(kRtpMaxPacketsPerMessage, packets.size());
  Accept(packets);
  EXPECT_FALSE(logs().contains("packets refused")) << logs().text().substr(0, 300);
  channel_.RunPassNow(&worker_);
  ASSERT_EQ(1u, worker_.Posted());
  worker_.RunAll();
  ASSERT_EQ(1u, received_.messages.size());
  EXPECT_TRUE(plain == received_.messages[0]);
}

// The stop (and a packet) used to be able to slip in between the worker's check and its wait,
// which then slept a whole interval; here each is taken up at once however the two interleave.
TEST_F(RtpRecvWorkerTest, IdleStopJoinsWellWithinOneWaitAndAPacketWakesTheWorker) {
  const auto half_a_wait = milliseconds(kRtpRecvWaitIntervalMs / 2);
  for (int round = 0; round < 20; ++round) {
    Received received;
    HeldWorker worker;
    CAnnoRtpRecvChannel channel(&received, &sink_);
    ASSERT_TRUE(channel.Start(&worker));
    ASSERT_TRUE(channel.WaitForPassAfter(0, kFailsafe));  // idle now, or about to wait
    const std::vector<Bytes> packets = Packets(Pattern(100, round), 2);
    const auto accepted = std::chrono::steady_clock::now();
    ASSERT_EQ(kRtpPacketAccepted, channel.AcceptPacket(packets[0].data(), static_cast<uint32_t>(packets[0].size())));
    ASSERT_TRUE(worker.WaitForPosted(1));
    EXPECT_LT(std::chrono::steady_clock::now() - accepted, half_a_wait) << "round " << round;
    ASSERT_TRUE(channel.WaitForAcceptedPackets(kFailsafe));

    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(0, channel.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, half_a_wait) << "round " << round;
    EXPECT_FALSE(channel.Running());
    EXPECT_EQ(kRtpPacketRefused, channel.AcceptPacket(packets[0].data(), static_cast<uint32_t>(packets[0].size())));
    worker.RunAll();
    EXPECT_TRUE(received.messages.empty()) << "its stream went with the stop";
  }
}

TEST_F(RtpRecvWorkerTest, StopFreesQueuedAndPendingPackets) {
  ASSERT_TRUE(channel_.Start(&worker_));
  const std::vector<Bytes> packets = Packets(Pattern(5000, 7), 2);
  Accept({packets[0], packets[2]});  // a message waiting for its other packets
  WaitForPass();
  EXPECT_FALSE(channel_.Start(&worker_)) << "started already";
  EXPECT_EQ(0, channel_.Stop());
  EXPECT_EQ(0u, channel_.StreamCount());
  EXPECT_EQ(0u, worker_.Posted());
}

TEST_F(RtpRecvWorkerTest, RemovedStreamsMessageNeverArrivesEvenAfterANewStreamForItsSsrc) {
  ASSERT_TRUE(channel_.Start(&worker_));
  const Bytes old_message = Pattern(900, 8), new_message = Pattern(800, 9);
  Accept(Packets(old_message, 2));
  ASSERT_TRUE(worker_.WaitForPosted(1));
  channel_.RemoveStream(kSsrc);
  Accept(Packets(new_message, 2));  // a new stream for the same SSRC, perhaps at the same address
  ASSERT_TRUE(worker_.WaitForPosted(2));
  EXPECT_TRUE(channel_.HasStream(kSsrc));
  worker_.RunAll();
  EXPECT_EQ((std::vector<Bytes>{new_message}), received_.messages);

  Accept(Packets(old_message, 2));
  ASSERT_TRUE(worker_.WaitForPosted(3));
  channel_.RemoveStream(kSsrc);
  worker_.RunAll();
  EXPECT_EQ(1u, received_.messages.size());
}

TEST_F(RtpRecvWorkerTest, WithoutAnEngineWorkerMessagesAreDroppedLoggedOnce) {
  ASSERT_TRUE(channel_.Start(nullptr));
  Accept(Packets(Pattern(300, 10), 2));
  Accept(Packets(Pattern(300, 11), 2));
  WaitForPass();
  const std::string text = logs().text();
  const auto first = text.find("no engine worker");
  EXPECT_NE(std::string::npos, first) << text;
  EXPECT_EQ(std::string::npos, text.find("no engine worker", first + 1));
  EXPECT_TRUE(received_.messages.empty());
}

TEST(CreateRtpBuffer, HasTheAskedLengthAndRoomBeyondIt) {
  for (const uint32_t size : {0u, 1u, 128u, 129u, 5000u}) {
    const std::unique_ptr<CAnnoBuf> buffer = CreateRtpBuffer(size);
    ASSERT_NE(nullptr, buffer) << size;
    EXPECT_EQ(size, buffer->Length());
    EXPECT_EQ(0u, buffer->Position());
    EXPECT_GE(buffer->Capacity(), std::max<uint64_t>(128, size > 128 ? size + 128 : 128)) << size;
    EXPECT_TRUE(std::all_of(buffer->Data(), buffer->Data() + size, [](uint8_t b) { return b == 0; }));
  }
  // A block that cannot be had gives none, never a buffer shorter than its length.
  EXPECT_EQ(nullptr, CreateRtpBuffer(0xFFFFFFFFu));
  EXPECT_EQ(nullptr, CAnnoRtpRecvChannel::CreateDecryptionBuf(0xFFFFFF90u));
}

}  // namespace
