// The page's object registry, event forwarding, adding and removing objects, listings and its
// element operations.
#include "wbsdk/src/data/wb_page.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/data/wb_obj_tree.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Holds one page's objects by id and keeps a raw-pointer lookup, the spatial index and the
// children lists in step with that registry. Adding runs through RegisterObj, then the parent's
// children list, the event and the index; RemoveObj undoes the links, drops the entry and
// announces it with the children list as it was before. Events of the objects pass through
// OnEvent, which marks the object in the index and hands them to the document, and a
// WBForwardingGuard mutes the forwarding while several steps make up one change. Listings follow
// the children lists and check them against the parent ids.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

using ObjList = std::list<std::shared_ptr<IWBObj>>;

unsigned long long Ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// The children list read in place (no copy per object walked); empty without one.
const std::list<uint64_t>* ChildrenOf(const CWBElement& element) {
  auto it = element.Attributes().find(WBAttr::kElementChildren);
  if (it == element.Attributes().end() || !it->second) return nullptr;
  // The result points into the element's own attribute, so it must not be used after that list is
  // replaced or removed.
  const auto* list = AttrDataAs<std::list<uint64_t>>(it->second.get());
  return list != nullptr ? &list->value : nullptr;
}

}  // namespace

CWBPage::CWBPage() {
  // Outside client mode there is no index and the pointer stays null, which is why its uses test
  // it first.
  if (IsSDKClientMode()) spatial_index_ = std::make_unique<CWBQuadtreeSpatialIndexing>(this);
}

CWBPage::~CWBPage() { util::SdkLog(kLogInfo, "[CWBPage::~CWBPage] deleting the page"); }

std::shared_ptr<IWBPage> CWBPage::CreatePage() {
  // The new page has an id but no document yet; until SetParent links one, OnEvent answers 1 and
  // forwards nothing.
  auto page = std::make_shared<CWBPage>();
  page->SetElementType(static_cast<uint32_t>(WBElementType::kPage));
  page->SetElementID(GenerateElementID());
  return page;
}

std::shared_ptr<IWBElement> CWBPage::QueryElement() {
  return IWBEnableSharedFromThis<IWBElement>::SharedFromThis();
}

std::shared_ptr<IWBPage> CWBPage::QueryPage() {
  return IWBEnableSharedFromThis<IWBPage>::SharedFromThis();
}

// The element face of a page is its own CWBElement base: no search of the class graph needed.
std::shared_ptr<CWBElement> CWBPage::Self() {
  return std::static_pointer_cast<CWBElement>(IWBEnableSharedFromThis<IWBElement>::SharedFromThis());
}

uint32_t CWBPage::GetObjByID(uint64_t id, std::shared_ptr<IWBObj>& obj) {
  auto it = objs_.find(id);
  if (it == objs_.end()) {
    obj.reset();
    return 3;
  }
  // An id registered with a null element answers 0 with a null obj, so the result alone does not
  // promise an object.
  obj = it->second ? it->second->QueryObj() : nullptr;
  return 0;
}

uint32_t CWBPage::OnEvent(const std::shared_ptr<CWBData_Event>& event,
                          std::unique_ptr<UserOperation>& operation) {
  if (!event) return 2;
  event->page_id_ = GetID();
  // Any change of an object may move its bounds or widen its tests (its size, points, stroke,
  // transform, text).
  if (event->element_id_ != GetID()) UnvouchInIndex(event->element_id_);
  auto doc = doc_.lock();
  if (!doc) {
    operation.reset();
    return 1;
  }
  // With forwarding off the document gets a null event but still receives the operation. Its own
  // result is not passed on: 0 means the event was handed over.
  doc->OnEvent(forwards_events_ ? event : nullptr, operation);
  return 0;
}

std::shared_ptr<CWBElement> CWBPage::FindObj(uint64_t id) {
  // The page answers for its own id, which lets a top-level object resolve its parent in the same
  // way as a nested one.
  if (id == GetID()) return Self();
  auto it = objs_.find(id);
  return it == objs_.end() ? nullptr : it->second;
}

