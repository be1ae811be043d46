// Received changes: every data event the whiteboard service delivers is applied to the open
// documents here, or queued for a page whose content has not arrived yet.
#include <algorithm>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

using proto::WBDataEvent;
using Proto = proto::WBDataProto;
using proto::WBLoadKind;

constexpr int kLogInfo = 0;
constexpr int kLogQueued = 1;
constexpr int kLogError = 3;
constexpr const char* kEmptyPage = "{empty}";
constexpr int32_t kPageStates = 52;
constexpr const char* kRewritesLinks =
    "[CWBData::LoadDataEvent]  WBDataEventType::%s, a record may not move an element between "
    "parents or rewrite a children list. Element id: %lld";
// Steps of a parent walk: deeper than any group nesting a document holds.
constexpr int kMaxParentSteps = 1024;

long long Ll(uint64_t v) { return static_cast<long long>(v); }

// A page the document lists as still to be downloaded, and does not hold yet.
bool IsPagePending(const std::shared_ptr<CWBDoc>& doc, uint64_t page_id) {
  if (!doc) return false;
  auto it = doc->Attributes().find(kPageStates);
  if (it == doc->Attributes().end()) return false;
  const auto* states = AttrDataAs<std::map<uint64_t, std::string>>(it->second.get());
  if (states == nullptr) return false;
  auto entry = states->value.find(page_id);
  return entry != states->value.end() && entry->second != kEmptyPage;
}

// The fixed64 value of the first key-6 attribute; 0 when it has another member or none.
uint64_t RecordParentID(const WBDataElement& record) {
  for (const WBAttribute& attribute : record.attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(WBAttr::kParentID)) continue;
    return attribute.attr_data_case() == WBAttribute::kValFixed64 ? attribute.val_fixed64() : 0;
  }
  return 0;
}

// Whether every key-6 attribute of the record names that parent (another member counts as 0).
bool NamesOnlyParent(const WBDataElement& record, uint64_t parent_id) {
  for (const WBAttribute& attribute : record.attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(WBAttr::kParentID)) continue;
    const uint64_t named =
        attribute.attr_data_case() == WBAttribute::kValFixed64 ? attribute.val_fixed64() : 0;
    if (named != parent_id) return false;
  }
  return true;
}

// Whether an update record would give the element another id, element type or object kind:
// pages, parents and children find elements by those, so such a record is refused whole.
bool ChangesIdentity(CWBElement& element, const WBDataElement& record) {
  if (record.id() != element.GetID()) return true;
  for (const WBAttribute& attribute : record.attributes()) {
    const auto key = static_cast<int32_t>(attribute.attr_id());
    if (key == WBAttr::kElementID) {
      if (attribute.attr_data_case() != WBAttribute::kValFixed64 ||
          attribute.val_fixed64() != element.GetID()) {
        return true;
      }
    } else if (key == WBAttr::kElementType) {
      if (attribute.attr_data_case() != WBAttribute::kValFixed32 ||
          attribute.val_fixed32() != element.GetElementTypeValue()) {
        return true;
      }
    } else if (key == WBAttr::kObjType) {
      auto* obj = dynamic_cast<CWBObj*>(&element);
      uint32_t kind = 0;
      if (obj == nullptr || obj->GetObjType(kind) != 0 ||
          attribute.attr_data_case() != WBAttribute::kValFixed32 ||
          attribute.val_fixed32() != kind) {
        return true;
      }
    }
  }
  return false;
}

// Whether an update or removal record would rewrite a parent or children link (keys 6 and 7):
// links change with the objects they link (adds, deletes, groups, ungroups), which keep the
// page's map and every children list in step. A record may name the parent the element has, and
// give a children list in another order (a z-order move) but not other ids; removing either
// key, or any other rewrite, would leave an object listed by one parent and naming another.
bool RewritesLinks(CWBElement& element, const WBDataElement& record, bool removal) {
  for (const WBAttribute& attribute : record.attributes()) {
    const auto key = static_cast<int32_t>(attribute.attr_id());
    if (key != WBAttr::kParentID && key != WBAttr::kElementChildren) continue;
    if (removal) return true;
    const auto operation = static_cast<::AttrOperation>(attribute.operation());
    if (key == WBAttr::kElementChildren && operation == ::AttrOperation::kAttrReorderArray &&
        attribute.attr_data_case() == WBAttribute::kValFixed64ArrayReorder) {
      continue;
    }
    if (operation != ::AttrOperation::kAttrOverwrite) return true;
    if (key == WBAttr::kParentID) {
      uint64_t parent_id = 0;
      if (attribute.attr_data_case() != WBAttribute::kValFixed64 ||
          element.GetParentID(parent_id) != 0 || attribute.val_fixed64() != parent_id) {
        return true;
      }
      continue;
    }
    if (attribute.attr_data_case() != WBAttribute::kValFixed64List) return true;
    std::list<uint64_t> held;
    element.GetChildren(held);
    const auto& given = attribute.val_fixed64_list().val();
    if (static_cast<size_t>(given.size()) != held.size()) return true;
    const WBIdSet held_ids(held.begin(), held.end());
    const WBIdSet given_ids(given.begin(), given.end());
    if (given_ids != held_ids) return true;
  }
  return false;
}

