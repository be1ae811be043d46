// The communicator, its send channels and their encipherment through the host.
#include "net/rtp/anno_rtp_communicator.h"

#include <cinttypes>
#include <mutex>
#include <random>

#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "net/rtp/anno_rtp_buffer.h"

namespace {

// Carries messages between an observer and the host's packet sender, enciphering outgoing ones
// through the host. A communicator makes one send channel per session id on first use; the channel
// enciphers a message, frames it into pool buffers and hands over the packets only when the whole
// set exists. Incoming packets go to a single receive channel, and messages come back through
// OnRecvMessage to the observer. Start sets up both directions and Stop takes them down. A mutex
// guards only the receive channel pointer and its log flag, so callers must keep Start,
// SendMessage and Stop from overlapping.
constexpr char kSendPoolName[] = "CAnnoRtpSendChannel::_simpleBufferPool";

bool IsSendCipherMode(uint8_t mode) { return mode >= 1 && mode <= 3; }

// Seeded once per process, so that two processes do not start their channels alike.
uint16_t RandomSequenceStart() {
  // The generator is shared by channels created on any thread, and std::mt19937 has no locking of
  // its own.
  static std::mutex mutex;
  static std::mt19937 random{std::random_device{}()};
  const std::lock_guard lock(mutex);
  // Keeps the low 16 bits: a draw of 0x12345678 starts the channel at 0x5678.
  return static_cast<uint16_t>(random());
}

}  // namespace

// ---- CAnnoRtpSendChannel ----------------------------------------------------------------------

CAnnoRtpSendChannel::CAnnoRtpSendChannel(uint32_t ssrc, uint32_t session_id,
                                         CAnnoRtpPacketSender* sender, CAnnoRtpEncryptor* encryptor)
    : ssrc_(ssrc),
      session_id_(session_id),
      first_sequence_(RandomSequenceStart()),
      start_ms_(AnnoMsClockNow()),
      framer_(ssrc, first_sequence_, start_ms_),
      pool_(kSendPoolName),
      sender_(sender),
      encryptor_(encryptor) {}

// Asks the encryptor for a size, allocates that much, then lets it fill the block. Every failure
// returns null, and *cipher_mode is written only on success. In the result, Position() is the
// number of enciphered bytes, while Length() may be larger.
std::shared_ptr<CAnnoBuf> CAnnoRtpSendChannel::EncryptData(const uint8_t* plain, uint32_t length,
                                                           uint8_t* cipher_mode) {
  if (plain == nullptr || length == 0 || cipher_mode == nullptr || encryptor_ == nullptr) {
    return nullptr;
  }
  // Zero is refused for both values below, so an encryptor that reports success without filling
  // them in sends nothing.
  uint8_t mode = 0;
  uint32_t size = 0;
  if (encryptor_->QuerySize(ssrc_, plain, length, &mode, &size) != 0 || !IsSendCipherMode(mode) ||
      size == 0) {
    ANNO_LOG_WARNING("[CAnnoRtpSendChannel::EncryptData] a message of %" PRIu32 " bytes not sent: "
                     "the encryptor answered mode %u and %" PRIu32 " bytes",
                     length, static_cast<unsigned>(mode), size);
    return nullptr;
  }
  // Must come before the allocation, since the size is the host's word. The flag belongs to the
  // channel, so each channel logs its first refusal.
  if (!RtpCipherSizeAllowed(size, "CAnnoRtpSendChannel::EncryptData", "encryptor",
                            &size_cap_logged_)) {
    return nullptr;
  }
  std::shared_ptr<CAnnoBuf> enciphered(CreateRtpBuffer(size));
  if (enciphered == nullptr) return nullptr;
  const uint32_t capacity = static_cast<uint32_t>(enciphered->Length());
  // In and out: the encryptor is told the room it has and answers with the bytes it wrote. An
  // answer above capacity is refused, because the position would then lie past the block's
  // contents.
  uint32_t produced = capacity;
  uint8_t produced_mode = mode;
  if (encryptor_->Encrypt(ssrc_, plain, length, &produced_mode, enciphered->MutableData(),
                          &produced) != 0 ||
      !IsSendCipherMode(produced_mode) || produced_mode != mode || produced > capacity) {
    ANNO_LOG_WARNING("[CAnnoRtpSendChannel::EncryptData] a message of %" PRIu32 " bytes not sent: "
                     "enciphering failed or gave mode %u (asked %u) and %" PRIu32 " bytes for %" PRIu32,
                     length, static_cast<unsigned>(produced_mode), static_cast<unsigned>(mode),
                     produced, capacity);
    return nullptr;
  }
  // SendMessage reads the position as the message length. With 1040 bytes asked for and 1030
  // produced, 1030 are framed and the 10 spare ones stay behind.
  enciphered->SetPosition(produced);
  *cipher_mode = mode;
  return enciphered;
}

