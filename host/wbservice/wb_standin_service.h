// A stand-in for the whiteboard service at the message level (bytes in, bytes out). Each
// document is held as a data model of its own (a document registry in an SDK context with client
// mode off, as the service side runs), and every accepted data event is applied to it with the
// data model's own loaders; the event goes back to its sender as the echo (same msg_uid, status
// 200) and to every other connection of the document, all in the one order the service received
// them. A connection that joins is answered with its privilege, the roster and the document as
// it stands: a document archive that lists the pages, whose contents the joiner downloads as page
// packages. Activity and session messages are relayed to the document's other connections;
// connections can be closed from the service's side. Messages are queued and handed out by Pump,
// as a network would, never from inside a send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace wbsdk::data {
class CWBDoc;
}
namespace wbsdk::proto {
class WBMessage;
class WBUserEvent;
}
namespace wbsdk::util {
class IWBSdkLogger;
}

namespace wbservice {

// Each element's wire record, written with deterministic serialisation, by element id: the
// pages by id and children (a page's parent is each holder's own document element), the
// objects by every attribute. Two holders of one document compare equal when they hold the same.
using DocSnapshot = std::map<uint64_t, std::string>;
// The document's pages and the objects on them; the context the document lives in must be
// current.
DocSnapshot SnapshotOf(wbsdk::data::CWBDoc& doc);

class WBStandInService {
 public:
  using Deliver = std::function<void(const std::string& bytes)>;

  // What became of received bytes. Everything but kAccepted is logged with its reason.
  enum class Result {
    kAccepted,
    kNoConnection,   // unknown or closed connection
    kNoBytes,        // null or empty
    kTooLarge,       // beyond the message cap, or a user record beyond its cap
    kNotAMessage,    // bytes that do not parse
    kUnexpected,     // a payload a client does not send (archives, control events, no payload)
    kNotJoined,      // a data or user event before the join, or for another document
    kRefusedJoin,    // a second join, a bad document id or user record, or no room left
  };

  static constexpr uint32_t kStatusAccepted = 200;
  static constexpr uint32_t kStatusForbidden = 403;  // a data event from outside the document
  static constexpr uint32_t kStatusSizeLimit = 413;

  // Bounds: a document keeps at most kMaxDocEvents accepted events (beyond, new ones are
  // refused with 413); at most kMaxDocuments documents and kMaxConnections connections exist at
  // once; a connection has at most kMaxQueuedMessages messages (and kMaxQueuedBytes bytes)
  // waiting for it, and all connections together kMaxTotalQueuedBytes, beyond which the
  // connection furthest behind is closed as too slow (what waited for it is dropped); page
  // packages waiting to be downloaded hold at most kMaxPackageBytes together.
  static constexpr size_t kMaxDocEvents = 100000;
  static constexpr size_t kMaxDocuments = 64;
  static constexpr size_t kMaxConnections = 256;
  static constexpr size_t kMaxQueuedMessages = 1u << 16;
  // Room for two messages of the largest size a peer may send.
  static constexpr size_t kMaxQueuedBytes = 32u << 20;
  static constexpr size_t kMaxTotalQueuedBytes = 256u << 20;
  static constexpr size_t kMaxPackageBytes = 256u << 20;
  static constexpr size_t kMaxDocIdBytes = 256;
  // A joiner's user record (names, avatar, e-mail) as every later joiner is handed it.
  static constexpr size_t kMaxUserRecordBytes = 4096;
  // Element ids carry the low 16 bits of their maker's user index, so a document hands out at
  // most this many indexes (0 and 1 are nobody's).
  static constexpr uint32_t kMaxUserIndex = 0xFFFF;
  // The page-state text of a page without content (no package to download).
  static constexpr const char* kEmptyPage = "{empty}";

  // The logger receives the service's refusals and its documents' data-model lines; null logs
  // nothing.
  explicit WBStandInService(wbsdk::util::IWBSdkLogger* logger = nullptr);
  ~WBStandInService();
  WBStandInService(const WBStandInService&) = delete;
  WBStandInService& operator=(const WBStandInService&) = delete;

