/*
 * Plays the whiteboard service for a set of connections: it takes in client messages, keeps its
 * own copy of each document and queues the answers for Pump to hand out. Receive parses the bytes
 * and passes data events to HandleDataEvent and user events to HandleUserEvent, where a join has
 * to succeed before the connection's other events count. Handlers call no receiver themselves;
 * they append to one shared queue, so a joiner's document and the events accepted after it stay in
 * order. The queue, the connection entries and the page packages are tied together by message and
 * byte counters that must change together. No lock is taken here, so calls must not overlap.
 */
#include "host/wbservice/wb_standin_service.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdarg>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbservice {

namespace data = wbsdk::data;
using wbsdk::ScopedWBSdkContext;
using wbsdk::proto::WBDataProto;
using wbsdk::proto::WBMessage;
using wbsdk::proto::WBUserEvent;
using wbsdk::sync::ProtoFactory;
using wbsdk::sync::WBMessageType;

namespace {

constexpr int kLogError = 3;
constexpr int32_t kElementIdKey = 1;
constexpr int32_t kChildrenKey = 7;
constexpr int32_t kPageStatesKey = 52;
// The activity kind of every session message.
constexpr uint32_t kSessionKind = 2;
// Session actions: a request; the asked user's replies (1 takes the session, 0 declines it).
constexpr uint32_t kSessionRequest = 2;
constexpr uint32_t kSessionAccept = 1;
// The answer to a request for a user who is in a session already.
constexpr uint32_t kStatusBusy = 409;
// User index 1 stands for every user in subscriptions and is never handed out; 0 is no user.
constexpr uint32_t kFirstUserIndex = 2;

using wbsdk::proto::Deterministic;

// mutable_user_event also selects the payload of the message, so a caller only has to fill in one
// of the user event's bodies before queueing it.
std::unique_ptr<WBMessage> UserMessage(const std::string& doc_id) {
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kUserEvent));
  message->mutable_user_event()->set_doc_id(doc_id);
  return message;
}

}  // namespace

// Maps each element's id to its serialized record, so two copies of a document can be compared
// byte by byte. The caller has to have the document's context current, as Snapshot does.
DocSnapshot SnapshotOf(data::CWBDoc& doc) {
  DocSnapshot snapshot;
  auto record = [&](const data::CWBElement* element, bool page) {
    ::WBDataElement out;
    if (page) {
      // A page is recorded by its child list alone, so two copies whose pages differ in some other
      // attribute still give equal snapshots. The objects on the page are recorded with all they
      // have.
      WBDataProto::ToProto(element, &out, WBDataProto::KeySet{kChildrenKey});
    } else {
      WBDataProto::ToProto(element, &out, nullptr);
    }
    snapshot[element->GetID()] = Deterministic(out);
  };
  for (const auto& element : doc.Pages()) {
    record(element.get(), true);
    auto page = std::dynamic_pointer_cast<data::CWBPage>(element);
    std::list<std::shared_ptr<data::IWBObj>> objs;
    if (page) page->GetAllObjs(objs);
    for (const auto& obj : objs) {
      record(std::dynamic_pointer_cast<data::CWBElement>(obj->QueryElement()).get(), false);
    }
  }
  return snapshot;
}

// One document: its own registry in its own context (client mode stays off there, so the
// data model loads records as the service side does and keeps no undo records).
struct WBStandInService::Document {
  explicit Document(wbsdk::util::IWBSdkLogger* logger) { context.SetLogger(logger); }
  // The model is taken down by hand because the scope lasts only as long as this body; left to the
  // members' own destruction, it would go with the document's context no longer current. The
  // document reference goes first, then the open documents are closed, then the data object goes.
  ~Document() {
    ScopedWBSdkContext scope(context);
    doc.reset();
    if (data) data->CloseAllDocs();
    data.reset();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Declared before data and doc so that it is destroyed after them, members being destroyed in
  // reverse order.
  wbsdk::WBSdkContext context;
  std::unique_ptr<data::CWBData> data;
  std::shared_ptr<data::CWBDoc> doc;
  std::string doc_id;
  std::string dcs_token;
  size_t accepted = 0;
  std::set<uint32_t> used_indexes;  // every index handed out in this document
};

// The logger is kept as a plain pointer and also given to each document's context, so it has to
// outlive the service.
WBStandInService::WBStandInService(wbsdk::util::IWBSdkLogger* logger) : logger_(logger) {}

// Defined here rather than in the header because destroying the documents needs the complete
// Document type.
WBStandInService::~WBStandInService() = default;

// Takes printf-style arguments and does nothing without a logger, so callers need no check of
// their own.
void WBStandInService::Log(const char* format, ...) const {
  if (logger_ == nullptr) return;
  std::va_list args;
  va_start(args, format);
  logger_->LogV(kLogError, format, args);
  va_end(args);
}

uint32_t WBStandInService::Connect(Deliver deliver) {
  if (connections_.size() >= kMaxConnections) {
    Log("[WBStandInService::Connect] %zu connections exist already; refused", connections_.size());
    return 0;
  }
  // Ids count upwards and a disconnected one is not handed out again, so messages still queued for
  // a connection that has gone cannot reach a later one.
  const uint32_t id = next_id_++;
  Connection& entry = connections_[id];
  entry.deliver = std::move(deliver);
  entry.connection_id = "conn-" + std::to_string(id);
  return id;
}

// Messages already queued for the connection stay in the queue and in the overall byte count;
// Deliver1 discards them when their turn comes. Leave must run before the entry is erased, since
// it reads the document, user index and session peer from it.
void WBStandInService::Disconnect(uint32_t connection) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  Leave(connection);
  DropPackages(it->second);
  connections_.erase(it);
}

