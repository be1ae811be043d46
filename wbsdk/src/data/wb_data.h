// The registry of open whiteboard documents of one SDK client, its document observers, and the
// factory that makes documents, pages and objects with their kind and a fresh element id.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_obj.h"

class WBDataElement;
namespace wbsdk::proto {
class WBDataEvent;
class WBMessage;
}  // namespace wbsdk::proto

namespace wbsdk::data {

class CWBDoc;
class IWBObjTree;

class IWBDocObserver {
 public:
  virtual ~IWBDocObserver() = default;
  virtual void OnDocumentEvent(const std::shared_ptr<CWBData_Event>& event) = 0;
  virtual void OnDocSizeLimit(uint64_t value) = 0;
};

// What the registry needs of its SDK client: the switch that lets local document events become
// outgoing messages (answered by the client's sync client; 6 without one).
class IWBSDKClientLink {
 public:
  virtual ~IWBSDKClientLink() = default;
  virtual uint32_t SetSendLocalEvents(bool send, bool& previous) = 0;
};

// Objects as the service's order has them before a received event, where the client's own
// changes that the service has not answered yet make the local document differ: an object the
// client deleted is still there for everybody else, one it added (or brought back) is not yet.
// Received groups and ungroups are checked against this, so that every client decides alike.
class IWBUnansweredChanges {
 public:
  virtual ~IWBUnansweredChanges() = default;
  // True when an own unanswered change concerns the object; present then says whether it is
  // there for the others.
  virtual bool PresentBefore(uint64_t id, bool& present) const = 0;
  // True when a received ungrouping let the member out of the group, which this client had
  // ungrouped or deleted itself already.
  virtual bool LetOutBefore(uint64_t group_id, uint64_t member_id) const = 0;
  // True when the client knows the parent the element has for the others before the received
  // event (from its copy of the service's document); parent_id is that parent then. An own
  // grouping the service has not answered may have taken the element into an existing group
  // here, which the others' checks do not see.
  virtual bool ParentBefore(uint64_t id, uint64_t& parent_id) const = 0;
};

// The document meta record, as far as document creation reads it.
struct DocMeta_s {
  std::string doc_id;
  std::string attr10;
  uint32_t attr12 = 0;
  uint32_t attr14 = 0;
  std::string attr2;
  bool attr13 = false;
  bool attr57 = false;
  bool attr58 = false;
  uint64_t active_page_id = 0;
  uint32_t user_index = 0;
  uint64_t attr4 = 0;
  uint64_t attr5 = 0;
  std::list<uint64_t> page_ids;
  // Pages removed from the document and not among its pages again (GetDocMeta fills it).
  std::set<uint64_t> removed_page_ids;
};

// The meta record of a page.
struct PageMeta_s {
  uint64_t page_id = 0;
  std::string attr16;
  std::string version;
};

// One serialised object record to load into a page of a document.
struct ObjLoadInfo_s {
  std::string doc_id;
  uint64_t page_id = 0;
  const void* data = nullptr;
  uint64_t size = 0;
};

// One page to load, with its objects.
struct PageLoadInfo_s {
  std::string doc_id;
  uint64_t page_id = 0;
  std::string text;  // carried for the application; not read here
  std::string attr2;
  uint64_t attr5 = 0;
  std::vector<ObjLoadInfo_s> objs;
};

class IWBData {
 public:
  virtual ~IWBData() = default;
  virtual uint32_t CreateWBPage(std::shared_ptr<IWBPage>& page) = 0;
  virtual uint32_t CreateWBObj(uint32_t type, std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t CopyWBObj(const std::shared_ptr<IWBObj>& source, std::shared_ptr<IWBObj>& copy) = 0;
  virtual uint32_t CopyWBObjTree(std::shared_ptr<IWBObjTree>& tree,
                                 const std::shared_ptr<IWBObj>& source) = 0;
  virtual uint32_t GetElement(uint64_t id, std::shared_ptr<IWBElement>& element) = 0;
  virtual uint32_t GetFirstDoc(std::shared_ptr<IWBDoc>& doc) = 0;
  virtual uint32_t CloseDoc(const std::string& doc_id) = 0;
  virtual uint32_t CloseAllDocs() = 0;
  virtual uint32_t GetDoc(const std::string& doc_id, std::shared_ptr<IWBDoc>& doc) = 0;
  virtual uint32_t GetPage(uint64_t id, std::shared_ptr<IWBPage>& page) = 0;
  virtual uint32_t GetObj(uint64_t id, std::shared_ptr<IWBObj>& obj) = 0;
  virtual uint32_t GetFirstDocID(std::string& doc_id) = 0;
};

class IWBDataInternal : public IWBData {
 public:
  virtual void SetSDKClient(IWBSDKClientLink* client) = 0;
  virtual void SetSDKServer(void* server) = 0;
  virtual void AddDocObserver(IWBDocObserver* observer) = 0;
  virtual void RemoveDocObserver(IWBDocObserver* observer) = 0;
  virtual void NotifyDocObservers(const std::shared_ptr<CWBData_Event>& event) = 0;
  virtual uint32_t SetSendLocalEvents(bool send, bool& previous) = 0;
  virtual void SetDocSizeNotify(bool notify) = 0;
  virtual std::shared_ptr<IWBDoc> CreateWBDoc(const DocMeta_s& meta) = 0;
  virtual uint32_t OnDocMetaChange(const std::string& doc_id) = 0;
  // Received changes and page packages (the sync client's calls). LoadDataEvent answers 0
  // applied, queued or nothing to do; 1, 3 or 7 refused (see CWBData).
  virtual uint32_t LoadDataEvent(const proto::WBDataEvent& event) = 0;
  virtual void SetDocReceivingRemoteEvent(bool receiving) = 0;
  virtual uint32_t LoadPagePackage(const void* bytes, uint64_t size, bool flag) = 0;
};

class CWBData : public IWBDataInternal {
 public:
  CWBData();
  ~CWBData() override;

