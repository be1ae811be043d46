#include "wbsdk/src/sync/wb_sync_client.h"

#include <set>
#include <vector>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/sync/wb_proto_factory.h"
#include "wbsdk/src/proto/wb_received_archive.h"
#include "wbsdk/src/user/wb_user_client.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::sync {

using data::WBDataEventType;
using proto::WBMessage;
using util::SdkLog;

namespace {

constexpr int kLogError = 3;
constexpr int kLogProgress = 1;
constexpr int kLogInfo = 0;
constexpr uint32_t kElementPage = 1;
constexpr uint32_t kElementObj = 2;
constexpr uint32_t kStatusAccepted = 200;

bool IsJoinOrLeave(const WBMessage& message) {
  if (message.proto_msg_case() != WBMessage::kUserEvent) return false;
  const auto which = message.user_event().user_msg_case();
  return which == proto::WBUserEvent::kUserJoin || which == proto::WBUserEvent::kUserLeave;
}

// Keeps the oldest entries out once a bound is reached.
template <typename Set>
void Remember(Set& set, std::deque<std::string>& order, const std::string& key, size_t bound) {
  if (!set.insert(key).second) return;
  order.push_back(key);
  while (order.size() > bound) {
    set.erase(order.front());
    order.pop_front();
  }
}

// What the echo of an own add or delete still has to do here. The client applied its change
// when it was made; a peer's change that the service ordered before it may have reached the
// client only afterwards and landed on top of it: a peer's undo bringing back an object deleted
// here, a peer's delete or move of an object this client had taken away and brought back. The
// peers apply the service's order, so the echo is applied again where the document no longer
// agrees with it: the added objects that are gone, the deleted objects that are back. False when
// nothing is left to apply.
bool StillToApply(const proto::WBDataEvent& event, data::CWBData& wbdata,
                  proto::WBDataEvent& out) {
  const bool add = event.data_event_type() == static_cast<uint32_t>(WBDataEventType::kAddObj);
  out = event;
  out.clear_elements();
  for (const auto& record : event.elements()) {
    std::shared_ptr<data::IWBElement> element;
    const bool held = wbdata.GetElement(record.id(), element) == 0 && element;
    uint32_t element_type = 0;
    const bool object =
        held && element->GetElementType(element_type) == 0 && element_type == kElementObj;
    if (add ? !held : object) *out.add_elements() = record;
  }
  return out.elements_size() != 0;
}

// A peer's deletion is final: the copies this client keeps of objects removed from the page, by
// that deletion or by its own earlier one, go, so that no undo or redo step of its own brings
// back an object a peer has deleted (such a step finds nothing and is skipped).
void ForgetDeletedByPeer(const proto::WBDataEvent& event, data::CWBData& wbdata) {
  std::shared_ptr<data::IWBDoc> found;
  if (wbdata.GetDoc(event.doc_id(), found) != 0 || !found) return;
  auto doc = std::dynamic_pointer_cast<data::CWBDoc>(found);
  if (!doc) return;
  std::shared_ptr<data::IWBPage> face;
  if (doc->GetPageByID(event.page_id(), face) != 0 || !face) return;
  auto page = std::dynamic_pointer_cast<data::CWBPage>(face->QueryElement());
  if (!page) return;
  for (const auto& record : event.elements()) {
    std::shared_ptr<data::IWBElement> element;
    if (wbdata.GetElement(record.id(), element) != 0 || !element) page->ForgetRemoved(record.id());
  }
}

// A page that is added with objects (brought back by undo, or after a refused deletion) is
// announced with an empty children list, and each object's own add, which follows it, lists the
// object: an object whose add the service refuses then leaves no id in the page's list for an
// object that is nowhere (every receiver, the service too, would hold the dangling id, and a
// joiner refuses the page's package for it). Receivers make a new page from the record, so
// each object's add finds no object of its id there.
void AnnouncePageEmpty(WBDataElement& record) {
  for (WBAttribute& attribute : *record.mutable_attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(data::WBAttr::kElementChildren)) continue;
    if (attribute.attr_data_case() == WBAttribute::kValFixed64List) {
      attribute.mutable_val_fixed64_list()->clear_val();
    }
  }
}