// The refusals of an update or removal record, logged as the event type (name): 7, or 0 when
// the record may be applied.
uint32_t RefusedRecord(const char* name, CWBElement& element, const WBDataElement& record,
                       bool removal) {
  if (ChangesIdentity(element, record)) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s, a record may not change an id or "
                 "type. Element id: %lld", name, Ll(record.id()));
    return 7;
  }
  if (RewritesLinks(element, record, removal)) {
    util::SdkLog(kLogError, kRewritesLinks, name, Ll(record.id()));
    return 7;
  }
  return 0;
}

// After a received record wrote the children list (key 7) of an element on a page: the list keeps
// each id once, and no object of the page that names another parent (such an object would be
// listed twice, or by an element below it). Ids the page does not hold yet stay: their objects
// may arrive after the list (a pasted group lists its copies before they are added).
bool WritesChildren(const WBDataElement& record) {
  return std::any_of(record.attributes().begin(), record.attributes().end(),
                     [](const WBAttribute& attribute) {
                       return attribute.attr_id() ==
                              static_cast<uint32_t>(WBAttr::kElementChildren);
                     });
}

void SettleChildren(const std::shared_ptr<CWBElement>& element, const WBDataElement& record) {
  if (!WritesChildren(record)) return;
  auto page = std::dynamic_pointer_cast<CWBPage>(element);
  if (!page) page = std::dynamic_pointer_cast<CWBPage>(element->PageElement());
  if (!page) return;
  std::list<uint64_t> children;
  element->GetChildren(children);
  std::list<uint64_t> kept;
  WBIdSet seen;
  for (const uint64_t id : children) {
    if (!seen.insert(id).second) continue;
    if (auto child = page->FindObj(id)) {
      uint64_t parent = 0;
      if (child->GetParentID(parent) != 0 || parent != element->GetID()) continue;
    }
    kept.push_back(id);
  }
  if (kept.size() == children.size()) return;
  util::SdkLog(kLogError, "[CWBData::LoadDataEvent] the children list of %lld named %zu ids twice or of "
               "objects with another parent; they were dropped.", Ll(element->GetID()),
               children.size() - kept.size());
  element->SetChildren(kept, false);
}

// Whether hanging the ids below the parent would close a loop: the parent, or one of its
// ancestors on the page, is among them.
bool WouldLoop(CWBPage& page, uint64_t parent_id, const WBIdSet& below) {
  uint64_t id = parent_id;
  for (int step = 0; step < kMaxParentSteps; ++step) {
    if (id == 0 || id == page.GetID()) return false;
    if (below.count(id) != 0) return true;
    auto element = page.FindObj(id);
    if (!element || element->GetParentID(id) != 0) return false;
  }
  return true;  // a chain this long is a loop among existing objects
}

// The record's own id with its children (key 7) ids.
WBIdSet IdsBelow(const WBDataElement& record) {
  WBIdSet ids{record.id()};
  for (const WBAttribute& attribute : record.attributes()) {
    if (attribute.attr_id() != static_cast<uint32_t>(WBAttr::kElementChildren)) continue;
    if (attribute.attr_data_case() != WBAttribute::kValFixed64List) continue;
    for (uint64_t child : attribute.val_fixed64_list().val()) ids.insert(child);
  }
  return ids;
}

std::shared_ptr<CWBElement> AsElement(const std::shared_ptr<IWBElement>& element) {
  return std::dynamic_pointer_cast<CWBElement>(element);
}

// Switches observer notification off for a scope and on again on every way out.
class NotifyOff {
 public:
  explicit NotifyOff(CWBData& data) : data_(data) { data_.SetDocSizeNotify(false); }
  ~NotifyOff() { data_.SetDocSizeNotify(true); }
  NotifyOff(const NotifyOff&) = delete;
  NotifyOff& operator=(const NotifyOff&) = delete;

 private:
  CWBData& data_;
};

}  // namespace

bool CWBData::GetDocPage(const std::string& doc_id, uint64_t page_id, std::shared_ptr<CWBDoc>& doc,
                         std::shared_ptr<CWBPage>& page) {
  doc.reset();
  page.reset();
  auto it = docs_.find(doc_id);
  auto found = it == docs_.end() ? nullptr : std::dynamic_pointer_cast<CWBDoc>(it->second);
  if (!found) {
    util::SdkLog(kLogError, "[CWBData::GetDocPage] document is not loaded");
    return false;
  }
  doc = found;
  std::shared_ptr<IWBPage> face;
  doc->GetPageByID(page_id, face);
  page = face ? std::dynamic_pointer_cast<CWBPage>(face->QueryElement()) : nullptr;
  if (!page) {
    util::SdkLog(kLogInfo, "[CWBData::GetDocPage] page is not loaded");
    return false;
  }
  return true;
}

