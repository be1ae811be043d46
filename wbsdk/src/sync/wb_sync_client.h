// Keeps one whiteboard client's documents in step with the service: local document changes
// become buffered data events that a flush hands to the host's transport; received messages are
// parsed, the echoes of the client's own events skipped, the others applied, rejected local
// changes rolled back, and user and control events passed to the user client. Point lists and
// the page's z-order with own changes in flight show the service's value with those changes
// replayed on it (OwnEditReplay); once none of its own changes on a document is in flight, the
// stacking order is the service's (ServiceMirror).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/proto/wbsdk.pb.h"
#include "wbsdk/src/sync/wb_service_mirror.h"
#include "wbsdk/src/sync/wb_sync_replay.h"

namespace wbsdk::user {
class IWBUserClient;
}

namespace wbsdk::sync {

// The host's transport towards the service.
class IWBSync_SessionWrapper {
 public:
  virtual ~IWBSync_SessionWrapper() = default;
  // One serialised WBMessage; join_or_leave is true for a user join or leave. The result is not
  // looked at.
  virtual uint32_t SendWBMessage(const void* data, uint32_t size, bool join_or_leave) = 0;
};

class IWBSessionSink {
 public:
  virtual ~IWBSessionSink() = default;
  virtual void OnRecvWBMessage(uint32_t sender_id, const void* data, uint32_t size,
                               uint64_t recv_time) = 0;
};

// What the sync client reaches through its SDK client.
class IWBSyncOwner {
 public:
  virtual ~IWBSyncOwner() = default;
  virtual data::CWBData* GetWBData() = 0;
  virtual user::IWBUserClient* GetUserClientRef() = 0;
};

class IWBSync {
 public:
  virtual ~IWBSync() = default;
  virtual void SetSessionWrapper(IWBSync_SessionWrapper* wrapper) = 0;
  virtual void FlushBuffers() = 0;
  virtual uint32_t SetSendLocalEvents(bool on, bool& previous) = 0;
  virtual IWBSync* GetSync() = 0;
  virtual uint32_t Reserved() { return 0; }
  virtual void SetSDKClient(IWBSyncOwner* owner) = 0;
};

class IWBSyncClient : public IWBSync, public IWBSessionSink, public data::IWBDocObserver {};

class CWBSyncClient final : public IWBSyncClient {
 public:
  // Echo state kept per document: own events awaiting their echo, and documents tracked. The
  // oldest entry gives way beyond these (its late echo is then applied like a remote event,
  // which rewrites the values the client wrote itself).
  static constexpr size_t kMaxPendingPerDoc = 4096;
  static constexpr size_t kMaxTrackedDocs = 64;
  // Objects and pages that own pending adds and deletes concern, per document.
  static constexpr size_t kMaxTouchedPerDoc = 65536;
  static constexpr size_t kMaxHeldPerPage = 4096;
  static constexpr uint32_t kStatusSizeLimit = 413;

  CWBSyncClient() = default;
  ~CWBSyncClient() override = default;
  CWBSyncClient(const CWBSyncClient&) = delete;
  CWBSyncClient& operator=(const CWBSyncClient&) = delete;

  void SetSessionWrapper(IWBSync_SessionWrapper* wrapper) override { wrapper_ = wrapper; }
  void FlushBuffers() override;
  uint32_t SetSendLocalEvents(bool on, bool& previous) override;
  IWBSync* GetSync() override { return this; }
  void SetSDKClient(IWBSyncOwner* owner) override { owner_ = owner; }

  void OnRecvWBMessage(uint32_t sender_id, const void* data, uint32_t size,
                       uint64_t recv_time) override;
  void OnDocumentEvent(const std::shared_ptr<data::CWBData_Event>& event) override;
  void OnDocSizeLimit(uint64_t) override {}

  // Appends an envelope to the buffer, or folds it into the last buffered one.
  void PushOutgoing(std::unique_ptr<proto::WBMessage> message);
  // Forgets the document's echo state (it is tracked again from its next flushed event).
  void ClearDocState(const std::string& doc_id);
  void ClearAllDocStates();

