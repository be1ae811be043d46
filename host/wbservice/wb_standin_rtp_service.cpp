// The links of the stand-in service over RTP: one communicator per connection, its identity
// cipher, and the hop of every reassembled message onto the main queue.
#include "host/wbservice/wb_standin_rtp_service.h"

#include <cinttypes>
#include <cstring>
#include <utility>

#include "engine/anno_log.h"
#include "engine/worker_thread.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "net/rtp/anno_rtp_interfaces.h"
#include "port/rt/main_queue.h"
#include "wbsdk/src/util/wb_thread_check.h"

namespace wbservice {
namespace {

// The service's side of the hosts' cipher: kind 1, the bytes as they are, both ways.
class IdentityCipher final : public CAnnoRtpEncryptor, public CAnnoRtpDecryptor {
 public:
  uint32_t QuerySize(uint32_t, const uint8_t*, uint32_t size, uint8_t* kind,
                     uint32_t* out_size) override {
    *kind = WBStandInRtpService::kCipherKind;
    *out_size = size;
    return 0;
  }
  uint32_t Encrypt(uint32_t, const uint8_t* data, uint32_t size, uint8_t* kind, uint8_t* out,
                   uint32_t* out_size) override {
    return Copy(*kind, data, size, out, out_size);
  }
  uint32_t QuerySize(uint32_t, uint8_t kind, const uint8_t*, uint32_t size,
                     uint32_t* out_size) override {
    if (kind != WBStandInRtpService::kCipherKind) return 1;
    *out_size = size;
    return 0;
  }
  uint32_t Decrypt(uint32_t, uint8_t kind, const uint8_t* data, uint32_t size, uint8_t* out,
                   uint32_t* out_size) override {
    return Copy(kind, data, size, out, out_size);
  }

 private:
  static uint32_t Copy(uint8_t kind, const uint8_t* data, uint32_t size, uint8_t* out,
                       uint32_t* out_size) {
    if (kind != WBStandInRtpService::kCipherKind || *out_size < size) return 1;
    std::memcpy(out, data, size);
    *out_size = size;
    return 0;
  }
};

IdentityCipher& Cipher() {
  static IdentityCipher cipher;  // stateless: shared by every link on every thread
  return cipher;
}

}  // namespace

// One connection's end of the network: its communicator (receive channel for the host's
// packets, send channel of the session for the service's messages) and its host.
struct WBStandInRtpService::Link final : CAnnoRtpCommunicatorObserver, CAnnoRtpPacketSender {
  Link(uint32_t channel, ToHost host) : channel_id(channel), to_host(std::move(host)) {}