uint32_t CWBData::LoadDataEvent(const WBDataEvent& event) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] load a data event...");
  std::shared_ptr<CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
  GetDocPage(event.doc_id(), event.page_id(), doc, page);
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] processing data event for doc:{E}%s{/E} page:%llu",
               event.doc_id().c_str(), static_cast<unsigned long long>(event.page_id()));
  switch (static_cast<WBDataEventType>(event.data_event_type())) {
    case WBDataEventType::kAddDoc:
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kAddDoc,  UNSUPPORTED...");
      return 7;
    case WBDataEventType::kAddPage: return LoadAddPage(event, doc);
    case WBDataEventType::kAddObj: return LoadAddObj(event, doc, page);
    case WBDataEventType::kDeleteElement: return LoadDelete(event, doc, page);
    case WBDataEventType::kUpdateAttribute: return LoadUpdate(event, doc, page, false);
    case WBDataEventType::kAppendAttribute: return LoadUpdate(event, doc, page, true);
    case WBDataEventType::kRemoveAttribute: return LoadRemove(event, page);
    case WBDataEventType::kGroupObjects: return LoadGroup(event, page);
    case WBDataEventType::kUngroupObjects: return LoadUngroup(event, page);
    default:
      util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] Unknown WBDataEventType");
      return 0;
  }
}

uint32_t CWBData::LoadAddPage(const WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage");
  if (!doc) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage, the doc doesn't exist...");
    return 7;
  }
  for (const WBDataElement& record : event.elements()) {
    auto page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
    if (!page) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage, fail to create page..");
      return 7;
    }
    if (Proto::LoadElementFromArchive(page, &record, WBLoadKind::kWhole) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage, fail to load element...");
      return 7;
    }
    if (doc->AddPage(page, false) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage, fail to add the page ");
      return 7;
    }
    util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kAddPage, page added.. element_id: %lld",
                 Ll(page->GetID()));
  }
  return 0;
}

uint32_t CWBData::LoadAddObj(const WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                             const std::shared_ptr<CWBPage>& page) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kAddObj");
  if (!page) {
    if (IsPagePending(doc, event.page_id())) {
      util::SdkLog(kLogQueued, "[CWBData::LoadDataEvent]  WBDataEventType::kAddObj, the page is still pending. "
                   "Pushing kAddObj event into queue. page_id: %lld", Ll(event.page_id()));
      QueuePageEvent(event.page_id(), event);
      return 0;
    }
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kAddObj, the page doesn't exist. page_id: %lld",
                 Ll(event.page_id()));
    return 7;
  }
  // A record whose object cannot be linked (its id is held already, its parent is not on the
  // page) leaves the others of the event to apply: a group brought back with its members lists
  // them, and a member the service holds already would otherwise leave the group naming the
  // members after it, which nobody then holds.
  uint32_t result = 0;
  for (const WBDataElement& record : event.elements()) {
    std::shared_ptr<CWBObj> obj;
    Proto::LoadWBObjFromArchive(obj, &record);
    if (!obj) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kAddObj, load object fail...");
      return 7;
    }
    uint64_t parent_id = 0;
    obj->GetParentID(parent_id);
    if (WouldLoop(*page, parent_id, IdsBelow(record))) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kAddObj, the object would contain "
                   "itself. element_id: %lld", Ll(obj->GetID()));
      return 7;
    }
    Proto::InitLocalAttrFromArchive(obj, &record);
    // An id the document holds already, or a parent that is not on the page, would leave the
    // object half linked: refused.
    const uint32_t added = page->AddObjFromEvent(obj);
    if (added != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kAddObj, failed to add the object "
                   "(%u). element_id: %lld", added, Ll(obj->GetID()));
      result = 7;
      continue;
    }
    SettleChildren(obj, record);
  }
  return result;
}

uint32_t CWBData::LoadDelete(const WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                             const std::shared_ptr<CWBPage>& page) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kDeleteElement");
  for (const WBDataElement& record : event.elements()) {
    const uint64_t id = record.id();
    auto element = AsElement(FindElement(id));
    if (!element) {
      if (IsPagePending(doc, event.page_id())) {
        util::SdkLog(kLogQueued, "[CWBData::LoadDataEvent] WBDataEventType::kDeleteElement, the page is still "
                     "pending. Pushing kDeleteElement event into queue. page_id: %lld, element_id: %lld.",
                     Ll(event.page_id()), Ll(id));
        QueuePageEvent(event.page_id(), event);
      } else {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent] WBDataEventType::kDeleteElement, element not found. "
                     "element_id: %lld", Ll(id));
      }
      continue;
    }
    switch (element->GetElementTypeValue()) {
      case 0: break;
      case 1:
        if (doc && !PageDeletionApplies(doc, id)) {
          util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kDeleteElement, the last page of the "
                       "document is not deleted. page id: %lld", Ll(id));
          return 7;
        }
        if (doc && doc->DeletePageByID(id, false) != 0) {
          util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kDeleteElement, failed to delete page. "
                       "page id: %lld", Ll(id));
          return 7;
        }
        break;
      case 2:
        if (!page) {
          QueuePageEvent(event.page_id(), event);
        } else if (page->RemoveObj(id, false) != 0) {
          util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kDeleteElement,failed to delete obj...");
          return 7;
        }
        break;
      default:
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent] unknown type element");
        return 7;
    }
  }
  return 0;
}

