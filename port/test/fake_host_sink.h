// A host sink for tests: records every call of the three host interfaces, in order and from any
// thread, and answers each operation with a result the test chose; on request it runs a cipher
// (the test cipher or the identity cipher) and hands the packets it is given on to a network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "anno/anno_engine.h"

namespace port::test {

// Interface indexes: where each interface lies in the sink object (index * 8 bytes).
inline constexpr int kNotifyInterface = 0;   // CAnnoHostNotifySink, with encryption first
inline constexpr int kDecryptInterface = 1;  // CAnnoRtpDecryptSink
inline constexpr int kPacketInterface = 2;   // CAnnoRtpPacketSink

// Operation numbers: the slot of each operation within its interface.
namespace notify_op {
inline constexpr int kQuerySize = 0;
inline constexpr int kEncrypt = 1;
inline constexpr int kOnAppEvent = 2;
inline constexpr int kOnAppCall4 = 3;
inline constexpr int kOnSendData = 4;
inline constexpr int kOnAppRequest = 5;
inline constexpr int kOnAppCall3 = 6;
inline constexpr int kOnAppCall5 = 7;
}  // namespace notify_op
namespace decrypt_op {
inline constexpr int kQuerySize = 0;
inline constexpr int kDecrypt = 1;
}  // namespace decrypt_op
namespace packet_op {
inline constexpr int kSendPacket = 0;
}  // namespace packet_op

// One call: its arguments in order as 64-bit words (pointers as addresses, integers widened) and,
// for OnSendData and SendPacket, a copy of the bytes sent.
struct SinkCall {
  int interface_index;
  int op;
  std::vector<uint64_t> args;
  std::vector<uint8_t> bytes;
};

// The test cipher of the whiteboard's RTP path (mode 2): each byte XORed with a key stream drawn
// from the SSRC and the byte's index, followed by a 4-byte check of the plain bytes, so the
// enciphered message is 4 bytes longer than the plain one and a wrong key or a damaged message
// fails to decipher.
inline constexpr uint8_t kTestCipherMode = 2;
inline constexpr uint32_t kTestCipherOverhead = 4;
std::vector<uint8_t> test_encipher(uint32_t ssrc, const uint8_t* plain, uint32_t size);
// The plain bytes, or false when the mode, the size or the check is wrong.
bool test_decipher(uint32_t ssrc, uint8_t mode, const uint8_t* data, uint32_t size,
                   std::vector<uint8_t>* plain);

// The identity cipher (mode 1): the enciphered message is the plain one, byte for byte, so that
// what travels through the whiteboard's RTP path is the message itself.
inline constexpr uint8_t kIdentityCipherMode = 1;

class FakeHostSink final : public AnnoHostSink {
 public:
  FakeHostSink() = default;
  ~FakeHostSink() = default;
  FakeHostSink(const FakeHostSink&) = delete;
  FakeHostSink& operator=(const FakeHostSink&) = delete;

  std::vector<SinkCall> calls() const;
  void clear();
  size_t count(int interface_index, int op) const;
  // What the operation returns from now on (0 until set).
  void set_result(int interface_index, int op, uint32_t result);
  // From now on the encryption and decryption operations run the test cipher (a result set
  // with set_result, if not 0, still wins); they only record while it is off.
  void use_test_cipher(bool on);
  // The same for the identity cipher (mode 1) in place of the test cipher. Switching one on
  // switches the other off; either off leaves the sink only recording.
  void use_identity_cipher(bool on);
  // From now on every packet given to SendPacket is also handed to forward once recorded (a test's
  // network carries it on from there); an empty one ends that.
  using PacketForward =
      std::function<void(uint32_t channel_id, const uint8_t* bytes, uint32_t length)>;
  void forward_packets(PacketForward forward);

  // CAnnoHostNotifySink (with CAnnoRtpEncryptSink)
  uint32_t QuerySize(uint32_t app_id, const uint8_t* data, uint32_t size, uint8_t* out_kind,
                     uint32_t* out_size) override;
  uint32_t Encrypt(uint32_t app_id, const uint8_t* data, uint32_t size, uint8_t* kind,
                   uint8_t* out, uint32_t* out_size) override;
  uint32_t OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) override;
  uint32_t OnAppCall4(uint32_t code, uint64_t a, uint64_t b) override;
  uint32_t OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) override;
  uint32_t OnAppRequest(void* record, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall3(void* pointer, uint64_t a, uint64_t b) override;
  uint32_t OnAppCall5(uint64_t a, uint64_t b) override;

  // CAnnoRtpDecryptSink
  uint32_t QuerySize(uint32_t stream_id, uint8_t kind, const uint8_t* data, uint32_t size,
                     uint32_t* out_size) override;
  uint32_t Decrypt(uint32_t stream_id, uint8_t kind, const uint8_t* data, uint32_t size,
                   uint8_t* out, uint32_t* out_size) override;

  // CAnnoRtpPacketSink
  uint32_t SendPacket(uint32_t channel_id, const uint8_t* bytes, uint32_t length) override;

 private:
  // The mode of the cipher in use; 0 while the sink only records.
  uint8_t cipher_mode() const {
    std::lock_guard lock(mutex_);
    return cipher_mode_;
  }
  uint32_t record(int interface_index, int op, std::vector<uint64_t> args,
                  const uint8_t* bytes = nullptr, uint32_t length = 0);

  mutable std::mutex mutex_;
  std::vector<SinkCall> calls_;
  std::map<std::pair<int, int>, uint32_t> results_;
  uint8_t cipher_mode_ = 0;
  PacketForward forward_;
};

}  // namespace port::test
