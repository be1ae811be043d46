// Packet acceptance, the stream states and the worker of the whiteboard's receive channel.
#include "net/rtp/anno_rtp_recv_channel.h"

#include <cinttypes>
#include <new>
#include <utility>

#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "engine/bounded_copy.h"
#include "engine/live_engine_set.h"
#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_buffer.h"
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

// ---- CAnnoRtpRecvChannel::CAnnoUnpackedMsg ----------------------------------------------------

CAnnoRtpRecvChannel::CAnnoUnpackedMsg::CAnnoUnpackedMsg(CStreamState* stream,
                                                        std::shared_ptr<CAnnoBuf> message,
                                                        size_t queued_bytes)
    : CAnnoMessage(stream, stream->Generation()),
      stream_(stream),
      message_(std::move(message)),
      queued_bytes_(queued_bytes) {}

void CAnnoRtpRecvChannel::CAnnoUnpackedMsg::Execute() {
  // The observer is cleared under the live set's lock, which the worker holds around this.
  CAnnoChannelObserver* const observer = stream_->Observer();
  if (message_ != nullptr && message_->Data() != nullptr && message_->Position() != 0 &&
      observer != nullptr) {
    observer->OnRecvMessage(stream_->StreamId(), message_->Data(),
                            static_cast<uint32_t>(message_->Position()), AnnoMsClockNow());
  }
  message_.reset();
}

void CAnnoRtpRecvChannel::CAnnoUnpackedMsg::OnRelease() {
  message_.reset();
  ReturnWorkerQueueBytes(queued_bytes_);
}

// ---- CAnnoRtpRecvChannel ----------------------------------------------------------------------

CAnnoRtpRecvChannel::CAnnoRtpRecvChannel(CAnnoChannelObserver* target, CAnnoRtpDecryptor* decryptor,
                                         uint32_t reorder_window)
    : target_(target), decryptor_(decryptor), reorder_window_(reorder_window) {}

CAnnoRtpRecvChannel::~CAnnoRtpRecvChannel() { Stop(); }

bool CAnnoRtpRecvChannel::Start(tkb::thread_wrapper_t* worker) {
  const std::lock_guard lock(mutex_);
  if (!running_ || thread_started_) {
    ANNO_LOG_ERROR("[CAnnoRtpRecvChannel::Start] the channel has %s",
                   running_ ? "started already" : "stopped");
    return false;
  }
  delivery_worker_ = worker;
  // The new thread waits for mutex_ (held here) before its first pass.
  const auto entry = [](void* channel) -> void* {
    RecvLoop(static_cast<CAnnoRtpRecvChannel*>(channel));
    return nullptr;
  };
  if (thread_.start(entry, this, 0, 0) == 0) {
    ANNO_LOG_ERROR("[CAnnoRtpRecvChannel::Start] thread constructor failed: no receive worker");
    return false;
  }
  thread_started_ = true;
  return true;
}

int32_t CAnnoRtpRecvChannel::Stop() {
  {
    const std::lock_guard lock(mutex_);
    running_ = false;
  }
  wake_up_.notify_all();
  pass_done_.notify_all();
  thread_.stop();  // joins a started worker; nothing otherwise
  const std::lock_guard live(LiveEngineMutex());
  const std::lock_guard lock(mutex_);
  int32_t left_out = 0;
  for (auto& [id, stream] : streams_) {
    stream->ClearObserver();
    UnregisterLiveEngine(stream.get());
    stream->Clear();
    if (const int32_t out = stream->BuffersOut(); out != 0) {
      ANNO_LOG_ERROR("[CAnnoRtpRecvChannel::Stop] stream %" PRIu32 ": %" PRId32
                     " buffers still out once cleared", id, out);
      left_out += out;
    }
  }
  streams_.clear();
  return left_out;
}

void CAnnoRtpRecvChannel::RecvLoop(CAnnoRtpRecvChannel* channel) {
  if (channel == nullptr || !channel->running_) return;
  const auto wait = std::chrono::milliseconds(channel->wait_interval_ms_);
  for (;;) {
    std::unique_lock lock(channel->mutex_);
    if (!channel->running_) return;
    channel->packets_waiting_ = false;
    channel->FinishPass();
    if (wait.count() > 0) {
      channel->wake_up_.wait_for(lock, wait, [channel] {
        return !channel->running_ || channel->packets_waiting_;
      });
    }
  }  // the lock goes between passes, so that packets can be accepted
}