  uint32_t CreateWBPage(std::shared_ptr<IWBPage>& page) override;
  // The factory's object with a further fresh id: 6 when none was made.
  uint32_t CreateWBObj(uint32_t type, std::shared_ptr<IWBObj>& obj) override;
  // A copy with the source's attributes, a fresh id, parent 0 and no page. 2 no source; 6
  // nothing made; the source's failure to report its type.
  uint32_t CopyWBObj(const std::shared_ptr<IWBObj>& source, std::shared_ptr<IWBObj>& copy) override;
  // Copies the object with everything below it, the copies linked to each other. 2 for a
  // source or child that is no object of the page; a child list from a peer that leads back
  // into the tree is refused with 2 (logged) instead of copied without end.
  uint32_t CopyWBObjTree(std::shared_ptr<IWBObjTree>& tree,
                         const std::shared_ptr<IWBObj>& source) override;
  // The serialised data event adding the elements of the ids (the first with the world
  // transform, when given): 1 when an id has no element, else PrepareDataEventMessage's result.
  uint32_t CreateWBDataAddObj(const std::string& doc_id, uint64_t page_id,
                              const std::vector<uint64_t>& ids, const WBMatrix* transform,
                              std::string& bytes);
  // 6 without elements, 1 when no message is made, 2 for a null element; else 0.
  uint32_t PrepareDataEventMessage(const std::string& doc_id, uint64_t page_id,
                                   const std::vector<std::shared_ptr<IWBElement>>& elements,
                                   const WBMatrix* transform, std::string& bytes);
  uint32_t GetElement(uint64_t id, std::shared_ptr<IWBElement>& element) override;
  uint32_t GetFirstDoc(std::shared_ptr<IWBDoc>& doc) override;
  uint32_t CloseDoc(const std::string& doc_id) override;
  uint32_t CloseAllDocs() override;
  uint32_t GetDoc(const std::string& doc_id, std::shared_ptr<IWBDoc>& doc) override;
  uint32_t GetPage(uint64_t id, std::shared_ptr<IWBPage>& page) override;
  uint32_t GetObj(uint64_t id, std::shared_ptr<IWBObj>& obj) override;
  uint32_t UnsupportedOp1() { return 5; }
  uint32_t UnsupportedOp2() { return 5; }
  uint32_t UnsupportedOp3() { return 5; }
  uint32_t GetFirstDocID(std::string& doc_id) override;

