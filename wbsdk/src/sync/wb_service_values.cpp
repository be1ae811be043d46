#include "wbsdk/src/sync/wb_service_values.h"

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_data_event.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/proto/wb_deterministic_bytes.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::sync {
namespace {

using data::CWBElement;
using data::WBDataEventType;
namespace WBAttr = data::WBAttr;

constexpr int kLogInfo = 0;
constexpr int kLogError = 3;
// Groups nest; a tree deeper than this is not followed further (the loaders keep trees far
// shallower).
constexpr int kMaxDepth = 64;

long long Ll(uint64_t v) { return static_cast<long long>(v); }

// Keys that name what an element is and where it hangs: never written or taken away as values
// (links change with the moves below, and an element of another id, kind or type is another
// element).
bool IsIdentityOrLink(uint32_t key) {
  return key == WBAttr::kElementType || key == WBAttr::kElementID || key == WBAttr::kParentID ||
         key == WBAttr::kElementChildren || key == WBAttr::kObjType;
}

std::shared_ptr<CWBElement> Find(const DocHolder& holder, uint64_t id) {
  auto element = std::dynamic_pointer_cast<CWBElement>(holder.data.FindElement(id));
  if (element.get() == static_cast<CWBElement*>(&holder.doc)) return nullptr;
  return element;
}

bool Lists(const CWBElement& holder, uint64_t id) {
  std::list<uint64_t> children;
  holder.GetChildren(children);
  return std::find(children.begin(), children.end(), id) != children.end();
}

// Where an element stands in one holder's document.
struct Place {
  bool held = false;    // registered on one of the document's pages, or one of its pages
  bool placed = false;  // reached from its page through children lists
  bool page = false;
  uint64_t page_id = 0;  // the page it lies on (its own id for a page)
  uint64_t parent = 0;   // 0 for a page
  int depth = 0;         // 0 a page, 1 on a page, 2 in a group on a page, ...
  bool owner = false;    // a page or a group: it holds a children list
  bool listed = false;   // it has the children key (a group that never had members may not)
  std::list<uint64_t> children;
};

Place PlaceOf(const DocHolder& holder, uint64_t id) {
  Place place;
  auto element = Find(holder, id);
  if (!element) return place;
  place.held = true;
  place.listed = element->GetListAttr(WBAttr::kElementChildren, place.children) == 0;
  if (element->GetElementTypeValue() == static_cast<uint32_t>(data::WBElementType::kPage)) {
    place.page = place.placed = place.owner = true;
    place.page_id = id;
    return place;
  }
  auto page = std::dynamic_pointer_cast<data::CWBPage>(element->PageElement());
  if (!page) return place;
  place.page_id = page->GetID();
  if (element->GetParentID(place.parent) != 0) place.parent = 0;
  auto obj = std::dynamic_pointer_cast<data::CWBObj>(element);
  place.owner = obj && obj->QueryGroup();
  uint64_t child = id;
  uint64_t up = place.parent;
  for (int depth = 1; depth <= kMaxDepth; ++depth) {
    auto parent = up == 0 ? nullptr : page->FindObj(up);
    if (!parent || !Lists(*parent, child)) return place;
    if (parent.get() == static_cast<CWBElement*>(page.get())) {
      place.placed = true;
      place.depth = depth;
      return place;
    }
    child = up;
    if (parent->GetParentID(up) != 0) return place;
  }
  return place;
}

// Every attribute the element holds, as it travels.
WBDataElement RecordOf(const CWBElement& element) {
  WBDataElement record;
  proto::WBDataProto::ToProto(&element, &record,
                              static_cast<const proto::WBDataProto::Transform*>(nullptr));
  return record;
}

// The record's attributes but its identity and links, by key, as bytes (map values in a fixed
// order), to compare two holders' values.
std::map<uint32_t, std::string> ValuesOf(const WBDataElement& record) {
  std::map<uint32_t, std::string> values;
  for (const WBAttribute& attribute : record.attributes()) {
    if (!IsIdentityOrLink(attribute.attr_id())) {
      values[attribute.attr_id()] += proto::Deterministic(attribute);
    }
  }
  return values;
}

// The record without its children list, for an element made before its children are placed.
void DropChildren(WBDataElement& record) {
  auto* attributes = record.mutable_attributes();
  attributes->erase(std::remove_if(attributes->begin(), attributes->end(),
                                   [](const WBAttribute& attribute) {
                                     return attribute.attr_id() ==
                                            static_cast<uint32_t>(WBAttr::kElementChildren);
                                   }),
                    attributes->end());
}

// Collects what the refused changes touched, closes it over the children lists concerned, and
// writes the copy's values into the local document.
class ValueTaker {
 public:
  ValueTaker(const DocHolder& copy, const DocHolder& local) : copy_(copy), local_(local) {
    local_.doc.GetDocID(doc_id_);
  }

  void AddElement(uint64_t id) {
    if (id == 0 || id == local_.doc.GetID() || !elements_.insert(id).second) return;
    todo_elements_.push_back(id);
  }
  // The element with everything below it, on either side.
  void AddTree(uint64_t id) {
    AddElement(id);
    for (uint64_t below : Subtree(copy_, id)) AddElement(below);
    for (uint64_t below : Subtree(local_, id)) AddElement(below);
  }
  // A children list, and the elements that only one side lists in it.
  void AddList(uint64_t owner_id) { AddOwner(owner_id); }
  // Pages that only one side holds, with their content.
  void AddPages() {
    pages_ = pages_added_ = true;
    const std::list<uint64_t> there = CopyPages();
    const std::list<uint64_t> here = LocalPages();
    for (uint64_t id : there) {
      if (std::find(here.begin(), here.end(), id) == here.end()) AddTree(id);
    }
    for (uint64_t id : here) {
      if (std::find(there.begin(), there.end(), id) == there.end()) AddTree(id);
    }
  }
  void AddEverything() {
    for (uint64_t id : CopyPages()) AddTree(id);
    for (uint64_t id : LocalPages()) AddTree(id);
    AddPages();
  }

  // Every children list that holds or is one of the elements is taken too, and with it the
  // elements that only one side lists there.
  void Close() {
    while (!todo_elements_.empty() || !todo_owners_.empty()) {
      if (!todo_elements_.empty()) {
        const uint64_t id = todo_elements_.front();
        todo_elements_.pop_front();
        for (const Place& place : {CopyPlace(id), LocalPlace(id)}) {
          if (!place.held) continue;
          if (place.page) pages_ = true;
          if (!place.page) AddOwner(place.parent);
          if (place.owner) AddOwner(id);
        }
        continue;
      }
      const uint64_t owner = todo_owners_.front();
      todo_owners_.pop_front();
      const Place there = CopyPlace(owner);
      const Place here = LocalPlace(owner);
      for (uint64_t id : there.children) {
        if (std::find(here.children.begin(), here.children.end(), id) == here.children.end()) {
          AddElement(id);
        }
      }
      for (uint64_t id : here.children) {
        if (std::find(there.children.begin(), there.children.end(), id) == there.children.end()) {
          AddElement(id);
        }
      }
    }
    if (pages_ && !pages_added_) {
      AddPages();
      Close();
    }
  }

  // A list here may still name an element of the refused change that is gone here (the group a
  // peer took it into, where an own step took it away from its page only): that list is
  // touched too.
  void AddListsNamingGone(const std::set<uint64_t>& pages) {
    std::set<uint64_t> gone;
    for (uint64_t id : elements_) {
      if (!Find(local_, id)) gone.insert(id);
    }
    if (gone.empty()) return;
    for (uint64_t page_id : pages) {
      auto page = std::dynamic_pointer_cast<data::CWBPage>(Find(local_, page_id));
      if (!page) continue;
      for (const auto& [id, element] : page->RegisteredObjs()) {
        std::list<uint64_t> children;
        if (!element || element->GetListAttr(WBAttr::kElementChildren, children) != 0) continue;
        if (std::any_of(children.begin(), children.end(),
                        [&](uint64_t child) { return gone.count(child) != 0; })) {
          AddOwner(id);
        }
      }
    }
    Close();
  }

  void Take() {
    SdkLogTaking();
    std::vector<std::pair<uint64_t, Place>> there;
    std::vector<std::pair<uint64_t, Place>> here;
    for (uint64_t id : elements_) {
      there.emplace_back(id, CopyPlace(id));
      here.emplace_back(id, LocalPlace(id));
    }
    // Pages first (the document never stands without one), then the objects the service no
    // longer has, deepest first, then the objects it has, parents first; their values; the
    // children lists; the order of the pages.
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (there[i].second.page && !here[i].second.held) AddPage(there[i].first);
    }
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (here[i].second.page && !there[i].second.held) DeletePage(here[i].first);
    }
    // An object the copy holds only below a group that is gone (deleted with the group) shows
    // nowhere, but a later grouping may take it again: it is held here too, below the same
    // parent, and sorted after the placed ones.
    auto depth = [](const Place& place) { return place.placed ? place.depth : kMaxDepth + 1; };
    std::vector<size_t> order(elements_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return depth(here[a].second) > depth(here[b].second);
    });
    for (size_t i : order) {
      const Place& place = here[i].second;
      const Place& wanted = there[i].second;
      if (place.page || !place.held) continue;
      if (!wanted.held || wanted.page || wanted.page_id != place.page_id) DeleteObj(here[i].first);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return depth(there[a].second) < depth(there[b].second);
    });
    for (size_t i : order) {
      const Place& wanted = there[i].second;
      if (wanted.held && !wanted.page) PlaceObj(there[i].first, wanted);
    }
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (there[i].second.held) TakeAttributes(there[i].first, there[i].second.page_id);
    }
    for (uint64_t owner : owners_) TakeChildren(owner);
    if (pages_) local_.doc.OrderPagesLike(CopyPages());
  }

  // The document element's keys that a refused record named.
  void TakeDocKeys(const std::set<int32_t>& keys) {
    if (keys.empty()) return;
    WBDataElement wanted;
    {
      ScopedWBSdkContext scope(copy_.context);
      proto::WBDataProto::ToProto(&copy_.doc, &wanted, proto::WBDataProto::KeySet(keys));
    }
    wanted.set_id(local_.doc.GetID());
    std::set<int32_t> missing = keys;
    for (const WBAttribute& attribute : wanted.attributes()) {
      missing.erase(static_cast<int32_t>(attribute.attr_id()));
    }
    if (wanted.attributes_size() != 0) {
      proto::WBDataEvent event = Event(WBDataEventType::kUpdateAttribute, 0);
      *event.add_elements() = wanted;
      local_.data.LoadDataEvent(event);
    }
    for (int32_t key : missing) local_.doc.SetAttribute(key, nullptr, false);
  }

 private:
  Place CopyPlace(uint64_t id) {
    ScopedWBSdkContext scope(copy_.context);
    return PlaceOf(copy_, id);
  }
  Place LocalPlace(uint64_t id) { return PlaceOf(local_, id); }
  std::list<uint64_t> PagesOf(const DocHolder& holder) {
    std::list<uint64_t> ids;
    for (const auto& page : holder.doc.Pages()) {
      if (page) ids.push_back(page->GetID());
    }
    return ids;
  }
  std::list<uint64_t> CopyPages() {
    ScopedWBSdkContext scope(copy_.context);
    return PagesOf(copy_);
  }
  std::list<uint64_t> LocalPages() { return PagesOf(local_); }
  WBDataElement CopyRecord(uint64_t id) {
    ScopedWBSdkContext scope(copy_.context);
    auto element = Find(copy_, id);
    return element ? RecordOf(*element) : WBDataElement();
  }
  std::vector<uint64_t> Subtree(const DocHolder& holder, uint64_t id) {
    std::unique_ptr<ScopedWBSdkContext> scope;
    if (&holder == &copy_) scope = std::make_unique<ScopedWBSdkContext>(copy_.context);
    std::vector<uint64_t> ids;
    std::set<uint64_t> seen;
    std::deque<std::pair<uint64_t, int>> todo{{id, 0}};
    while (!todo.empty()) {
      const auto [next, depth] = todo.front();
      todo.pop_front();
      auto element = Find(holder, next);
      if (!element || !seen.insert(next).second) continue;
      ids.push_back(next);
      if (depth >= kMaxDepth) continue;
      std::list<uint64_t> children;
      element->GetChildren(children);
      for (uint64_t child : children) todo.emplace_back(child, depth + 1);
    }
    return ids;
  }
  void AddOwner(uint64_t id) {
    if (id == 0 || id == local_.doc.GetID() || !owners_.insert(id).second) return;
    todo_owners_.push_back(id);
  }

  proto::WBDataEvent Event(WBDataEventType type, uint64_t page_id) const {
    proto::WBDataEvent event;
    event.set_doc_id(doc_id_);
    event.set_page_id(page_id);
    event.set_data_event_type(static_cast<uint32_t>(type));
    return event;
  }
  void Load(const proto::WBDataEvent& event, uint64_t id, const char* what) {
    const uint32_t result = local_.data.LoadDataEvent(event);
    if (result != 0) {
      util::SdkLog(kLogError, "[CWBSyncClient::TakeServiceValues] %s %lld failed (%u)", what, Ll(id),
                   result);
    }
  }

  void AddPage(uint64_t id) {
    WBDataElement record = CopyRecord(id);
    DropChildren(record);
    proto::WBDataEvent event = Event(WBDataEventType::kAddPage, id);
    *event.add_elements() = std::move(record);
    Load(event, id, "adding page");
  }
  void DeletePage(uint64_t id) {
    proto::WBDataEvent event = Event(WBDataEventType::kDeleteElement, id);
    event.add_elements()->set_id(id);
    Load(event, id, "deleting page");
  }
  void DeleteObj(uint64_t id) {
    const Place place = LocalPlace(id);
    if (!place.held || place.page) return;
    proto::WBDataEvent event = Event(WBDataEventType::kDeleteElement, place.page_id);
    event.add_elements()->set_id(id);
    Load(event, id, "deleting object");
  }
  // Made from the copy's record where this client lacks it, else hung below the copy's parent.
  void PlaceObj(uint64_t id, const Place& wanted) {
    const Place place = LocalPlace(id);
    if (!place.held) {
      // One the copy holds without listing it (an ungrouped group whose deletion was refused)
      // is made and left out of its parent's list; one below a group that is gone has nothing
      // to hang on.
      auto page = std::dynamic_pointer_cast<data::CWBPage>(Find(local_, wanted.page_id));
      auto parent = page ? page->FindObj(wanted.parent) : nullptr;
      if (!parent) return;
      WBDataElement record = CopyRecord(id);
      DropChildren(record);
      proto::WBDataEvent event = Event(WBDataEventType::kAddObj, wanted.page_id);
      *event.add_elements() = std::move(record);
      Load(event, id, "adding object");
      if (!wanted.placed) parent->RemoveChild(id, false);
      return;
    }
    if (place.page_id != wanted.page_id || (place.placed == wanted.placed && place.parent == wanted.parent)) {
      return;
    }
    auto page = std::dynamic_pointer_cast<data::CWBPage>(Find(local_, wanted.page_id));
    auto element = page ? page->FindObj(id) : nullptr;
    if (!element) return;
    if (place.parent != wanted.parent) {
      if (auto from = page->FindObj(place.parent)) from->RemoveChild(id, false);
      element->SetParentIDEx(wanted.parent, false);
    }
    // (The lists that should not name it any more are taken below.)
    if (auto parent = wanted.placed ? page->FindObj(wanted.parent) : nullptr) {
      parent->AddChild(id, false);
    }
  }
  void TakeAttributes(uint64_t id, uint64_t page_id) {
    auto element = Find(local_, id);
    if (!element) return;
    const WBDataElement wanted = CopyRecord(id);
    const std::map<uint32_t, std::string> there = ValuesOf(wanted);
    const std::map<uint32_t, std::string> here = ValuesOf(RecordOf(*element));
    if (there == here) return;
    const bool page = id == page_id;
    WBDataElement update;
    update.set_id(id);
    for (const WBAttribute& attribute : wanted.attributes()) {
      if (!IsIdentityOrLink(attribute.attr_id())) *update.add_attributes() = attribute;
    }
    // (A page's own values travel as those of an element outside every page.)
    proto::WBDataEvent event = Event(WBDataEventType::kUpdateAttribute, page ? 0 : page_id);
    *event.add_elements() = std::move(update);
    Load(event, id, "updating");
    WBDataElement removal;
    removal.set_id(id);
    for (const auto& [key, bytes] : here) {
      if (there.count(key) != 0) continue;
      if (page) {
        element->SetAttribute(static_cast<int32_t>(key), nullptr, false);
      } else {
        removal.add_attributes()->set_attr_id(key);
      }
    }
    if (removal.attributes_size() == 0) return;
    proto::WBDataEvent remove = Event(WBDataEventType::kRemoveAttribute, page_id);
    *remove.add_elements() = std::move(removal);
    Load(remove, id, "taking keys away from");
  }
  // The copy's list among the children here that hang below the owner: another id would leave a
  // list naming an object that names another parent.
  void TakeChildren(uint64_t owner) {
    const Place there = CopyPlace(owner);
    const Place here = LocalPlace(owner);
    if (!there.held || !here.held) return;
    auto element = Find(local_, owner);
    auto page = std::dynamic_pointer_cast<data::CWBPage>(Find(local_, here.page_id));
    if (!element || !page) return;
    std::list<uint64_t> wanted;
    std::set<uint64_t> listed;
    for (uint64_t id : there.children) {
      auto child = page->FindObj(id);
      uint64_t parent = 0;
      if (child && child != page && child->GetParentID(parent) == 0 && parent == owner &&
          listed.insert(id).second) {
        wanted.push_back(id);
      }
    }
    if (!there.listed && here.listed && wanted.empty()) {
      element->SetAttribute(WBAttr::kElementChildren, nullptr, false);
    } else if (wanted != here.children || (there.listed && !here.listed)) {
      element->SetChildren(wanted, false);
    }
  }
  void SdkLogTaking() const {
    util::SdkLog(kLogInfo, "[CWBSyncClient::TakeServiceValues] %zu element(s) and %zu children "
                 "list(s) take the service's values", elements_.size(), owners_.size());
  }

  const DocHolder& copy_;
  const DocHolder& local_;
  std::string doc_id_;
  std::set<uint64_t> elements_;
  std::set<uint64_t> owners_;
  std::deque<uint64_t> todo_elements_;
  std::deque<uint64_t> todo_owners_;
  bool pages_ = false;
  bool pages_added_ = false;
};

}  // namespace