// Updates and appends: an append record carries the values to add at the end of an array
// attribute (a stroke growing while it is drawn), which the element loader applies by the
// operation each attribute names.
uint32_t CWBData::LoadUpdate(const WBDataEvent& event, const std::shared_ptr<CWBDoc>& doc,
                             const std::shared_ptr<CWBPage>& page, bool append) {
  const char* name = append ? "kAppendAttribute" : "kUpdateAttribute";
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::%s %d ", name,
               event.elements_size());
  if (event.page_id() == 0) {
    for (const WBDataElement& record : event.elements()) {
      auto element = AsElement(FindElement(record.id()));
      if (!element) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s, elem should be a doc, but not found.", name);
        return 7;
      }
      if (uint32_t refused = RefusedRecord(name, *element, record, false); refused != 0) return refused;
      if (Proto::LoadElementFromArchive(element, &record) != 0) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s,failed to update attribute for doc.", name);
        return 7;
      }
      SettleChildren(element, record);
      // A document's children are its pages: the page list follows their new order.
      if (auto doc = std::dynamic_pointer_cast<CWBDoc>(element); doc && WritesChildren(record)) {
        std::list<uint64_t> order;
        doc->GetChildren(order);
        doc->OrderPagesLike(order);
      }
    }
    return 0;
  }
  if (!page) {
    if (IsPagePending(doc, event.page_id())) {
      util::SdkLog(kLogQueued, "[CWBData::LoadDataEvent]  WBDataEventType::%s, the page is still pending. "
                   "Pushing %s event into queue. page_id: %lld", name, name, Ll(event.page_id()));
      QueuePageEvent(event.page_id(), event);
      return 0;
    }
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s, the page doesn't exist. page_id: %lld",
                 name, Ll(event.page_id()));
    return 7;
  }
  for (const WBDataElement& record : event.elements()) {
    auto element = AsElement(FindElement(record.id()));
    if (!element) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s, failed to update attribute, none "
                   "element:%ld ", name, static_cast<long>(record.id()));
      continue;
    }
    if (uint32_t refused = RefusedRecord(name, *element, record, false); refused != 0) return refused;
    if (Proto::LoadElementFromArchive(element, &record) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s,failed to update attribute...", name);
      return 7;
    }
    SettleChildren(element, record);
    auto obj = std::dynamic_pointer_cast<CWBObj>(element);
    if (!obj) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::%s, obj not found. element id: %lld",
                   name, Ll(record.id()));
      return 7;
    }
    Proto::UpdateLocalAttrFromArchive(page, obj, &record);
  }
  return 0;
}

uint32_t CWBData::LoadRemove(const WBDataEvent& event, const std::shared_ptr<CWBPage>& page) {
  for (const WBDataElement& record : event.elements()) {
    auto element = AsElement(FindElement(record.id()));
    // An attribute named without a value is taken away (an undo of the first value written under
    // a key); the others apply as the loader applies them.
    WBDataElement valued = record;
    valued.clear_attributes();
    if (element) {
      if (uint32_t refused = RefusedRecord("kRemoveAttribute", *element, record, true); refused != 0) {
        return refused;
      }
      for (const WBAttribute& attribute : record.attributes()) {
        if (attribute.attr_data_case() == WBAttribute::ATTR_DATA_NOT_SET) {
          element->SetAttribute(static_cast<int32_t>(attribute.attr_id()), nullptr, false);
        } else {
          *valued.add_attributes() = attribute;
        }
      }
    }
    if (!element || Proto::LoadElementFromArchive(element, &valued) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kRemoveAttribute,failed to remove "
                   "attribute... Load element failure. Element id: %lld", Ll(record.id()));
      return 7;
    }
    SettleChildren(element, record);
    auto obj = std::dynamic_pointer_cast<CWBObj>(element);
    if (!obj) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kRemoveAttribute,failed to remove "
                   "attribute... Element is not an obj. Element id: %lld", Ll(record.id()));
      return 7;
    }
    if (!page) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kRemoveAttribute,failed to remove "
                   "attribute... Element is not an page. Element id: %lld", Ll(record.id()));
      return 7;
    }
    Proto::UpdateLocalAttrFromArchive(page, obj, &record);
  }
  return 0;
}