std::shared_ptr<data::IWBElement> RemovedPage(const data::CWBDoc& doc, uint64_t id) {
  for (const auto& page : doc.RemovedPages()) {
    if (page && page->GetID() == id) return page;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CWBSyncClient> CreateWBSyncClient(IWBSync_SessionWrapper* wrapper) {
  auto client = std::make_unique<CWBSyncClient>();
  client->SetSessionWrapper(wrapper);
  return client;
}

void ReleaseWBSyncClient(std::unique_ptr<CWBSyncClient> client) { client.reset(); }

uint32_t CWBSyncClient::SetSendLocalEvents(bool on, bool& previous) {
  previous = send_local_events_;
  send_local_events_ = on;
  return 0;
}

void CWBSyncClient::PushOutgoing(std::unique_ptr<WBMessage> message) {
  if (!message) return;
  if (!buffer_.empty() && ProtoFactory::MergeDataEvent(buffer_.back(), message)) return;
  message->mutable_header()->set_sender_index(GetMyUserIndex());
  buffer_.push_back(std::move(message));
}

void CWBSyncClient::FlushBuffers() {
  std::string bytes;
  for (const auto& message : buffer_) {
    if (wrapper_ == nullptr) continue;
    const size_t size = message->ByteSizeLong();
    if (size == 0 || size > UINT32_MAX) continue;
    bytes.clear();
    if (!message->SerializeToString(&bytes) || bytes.size() != size) continue;
    wrapper_->SendWBMessage(bytes.data(), static_cast<uint32_t>(size), IsJoinOrLeave(*message));
    if (message->proto_msg_case() == WBMessage::kDataEvent) {
      TrackSent(*message);
    } else {
      SdkLog(kLogError,
             "[CWBSyncClient::FlushBuffers] outgoing event does not is not WBDataEvent.");
      // After a leave no echo of this connection comes back: its state would only linger.
      if (message->user_event().user_msg_case() == proto::WBUserEvent::kUserLeave) {
        ClearAllDocStates();
      }
    }
  }
  buffer_.clear();
}

std::string CWBSyncClient::PendingKey(uint32_t sender, const std::string& msg_uid) {
  return std::to_string(sender) + ":" + msg_uid;
}

void CWBSyncClient::TrackSent(const WBMessage& message) {
  const std::string& doc_id = message.data_event().doc_id();
  auto it = docs_.find(doc_id);
  if (it == docs_.end()) {
    // Room first: the oldest tracked document gives way.
    while (doc_order_.size() >= kMaxTrackedDocs) {
      docs_.erase(doc_order_.front());
      replays_.erase(doc_order_.front());
      doc_order_.pop_front();
    }
    it = docs_.emplace(doc_id, DocState{}).first;
    doc_order_.push_back(doc_id);
  }
  const std::string key = PendingKey(message.header().sender_index(), message.header().msg_uid());
  Remember(it->second.pending, it->second.order, key, kMaxPendingPerDoc);
  TrackTouched(it->second, message, key);
}

bool CWBSyncClient::DocState::PresentBefore(uint64_t id, bool& present) const {
  auto it = touched.find(id);
  if (it == touched.end()) return false;
  present = it->second.present_before;
  return true;
}

bool CWBSyncClient::DocState::ParentBefore(uint64_t id, uint64_t& parent_id) const {
  if (id == 0 || id != received_group) return false;
  parent_id = received_group_parent;
  return true;
}

bool CWBSyncClient::DocState::LetOutBefore(uint64_t group_id, uint64_t member_id) const {
  auto it = touched.find(group_id);
  return it != touched.end() && it->second.let_out.count(member_id) != 0;
}

namespace {

bool AddsOrDeletes(const WBMessage& message, bool& adds) {
  const uint32_t type = message.data_event().data_event_type();
  adds = type == static_cast<uint32_t>(WBDataEventType::kAddObj) ||
         type == static_cast<uint32_t>(WBDataEventType::kAddPage);
  return adds || type == static_cast<uint32_t>(WBDataEventType::kDeleteElement);
}

}  // namespace

void CWBSyncClient::TrackTouched(DocState& state, const WBMessage& message,
                                 const std::string& key) {
  bool adds = false;
  if (!AddsOrDeletes(message, adds)) return;
  for (const auto& record : message.data_event().elements()) {
    // Beyond the bound objects are checked as this client holds them.
    if (state.touched.size() >= kMaxTouchedPerDoc && state.touched.count(record.id()) == 0) {
      continue;
    }
    // The first own change of an object tells how the others have it: an add, that they have
    // not; a delete, that they have.
    auto [it, fresh] = state.touched.try_emplace(record.id());
    if (fresh) it->second.present_before = !adds;
    if (it->second.keys.insert(key).second && !adds) ++it->second.deletes;
  }
}

void CWBSyncClient::UntrackTouched(DocState& state, const WBMessage& message,
                                   const std::string& key) {
  bool adds = false;
  if (!AddsOrDeletes(message, adds)) return;
  for (const auto& record : message.data_event().elements()) {
    auto it = state.touched.find(record.id());
    if (it == state.touched.end()) continue;
    // Answered: the others have it as this change left it.
    it->second.present_before = adds;
    if (it->second.keys.erase(key) != 0 && !adds) --it->second.deletes;
    if (it->second.keys.empty()) state.touched.erase(it);
  }
}

void CWBSyncClient::NoteReceivedChange(const WBMessage& message, bool applied) {
  auto doc = docs_.find(message.data_event().doc_id());
  if (doc == docs_.end()) return;
  const proto::WBDataEvent& event = message.data_event();
  if (event.data_event_type() == static_cast<uint32_t>(WBDataEventType::kUngroupObjects) &&
      event.elements_size() > 0) {
    // A refused ungrouping let nothing out for the others.
    if (!applied) return;
    auto group = doc->second.touched.find(event.elements(0).id());
    if (group == doc->second.touched.end()) return;
    for (int i = 1; i < event.elements_size(); ++i) {
      group->second.let_out.insert(event.elements(i).id());
    }
    return;
  }
  bool adds = false;
  // A refused deletion (of a document's last page) leaves the page with the others.
  if (!AddsOrDeletes(message, adds) || (!adds && !applied)) return;
  for (const auto& record : message.data_event().elements()) {
    auto it = doc->second.touched.find(record.id());
    if (it != doc->second.touched.end()) it->second.present_before = adds;
  }
}

bool CWBSyncClient::TakePending(const WBMessage& message) {
  auto it = docs_.find(message.data_event().doc_id());
  if (it == docs_.end()) return false;
  DocState& state = it->second;
  const std::string key =
      PendingKey(message.header().sender_index(), message.header().msg_uid());
  if (state.pending.erase(key) == 0) return false;
  UntrackTouched(state, message, key);
  for (auto entry = state.order.begin(); entry != state.order.end(); ++entry) {
    if (*entry == key) {
      state.order.erase(entry);
      break;
    }
  }
  return true;
}

size_t CWBSyncClient::PendingCount(const std::string& doc_id) const {
  const auto it = docs_.find(doc_id);
  return it == docs_.end() ? 0 : it->second.pending.size();
}

size_t CWBSyncClient::ReplayedValueCount(const std::string& doc_id) const {
  const auto it = replays_.find(doc_id);
  return it == replays_.end() ? 0 : it->second.ValueCount();
}

void CWBSyncClient::TrackReplayed(const data::CWBData_Event& event,
                                  std::vector<OwnEditReplay::Edit> edits) {
  data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
  if (wbdata == nullptr || buffer_.empty()) return;
  const proto::WBMessage& holder = *buffer_.back();
  const std::string key = PendingKey(holder.header().sender_index(), holder.header().msg_uid());
  if (event.type_ == WBDataEventType::kGroupObjects ||
      event.type_ == WBDataEventType::kUngroupObjects) {
    replays_[event.doc_id_].HoldChildren(event.page_id_, key);
    return;
  }
  if (edits.empty()) return;
  replays_[event.doc_id_].Track(*wbdata, std::move(edits), key);
}

void CWBSyncClient::Replay(const WBMessage& message, bool refused) {
  const proto::WBDataEvent& event = message.data_event();
  auto it = replays_.find(event.doc_id());
  data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
  if (it == replays_.end() || wbdata == nullptr) return;
  const std::string key = PendingKey(message.header().sender_index(), message.header().msg_uid());
  if (refused) {
    it->second.Refused(*wbdata, event.doc_id(), key);
  } else {
    it->second.Received(*wbdata, event, key);
  }
}

void CWBSyncClient::ClearDocState(const std::string& doc_id) {
  replays_.erase(doc_id);
  mirrors_.erase(doc_id);
  const auto it = docs_.find(doc_id);
  if (it == docs_.end()) return;
  docs_.erase(it);
  for (auto entry = doc_order_.begin(); entry != doc_order_.end(); ++entry) {
    if (*entry == doc_id) {
      doc_order_.erase(entry);
      break;
    }
  }
}

void CWBSyncClient::ClearAllDocStates() {
  replays_.clear();
  mirrors_.clear();
  docs_.clear();
  doc_order_.clear();
}

void CWBSyncClient::OnDocumentEvent(const std::shared_ptr<data::CWBData_Event>& event) {
  if (rolled_back_ != nullptr && event && rolled_back_->size() < RefusedChanges::kMaxIds) {
    rolled_back_->push_back(event->element_id_);
  }
  if (!event || !send_local_events_ || event->remote_ || event->element_ == nullptr) return;
  const data::CWBElement* element = event->element_;
  const auto type = event->type_;
  auto message = ProtoFactory::CreateWBMessage(static_cast<uint32_t>(WBMessageType::kDataEvent));
  proto::WBDataEvent* out = message->mutable_data_event();
  switch (type) {
    case WBDataEventType::kAddPage:
    case WBDataEventType::kAddObj: {
      const uint64_t page_id =
          type == WBDataEventType::kAddPage ? event->element_id_ : event->page_id_;
      ProtoFactory::PrepareDataEvent(out, event->doc_id_, page_id, static_cast<uint32_t>(type));
      WBDataElement* record = out->add_elements();
      proto::WBDataProto::ToProto(element, record,
                                  static_cast<const proto::WBDataProto::Transform*>(nullptr));
      if (type == WBDataEventType::kAddPage) AnnouncePageEmpty(*record);
      break;
    }
    case WBDataEventType::kDeleteElement: {
      uint64_t page_id = event->page_id_;
      if (page_id == 0) {
        uint32_t element_type = 0;
        if (element->GetElementType(element_type) != 0 || element_type != kElementPage) {
          SdkLog(kLogError,
                 "[CWBSyncClient::OnDocumentEvent] event of type kDeleteElement has 0 page_id_, "
                 "but is not about page deletion.");
          return;
        }
        page_id = event->element_id_;
      }
      ProtoFactory::PrepareDataEvent(out, event->doc_id_, page_id, static_cast<uint32_t>(type));
      proto::WBDataProto::ToProtoUpdateAttr(element, out->add_elements(),
                                            proto::WBDataProto::KeySet{1, 8});
      break;
    }
    case WBDataEventType::kUpdateAttribute:
    case WBDataEventType::kAppendAttribute: {
      ProtoFactory::PrepareDataEvent(out, event->doc_id_, event->page_id_,
                                     static_cast<uint32_t>(type));
      proto::WBDataProto::KeySet keys(event->attr_keys_.begin(), event->attr_keys_.end());
      proto::WBDataProto::AttrEventToProto(event.get(), out->add_elements(), keys);
      break;
    }
    case WBDataEventType::kRemoveAttribute: {
      // The keys the element no longer holds, each named without a value.
      ProtoFactory::PrepareDataEvent(out, event->doc_id_, event->page_id_,
                                     static_cast<uint32_t>(type));
      WBDataElement* record = out->add_elements();
      record->set_id(event->element_id_);
      for (uint32_t key : event->attr_keys_) record->add_attributes()->set_attr_id(key);
      break;
    }
    case WBDataEventType::kGroupObjects:
    case WBDataEventType::kUngroupObjects:
      if (type == WBDataEventType::kGroupObjects) {
        SdkLog(kLogInfo,
               "[CWBSyncClient::OnDocumentEvent] case WBDataEventType::kGroupObjects. "
               "element_id_ = %lld",
               static_cast<long long>(event->element_id_));
      }
      ProtoFactory::PrepareDataEvent(out, event->doc_id_, event->page_id_,
                                     static_cast<uint32_t>(type));
      proto::WBDataProto::EventGroupToProto(event.get(), out);
      break;
    default:
      return;
  }
  std::vector<OwnEditReplay::Edit> edits = OwnEditReplay::Collect(*event, *out);
  PushOutgoing(std::move(message));
  TrackReplayed(*event, std::move(edits));
}

void CWBSyncClient::OnRecvWBMessage(uint32_t sender_id, const void* data, uint32_t size,
                                    uint64_t recv_time) {
  SdkLog(kLogProgress,
         "[CWBSyncClient::OnRecvWBMessage] recv wb msg, sender id = {E}%u{/E}, data = %p, "
         "size = %u, recv_time = %llu.",
         sender_id, data, size, static_cast<unsigned long long>(recv_time));
  WBMessage message;
  if (!ProtoFactory::ParseWBMessage(&message, data, size)) {
    SdkLog(kLogError,
           "CWBSyncClient::OnRecvWBMessage error proto_msg: protobuf msg deserializatio failed.");
    return;
  }
  const auto set_receiving = [this](bool on) {
    if (owner_ == nullptr) return;
    data::CWBData* wbdata = owner_->GetWBData();
    if (wbdata == nullptr) {
      SdkLog(kLogError, "[CWBSyncClient::SetDocReceivingRemoteEvent] wbdata not found");
      return;
    }
    wbdata->SetDocReceivingRemoteEvent(on);
  };
  set_receiving(true);
  bool previous = true;
  const uint32_t switched = SetSendLocalEvents(false, previous);
  user::IWBUserClient* users = owner_ != nullptr ? owner_->GetUserClientRef() : nullptr;
  switch (message.proto_msg_case()) {
    case WBMessage::kDocArchive:
      HandleWBMsgDocArchive(message);
      break;
    case WBMessage::kPageArchive:
      HandleWBMsgPageArchive(message);
      break;
    case WBMessage::kDataEvent:
      HandleDataEvent(message);
      Settle(message.data_event().doc_id());
      break;
    case WBMessage::kUserEvent:
      if (users != nullptr) users->RecvUserMsg(message);
      break;
    case WBMessage::kControlEvent:
      if (message.control_event().control_msg_case() ==
              proto::WBControlEvent::kCloseConnection &&
          users != nullptr) {
        users->RecvControlMsg(message);
      }
      break;
    default:
      SdkLog(kLogError, "CWBSyncClient::OnRecvWBMessage error proto_msg: unexpected proto_msg %d.",
             static_cast<int>(message.proto_msg_case()));
      break;
  }
  if (switched == 0) SetSendLocalEvents(previous, previous);
  set_receiving(false);
  SdkLog(kLogProgress, "[CWBSyncClient::OnRecvWBMessage] call finished.");
}

void CWBSyncClient::NoteReceivedGroupParent(const proto::WBDataEvent& event,
                                            ServiceMirror* mirror) {
  auto doc = docs_.find(event.doc_id());
  if (doc == docs_.end() || mirror == nullptr || event.elements_size() == 0 ||
      event.data_event_type() != static_cast<uint32_t>(WBDataEventType::kUngroupObjects)) {
    return;
  }
  uint64_t parent_id = 0;
  if (!mirror->ParentOf(event.elements(0).id(), parent_id)) return;
  doc->second.received_group = event.elements(0).id();
  doc->second.received_group_parent = parent_id;
}

void CWBSyncClient::HandleDataEvent(const WBMessage& message) {
  const uint32_t status = message.has_header() ? message.header().status_code() : 0;
  ServiceMirror* mirror = MirrorOf(message.data_event().doc_id());
  if (status == 0 || status == kStatusAccepted) {
    // A received ungrouping is checked against where its group stands for the others (noted
    // for this event only; the document's state is looked up again, as it may have given way).
    NoteReceivedGroupParent(message.data_event(), mirror);
    struct Forget {
      CWBSyncClient& client;
      const std::string& doc_id;
      ~Forget() {
        auto doc = client.docs_.find(doc_id);
        if (doc != client.docs_.end()) doc->second.received_group = 0;
      }
    } forget{*this, message.data_event().doc_id()};
    // Whether the change applied at the service (it is fanned out either way).
    const bool at_service = mirror == nullptr || mirror->Apply(message.data_event()) == 0;
    const auto type = static_cast<WBDataEventType>(message.data_event().data_event_type());
    // Own deletions of what the others still had before them (not deleted by another first),
    // with the changes received for them meanwhile.
    std::vector<Deleting> deleting;
    // (Only the echo of an own deletion takes them: another client's deletion of the page
    // leaves them for the answer to the own one.)
    auto own = docs_.find(message.data_event().doc_id());
    if (type == WBDataEventType::kDeleteElement && own != docs_.end() &&
        own->second.pending.count(
            PendingKey(message.header().sender_index(), message.header().msg_uid())) != 0) {
      for (const auto& record : message.data_event().elements()) {
        auto it = own->second.touched.find(record.id());
        if (it == own->second.touched.end() || !it->second.present_before) continue;
        deleting.push_back({record.id(), std::move(it->second.held)});
        it->second.held.clear();
      }
    }
    const bool mine = TakePending(message);
    // The own attribute update is set again when its echo comes: a peer's update of the same
    // attributes that the service accepted before it has overwritten the local value meanwhile,
    // and the service's order must decide the last writer here as at every peer. Setting the
    // values again is harmless when nothing came between. Own adds and deletes of objects are
    // applied again where a peer's earlier change undid them here. So are own groupings and
    // ungroupings, which the others check against what came before them: one that no longer
    // applies there is taken back here. Other own events are applied already.
    const bool grouping = type == WBDataEventType::kGroupObjects ||
                          type == WBDataEventType::kUngroupObjects;
    const bool redo_part =
        mine && (type == WBDataEventType::kAddObj || type == WBDataEventType::kDeleteElement);
    const bool reapply = mine && (type == WBDataEventType::kUpdateAttribute ||
                                  type == WBDataEventType::kRemoveAttribute || grouping);
    if (mine && !reapply && !redo_part) {
      SdkLog(kLogInfo, "[[CWBSyncClient::OnRecvWBMessage] skip my data event for msg id = %s",
             message.header().msg_uid().c_str());
      Replay(message, false);
      return;
    }
    data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
    if (wbdata == nullptr) {
      SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDataEvent] wbdata not found");
      return;
    }
    if (redo_part) {
      if (!deleting.empty()) KeepLastPage(message.data_event().doc_id(), deleting);
      proto::WBDataEvent rest;
      if (!StillToApply(message.data_event(), *wbdata, rest)) {
        SdkLog(kLogInfo, "[[CWBSyncClient::OnRecvWBMessage] skip my data event for msg id = %s",
               message.header().msg_uid().c_str());
        Replay(message, false);
        return;
      }
      SdkLog(kLogInfo, "[CWBSyncClient::OnRecvWBMessage] my data event for msg id = %s was "
             "overtaken here, applied again for %d element(s)",
             message.header().msg_uid().c_str(), rest.elements_size());
      wbdata->LoadDataEvent(rest);
      // Ordered values with own changes in flight show the service's value with them replayed.
      Replay(message, false);
      return;
    }
    auto doc = docs_.find(message.data_event().doc_id());
    if (!mine && doc != docs_.end()) {
      // A change on a page this client has deleted (and maybe brought back) since: for the
      // others it lands on the page that the own deletion then takes away, and what comes back
      // is this client's page. Here it has nothing to land on; it is kept only for the case that
      // the own deletion is refused. A change on a page the others do not have (yet, or any
      // more) fails there, and here too, whatever this client holds meanwhile.
      auto page = doc->second.touched.find(message.data_event().page_id());
      if (page != doc->second.touched.end() &&
          (page->second.deletes > 0 || !page->second.present_before)) {
        SdkLog(kLogInfo, "[CWBSyncClient::HandleDataEvent] change on a page deleted here, held");
        // Another client's deletion of this very page counts only where the others apply it:
        // of a document's last page it is refused, and the page stays theirs (with nothing to
        // hold: it changed nothing there).
        bool applies = true;
        const proto::WBDataEvent& event = message.data_event();
        const bool of_the_page = type == WBDataEventType::kDeleteElement &&
                                 event.elements_size() > 0 &&
                                 event.elements(0).id() == event.page_id();
        // (One that found no page at the service either, the own deletion having been applied
        // there already, changed nothing to keep.)
        if (!of_the_page && page->second.deletes > 0 && at_service &&
            page->second.held.size() < kMaxHeldPerPage) {
          page->second.held.push_back(event);
        }
        if (of_the_page) {
          std::shared_ptr<data::IWBDoc> found;
          auto held_doc = wbdata->GetDoc(event.doc_id(), found) == 0
                              ? std::dynamic_pointer_cast<data::CWBDoc>(found)
                              : nullptr;
          wbdata->SetUnansweredChanges(&doc->second);
          applies = held_doc && wbdata->PageDeletionApplies(held_doc, event.page_id());
          wbdata->SetUnansweredChanges(nullptr);
        }
        NoteReceivedChange(message, applies);
        Replay(message, false);
        return;
      }
    }
    wbdata->SetUnansweredChanges(doc == docs_.end() ? nullptr : &doc->second);
    const uint32_t applied = wbdata->LoadDataEvent(message.data_event());
    if (mine && grouping && applied != 0) wbdata->RollBackGroupEvent(message.data_event());
    wbdata->SetUnansweredChanges(nullptr);
    if (!mine) NoteReceivedChange(message, applied == 0);
    if (!mine && type == WBDataEventType::kDeleteElement) {
      ForgetDeletedByPeer(message.data_event(), *wbdata);
    }
    Replay(message, false);
    return;
  }
  SdkLog(kLogInfo, "[CWBSyncClient::OnRecvWBMessage] Received a failed kDataEvent.");
  // What the refusal takes back here may leave the page's lists in another order.
  if (mirror != nullptr) mirror->Mark(message.data_event().page_id());
  // A refusal concerns the changes of the client that sent them: one that is not pending here
  // belongs to another client, or was answered already, and undoing it would lose data.
  if (!TakePending(message)) return;
  const uint32_t type = message.data_event().data_event_type();
  if (type < static_cast<uint32_t>(WBDataEventType::kAddPage) ||
      type > static_cast<uint32_t>(WBDataEventType::kDeleteElement)) {
    SdkLog(kLogError,
           "[CWBSyncClient::OnRecvWBMessage] Received a failed kDataEvent, but the "
           "WBDataEventType is %d, which is unsupported.",
           static_cast<int>(type));
  } else {
    // The elements the rollback writes are touched by the refused change too (a step taken
    // back writes the lists it recorded, which peers may have changed since).
    std::vector<uint64_t> written;
    rolled_back_ = &written;
    RollBack(message);
    rolled_back_ = nullptr;
    if (mirror != nullptr) mirror->Refused(written);
  }
  Replay(message, true);
  // What the local rollback could not take back (peers built on the service's document
  // meanwhile) comes from the service's copy, once nothing of this client's own is in flight.
  if (mirror != nullptr) mirror->Refused(message.data_event());
}

// An own page deletion that came after another client's deletion of the document's other pages
// is refused by everybody: the page comes back here.
void CWBSyncClient::KeepLastPage(const std::string& doc_id, std::vector<Deleting>& pages) {
  data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
  std::shared_ptr<data::IWBDoc> found;
  if (wbdata == nullptr || wbdata->GetDoc(doc_id, found) != 0) return;
  auto doc = std::dynamic_pointer_cast<data::CWBDoc>(found);
  if (!doc) return;
  auto state = docs_.find(doc_id);
  wbdata->SetUnansweredChanges(state == docs_.end() ? nullptr : &state->second);
  for (Deleting& page : pages) {
    const bool removed = RemovedPage(*doc, page.id) != nullptr;
    std::shared_ptr<data::IWBPage> restored;
    // (An own undo may have brought the page back here already: it is the same page.)
    if (!removed && (doc->GetPageByID(page.id, restored) != 0 || !restored)) continue;
    if (wbdata->PageDeletionApplies(doc, page.id)) continue;
    // The page stays for everybody, with what the others did on it meanwhile.
    if (removed) doc->BringBackPage(page.id);
    for (const auto& event : page.held) wbdata->LoadDataEvent(event);
  }
  wbdata->SetUnansweredChanges(nullptr);
}

void CWBSyncClient::RollBack(const WBMessage& message) {
  data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
  if (wbdata == nullptr) return;
  const proto::WBDataEvent& event = message.data_event();
  std::shared_ptr<data::IWBDoc> found;
  if (wbdata->GetDoc(event.doc_id(), found) != 0 || !found) return;
  auto doc = std::dynamic_pointer_cast<data::CWBDoc>(found);
  if (!doc) return;
  const auto type = static_cast<WBDataEventType>(event.data_event_type());
  std::set<uint64_t> refused;
  for (const auto& record : event.elements()) refused.insert(record.id());
  for (const auto& record : event.elements()) {
    const uint64_t id = record.id();
    std::shared_ptr<data::IWBElement> element;
    if (wbdata->GetElement(id, element) != 0 || !element) {
      // What a refused delete took away has left the registry's lookup: a page stays held by
      // its document, an object by its page, and either can come back from its undo record.
      if (type != WBDataEventType::kDeleteElement) continue;
      element = RemovedPage(*doc, id);
      const uint32_t kind = element ? data::ActionManager::kPageDeleted
                                    : data::ActionManager::kElementDeleted;
      if (auto operation = doc->GetUserOperation(id, kind)) doc->RollBackOperationGroup(operation, refused);
      continue;
    }
    uint32_t element_type = 0;
    if (element->GetElementType(element_type) != 0) continue;
    if (element_type != kElementPage && element_type != kElementObj) continue;
    auto operation = doc->GetUserOperation(id, static_cast<uint32_t>(type));
    switch (type) {
      case WBDataEventType::kAddPage:
        doc->DeletePageByID(id, false);
        break;
      case WBDataEventType::kAddObj:
        // Taken back on the object's own page, whichever page the user is looking at.
        if (operation) doc->RollBackOperationGroup(operation, refused);
        break;
      default:
        // A deletion refused after the element came back (a later undo) leaves nothing to do.
        break;
    }
  }
  if (message.header().status_code() == kStatusSizeLimit) {
    wbdata->NotifyDocSizeLimit(static_cast<uint64_t>(message.header().status_value()));
  }
}

namespace {

// Events that waited for a page whose content was still to come apply once it is there, as
// after a downloaded package.
void ReplayQueued(data::CWBData& wbdata, uint64_t page_id) {
  if (wbdata.QueuedEventCount(page_id) != 0) wbdata.LoadPageMsgQueue(page_id);
}

// Every client makes its document element before it joins, each under an id of its own; the
// archive names the element the service holds, which every joiner takes, so that a change of the
// document itself (a setting, the page list) names an element the others hold too.
// (The archive check refused an id that another element here carries.)
void AdoptDocElementID(data::CWBDoc& doc, const proto::WBDataDocArchive& archive) {
  const uint64_t id = archive.has_doc_element() ? archive.doc_element().id() : 0;
  if (id != 0 && id != doc.GetID()) doc.SetElementID(id);
}

}  // namespace

void CWBSyncClient::HandleWBMsgDocArchive(const WBMessage& message) {
  if (owner_ == nullptr || !message.has_doc_archive()) return;
  data::CWBData* wbdata = owner_->GetWBData();
  if (wbdata == nullptr) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] wbdata not found");
    return;
  }
  const proto::WBDataDocArchive& archive = message.doc_archive();
  std::shared_ptr<data::IWBDoc> found;
  if (wbdata->GetDoc(archive.doc_id(), found) != 0) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] doc_id doesn't match");
  }
  auto doc = found ? std::dynamic_pointer_cast<data::CWBDoc>(found->QueryElement()) : nullptr;
  if (!doc) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] doc error");
    return;
  }
  const std::string refusal = proto::RefusalOfDocArchive(*wbdata, *doc, archive);
  if (!refusal.empty()) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] archive refused: %s",
           refusal.c_str());
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] fail to load docarchive");
    return;
  }
  AdoptDocElementID(*doc, archive);
  if (proto::WBDataProto::LoadWBDocFromArchive(doc, &archive, wbdata) != 0) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] fail to load docarchive");
  } else if (mirrors_.count(archive.doc_id()) != 0 || mirrors_.size() < kMaxTrackedDocs) {
    auto mirror = ServiceMirror::FromArchive(archive);
    if (mirror) {
      mirrors_[archive.doc_id()] = std::move(mirror);
    } else {
      mirrors_.erase(archive.doc_id());
      SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgDocArchive] the service's copy of the "
             "document did not load; its stacking order is not followed");
    }
  }
  for (const proto::WBDataPageArchive& page : archive.page_archives()) {
    ReplayQueued(*wbdata, page.page_element().id());
  }
}