  // Links the SDK client and enters client mode, which is never left.
  void SetSDKClient(IWBSDKClientLink* client) override;
  void SetSDKServer(void* server) override;
  // Observers are told in the order they were registered, each once.
  void AddDocObserver(IWBDocObserver* observer) override;
  void RemoveDocObserver(IWBDocObserver* observer) override;
  void NotifyDocObservers(const std::shared_ptr<CWBData_Event>& event) override;
  void NotifyDocSizeLimit(uint64_t value);
  uint32_t SetSendLocalEvents(bool send, bool& previous) override;
  void SetDocSizeNotify(bool notify) override { notify_observers_ = notify; }
  bool DocSizeNotify() const { return notify_observers_; }
  std::shared_ptr<IWBDoc> CreateWBDoc(const DocMeta_s& meta) override;
  // No server-side link exists in a client: 6.
  uint32_t OnDocMetaChange(const std::string& doc_id) override;
  uint32_t LoadDataEvent(const proto::WBDataEvent& event) override;
  void SetDocReceivingRemoteEvent(bool receiving) override;
  uint32_t LoadPagePackage(const void* bytes, uint64_t size, bool flag) override;
  // The same, parsing into the message given: the caller hands what was parsed on (the
  // service's copy of the document takes the package too) instead of parsing it again.
  uint32_t LoadPagePackage(const void* bytes, uint64_t size, bool flag, proto::WBMessage& message);
  // Page and object loading with the sending of local events off. LoadPage: 0; 1 no page
  // made; 6 no document. LoadObject: 0, or 6 without the page.
  uint32_t LoadPage(const PageLoadInfo_s& info);
  uint32_t LoadObject(const ObjLoadInfo_s& info);
  uint32_t LoadUnsupported() { return 7; }
  // 0, or 3 for a document that is not open.
  uint32_t GetDocMeta(const std::string& doc_id, DocMeta_s& meta);
  // 0, or 6 when the id names no page.
  uint32_t GetPageMeta(uint64_t page_id, PageMeta_s& meta);
  // The first open document's page ids; 3 without one.
  uint32_t GetDocPageIDs(std::list<uint64_t>& ids);
  // Whole-element records of the ids that name an element, in ascending id order; true.
  bool GetElementArchive(const std::set<uint64_t>& ids,
                         std::vector<std::unique_ptr<::WBDataElement>>& records);

  std::shared_ptr<IWBElement> FindElement(uint64_t id);
  static bool IsSDKClientMode();

  // Received events for pages whose content has not arrived. A page keeps at most
  // kMaxQueuedEventsPerPage events and at most kMaxQueuedPages pages wait at once: beyond that
  // further events are dropped (logged), so a peer cannot grow the queues without end.
  static constexpr size_t kMaxQueuedEventsPerPage = 4096;
  static constexpr size_t kMaxQueuedPages = 256;
  // And all queued events together hold at most this many bytes of records.
  static constexpr size_t kMaxQueuedBytes = 64u << 20;
  // Copies the event to the end of the page's queue (nothing without an SDK client).
  void QueuePageEvent(uint64_t page_id, const proto::WBDataEvent& event);
  // Applies the page's queued events in arrival order and drops the queue.
  void LoadPageMsgQueue(uint64_t page_id);
  size_t QueuedEventCount(uint64_t page_id) const;
  size_t QueuedPageCount() const { return pending_page_events_.size(); }
  size_t QueuedBytes() const { return queued_bytes_; }
  // The own unanswered changes that received events are checked against (none: the local
  // document as it is); not owned, set for the length of one received event.
  void SetUnansweredChanges(const IWBUnansweredChanges* changes) { unanswered_ = changes; }
  // Whether deleting the page leaves the others' document a page (the last page of a document
  // is not deleted: of two pages deleted at once by two clients, the later is refused).
  bool PageDeletionApplies(const std::shared_ptr<CWBDoc>& doc, uint64_t page_id);
  // Takes back the local effect of an own group or ungroup event that the service's order
  // turned down (LoadDataEvent refused its echo): members the grouping took go back to the
  // group's parent, members the ungrouping let out go back into the group that is gone.
  void RollBackGroupEvent(const proto::WBDataEvent& event);
  // The document and one of its pages; false (logged) when either is missing.
  bool GetDocPage(const std::string& doc_id, uint64_t page_id, std::shared_ptr<CWBDoc>& doc,
                  std::shared_ptr<CWBPage>& page);