// Arms a single refusal: the connection's next data event of this type comes back with the given
// status and value, and events of other types pass meanwhile. A second call before that replaces
// the first.
void WBStandInService::RefuseNext(uint32_t connection, uint32_t data_event_type, uint32_t status,
                                  uint32_t value) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  it->second.refuse = true;
  it->second.refuse_type = data_event_type;
  it->second.refuse_status = status;
  it->second.refuse_value = value;
}

WBStandInService::Result WBStandInService::Receive(uint32_t connection, const void* data,
                                                   size_t size) {
  auto it = connections_.find(connection);
  // A closing connection is still in the map until its close message is delivered, but nothing
  // more is taken from it. The handlers below therefore start with an open entry and can use
  // connections_.at.
  if (it == connections_.end() || it->second.closing) {
    Log("[WBStandInService::Receive] bytes from connection %u, which is not open; refused",
        connection);
    return Result::kNoConnection;
  }
  if (data == nullptr || size == 0) {
    Log("[WBStandInService::Receive] no bytes from connection %u; refused", connection);
    return Result::kNoBytes;
  }
  // Checked before parsing, so an oversized message costs no parse and its length never reaches
  // the cast to int.
  if (size > wbsdk::proto::WBWireLimits::kMaxMessageBytes) {
    Log("[WBStandInService::Receive] %zu bytes from connection %u exceed the message cap; refused",
        size, connection);
    return Result::kTooLarge;
  }
  WBMessage message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) {
    Log("[WBStandInService::Receive] %zu bytes from connection %u are no message; refused", size,
        connection);
    return Result::kNotAMessage;
  }
  switch (message.proto_msg_case()) {
    case WBMessage::kDataEvent: return HandleDataEvent(connection, message);
    case WBMessage::kUserEvent: return HandleUserEvent(connection, message);
    default:
      Log("[WBStandInService::Receive] connection %u sent payload %d, which clients do not send; "
          "refused", connection, static_cast<int>(message.proto_msg_case()));
      return Result::kUnexpected;
  }
}

WBStandInService::Document* WBStandInService::FindDoc(const std::string& doc_id) const {
  auto it = docs_.find(doc_id);
  return it == docs_.end() ? nullptr : it->second.get();
}

WBStandInService::Document* WBStandInService::MakeDoc(const std::string& doc_id) {
  if (Document* found = FindDoc(doc_id)) return found;
  // The cap applies to new documents only; a join to one that exists already has returned above.
  if (docs_.size() >= kMaxDocuments) return nullptr;
  auto doc = std::make_unique<Document>(logger_);
  {
    // The model is created, and its element id generated, under this document's own context, so
    // the user index set below belongs to this document. Other places that touch the model enter
    // the same context first.
    ScopedWBSdkContext scope(doc->context);
    doc->data = data::CreateWBData();
    data::DocMeta_s meta;
    meta.doc_id = doc_id;
    doc->doc = std::dynamic_pointer_cast<data::CWBDoc>(doc->data->CreateWBDoc(meta));
    // Every client makes its document element under user index 1 with an id counter started at
    // the wall-clock millisecond, so the service's could carry a client's id by chance and take
    // that client's document updates (its page list) for its own. User index 0 is nobody's.
    wbsdk::sync::SetMyUserIndex(0);
    if (doc->doc) doc->doc->SetElementID(wbsdk::sync::GenerateElementID());
  }
  // The half-made document was never put in the map, so it is destroyed on return and the count of
  // documents is unchanged.
  if (!doc->doc) return nullptr;
  doc->doc_id = doc_id;
  // Read before the insertion below, so the first document gets "dcs-1" and the second "dcs-2".
  doc->dcs_token = "dcs-" + std::to_string(docs_.size() + 1);
  Document* made = doc.get();
  docs_[doc_id] = std::move(doc);
  return made;
}

void WBStandInService::Queue(uint32_t connection, const WBMessage& message, bool last) {
  QueueBytes(connection, message.SerializeAsString(), last);
}