uint32_t CWBPage::RegisterObj(const std::shared_ptr<CWBElement>& element) {
  SetDirty(true);
  if (!element) return 2;
  const uint64_t id = element->GetID();
  // Ids come from peers: one that names the page itself, or an element already held, never
  // replaces what holds it.
  if (id == GetID()) return 1;
  auto it = objs_.find(id);
  // Registering the same element again under its id is accepted and simply holds it anew; just a
  // different element is refused.
  if (it != objs_.end() && it->second != element) return 1;
  // Nor one another page of the document holds: elements are found by id across the whole
  // document, so the second holder would be out of every lookup's reach.
  if (it == objs_.end()) {
    // A page without a document, or with one that is no CWBDoc, skips this check and looks at its
    // own registry alone.
    if (auto doc = std::dynamic_pointer_cast<CWBDoc>(doc_.lock())) {
      if (auto held = doc->FindElementInDoc(id); held && held != element) {
        util::SdkLog(kLogError,
                     "[CWBPage::RegisterObj] id %lld is held by another element of the document",
                     static_cast<long long>(id));
        return 1;
      }
    }
  }
  Hold(id, element);
  element->SetPageElement(Self());
  return 0;
}

void CWBPage::Hold(uint64_t id, const std::shared_ptr<CWBElement>& element) {
  // The lookup entry keeps the address of the slot in objs_, not a second owner, so that container
  // must keep its entries in place as it grows. The cast to CWBObj is done once here and is null
  // for other elements.
  const std::shared_ptr<CWBElement>& held = objs_[id] = element;
  lookup_[id] = {dynamic_cast<CWBObj*>(element.get()), &held};
  UnvouchInIndex(id);
}

void CWBPage::Drop(uint64_t id) {
  // Both maps are erased together: a lookup entry left behind would point at a slot that is gone.
  // The erase can also release the last owner, so a caller that still needs the element holds its
  // own pointer, as RemoveObj does.
  objs_.erase(id);
  lookup_.erase(id);
  UnvouchInIndex(id);
}

void CWBPage::FileInIndex(IWBObj& obj) {
  if (spatial_index_) spatial_index_->File(&obj);
}

void CWBPage::UpdateObjInIndex(IWBObj& obj) {
  if (!spatial_index_) return;
  SetDirty(true);
  // The old filing is taken out first, since the object may have moved since it was filed.
  spatial_index_->Remove(&obj);
  spatial_index_->File(&obj);
}

// Returns the previous setting so that it can be put back, which lets mutings nest: RemoveObj
// turns forwarding on again within a muted stretch.
bool CWBPage::SwapForwardsEvents(bool forward) {
  const bool previous = forwards_events_;
  forwards_events_ = forward;
  return previous;
}