bool CWBData::PageDeletionApplies(const std::shared_ptr<CWBDoc>& doc, uint64_t page_id) {
  // The others' pages: those held here that they have, and those deleted here that they still
  // have.
  size_t others = 0;
  for (const auto& page : doc->Pages()) {
    if (page && page->GetID() != page_id && PresentBefore(page->GetID())) ++others;
  }
  for (const auto& page : doc->RemovedPages()) {
    bool present = false;
    if (page && page->GetID() != page_id && unanswered_ != nullptr &&
        unanswered_->PresentBefore(page->GetID(), present) && present) {
      ++others;
    }
  }
  return others > 0;
}

bool CWBData::PresentBefore(uint64_t id) {
  bool present = false;
  if (unanswered_ != nullptr && unanswered_->PresentBefore(id, present)) return present;
  return FindElement(id) != nullptr;
}

// A group event writes where its members stand, whatever they stood in before, so that each
// client ends the same in the service's order; a member that is not there for everybody makes
// the grouping no longer apply, and it is refused whole.
uint32_t CWBData::LoadGroup(const WBDataEvent& event, const std::shared_ptr<CWBPage>& page) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kGroupObjects");
  if (!page) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, the page doesn't exist...");
    QueuePageEvent(event.page_id(), event);
    return 7;
  }
  if (event.elements_size() == 0) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, failed to group objects. "
                 "Event have no element.");
    return 7;
  }
  const WBDataElement& group_record = event.elements(0);
  const uint64_t group_id = group_record.id();
  std::unordered_map<std::shared_ptr<CWBElement>, WBIdSet> old_parents;
  old_parents.max_load_factor(1.0f);
  std::shared_ptr<CWBObj> made;  // the new group, built before any member changes
  std::shared_ptr<CWBElement> existing;
  {
    NotifyOff quiet(*this);
    const uint64_t parent_id = RecordParentID(group_record);
    if (parent_id == 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, unknown new parent id for "
                   "the group...");
      return 1;
    }
    // The group record is applied whole: a further key 6 naming another parent would hang the
    // group below an element that does not list it.
    if (!NamesOnlyParent(group_record, parent_id)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, the group record names "
                   "more than one parent. Element id: %lld", Ll(group_id));
      return 7;
    }
    // Everything the event names is checked before anything changes, so that a refused event
    // leaves no member pointing at a group that was never made.
    if (parent_id != page->GetID()) {
      auto parent = page->FindObj(parent_id);
      if (!parent) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, group's parent not "
                     "found. Parent id: %lld", Ll(parent_id));
        return 7;
      }
      if (!std::dynamic_pointer_cast<CWBObjGroup>(parent)) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, group's parent is "
                     "neither the page or another group. Parent id: %lld", Ll(parent_id));
        return 3;
      }
    }
    WBIdSet below = IdsBelow(group_record);
    for (int i = 1; i < event.elements_size(); ++i) {
      const WBDataElement& record = event.elements(i);
      // Members are objects of the group's page: another page's object would leave that page's
      // lists for a group its page does not hold, and the page itself its document's list. One
      // the others no longer have (deleted before this grouping) refuses the grouping.
      auto held = AsElement(FindElement(record.id()));
      const bool elsewhere = held && (held != page->FindObj(record.id()) || held == page);
      if (elsewhere || !PresentBefore(record.id())) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects,failed to update attribute...");
        // The group itself (made empty by its own add) takes the group record's values still,
        // as the grouping client holds them once it has given the members back.
        auto group = AsElement(FindElement(group_id));
        if (group && !ChangesIdentity(*group, group_record)) {
          LoadGroupRecord(*page, group, group_record);
        }
        return 7;
      }
      if (!NamesOnlyParent(record, group_id)) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, the parent id of "
                     "grouped object %lld does not match the group id %lld.", Ll(RecordParentID(record)),
                     Ll(group_id));
        return 7;
      }
      auto member = AsElement(FindElement(record.id()));
      if (member && ChangesIdentity(*member, record)) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, a record may not change "
                     "an id or type. Element id: %lld", Ll(record.id()));
        return 7;
      }
      below.insert(record.id());
    }
    if (WouldLoop(*page, parent_id, below)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, the group would contain "
                   "itself. Element id: %lld", Ll(group_id));
      return 7;
    }
    existing = AsElement(FindElement(group_id));
    if (existing && (existing != page->FindObj(group_id) || existing == page)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, the group is no object "
                   "of the page. Element id: %lld", Ll(group_id));
      return 7;
    }
    if (existing && ChangesIdentity(*existing, group_record)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, a record may not change "
                   "an id or type. Element id: %lld", Ll(group_id));
      return 7;
    }
    // A group this client has deleted already (not yet answered) is not made again: its members
    // go into it all the same, as they do everywhere before that deletion reaches the others.
    if (!existing && !PresentBefore(group_id)) {
      Proto::LoadWBObjFromArchive(made, &group_record);
      if (!made) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, failed to group "
                     "objects... Element is not a group obj. Element id: %lld", Ll(group_id));
        return 7;
      }
    }
    for (int i = 1; i < event.elements_size(); ++i) {
      const WBDataElement& record = event.elements(i);
      auto member = AsElement(FindElement(record.id()));
      if (!member) {
        // Deleted here by an own change the others have not heard yet: it keeps where the
        // grouping put it, for an ungrouping of its own to find.
        if (auto removed = page->RemovedObj(record.id())) {
          Proto::LoadElementFromArchive(removed, &record);
        }
        continue;
      }
      std::shared_ptr<IWBElement> old_parent;
      if (member->GetParent(old_parent) == 0) {
        auto parent = AsElement(old_parent);
        if (parent && parent->GetID() != group_id) old_parents[parent].insert(record.id());
      }
      Proto::LoadElementFromArchive(member, &record);
    }
  }
  if (existing) {
    if (LoadGroupRecord(*page, existing, group_record) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, failed to group objects... "
                   "Load element failure. Element id: %lld", Ll(group_id));
      return 7;
    }
  } else if (made) {
    uint64_t parent_id = 0;
    made->GetParentID(parent_id);
    if (parent_id == page->GetID()) {
      page->AddObjFromEvent(made);
    } else {
      std::shared_ptr<IWBElement> parent;
      made->GetParent(parent);
      auto parent_group = std::dynamic_pointer_cast<CWBObjGroup>(AsElement(parent));
      if (!parent_group) {
        util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kGroupObjects, group's parent is "
                     "neither the page or another group. Parent id: %lld", Ll(parent_id));
        return 3;
      }
      parent_group->AddObj(made);
    }
  }
  for (const auto& [parent, ids] : old_parents) parent->ReplaceChildren(ids, true);
  if (auto group = AsElement(FindElement(group_id))) {
    KeepOwnChildren(*page, *group);
    SettleChildren(group, group_record);
  }
  return 0;
}

