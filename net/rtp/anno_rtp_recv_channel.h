// The receive channel of the whiteboard's RTP link: it accepts the host's received packets,
// keeps one stream state per sending source (SSRC) and queues each accepted packet, copied into
// a pooled buffer; its worker thread reassembles each stream's messages, deciphers them through
// the host's decryptor and posts each to the engine worker, where it reaches the delivery target
// while its stream still lives.
//
// Locks, in the order they are taken: the live-engine set's (engine worker messages run under it
// and accept packets), the channel's (the map and a whole pass), a stream's (its packet queue).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/anno_buf.h"
#include "engine/anno_message.h"
#include "engine/simple_buffer_pool.h"
#include "net/rtp/anno_rtp_interfaces.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_reorder_list.h"
#include "port/tkb/thread.h"

inline constexpr uint32_t kRtpPacketAccepted = 0;
inline constexpr uint32_t kRtpPacketRefused = 1;
// Bytes of packet buffers (2048 each, whatever the packet's length) one stream may have waiting
// for a pass; more are refused (a peer sending faster than the passes drain would otherwise grow
// the queue without bound). The packets of the largest message fit, so that a message handed in
// faster than the passes take it still arrives.
inline constexpr uint32_t kRtpMaxQueuedBytes = kRtpMaxPacketsPerMessage * kRtpMaxPacketSize;
inline constexpr int32_t kRtpRecvWaitIntervalMs = 500;
// Streams (sending sources) one channel holds at most; packets that would make one more are
// refused. Every stream may hold kRtpMaxQueuedBytes of queued packets and its pending messages,
// so a peer inventing new SSRCs must not be able to make streams without end. A meeting's
// senders are far fewer than this; a removed stream frees its place.
inline constexpr size_t kRtpMaxStreams = 64;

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
    int32_t BuffersOut() const { return pool_.BuffersOut(); }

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

  // One deciphered message on its way to the engine worker. It runs only while its stream is
  // live under the generation it was posted with, so neither a removed stream nor a new one
  // made at the same address receives it.
  class CAnnoUnpackedMsg final : public CAnnoMessage {
   public:
    // queued_bytes: what was counted against the worker queue's bound for it; given back on
    // release.
    CAnnoUnpackedMsg(CStreamState* stream, std::shared_ptr<CAnnoBuf> message, size_t queued_bytes);

    // Hands the message (its position is its length) to the stream's observer, if still set.
    void Execute() override;
    void OnRelease() override;

   private:
    CStreamState* const stream_;  // not owned; valid while live (checked before Execute)
    std::shared_ptr<CAnnoBuf> message_;
    const size_t queued_bytes_;
  };

  // target and decryptor are not owned and must outlive the channel (the decryptor may be null:
  // enciphered messages are then dropped). reorder_window: see RtpStreamMessages.
  CAnnoRtpRecvChannel(CAnnoChannelObserver* target, CAnnoRtpDecryptor* decryptor,
                      uint32_t reorder_window = kRtpDefaultReorderWindow);
  // Stops.
  ~CAnnoRtpRecvChannel();

  CAnnoRtpRecvChannel(const CAnnoRtpRecvChannel&) = delete;
  CAnnoRtpRecvChannel& operator=(const CAnnoRtpRecvChannel&) = delete;

  // Checks a received packet (length 12 to 2048, version 2, CSRC list, extension block with
  // 0xBE 0xDE and padding inside the packet, element 3 with 6 data bytes, the channel's payload
  // type, a non-zero SSRC), makes its stream on the first packet (refused once kRtpMaxStreams
  // are held) and queues a copy.
  // kRtpPacketAccepted, or kRtpPacketRefused with the reason logged.
  uint32_t AcceptPacket(const uint8_t* packet, uint32_t length);
  // Starts the worker thread (RecvLoop), which posts messages to worker (not owned; it lives
  // until the process ends). Without a worker, messages are dropped, logged once: running them
  // on this channel's thread would put the observer beside the thread that drives it. False,
  // logged, when the thread cannot be started or the channel has stopped or started already.
  bool Start(tkb::thread_wrapper_t* worker);
  // Refuses packets from now on, wakes the worker and joins it, then removes every stream.
  // Never from the worker thread itself. Returns the buffers the streams' pools still had out
  // once cleared (logged): 0 unless a buffer was lost.
  int32_t Stop();
  // The worker's body: a pass over every stream, then a wait of at most the wait interval for
  // a packet or the stop, as long as the channel runs.
  static void RecvLoop(CAnnoRtpRecvChannel* channel);

  // One pass as the worker runs it, on the calling thread, posting to worker: for a channel
  // that is not started, whose passes its driver (the fuzz target) places itself. Refused,
  // logged, once the worker thread has started.
  void RunPassNow(tkb::thread_wrapper_t* worker);

  // Takes the stream out of the live set and destroys it; an unknown id does nothing.
  void RemoveStream(uint32_t stream_id);
  // A stream of size bytes for the deciphered message (see CreateRtpBuffer); empty when none.
  static std::shared_ptr<CAnnoBuf> CreateDecryptionBuf(uint32_t size);
  // What a pass starts with for one stream: its queued packets. False for an unknown stream.
  bool TakeQueuedPackets(uint32_t stream_id, std::vector<Whiteboard::CSimpleBuffer*>* out);

  size_t StreamCount();
  // The messages the stream has pending (0 for an unknown one).
  size_t PendingMessages(uint32_t stream_id);
  bool HasStream(uint32_t stream_id);
  bool Running() const { return running_.load(); }
  // Passes finished so far. A pass finishing after a packet was accepted has taken that packet.
  uint64_t PassCount();
  // Waits (real time, at most timeout) until more than count passes have finished; false on
  // timeout or once the channel has stopped.
  bool WaitForPassAfter(uint64_t count, std::chrono::milliseconds timeout);
  // Waits likewise until a pass has taken (and finished with) every packet accepted so far.
  bool WaitForAcceptedPackets(std::chrono::milliseconds timeout);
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
  // One pass over every stream, then the pass counted and announced; the channel mutex is held.
  void RunPass();
  void FinishPass();
  // Deciphers (or copies, mode 0) one assembled message and posts it; failures drop it.
  void Deliver(CStreamState& stream, const RtpMessageInfo& info);
  std::shared_ptr<CAnnoBuf> Decipher(CStreamState& stream, uint8_t cipher_mode,
                                     const uint8_t* data, uint32_t length);
  void Post(CStreamState& stream, std::shared_ptr<CAnnoBuf> message);
  // The stream of ssrc, made (and entered in the live set) on its first packet; the channel
  // mutex is held, and the live set's too when make is set. Null when it would be one stream
  // more than kRtpMaxStreams (logged once until a stream is removed).
  CStreamState* FindStream(uint32_t ssrc, bool make);

  std::map<uint32_t, std::unique_ptr<CStreamState>> streams_;
  std::mutex mutex_;  // guards the map, the flags below and a whole pass
  std::condition_variable wake_up_;  // a packet queued, or the stop
  std::condition_variable pass_done_;
  // Set under mutex_ (read anywhere): the worker checks it, with packets_waiting_, under mutex_
  // before every wait, so neither a stop nor a packet can slip in between check and wait.
  std::atomic<bool> running_{true};
  bool packets_waiting_ = false;  // a packet was queued since the last pass began
  uint64_t passes_ = 0;
  uint64_t accepted_ = 0;       // packets accepted
  uint64_t passed_through_ = 0;  // of those, taken by a finished pass
  bool no_worker_logged_ = false;
  bool plain_size_logged_ = false;
  bool streams_full_logged_ = false;
  tkb::thread_wrapper_t* delivery_worker_ = nullptr;  // not owned: lives until the process ends
  // The framework's plain thread object: its start can fail, as the system may refuse a thread.
  tkb::thread_t thread_;
  bool thread_started_ = false;  // under mutex_
};
