// The registry of open documents, its observers, lookups and copies, and the object factory.
#include "wbsdk/src/data/wb_data.h"

#include <algorithm>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_obj_tree.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Keeps the open documents in docs_ by document id and finds elements by asking one document after
// another. The factory makes objects by type number; the copy functions build on it, giving each
// copy its own id and no parent until CopyTree links it. CreateWBDoc fills a new or already open
// document while a scoped guard holds local events off, and registers a new one only afterwards.
// Observers are told from a snapshot of their list.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

}  // namespace

namespace {

// The class of the kind, holding no attribute yet; empty for type 0.
std::shared_ptr<CWBObj> MakeObjOfKind(uint32_t type) {
  // A number without a case of its own still yields a generic object, so only type 0 gives none.
  switch (type) {
    case 0: return nullptr;
    case 1: return std::make_shared<CWBObjShape>();
    case 2: return std::make_shared<CWBObjLine>();
    case 3: return std::make_shared<CWBObjText>();
    case 4: return std::make_shared<CWBObjRichText>();
    case 5:
      util::SdkLog(kLogInfo, "[WBDataFactory::CreateWBObj] Creating a group object");
      return std::make_shared<CWBObjGroup>();
    case 8: return std::make_shared<CWBObjImage>();
    case 9:
      util::SdkLog(kLogInfo, "[WBDataFactory::CreateWBObj] Creating a comment object");
      return std::make_shared<CWBObjComment>();
    case 6: return std::make_shared<CWBObjScribble>();
    case 7: return std::make_shared<CWBObjStickyNote>();
    default: return std::make_shared<CWBObjGeneric>();
  }
}

}  // namespace

std::shared_ptr<IWBObj> WBDataFactory::CreateWBObj(uint32_t type) {
  std::shared_ptr<CWBObj> obj = MakeObjOfKind(type);
  if (!obj) return nullptr;
  obj->SetObjType(type);
  obj->SetElementType(static_cast<uint32_t>(WBElementType::kObj));
  obj->SetElementID(GenerateElementID());
  obj->SetParentID(0);
  return obj;
}

std::shared_ptr<CWBObj> WBDataFactory::CreateFreshWBObj(uint32_t type, size_t record_attributes) {
  std::shared_ptr<CWBObj> obj = MakeObjOfKind(type);
  if (!obj) return nullptr;
  // Room for the four attributes stored below plus the record's own: a record of 10 asks for 14.
  constexpr size_t kOwnAttributes = 4;
  obj->ReserveAttributes(kOwnAttributes + record_attributes);
  obj->StoreFreshAttr<uint32_t>(WBAttr::kObjType, type);
  obj->StoreFreshAttr<uint32_t>(WBAttr::kElementType, static_cast<uint32_t>(WBElementType::kObj));
  obj->StoreFreshAttr<uint64_t>(WBAttr::kElementID, GenerateElementID());
  obj->StoreFreshAttr<uint64_t>(WBAttr::kParentID, 0);
  return obj;
}

std::unique_ptr<CWBData> CreateWBData() { return std::make_unique<CWBData>(); }
void DestroyWBData(std::unique_ptr<CWBData> data) { data.reset(); }

// Remembers the earlier setting instead of assuming true, so guards can nest: an inner one puts
// back false, the outer one the first value.
WBSendLocalEventsOff::WBSendLocalEventsOff(IWBDataInternal* data) : data_(data) {
  if (data_ != nullptr) result_ = data_->SetSendLocalEvents(false, previous_);
}

WBSendLocalEventsOff::~WBSendLocalEventsOff() {
  bool ignored = false;
  // When the switch failed, as it does without a client, previous_ holds no setting worth
  // restoring.
  if (data_ != nullptr && result_ == 0) data_->SetSendLocalEvents(previous_, ignored);
}

CWBData::CWBData() { docs_.max_load_factor(1.0f); }

CWBData::~CWBData() { CloseAllDocs(); }

bool CWBData::IsSDKClientMode() { return wbsdk::IsSDKClientMode(); }

