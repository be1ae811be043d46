// A stand-in for the whiteboard service at the message level (bytes in, bytes out): each
// accepted data event goes back to its sender as the echo (same msg_uid, status 200) and to
// every other connection of the document, all in the one order the service received them; a
// connection that joins a document is sent the document's accepted events first. Messages are
// queued and handed out by Pump, as a network would, never from inside a send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wbsdk::proto {
class WBMessage;
}

namespace wbservice {

class WBStandInService {
 public:
  using Deliver = std::function<void(const std::string& bytes)>;
  // A document keeps at most this many accepted events; beyond, new ones are refused with 413.
  static constexpr size_t kMaxDocEvents = 100000;
  static constexpr uint32_t kStatusAccepted = 200;
  static constexpr uint32_t kStatusSizeLimit = 413;

  // A new connection whose messages go to deliver; its id.
  uint32_t Connect(Deliver deliver);
  void Disconnect(uint32_t connection);
  // Bytes sent by a connection. False for bytes that are no message (nothing else happens).
  bool Receive(uint32_t connection, const void* data, size_t size);
  // The connection's next data event of the type is refused with this status (and value, the
  // size limit for 413) instead of accepted.
  void RefuseNext(uint32_t connection, uint32_t data_event_type, uint32_t status, uint32_t value);
  // Hands out every queued message in order, also those queued meanwhile; the count.
  size_t Pump();

  size_t AcceptedEvents(const std::string& doc_id) const;

 private:
  struct Connection {
    Deliver deliver;
    std::string doc_id;  // empty until the first message naming a document
    bool refuse = false;
    uint32_t refuse_type = 0;
    uint32_t refuse_status = 0;
    uint32_t refuse_value = 0;
  };

  void Enter(uint32_t connection, const std::string& doc_id);
  void Queue(uint32_t connection, const wbsdk::proto::WBMessage& message);
  void HandleDataEvent(uint32_t connection, wbsdk::proto::WBMessage& message);

  uint32_t next_id_ = 1;
  std::map<uint32_t, Connection> connections_;
  std::map<std::string, std::vector<std::string>> docs_;  // accepted events, as handed out
  std::deque<std::pair<uint32_t, std::string>> queue_;
};

}  // namespace wbservice
