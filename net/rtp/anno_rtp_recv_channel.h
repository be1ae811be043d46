// The receive channel of the whiteboard's RTP link: it accepts the host's received packets,
// keeps one stream state per sending source (SSRC) and queues each accepted packet, copied into
// a pooled buffer, for the pass that reassembles the stream's messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/simple_buffer_pool.h"
#include "net/rtp/anno_rtp_interfaces.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_reorder_list.h"

inline constexpr uint32_t kRtpPacketAccepted = 0;
inline constexpr uint32_t kRtpPacketRefused = 1;
// Bytes of packet buffers (2048 each, whatever the packet's length) one stream may have waiting
// for a pass; more are refused (a peer sending faster than the passes drain would otherwise grow
// the queue without bound).
inline constexpr uint32_t kRtpMaxQueuedBytes = kRtpMaxMessageSize;
inline constexpr int32_t kRtpRecvWaitIntervalMs = 500;

class CAnnoRtpRecvChannel {
 public:
  class CStreamState {
   public:
    CStreamState(uint32_t stream_id, CAnnoChannelObserver* observer, CAnnoRtpDecryptor* decryptor,
                 uint32_t reorder_window);
    // Clears, then leaves the live set.
    ~CStreamState();

    CStreamState(const CStreamState&) = delete;
    CStreamState& operator=(const CStreamState&) = delete;

    // Copies the packet into a pooled buffer and queues it. False, the first time logged, when
    // no buffer can be had or the queue's buffers would exceed kRtpMaxQueuedBytes.
    bool Enqueue(const uint8_t* packet, uint32_t length);
    // Moves the queue's packets (one reference each) to out and leaves the queue empty.
    void TakeQueue(std::vector<Whiteboard::CSimpleBuffer*>* out);
    // Releases the queued packets, frees the pending messages, forgets the last one and the
    // decryptor.
    void Clear();

    uint32_t StreamId() const { return stream_id_; }
    uint64_t Generation() const { return generation_; }
    CAnnoChannelObserver* Observer() const { return observer_; }
    void ClearObserver() { observer_ = nullptr; }
    CAnnoRtpDecryptor* Decryptor() const { return decryptor_; }
    // Touched only by the pass, which holds the channel mutex.
    RtpStreamMessages& Messages() { return messages_; }
    Whiteboard::CSimpleBufferPoolBase& Pool() { return pool_; }
    size_t QueuedCount();

   private:
    Whiteboard::CSimpleBufferPoolMostSharing pool_;  // first in, last out: buffers return to it
    CAnnoChannelObserver* observer_;  // not owned: the communicator outlives its streams
    const uint32_t stream_id_;
    CAnnoRtpDecryptor* decryptor_;    // not owned: the host's, valid until the channel stops
    RtpStreamMessages messages_;
    std::mutex mutex_;  // guards the queue; taken after the channel's
    std::vector<Whiteboard::CSimpleBuffer*> queue_;
    uint64_t queued_bytes_ = 0;
    bool queue_full_logged_ = false;
    uint64_t generation_ = 0;
  };

  // target and decryptor are not owned and must outlive the channel (the decryptor may be null:
  // enciphered messages are then dropped). reorder_window: see RtpStreamMessages.
  CAnnoRtpRecvChannel(CAnnoChannelObserver* target, CAnnoRtpDecryptor* decryptor,
                      uint32_t reorder_window = kRtpDefaultReorderWindow);
  // Removes every stream.
  ~CAnnoRtpRecvChannel();

  CAnnoRtpRecvChannel(const CAnnoRtpRecvChannel&) = delete;
  CAnnoRtpRecvChannel& operator=(const CAnnoRtpRecvChannel&) = delete;

  // Checks a received packet (length 12 to 2048, version 2, CSRC list, extension block with
  // 0xBE 0xDE and padding inside the packet, element 3 with 6 data bytes, the channel's payload
  // type, a non-zero SSRC), makes its stream on the first packet and queues a copy.
  // kRtpPacketAccepted, or kRtpPacketRefused with the reason logged.
  uint32_t AcceptPacket(const uint8_t* packet, uint32_t length);
  // Takes the stream out of the live set and destroys it; an unknown id does nothing.
  void RemoveStream(uint32_t stream_id);
  // What a pass starts with for one stream: its queued packets. False for an unknown stream.
  bool TakeQueuedPackets(uint32_t stream_id, std::vector<Whiteboard::CSimpleBuffer*>* out);

  size_t StreamCount();
  bool HasStream(uint32_t stream_id);
  bool Running() const { return running_; }
  uint8_t PayloadType() const { return payload_type_; }
  uint32_t MaxPacketLength() const { return max_packet_length_; }
  int32_t WaitIntervalMs() const { return wait_interval_ms_; }

 private:
  const int32_t wait_interval_ms_ = kRtpRecvWaitIntervalMs;
  CAnnoChannelObserver* const target_;
  CAnnoRtpDecryptor* const decryptor_;
  const uint8_t payload_type_ = kRtpWhiteboardPayloadType;
  const uint32_t max_packet_length_ = kRtpMaxPacketSize;
  const uint32_t reorder_window_;
  std::map<uint32_t, std::unique_ptr<CStreamState>> streams_;
  std::mutex mutex_;  // guards the map and a whole pass
  std::condition_variable wake_up_;
  bool running_ = true;
};