// An ungroup lets out the members still in the group; a member another change took elsewhere
// meanwhile stays there.
uint32_t CWBData::LoadUngroup(const WBDataEvent& event, const std::shared_ptr<CWBPage>& page) {
  util::SdkLog(kLogInfo, "[CWBData::LoadDataEvent] WBDataEventType::kUngroupObjects");
  if (!page) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, the page doesn't exist...");
    QueuePageEvent(event.page_id(), event);
    return 7;
  }
  if (event.elements_size() == 0) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, failed to ungroup objects. "
                 "Event have no element.");
    return 7;
  }
  const WBDataElement& group_record = event.elements(0);
  const uint64_t group_id = group_record.id();
  // A group deleted here by an own change the others have not heard yet is still theirs: it
  // lets its members out all the same.
  auto group = AsElement(FindElement(group_id));
  if (!(group || page->RemovedObj(group_id)) || !PresentBefore(group_id)) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, group not found...");
    return 3;
  }
  const uint64_t parent_id = RecordParentID(group_record);
  auto parent = AsElement(FindElement(parent_id));
  if (!parent) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, group's parent not found...");
    return 3;
  }
  WBIdSet members;
  for (int i = 1; i < event.elements_size(); ++i) members.insert(event.elements(i).id());
  members.erase(group_id);
  if (WouldLoop(*page, parent_id, members)) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, a member would contain "
                 "itself. Parent id: %lld", Ll(parent_id));
    return 7;
  }
  // The members go to the group's own parent, each record naming it: any other parent would
  // leave an object listed by an element it does not name.
  // A group deleted here keeps the parent a received change put it in since; with none (it
  // left its parent when deleted) the record says where the others have it.
  auto held = group ? group : page->RemovedObj(group_id);
  uint64_t group_parent = 0;
  if (held->GetParentID(group_parent) != 0 || (!group && group_parent == 0)) group_parent = parent_id;
  // An own grouping the others have not heard yet may have taken the group in here: for them
  // it is still where the record says. Into a new group that shows by its presence; into a group
  // the others hold as well only by the parent the group has for them, which decides where the
  // client knows it (the members leave the group then as they do there).
  if (unanswered_ != nullptr) unanswered_->ParentBefore(group_id, group_parent);
  if (group_parent != parent_id && PresentBefore(group_parent)) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, the group's parent is "
                 "%lld, not %lld.", Ll(group_parent), Ll(parent_id));
    return 3;
  }
  for (const WBDataElement& record : event.elements()) {
    auto element = AsElement(FindElement(record.id()));
    if (element && ChangesIdentity(*element, record)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, a record may not "
                   "change an id or type. Element id: %lld", Ll(record.id()));
      return 7;
    }
    if (RecordParentID(record) != parent_id || !NamesOnlyParent(record, parent_id)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, a record does not "
                   "name the group's parent %lld. Element id: %lld", Ll(parent_id), Ll(record.id()));
      return 7;
    }
  }
  // The members go in front of the group's siblings, in the order the record lists them, and
  // the group leaves its parent's list. The ungrouping client let them out into the group's
  // place; it applies its own ungrouping again when the service answers, and a member that an
  // ungrouping let out already (its own, or an earlier one) moves the same way, so that every
  // client ends with the order of the service's sequence.
  if (group && LoadGroupRecord(*page, group, group_record) != 0) {
    util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, failed to load element. "
                 "Element id: %lld", Ll(group_id));
    return 7;
  }
  std::list<uint64_t> children;
  parent->GetChildren(children);
  children.remove(group_id);
  for (int i = 1; i < event.elements_size(); ++i) {
    const WBDataElement& record = event.elements(i);
    if (record.id() == group_id) continue;
    auto element = AsElement(FindElement(record.id()));
    if (!element) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, element not found. "
                   "Element id: %lld", Ll(record.id()));
      continue;
    }
    uint64_t current = 0;
    if (element->GetParentID(current) != 0 || (current != group_id && current != parent_id)) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, %lld is no member of "
                   "the group; skipped.", Ll(record.id()));
      continue;
    }
    if (Proto::LoadElementFromArchive(element, &record) != 0) {
      util::SdkLog(kLogError, "[CWBData::LoadDataEvent]  WBDataEventType::kUngroupObjects, failed to load element. "
                   "Element id: %lld", Ll(record.id()));
      return 7;
    }
    children.remove(record.id());
    children.push_back(record.id());
  }
  parent->SetChildren(children, false);
  if (group) KeepOwnChildren(*page, *group);
  return 0;
}