uint32_t CWBData::CreateWBPage(std::shared_ptr<IWBPage>& page) {
  page = CWBPage::CreatePage();
  return page ? 0 : 6;
}

uint32_t CWBData::CreateWBObj(uint32_t type, std::shared_ptr<IWBObj>& obj) {
  obj = WBDataFactory::CreateWBObj(type);
  auto made = std::dynamic_pointer_cast<CWBObj>(obj);
  if (!made) return 6;
  // Replaces the id the factory gave, so each call draws two ids and the object keeps the second.
  made->SetElementID(GenerateElementID());
  return 0;
}

uint32_t CWBData::CopyWBObj(const std::shared_ptr<IWBObj>& source, std::shared_ptr<IWBObj>& out) {
  if (!source) return 2;
  uint32_t type = 0;
  if (uint32_t result = source->GetObjType(type); result != 0) return result;
  // Type 0 gives no object here: out is left empty and the call ends with 6 below.
  out = WBDataFactory::CreateWBObj(type);
  auto copy = std::dynamic_pointer_cast<CWBObj>(out);
  auto from = std::dynamic_pointer_cast<CWBElement>(source);
  if (!copy || !from) return 6;
  copy->CopyAttributesFrom(from);
  copy->SetPageElement({});
  // Id and parent are set after the attribute copy, so they are the copy's own whatever the
  // source's attributes brought along.
  copy->UpdateUint64Attr(WBAttr::kElementID, GenerateElementID(), false);
  copy->SetParentID(0);
  std::vector<uint32_t> keys;
  // Collected once id and parent are set, so the notice below covers the final set of keys.
  for (const auto& [key, value] : copy->Attributes()) keys.push_back(static_cast<uint32_t>(key));
  copy->OnAttributesChanged(keys);
  // The getter's result is not looked at; if it leaves the flag alone, the copy gets true.
  bool flag = true;
  source->GetLocalFlagA(flag);
  copy->SetLocalFlagA(flag);
  return 0;
}

uint32_t CWBData::CopyWBObjTree(std::shared_ptr<IWBObjTree>& tree,
                                const std::shared_ptr<IWBObj>& source) {
  // Holds the chain of objects being copied, from the root down; CopyTree pushes and pops on it.
  std::vector<const IWBObj*> path;
  return CopyTree(tree, source, path);
}