  // A new connection whose messages go to deliver; its id, 0 when there is no room for one.
  uint32_t Connect(Deliver deliver);
  // The connection is gone: it leaves its document (the others are told) and what is queued
  // for it is dropped.
  void Disconnect(uint32_t connection);
  // Bytes sent by a connection.
  Result Receive(uint32_t connection, const void* data, size_t size);
  // The connection's next data event of the type is refused with this status (and value, the
  // size limit for 413) instead of accepted.
  void RefuseNext(uint32_t connection, uint32_t data_event_type, uint32_t status, uint32_t value);
  // Hands out every queued message in order, also those queued meanwhile; the count. The
  // second form hands out only what waits for one connection (its own order kept).
  size_t Pump();
  size_t Pump(uint32_t connection);

  // Sends the close-connection message to one connection (addressed by the connection id of
  // its privilege) and drops it once that message is handed out; false for an unknown
  // connection. The others of its document are told it left.
  bool CloseConnection(uint32_t connection, const std::string& reason);
  // The same for every connection of the document, with a message addressed to all; the count.
  size_t CloseConnections(const std::string& doc_id, const std::string& reason);

  // The bytes of the page package a page-state text of a join names (a message carrying the
  // page's archive as it stood at that join); false for a text that names none.
  bool PagePackage(const std::string& reference, std::string& bytes) const;

  size_t AcceptedEvents(const std::string& doc_id) const;
  // The document as the service holds it; empty for an unknown document.
  DocSnapshot Snapshot(const std::string& doc_id) const;
  // A page's children (its z-order); false for an unknown document or page.
  bool PageChildren(const std::string& doc_id, uint64_t page_id, std::list<uint64_t>& children) const;
  // The user indexes of the document's joined connections, and the index a connection has.
  std::set<uint32_t> Users(const std::string& doc_id) const;
  uint32_t UserIndex(uint32_t connection) const;

 private:
  struct Document;
  struct Connection {
    Deliver deliver;
    std::string doc_id;      // empty until joined
    uint32_t user_index = 0;
    std::string roster;      // the WBUserRoaster the others hear, serialised
    std::string connection_id;
    uint32_t session_peer = 0;  // the connection of the current session
    bool refuse = false;
    uint32_t refuse_type = 0;
    uint32_t refuse_status = 0;
    uint32_t refuse_value = 0;
    size_t queued = 0;
    size_t queued_bytes = 0;
    bool closing = false;    // dropped once its last queued message is handed out
    std::set<std::string> packages;  // the references of its join
  };
  struct Queued {
    uint32_t connection;
    std::string bytes;
    bool last;  // the connection is dropped once this is handed out
  };

  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  Document* FindDoc(const std::string& doc_id) const;
  Document* MakeDoc(const std::string& doc_id);
  void Queue(uint32_t connection, const wbsdk::proto::WBMessage& message, bool last = false);
  void QueueBytes(uint32_t connection, std::string bytes, bool last);
  void CloseSlow(uint32_t connection);
  void QueueToOthers(uint32_t connection, const wbsdk::proto::WBMessage& message);
  Result HandleDataEvent(uint32_t connection, wbsdk::proto::WBMessage& message);
  Result HandleUserEvent(uint32_t connection, const wbsdk::proto::WBMessage& message);
  Result Join(uint32_t connection, const wbsdk::proto::WBUserEvent& event);
  static uint32_t TakeUserIndex(Document& doc, uint32_t asked);
  void SendDocument(uint32_t connection, Document& doc);
  void Leave(uint32_t connection);
  void HandleSession(uint32_t connection, const wbsdk::proto::WBUserEvent& event);
  void EndSession(uint32_t connection);
  uint32_t ConnectionOfUser(const std::string& doc_id, uint32_t user_index) const;
  void DropPackages(Connection& entry);
  bool Close(uint32_t connection, const wbsdk::proto::WBMessage& message);
  size_t Deliver1(Queued& item);

  wbsdk::util::IWBSdkLogger* logger_ = nullptr;
  uint32_t next_id_ = 1;
  std::map<uint32_t, Connection> connections_;
  std::map<std::string, std::unique_ptr<Document>> docs_;
  std::map<std::string, std::string> packages_;  // by reference
  size_t package_bytes_ = 0;
  uint64_t next_package_ = 1;
  std::deque<Queued> queue_;
  size_t queued_bytes_ = 0;  // of everything in queue_
};

}  // namespace wbservice
