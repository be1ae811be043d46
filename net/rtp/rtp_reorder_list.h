// The receiving side of the whiteboard channel's framing: the packets of one message put in
// sequence order (RtpReorderList), the assembled message with what its packets say about it
// (RtpMessageInfo), and one stream's pending messages, ordered, handed on or given up
// (RtpStreamMessages).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

#include "engine/simple_buffer_pool.h"

// Results of RtpReorderList::AssembleMessage and RtpReorderList::PopMessage.
inline constexpr uint32_t kRtpMessageAssembled = 0;
inline constexpr uint32_t kRtpMessageGivenUp = 1;   // PopMessage only: incomplete, no buffer
inline constexpr uint32_t kRtpMessageIncomplete = 2;
inline constexpr uint32_t kRtpMessageNoBuffer = 3;
inline constexpr uint32_t kRtpMessageIdsDiffer = 4;

enum class RtpInsertResult {
  kInserted,
  kDuplicate,        // a packet with that sequence number is held already
  kComplete,         // every packet of the message is held already
  kOutsideMessage,   // before the first-flagged or after the last-flagged packet
  kOverLimit,        // the message would exceed kRtpMaxMessageSize or kRtpMaxPacketsPerMessage
  kNotAPacket,       // its layout does not fit its length, or no reference could be taken
};

struct RtpMessageInfo {
  uint32_t stream_id = 0;
  Whiteboard::CSimpleBuffer* message = nullptr;  // one reference, the receiver's to release
  uint16_t message_id = 0;
  uint8_t cipher_mode = 0;
  uint8_t has_buffer = 0;
  uint8_t element5_value = 0;
  uint32_t ssrc = 0;
};

// The packets of one message (one RTP timestamp), held by sequence offset from the front packet
// so that a packet finds its place in constant time however the packets arrive. Each packet held
// carries one reference of the list's own.
class RtpReorderList {
 public:
  explicit RtpReorderList(uint32_t key) : key_(key) {}
  ~RtpReorderList();

  RtpReorderList(const RtpReorderList&) = delete;
  RtpReorderList& operator=(const RtpReorderList&) = delete;

  // Takes a reference of its own when the packet is kept. Once the front packet has been seen
  // with the first flag (the back one with the last flag) nothing is kept before (after) it; the
  // first refusal for size is logged.
  RtpInsertResult Insert(Whiteboard::CSimpleBuffer* packet);

  // The payloads back to back in a buffer from pool (length set), with the info of the front
  // packet. The packets stay in the list.
  uint32_t AssembleMessage(Whiteboard::CSimpleBufferPoolBase& pool, uint32_t stream_id,
                           RtpMessageInfo* info);
  // As AssembleMessage; an incomplete message gives kRtpMessageGivenUp and the front packet's
  // info without a buffer.
  uint32_t PopMessage(Whiteboard::CSimpleBufferPoolBase& pool, uint32_t stream_id,
                      RtpMessageInfo* info);
  // Stream id and buffer as given; SSRC, message id, cipher mode and element-5 value from the
  // packet (0 where it lacks them).
  static void GetMessageInfo(const Whiteboard::CSimpleBuffer* packet,
                             Whiteboard::CSimpleBuffer* buffer, uint32_t stream_id,
                             RtpMessageInfo* info);

  uint32_t Key() const { return key_; }
  bool FirstSeen() const { return first_seen_; }
  bool LastSeen() const { return last_seen_; }
  uint16_t ExpectedCount() const { return expected_count_; }
  uint32_t PacketCount() const { return held_; }
  bool Empty() const { return held_ == 0; }
  bool Complete() const { return expected_count_ != 0 && held_ == expected_count_; }

 private:
  // Slot i holds the packet of sequence number front_sequence_ + i, or null while it is missing;
  // the first and the last slot always hold a packet.
  std::deque<Whiteboard::CSimpleBuffer*> slots_;
  const uint32_t key_;
  uint16_t front_sequence_ = 0;
  bool first_seen_ = false;
  bool last_seen_ = false;
  bool limit_logged_ = false;
  uint16_t expected_count_ = 0;
  uint32_t held_ = 0;
  uint32_t payload_bytes_ = 0;
};

// The messages an incomplete message may wait behind before it is given up. 0: given up as soon
// as a newer message is pending after a pass.
inline constexpr uint32_t kRtpDefaultReorderWindow = 0;
// Each message waiting may hold up to kRtpMaxMessageSize: larger windows are clamped to this.
inline constexpr uint32_t kRtpMaxReorderWindow = 8;
// A packet this many timestamp units or more older than the last message handed on means the
// sender has started afresh; anything less old is a late packet.
inline constexpr uint32_t kRtpRestartDistance = 900000;

// One stream's pending messages in key (timestamp) order and the last message handed on.
class RtpStreamMessages {
 public:
  explicit RtpStreamMessages(uint32_t stream_id,
                             uint32_t reorder_window = kRtpDefaultReorderWindow);

  RtpStreamMessages(const RtpStreamMessages&) = delete;
  RtpStreamMessages& operator=(const RtpStreamMessages&) = delete;

  // Files a packet taken from the stream's queue under its message, and releases the queue's
  // reference. Packets without payload and late packets are dropped.
  void AddPacket(Whiteboard::CSimpleBuffer* packet);
  // Appends the messages now ready to out, in key order: complete ones with a buffer, given-up
  // ones (logged and counted) without. Leaves at most reorder-window + 1 pending.
  void HandOn(Whiteboard::CSimpleBufferPoolBase& pool, std::vector<RtpMessageInfo>* out);
  // Frees every pending message and forgets the last one.
  void Clear();

  uint32_t StreamId() const { return stream_id_; }
  uint32_t ReorderWindow() const { return reorder_window_; }
  size_t PendingCount() const { return messages_.size(); }
  bool HasLast() const { return has_last_; }
  uint32_t LastKey() const { return last_key_; }
  // Incomplete messages handed on without a buffer.
  uint64_t GivenUpCount() const { return given_up_; }
  // Messages dropped because no buffer could be had or their packets disagreed on the id.
  uint64_t DroppedCount() const { return dropped_; }

 private:
  std::list<RtpReorderList> messages_;  // oldest first
  const uint32_t stream_id_;
  const uint32_t reorder_window_;
  bool has_last_ = false;
  uint32_t last_key_ = 0;
  uint64_t given_up_ = 0;
  uint64_t dropped_ = 0;
};