// Puts one serialized message at the end of the shared queue, or closes a connection that has
// fallen too far behind. Callers must expect the side effect: a closed connection leaves its
// document, which queues further messages to the members who remain.
void WBStandInService::QueueBytes(uint32_t connection, std::string bytes, bool last) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  if (it->second.closing && !last) return;  // nothing follows the close-connection message
  // The closing message skips every limit. CloseSlow depends on this: were its own close message
  // measured too, a full queue could send it back here without end.
  if (!last) {
    const Connection& entry = it->second;
    if (entry.queued >= kMaxQueuedMessages ||
        entry.queued_bytes + bytes.size() > kMaxQueuedBytes) {
      CloseSlow(connection);
      return;
    }
    // All queues together: the connection furthest behind goes first.
    while (queued_bytes_ + bytes.size() > kMaxTotalQueuedBytes) {
      // Picks the open connection with the most bytes waiting; on a tie the lowest id, as the
      // comparison is strict. With 10 bytes waiting for connection 1 and 30 for connection 2,
      // connection 2 is closed and its 30 bytes are freed. The outer loop then measures again,
      // because the close itself queues messages.
      uint32_t worst = 0;
      size_t most = 0;
      for (const auto& [id, other] : connections_) {
        if (!other.closing && other.queued_bytes > most) {
          worst = id;
          most = other.queued_bytes;
        }
      }
      // No open connection has anything waiting, so the bytes held belong to closing or departed
      // ones and closing another would free nothing. The new message is dropped instead.
      if (worst == 0) {
        Log("[WBStandInService::Queue] the queues hold %zu bytes; a message for connection %u "
            "dropped", queued_bytes_, connection);
        return;
      }
      CloseSlow(worst);
      if (worst == connection) return;
    }
  }
  Connection& entry = connections_.at(connection);
  // The three counters mirror what is in queue_: Deliver1 takes the same amounts off again and
  // CloseSlow removes them in one go. The size has to be read before the bytes are moved.
  ++entry.queued;
  entry.queued_bytes += bytes.size();
  queued_bytes_ += bytes.size();
  queue_.push_back({connection, std::move(bytes), last});
}

// What waits for the connection is dropped (it would not catch up), and it is closed.
void WBStandInService::CloseSlow(uint32_t connection) {
  Connection& entry = connections_.at(connection);
  Log("[WBStandInService::Queue] connection %u has %zu messages (%zu bytes) waiting; closed as "
      "too slow", connection, entry.queued, entry.queued_bytes);
  // Rebuilds the queue without this connection's messages; those of the others keep their order.
  std::deque<Queued> rest;
  for (Queued& item : queue_) {
    if (item.connection != connection) rest.push_back(std::move(item));
  }
  queue_ = std::move(rest);
  queued_bytes_ -= entry.queued_bytes;
  // Reset before CloseConnection, which queues the close message and counts it afresh: the
  // connection ends with that one message waiting.
  entry.queued = 0;
  entry.queued_bytes = 0;
  CloseConnection(connection, "too many messages waiting");
}

void WBStandInService::QueueToOthers(uint32_t connection, const WBMessage& message) {
  // Copied, because queueing can close a slow connection, and leaving clears the doc_id in its
  // entry.
  const std::string doc_id = connections_.at(connection).doc_id;
  const std::string bytes = message.SerializeAsString();
  // The receivers are fixed before anything is queued, since queueing can change which connections
  // belong to the document. One that closes in the meantime is passed over by QueueBytes.
  std::vector<uint32_t> others;
  for (const auto& [id, entry] : connections_) {
    if (id != connection && entry.doc_id == doc_id) others.push_back(id);
  }
  for (uint32_t id : others) QueueBytes(id, bytes, false);
}

WBStandInService::Result WBStandInService::HandleDataEvent(uint32_t connection,
                                                           WBMessage& message) {
  Connection& sender = connections_.at(connection);
  Document* doc = sender.doc_id.empty() ? nullptr : FindDoc(sender.doc_id);
  // The event must name the very document the connection joined. A refusal goes back to the sender
  // alone, as its own message with the status filled in, and the model is not touched.
  if (doc == nullptr || message.data_event().doc_id() != sender.doc_id) {
    Log("[WBStandInService::HandleDataEvent] connection %u sent a data event for a document it "
        "has not joined; refused with %u", connection, kStatusForbidden);
    message.mutable_header()->set_status_code(kStatusForbidden);
    message.mutable_header()->set_status_value(0);
    Queue(connection, message);
    return Result::kNotJoined;
  }
  const bool requested =
      sender.refuse && message.data_event().data_event_type() == sender.refuse_type;
  // An armed refusal takes precedence over the full document and is used up here. In both cases
  // the event reaches neither the model nor the other members, and the sender gets it back with
  // the reason in its header.
  if (requested || doc->accepted >= kMaxDocEvents) {
    if (requested) sender.refuse = false;
    message.mutable_header()->set_status_code(requested ? sender.refuse_status : kStatusSizeLimit);
    message.mutable_header()->set_status_value(requested ? sender.refuse_value : 0);
    Queue(connection, message);
    return Result::kAccepted;
  }
  message.mutable_header()->set_status_code(kStatusAccepted);
  {
    // The service's copy changes as a receiving client's does. An event its model refuses is
    // still handed out: every client applies the same order and refuses it the same way.
    ScopedWBSdkContext scope(doc->context);
    // Marks the event as coming from elsewhere while it is loaded; the flag goes back down
    // whatever LoadDataEvent returns.
    doc->data->SetDocReceivingRemoteEvent(true);
    const uint32_t applied = doc->data->LoadDataEvent(message.data_event());
    doc->data->SetDocReceivingRemoteEvent(false);
    if (applied != 0) {
      wbsdk::util::SdkLog(0, "[WBStandInService::HandleDataEvent] the document's model refused "
                          "event type %u (%u)", message.data_event().data_event_type(), applied);
    }
  }
  // Counts the events handed out, including those the service's own model refused, and is what the
  // kMaxDocEvents limit is measured against.
  ++doc->accepted;
  const std::string bytes = message.SerializeAsString();
  std::vector<uint32_t> members;
  // The sender is among the members and gets its own event back with the accepted status, so it
  // sees its events in the same order as everyone else's.
  for (const auto& [id, entry] : connections_) {
    if (entry.doc_id == doc->doc_id) members.push_back(id);
  }
  for (uint32_t id : members) QueueBytes(id, bytes, false);
  return Result::kAccepted;
}