void CAnnoRtpRecvChannel::RunPassNow(tkb::thread_wrapper_t* worker) {
  const std::lock_guard lock(mutex_);
  if (thread_started_) {
    ANNO_LOG_ERROR("[CAnnoRtpRecvChannel::RunPassNow] refused: the worker thread runs the passes");
    return;
  }
  delivery_worker_ = worker;
  FinishPass();
}

void CAnnoRtpRecvChannel::FinishPass() {
  const uint64_t accepted = accepted_;
  RunPass();
  ++passes_;
  passed_through_ = accepted;
  pass_done_.notify_all();
}

void CAnnoRtpRecvChannel::RunPass() {
  std::vector<CSimpleBuffer*> packets;
  std::vector<RtpMessageInfo> messages;
  for (auto& [id, stream] : streams_) {
    stream->TakeQueue(&packets);
    for (CSimpleBuffer* packet : packets) stream->Messages().AddPacket(packet);
    packets.clear();
    stream->Messages().HandOn(stream->Pool(), &messages);
    for (const RtpMessageInfo& info : messages) {
      if (info.message == nullptr) continue;  // given up: it only moved the last key on
      Deliver(*stream, info);
      info.message->Release();
    }
    messages.clear();
  }
}

void CAnnoRtpRecvChannel::Deliver(CStreamState& stream, const RtpMessageInfo& info) {
  const uint8_t* const data = info.message->Data();
  const uint32_t length = info.message->Length();
  if (data == nullptr || length == 0) return;
  std::shared_ptr<CAnnoBuf> message;
  if (info.cipher_mode != 0) {
    message = Decipher(stream, info.cipher_mode, data, length);
  } else {
    message = CreateDecryptionBuf(length);
    if (message != nullptr &&
        CopyBounded(message->MutableData(), message->Length(), data, length) == kBoundedCopyDone) {
      message->SetPosition(length);
    } else {
      message.reset();
    }
  }
  if (message != nullptr) Post(stream, std::move(message));
}

std::shared_ptr<CAnnoBuf> CAnnoRtpRecvChannel::Decipher(CStreamState& stream, uint8_t cipher_mode,
                                                        const uint8_t* data, uint32_t length) {
  CAnnoRtpDecryptor* const decryptor = stream.Decryptor();
  if (decryptor == nullptr) return nullptr;
  const uint32_t id = stream.StreamId();
  uint32_t plain_size = 0;
  if (decryptor->QuerySize(id, cipher_mode, data, length, &plain_size) != 0 || plain_size == 0) {
    ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::RecvLoop] stream %" PRIu32 ": a message of %" PRIu32
                     " bytes (mode %u) dropped: the decryptor gave no plain size",
                     id, length, static_cast<unsigned>(cipher_mode));
    return nullptr;
  }
  if (!RtpCipherSizeAllowed(plain_size, "CAnnoRtpRecvChannel::RecvLoop", "decryptor",
                            &plain_size_logged_)) {
    return nullptr;
  }
  std::shared_ptr<CAnnoBuf> plain = CreateDecryptionBuf(plain_size);
  if (plain == nullptr) return nullptr;
  const uint32_t capacity = static_cast<uint32_t>(plain->Length());
  uint32_t produced = capacity;
  if (decryptor->Decrypt(id, cipher_mode, data, length, plain->MutableData(), &produced) != 0 ||
      produced > capacity) {
    ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::RecvLoop] stream %" PRIu32 ": a message of %" PRIu32
                     " bytes dropped: deciphering failed or gave %" PRIu32 " bytes for %" PRIu32,
                     id, length, produced, capacity);
    return nullptr;
  }
  plain->SetPosition(produced);
  return plain;
}

