// Every change of the data model, made here or by a peer, reaches the document as one data event:
// here it becomes the document's bookkeeping (page wrappers, loaded pages, page order, package
// table), the start of picture work for objects the drawables do not draw, and events for the view.
#include <list>
#include <map>
#include <optional>
#include <string>

#include "engine/anno_log.h"
#include "platform/mac/anno_text_conversion.h"
#include "wbsdk/src/data/wb_attr_table.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/doc/dc_doc.h"

using wbsdk::data::CWBData;
using wbsdk::data::CWBData_Event;
using wbsdk::data::CWBDoc;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBPage;
using wbsdk::data::WBDataEventType;
using wbsdk::data::kWBObjImage;

namespace {

// Attribute keys with a meaning of their own for the document.
constexpr uint32_t kChildrenKey = wbsdk::data::WBAttr::kElementChildren;
constexpr uint32_t kTitleKey = 10;
constexpr uint32_t kPackageTableKey = 52;
constexpr uint32_t kAttr59Key = 59;
constexpr uint32_t kAttr74Key = 74;
// In a local-only change: the document's active page.
constexpr uint32_t kActivePageKey = 15;

// Element identity, parent, document id and the like: no object's look changes with them.
bool IsUnreportedKey(uint32_t key) {
  switch (key) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 12: case 16: case 19:
    case 51: case 53:
      return true;
    default:
      return false;
  }
}

// Element types of the children key's owner; unreadable counts as none of them.
constexpr uint32_t kDocElement = 0;
constexpr uint32_t kPageElement = 1;
constexpr uint32_t kObjElement = 2;
constexpr uint32_t kUnknownElement = 3;

uint32_t ElementTypeOf(const std::shared_ptr<IWBElement>& element) {
  uint32_t type = kUnknownElement;
  if (element->GetElementType(type) != 0) return kUnknownElement;
  return type;
}

bool IsSelectedObj(const std::shared_ptr<CDCObj>& obj) {
  auto data = obj != nullptr ? obj->GetWBObj() : nullptr;
  bool selected = false;
  return data != nullptr && data->IsSelected(selected) == 0 && selected;
}

// A peer's object arrives: the ones the drawables cannot draw need their picture, and an object
// in a group drawn as one picture makes that group's picture stale.
void PrepareArrivedObj(CDCDoc& doc, const std::shared_ptr<CDCObj>& obj) {
  std::shared_ptr<CDCObj> group = GetTopLevelGroup(obj);
  if (group == nullptr) {
    if (!obj->IsRenderable()) {
      obj->SetTransformState(kDCCaptureAsked);
      doc.CaptureObjectTransform(obj.get());
    } else if (obj->GetObjType() == kWBObjImage) {
      doc.CaptureImage(obj.get());
    }
    return;
  }
  const uint32_t state = group->GetTransformState();
  if (group->GetLocalFlagB() || state == kDCCaptureAsked) return;
  if (state == kDCCaptureWaiting) {
    // The picture on its way misses this object: it is asked again once it arrives.
    group->SetLocalFlagB();
    return;
  }
  group->SetTransformState(kDCCaptureAsked);
  doc.CaptureObjectTransform(group.get());
}

// The object of that id when the event names the bound document and the active page (given,
// with its id, so that a walk over many keys looks the page up once).
std::shared_ptr<CDCObj> ObjOnActivePage(const CDCDoc& doc, const std::shared_ptr<CDCPage>& active,
                                        uint64_t active_id, const std::string& doc_id,
                                        uint64_t page_id, uint64_t element_id) {
  if (active == nullptr || active_id != page_id) return nullptr;
  if (doc.SDKDocument() == nullptr || GetWBDocId(doc.SDKDocument()) != doc_id) return nullptr;
  return active->FindObj(element_id);
}

}  // namespace

void CDCDoc::ApplySyncChanges(const std::shared_ptr<CWBData_Event>& event) {
  WB_ASSERT_WHITEBOARD_THREAD();
  // Without a bound document there is nothing to match an event against: it is dropped.
  if (event == nullptr || DataDoc() == nullptr) return;
  switch (event->type_) {
    case WBDataEventType::kAddPage: ApplyPageAdded(*event); break;
    case WBDataEventType::kAddObj: ApplyObjAdded(*event); break;
    case WBDataEventType::kDeleteElement: ApplyElementDeleted(*event); break;
    case WBDataEventType::kUpdateAttribute: ApplyAttributesUpdated(*event); break;
    case WBDataEventType::kAppendAttribute:
    case WBDataEventType::kRemoveAttribute: ApplyAttributesAppendedOrRemoved(*event); break;
    case WBDataEventType::kLocalUpdate: ApplyLocalUpdate(*event); break;
    // A new document, groups and ungroups: their children and attribute events tell the rest.
    default: break;
  }
}