RtpSendResult CAnnoRtpSendChannel::SendMessage(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length == 0) return RtpSendResult::kInvalidArgument;
  // Limits the plain text only. The enciphered size meets the same limit in EncryptData, so a
  // message exactly at the limit that grows by 16 bytes passes here and ends as kNotEnciphered.
  if (length > kRtpMaxMessageSize) {
    ANNO_LOG_WARNING("[CAnnoRtpSendChannel::SendMessage] channel %" PRIu32 ": a message of %" PRIu32
                     " bytes not sent: at most %" PRIu32 " bytes travel",
                     session_id_, length, kRtpMaxMessageSize);
    return RtpSendResult::kTooLarge;
  }
  if (sender_ == nullptr) return RtpSendResult::kNoPacketSender;
  uint8_t mode = 0;
  const std::shared_ptr<CAnnoBuf> enciphered = EncryptData(data, length, &mode);
  if (enciphered == nullptr) return RtpSendResult::kNotEnciphered;  // logged there

  // Every packet is built, in its pool buffer, before the first goes out: a message is sent
  // whole or not at all.
  Whiteboard::CSimpleBuffer* room = nullptr;
  // The first callback supplies the room for a packet and the second receives its final size; room
  // links the two, so each packet must be finished before the next buffer is asked for.
  const uint32_t count = framer_.FrameMessageInto(
      enciphered->Data(), static_cast<uint32_t>(enciphered->Position()), mode,
      [&]() -> uint8_t* {
        room = pool_.GetBuffer(kRtpMaxPacketSize);
        return room != nullptr ? room->Data() : nullptr;
      },
      [&](const uint8_t*, uint32_t size) {
        if (room->SetLength(size)) {
          packets_.push_back(room);
        } else {
          room->Release();  // counted as out of buffers below
        }
      });
  // The framer's count is compared with the packets really kept, which needs packets_ to be empty
  // on entry. With a count of 5 and 4 kept, the 4 are released and none is sent.
  const bool out_of_buffers = packets_.size() != count;
  if (count == 0) return RtpSendResult::kNotFramed;  // logged by the framer
  if (out_of_buffers) {  // the pool has logged why
    ANNO_LOG_WARNING("[CAnnoRtpSendChannel::SendMessage] channel %" PRIu32 ": a message of %" PRIu32
                     " packets not sent: no packet buffer after %zu",
                     session_id_, count, packets_.size());
    Whiteboard::ReleaseBufferList(packets_);
    return RtpSendResult::kNoPacketBuffer;
  }
  for (const Whiteboard::CSimpleBuffer* packet : packets_) {
    sender_->SendPacket(session_id_, packet->Data(), packet->Length());  // its answer means nothing
  }
  // The buffers go back only after the last SendPacket, as the packets' bytes live in them.
  Whiteboard::ReleaseBufferList(packets_);
  return RtpSendResult::kSent;
}

// Returns string literals, which the caller must not free. The switch has no default, so a value
// outside the enumeration falls through to "unknown".
const char* RtpSendResultName(RtpSendResult result) {
  switch (result) {
    case RtpSendResult::kSent: return "sent";
    case RtpSendResult::kInvalidArgument: return "no message";
    case RtpSendResult::kTooLarge: return "too large";
    case RtpSendResult::kNoSendChannel: return "no send channel";
    case RtpSendResult::kNoPacketSender: return "no packet sender";
    case RtpSendResult::kNotEnciphered: return "not enciphered";
    case RtpSendResult::kNotFramed: return "not framed";
    case RtpSendResult::kNoPacketBuffer: return "no packet buffer";
  }
  return "unknown";
}

// ---- CAnnoRtpCommunicator ---------------------------------------------------------------------

CAnnoRtpCommunicator::CAnnoRtpCommunicator(uint32_t app_id, CAnnoRtpCommunicatorObserver* observer)
    : app_id_(app_id), observer_(observer) {}

CAnnoRtpCommunicator::~CAnnoRtpCommunicator() { Stop(); }

