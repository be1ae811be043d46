// The recording host sink: each operation stores its call and returns the chosen result.
#include "port/test/fake_host_sink.h"

#include <algorithm>

namespace port::test {
namespace {

uint64_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

uint8_t key_byte(uint32_t ssrc, uint32_t index) {
  const uint32_t mixed = (ssrc ^ (index >> 2)) * 2654435761u;
  return static_cast<uint8_t>(mixed >> ((index & 3) * 8)) ^ static_cast<uint8_t>(index * 31 + 7);
}

uint32_t check_of(const uint8_t* plain, uint32_t size) {
  uint32_t check = size;
  for (uint32_t i = 0; i < size; ++i) check = check * 33 + plain[i];
  return check;
}

}  // namespace

std::vector<uint8_t> test_encipher(uint32_t ssrc, const uint8_t* plain, uint32_t size) {
  std::vector<uint8_t> out(size + kTestCipherOverhead);
  for (uint32_t i = 0; i < size; ++i) out[i] = plain[i] ^ key_byte(ssrc, i);
  const uint32_t check = check_of(plain, size);
  for (uint32_t i = 0; i < kTestCipherOverhead; ++i) out[size + i] = static_cast<uint8_t>(check >> (8 * i));
  return out;
}

bool test_decipher(uint32_t ssrc, uint8_t mode, const uint8_t* data, uint32_t size,
                   std::vector<uint8_t>* plain) {
  if (mode != kTestCipherMode || data == nullptr || size < kTestCipherOverhead) return false;
  const uint32_t plain_size = size - kTestCipherOverhead;
  plain->resize(plain_size);
  for (uint32_t i = 0; i < plain_size; ++i) (*plain)[i] = data[i] ^ key_byte(ssrc, i);
  uint32_t check = 0;
  for (uint32_t i = 0; i < kTestCipherOverhead; ++i) check |= uint32_t{data[plain_size + i]} << (8 * i);
  return check == check_of(plain->data(), plain_size);
}

std::vector<SinkCall> FakeHostSink::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeHostSink::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

size_t FakeHostSink::count(int interface_index, int op) const {
  std::lock_guard lock(mutex_);
  size_t matching = 0;
  for (const auto& call : calls_) {
    if (call.interface_index == interface_index && call.op == op) ++matching;
  }
  return matching;
}

void FakeHostSink::set_result(int interface_index, int op, uint32_t result) {
  std::lock_guard lock(mutex_);
  results_[{interface_index, op}] = result;
}

void FakeHostSink::use_test_cipher(bool on) {
  std::lock_guard lock(mutex_);
  cipher_mode_ = on ? kTestCipherMode : 0;
}

void FakeHostSink::use_identity_cipher(bool on) {
  std::lock_guard lock(mutex_);
  cipher_mode_ = on ? kIdentityCipherMode : 0;
}

uint32_t FakeHostSink::record(int interface_index, int op, std::vector<uint64_t> args,
                              const uint8_t* bytes, uint32_t length) {
  SinkCall call{interface_index, op, std::move(args), {}};
  if (bytes != nullptr) call.bytes.assign(bytes, bytes + length);
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  const auto result = results_.find({interface_index, op});
  return result != results_.end() ? result->second : 0;
}

uint32_t FakeHostSink::QuerySize(uint32_t app_id, const uint8_t* data, uint32_t size,
                                 uint8_t* out_kind, uint32_t* out_size) {
  const uint32_t result = record(kNotifyInterface, notify_op::kQuerySize,
                                 {app_id, word(data), size, word(out_kind), word(out_size)});
  const uint8_t mode = cipher_mode();
  if (result != 0 || mode == 0) return result;
  *out_kind = mode;
  *out_size = mode == kTestCipherMode ? size + kTestCipherOverhead : size;
  return 0;
}

uint32_t FakeHostSink::Encrypt(uint32_t app_id, const uint8_t* data, uint32_t size, uint8_t* kind,
                               uint8_t* out, uint32_t* out_size) {
  const uint32_t result = record(kNotifyInterface, notify_op::kEncrypt,
                                 {app_id, word(data), size, word(kind), word(out), word(out_size)});
  const uint8_t mode = cipher_mode();
  if (result != 0 || mode == 0) return result;
  const std::vector<uint8_t> enciphered = mode == kTestCipherMode
                                              ? test_encipher(app_id, data, size)
                                              : std::vector<uint8_t>(data, data + size);
  if (*kind != mode || *out_size < enciphered.size()) return 1;
  std::copy(enciphered.begin(), enciphered.end(), out);
  *out_size = static_cast<uint32_t>(enciphered.size());
  return 0;
}

uint32_t FakeHostSink::OnAppEvent(uint32_t code, uint64_t data, uint64_t value, uint64_t extra) {
  return record(kNotifyInterface, notify_op::kOnAppEvent, {code, data, value, extra});
}

uint32_t FakeHostSink::OnAppCall4(uint32_t code, uint64_t a, uint64_t b) {
  return record(kNotifyInterface, notify_op::kOnAppCall4, {code, a, b});
}

uint32_t FakeHostSink::OnSendData(uint32_t dest_user_id, const uint8_t* bytes, uint32_t length) {
  return record(kNotifyInterface, notify_op::kOnSendData, {dest_user_id, word(bytes), length},
                bytes, length);
}

uint32_t FakeHostSink::OnAppRequest(void* record_pointer, uint64_t a, uint64_t b) {
  return record(kNotifyInterface, notify_op::kOnAppRequest, {word(record_pointer), a, b});
}

uint32_t FakeHostSink::OnAppCall3(void* pointer, uint64_t a, uint64_t b) {
  return record(kNotifyInterface, notify_op::kOnAppCall3, {word(pointer), a, b});
}

uint32_t FakeHostSink::OnAppCall5(uint64_t a, uint64_t b) {
  return record(kNotifyInterface, notify_op::kOnAppCall5, {a, b});
}

uint32_t FakeHostSink::QuerySize(uint32_t stream_id, uint8_t kind, const uint8_t* data,
                                 uint32_t size, uint32_t* out_size) {
  const uint32_t result = record(kDecryptInterface, decrypt_op::kQuerySize,
                                 {stream_id, kind, word(data), size, word(out_size)});
  const uint8_t mode = cipher_mode();
  if (result != 0 || mode == 0) return result;
  if (kind != mode) return 1;
  if (mode == kIdentityCipherMode) {
    *out_size = size;
    return 0;
  }
  if (size < kTestCipherOverhead) return 1;
  *out_size = size - kTestCipherOverhead;
  return 0;
}

uint32_t FakeHostSink::Decrypt(uint32_t stream_id, uint8_t kind, const uint8_t* data,
                               uint32_t size, uint8_t* out, uint32_t* out_size) {
  const uint32_t result = record(kDecryptInterface, decrypt_op::kDecrypt,
                                 {stream_id, kind, word(data), size, word(out), word(out_size)});
  const uint8_t mode = cipher_mode();
  if (result != 0 || mode == 0) return result;
  std::vector<uint8_t> plain;
  if (mode == kIdentityCipherMode && kind == mode) {
    plain.assign(data, data + size);
  } else if (mode != kTestCipherMode || !test_decipher(stream_id, kind, data, size, &plain)) {
    return 1;
  }
  if (*out_size < plain.size()) return 1;
  std::copy(plain.begin(), plain.end(), out);
  *out_size = static_cast<uint32_t>(plain.size());
  return 0;
}

void FakeHostSink::forward_packets(PacketForward forward) {
  std::lock_guard lock(mutex_);
  forward_ = std::move(forward);
}

uint32_t FakeHostSink::SendPacket(uint32_t channel_id, const uint8_t* bytes, uint32_t length) {
  const uint32_t result = record(kPacketInterface, packet_op::kSendPacket,
                                 {channel_id, word(bytes), length}, bytes, length);
  PacketForward forward;
  {
    std::lock_guard lock(mutex_);
    forward = forward_;
  }
  if (forward) forward(channel_id, bytes, length);  // outside the lock: it may call back in
  return result;
}

}  // namespace port::test
