// Tests of the communicator and its send channels: encipherment through the host (the fake
// sink's test cipher, or an encryptor that answers what a case needs), a channel per session,
// and whole messages from a send channel through the receive channel and the engine worker to
// the application, also once the communicator has stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_buffer.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "net/rtp/rtp_header.h"
#include "port/tkb/thread.h"
#include "port/test/fake_host_sink.h"
#include "port/test/port_test.h"
#include "tests/net/rtp/rtp_test_support.h"

namespace {

using rtp_test::Application;
using rtp_test::Bytes;
using rtp_test::kFailsafe;
using rtp_test::Pattern;
using port::test::kTestCipherOverhead;

constexpr uint32_t kAppId = 0x00C0FFEE;

// Position() marks the end of the bytes written, so the copy holds the buffer's content and not
// whatever room lies behind it.
Bytes Contents(const CAnnoBuf& buffer) {
  return Bytes(buffer.Data(), buffer.Data() + buffer.Position());
}

// One fake sink stands in for encryptor, decryptor and packet sender at once, and one application
// records what arrives. Both are fixture members, so they outlive the channels and communicators
// that a test body makes and hands pointers to them.
class RtpCommunicatorTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    sink_.use_test_cipher(true);
  }

  // The message enciphered and framed by the session's send channel.
  static std::vector<Bytes> Send(CAnnoRtpSendChannel& channel, const Bytes& plain) {
    // The mode goes from EncryptData into FrameMessage, because the receiving end learns it from
    // the packets. The packets are collected here instead of going to the host, so a test can read
    // their headers or feed them to a receive channel itself.
    uint8_t mode = 0;
    const std::shared_ptr<CAnnoBuf> enciphered =
        channel.EncryptData(plain.data(), static_cast<uint32_t>(plain.size()), &mode);
    // An EXPECT, since gtest's ASSERT macros need a function returning void. The check below then
    // ends the helper with an empty list before the null pointer is used.
    EXPECT_NE(nullptr, enciphered);
    std::vector<Bytes> packets;
    if (enciphered == nullptr) return packets;
    channel.Framer().FrameMessage(enciphered->Data(), static_cast<uint32_t>(enciphered->Position()),
                                  mode, [&](const uint8_t* bytes, uint32_t size) {
                                    packets.emplace_back(bytes, bytes + size);
                                  });
    return packets;
  }

  port::test::FakeHostSink sink_;
  Application application_;
};

TEST_F(RtpCommunicatorTest, EncryptDataHoldsTheEncryptorsOutput) {
  CAnnoRtpSendChannel channel(kAppId, 3, &sink_, &sink_);
  const Bytes plain = Pattern(2500, 1);
  uint8_t mode = 0;
  const std::shared_ptr<CAnnoBuf> enciphered =
      channel.EncryptData(plain.data(), static_cast<uint32_t>(plain.size()), &mode);
  ASSERT_NE(nullptr, enciphered);
  EXPECT_EQ(port::test::kTestCipherMode, mode);
  // The expected bytes come from running the test cipher directly on the same key and plain text,
  // so both the content and the length of the buffer are compared.
  EXPECT_EQ(port::test::test_encipher(kAppId, plain.data(), 2500), Contents(*enciphered));
  // One EncryptData makes two calls to the host, a size query and then the encryption, and both
  // must name the same key. The list is taken before the two refused calls below.
  const auto calls = sink_.calls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(kAppId, calls[0].args[0]) << "the SSRC names the key";
  EXPECT_EQ(kAppId, calls[1].args[0]);
  // A null pointer or a length of zero gives no buffer at all, so callers must check the result
  // before they use it.
  EXPECT_EQ(nullptr, channel.EncryptData(nullptr, 10, &mode));
  EXPECT_EQ(nullptr, channel.EncryptData(plain.data(), 0, &mode));
}

