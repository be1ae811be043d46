// A whiteboard client's end of the stand-in service over RTP, for tests and benchmarks: its
// RTP communicator with a fake host sink under the identity cipher, whose sent packets the
// network carries to the service and whose connection's packets come back to the communicator
// as received ones. Whole messages are handed on to the main queue, as the whiteboard application
// hands them to its SDK, and kept there. Also the messages such a client sends: a join and data
// events of an exact size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/worker_thread.h"
#include "host/wbservice/wb_standin_rtp_service.h"
#include "net/rtp/anno_rtp_communicator.h"
#include "port/rt/main_queue.h"
#include "port/test/fake_host_sink.h"
#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbservice::testing {

inline constexpr char kRtpDocId[] = "doc-1";
inline constexpr uint32_t kAddObjEvent = 2;

class RtpClient final : public CAnnoRtpCommunicatorObserver {
 public:
  using Bytes = std::vector<uint8_t>;

  // app_id: the client's SSRC; channel_id: the session it sends on and listens to.
  RtpClient(WBStandInRtpService& network, uint32_t app_id, uint32_t channel_id)
      : network_(network), channel_id_(channel_id), communicator_(app_id, this) {
    sink_.use_identity_cipher(true);
    connection_ = network_.Connect(channel_id, [this](const uint8_t* packet, uint32_t length) {
      inbox_->packets.emplace_back(packet, packet + length);
      communicator_.AcceptPacket(packet, length);  // as the engine hands a received packet on
    });
    sink_.forward_packets([this](uint32_t channel, const uint8_t* packet, uint32_t length) {
      network_.FromHost(connection_, channel, packet, length);
    });
    started_ = communicator_.Start(&sink_, &sink_, &sink_, EnsureEngineWorker());
  }
  ~RtpClient() {
    sink_.forward_packets(nullptr);
    network_.Disconnect(connection_);
    communicator_.Stop();
  }
  RtpClient(const RtpClient&) = delete;
  RtpClient& operator=(const RtpClient&) = delete;

  // Engine worker: a whole message of the service's stream, taken on to the main queue.
  uint32_t OnRecvFromServer(uint32_t stream_id, const uint8_t* data, uint32_t length,
                            uint32_t) override {
    port::rt::MainQueue::instance().post(
        [inbox = inbox_, stream_id, message = std::string(reinterpret_cast<const char*>(data), length)] {
          inbox->streams.push_back(stream_id);
          inbox->messages.push_back(message);
        });
    return 0;
  }

  RtpSendResult Send(const std::string& message) {
    return communicator_.SendMessage(channel_id_, reinterpret_cast<const uint8_t*>(message.data()),
                                     static_cast<uint32_t>(message.size()));
  }
  // The messages received so far that carry a data event, and all of them.
  std::vector<std::string> DataEvents() const {
    std::vector<std::string> events;
    for (const std::string& bytes : inbox_->messages) {
      wbsdk::proto::WBMessage message;
      if (message.ParseFromString(bytes) && message.has_data_event()) events.push_back(bytes);
    }
    return events;
  }
  const std::vector<std::string>& Messages() const { return inbox_->messages; }
  const std::vector<uint32_t>& Streams() const { return inbox_->streams; }
  // Every packet the network brought this client's host, in order.
  const std::vector<Bytes>& Packets() const { return inbox_->packets; }
  void Forget() { *inbox_ = Inbox{}; }

  bool Started() const { return started_; }
  uint32_t Connection() const { return connection_; }
  CAnnoRtpCommunicator& Communicator() { return communicator_; }
  port::test::FakeHostSink& Sink() { return sink_; }

 private:
  // Main thread only; shared with the tasks still queued for it.
  struct Inbox {
    std::vector<std::string> messages;
    std::vector<uint32_t> streams;
    std::vector<Bytes> packets;
  };

  WBStandInRtpService& network_;
  const uint32_t channel_id_;
  port::test::FakeHostSink sink_;
  CAnnoRtpCommunicator communicator_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  uint32_t connection_ = 0;
  bool started_ = false;
};

// A join of the document as user index (and user id "user-<index>").
inline std::string JoinMessage(uint32_t user_index) {
  wbsdk::proto::WBMessage message;
  wbsdk::proto::WBUserEvent* event = message.mutable_user_event();
  event->set_doc_id(kRtpDocId);
  wbsdk::proto::WBUserRoaster* roster = event->mutable_user_join()->mutable_roaster();
  roster->set_user_index(user_index);
  roster->set_user_id("user-" + std::to_string(user_index));
  return message.SerializeAsString();
}

// A data event of the document that serialises to exactly size bytes (at least 64): the ids it
// lists (which nobody reads) and its msg_uid fill it out. The service hands an event on whether
// or not its model could apply it, so its content does not matter here.
inline wbsdk::proto::WBMessage DataEventOfSize(size_t size, uint32_t sender, const std::string& uid) {
  wbsdk::proto::WBMessage message;
  message.mutable_header()->set_sender_index(sender);
  message.mutable_header()->set_msg_uid(uid);
  wbsdk::proto::WBDataEvent* event = message.mutable_data_event();
  event->set_doc_id(kRtpDocId);
  event->set_data_event_type(kAddObjEvent);
  const size_t bare = message.ByteSizeLong();
  for (size_t i = 0; bare + 8 * (i + 1) + 4 <= size; ++i) event->add_element_ids(i + 1);
  while (message.ByteSizeLong() > size && event->element_ids_size() > 0) {
    event->mutable_element_ids()->RemoveLast();
  }
  // The uid stays below 128 bytes, so that each byte added adds one.
  if (message.ByteSizeLong() < size) {
    message.mutable_header()->mutable_msg_uid()->append(size - message.ByteSizeLong(), 'u');
  }
  return message;
}

// The echo the service hands back for an accepted data event: the event with status 200.
inline std::string AcceptedEcho(wbsdk::proto::WBMessage message) {
  message.mutable_header()->set_status_code(WBStandInService::kStatusAccepted);
  return message.SerializeAsString();
}

}  // namespace wbservice::testing
