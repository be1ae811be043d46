// Packet acceptance and the stream states of the whiteboard's receive channel.
#include "net/rtp/anno_rtp_recv_channel.h"

#include <cinttypes>

#include "engine/anno_log.h"
#include "engine/bounded_copy.h"
#include "engine/live_engine_set.h"
#include "net/rtp/rtp_framing.h"
#include "net/rtp/rtp_header.h"

using Whiteboard::CSimpleBuffer;

namespace {

constexpr char kStreamPoolName[] = "CAnnoRtpRecvChannel::_rtpBufferPool";

// Null when the packet may be queued, else why not.
const char* RefusalReason(const uint8_t* packet, uint32_t length, uint8_t payload_type,
                          uint32_t max_length) {
  if (packet == nullptr || length < kRtpFixedHeaderSize) return "shorter than an RTP header";
  if (length > max_length) return "longer than a packet may be";
  if ((packet[0] >> 6) != kRtpVersion) return "not RTP version 2";
  RtpPacketLayout layout;
  if (!ParseRtpPacketLayout(packet, length, &layout)) {
    return "its CSRC list, extension or padding runs past its end";
  }
  if (layout.extension == nullptr) return "no header extension";
  if (layout.extension[0] != kRtpExtensionMagic0 || layout.extension[1] != kRtpExtensionMagic1) {
    return "not a one-byte header extension";
  }
  if (FindRtpMessageElement(layout) == nullptr) return "no element 3 of 6 data bytes";
  if ((packet[1] & 0x7F) != payload_type) return "another payload type";
  if (ReadBigEndian32(packet + 8) == 0) return "SSRC 0";
  return nullptr;
}

}  // namespace

// ---- CAnnoRtpRecvChannel::CStreamState --------------------------------------------------------

CAnnoRtpRecvChannel::CStreamState::CStreamState(uint32_t stream_id, CAnnoChannelObserver* observer,
                                                 CAnnoRtpDecryptor* decryptor,
                                                 uint32_t reorder_window)
    : pool_(kStreamPoolName),
      observer_(observer),
      stream_id_(stream_id),
      decryptor_(decryptor),
      messages_(stream_id, reorder_window) {
  generation_ = RegisterLiveEngine(this);
}

CAnnoRtpRecvChannel::CStreamState::~CStreamState() {
  UnregisterLiveEngine(this);
  Clear();
}

bool CAnnoRtpRecvChannel::CStreamState::Enqueue(const uint8_t* packet, uint32_t length) {
  const std::lock_guard lock(mutex_);
  // Counted by the buffers' size, not the packets': that is the memory a queue holds.
  if (queued_bytes_ + kRtpMaxPacketSize > kRtpMaxQueuedBytes) {
    if (!queue_full_logged_) {
      queue_full_logged_ = true;
      ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::AcceptPacket] stream %" PRIu32 ": packets refused "
                       "while %zu wait (%" PRIu64 " bytes of buffers, at most %" PRIu32 ")",
                       stream_id_, queue_.size(), queued_bytes_, kRtpMaxQueuedBytes);
    }
    return false;
  }
  CSimpleBuffer* buffer = pool_.GetBuffer(kRtpMaxPacketSize);
  if (buffer == nullptr) return false;  // logged by the pool
  if (CopyBounded(buffer->Data(), buffer->Capacity(), packet, length) != kBoundedCopyDone ||
      !buffer->SetLength(length)) {
    buffer->Release();
    return false;
  }
  queue_.push_back(buffer);
  queued_bytes_ += kRtpMaxPacketSize;
  queue_full_logged_ = false;
  return true;
}

void CAnnoRtpRecvChannel::CStreamState::TakeQueue(std::vector<CSimpleBuffer*>* out) {
  const std::lock_guard lock(mutex_);
  out->insert(out->end(), queue_.begin(), queue_.end());
  queue_.clear();
  queued_bytes_ = 0;
}

void CAnnoRtpRecvChannel::CStreamState::Clear() {
  const std::lock_guard lock(mutex_);
  Whiteboard::ReleaseBufferList(queue_);
  queued_bytes_ = 0;
  messages_.Clear();
  decryptor_ = nullptr;
}

size_t CAnnoRtpRecvChannel::CStreamState::QueuedCount() {
  const std::lock_guard lock(mutex_);
  return queue_.size();
}

// ---- CAnnoRtpRecvChannel ----------------------------------------------------------------------

CAnnoRtpRecvChannel::CAnnoRtpRecvChannel(CAnnoChannelObserver* target, CAnnoRtpDecryptor* decryptor,
                                         uint32_t reorder_window)
    : target_(target), decryptor_(decryptor), reorder_window_(reorder_window) {}

CAnnoRtpRecvChannel::~CAnnoRtpRecvChannel() {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_up_.notify_all();
  const std::lock_guard lock(mutex_);
  for (auto& [id, stream] : streams_) stream->ClearObserver();
  streams_.clear();
}

uint32_t CAnnoRtpRecvChannel::AcceptPacket(const uint8_t* packet, uint32_t length) {
  if (const char* reason = RefusalReason(packet, length, payload_type_, max_packet_length_)) {
    ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::AcceptPacket] refused a packet of %" PRIu32 " bytes: %s",
                     length, reason);
    return kRtpPacketRefused;
  }
  const uint32_t ssrc = ReadBigEndian32(packet + 8);
  {
    const std::lock_guard lock(mutex_);
    if (!running_) return kRtpPacketRefused;
    std::unique_ptr<CStreamState>& stream = streams_[ssrc];
    if (stream == nullptr) {
      stream = std::make_unique<CStreamState>(ssrc, target_, decryptor_, reorder_window_);
    }
    if (!stream->Enqueue(packet, length)) return kRtpPacketRefused;
  }
  wake_up_.notify_one();
  return kRtpPacketAccepted;
}

void CAnnoRtpRecvChannel::RemoveStream(uint32_t stream_id) {
  const std::lock_guard lock(mutex_);
  const auto found = streams_.find(stream_id);
  if (found == streams_.end()) return;
  found->second->ClearObserver();
  streams_.erase(found);  // leaves the live set first, then clears
}

bool CAnnoRtpRecvChannel::TakeQueuedPackets(uint32_t stream_id, std::vector<CSimpleBuffer*>* out) {
  const std::lock_guard lock(mutex_);
  const auto found = streams_.find(stream_id);
  if (found == streams_.end()) return false;
  found->second->TakeQueue(out);
  return true;
}

size_t CAnnoRtpRecvChannel::StreamCount() {
  const std::lock_guard lock(mutex_);
  return streams_.size();
}

bool CAnnoRtpRecvChannel::HasStream(uint32_t stream_id) {
  const std::lock_guard lock(mutex_);
  return streams_.count(stream_id) != 0;
}