void CWBSyncClient::HandleWBMsgPageArchive(const WBMessage& message) {
  if (owner_ == nullptr || !message.has_page_archive()) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] error");
    return;
  }
  data::CWBData* wbdata = owner_->GetWBData();
  if (wbdata == nullptr) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] wbdata not found");
    return;
  }
  const proto::WBDataPageArchive& archive = message.page_archive();
  const uint64_t page_id = archive.page_element().id();
  std::shared_ptr<data::IWBDoc> found;
  std::string doc_id;
  auto doc = wbdata->GetFirstDoc(found) == 0 && found
                 ? std::dynamic_pointer_cast<data::CWBDoc>(found->QueryElement())
                 : nullptr;
  // An archive that names another document must not fill this one.
  if (!doc || (doc->GetDocID(doc_id) == 0 && !archive.doc_id().empty() &&
               archive.doc_id() != doc_id)) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] document not found");
    return;
  }
  std::shared_ptr<data::IWBPage> known;
  std::shared_ptr<data::CWBPage> page;
  const bool exists = wbdata->GetPage(page_id, known) == 0 && known;
  if (exists) page = std::dynamic_pointer_cast<data::CWBPage>(known->QueryElement());
  std::set<uint64_t> claimed;
  const std::string refusal =
      exists && !page ? std::string("the page is of another kind")
                      : proto::RefusalOfPageArchive(*wbdata, page.get(), archive, claimed);
  if (!refusal.empty()) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] archive refused: %s",
           refusal.c_str());
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] failed to load a page archive");
    return;
  }
  bool loaded = proto::WBDataProto::LoadWBPageFromArchive(page, &archive) == 0 && page;
  if (loaded && !exists) loaded = doc->AddPage(page, true) == 0;
  if (!loaded) {
    SdkLog(kLogError, "[CWBSyncClient::HandleWBMsgPageArchive] failed to load a page archive");
    return;
  }
  ReplayQueued(*wbdata, page_id);
  if (ServiceMirror* mirror = MirrorOf(doc_id)) mirror->LoadPagePackage(archive, false);
}