void RefusedChanges::Note(const proto::WBDataEvent& event) {
  if (everything_) return;
  const auto type = static_cast<WBDataEventType>(event.data_event_type());
  const bool adds_or_deletes = type == WBDataEventType::kAddPage ||
                               type == WBDataEventType::kAddObj ||
                               type == WBDataEventType::kDeleteElement;
  if (type == WBDataEventType::kAddPage) pages_ = true;
  for (const WBDataElement& record : event.elements()) {
    if (event.page_id() == 0 && !adds_or_deletes) {
      // A change of the document element itself: its pages, its settings.
      for (const WBAttribute& attribute : record.attributes()) {
        if (attribute.attr_id() == static_cast<uint32_t>(WBAttr::kElementChildren)) pages_ = true;
        if (!IsIdentityOrLink(attribute.attr_id())) {
          doc_keys_.insert(static_cast<int32_t>(attribute.attr_id()));
        }
      }
      continue;
    }
    if (type == WBDataEventType::kDeleteElement && record.id() == event.page_id()) pages_ = true;
    if (event.page_id() != 0) lists_.insert(event.page_id());
    (adds_or_deletes ? trees_ : elements_).insert(record.id());
  }
  Bound();
}

void RefusedChanges::NoteWritten(const std::vector<uint64_t>& ids) {
  if (everything_) return;
  elements_.insert(ids.begin(), ids.end());
  Bound();
}

void RefusedChanges::Bound() {
  if (elements_.size() + trees_.size() + doc_keys_.size() + lists_.size() <= kMaxIds) return;
  everything_ = true;
  elements_.clear();
  trees_.clear();
  lists_.clear();
  doc_keys_.clear();
}

void RefusedChanges::TakeValues(const DocHolder& copy, const DocHolder& local) {
  if (Empty()) return;
  ValueTaker taker(copy, local);
  for (uint64_t id : elements_) taker.AddElement(id);
  for (uint64_t id : trees_) taker.AddTree(id);
  for (uint64_t id : lists_) taker.AddList(id);
  if (everything_) taker.AddEverything();
  if (pages_) taker.AddPages();
  taker.Close();
  taker.AddListsNamingGone(lists_);
  taker.Take();
  taker.TakeDocKeys(doc_keys_);
  elements_.clear();
  trees_.clear();
  lists_.clear();
  doc_keys_.clear();
  pages_ = false;
  everything_ = false;
}

}  // namespace wbsdk::sync