bool CAnnoRtpCommunicator::Start(CAnnoRtpEncryptor* encryptor, CAnnoRtpDecryptor* decryptor,
                                 CAnnoRtpPacketSender* sender, tkb::thread_wrapper_t* worker) {
  // Either direction counts as started; a new Start needs a Stop first.
  if (send_ != nullptr || RecvChannel() != nullptr) {
    ANNO_LOG_ERROR("[CAnnoRtpCommunicator::Start] started already");
    return false;
  }
  // A missing host interface is no failure: no channel is made, SendMessage answers
  // kNoSendChannel, AcceptPacket refuses, and a later Start with all three can still go ahead.
  if (encryptor == nullptr || decryptor == nullptr || sender == nullptr) return true;
  // The receive worker first: without it the communicator keeps no channel at all, so that it
  // never sends into a session it cannot hear, and a later start finds nothing in its way.
  auto recv = std::make_shared<CAnnoRtpRecvChannel>(this, decryptor);
  if (!recv->Start(worker)) {  // why is logged there
    ANNO_LOG_ERROR("[CAnnoRtpCommunicator::Start] no receive worker: the communicator stays "
                   "without channels");
    return false;
  }
  send_ = std::make_unique<SendConfig>();
  send_->sender = sender;
  send_->encryptor = encryptor;
  send_->ssrc = app_id_;
  // The channel is published only once its worker runs, so AcceptPacket never finds one that has
  // not started.
  const std::lock_guard lock(recv_mutex_);
  recv_ = std::move(recv);
  return true;
}

uint32_t CAnnoRtpCommunicator::OnRecvMessage(uint32_t stream_id, const uint8_t* data,
                                             uint32_t length, uint32_t time_ms) {
  if (data == nullptr || length == 0) return 1;
  // Loaded once, so the null test and the call use the same pointer even if the observer is
  // changed in between.
  CAnnoRtpCommunicatorObserver* const observer = observer_.load();
  if (observer == nullptr) return 1;
  return observer->OnRecvFromServer(stream_id, data, length, time_ms);
}

CAnnoRtpSendChannel* CAnnoRtpCommunicator::SendChannel(uint32_t session_id) {
  if (send_ == nullptr) return nullptr;
  // Indexing adds an empty entry for a new id, which is filled at once. The channel then stays
  // until Stop, so its sequence numbering and pool carry over from message to message.
  std::unique_ptr<CAnnoRtpSendChannel>& channel = send_->channels[session_id];
  if (channel == nullptr) {
    channel = std::make_unique<CAnnoRtpSendChannel>(send_->ssrc, session_id, send_->sender,
                                                    send_->encryptor);
  }
  return channel.get();
}

RtpSendResult CAnnoRtpCommunicator::SendMessage(uint32_t channel_id, const uint8_t* data,
                                                uint32_t length) {
  // Tested before the lookup, so an empty message does not create a channel.
  if (data == nullptr || length == 0) return RtpSendResult::kInvalidArgument;
  CAnnoRtpSendChannel* const channel = SendChannel(channel_id);
  if (channel == nullptr) return RtpSendResult::kNoSendChannel;
  return channel->SendMessage(data, length);
}

uint32_t CAnnoRtpCommunicator::AcceptPacket(const uint8_t* packet, uint32_t length) {
  // A shared copy taken under the lock keeps the channel alive through the call below, which runs
  // unlocked and may overlap Stop.
  std::shared_ptr<CAnnoRtpRecvChannel> recv;
  {
    const std::lock_guard lock(recv_mutex_);
    recv = recv_;
    if (recv == nullptr && !no_recv_logged_) {
      no_recv_logged_ = true;
      ANNO_LOG_WARNING("[CAnnoRtpCommunicator::AcceptPacket] packets refused: no receive channel "
                       "(later ones unlogged)");
    }
  }
  if (recv == nullptr) return kRtpPacketRefused;
  return recv->AcceptPacket(packet, length);  // a stopped channel refuses it
}

// The plain pointer does not keep the channel alive once the lock is gone; a caller must not use
// it beyond Stop.
CAnnoRtpRecvChannel* CAnnoRtpCommunicator::RecvChannel() {
  const std::lock_guard lock(recv_mutex_);
  return recv_.get();
}

// Returns the receive channel's own answer to Stop, or 0 when there was none. A second call finds
// nothing left to stop, which lets the destructor call it again.
int32_t CAnnoRtpCommunicator::Stop() {
  ClearObserver();
  int32_t left_out = 0;
  std::shared_ptr<CAnnoRtpRecvChannel> recv;
  {
    const std::lock_guard lock(recv_mutex_);
    // Takes the channel out under the lock but stops it outside, so AcceptPacket calls arriving
    // meanwhile are refused at once instead of waiting for the stop to end.
    recv.swap(recv_);
  }
  // An AcceptPacket in progress may keep the stopped channel a moment longer; it frees it then.
  if (recv != nullptr) left_out = recv->Stop();
  send_.reset();  // each send channel with its pool
  return left_out;
}