std::shared_ptr<CDCObj> CDCDoc::FindEventObj(const std::string& doc_id, uint64_t page_id,
                                             uint64_t element_id) {
  const std::shared_ptr<CDCPage> active = GetActivePage();
  const uint64_t active_id = active != nullptr ? GetWBPageId(active->Page()) : kDCNoElementId;
  return ObjOnActivePage(*this, active, active_id, doc_id, page_id, element_id);
}

void CDCDoc::ApplyPageAdded(const CWBData_Event& event) {
  const uint64_t page_id = event.element_id_;
  std::shared_ptr<IWBPage> page;
  if (DataDoc()->GetPageByID(page_id, page) == 0 && page != nullptr) {
    // A page that arrives again (a peer's undo, a reload) gets a fresh wrapper.
    std::shared_ptr<CDCPage> wrapper = MakeDCPage(page);
    wrapper->SetBackground(default_background_, default_alpha_);
    page_wrappers_[page_id] = std::move(wrapper);
  }
  loaded_pages_.insert(page_id);
  DCDocEventData data;
  data.id = page_id;
  Notify(kDCDocEventPageAdded, data);
}

void CDCDoc::ApplyObjAdded(const CWBData_Event& event) {
  std::shared_ptr<CDCPage> page = GetActivePage();
  std::shared_ptr<CDCObj> obj = page != nullptr ? page->FindObj(event.element_id_) : nullptr;
  if (obj == nullptr) return;
  // A paste reports what it added once, when it is done.
  if (!event.remote_ && suppress_local_adds_) return;
  if (event.remote_) PrepareArrivedObj(*this, obj);
  DCDocEventData data;
  data.flag = event.remote_ ? 1 : 0;
  data.object = std::move(obj);
  Notify(kDCDocEventObjAdded, data);
}

void CDCDoc::ApplyElementDeleted(const CWBData_Event& event) {
  const uint64_t element_id = event.element_id_;
  CWBDoc* doc = DataDoc();
  std::shared_ptr<IWBPage> page;
  if (doc->GetPageByID(element_id, page) == 0 && page != nullptr) {
    // A peer took away the page being edited here: the tool lets go of it first.
    if (event.remote_ && element_id == doc->ActivePageId()) Notify(kDCDocEventEndEditing, {});
    page_wrappers_.erase(element_id);
  }
  DCDocEventData data;
  data.flag = event.remote_ ? 1 : 0;
  data.value = &element_id;
  Notify(kDCDocEventDeleted, data);
}

void CDCDoc::ApplyAttributesUpdated(const CWBData_Event& event) {
  // The active page with its id, and the event's object, each looked up once however many keys
  // changed: a peer's drag sends one such event per step.
  std::optional<std::shared_ptr<CDCPage>> active;
  uint64_t active_id = kDCNoElementId;
  auto active_page = [&]() -> const std::shared_ptr<CDCPage>& {
    if (!active) {
      active = GetActivePage();
      active_id = *active != nullptr ? GetWBPageId((*active)->Page()) : kDCNoElementId;
    }
    return *active;
  };
  std::optional<std::shared_ptr<CDCObj>> changed_obj;
  auto event_obj = [&]() -> const std::shared_ptr<CDCObj>& {
    if (!changed_obj) {
      const std::shared_ptr<CDCPage>& page = active_page();  // sets active_id
      changed_obj =
          ObjOnActivePage(*this, page, active_id, event.doc_id_, event.page_id_, event.element_id_);
    }
    return *changed_obj;
  };
  bool object_attrs_changed = false;
  for (uint32_t key : event.attr_keys_) {  // ascending
    if (DataDoc() == nullptr) return;  // the view left the document on an earlier key's event
    if (IsUnreportedKey(key)) continue;
    switch (key) {
      case kChildrenKey: ApplyChildrenChanged(event); break;
      case kTitleKey: ApplyTitleChanged(); break;
      case kPackageTableKey: ApplyPackageTableChanged(); break;
      case kAttr59Key: ApplyAttr59Changed(); break;
      case kAttr74Key: ApplyAttr74Changed(); break;
      default:
        object_attrs_changed = true;
        // A peer moved or restyled the object: a picture kept of its old transform is over.
        if (event.remote_) EndObjTransform(event_obj());
        break;
    }
  }
  if (!object_attrs_changed || DataDoc() == nullptr) return;
  // The view, told of what the walk changed, may have made another page active meanwhile.
  if (active && DataDoc()->ActivePageId() != active_id) {
    active.reset();
    changed_obj.reset();
  }
  if (active_page() == nullptr || active_id != event.page_id_) return;
  // The view redraws just the object when it is given.
  DCDocEventData data;
  data.object = event_obj();
  Notify(kDCDocEventRedrawPage, data);
  if (event.remote_ && IsSelectedObj(data.object)) Notify(kDCDocEventEndEditing, {});
}