 private:
  uint32_t LoadAddPage(const proto::WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc);
  uint32_t LoadAddObj(const proto::WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                      const std::shared_ptr<CWBPage>& page);
  uint32_t LoadDelete(const proto::WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                      const std::shared_ptr<CWBPage>& page);
  uint32_t LoadUpdate(const proto::WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                      const std::shared_ptr<CWBPage>& page, bool append);
  uint32_t LoadRemove(const proto::WBDataEvent& event, const std::shared_ptr<CWBPage>& page);
  uint32_t LoadGroup(const proto::WBDataEvent& event, const std::shared_ptr<CWBPage>& page);
  uint32_t LoadUngroup(const proto::WBDataEvent& event, const std::shared_ptr<CWBPage>& page);
  // Whether the object is there for everybody before the event being applied.
  bool PresentBefore(uint64_t id);
  uint32_t LoadGroupRecord(CWBPage& page, const std::shared_ptr<CWBElement>& group,
                           const ::WBDataElement& record);
  // Drops from the group's children list the ids that do not name it as their parent.
  static void KeepOwnChildren(CWBPage& page, CWBElement& group);
  using PendingQueues = std::map<uint64_t, std::list<std::shared_ptr<proto::WBDataEvent>>>;
  PendingQueues::iterator DropQueue(PendingQueues::iterator it);
  void DropQueuesOfDoc(const std::string& doc_id);

  uint32_t CopyTree(std::shared_ptr<IWBObjTree>& tree, const std::shared_ptr<IWBObj>& source,
                    std::vector<const IWBObj*>& path);

  std::vector<IWBDocObserver*> doc_observers_;
  std::unordered_map<std::string, std::shared_ptr<IWBDoc>> docs_;
  IWBSDKClientLink* sdk_client_ = nullptr;
  void* sdk_server_ = nullptr;
  bool notify_observers_ = true;
  PendingQueues pending_page_events_;
  size_t queued_bytes_ = 0;
  const IWBUnansweredChanges* unanswered_ = nullptr;
};

std::unique_ptr<CWBData> CreateWBData();
void DestroyWBData(std::unique_ptr<CWBData> data);

struct WBDataFactory {
  // The kind of the type (a generic object for types without a class of their own), with its
  // type, element type 2, a fresh id and parent 0; empty for type 0.
  static std::shared_ptr<IWBObj> CreateWBObj(uint32_t type);
  // The same object with the same attributes, stored straight (no undo record, no data event):
  // for an object built from a record, which nothing observes before it is placed, where the
  // setters' events would reach no one. The store is made with room for the record's
  // attributes beside these four, when the caller knows how many it brings.
  static std::shared_ptr<CWBObj> CreateFreshWBObj(uint32_t type, size_t record_attributes = 0);
};

// Switches the sending of local events off for a scope and back to its previous value on every
// way out (only when switching off succeeded).
class WBSendLocalEventsOff {
 public:
  explicit WBSendLocalEventsOff(IWBDataInternal* data);
  ~WBSendLocalEventsOff();
  WBSendLocalEventsOff(const WBSendLocalEventsOff&) = delete;
  WBSendLocalEventsOff& operator=(const WBSendLocalEventsOff&) = delete;
  uint32_t result() const { return result_; }

 private:
  IWBDataInternal* data_;
  bool previous_ = true;
  uint32_t result_ = 6;
};

}  // namespace wbsdk::data