// An encryptor answering what a case asks for.
class ScriptedEncryptor final : public CAnnoRtpEncryptor {
 public:
  // The mode and size are filled in even when the scripted result is a failure, so the channel has
  // to go by the result and not by the values it finds.
  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t, uint8_t* kind, uint32_t* size) override {
    *kind = query_mode;
    *size = query_size;
    return query_result;
  }
  uint32_t Encrypt(uint32_t, const uint8_t*, uint32_t, uint8_t* kind, uint8_t* out,
                   uint32_t* size) override {
    // The count tells a refusal made after the size query (0) from one made after the encryption
    // (1). On entry *size is the room in out; an overrun of 1 turns 64 into 65, a claim only, as
    // no byte but the first is written.
    ++encrypt_calls;
    if (out != nullptr && *size > 0) out[0] = 0x5A;
    *kind = encrypt_mode;
    *size += overrun;
    return encrypt_result;
  }
  // These defaults describe an encryptor the channel accepts: both calls succeed with mode 1 and
  // 64 bytes. A case needs to change only what it wants to go wrong.
  uint32_t query_result = 0;
  uint8_t query_mode = 1;
  uint32_t query_size = 64;
  uint32_t encrypt_result = 0;
  uint8_t encrypt_mode = 1;
  uint32_t overrun = 0;
  int encrypt_calls = 0;
};