  size_t BufferedCount() const { return buffer_.size(); }
  size_t PendingCount(const std::string& doc_id) const;
  size_t TrackedDocCount() const { return docs_.size(); }
  // Ordered values of the document with own changes in flight (points, the page's z-order).
  size_t ReplayedValueCount(const std::string& doc_id) const;
  // A downloaded page package the data model loaded: the service's copy of the document takes
  // it too.
  void OnPagePackageLoaded(const proto::WBDataPageArchive& archive, bool clear);

 private:
  // The own events of one document that were sent and not yet answered, keyed by sender index
  // and msg_uid (another user may draw the same uid).
  struct DocState : data::IWBUnansweredChanges {
    std::unordered_set<std::string> pending;
    std::deque<std::string> order;
    // Objects added or deleted by own events still pending: whether each is there for the
    // others, and the pending events that concern it.
    struct Touched {
      bool present_before = false;
      std::unordered_set<std::string> keys;
      std::unordered_set<uint64_t> let_out;  // members a received ungrouping took out of it
      int deletes = 0;                         // own deletions of it among the pending events
      // Received changes of a page while an own deletion of it is pending, for the case that
      // the others refuse that deletion (bounded by kMaxHeldPerPage).
      std::vector<proto::WBDataEvent> held;
    };
    std::unordered_map<uint64_t, Touched> touched;
    bool PresentBefore(uint64_t id, bool& present) const override;
    bool LetOutBefore(uint64_t group_id, uint64_t member_id) const override;
    bool ParentBefore(uint64_t id, uint64_t& parent_id) const override;
    // The received ungrouping's group and its parent in the service's copy before the event.
    uint64_t received_group = 0;
    uint64_t received_group_parent = 0;
  };

  static std::string PendingKey(uint32_t sender, const std::string& msg_uid);
  void TrackSent(const proto::WBMessage& message);
  // True when the event answers an own pending one, which then leaves the pending set.
  bool TakePending(const proto::WBMessage& message);
  void HandleDataEvent(const proto::WBMessage& message);
  // Where the group of a received ungrouping stands in the service's copy before the event.
  void NoteReceivedGroupParent(const proto::WBDataEvent& event, ServiceMirror* mirror);
  // The local changes of ordered values in the event just pushed.
  void TrackReplayed(const data::CWBData_Event& event, std::vector<OwnEditReplay::Edit> edits);
  void Replay(const proto::WBMessage& message, bool refused);
  // Own adds and deletes tracked while pending; a received add or delete of the same object
  // settles whether it is there for the others.
  void TrackTouched(DocState& state, const proto::WBMessage& message, const std::string& key);
  void UntrackTouched(DocState& state, const proto::WBMessage& message, const std::string& key);
  void NoteReceivedChange(const proto::WBMessage& message, bool applied);
  // Brings back own deleted pages whose deletion the others refuse (it would leave them none).
  struct Deleting {
    uint64_t id = 0;
    std::vector<proto::WBDataEvent> held;
  };
  void KeepLastPage(const std::string& doc_id, std::vector<Deleting>& pages);
  void RollBack(const proto::WBMessage& message);
  void HandleWBMsgDocArchive(const proto::WBMessage& message);
  void HandleWBMsgPageArchive(const proto::WBMessage& message);
  // The service's copy of the document, as far as this client has heard; null before its
  // archive came.
  ServiceMirror* MirrorOf(const std::string& doc_id);
  // With nothing of its own in flight on the document, the client takes the service's order.
  void Settle(const std::string& doc_id);

  IWBSyncOwner* owner_ = nullptr;
  IWBSync_SessionWrapper* wrapper_ = nullptr;
  std::list<std::unique_ptr<proto::WBMessage>> buffer_;
  bool send_local_events_ = true;
  std::unordered_map<std::string, DocState> docs_;
  std::deque<std::string> doc_order_;
  std::unordered_map<std::string, OwnEditReplay> replays_;
  std::unordered_map<std::string, std::unique_ptr<ServiceMirror>> mirrors_;
  // While a refused change is rolled back: the elements the rollback writes.
  std::vector<uint64_t>* rolled_back_ = nullptr;
};

std::unique_ptr<CWBSyncClient> CreateWBSyncClient(IWBSync_SessionWrapper* wrapper);
void ReleaseWBSyncClient(std::unique_ptr<CWBSyncClient> client);

}  // namespace wbsdk::sync