uint32_t CWBPage::AddObj(const std::shared_ptr<IWBObj>& obj, bool notify) {
  SetDirty(true);
  util::SdkLog(kLogInfo, "[CWBPage::AddObj] add an obj to page");
  auto element = std::dynamic_pointer_cast<CWBElement>(obj);
  if (!element) return 2;
  if (element->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kObj)) {
    util::SdkLog(kLogError, "[CWBPage::AddObj] obj not found");
    return 4;
  }
  const uint64_t id = element->GetID();
  uint64_t parent_id = 0;
  if (element->GetParentID(parent_id) != 0) {
    util::SdkLog(kLogError, "[CWBPage::AddObj] parent id not set for obj %lld",
                 static_cast<long long>(id));
    return 6;
  }
  const uint64_t page_id = GetID();
  // Parent id 0 means the page has yet to be filled in. On a page with id 7, objects with parent 0
  // and parent 7 both go into the page's own children list, and the 0 is rewritten to 7.
  if (parent_id == 0 || parent_id == page_id) {
    if (uint32_t result = RegisterObj(element); result != 0) return result;
    // The linking steps stay unheard; the guard ends with this block, before the event below, so
    // the document hears of one added object with its links complete.
    WBForwardingGuard quiet(*this, false);
    if (parent_id == 0) element->SetParentIDEx(page_id, notify);
    AddChild(id, false);
  } else {
    auto parent = objs_.find(parent_id);
    // The parent must be registered already, so containers are added before their members. Checked
    // ahead of RegisterObj, so a missing parent leaves the registry unchanged.
    if (parent == objs_.end() || !parent->second) {
      util::SdkLog(kLogError,
                   "[CWBPage::AddObj] obj %lld has an parent id %lld that is not found in page %lld",
                   static_cast<long long>(id), static_cast<long long>(parent_id),
                   static_cast<long long>(page_id));
      return 6;
    }
    if (uint32_t result = RegisterObj(element); result != 0) return result;
    WBForwardingGuard quiet(*this, false);
    parent->second->AddChild(id, false);
  }
  std::unique_ptr<UserOperation> operation;
  // An operation is made only for a change that is to be notified in client mode; otherwise a null
  // one travels with the event.
  if (notify && IsSDKClientMode()) {
    operation = std::make_unique<UserOperation>(id, page_id);
    operation->added = true;
  }
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddObj, id, element.get(),
                                               static_cast<uint32_t>(WBAttr::kElementID));
  OnEvent(event, operation);
  // Filed after the event, because OnEvent unvouches the object's id in the index.
  FileInIndex(*obj);
  return 0;
}

uint32_t CWBPage::AddObjTree(const std::shared_ptr<IWBObjTree>& tree, bool notify) {
  SetDirty(true);
  util::SdkLog(kLogInfo, "[CWBPage::AddObjTree] add an obj tree to page");
  if (!tree) return 2;
  std::shared_ptr<IWBObj> root;
  tree->GetRoot(root);
  auto root_obj = std::dynamic_pointer_cast<CWBObj>(root);
  if (!root_obj) return 2;

  // The root first, then the objects below it as the tree carries them (level by level for
  // the trees the copies make). The carrier checks nothing: an object listed twice, or the root
  // listed again, is taken once.
  ObjList below;
  tree->GetObjs(below);
  ObjList order{root};
  std::unordered_set<const IWBObj*> seen{root.get()};
  for (const auto& obj : below) {
    // A null entry stays in the order and ends the loop below with 2 when its turn comes; the
    // objects before it remain added.
    if (!obj || seen.insert(obj.get()).second) order.push_back(obj);
  }

  {
    WBForwardingGuard quiet(*this, false);
    // The root alone is relinked, to this page. The objects below it keep the parent ids and
    // children lists they bring along.
    root_obj->SetParentIDEx(GetID(), false);
    AddChild(root_obj->GetID(), true);
  }
  const uint64_t page_id = GetID();
  for (const auto& obj : order) {
    auto element = std::dynamic_pointer_cast<CWBElement>(obj);
    if (!element) return 2;
    // A refusal ends the call here, with the objects before this one already registered and
    // announced.
    if (uint32_t result = RegisterObj(element); result != 0) return result;
    std::unique_ptr<UserOperation> operation;
    if (notify && IsSDKClientMode()) {
      operation = std::make_unique<UserOperation>(element->GetID(), page_id);
      operation->added = true;
    }
    auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddObj, element->GetID(),
                                                 element.get(),
                                                 static_cast<uint32_t>(WBAttr::kElementID));
    OnEvent(event, operation);
    FileInIndex(*obj);
  }
  return 0;
}

uint32_t CWBPage::DeleteObj(const std::shared_ptr<IWBObj>& obj) {
  auto element = std::dynamic_pointer_cast<CWBElement>(obj);
  if (!element) return 2;
  return DeleteObjByID(element->GetID());
}