  // Engine worker: a whole message of the host's. The service is the main queue's, so the
  // message goes there; a link closed meanwhile drops it.
  uint32_t OnRecvFromServer(uint32_t, const uint8_t* data, uint32_t length, uint32_t) override {
    std::string bytes(reinterpret_cast<const char*>(data), length);
    port::rt::MainQueue::instance().post([weak = self, bytes = std::move(bytes)] {
      const std::shared_ptr<Link> link = weak.lock();
      if (link != nullptr && link->owner != nullptr) link->owner->Receive(link->connection, bytes);
    });
    return 0;
  }
  // Main thread, from the service's Pump: one packet of a message for the host.
  uint32_t SendPacket(uint32_t, const uint8_t* packet, uint32_t length) override {
    to_host(packet, length);
    return 0;
  }
  // Main thread: a message of the service's, framed as the session's stream.
  void Send(const std::string& bytes) {
    const RtpSendResult sent = communicator.SendMessage(
        channel_id, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    if (sent != RtpSendResult::kSent) {
      ANNO_LOG_WARNING("[WBStandInRtpService::Send] connection %" PRIu32 ": a message of %zu bytes "
                       "not sent: %s", connection, bytes.size(), RtpSendResultName(sent));
    }
  }

  const uint32_t channel_id;
  const ToHost to_host;
  uint32_t connection = 0;
  // Main thread: the service while the link is open, none once closed (tasks still queued for
  // the link check it).
  WBStandInRtpService* owner = nullptr;
  std::weak_ptr<Link> self;
  // SSRC = the channel id: the stream each client of the session takes the service's from.
  CAnnoRtpCommunicator communicator{channel_id, this};
};

WBStandInRtpService::WBStandInRtpService(wbsdk::util::IWBSdkLogger* logger) : service_(logger) {}

WBStandInRtpService::~WBStandInRtpService() {
  std::map<uint32_t, std::shared_ptr<Link>> links;
  {
    const std::lock_guard lock(links_mutex_);
    links.swap(links_);
  }
  for (auto& [id, link] : links) {
    service_.Disconnect(id);
    Close(*link);
  }
}

uint32_t WBStandInRtpService::Connect(uint32_t channel_id, ToHost to_host) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (channel_id == 0 || !to_host) {
    ANNO_LOG_WARNING("[WBStandInRtpService::Connect] refused: %s",
                     channel_id == 0 ? "channel 0 is no session (its SSRC 0 reaches no client)"
                                     : "no host to hand packets to");
    return 0;
  }
  auto link = std::make_shared<Link>(channel_id, std::move(to_host));
  link->self = link;
  Link* const raw = link.get();
  if (!link->communicator.Start(&Cipher(), &Cipher(), raw, EnsureEngineWorker())) {
    ANNO_LOG_WARNING("[WBStandInRtpService::Connect] refused: no link for channel %" PRIu32,
                     channel_id);  // why is logged by the communicator
    return 0;
  }
  // The service drops the connection (Disconnect, Close) before the link goes.
  const uint32_t id = service_.Connect([raw](const std::string& bytes) { raw->Send(bytes); });
  if (id == 0) {
    ANNO_LOG_WARNING("[WBStandInRtpService::Connect] refused: the service has no room");
    return 0;
  }
  link->connection = id;
  link->owner = this;
  const std::lock_guard lock(links_mutex_);
  links_[id] = std::move(link);
  return id;
}

void WBStandInRtpService::Disconnect(uint32_t connection) {
  WB_ASSERT_WHITEBOARD_THREAD();
  std::shared_ptr<Link> link;
  {
    const std::lock_guard lock(links_mutex_);
    const auto found = links_.find(connection);
    if (found == links_.end()) return;
    link = std::move(found->second);
    links_.erase(found);
  }
  service_.Disconnect(connection);
  Close(*link);
}

void WBStandInRtpService::Close(Link& link) {
  link.owner = nullptr;
  link.communicator.Stop();  // its worker joined: no message of the link is posted after this
}

std::shared_ptr<WBStandInRtpService::Link> WBStandInRtpService::FindLink(uint32_t connection) {
  const std::lock_guard lock(links_mutex_);
  const auto found = links_.find(connection);
  return found != links_.end() ? found->second : nullptr;
}

CAnnoRtpRecvChannel* WBStandInRtpService::RecvChannel(uint32_t connection) {
  const std::shared_ptr<Link> link = FindLink(connection);
  return link != nullptr ? link->communicator.RecvChannel() : nullptr;
}

WBStandInRtpService::PacketResult WBStandInRtpService::FromHost(uint32_t connection,
                                                                uint32_t channel_id,
                                                                const uint8_t* packet,
                                                                uint32_t length) {
  const std::shared_ptr<Link> link = FindLink(connection);
  if (link == nullptr) {
    ANNO_LOG_WARNING("[WBStandInRtpService::FromHost] a packet of %" PRIu32 " bytes from "
                     "connection %" PRIu32 ", which is not connected; refused", length, connection);
    return PacketResult::kNoConnection;
  }
  if (channel_id != link->channel_id) {
    ANNO_LOG_WARNING("[WBStandInRtpService::FromHost] connection %" PRIu32 " sent a packet on "
                     "channel %" PRIu32 ", it is on %" PRIu32 "; refused",
                     connection, channel_id, link->channel_id);
    return PacketResult::kOtherChannel;
  }
  // The communicator logs why it refuses; a stopped one refuses safely.
  return link->communicator.AcceptPacket(packet, length) == kRtpPacketAccepted
             ? PacketResult::kAccepted
             : PacketResult::kRefused;
}

void WBStandInRtpService::Receive(uint32_t connection, const std::string& bytes) {
  WB_ASSERT_WHITEBOARD_THREAD();
  ++received_;
  // The service logs why it refuses.
  if (service_.Receive(connection, bytes.data(), bytes.size()) != WBStandInService::Result::kAccepted) {
    ++refused_;
  }
  Pump();
}

size_t WBStandInRtpService::Pump() {
  WB_ASSERT_WHITEBOARD_THREAD();
  return service_.Pump();
}

bool WBStandInRtpService::Settle(const std::vector<CAnnoRtpCommunicator*>& hosts,
                                 std::chrono::milliseconds failsafe) {
  WB_ASSERT_WHITEBOARD_THREAD();
  tkb::thread_wrapper_t* const worker = EnsureEngineWorker();
  port::rt::MainQueue& queue = port::rt::MainQueue::instance();
  if (worker == nullptr) return false;
  for (;;) {
    std::vector<CAnnoRtpRecvChannel*> channels;
    {
      const std::lock_guard lock(links_mutex_);
      for (const auto& [id, link] : links_) channels.push_back(link->communicator.RecvChannel());
    }
    for (CAnnoRtpCommunicator* host : hosts) channels.push_back(host->RecvChannel());
    // Packets enter the channels only from this thread, so once every channel has taken what it
    // accepted and the worker is idle, the main queue holds all that is still in flight.
    for (CAnnoRtpRecvChannel* channel : channels) {
      if (channel == nullptr || !channel->WaitForAcceptedPackets(failsafe)) return false;
    }
    if (!worker->wait_idle(static_cast<int>(failsafe.count()))) return false;
    if (queue.pending() == 0) return true;
    queue.run_until_idle(static_cast<int>(failsafe.count()));
  }
}

}  // namespace wbservice