// The group record as the grouping client wrote it, but for the group's own parent: the group
// stays where the service's order (or a later change of this client) has put it meanwhile,
// inside another group, say, for its ungrouping or deletion to find it there.
uint32_t CWBData::LoadGroupRecord(CWBPage& page, const std::shared_ptr<CWBElement>& group,
                                  const WBDataElement& record) {
  uint64_t parent_id = 0;
  const bool placed = group->GetParentID(parent_id) == 0;
  const uint32_t loaded = Proto::LoadElementFromArchive(group, &record);
  if (placed) group->SetParentIDEx(parent_id, false);
  KeepOwnChildren(page, *group);
  return loaded;
}

void CWBData::KeepOwnChildren(CWBPage& page, CWBElement& group) {
  std::list<uint64_t> children;
  group.GetChildren(children);
  std::list<uint64_t> kept;
  WBIdSet seen;
  for (uint64_t id : children) {
    auto child = page.FindObj(id);
    uint64_t parent_id = 0;
    if (!child || child->GetParentID(parent_id) != 0 || parent_id != group.GetID()) continue;
    if (seen.insert(id).second) kept.push_back(id);
  }
  if (kept != children) group.SetChildren(kept, false);
}

void CWBData::RollBackGroupEvent(const WBDataEvent& event) {
  std::shared_ptr<CWBDoc> doc;
  std::shared_ptr<CWBPage> page;
  if (!GetDocPage(event.doc_id(), event.page_id(), doc, page) || event.elements_size() == 0) return;
  const uint64_t group_id = event.elements(0).id();
  const auto type = static_cast<WBDataEventType>(event.data_event_type());
  WBForwardingGuard quiet(*page, false);
  if (type == WBDataEventType::kGroupObjects) {
    // The members the grouping took go back to the parent the group was made in, where they
    // stand for the others (the group may have moved on since), keeping their place on the
    // board.
    // A group deleted here since still gives them back: they stand in that parent for the others.
    auto group = page->FindObj(group_id);
    auto parent = page->FindObj(RecordParentID(event.elements(0)));
    if (!parent) return;
    std::vector<uint64_t> moved;
    for (int i = 1; i < event.elements_size(); ++i) {
      auto member = std::dynamic_pointer_cast<CWBObj>(page->FindObj(event.elements(i).id()));
      uint64_t current = 0;
      if (!member || member->GetParentID(current) != 0 || current != group_id) continue;
      WBMatrix world = kWBIdentity;
      const bool placed = member->GetWorldTransform(world) == 0;
      member->SetParentIDEx(parent->GetID(), false);
      if (placed) member->SetWorldTransformEx(world, false);
      moved.push_back(member->GetID());
    }
    if (group) group->ReplaceChildren(WBIdSet(moved.begin(), moved.end()), false);
    parent->InsertChildrenAfter(moved, group_id, false);
    return;
  }
  if (type != WBDataEventType::kUngroupObjects) return;
  // For the others the group was gone, or elsewhere, before the ungrouping: its members stayed
  // in it (gone with it when it was deleted), unless another ungrouping let them out first.
  // Later own changes may have taken them on since: to the page, by an ungrouping of the parent,
  // or into a group the others do not have yet, whose grouping, once answered, takes them again.
  const uint64_t parent_id = RecordParentID(event.elements(0));
  std::unordered_map<std::shared_ptr<CWBElement>, WBIdSet> taken;
  auto living = std::dynamic_pointer_cast<CWBObj>(page->FindObj(group_id));
  auto group = living ? living : std::dynamic_pointer_cast<CWBObj>(page->RemovedObj(group_id));
  WBMatrix group_world = kWBIdentity;
  const bool invertible =
      group && group->GetWorldTransform(group_world) == 0 && IsInvertibleMatrix(group_world);
  std::list<uint64_t> back;
  for (int i = 1; i < event.elements_size(); ++i) {
    const uint64_t id = event.elements(i).id();
    auto member = std::dynamic_pointer_cast<CWBObj>(page->FindObj(id));
    uint64_t current = 0;
    if (!member || member->GetParentID(current) != 0) continue;
    if (current != parent_id && current != page->GetID() && PresentBefore(current)) continue;
    auto holder = AsElement(FindElement(current));
    if (unanswered_ != nullptr && unanswered_->LetOutBefore(group_id, id)) continue;
    WBMatrix world = kWBIdentity;
    const bool placed = member->GetWorldTransform(world) == 0;
    member->SetParentIDEx(group_id, false);
    if (placed && invertible) {
      member->SetTransformEx(MultiplyMatrix(world, InvertMatrix(group_world)), false);
    }
    if (holder) taken[holder].insert(id);
    back.push_back(id);
  }
  for (const auto& [holder, ids] : taken) holder->ReplaceChildren(ids, false);
  if (living && !back.empty()) {
    std::list<uint64_t> children;
    living->GetChildren(children);
    children.splice(children.end(), back);
    living->SetChildren(children, false);
    KeepOwnChildren(*page, *living);
  }
}