uint32_t CWBPage::RemoveObj(uint64_t id, bool notify) {
  SetDirty(true);
  auto it = objs_.find(id);
  if (it == objs_.end()) return 3;
  // A copy of the owner, not a reference into the map: Drop erases that entry, while the element
  // is still needed for the event at the end.
  std::shared_ptr<CWBElement> element = it->second;
  std::unique_ptr<UserOperation> operation;
  uint64_t owner = GetID();
  auto before = std::make_shared<std::list<uint64_t>>();
  {
    WBForwardingGuard quiet(*this, false);
    uint64_t parent_id = 0;
    std::shared_ptr<CWBElement> parent;
    // No parent id, 0, an unknown parent or the page's own id all leave parent null, and the page
    // then acts as owner. The page's id cannot be found in objs_, since RegisterObj refuses it.
    if (element && element->GetParentID(parent_id) == 0 && parent_id != 0) {
      auto found = objs_.find(parent_id);
      if (found != objs_.end()) parent = found->second;
    }
    if (parent) owner = parent->GetID();
    (parent ? *parent : static_cast<CWBElement&>(*this)).GetChildren(*before);
    if (parent) {
      parent->RemoveChild(id, notify);
      // Turns forwarding back on for the one notice that the parent's children changed; the steps
      // after this block are muted again.
      WBForwardingGuard heard(*this, true);
      parent->NotifyChildrenChanged();
    } else {
      RemoveChild(id, false);
    }
    // The parent id is cleared while the page link still stands, so an event of that change can
    // still reach the page. The link is cut after Drop.
    if (element) element->SetParentIDEx(0, notify);
    Drop(id);
    if (element) {
      element->SetPageElement({});
      element->SetFlag2(true);
      if (auto obj = element->QueryObj(); obj && spatial_index_) spatial_index_->Remove(obj.get());
    }
    // The element stays on record under its id, and ClearObjs empties that record. Objects below
    // it are not dropped here.
    removed_objs_[id] = element;
    if (notify && IsSDKClientMode()) {
      operation = std::make_unique<UserOperation>(id, GetID());
      operation->deleted = true;
    }
  }
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kDeleteElement, id, element.get(),
                                               static_cast<uint32_t>(WBAttr::kElementID));
  // The list and its owner are sent along because the id is already gone from the live list; a
  // receiver can still tell where the object stood.
  event->children_owner_ = owner;
  event->children_before_ = std::move(before);
  OnEvent(event, operation);
  return 0;
}

void CWBPage::NotifyObjsAdded() {
  // Copied first: an observer may change the page while it hears of an object.
  std::vector<std::shared_ptr<CWBElement>> all;
  all.reserve(objs_.size());
  for (const auto& [id, element] : objs_) all.push_back(element);
  for (const auto& element : all) {
    if (element) AnnounceAdded(*element);
  }
}

void CWBPage::AnnounceAdded(CWBElement& element) {
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddObj, element.GetID(), &element,
                                               static_cast<uint32_t>(WBAttr::kElementID));
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
}

void CWBPage::AnnounceObjsInZorder() {
  // Goes by the children lists, so containers are announced before their members. An object that
  // no list reaches is left out here, while NotifyObjsAdded takes every registered one.
  ObjList objs;
  GetAllObjs(objs);
  for (const auto& obj : objs) {
    if (auto element = std::dynamic_pointer_cast<CWBElement>(obj)) AnnounceAdded(*element);
  }
}

uint32_t CWBPage::GetObjCount(uint32_t& count) const {
  count = static_cast<uint32_t>(objs_.size());
  return 0;
}

