// The fake host sink: its three interfaces lie where the engine expects them, and every operation
// is recorded with its interface, slot, arguments and bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "port/test/fake_host_sink.h"

namespace {

using port::test::FakeHostSink;
using port::test::kDecryptInterface;
using port::test::kNotifyInterface;
using port::test::kPacketInterface;
using port::test::SinkCall;

std::ptrdiff_t offset_of(const void* face, const void* object) {
  // The conversion to a base pointer happens at the call, where the compiler still knows the
  // types. Here only plain addresses are left to subtract.
  return static_cast<const char*>(face) - static_cast<const char*>(object);
}

TEST(FakeHostSink, InterfacesLieAtZeroEightAndSixteen) {
  FakeHostSink sink;
  // Two interfaces share offset 0, so one pointer serves as either. The 8 and 16 rest on 8-byte
  // pointers and on the order of the base classes; reordering them moves the interfaces.
  EXPECT_EQ(offset_of(static_cast<CAnnoHostNotifySink*>(&sink), &sink), 0);
  EXPECT_EQ(offset_of(static_cast<CAnnoRtpEncryptSink*>(&sink), &sink), 0);
  EXPECT_EQ(offset_of(static_cast<CAnnoRtpDecryptSink*>(&sink), &sink), 8);
  EXPECT_EQ(offset_of(static_cast<CAnnoRtpPacketSink*>(&sink), &sink), 16);
  EXPECT_EQ(offset_of(static_cast<AnnoHostSink*>(&sink), &sink), 0);
}

// The engine holds one pointer and finds the other interfaces at fixed offsets from it.
template <typename Face>
Face* face_at(AnnoHostSink* sink, std::ptrdiff_t offset) {
  // The cast through char* adds exactly the given offset. Letting the compiler convert between the
  // classes would find the right place by itself and hide a wrong layout.
  return reinterpret_cast<Face*>(reinterpret_cast<char*>(sink) + offset);
}

CAnnoHostNotifySink* notify_at_0(AnnoHostSink* sink) {
  return face_at<CAnnoHostNotifySink>(sink, 0);
}
CAnnoRtpDecryptSink* decrypt_at_8(AnnoHostSink* sink) {
  return face_at<CAnnoRtpDecryptSink>(sink, 8);
}
CAnnoRtpPacketSink* packet_at_16(AnnoHostSink* sink) {
  return face_at<CAnnoRtpPacketSink>(sink, 16);
}

// Arguments are recorded as 64-bit words, so an expected pointer is compared as its address.
uint64_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// One row of the table: the call made through a fixed offset, and what the sink should have
// recorded for it. Arguments stand in parameter order, each widened to 64 bits. The expected bytes
// stay empty for operations that record the address and length of their data but not its content.
struct OpCase {
  const char* name;
  int interface_index;
  int op;
  std::function<uint32_t(AnnoHostSink*)> call;
  std::vector<uint64_t> expected_args;
  std::vector<uint8_t> expected_bytes;
};

TEST(FakeHostSink, RecordsEveryOperationWithItsSlotAndArguments) {
  // Static storage lets the lambdas below use these without capturing them, and keeps the
  // addresses in the expected arguments the same as those passed in the calls.
  static const uint8_t kData[] = {0xDE, 0xAD, 0xBE, 0xEF};
  static uint8_t kind = 0;
  static uint8_t out[8];
  static uint32_t out_size = 0;
  static int record = 0;
  // The two numbers after each name are the interface and the operation's slot in it. 1ull << 40
  // does not fit 32 bits, so it shows that a wide argument is not cut. SendPacket starts at kData
  // + 1 with length 2 and must record AD BE, which checks both the start and the length of the
  // copy.
  const std::vector<OpCase> cases = {
      {"QuerySize (encrypt)", 0, 0,
       [](AnnoHostSink* s) { return notify_at_0(s)->QuerySize(5, kData, 4, &kind, &out_size); },
       {5, word(kData), 4, word(&kind), word(&out_size)}, {}},
      {"Encrypt", 0, 1,
       [](AnnoHostSink* s) { return notify_at_0(s)->Encrypt(6, kData, 3, &kind, out, &out_size); },
       {6, word(kData), 3, word(&kind), word(out), word(&out_size)}, {}},
      {"OnAppEvent", 0, 2,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnAppEvent(0xFFFFFFFF, 1ull << 40, 2, 3); },
       {0xFFFFFFFF, 1ull << 40, 2, 3}, {}},
      {"OnAppCall4", 0, 3,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnAppCall4(9, 10, 11); },
       {9, 10, 11}, {}},
      {"OnSendData", 0, 4,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnSendData(77, kData, 4); },
       {77, word(kData), 4}, {0xDE, 0xAD, 0xBE, 0xEF}},
      {"OnAppRequest", 0, 5,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnAppRequest(&record, 12, 13); },
       {word(&record), 12, 13}, {}},
      {"OnAppCall3", 0, 6,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnAppCall3(&record, 14, 15); },
       {word(&record), 14, 15}, {}},
      {"OnAppCall5", 0, 7,
       [](AnnoHostSink* s) { return notify_at_0(s)->OnAppCall5(16, 17); },
       {16, 17}, {}},
      {"QuerySize (decrypt)", 1, 0,
       [](AnnoHostSink* s) { return decrypt_at_8(s)->QuerySize(21, 0xFF, kData, 4, &out_size); },
       {21, 0xFF, word(kData), 4, word(&out_size)}, {}},
      {"Decrypt", 1, 1,
       [](AnnoHostSink* s) { return decrypt_at_8(s)->Decrypt(22, 2, kData, 2, out, &out_size); },
       {22, 2, word(kData), 2, word(out), word(&out_size)}, {}},
      {"SendPacket", 2, 0,
       [](AnnoHostSink* s) { return packet_at_16(s)->SendPacket(3, kData + 1, 2); },
       {3, word(kData + 1), 2}, {0xAD, 0xBE}},
  };

  for (const auto& c : cases) {
    // A fresh sink for each row keeps the results and counts of one operation out of the next.
    FakeHostSink sink;
    EXPECT_EQ(c.call(&sink), 0u) << c.name << ": results default to 0";
    // The result depends on the slot, 43 for slot 3 for example, so an answer taken from another
    // slot of the interface would show.
    sink.set_result(c.interface_index, c.op, 40 + c.op);
    EXPECT_EQ(c.call(&sink), static_cast<uint32_t>(40 + c.op)) << c.name;

    const auto calls = sink.calls();
    // One call was made before the result was set and one after. The checks below look at the
    // first, and this assertion keeps the indexing within bounds.
    ASSERT_EQ(calls.size(), 2u) << c.name;
    EXPECT_EQ(calls[0].interface_index, c.interface_index) << c.name;
    EXPECT_EQ(calls[0].op, c.op) << c.name;
    EXPECT_EQ(calls[0].args, c.expected_args) << c.name;
    EXPECT_EQ(calls[0].bytes, c.expected_bytes) << c.name;
    EXPECT_EQ(sink.count(c.interface_index, c.op), 2u) << c.name;
  }
}