// Depth first, children before their parent. The tree of children lists comes from peers: a
// child that is the source itself or one of its ancestors on this walk would copy without end.
uint32_t CWBData::CopyTree(std::shared_ptr<IWBObjTree>& tree, const std::shared_ptr<IWBObj>& source,
                           std::vector<const IWBObj*>& path) {
  auto obj = std::dynamic_pointer_cast<CWBObj>(source);
  if (!obj) return 2;
  // Only ancestors count as a loop: an object listed under two siblings is copied twice, once for
  // each.
  if (std::find(path.begin(), path.end(), source.get()) != path.end() ||
      path.size() >= WBObjWalk::kMaxDepth) {
    util::SdkLog(kLogError, "[CWBData::CopyWBObjTree] obj %llu lies inside itself: not copied",
                 static_cast<unsigned long long>(obj->GetID()));
    return 2;
  }
  path.push_back(source.get());
  std::list<uint64_t> child_ids;
  obj->GetChildren(child_ids);
  std::vector<std::shared_ptr<IWBObjTree>> subtrees;
  for (uint64_t id : child_ids) {
    std::shared_ptr<IWBObj> child;
    // One child that cannot be found, or is no CWBObj, fails the whole copy; tree is assigned only
    // at the very end, so the caller's value stays.
    if (GetObj(id, child) != 0 || !std::dynamic_pointer_cast<CWBObj>(child)) return 2;
    std::shared_ptr<IWBObjTree> subtree;
    if (uint32_t result = CopyTree(subtree, child, path); result != 0) return result;
    if (subtree) subtrees.push_back(subtree);
  }
  // Taken off again so that the object does not pass for an ancestor of its siblings.
  path.pop_back();

  std::shared_ptr<IWBObj> copy_face;
  if (uint32_t result = CopyWBObj(source, copy_face); result != 0) return result;
  auto copy = std::dynamic_pointer_cast<CWBObj>(copy_face);
  if (!copy) return 0;
  std::list<uint64_t> new_children;
  // The carrier is flat: the root with everything below it, level by level.
  std::list<std::shared_ptr<IWBObj>> below;
  for (const auto& subtree : subtrees) {
    std::shared_ptr<IWBObj> root;
    subtree->GetRoot(root);
    auto child = std::dynamic_pointer_cast<CWBObj>(root);
    if (!child) return 2;
    // The child was copied with parent 0 and a new id, so both ends of the link are made anew: its
    // parent here, the parent's list through SetChildren below.
    child->SetParentID(copy->GetID());
    new_children.push_back(child->GetID());
    below.push_back(root);
  }
  // Each subtree's own list is level by level; merged by level across the subtrees.
  std::vector<std::list<std::shared_ptr<IWBObj>>> levels;
  // With children A and B, A holding A1, A1 holding A2, and B holding B1, levels becomes {A1, B1},
  // {A2}, and the final list reads A, B, A1, B1, A2.
  for (const auto& subtree : subtrees) {
    std::list<std::shared_ptr<IWBObj>> objs;
    subtree->GetObjs(objs);
    size_t level = 0;
    std::shared_ptr<IWBObj> root;
    subtree->GetRoot(root);
    // Depth of each object below the subtree's root, from its parent links.
    std::unordered_map<uint64_t, size_t> depth;
    // Depth counts from the subtree's root, so levels[0] holds the grandchildren of the object
    // copied in this call.
    depth[dynamic_cast<CWBElement&>(*root).GetID()] = 0;
    for (const auto& o : objs) {
      auto* element = dynamic_cast<CWBElement*>(o.get());
      uint64_t parent = 0;
      element->GetParentID(parent);
      // A parent comes before its children in a list ordered by level, so its depth is known by
      // now. A parent not in the map counts as the root, giving level 1, and level - 1 below never
      // wraps.
      level = depth.count(parent) ? depth[parent] + 1 : 1;
      depth[element->GetID()] = level;
      if (levels.size() < level) levels.resize(level);
      levels[level - 1].push_back(o);
    }
  }
  for (auto& level : levels) below.splice(below.end(), level);
  // Set after the attribute copy, so the list names the new children and not those of the source.
  copy->SetChildren(new_children);
  auto made = std::make_shared<CWBObjTree>();
  made->SetRoot(copy);
  made->SetObjs(below);
  tree = made;
  return 0;
}

std::shared_ptr<IWBElement> CWBData::FindElement(uint64_t id) {
  for (const auto& [doc_id, face] : docs_) {
    auto doc = std::dynamic_pointer_cast<CWBDoc>(face);
    if (!doc) continue;
    // The first document that knows the id wins; the order of the walk is that of the map, not the
    // order of opening.
    if (auto found = doc->FindElementInDoc(id)) return found;
  }
  return nullptr;
}

uint32_t CWBData::GetElement(uint64_t id, std::shared_ptr<IWBElement>& element) {
  auto found = FindElement(id);
  // The caller's pointer is left untouched when nothing is found.
  if (!found) return 3;
  element = found;
  return 0;
}

uint32_t CWBData::GetFirstDoc(std::shared_ptr<IWBDoc>& doc) {
  // Returns 0 even with no document open and then leaves doc as it was, so a caller has to look at
  // the pointer, not the result.
  if (!docs_.empty()) doc = docs_.begin()->second;
  return 0;
}

uint32_t CWBData::GetFirstDocID(std::string& doc_id) {
  if (docs_.empty() || !docs_.begin()->second) return 6;
  auto doc = std::dynamic_pointer_cast<CWBDoc>(docs_.begin()->second);
  return doc ? doc->GetDocID(doc_id) : 6;
}

