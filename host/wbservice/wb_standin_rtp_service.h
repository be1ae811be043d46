// The stand-in whiteboard service at the RTP level, with the network between it and the hosts:
// a host's packets are reassembled per sending source by the whiteboard's own receive channel,
// and the service's messages go back framed by its own send channel, so the service speaks the
// very packets a whiteboard client does. The message-level stand-in behind it changes only on
// the main queue, whatever thread a packet arrives on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/wbservice/wb_standin_service.h"

class CAnnoRtpCommunicator;
class CAnnoRtpRecvChannel;

namespace wbservice {

class WBStandInRtpService {
 public:
  // The packets the network brings one connection's host, on the main thread; the host hands
  // each to its engine as a received packet.
  using ToHost = std::function<void(const uint8_t* packet, uint32_t length)>;

  // What became of a packet a host sent; everything but kAccepted is logged with its reason.
  enum class PacketResult : uint32_t {
    kAccepted,
    kNoConnection,  // unknown or disconnected connection
    kOtherChannel,  // sent on a channel the connection is not on
    kRefused,       // not a packet of the whiteboard's link, or no room for it
  };

  // The service's messages travel under the identity cipher: the hosts' cipher is outside
  // this double.
  static constexpr uint8_t kCipherKind = 1;

  // logger: as WBStandInService's.
  explicit WBStandInRtpService(wbsdk::util::IWBSdkLogger* logger = nullptr);
  // Stops every connection's link; no message reaches the service or a host after it.
  ~WBStandInRtpService();
  WBStandInRtpService(const WBStandInRtpService&) = delete;
  WBStandInRtpService& operator=(const WBStandInRtpService&) = delete;

  // Main thread. A connection on a session's channel: its packets are reassembled apart from
  // every other connection's, and the service's messages for it reach to_host as packets whose
  // SSRC is the channel id (the stream a client of that session listens to). Its id, 0 (logged)
  // for channel 0 (SSRC 0 is refused by every receiver), no to_host, or no room.
  uint32_t Connect(uint32_t channel_id, ToHost to_host);
  // Main thread, not from inside to_host. The connection is gone: the service hears of it, and
  // neither its packets in flight nor messages for it go anywhere.
  void Disconnect(uint32_t connection);
  // Any thread: a packet the connection's host sent on channel_id (its packet sink's call).
  PacketResult FromHost(uint32_t connection, uint32_t channel_id, const uint8_t* packet,
                        uint32_t length);
  // Main thread: hands out what the service has queued; the count. Each reassembled message
  // runs it after the service has taken the message, as a network passes answers on at once.
  size_t Pump();

  // Main thread. Returns once every packet accepted so far by the connections' receive channels
  // and by the hosts' (their communicators; the test's or benchmark's clients) has been
  // reassembled, every message has run on the engine worker and the main queue is empty (run
  // meanwhile); false when a wait outlasts failsafe or a receive channel has stopped.
  bool Settle(const std::vector<CAnnoRtpCommunicator*>& hosts, std::chrono::milliseconds failsafe);

  WBStandInService& Service() { return service_; }
  // The receive channel that reassembles the connection's packets (its worker's progress is
  // what a test waits on); none for an unknown connection.
  CAnnoRtpRecvChannel* RecvChannel(uint32_t connection);
  // Main thread: messages reassembled and handed to the service, and those it refused.
  uint64_t ReceivedMessages() const { return received_; }
  uint64_t RefusedMessages() const { return refused_; }

 private:
  struct Link;

  std::shared_ptr<Link> FindLink(uint32_t connection);
  void Receive(uint32_t connection, const std::string& bytes);
  void Close(Link& link);

  WBStandInService service_;
  std::mutex links_mutex_;  // guards the map; FromHost reads it from any thread
  std::map<uint32_t, std::shared_ptr<Link>> links_;
  uint64_t received_ = 0;
  uint64_t refused_ = 0;
};

}  // namespace wbservice