template <typename Accept>
void CWBPage::ListInZorder(const Accept& accept, ObjList& objs, const char* caller) {
  objs.clear();
  const uint64_t page_id = GetID();
  std::unordered_set<uint64_t> visited;
  // Pending children lists, each with its owner's id and the next entry to visit.
  struct Level {
    const std::list<uint64_t>* list;
    std::list<uint64_t>::const_iterator next;
    uint64_t owner;
  };
  std::vector<Level> stack;
  if (const auto* top = ChildrenOf(*this)) stack.push_back({top, top->begin(), page_id});
  while (!stack.empty()) {
    Level& level = stack.back();
    // An exhausted list goes back to its parent's level, which continues after the child just
    // finished.
    if (level.next == level.list->end()) {
      stack.pop_back();
      continue;
    }
    const uint64_t id = *level.next++;
    // Taken out of level beforehand: the push further down may move the stack's storage, after
    // which that reference must not be used.
    const uint64_t owner = level.owner;
    CWBObj* obj = ResolveObj(id);
    if (obj == nullptr) {
      util::SdkLog(kLogError, "[%s] obj not found", caller);
      continue;
    }
    uint64_t parent_id = 0;
    obj->GetParentID(parent_id);
    // An entry counts only under the element its parent id names. If object 9 has parent 5 but is
    // listed by both the page and 5, the page's entry is skipped and 9 appears below 5.
    const bool placed = owner == page_id ? (parent_id == 0 || parent_id == page_id)
                                         : parent_id == owner;
    // An id is marked visited only where it is well placed, so a stray entry met earlier does not
    // shut out the right one. The mark also stops repeated entries and circles.
    if (!placed || !visited.insert(id).second) {
      util::SdkLog(kLogError, "[%s] obj %llu listed under %llu, which is not its parent: skipped",
                   caller, Ull(id), Ull(owner));
      continue;
    }
    if (accept(*obj, id)) objs.push_back(obj->QueryObj());
    // Pushed whether or not the object was accepted, so a selected member of an unselected
    // container is still listed. Being on top of the stack, its members come before its next
    // sibling.
    if (const auto* below = ChildrenOf(*obj)) stack.push_back({below, below->begin(), id});
  }
}

uint32_t CWBPage::GetAllObjs(ObjList& objs) {
  ListInZorder([](CWBObj&, uint64_t) { return true; }, objs, "CWBObj::SortObjsByZorder");
  return 0;
}

uint32_t CWBPage::GetSelectedObjs(ObjList& objs) {
  ListInZorder(
      [](CWBObj& obj, uint64_t) {
        bool selected = false;
        obj.IsSelected(selected);
        return selected;
      },
      objs, "CWBPage::GetSelectedObjs");
  return 0;
}

// Builds the order keys from the page down to the object. On false the path may hold a part of the
// keys and is not to be used.
bool CWBPage::ZorderPath(uint64_t id, std::vector<int64_t>& path) const {
  path.clear();
  const uint64_t page_id = GetID();
  // The walk reaches an object only through the list of the element its parent attribute names,
  // so the path follows parent links up; more steps than registered objects means a circle.
  for (size_t steps = 0; steps <= lookup_.size(); ++steps) {
    const CWBObj* obj = ResolveObj(id);
    if (obj == nullptr) return false;
    uint64_t parent_id = 0;
    obj->GetParentID(parent_id);
    const bool top = parent_id == 0 || parent_id == page_id;
    const CWBElement* owner = top ? static_cast<const CWBElement*>(this) : ResolveObj(parent_id);
    if (owner == nullptr) return false;
    // No key means the owner's list does not hold the object; such an object has no place in the
    // order, just as the walk would not reach it.
    const std::optional<int64_t> key = owner->ChildOrderKey(id);
    if (!key) return false;
    path.push_back(*key);
    if (top) {
      // The keys were gathered from the object upwards: one with key 2 in a container with key 5
      // gives 2, 5, turned here into 5, 2.
      std::reverse(path.begin(), path.end());
      return true;
    }
    id = parent_id;
  }
  return false;
}

