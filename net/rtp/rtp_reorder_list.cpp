// Reorder list, message assembly and a stream's message hand-on.
#include "net/rtp/rtp_reorder_list.h"

#include <cinttypes>
#include <cstring>
#include <iterator>

#include "engine/anno_log.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_header.h"

using Whiteboard::CSimpleBuffer;
using Whiteboard::CSimpleBufferPoolBase;

namespace {

uint16_t SequenceOf(const CSimpleBuffer* packet) { return ReadBigEndian16(packet->Data() + 2); }
uint32_t TimestampOf(const CSimpleBuffer* packet) { return ReadBigEndian32(packet->Data() + 4); }

bool LayoutOf(const CSimpleBuffer* packet, RtpPacketLayout* layout) {
  return ParseRtpPacketLayout(packet->Data(), packet->Length(), layout);
}

// Element 3 of a packet, or null.
const uint8_t* MessageElementOf(const CSimpleBuffer* packet) {
  RtpPacketLayout layout;
  if (!LayoutOf(packet, &layout)) return nullptr;
  return FindRtpMessageElement(layout);
}

uint8_t PacketFlagsOf(const CSimpleBuffer* packet) {
  const uint8_t* element = MessageElementOf(packet);
  return element == nullptr ? 0 : element[2];
}

// The message id, or -1 without element 3 (which never matches a real id).
int32_t MessageIdOf(const CSimpleBuffer* packet) {
  const uint8_t* element = MessageElementOf(packet);
  return element == nullptr ? -1 : ReadBigEndian16(element + 3);
}

}  // namespace

// ---- RtpReorderList ---------------------------------------------------------------------------

RtpReorderList::~RtpReorderList() {
  for (CSimpleBuffer* packet : slots_) {
    if (packet != nullptr) packet->Release();
  }
}

RtpInsertResult RtpReorderList::Insert(CSimpleBuffer* packet) {
  if (Complete()) return RtpInsertResult::kComplete;
  RtpPacketLayout layout;
  if (packet == nullptr || !LayoutOf(packet, &layout)) return RtpInsertResult::kNotAPacket;
  const uint16_t sequence = SequenceOf(packet);

  // Where the packet goes: its offset from the front packet, RFC 1982 style in 16 bits.
  const int32_t offset = slots_.empty() ? 0 : static_cast<int16_t>(sequence - front_sequence_);
  const auto size = static_cast<int32_t>(slots_.size());
  if (offset >= 0 && offset < size && slots_[offset] != nullptr) return RtpInsertResult::kDuplicate;
  if ((offset < 0 && first_seen_) || (offset >= size && size > 0 && last_seen_)) {
    return RtpInsertResult::kOutsideMessage;
  }
  const int32_t span = offset < 0 ? size - offset : (offset >= size ? offset + 1 : size);
  if (static_cast<uint32_t>(span) > kRtpMaxPacketsPerMessage ||
      uint64_t{payload_bytes_} + layout.payload_size > kRtpMaxMessageSize) {
    if (!limit_logged_) {
      limit_logged_ = true;
      ANNO_LOG_WARNING("[RtpReorderList::Insert] message %" PRIu32 ": packets refused past %" PRIu32
                       " packets or %" PRIu32 " bytes",
                       key_, kRtpMaxPacketsPerMessage, kRtpMaxMessageSize);
    }
    return RtpInsertResult::kOverLimit;
  }
  if (!packet->AddRef()) return RtpInsertResult::kNotAPacket;

  if (slots_.empty()) {
    slots_.push_back(packet);
    front_sequence_ = sequence;
  } else if (offset < 0) {
    slots_.insert(slots_.begin(), static_cast<size_t>(-offset), nullptr);
    slots_.front() = packet;
    front_sequence_ = sequence;
  } else {
    if (offset >= size) slots_.resize(static_cast<size_t>(offset) + 1, nullptr);
    slots_[offset] = packet;
  }
  ++held_;
  payload_bytes_ += layout.payload_size;

  if (expected_count_ == 0) {
    if (!first_seen_) first_seen_ = (PacketFlagsOf(slots_.front()) & kRtpFirstPacketFlag) != 0;
    if (!last_seen_) last_seen_ = (PacketFlagsOf(slots_.back()) & kRtpLastPacketFlag) != 0;
    // The span is at most kRtpMaxPacketsPerMessage, so the count fits and is never 0.
    if (first_seen_ && last_seen_) expected_count_ = static_cast<uint16_t>(slots_.size());
  }
  return RtpInsertResult::kInserted;
}

uint32_t RtpReorderList::AssembleMessage(CSimpleBufferPoolBase& pool, uint32_t stream_id,
                                         RtpMessageInfo* info) {
  if (!Complete()) return kRtpMessageIncomplete;
  // Complete means every slot holds a packet.
  const CSimpleBuffer* front = slots_.front();
  if (held_ > 1) {
    const int32_t id = MessageIdOf(front);
    for (const CSimpleBuffer* packet : slots_) {
      if (MessageIdOf(packet) != id) return kRtpMessageIdsDiffer;
    }
  }
  CSimpleBuffer* buffer = pool.GetBuffer(payload_bytes_);
  if (buffer == nullptr) return kRtpMessageNoBuffer;
  uint8_t* at = buffer->Data();
  for (const CSimpleBuffer* packet : slots_) {
    RtpPacketLayout layout;
    LayoutOf(packet, &layout);  // checked on insertion
    std::memcpy(at, packet->Data() + layout.header_length, layout.payload_size);
    at += layout.payload_size;
  }
  buffer->SetLength(payload_bytes_);
  GetMessageInfo(front, buffer, stream_id, info);
  return kRtpMessageAssembled;
}