TEST_F(RtpCommunicatorTest, EncryptDataRefusesWhatTheEncryptorGetsWrong) {
  struct Case {
    const char* what;
    uint32_t query_result;
    uint8_t query_mode;
    uint32_t query_size;
    uint32_t encrypt_result;
    uint8_t encrypt_mode;
    uint32_t overrun;
    int encrypt_calls;
  };
  // The first six rows must be refused on the size query alone, before Encrypt is called; the last
  // four get that far and fail on its answer. 0xFFFFFFC0 is 64 short of 2^32, so adding 64 to it
  // in 32 bits gives 0, which would slip under a cap checked after the sum.
  const Case cases[] = {
      {"query fails", 1, 1, 64, 0, 1, 0, 0},
      {"mode 0", 0, 0, 64, 0, 0, 0, 0},
      {"mode 4", 0, 4, 64, 0, 4, 0, 0},
      {"size 0", 0, 1, 0, 0, 1, 0, 0},
      {"size above the cap", 0, 1, kRtpMaxCipherOutputSize + 1, 0, 1, 0, 0},
      {"size near 2^32", 0, 1, 0xFFFFFFC0u, 0, 1, 0, 0},
      {"encrypt fails", 0, 1, 64, 1, 1, 0, 1},
      {"mode changed", 0, 1, 64, 0, 3, 0, 1},
      {"mode 4 given back", 0, 1, 64, 0, 4, 0, 1},
      {"wrote past the room", 0, 1, 64, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    // A new encryptor and channel for each row, so that the call count starts at 0 and no channel
    // carries over what it has already logged.
    ScriptedEncryptor encryptor;
    encryptor.query_result = c.query_result;
    encryptor.query_mode = c.query_mode;
    encryptor.query_size = c.query_size;
    encryptor.encrypt_result = c.encrypt_result;
    encryptor.encrypt_mode = c.encrypt_mode;
    encryptor.overrun = c.overrun;
    CAnnoRtpSendChannel channel(kAppId, 0, &sink_, &encryptor);
    const Bytes plain = Pattern(40, 2);
    // No row answers with 9, so finding it afterwards shows that a refusal leaves the caller's
    // mode alone, even where the encryptor had already given back a 3 or a 4.
    uint8_t mode = 9;
    EXPECT_EQ(nullptr, channel.EncryptData(plain.data(), 40, &mode)) << c.what;
    EXPECT_EQ(9, mode) << c.what;
    EXPECT_EQ(c.encrypt_calls, encryptor.encrypt_calls) << c.what;
  }
  // The cap is logged once per channel.
  ScriptedEncryptor greedy;
  greedy.query_size = kRtpMaxCipherOutputSize + 1;
  CAnnoRtpSendChannel channel(kAppId, 0, &sink_, &greedy);
  // Rows of the table above also asked for more than the cap, so their log lines must go before
  // the lines of this one channel are counted.
  logs().clear();
  uint8_t mode = 0;
  const Bytes plain = Pattern(40, 3);
  EXPECT_EQ(nullptr, channel.EncryptData(plain.data(), 40, &mode));
  EXPECT_EQ(nullptr, channel.EncryptData(plain.data(), 40, &mode));
  const std::string text = logs().text();
  // The number is the cap plus one, which puts the cap at 16777216 bytes. The second search starts
  // one character past the first hit and so finds only a repeat.
  const auto first = text.find("the encryptor asked for 16777217 bytes");
  EXPECT_NE(std::string::npos, first) << text;
  EXPECT_EQ(std::string::npos, text.find("the encryptor asked for", first + 1));

  ScriptedEncryptor honest;  // mode 1, 64 bytes, the first one 0x5A
  CAnnoRtpSendChannel good(kAppId, 0, &sink_, &honest);
  const std::shared_ptr<CAnnoBuf> enciphered = good.EncryptData(plain.data(), 40, &mode);
  ASSERT_NE(nullptr, enciphered);
  EXPECT_EQ(1, mode);
  // The length is the 64 bytes the encryptor reported, not the 40 of the plain text.
  EXPECT_EQ(64u, enciphered->Position());
  EXPECT_EQ(0x5A, enciphered->Data()[0]);
}

TEST_F(RtpCommunicatorTest, EachSessionHasItsOwnSendChannelNumberedFromItsStart) {
  CAnnoRtpCommunicator communicator(kAppId, &application_);
  // Without an engine worker the start still succeeds and gives send channels, which is all this
  // test needs.
  ASSERT_TRUE(communicator.Start(&sink_, &sink_, &sink_, nullptr));
  CAnnoRtpSendChannel* const seven = communicator.SendChannel(7);
  ASSERT_NE(nullptr, seven);
  EXPECT_EQ(seven, communicator.SendChannel(7));
  CAnnoRtpSendChannel* const zero = communicator.SendChannel(0);
  ASSERT_NE(nullptr, zero);
  EXPECT_NE(seven, zero);
  EXPECT_EQ(7u, seven->SessionId());
  EXPECT_EQ(kAppId, seven->Ssrc());
  EXPECT_EQ("CAnnoRtpSendChannel::_simpleBufferPool", seven->Pool().Name());

  const std::vector<Bytes> first = Send(*seven, Pattern(1500, 4));
  const std::vector<Bytes> second = Send(*seven, Pattern(10, 5));
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(1u, second.size());
  // The 1500 bytes take two packets, numbered first + 1 and first + 2, so the next message gets
  // first + 3. The cast brings the sum back to 16 bits: 65535 + 1 must compare as 0, as it stands
  // in the packet.
  EXPECT_EQ(static_cast<uint16_t>(seven->FirstSequence() + 1), ReadBigEndian16(first[0].data() + 2));
  EXPECT_EQ(static_cast<uint16_t>(seven->FirstSequence() + 3), ReadBigEndian16(second[0].data() + 2));
  // Time moves on by message, not by packet: the second packet of the first message still carries
  // the start time, and the next message is 100 later.
  EXPECT_EQ(seven->StartMs(), ReadBigEndian32(first[1].data() + 4));
  EXPECT_EQ(seven->StartMs() + 100, ReadBigEndian32(second[0].data() + 4));
  EXPECT_EQ(kAppId, ReadBigEndian32(second[0].data() + 8));
  EXPECT_EQ(port::test::kTestCipherMode, first[0][17]) << "element 3 carries the encryptor's mode";
  EXPECT_EQ(0, communicator.Stop());
  EXPECT_EQ(nullptr, communicator.SendChannel(7));
}

TEST_F(RtpCommunicatorTest, WithoutAllThreeHostInterfacesThereAreNoChannels) {
  const struct {
    CAnnoRtpEncryptor* encryptor;
    CAnnoRtpDecryptor* decryptor;
    CAnnoRtpPacketSender* sender;
  } cases[] = {{nullptr, &sink_, &sink_}, {&sink_, nullptr, &sink_}, {&sink_, &sink_, nullptr}};
  for (const auto& c : cases) {
    CAnnoRtpCommunicator communicator(kAppId, &application_);
    // Start answers true even though one interface is missing, so its result alone doesn't say
    // that there are channels; callers have to check the pointers.
    EXPECT_TRUE(communicator.Start(c.encryptor, c.decryptor, c.sender, EnsureEngineWorker()));
    EXPECT_EQ(nullptr, communicator.SendChannel(0));
    EXPECT_EQ(nullptr, communicator.RecvChannel());
  }
  CAnnoRtpCommunicator twice(kAppId, &application_);
  ASSERT_TRUE(twice.Start(&sink_, &sink_, &sink_, nullptr));
  // Once channels exist a second start is turned down, unlike one that follows a start without
  // interfaces.
  EXPECT_FALSE(twice.Start(&sink_, &sink_, &sink_, nullptr));
}

// The application may start its communicator before the host has handed over its sink: the
// start with the host's interfaces that follows makes the channels then.
TEST_F(RtpCommunicatorTest, AStartWithoutTheHostsInterfacesLeavesRoomForOneWithThem) {
  CAnnoRtpCommunicator communicator(kAppId, &application_);
  ASSERT_TRUE(communicator.Start(nullptr, nullptr, nullptr, EnsureEngineWorker()));
  ASSERT_EQ(nullptr, communicator.SendChannel(0));
  ASSERT_TRUE(communicator.Start(&sink_, &sink_, &sink_, EnsureEngineWorker()));
  EXPECT_NE(nullptr, communicator.SendChannel(0));
  ASSERT_NE(nullptr, communicator.RecvChannel());
  EXPECT_TRUE(communicator.RecvChannel()->Running());
  EXPECT_EQ(0, communicator.Stop());
}

// A receive worker that cannot be started leaves no half-made communicator behind: with a send
// channel but no receive channel, the application would send into a session it cannot hear.
TEST_F(RtpCommunicatorTest, AReceiveWorkerThatCannotStartLeavesNoChannelsAtAll) {
  CAnnoRtpCommunicator communicator(kAppId, &application_);
  // Makes the next thread start fail, once. The start at the end of this test can therefore
  // succeed on the same communicator.
  tkb::thread_t::fail_next_start();
  EXPECT_FALSE(communicator.Start(&sink_, &sink_, &sink_, EnsureEngineWorker()));
  EXPECT_NE(std::string::npos, logs().text().find("thread constructor failed")) << logs().text();
  EXPECT_NE(std::string::npos, logs().text().find("[CAnnoRtpCommunicator::Start]"))
      << logs().text();
  EXPECT_EQ(nullptr, communicator.RecvChannel());
  EXPECT_EQ(nullptr, communicator.SendChannel(0));
  const Bytes plain = Pattern(10, 11);
  // The send is refused with a result of its own, and the count below shows that no packet reached
  // the host.
  EXPECT_EQ(RtpSendResult::kNoSendChannel, communicator.SendMessage(0, plain.data(), 10));
  EXPECT_EQ(0u, sink_.count(port::test::kPacketInterface, port::test::packet_op::kSendPacket));
  // Nothing of the failed start is left in the way of the next one.
  ASSERT_TRUE(communicator.Start(&sink_, &sink_, &sink_, EnsureEngineWorker()));
  EXPECT_NE(nullptr, communicator.SendChannel(0));
  EXPECT_NE(nullptr, communicator.RecvChannel());
  EXPECT_EQ(0, communicator.Stop());
}

TEST_F(RtpCommunicatorTest, ReceiveDeliveryPassesMessagesToTheObserverUntilItIsCleared) {
  CAnnoRtpCommunicator communicator(kAppId, &application_);
  const uint8_t byte = 1;
  // Called directly and without a start, since delivery to the observer needs no channels. Null
  // data or a size of 0 is answered with 1 and never reaches the application.
  EXPECT_EQ(1u, communicator.OnRecvMessage(5, nullptr, 1, 0));
  EXPECT_EQ(1u, communicator.OnRecvMessage(5, &byte, 0, 0));
  // A value other than 1 shows that the observer's own result is passed back, and not the
  // communicator's refusal.
  application_.result = 7;
  EXPECT_EQ(7u, communicator.OnRecvMessage(5, &byte, 1, 0));
  communicator.ClearObserver();
  EXPECT_EQ(1u, communicator.OnRecvMessage(5, &byte, 1, 0));
  // Of the four calls only the one answered with 7 got through to the application.
  EXPECT_EQ(1u, application_.Messages().size());
}

TEST_F(RtpCommunicatorTest, MessagesTravelFromASendChannelToTheApplicationThroughTheEngineWorker) {
  tkb::thread_wrapper_t* const worker = EnsureEngineWorker();
  ASSERT_NE(nullptr, worker);
  CAnnoRtpCommunicator sender(kAppId, nullptr);
  ASSERT_TRUE(sender.Start(&sink_, &sink_, &sink_, nullptr));
  // The receiver's own id differs from the sender's, so the streams checked below show that a
  // message is reported under the SSRC in its packets.
  CAnnoRtpCommunicator receiver(0x1234, &application_);
  ASSERT_TRUE(receiver.Start(&sink_, &sink_, &sink_, worker));

  const std::vector<Bytes> plain = {Pattern(5000, 6), Pattern(1, 7), Pattern(1200, 8)};
  for (const Bytes& message : plain) {
    for (const Bytes& packet : Send(*sender.SendChannel(2), message)) {
      ASSERT_EQ(kRtpPacketAccepted, receiver.RecvChannel()->AcceptPacket(
                                        packet.data(), static_cast<uint32_t>(packet.size())));
    }
  }
  // Delivery happens on another thread, so the messages can be compared only after all three have
  // arrived; the comparison covers their order as well.
  ASSERT_TRUE(application_.WaitFor(plain.size()));
  EXPECT_EQ(plain, application_.Messages());
  EXPECT_EQ((std::vector<uint32_t>{kAppId, kAppId, kAppId}), application_.Streams());
  EXPECT_EQ(0, receiver.Stop());
  EXPECT_EQ(nullptr, receiver.RecvChannel());
}

// Holds the engine worker until released.
class Gate final : public tkb::msg_it {
 public:
  explicit Gate(std::mutex* mutex, std::condition_variable* cv, bool* open)
      : tkb::msg_it(0, 1, 0xFFFFFFFF, false), mutex_(mutex), cv_(cv), open_(open) {}
  void run() override {
    // The wait tests the flag under the mutex, so a release that comes before the worker gets here
    // isn't missed and a spurious wakeup doesn't let it through.
    std::unique_lock lock(*mutex_);
    cv_->wait(lock, [this] { return *open_; });
  }

 private:
  std::mutex* mutex_;
  std::condition_variable* cv_;
  bool* open_;
};

TEST_F(RtpCommunicatorTest, AMessageWaitingForTheEngineWorkerIsNotDeliveredOnceStopped) {
  tkb::thread_wrapper_t* const worker = EnsureEngineWorker();
  ASSERT_NE(nullptr, worker);
  CAnnoRtpSendChannel channel(kAppId, 0, &sink_, &sink_);
  CAnnoRtpCommunicator receiver(0x1234, &application_);
  ASSERT_TRUE(receiver.Start(&sink_, &sink_, &sink_, worker));

  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  // Posted before any packet is accepted, so the finished message has to queue behind the gate.
  // The gate points to locals of this test, which must live until it has run.
  ASSERT_EQ(0, worker->post_msg(new Gate(&mutex, &cv, &open), nullptr));
  for (const Bytes& packet : Send(channel, Pattern(3000, 9))) {
    ASSERT_EQ(kRtpPacketAccepted,
              receiver.RecvChannel()->AcceptPacket(packet.data(), static_cast<uint32_t>(packet.size())));
  }
  // Without this wait Stop could come before the message was posted, and the test would pass
  // without a message ever having waited.
  ASSERT_TRUE(receiver.RecvChannel()->WaitForAcceptedPackets(kFailsafe));  // posted, waiting
  // The worker is still held here, so Stop has to return without waiting for it; otherwise the
  // gate would never be opened.
  EXPECT_EQ(0, receiver.Stop());
  {
    const std::lock_guard lock(mutex);
    open = true;
  }
  cv.notify_all();
  // Lets the worker run the gate and the message behind it. Only then does an empty list mean that
  // the message was dropped and isn't just late.
  ASSERT_TRUE(worker->wait_idle(static_cast<int>(kFailsafe.count())));
  EXPECT_TRUE(application_.Messages().empty());
}

}  // namespace