void CDCDoc::ApplyChildrenChanged(const CWBData_Event& event) {
  CWBData* registry = DataRegistry();
  std::shared_ptr<IWBElement> element;
  if (registry == nullptr || registry->GetElement(event.element_id_, element) != 0 ||
      element == nullptr) {
    return;
  }
  const uint32_t type = ElementTypeOf(element);
  if (type == kPageElement || type == kObjElement) {
    Notify(kDCDocEventRedrawPage, {});
    return;
  }
  if (type != kDocElement) return;
  std::list<uint64_t> children;
  element->GetChildren(children);
  DCDocEventData data;
  data.ids.assign(children.begin(), children.end());
  // The first order a peer gives is the order pages are loaded in.
  if (event.remote_ && page_order_.empty()) page_order_ = data.ids;
  data.flag = event.remote_ ? 1 : 0;
  Notify(kDCDocEventPageOrder, data);
}

void CDCDoc::ApplyTitleChanged() {
  std::string utf8;
  if (DataDoc()->GetAttr10(utf8) != 0) {
    ANNO_LOG_WARNING("[CDCDoc::ApplySyncChanges] document attribute 10 cannot be read as text");
    return;
  }
  size_t replaced = 0;
  const std::wstring title = Utf8ToUtf16Units(utf8, &replaced);
  if (replaced != 0) {
    ANNO_LOG_WARNING("[CDCDoc::ApplySyncChanges] document attribute 10 held %zu ill-formed "
                     "UTF-8 sequences, shown as U+FFFD", replaced);
  }
  DCDocEventData data;
  data.value = &title;
  Notify(kDCDocEventDocTitle, data);
}

void CDCDoc::ApplyPackageTableChanged() {
  std::map<uint64_t, std::string> table;
  DataDoc()->GetAttr52(table);
  package_table_ = std::move(table);
  Notify(kDCDocEventPackageTable, {});
}

void CDCDoc::ApplyAttr59Changed() {
  std::string value;
  if (DataDoc()->GetAttr59(value) != 0 || value == attribute59_) return;
  attribute59_ = std::move(value);
  Notify(kDCDocEventAttribute59, {});
}

void CDCDoc::ApplyAttr74Changed() {
  uint32_t value = 0;
  if (DataDoc()->GetAttr74(value) != 0) {
    ANNO_LOG_WARNING("[CDCDoc::ApplySyncChanges] document attribute 74 cannot be read as a number");
    return;
  }
  DCDocEventData data;
  data.value = &value;
  Notify(kDCDocEventAttribute74, data);
}

void CDCDoc::ApplyAttributesAppendedOrRemoved(const CWBData_Event& event) {
  std::shared_ptr<CDCPage> page = GetActivePage();
  std::shared_ptr<CDCObj> obj = page != nullptr ? page->FindObj(event.element_id_) : nullptr;
  if (obj == nullptr) return;
  DCDocEventData data;
  data.flag = event.remote_ ? 1 : 0;
  data.object = std::move(obj);
  Notify(kDCDocEventObjAttrsChanged, data);
}

void CDCDoc::ApplyLocalUpdate(const CWBData_Event& event) {
  for (uint32_t key : event.attr_keys_) {  // ascending
    if (key == kChildrenKey) {
      EndObjTransform(FindEventObj(event.doc_id_, event.page_id_, event.element_id_));
    } else if (key == kActivePageKey) {
      DCDocEventData data;
      data.id = GetActivePageID();
      Notify(kDCDocEventActivePage, data);
      Notify(kDCDocEventRedrawPage, {});
    }
  }
}
