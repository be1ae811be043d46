#include "host/wbservice/wb_standin_service.h"

#include "wbsdk/src/proto/wbsdk.pb.h"

namespace wbservice {

using wbsdk::proto::WBMessage;

uint32_t WBStandInService::Connect(Deliver deliver) {
  const uint32_t id = next_id_++;
  connections_[id].deliver = std::move(deliver);
  return id;
}

void WBStandInService::Disconnect(uint32_t connection) { connections_.erase(connection); }

void WBStandInService::RefuseNext(uint32_t connection, uint32_t data_event_type, uint32_t status,
                                  uint32_t value) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  it->second.refuse = true;
  it->second.refuse_type = data_event_type;
  it->second.refuse_status = status;
  it->second.refuse_value = value;
}

bool WBStandInService::Receive(uint32_t connection, const void* data, size_t size) {
  if (data == nullptr || size == 0 || connections_.count(connection) == 0) return false;
  WBMessage message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return false;
  switch (message.proto_msg_case()) {
    case WBMessage::kDataEvent:
      Enter(connection, message.data_event().doc_id());
      HandleDataEvent(connection, message);
      break;
    case WBMessage::kUserEvent:
      Enter(connection, message.user_event().doc_id());
      break;
    default:
      break;
  }
  return true;
}

void WBStandInService::Enter(uint32_t connection, const std::string& doc_id) {
  Connection& entry = connections_.at(connection);
  if (!entry.doc_id.empty() || doc_id.empty()) return;
  entry.doc_id = doc_id;
  // A newcomer first hears what the document holds.
  for (const std::string& bytes : docs_[doc_id]) queue_.emplace_back(connection, bytes);
}

void WBStandInService::Queue(uint32_t connection, const WBMessage& message) {
  queue_.emplace_back(connection, message.SerializeAsString());
}

void WBStandInService::HandleDataEvent(uint32_t connection, WBMessage& message) {
  Connection& sender = connections_.at(connection);
  std::vector<std::string>& accepted = docs_[sender.doc_id];
  const bool requested =
      sender.refuse && message.data_event().data_event_type() == sender.refuse_type;
  if (requested || accepted.size() >= kMaxDocEvents) {
    if (requested) sender.refuse = false;
    message.mutable_header()->set_status_code(requested ? sender.refuse_status : kStatusSizeLimit);
    message.mutable_header()->set_status_value(requested ? sender.refuse_value : 0);
    Queue(connection, message);
    return;
  }
  message.mutable_header()->set_status_code(kStatusAccepted);
  const std::string bytes = message.SerializeAsString();
  accepted.push_back(bytes);
  for (const auto& [id, entry] : connections_) {
    if (entry.doc_id == sender.doc_id) queue_.emplace_back(id, bytes);
  }
}

size_t WBStandInService::Pump() {
  size_t handed = 0;
  while (!queue_.empty()) {
    auto [connection, bytes] = std::move(queue_.front());
    queue_.pop_front();
    auto it = connections_.find(connection);
    if (it == connections_.end() || !it->second.deliver) continue;
    it->second.deliver(bytes);
    ++handed;
  }
  return handed;
}

size_t WBStandInService::AcceptedEvents(const std::string& doc_id) const {
  auto it = docs_.find(doc_id);
  return it == docs_.end() ? 0 : it->second.size();
}

}  // namespace wbservice