WBStandInService::Result WBStandInService::HandleUserEvent(uint32_t connection,
                                                           const WBMessage& message) {
  const WBUserEvent& event = message.user_event();
  // Handled ahead of the membership check, which a connection that is just joining could not pass.
  if (event.user_msg_case() == WBUserEvent::kUserJoin) return Join(connection, event);
  Connection& sender = connections_.at(connection);
  if (sender.doc_id.empty() || event.doc_id() != sender.doc_id) {
    Log("[WBStandInService::HandleUserEvent] connection %u sent user event %d for a document it "
        "has not joined; refused", connection, static_cast<int>(event.user_msg_case()));
    return Result::kNotJoined;
  }
  switch (event.user_msg_case()) {
    case WBUserEvent::kUserLeave:
      Leave(connection);
      return Result::kAccepted;
    case WBUserEvent::kUserUpdate: {
      // Later joiners hear the new name.
      wbsdk::proto::WBUserRoaster roster;
      // The stored record is unpacked and only the name replaced, so a client cannot change its
      // user index, id or role by an update. The size is measured again with the new name, and the
      // old record stays in place if the new one is too large.
      roster.ParseFromString(sender.roster);
      roster.set_user_name(event.user_update().roaster().user_name());
      if (roster.ByteSizeLong() > kMaxUserRecordBytes) {
        Log("[WBStandInService::HandleUserEvent] connection %u sent a name that makes its user "
            "record too large; refused", connection);
        return Result::kTooLarge;
      }
      sender.roster = roster.SerializeAsString();
      return Result::kAccepted;
    }
    case WBUserEvent::kActivity:
      QueueToOthers(connection, message);
      return Result::kAccepted;
    case WBUserEvent::kActivitySubscription:
    case WBUserEvent::kRespSubStatus:
      // Nothing to do here: activity goes to every other connection of the document and each
      // client delivers what it subscribed to.
      return Result::kAccepted;
    case WBUserEvent::kReqSession:
      HandleSession(connection, event);
      return Result::kAccepted;
    case WBUserEvent::kReqEndSession:
      // Requests to end another kind of activity are accepted without effect.
      if (event.req_end_session().activity_type() == kSessionKind) EndSession(connection);
      return Result::kAccepted;
    default:
      Log("[WBStandInService::HandleUserEvent] connection %u sent user event %d, which clients "
          "do not send; refused", connection, static_cast<int>(event.user_msg_case()));
      return Result::kUnexpected;
  }
}