void CAnnoRtpRecvChannel::Post(CStreamState& stream, std::shared_ptr<CAnnoBuf> message) {
  if (delivery_worker_ == nullptr) {
    if (!no_worker_logged_) {
      no_worker_logged_ = true;
      ANNO_LOG_ERROR("[CAnnoRtpRecvChannel::RecvLoop] no engine worker: received messages are "
                     "dropped");
    }
    return;
  }
  const size_t bytes = sizeof(CAnnoUnpackedMsg) + static_cast<size_t>(message->Capacity());
  if (!ReserveWorkerQueueBytes(bytes)) return;  // logged there
  auto* posted = new (std::nothrow) CAnnoUnpackedMsg(&stream, std::move(message), bytes);
  if (posted == nullptr) {
    ReturnWorkerQueueBytes(bytes);
    return;
  }
  delivery_worker_->post_msg(posted, nullptr);  // a stopped worker releases it at once
}

std::shared_ptr<CAnnoBuf> CAnnoRtpRecvChannel::CreateDecryptionBuf(uint32_t size) {
  return std::shared_ptr<CAnnoBuf>(CreateRtpBuffer(size));
}

CAnnoRtpRecvChannel::CStreamState* CAnnoRtpRecvChannel::FindStream(uint32_t ssrc, bool make) {
  const auto found = streams_.find(ssrc);
  if (found != streams_.end()) return found->second.get();
  if (!make) return nullptr;
  if (streams_.size() >= kRtpMaxStreams) {
    if (!streams_full_logged_) {
      streams_full_logged_ = true;
      ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::AcceptPacket] new streams refused: the channel "
                       "holds %zu, at most %zu (first refused: SSRC %" PRIu32 ")",
                       streams_.size(), kRtpMaxStreams, ssrc);
    }
    return nullptr;
  }
  auto stream = std::make_unique<CStreamState>(ssrc, target_, decryptor_, reorder_window_);
  CStreamState* const made = stream.get();
  streams_.emplace(ssrc, std::move(stream));
  return made;
}

uint32_t CAnnoRtpRecvChannel::AcceptPacket(const uint8_t* packet, uint32_t length) {
  if (const char* reason = RefusalReason(packet, length, payload_type_, max_packet_length_)) {
    ANNO_LOG_WARNING("[CAnnoRtpRecvChannel::AcceptPacket] refused a packet of %" PRIu32 " bytes: %s",
                     length, reason);
    return kRtpPacketRefused;
  }
  const uint32_t ssrc = ReadBigEndian32(packet + 8);
  {
    std::unique_lock lock(mutex_);
    if (!running_) return kRtpPacketRefused;
    CStreamState* stream = FindStream(ssrc, false);
    if (stream == nullptr) {
      // Making a stream enters it in the live set, whose lock comes before the channel's.
      lock.unlock();
      const std::lock_guard live(LiveEngineMutex());
      lock.lock();
      if (!running_) return kRtpPacketRefused;
      stream = FindStream(ssrc, true);
      if (stream == nullptr) return kRtpPacketRefused;
    }
    if (!stream->Enqueue(packet, length)) return kRtpPacketRefused;
    packets_waiting_ = true;
    ++accepted_;
  }
  wake_up_.notify_one();
  return kRtpPacketAccepted;
}

void CAnnoRtpRecvChannel::RemoveStream(uint32_t stream_id) {
  // Taken before the channel's: a message of this stream may be running on the engine worker,
  // and the stream must not go while it does.
  const std::lock_guard live(LiveEngineMutex());
  const std::lock_guard lock(mutex_);
  const auto found = streams_.find(stream_id);
  if (found == streams_.end()) return;
  found->second->ClearObserver();
  streams_.erase(found);  // leaves the live set first, then clears
  streams_full_logged_ = false;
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

size_t CAnnoRtpRecvChannel::PendingMessages(uint32_t stream_id) {
  const std::lock_guard lock(mutex_);
  const auto found = streams_.find(stream_id);
  return found != streams_.end() ? found->second->Messages().PendingCount() : 0;
}

uint64_t CAnnoRtpRecvChannel::PassCount() {
  const std::lock_guard lock(mutex_);
  return passes_;
}

bool CAnnoRtpRecvChannel::WaitForPassAfter(uint64_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return pass_done_.wait_for(lock, timeout, [&] { return passes_ > count || !running_; }) &&
         passes_ > count;
}

bool CAnnoRtpRecvChannel::WaitForAcceptedPackets(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const uint64_t target = accepted_;
  return pass_done_.wait_for(lock, timeout, [&] { return passed_through_ >= target || !running_; }) &&
         passed_through_ >= target;
}