uint32_t RtpReorderList::PopMessage(CSimpleBufferPoolBase& pool, uint32_t stream_id,
                                    RtpMessageInfo* info) {
  const uint32_t result = AssembleMessage(pool, stream_id, info);
  if (result != kRtpMessageIncomplete) return result;
  if (slots_.empty()) {
    *info = RtpMessageInfo{};
    info->stream_id = stream_id;
  } else {
    GetMessageInfo(slots_.front(), nullptr, stream_id, info);
  }
  return kRtpMessageGivenUp;
}

void RtpReorderList::GetMessageInfo(const CSimpleBuffer* packet, CSimpleBuffer* buffer,
                                    uint32_t stream_id, RtpMessageInfo* info) {
  *info = RtpMessageInfo{};
  info->stream_id = stream_id;
  info->message = buffer;
  info->has_buffer = buffer != nullptr ? 1 : 0;
  RtpPacketLayout layout;
  if (packet == nullptr || !LayoutOf(packet, &layout)) return;
  info->ssrc = ReadBigEndian32(packet->Data() + 8);
  if (const uint8_t* element = FindRtpMessageElement(layout)) {
    info->cipher_mode = element[1] & kRtpCipherModeMask;
    info->message_id = ReadBigEndian16(element + 3);
  }
  uint8_t size = 0;
  if (const uint8_t* element = layout.extension == nullptr
                                   ? nullptr
                                   : FindRtpHeaderExtensionElement(layout.extension,
                                                                   kRtpElement5Id, &size)) {
    info->element5_value = element[1] >> 4;
  }
}

// ---- RtpStreamMessages ------------------------------------------------------------------------

RtpStreamMessages::RtpStreamMessages(uint32_t stream_id, uint32_t reorder_window)
    : stream_id_(stream_id),
      reorder_window_(reorder_window > kRtpMaxReorderWindow ? kRtpMaxReorderWindow
                                                            : reorder_window) {}

void RtpStreamMessages::AddPacket(CSimpleBuffer* packet) {
  if (packet == nullptr) return;
  RtpPacketLayout layout;
  if (!LayoutOf(packet, &layout) || layout.payload_size == 0) {
    packet->Release();
    return;
  }
  const uint32_t key = TimestampOf(packet);
  if (has_last_) {
    if (key == last_key_) {  // a late packet of a message already handed on
      packet->Release();
      return;
    }
    const uint32_t age = last_key_ - key;
    if (age < 0x7FFFFFFF) {
      if (age < kRtpRestartDistance) {
        packet->Release();
        return;
      }
      Clear();  // the sender has started afresh
    }
  }
  // Usually the newest message or a new one after it: walk from the newest.
  auto place = messages_.end();
  while (place != messages_.begin()) {
    const auto before = std::prev(place);
    const auto difference = static_cast<int32_t>(key - before->Key());
    if (difference == 0) {
      before->Insert(packet);
      packet->Release();
      return;
    }
    if (difference > 0) break;
    place = before;
  }
  const auto message = messages_.emplace(place, key);
  message->Insert(packet);
  if (message->Empty()) messages_.erase(message);
  packet->Release();
}

void RtpStreamMessages::HandOn(CSimpleBufferPoolBase& pool, std::vector<RtpMessageInfo>* out) {
  while (!messages_.empty()) {
    RtpReorderList& oldest = messages_.front();
    const bool may_give_up = messages_.size() - 1 > reorder_window_;
    RtpMessageInfo info;
    const uint32_t result = may_give_up ? oldest.PopMessage(pool, stream_id_, &info)
                                        : oldest.AssembleMessage(pool, stream_id_, &info);
    if (result == kRtpMessageIncomplete || (result == kRtpMessageNoBuffer && !may_give_up)) return;
    if (result == kRtpMessageAssembled || result == kRtpMessageGivenUp) {
      has_last_ = true;
      last_key_ = oldest.Key();
      out->push_back(info);
    }
    if (result == kRtpMessageGivenUp) {
      ++given_up_;
      ANNO_LOG_WARNING("[RtpStreamMessages::HandOn] stream %" PRIu32 ": message %u given up with %"
                       PRIu32 " packets (%" PRIu64 " so far)",
                       stream_id_, static_cast<unsigned>(info.message_id), oldest.PacketCount(),
                       given_up_);
    } else if (result != kRtpMessageAssembled) {
      ++dropped_;
      ANNO_LOG_WARNING("[RtpStreamMessages::HandOn] stream %" PRIu32 ": message %" PRIu32
                       " dropped: %s (%" PRIu64 " so far)",
                       stream_id_, oldest.Key(),
                       result == kRtpMessageNoBuffer ? "no buffer" : "its packets differ in id",
                       dropped_);
    }
    messages_.pop_front();
  }
}

void RtpStreamMessages::Clear() {
  messages_.clear();
  has_last_ = false;
  last_key_ = 0;
}