namespace {

// The walk is a pre-order over the children lists, so its order is that of the objects' paths
// compared entry by entry, a container (a prefix) before its members. Each hit costs a lookup
// per level of nesting; nothing is walked after a change of the lists. The ids are each once.
template <typename Ids>
void ListByZorder(CWBPage& page, ObjList& objs, const Ids& ids) {
  objs.clear();
  struct Ranked {
    size_t begin;
    size_t end;
    uint64_t id;
  };
  // All paths share one vector, and each entry remembers its range by offsets, which stay valid
  // when the vector grows.
  std::vector<int64_t> keys;
  std::vector<Ranked> ranked;
  ranked.reserve(ids.size());
  std::vector<int64_t> path;
  for (uint64_t id : ids) {
    // Ids that have no place on the page are left out, so the result can be shorter than ids.
    if (!page.ZorderPath(id, path)) continue;
    ranked.push_back({keys.size(), keys.size() + path.size(), id});
    keys.insert(keys.end(), path.begin(), path.end());
  }
  std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    // The paths 6, then 5 2, then 5 sort to 5, 5 2, 6: the container with key 5, its member, then
    // the next top-level object.
    return std::lexicographical_compare(keys.begin() + static_cast<std::ptrdiff_t>(a.begin),
                                        keys.begin() + static_cast<std::ptrdiff_t>(a.end),
                                        keys.begin() + static_cast<std::ptrdiff_t>(b.begin),
                                        keys.begin() + static_cast<std::ptrdiff_t>(b.end));
  });
  for (const Ranked& entry : ranked) objs.push_back(page.SharedObj(entry.id));
}

}  // namespace

uint32_t CWBObj::SortObjsByZorder(CWBPage& page, ObjList& objs, const WBIdHashSet& ids) {
  ListByZorder(page, objs, ids);
  return 0;
}

// Nothing here merges repeated ids: one that stood twice in the vector would be listed twice.
uint32_t CWBObj::SortObjsByZorder(CWBPage& page, ObjList& objs, const std::vector<uint64_t>& ids) {
  ListByZorder(page, objs, ids);
  return 0;
}

uint32_t CWBPage::ClearObjs() {
  SetDirty(true);
  SetChildren({}, true);
  objs_.clear();
  lookup_.clear();
  // The index is told in one call for all ids, where Hold and Drop do it for one. No delete event
  // is sent for the single objects.
  if (spatial_index_) spatial_index_->UnvouchAll();
  removed_objs_.clear();
  return 0;
}

uint32_t CWBPage::SetParentIDEx(uint64_t id, bool notify) {
  return UpdateUint64Attr(WBAttr::kParentID, id, notify);
}

uint32_t CWBPage::SetParent(const std::shared_ptr<IWBElement>& parent) {
  auto element = std::dynamic_pointer_cast<CWBElement>(parent);
  if (!element) return 2;
  if (element->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kDoc)) return 4;
  // Linked before the parent id is written, so an event of that write can reach the new document.
  doc_ = element;
  return SetParentIDEx(element->GetID(), true);
}

uint32_t CWBPage::GetParent(std::shared_ptr<IWBElement>& parent) {
  // The answer comes from the document link, not from the stored parent id, so it is 3 once the
  // document is gone.
  auto doc = doc_.lock();
  if (!doc) return 3;
  parent = doc;
  return 0;
}

uint32_t CWBPage::AddChildElement(const std::shared_ptr<IWBElement>& child) {
  if (!child) return 2;
  uint32_t type = 0;
  if (child->GetElementType(type) != 0) return 1;
  // Only objects can be children of a page; another element type answers 4, before the page is
  // marked dirty.
  if (type != static_cast<uint32_t>(WBElementType::kObj)) return 4;
  SetDirty(true);
  return AddObj(child->QueryObj());
}

uint32_t CWBPage::RemoveChildElement(const std::shared_ptr<IWBElement>& child) {
  if (!child) return 2;
  uint32_t type = 0;
  if (child->GetElementType(type) != 0) return 1;
  if (type != static_cast<uint32_t>(WBElementType::kObj)) return 4;
  SetDirty(true);
  return DeleteObj(child->QueryObj());
}

}  // namespace wbsdk::data