WBStandInService::Result WBStandInService::Join(uint32_t connection, const WBUserEvent& event) {
  Connection& entry = connections_.at(connection);
  const std::string& doc_id = event.doc_id();
  if (!entry.doc_id.empty()) {
    Log("[WBStandInService::Join] connection %u has joined a document already; refused",
        connection);
    return Result::kRefusedJoin;
  }
  const char* refusal = nullptr;
  Document* doc = nullptr;
  uint32_t index = 0;
  // The order matters, as the later tests have effects: MakeDoc may create the document and
  // TakeUserIndex uses up an index. The id and record size are therefore checked first, and a join
  // refused for either leaves no trace in the documents.
  if (doc_id.empty() || doc_id.size() > kMaxDocIdBytes) {
    refusal = "bad document id";
  } else if (event.user_join().roaster().ByteSizeLong() > kMaxUserRecordBytes) {
    refusal = "user record too large";
  } else if ((doc = MakeDoc(doc_id)) == nullptr) {
    refusal = "no room for another document";
  } else if ((index = TakeUserIndex(*doc, event.user_join().roaster().user_index())) == 0) {
    refusal = "no user index left";
  }
  if (refusal != nullptr) {
    Log("[WBStandInService::Join] connection %u: %s; closed", connection, refusal);
    auto close = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kControlEvent));
    auto* body = close->mutable_control_event()->mutable_close_connection();
    // An id over the limit is not echoed; the close message carries an empty one.
    body->set_doc_id(doc_id.size() > kMaxDocIdBytes ? std::string() : doc_id);
    body->set_reason_desc(refusal);
    body->set_disconnect_all(true);
    Close(connection, *close);
    return Result::kRefusedJoin;
  }
  // Held to the end of the join because SendDocument reads the model and enters no context of its
  // own.
  ScopedWBSdkContext scope(doc->context);
  wbsdk::proto::WBUserRoaster roster = event.user_join().roaster();
  // The index granted may differ from the one asked for, so the record is corrected before it is
  // stored and shown to others.
  roster.set_user_index(index);
  roster.clear_update_mask();
  // Set before the lists below are built: the roster sent to the newcomer is made from connections
  // with this doc_id and so includes the newcomer.
  entry.doc_id = doc_id;
  entry.user_index = index;
  entry.roster = roster.SerializeAsString();

  auto privileges = UserMessage(doc_id);
  auto* granted = privileges->mutable_user_event()->mutable_privileges();
  granted->set_dcs_token(doc->dcs_token);
  auto* own = granted->add_privileges();
  own->set_permission_1(1);
  own->set_permission_2(1);
  own->set_permission_3(1);
  own->set_permission_4(1);
  own->set_permission_5(1);
  own->set_permission_6(1);
  own->set_permission_7(1);
  own->set_user_role(roster.user_role());
  own->set_user_index(index);
  own->set_user_id(roster.user_id());
  own->set_connection_id(entry.connection_id);
  // The newcomer is sent its privileges, then the full roster, then the document. Events accepted
  // after the join are queued behind these, so they find the document already there.
  Queue(connection, *privileges);

  auto everyone = UserMessage(doc_id);
  auto* all = everyone->mutable_user_event()->mutable_add_roaster();
  for (const auto& [id, other] : connections_) {
    if (other.doc_id != doc_id) continue;
    all->add_roasters()->ParseFromString(other.roster);
  }
  all->set_user_count(static_cast<uint32_t>(all->roasters_size()));
  Queue(connection, *everyone);

  auto newcomer = UserMessage(doc_id);
  auto* added = newcomer->mutable_user_event()->mutable_add_roaster();
  *added->add_roasters() = roster;
  // The others learn of the newcomer alone, but the count is that of the whole document, newcomer
  // included.
  added->set_user_count(all->user_count());
  QueueToOthers(connection, *newcomer);

  SendDocument(connection, *doc);
  return Result::kAccepted;
}

// The asked index when no one has had it in this document; else a fresh one, so that the
// element ids of a rejoining user never meet those it made before. 0 when none is left.
uint32_t WBStandInService::TakeUserIndex(Document& doc, uint32_t asked) {
  std::set<uint32_t>& used = doc.used_indexes;
  uint32_t index = asked;
  // With 2, 3 and 7 used, asking for 5 gives 5, while asking for 3 gives 8, one above the highest.
  // If 7 were kMaxUserIndex, 8 would be out of range and the loop would settle on 4, the lowest
  // free one. Indexes are not given back when a user leaves, so a long-lived document can run out.
  if (index < kFirstUserIndex || index > kMaxUserIndex || used.count(index) != 0) {
    index = used.empty() ? kFirstUserIndex : *used.rbegin() + 1;
    // Past the top, the lowest index never handed out.
    for (uint32_t candidate = kFirstUserIndex; index > kMaxUserIndex && candidate <= kMaxUserIndex;
         ++candidate) {
      if (used.count(candidate) == 0) index = candidate;
    }
    if (index > kMaxUserIndex) return 0;
  }
  used.insert(index);
  return index;
}