TEST(FakeHostSink, ResultsAreKeptPerInterfaceAndOperation) {
  FakeHostSink sink;
  sink.set_result(kNotifyInterface, port::test::notify_op::kQuerySize, 7);
  uint32_t size = 0;
  // Both interfaces have a QuerySize; only the encrypting one was given a result.
  EXPECT_EQ(sink.QuerySize(1, 0, nullptr, 0, &size), 0u);
  uint8_t kind = 0;
  // The overload follows from the argument types: nullptr in second place can only be the data
  // pointer of the encrypting form. In the call above, nullptr comes third, where the decrypting
  // form has its data.
  EXPECT_EQ(sink.QuerySize(1, nullptr, 0, &kind, &size), 7u);
  EXPECT_EQ(sink.count(kDecryptInterface, port::test::decrypt_op::kQuerySize), 1u);
  EXPECT_EQ(sink.count(kNotifyInterface, port::test::notify_op::kQuerySize), 1u);
}

TEST(FakeHostSink, NullBytesAreRecordedAsNone) {
  FakeHostSink sink;
  // The length is recorded as given, 100, but must not lead to a read through the null pointer.
  sink.SendPacket(1, nullptr, 100);
  const auto calls = sink.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].bytes.empty());
  EXPECT_EQ(calls[0].args, (std::vector<uint64_t>{1, 0, 100}));
}

TEST(FakeHostSink, ClearForgetsCalls) {
  FakeHostSink sink;
  sink.OnAppCall5(1, 2);
  sink.clear();
  EXPECT_TRUE(sink.calls().empty());
  // The count drops to zero together with the list of calls.
  EXPECT_EQ(sink.count(kNotifyInterface, port::test::notify_op::kOnAppCall5), 0u);
}

