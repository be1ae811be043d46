// Both directions of the whiteboard's RTP link: per-session send channels that encipher a
// message through the host's encryptor (the framing into packets is RtpMessageFramer's), and
// the receive channel whose messages the communicator hands to the whiteboard application.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/anno_buf.h"
#include "engine/simple_buffer_pool.h"
#include "net/rtp/anno_rtp_interfaces.h"
#include "net/rtp/anno_rtp_recv_channel.h"
#include "net/rtp/rtp_framing.h"
#include "port/tkb/thread_mgr.h"

// What became of a message given to the send path. The application answers its caller the
// message's size whatever this says; the code is for its counters, logs and tests.
enum class RtpSendResult : uint32_t {
  kSent = 0,
  kInvalidArgument,  // no bytes or an empty message
  kTooLarge,         // more than kRtpMaxMessageSize bytes (logged)
  kNoSendChannel,    // started without all three host interfaces, or stopped
  kNoPacketSender,
  kNotEnciphered,    // the encryptor refused or answered what it may not (logged)
  kNotFramed,        // the enciphered message is empty or too large to frame (logged)
  kNoPacketBuffer,   // the channel's pool gave out: no packet of the message was sent (logged)
};
const char* RtpSendResultName(RtpSendResult result);

// The sending state of one session: its numbering (a random first sequence number, the start
// time on the millisecond clock, the message number), its pool of packet buffers, and the host's
// packet sender and encryptor.
class CAnnoRtpSendChannel {
 public:
  // sender and encryptor are not owned: the host's, valid until the communicator stops.
  CAnnoRtpSendChannel(uint32_t ssrc, uint32_t session_id, CAnnoRtpPacketSender* sender,
                      CAnnoRtpEncryptor* encryptor);

  CAnnoRtpSendChannel(const CAnnoRtpSendChannel&) = delete;
  CAnnoRtpSendChannel& operator=(const CAnnoRtpSendChannel&) = delete;

  // The message enciphered by the host (position = its length) with *cipher_mode set to the
  // encryptor's mode (1 to 3); none, logged, when the encryptor refuses, answers a mode outside
  // 1 to 3 or a changed one, a size of 0 or above kRtpMaxCipherOutputSize (logged once), or
  // reports writing more than the room it was given.
  std::shared_ptr<CAnnoBuf> EncryptData(const uint8_t* plain, uint32_t length, uint8_t* cipher_mode);

  // Enciphers the message through the host, frames it into packets (each in a buffer of the
  // channel's pool) and, once every packet is built, hands them in order to the host's packet
  // sender. A message whose packets could not all be built takes its message number all the
  // same, so that the receiver never sees two messages under one timestamp.
  RtpSendResult SendMessage(const uint8_t* data, uint32_t length);

  uint32_t SessionId() const { return session_id_; }
  uint32_t Ssrc() const { return ssrc_; }
  uint16_t FirstSequence() const { return first_sequence_; }
  uint32_t StartMs() const { return start_ms_; }
  RtpMessageFramer& Framer() { return framer_; }
  Whiteboard::CSimpleBufferPoolBase& Pool() { return pool_; }
  CAnnoRtpPacketSender* Sender() const { return sender_; }

 private:
  const uint32_t ssrc_;
  const uint32_t session_id_;
  const uint16_t first_sequence_;  // the first packet carries this plus 1
  const uint32_t start_ms_;
  RtpMessageFramer framer_;
  Whiteboard::CSimpleBufferPoolMostSharing pool_;
  CAnnoRtpPacketSender* const sender_;
  CAnnoRtpEncryptor* const encryptor_;
  bool size_cap_logged_ = false;
  std::vector<Whiteboard::CSimpleBuffer*> packets_;  // of the message being sent; kept for reuse
};

class CAnnoRtpCommunicator : public CAnnoChannelObserver {
 public:
  // observer is not owned; it is cleared by Stop (or ClearObserver) and never called after.
  CAnnoRtpCommunicator(uint32_t app_id, CAnnoRtpCommunicatorObserver* observer);
  // Stops.
  virtual ~CAnnoRtpCommunicator();

  CAnnoRtpCommunicator(const CAnnoRtpCommunicator&) = delete;
  CAnnoRtpCommunicator& operator=(const CAnnoRtpCommunicator&) = delete;

  // With all three of the host's interfaces: makes the send configuration and the receive
  // channel and starts its worker, which posts to worker (the engine worker; none drops
  // received messages). Without them the communicator stays without channels (true). False,
  // logged, when it has channels already or the receive worker cannot be started (it then has
  // no channel at all, and may be started again).
  bool Start(CAnnoRtpEncryptor* encryptor, CAnnoRtpDecryptor* decryptor,
             CAnnoRtpPacketSender* sender, tkb::thread_wrapper_t* worker);

  // The send path of a message for a channel: its send channel made on first use, then
  // CAnnoRtpSendChannel::SendMessage. Messages above kRtpMaxMessageSize are refused, logged.
  RtpSendResult SendMessage(uint32_t channel_id, const uint8_t* data, uint32_t length);

  // A packet the host received for the whiteboard, as the engine worker hands it on: checked
  // and queued on its sender's stream by the receive channel. kRtpPacketRefused, logged, for no
  // bytes, or while there is no receive channel (before a start with all three interfaces, and
  // once stopped); otherwise CAnnoRtpRecvChannel::AcceptPacket's answer. Safe beside Stop on
  // another thread: a channel being stopped refuses the packet and lives until the call ends.
  uint32_t AcceptPacket(const uint8_t* packet, uint32_t length);

  // The receive delivery: 1 for no bytes or an empty message, or once the observer is gone;
  // else the observer's result.
  uint32_t OnRecvMessage(uint32_t stream_id, const uint8_t* data, uint32_t length,
                         uint32_t time_ms) override;

  // The send channel of a session, made on its first use; none without a send configuration.
  CAnnoRtpSendChannel* SendChannel(uint32_t session_id);
  // None until started with all three interfaces, and after Stop.
  CAnnoRtpRecvChannel* RecvChannel();

  void ClearObserver() { observer_.store(nullptr); }
  // Clears the observer, stops and destroys the receive channel (its worker joined, its streams
  // removed), then the send channels and the send configuration. Once it returns no message
  // reaches the observer. Returns the receive channel's buffers still out (0).
  int32_t Stop();

  uint32_t AppId() const { return app_id_; }

 private:
  struct SendConfig {
    CAnnoRtpPacketSender* sender = nullptr;  // not owned
    CAnnoRtpEncryptor* encryptor = nullptr;  // not owned
    uint32_t ssrc = 0;
    uint8_t payload_type = kRtpWhiteboardPayloadType;
    uint32_t payload_per_packet = kRtpMaxPayloadPerPacket;
    uint32_t packet_buffer_size = kRtpMaxPacketSize;
    std::map<uint32_t, std::unique_ptr<CAnnoRtpSendChannel>> channels;  // by session id
  };

  const uint32_t app_id_;
  std::atomic<CAnnoRtpCommunicatorObserver*> observer_;
  std::unique_ptr<SendConfig> send_;
  // Shared with AcceptPacket calls in progress on the engine worker, so that a Stop on another
  // thread never frees the channel under them; recv_mutex_ guards the pointer only.
  std::mutex recv_mutex_;
  std::shared_ptr<CAnnoRtpRecvChannel> recv_;
  bool no_recv_logged_ = false;
};