// The document archive lists the pages (key 7, in order) and names, for each, the package that
// holds its content (key 52); the packages are the pages as they stand now, so that the events
// accepted from here on, which reach the joiner after the archive, apply on top of them.
void WBStandInService::SendDocument(uint32_t connection, Document& doc) {
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kDocArchive));
  auto* archive = message->mutable_doc_archive();
  archive->set_doc_id(doc.doc_id);
  ::WBDataElement* element = archive->mutable_doc_element();
  element->set_id(doc.doc->GetID());
  // The document's own settings as they stand; its id goes as the record's id, and its page
  // list and page states follow.
  WBDataProto::KeySet settings;
  for (const auto& [key, value] : doc.doc->Attributes()) {
    // Only attributes that hold a value are copied. The id is left out because it has its own
    // field, and the page list and page states because they are built below to match the packages.
    if (value && key != kElementIdKey && key != kChildrenKey && key != kPageStatesKey) {
      settings.insert(static_cast<uint32_t>(key));
    }
  }
  if (!settings.empty()) WBDataProto::ToProtoUpdateAttr(doc.doc.get(), element, settings);
  element->set_id(doc.doc->GetID());
  std::list<uint64_t> page_ids;
  doc.doc->GetChildren(page_ids);
  // Packages are collected here first and registered only once their total fits, so a refused
  // document leaves packages_ and package_bytes_ as they were.
  std::map<std::string, std::string> made;
  size_t made_bytes = 0;
  if (!page_ids.empty()) {
    ::WBAttribute* children = element->add_attributes();
    children->set_attr_id(kChildrenKey);
    ::WBAttribute* states = element->add_attributes();
    states->set_attr_id(kPageStatesKey);
    auto* list = children->mutable_val_fixed64_list();
    auto* map = states->mutable_val_mapfixed64_string()->mutable_val_kv();
    for (uint64_t page_id : page_ids) {
      list->add_val(page_id);
      std::shared_ptr<data::IWBPage> face;
      doc.doc->GetPageByID(page_id, face);
      auto page = face ? std::dynamic_pointer_cast<data::CWBPage>(face->QueryElement()) : nullptr;
      // The page's id stays in the list, but it gets no package and no entry in the states.
      if (!page) continue;
      auto package =
          ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kPageArchive));
      std::list<std::shared_ptr<data::IWBObj>> objs;
      page->GetAllObjs(objs);
      std::vector<const data::CWBElement*> elements;  // held by objs
      for (const auto& obj : objs) {
        auto held = std::dynamic_pointer_cast<data::CWBElement>(obj->QueryElement());
        if (held) elements.push_back(held.get());
      }
      // The counter belongs to the service, not the document, so references stay distinct across
      // documents and joiners. Two users joining one document get separate packages, each showing
      // the pages at its own join.
      const std::string reference = "package-" + std::to_string(next_package_++);
      std::string bytes =
          WBDataProto::WritePagePackage(&package->header(), doc.doc_id, page.get(), elements);
      made_bytes += bytes.size();
      made[reference] = std::move(bytes);
      (*map)[page_id] = reference;
    }
  }
  // The limit covers the packages held for all connections together. Closing here makes the
  // connection leave, so the others, already told of the newcomer, are told of its removal too.
  if (package_bytes_ + made_bytes > kMaxPackageBytes) {
    Log("[WBStandInService::SendDocument] the packages of document for connection %u would hold "
        "%zu bytes beyond the %zu waiting; closed", connection, made_bytes, package_bytes_);
    auto close = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kControlEvent));
    auto* body = close->mutable_control_event()->mutable_close_connection();
    body->set_doc_id(doc.doc_id);
    body->set_reason_desc("document too large to hand out");
    body->set_disconnect_conn_id(connections_.at(connection).connection_id);
    Close(connection, *close);
    return;
  }
  Connection& entry = connections_.at(connection);
  // Registered before the archive is queued, so each reference in it can be looked up as soon as
  // the client reads it. Listing them in the entry as well lets DropPackages free them if queueing
  // closes the connection.
  for (auto& [reference, bytes] : made) {
    entry.packages.insert(reference);
    package_bytes_ += bytes.size();
    packages_[reference] = std::move(bytes);
  }
  Queue(connection, *message);
}

void WBStandInService::Leave(uint32_t connection) {
  auto it = connections_.find(connection);
  if (it == connections_.end() || it->second.doc_id.empty()) return;
  Connection& entry = it->second;
  // The session ends while the entry still has its document and user index, because the notices to
  // both sides are built from them.
  EndSession(connection);
  const std::string doc_id = entry.doc_id;
  auto removal = UserMessage(doc_id);
  auto* removed = removal->mutable_user_event()->mutable_remove_roaster();
  removed->add_user_indices(entry.user_index);
  wbsdk::proto::WBUserRoaster roster;
  roster.ParseFromString(entry.roster);
  removed->add_user_id(roster.user_id());
  // The leaver's doc_id is still set and is counted by Users, hence the one taken off: with users
  // 2, 3 and 4, the departure of 3 reports 2.
  removed->set_user_count(static_cast<uint32_t>(Users(doc_id).size() - 1));
  QueueToOthers(connection, *removal);
  // Cleared only after the removal is queued, since QueueToOthers finds the document through this
  // field. From here a repeated Leave returns at once.
  entry.doc_id.clear();
  entry.user_index = 0;
  DropPackages(entry);
}

// Gives back the bytes of each package the connection was handed. References already gone are
// skipped, so a second call changes nothing.
void WBStandInService::DropPackages(Connection& entry) {
  for (const std::string& reference : entry.packages) {
    auto it = packages_.find(reference);
    if (it == packages_.end()) continue;
    package_bytes_ -= it->second.size();
    packages_.erase(it);
  }
  entry.packages.clear();
}

uint32_t WBStandInService::ConnectionOfUser(const std::string& doc_id, uint32_t user_index) const {
  for (const auto& [id, entry] : connections_) {
    if (entry.doc_id == doc_id && entry.user_index == user_index && !entry.closing) return id;
  }
  return 0;
}