void CWBData::QueuePageEvent(uint64_t page_id, const WBDataEvent& event) {
  if (sdk_client_ == nullptr) return;
  auto it = pending_page_events_.find(page_id);
  if (it == pending_page_events_.end() && pending_page_events_.size() >= kMaxQueuedPages) {
    util::SdkLog(kLogError, "[CWBData::QueuePageEvent] too many pending pages, event dropped. page_id: %lld",
                 Ll(page_id));
    return;
  }
  const size_t bytes = event.ByteSizeLong();
  if (queued_bytes_ + bytes > kMaxQueuedBytes) {
    util::SdkLog(kLogError, "[CWBData::QueuePageEvent] pending events hold too many bytes, event dropped. "
                 "page_id: %lld", Ll(page_id));
    return;
  }
  auto& queue = pending_page_events_[page_id];
  if (queue.size() >= kMaxQueuedEventsPerPage) {
    util::SdkLog(kLogError, "[CWBData::QueuePageEvent] the page's queue is full, event dropped. page_id: %lld",
                 Ll(page_id));
    return;
  }
  queue.push_back(std::make_shared<WBDataEvent>(event));
  queued_bytes_ += bytes;
}

size_t CWBData::QueuedEventCount(uint64_t page_id) const {
  auto it = pending_page_events_.find(page_id);
  return it == pending_page_events_.end() ? 0 : it->second.size();
}

void CWBData::LoadPageMsgQueue(uint64_t page_id) {
  util::SdkLog(kLogInfo, "[CWBData::LoadPageMsgQueue] load pending msg queue...");
  std::shared_ptr<IWBPage> page;
  if (GetPage(page_id, page) != 0 || !page) {
    util::SdkLog(kLogError, "[CWBData::LoadPageMsgQueue] page not found");
    return;
  }
  // The queue is taken out first: events queued again while replaying are dropped with it.
  auto it = pending_page_events_.find(page_id);
  if (it == pending_page_events_.end()) return;
  std::list<std::shared_ptr<WBDataEvent>> queue = std::move(it->second);
  DropQueue(it);
  for (const auto& event : queue) {
    queued_bytes_ -= std::min(queued_bytes_, event->ByteSizeLong());
    LoadDataEvent(*event);
  }
  it = pending_page_events_.find(page_id);
  if (it != pending_page_events_.end()) DropQueue(it);
}

CWBData::PendingQueues::iterator CWBData::DropQueue(PendingQueues::iterator it) {
  for (const auto& event : it->second) queued_bytes_ -= std::min(queued_bytes_, event->ByteSizeLong());
  return pending_page_events_.erase(it);
}

void CWBData::DropQueuesOfDoc(const std::string& doc_id) {
  for (auto it = pending_page_events_.begin(); it != pending_page_events_.end();) {
    const bool of_doc = !it->second.empty() && it->second.front()->doc_id() == doc_id;
    it = of_doc ? DropQueue(it) : std::next(it);
  }
}

void CWBData::SetDocReceivingRemoteEvent(bool receiving) {
  std::shared_ptr<IWBDoc> face;
  if (GetFirstDoc(face) != 0 || !face) {
    util::SdkLog(kLogError, "[CWBData::SetDocReceivingRemoteEvent] doc not found");
    return;
  }
  auto doc = std::dynamic_pointer_cast<CWBDoc>(face->QueryElement());
  if (!doc) {
    util::SdkLog(kLogError, "[CWBData::SetDocReceivingRemoteEvent] doc error");
    return;
  }
  doc->SetReceivingRemoteEvent(receiving);
}

}  // namespace wbsdk::data
