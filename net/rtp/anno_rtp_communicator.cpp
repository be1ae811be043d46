// The communicator, its send channels and their encipherment through the host.
#include "net/rtp/anno_rtp_communicator.h"

#include <cinttypes>
#include <mutex>
#include <random>

#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "net/rtp/anno_rtp_buffer.h"

namespace {

constexpr char kSendPoolName[] = "CAnnoRtpSendChannel::_simpleBufferPool";

bool IsSendCipherMode(uint8_t mode) { return mode >= 1 && mode <= 3; }

// Seeded once per process, so that two processes do not start their channels alike.
uint16_t RandomSequenceStart() {
  static std::mutex mutex;
  static std::mt19937 random{std::random_device{}()};
  const std::lock_guard lock(mutex);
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

std::shared_ptr<CAnnoBuf> CAnnoRtpSendChannel::EncryptData(const uint8_t* plain, uint32_t length,
                                                           uint8_t* cipher_mode) {
  if (plain == nullptr || length == 0 || cipher_mode == nullptr || encryptor_ == nullptr) {
    return nullptr;
  }
  uint8_t mode = 0;
  uint32_t size = 0;
  if (encryptor_->QuerySize(ssrc_, plain, length, &mode, &size) != 0 || !IsSendCipherMode(mode) ||
      size == 0) {
    ANNO_LOG_WARNING("[CAnnoRtpSendChannel::EncryptData] a message of %" PRIu32 " bytes not sent: "
                     "the encryptor answered mode %u and %" PRIu32 " bytes",
                     length, static_cast<unsigned>(mode), size);
    return nullptr;
  }
  if (!RtpCipherSizeAllowed(size, "CAnnoRtpSendChannel::EncryptData", "encryptor",
                            &size_cap_logged_)) {
    return nullptr;
  }
  std::shared_ptr<CAnnoBuf> enciphered(CreateRtpBuffer(size));
  if (enciphered == nullptr) return nullptr;
  const uint32_t capacity = static_cast<uint32_t>(enciphered->Length());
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
  enciphered->SetPosition(produced);
  *cipher_mode = mode;
  return enciphered;
}

// ---- CAnnoRtpCommunicator ---------------------------------------------------------------------

CAnnoRtpCommunicator::CAnnoRtpCommunicator(uint32_t app_id, CAnnoRtpCommunicatorObserver* observer)
    : app_id_(app_id), observer_(observer) {}

CAnnoRtpCommunicator::~CAnnoRtpCommunicator() { Stop(); }

bool CAnnoRtpCommunicator::Start(CAnnoRtpEncryptor* encryptor, CAnnoRtpDecryptor* decryptor,
                                 CAnnoRtpPacketSender* sender, tkb::thread_wrapper_t* worker) {
  if (send_ != nullptr || recv_ != nullptr) {
    ANNO_LOG_ERROR("[CAnnoRtpCommunicator::Start] started already");
    return false;
  }
  if (encryptor == nullptr || decryptor == nullptr || sender == nullptr) return true;
  send_ = std::make_unique<SendConfig>();
  send_->sender = sender;
  send_->encryptor = encryptor;
  send_->ssrc = app_id_;
  recv_ = std::make_unique<CAnnoRtpRecvChannel>(this, decryptor);
  if (!recv_->Start(worker)) {  // logged there
    recv_.reset();
    return false;
  }
  return true;
}

uint32_t CAnnoRtpCommunicator::OnRecvMessage(uint32_t stream_id, const uint8_t* data,
                                             uint32_t length, uint32_t time_ms) {
  if (data == nullptr || length == 0) return 1;
  CAnnoRtpCommunicatorObserver* const observer = observer_.load();
  if (observer == nullptr) return 1;
  return observer->OnRecvFromServer(stream_id, data, length, time_ms);
}

CAnnoRtpSendChannel* CAnnoRtpCommunicator::SendChannel(uint32_t session_id) {
  if (send_ == nullptr) return nullptr;
  std::unique_ptr<CAnnoRtpSendChannel>& channel = send_->channels[session_id];
  if (channel == nullptr) {
    channel = std::make_unique<CAnnoRtpSendChannel>(send_->ssrc, session_id, send_->sender,
                                                    send_->encryptor);
  }
  return channel.get();
}

int32_t CAnnoRtpCommunicator::Stop() {
  ClearObserver();
  int32_t left_out = 0;
  if (recv_ != nullptr) {
    left_out = recv_->Stop();
    recv_.reset();
  }
  send_.reset();  // each send channel with its pool
  return left_out;
}