// A request goes to the user it names; the reply reaches the users who asked, and a taken
// session is reported to both sides with the other side as its peer.
void WBStandInService::HandleSession(uint32_t connection, const WBUserEvent& event) {
  const auto& request = event.req_session();
  if (request.activity_type() != kSessionKind) return;
  Connection& sender = connections_.at(connection);
  const std::string doc_id = sender.doc_id;
  // Builds one answer. The initiator is whoever sent the event being handled, whichever side the
  // answer goes to; peer_index names the other side for the receiver, and member is the receiver's
  // own index.
  auto response = [&](uint32_t to, uint32_t peer_index, uint32_t member, uint32_t action,
                      uint32_t status) {
    auto message = UserMessage(doc_id);
    auto* body = message->mutable_user_event()->mutable_req_session_resp();
    body->set_activity_type(static_cast<wbsdk::proto::WBActivityType>(kSessionKind));
    body->set_initiator_index(connections_.at(connection).user_index);
    body->set_target_index(peer_index);
    body->add_member_indices(member);
    body->set_session_action(static_cast<wbsdk::proto::WBSessionAction>(action));
    body->set_status_code(status);
    Queue(to, *message);
  };
  if (request.session_action() == kSessionRequest) {
    const uint32_t target = ConnectionOfUser(doc_id, request.target_index());
    if (target == 0 || target == connection) {
      Log("[WBStandInService::HandleSession] connection %u asked user %u, who is not in the "
          "document; dropped", connection, request.target_index());
      return;
    }
    // Only the asked user's session is looked at here; the asker's own is checked when the
    // acceptance arrives, as either side may have entered a session in between.
    if (connections_.at(target).session_peer != 0) {
      response(connection, request.target_index(), sender.user_index, 0, kStatusBusy);
      return;
    }
    auto relayed = UserMessage(doc_id);
    *relayed->mutable_user_event() = event;
    Queue(target, *relayed);
    return;
  }
  const uint32_t own_index = sender.user_index;
  // A reply may name several askers, but a session has two sides. If user 5 accepts askers 2 and
  // 3, the first pass joins 5 with 2 and both are told; the second finds 5 taken and answers 3
  // with 409. A declined asker gets action 0 with the accepted status.
  for (uint32_t member : request.member_indices()) {
    const uint32_t asker = ConnectionOfUser(doc_id, member);
    if (asker == 0 || asker == connection) continue;
    if (request.session_action() != kSessionAccept) {
      response(asker, own_index, member, 0, kStatusAccepted);
      continue;
    }
    if (sender.session_peer != 0 || connections_.at(asker).session_peer != 0) {
      response(asker, own_index, member, 0, kStatusBusy);
      continue;
    }
    sender.session_peer = asker;
    connections_.at(asker).session_peer = connection;
    response(asker, own_index, member, kSessionRequest, kStatusAccepted);
    response(connection, member, own_index, kSessionRequest, kStatusAccepted);
  }
}

void WBStandInService::EndSession(uint32_t connection) {
  Connection& entry = connections_.at(connection);
  const uint32_t peer = entry.session_peer;
  if (peer == 0) return;
  // Both sides are cleared before anyone is told. Queueing a notice can close the receiver, whose
  // Leave calls EndSession again; it then finds no peer and stops.
  entry.session_peer = 0;
  auto it = connections_.find(peer);
  if (it == connections_.end()) return;
  it->second.session_peer = 0;
  // Each side is told with the other side named, the peer its session holds.
  auto notify = [&](uint32_t to, uint32_t named) {
    auto message = UserMessage(entry.doc_id);
    auto* body = message->mutable_user_event()->mutable_notify_end_session();
    body->set_activity_type(static_cast<wbsdk::proto::WBActivityType>(kSessionKind));
    body->set_initiator_index(entry.user_index);
    body->set_target_index(named);
    Queue(to, *message);
  };
  notify(peer, entry.user_index);
  notify(connection, it->second.user_index);
}

bool WBStandInService::Close(uint32_t connection, const WBMessage& message) {
  auto it = connections_.find(connection);
  if (it == connections_.end() || it->second.closing) return false;
  // The close message goes in first and the connection is marked afterwards, so that whatever
  // Leave queues for it, such as its own end-of-session notice, is discarded and the close stays
  // its last message. The entry itself remains until Deliver1 has handed that message out.
  Queue(connection, message, true);
  it->second.closing = true;
  Leave(connection);
  return true;
}

bool WBStandInService::CloseConnection(uint32_t connection, const std::string& reason) {
  auto it = connections_.find(connection);
  if (it == connections_.end() || it->second.closing) return false;
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kControlEvent));
  auto* body = message->mutable_control_event()->mutable_close_connection();
  body->set_doc_id(it->second.doc_id);
  body->set_reason_desc(reason);
  // Names this one connection, while CloseConnections sets disconnect_all for a whole document.
  body->set_disconnect_conn_id(it->second.connection_id);
  return Close(connection, *message);
}