uint32_t CWBData::CloseDoc(const std::string& doc_id) {
  auto it = docs_.find(doc_id);
  if (it == docs_.end() || !it->second) return 3;
  // Decides only whether a line is logged; the document is closed either way.
  if (it->second->QueryElement()) {
    util::SdkLog(kLogInfo, "[CWBData::CloseDoc] closing doc_id: {E}%s{/E}", doc_id.c_str());
  }
  // Drops the registry's reference; a document still held elsewhere lives on but can no longer be
  // looked up here.
  docs_.erase(it);
  DropQueuesOfDoc(doc_id);
  return 0;
}

uint32_t CWBData::CloseAllDocs() {
  util::SdkLog(kLogInfo, "[CWBData::CloseAllDocs] start");
  for (const auto& [id, face] : docs_) {
    if (!face || !face->QueryElement()) continue;
    std::string text = "UNDEFINED";
    if (auto doc = std::dynamic_pointer_cast<CWBDoc>(face)) doc->GetDocID(text);
    util::SdkLog(kLogInfo, "[CWBData::CloseAllDocs] closing doc_id: {E}%s{/E}", text.c_str());
  }
  docs_.clear();
  pending_page_events_.clear();
  // Reset together with the queues, so the byte count matches the emptied map. The destructor
  // comes through here too.
  queued_bytes_ = 0;
  return 0;
}

uint32_t CWBData::GetDoc(const std::string& doc_id, std::shared_ptr<IWBDoc>& doc) {
  auto it = docs_.find(doc_id);
  if (it == docs_.end()) return 3;
  doc = it->second;
  return 0;
}

uint32_t CWBData::GetPage(uint64_t id, std::shared_ptr<IWBPage>& page) {
  for (const auto& [doc_id, face] : docs_) {
    auto doc = std::dynamic_pointer_cast<CWBDoc>(face);
    if (doc && doc->GetPageByID(id, page) == 0) return 0;
  }
  return 3;
}

uint32_t CWBData::GetObj(uint64_t id, std::shared_ptr<IWBObj>& obj) {
  std::shared_ptr<IWBElement> element;
  if (uint32_t result = GetElement(id, element); result != 0) return result;
  if (!element) return 3;
  // An element that offers no object face is reported as not found, and obj is then null.
  obj = element->QueryObj();
  return obj ? 0 : 3;
}

void CWBData::SetSDKClient(IWBSDKClientLink* client) {
  // Kept as a plain pointer and not owned, so the client must outlive its use here. Until one is
  // set, SetSendLocalEvents returns 6.
  sdk_client_ = client;
  sdk_server_ = nullptr;
  CurrentContext().EnterClientMode();
}

void CWBData::SetSDKServer(void* /*server*/) {
  util::SdkLog(kLogError, "[CWBData::SetSDKServer] should not be called.");
}

void CWBData::AddDocObserver(IWBDocObserver* observer) {
  if (observer == nullptr) return;
  // A second registration is ignored, so an observer is told once per event and one removal is
  // enough.
  if (std::find(doc_observers_.begin(), doc_observers_.end(), observer) != doc_observers_.end()) return;
  doc_observers_.push_back(observer);
}

void CWBData::RemoveDocObserver(IWBDocObserver* observer) {
  doc_observers_.erase(std::remove(doc_observers_.begin(), doc_observers_.end(), observer),
                       doc_observers_.end());
}

void CWBData::NotifyDocObservers(const std::shared_ptr<CWBData_Event>& event) {
  // While notification is off an event is dropped, not kept for later.
  if (!event || !notify_observers_) return;
  // Copied first: an observer may register or remove observers while it is told.
  const std::vector<IWBDocObserver*> observers = doc_observers_;
  // An observer removed during the round is still told in it, so it must stay alive until the
  // round ends.
  for (IWBDocObserver* observer : observers) {
    if (event->type_ == WBDataEventType::kGroupObjects) {
      util::SdkLog(kLogInfo,
                   "[CWBData::NotifyDocObservers] call OnDocumentEvent on a kGroupObjects event. "
                   "element_id_ = %lld",
                   static_cast<long long>(event->element_id_));
    }
    observer->OnDocumentEvent(event);
  }
}

