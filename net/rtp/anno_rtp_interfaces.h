// The interfaces the whiteboard's receive channel hands its messages through: the host's
// decryptor (the cipher is entirely the host's) and the channel's delivery target.
#pragma once

#include <cstdint>

class CAnnoRtpDecryptor {
 public:
  // The plain size of an enciphered message; 0 on success.
  virtual uint32_t GetPlainSize(uint32_t stream_id, uint8_t cipher_mode, const uint8_t* data,
                                uint32_t length, uint32_t* plain_size) = 0;
  // Deciphers into output; *size is the capacity on entry and the bytes produced on return.
  virtual uint32_t Decrypt(uint32_t stream_id, uint8_t cipher_mode, const uint8_t* data,
                           uint32_t length, uint8_t* output, uint32_t* size) = 0;

 protected:
  ~CAnnoRtpDecryptor() = default;
};

class CAnnoChannelObserver {
 public:
  // One deciphered message of a stream, with the millisecond clock at delivery.
  virtual uint32_t OnRecvMessage(uint32_t stream_id, const uint8_t* data, uint32_t length,
                                 uint32_t time_ms) = 0;

 protected:
  ~CAnnoChannelObserver() = default;
};