void CWBSyncClient::OnPagePackageLoaded(const proto::WBDataPageArchive& archive, bool clear) {
  if (ServiceMirror* mirror = MirrorOf(archive.doc_id())) mirror->LoadPagePackage(archive, clear);
}

ServiceMirror* CWBSyncClient::MirrorOf(const std::string& doc_id) {
  auto it = mirrors_.find(doc_id);
  return it == mirrors_.end() ? nullptr : it->second.get();
}

void CWBSyncClient::Settle(const std::string& doc_id) {
  ServiceMirror* mirror = MirrorOf(doc_id);
  data::CWBData* wbdata = owner_ != nullptr ? owner_->GetWBData() : nullptr;
  if (mirror == nullptr || wbdata == nullptr) return;
  auto state = docs_.find(doc_id);
  if (state != docs_.end() && !state->second.pending.empty()) return;
  for (const auto& buffered : buffer_) {
    if (buffered->has_data_event() && buffered->data_event().doc_id() == doc_id) return;
  }
  std::shared_ptr<data::IWBDoc> found;
  auto doc = wbdata->GetDoc(doc_id, found) == 0 && found
                 ? std::dynamic_pointer_cast<data::CWBDoc>(found->QueryElement())
                 : nullptr;
  if (doc) mirror->Align(*wbdata, *doc);
}

}  // namespace wbsdk::sync