size_t WBStandInService::CloseConnections(const std::string& doc_id, const std::string& reason) {
  std::vector<uint32_t> members;
  for (const auto& [id, entry] : connections_) {
    // Connections that have joined nothing have an empty doc_id, so an empty argument is ruled out
    // rather than matching all of them.
    if (!doc_id.empty() && entry.doc_id == doc_id && !entry.closing) members.push_back(id);
  }
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kControlEvent));
  auto* body = message->mutable_control_event()->mutable_close_connection();
  body->set_doc_id(doc_id);
  body->set_reason_desc(reason);
  body->set_disconnect_all(true);
  size_t closed = 0;
  // Closing one member queues its removal to the rest, which can close a slow one on the way.
  // Close returns false for that one, so the result counts only those closed by this loop.
  for (uint32_t id : members) closed += Close(id, *message) ? 1 : 0;
  return closed;
}

// Hands out a copy and keeps the package, so a client may fetch it more than once. A reference
// stops working once the connection it was made for leaves or closes.
bool WBStandInService::PagePackage(const std::string& reference, std::string& bytes) const {
  auto it = packages_.find(reference);
  if (it == packages_.end()) {
    Log("[WBStandInService::PagePackage] no package is named \"%.64s\"", reference.c_str());
    return false;
  }
  bytes = it->second;
  return true;
}

size_t WBStandInService::Deliver1(Queued& item) {
  // Taken off before the connection is looked up, because messages of a disconnected one still
  // count towards the total until they reach this point.
  queued_bytes_ -= item.bytes.size();
  auto it = connections_.find(item.connection);
  if (it == connections_.end()) return 0;
  Connection& entry = it->second;
  // The counters are settled before the receiver is called, so anything it causes to be queued is
  // measured against what is really waiting.
  --entry.queued;
  entry.queued_bytes -= item.bytes.size();
  // A copy: the receiver may disconnect itself from inside the call.
  const Deliver deliver = entry.deliver;
  if (deliver) deliver(item.bytes);
  if (item.last) {
    // Looked up again, since the receiver may have disconnected itself and left the earlier
    // iterator invalid.
    it = connections_.find(item.connection);
    if (it != connections_.end()) {
      DropPackages(it->second);
      connections_.erase(it);
    }
  }
  return deliver ? 1 : 0;
}

size_t WBStandInService::Pump() {
  size_t handed = 0;
  while (!queue_.empty()) {
    // Taken off the queue before delivery, so the receiver may queue more during the call. The
    // loop runs until nothing is left, and such messages go out in the same Pump.
    Queued item = std::move(queue_.front());
    queue_.pop_front();
    handed += Deliver1(item);
  }
  return handed;
}

size_t WBStandInService::Pump(uint32_t connection) {
  size_t handed = 0;
  for (;;) {
    // Each round splits the queue: from A1, B1, A2, pumping A delivers A1 and A2 and leaves B1
    // waiting. If a receiver's answer queues A3 meanwhile, the next round picks it up; the call
    // ends on a round that finds none.
    std::deque<Queued> mine;
    std::deque<Queued> rest;
    for (Queued& item : queue_) (item.connection == connection ? mine : rest).push_back(std::move(item));
    queue_ = std::move(rest);
    if (mine.empty()) return handed;
    for (Queued& item : mine) handed += Deliver1(item);
  }
}

size_t WBStandInService::AcceptedEvents(const std::string& doc_id) const {
  const Document* doc = FindDoc(doc_id);
  return doc == nullptr ? 0 : doc->accepted;
}

// An unknown document gives an empty snapshot.
DocSnapshot WBStandInService::Snapshot(const std::string& doc_id) const {
  Document* doc = FindDoc(doc_id);
  if (doc == nullptr) return {};
  ScopedWBSdkContext scope(doc->context);
  return SnapshotOf(*doc->doc);
}

// False means that the document or the page does not exist; a page without children gives true.
bool WBStandInService::PageChildren(const std::string& doc_id, uint64_t page_id,
                                    std::list<uint64_t>& children) const {
  Document* doc = FindDoc(doc_id);
  if (doc == nullptr) return false;
  ScopedWBSdkContext scope(doc->context);
  std::shared_ptr<data::IWBPage> face;
  doc->doc->GetPageByID(page_id, face);
  auto page = face ? std::dynamic_pointer_cast<data::CWBPage>(face->QueryElement()) : nullptr;
  if (!page) return false;
  page->GetChildren(children);
  return true;
}

// Collects indexes from the joined connections, and is empty for an empty id, which would
// otherwise match those that have joined nothing.
std::set<uint32_t> WBStandInService::Users(const std::string& doc_id) const {
  std::set<uint32_t> users;
  for (const auto& [id, entry] : connections_) {
    if (!doc_id.empty() && entry.doc_id == doc_id) users.insert(entry.user_index);
  }
  return users;
}

// Zero, which is no user's index, stands for an unknown connection and for one that has left its
// document.
uint32_t WBStandInService::UserIndex(uint32_t connection) const {
  auto it = connections_.find(connection);
  return it == connections_.end() ? 0 : it->second.user_index;
}

}  // namespace wbservice
