// The interfaces the whiteboard's RTP channel works through: the host's cipher and packet
// sender (the host sink's interfaces: the cipher is entirely the host's), the receive channel's
// delivery target, and the whiteboard application's face for received messages.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"

// The host's halves of the channel, under the names the channel's code uses.
using CAnnoRtpEncryptor = CAnnoRtpEncryptSink;
using CAnnoRtpDecryptor = CAnnoRtpDecryptSink;
using CAnnoRtpPacketSender = CAnnoRtpPacketSink;

class CAnnoChannelObserver {
 public:
  // One deciphered message of a stream, with the millisecond clock at delivery.
  virtual uint32_t OnRecvMessage(uint32_t stream_id, const uint8_t* data, uint32_t length,
                                 uint32_t time_ms) = 0;

 protected:
  ~CAnnoChannelObserver() = default;
};

// The whiteboard application: where the communicator hands each received message.
class CAnnoRtpCommunicatorObserver {
 public:
  virtual uint32_t OnRecvFromServer(uint32_t stream_id, const uint8_t* data, uint32_t length,
                                    uint32_t time_ms) = 0;

 protected:
  ~CAnnoRtpCommunicatorObserver() = default;
};