void CWBData::NotifyDocSizeLimit(uint64_t value) {
  if (!notify_observers_) return;
  const std::vector<IWBDocObserver*> observers = doc_observers_;
  for (IWBDocObserver* observer : observers) {
    util::SdkLog(kLogInfo, "[CWBData::NotifyDocObservers] call OnDocumentEvent on DocSizeLimit");
    observer->OnDocSizeLimit(value);
  }
}

uint32_t CWBData::SetSendLocalEvents(bool send, bool& previous) {
  // Leaves previous untouched; WBSendLocalEventsOff relies on the nonzero result to skip its
  // restore.
  if (sdk_client_ == nullptr) return 6;
  return sdk_client_->SetSendLocalEvents(send, previous);
}

uint32_t CWBData::OnDocMetaChange(const std::string& /*doc_id*/) { return 6; }

std::shared_ptr<IWBDoc> CWBData::CreateWBDoc(const DocMeta_s& meta) {
  // A document already open under this id is refilled in place, so those who hold it see the new
  // values.
  auto it = docs_.find(meta.doc_id);
  // The document's own id is made under user 1, as every client makes it; ids made afterwards
  // carry the meta's user index, or, when the meta names none, the index the user joined with.
  const uint32_t joined = GetMyUserIndex();
  // The index must be 1 when GenerateElementID runs below, and joined must be read before this
  // line overwrites it.
  SetMyUserIndex(1);
  std::shared_ptr<CWBDoc> doc =
      it != docs_.end() ? std::dynamic_pointer_cast<CWBDoc>(it->second) : nullptr;
  const bool fresh = !doc;
  if (fresh) doc = std::make_shared<CWBDoc>(this);
  {
    // Covers the setters in this block only; the earlier setting is back before the document is
    // registered.
    WBSendLocalEventsOff quiet(this);
    uint32_t flags = 0;
    // Clears the bit of value 4 and keeps the others: flags 7 become 3.
    if (doc->CheckFlags(flags) == 0) doc->UpdateUint32Attr(WBAttr::kFlags, flags & ~4u, true);
    doc->SetElementType(static_cast<uint32_t>(WBElementType::kDoc));
    doc->SetElementID(GenerateElementID());
    // An empty value is skipped, so a document being refilled keeps its earlier one; the fields
    // below are passed on even when empty or zero.
    if (!meta.attr10.empty()) doc->SetAttr10(meta.attr10);
    doc->SetDocID(meta.doc_id);
    doc->SetAttr12(meta.attr12);
    doc->SetAttr14(meta.attr14);
    doc->SetAttr2(meta.attr2);
    doc->SetAttr13(meta.attr13);
    doc->SetAttr57(meta.attr57);
    doc->SetAttr58(meta.attr58);
    doc->SetActivePage(meta.active_page_id);
    // Comes after the document's own id is made. With joined 7, a meta index of 0 gives 7 and one
    // of 12 gives 12.
    doc->SetElementIDPrefix(meta.user_index != 0 ? meta.user_index : joined);
    doc->SetAttr4(meta.attr4);
    doc->SetAttr5(meta.attr5);
    doc->SetChildren(meta.page_ids, false);
  }
  // Registered only once filled, so a lookup made meanwhile does not find a half-made document. An
  // entry that was no CWBDoc is replaced.
  if (fresh) docs_[meta.doc_id] = doc;
  return doc;
}

uint32_t CWBPage::CreateAndAddObj(uint32_t type, std::shared_ptr<IWBObj>& obj) {
  // Marked before the object is made, so the page counts as dirty even when AddObj reports an
  // error. For type 0, AddObj receives an empty pointer.
  SetDirty(true);
  obj = WBDataFactory::CreateWBObj(type);
  return AddObj(obj);
}

}  // namespace wbsdk::data