TEST(FakeHostSink, CallsFromManyThreadsAreAllRecorded) {
  FakeHostSink sink;
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop goes on changing t while the
    // threads run.
    threads.emplace_back([&sink, t] {
      const uint8_t byte = static_cast<uint8_t>(t);
      // The byte lives on the thread's own stack, so the sink has to copy it during the call.
      // Channel and byte carry the same number, which lets the loop at the end spot a record mixed
      // from two threads.
      for (int i = 0; i < kCallsEach; ++i) sink.SendPacket(t, &byte, 1);
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads with 500 calls each make 2000; the joins above ensure that all of them are in.
  EXPECT_EQ(sink.count(kPacketInterface, port::test::packet_op::kSendPacket),
            static_cast<size_t>(kThreads * kCallsEach));
  for (const SinkCall& call : sink.calls()) {
    ASSERT_EQ(call.bytes.size(), 1u);
    EXPECT_EQ(call.bytes[0], call.args[0]);
  }
}

}  // namespace

namespace {

// The identity cipher answers kind 1 and the message's own size, and gives the bytes back as
// they are both ways; the test cipher stays what use_test_cipher switches on.
TEST(FakeHostSink, TheIdentityCipherGivesTheBytesBackAsTheyAreUnderKindOne) {
  FakeHostSink sink;
  sink.use_identity_cipher(true);
  const uint8_t plain[] = {0x00, 0x11, 0x22, 0x33, 0x44};
  uint8_t kind = 0;
  uint32_t size = 0;
  ASSERT_EQ(sink.QuerySize(5, plain, 5, &kind, &size), 0u);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(size, 5u);
  uint8_t out[8] = {};
  // The size goes both ways: it enters as the room in the buffer, 8, and comes back as the length
  // written, 5. It has to be set again before each Encrypt or Decrypt.
  size = sizeof(out);
  ASSERT_EQ(sink.Encrypt(5, plain, 5, &kind, out, &size), 0u);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(std::vector<uint8_t>(out, out + size), std::vector<uint8_t>(plain, plain + 5));

  size = 0;
  // Here the kind is passed as a number and not as a pointer to fill in, which selects the
  // decrypting form. The braces make it a uint8_t.
  ASSERT_EQ(sink.QuerySize(5, uint8_t{1}, plain, 5, &size), 0u);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(sink.QuerySize(5, uint8_t{2}, plain, 5, &size), 1u) << "only kind 1 is this cipher's";
  uint8_t back[8] = {};
  size = sizeof(back);
  ASSERT_EQ(sink.Decrypt(5, 1, plain, 5, back, &size), 0u);
  EXPECT_EQ(std::vector<uint8_t>(back, back + size), std::vector<uint8_t>(plain, plain + 5));
  // One byte less than the 5-byte message needs, so the call is refused with 1 and not cut short.
  size = 4;
  EXPECT_EQ(sink.Decrypt(5, 1, plain, 5, back, &size), 1u) << "no room for the message";

  // The test cipher in its place: kind 2, four bytes longer.
  sink.use_test_cipher(true);
  // QuerySize does not take the size as a limit: the 4 left over from the refused call is simply
  // overwritten.
  ASSERT_EQ(sink.QuerySize(5, plain, 5, &kind, &size), 0u);
  EXPECT_EQ(kind, port::test::kTestCipherMode);
  EXPECT_EQ(size, 5u + port::test::kTestCipherOverhead);
  // Off: the sink only records again, and answers 0 without touching the outputs.
  sink.use_identity_cipher(false);
  // Marker values, set so that a write would show. Either cipher would replace this 9 with its own
  // kind, 1 or 2, so an unchanged kind tells that both are off.
  kind = 9;
  size = 9;
  EXPECT_EQ(sink.QuerySize(5, plain, 5, &kind, &size), 0u);
  EXPECT_EQ(kind, 9);
  EXPECT_EQ(size, 9u);
}

}  // namespace

namespace {

TEST(FakeHostSink, SentPacketsAreRecordedThenForwardedUntilTheForwardIsCleared) {
  FakeHostSink sink;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> carried;
  // The callback asks the sink for a count while SendPacket is still running, so the sink must not
  // hold a lock that count needs when it forwards, or this test would hang.
  sink.forward_packets([&](uint32_t channel, const uint8_t* bytes, uint32_t length) {
    // For the first packet the count is already 1 while nothing has been carried yet, hence the +
    // 1.
    EXPECT_EQ(sink.count(kPacketInterface, port::test::packet_op::kSendPacket), carried.size() + 1)
        << "recorded first";
    // The bytes are copied, since the pointer is only known to be good during the call.
    carried.emplace_back(channel, std::vector<uint8_t>(bytes, bytes + length));
  });
  const uint8_t packet[] = {0x90, 0x64, 0x01};
  sink.SendPacket(7, packet, 3);
  // Clearing ends the forwarding but not the recording: the packet on channel 8 raises the count
  // to 2, while only the one on channel 7 was carried.
  sink.forward_packets(nullptr);
  sink.SendPacket(8, packet, 2);
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].first, 7u);
  EXPECT_EQ(carried[0].second, (std::vector<uint8_t>{0x90, 0x64, 0x01}));
  EXPECT_EQ(sink.count(kPacketInterface, port::test::packet_op::kSendPacket), 2u);
}

}  // namespace
