// The document's attributes, pages, active page, event forwarding and undo.
#include "wbsdk/src/data/wb_doc.h"

#include <algorithm>

#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Holds the document's pages in two parallel forms, the page objects in pages_ and their ids in
// the child list attribute, and updates both as pages come, go and change order. Changes are
// announced through OnEvent, which gives the undo record to action_manager_ and passes the event
// on to wbdata_. Deleted pages move to removed_pages_, from where undo and redo fetch them. An
// undo or redo takes a group of records, applies those at document or page level first, then lets
// the active page apply the rest.
constexpr int kLogInfo = 0;
constexpr int kLogDetail = 1;
constexpr int kLogError = 3;
constexpr int32_t kDocID = 9;
constexpr int32_t kActivePageKey = 15;
constexpr uint64_t kUndoCapacity = 100;

long long Ll(uint64_t v) { return static_cast<long long>(v); }

}  // namespace

CWBDoc::CWBDoc(CWBData* wbdata) : wbdata_(wbdata) {
  // Outside client mode action_manager_ stays null, and the undo code allows for that: CanUndo
  // gives false, Undo returns 6 and OnEvent drops the records it is handed.
  if (IsSDKClientMode()) action_manager_ = std::make_unique<ActionManager>(kUndoCapacity, kUndoCapacity);
}

CWBDoc::~CWBDoc() {
  util::SdkLog(kLogInfo, "[CWBDoc::~CWBDoc] deleting doc");
  for (const auto& page : pages_) {
    if (page) util::SdkLog(kLogInfo, "[CWBDoc::~CWBDoc] deleting page_id:%lld", Ll(page->GetID()));
  }
}

std::shared_ptr<IWBDoc> CWBDoc::CreateDoc(CWBData* owner) {
  auto doc = std::make_shared<CWBDoc>(owner);
  doc->SetElementType(static_cast<uint32_t>(WBElementType::kDoc));
  return doc;
}

std::shared_ptr<IWBElement> CWBDoc::QueryElement() {
  return IWBEnableSharedFromThis<IWBElement>::SharedFromThis();
}
std::shared_ptr<IWBDoc> CWBDoc::QueryDoc() { return IWBEnableSharedFromThis<IWBDoc>::SharedFromThis(); }
std::shared_ptr<CWBElement> CWBDoc::Self() {
  return std::dynamic_pointer_cast<CWBElement>(QueryElement());
}

uint32_t CWBDoc::GetDocID(std::string& id) const {
  const uint32_t result = GetTypedAttr(kDocID, id);
  if (result == 6) util::SdkLog(kLogError, "[CWBDoc::GetDocID] doc id not found");
  return result;
}

uint32_t CWBDoc::SetDocID(const std::string& id) {
  const uint32_t result = UpdateStringAttr(kDocID, id, true);
  if (result != 0) util::SdkLog(kLogError, "[CWBDoc::SetDocID] Fail to set Doc ID");
  return result;
}

// The result of the update is dropped, here and in the setters down to SetAttr58, so 0 does not
// prove that the value was stored; SetDocID does pass a failure on.
uint32_t CWBDoc::SetAttr10(const std::string& value) {
  UpdateStringAttr(10, value, true);
  return 0;
}
uint32_t CWBDoc::SetAttr12(uint32_t value) {
  UpdateUint32Attr(12, value, true);
  return 0;
}
uint32_t CWBDoc::SetAttr13(bool value) {
  UpdateBoolAttr(13, value, true);
  return 0;
}
uint32_t CWBDoc::SetAttr14(uint32_t value) {
  UpdateUint32Attr(14, value, true);
  return 0;
}
uint32_t CWBDoc::SetAttr57(bool value) {
  UpdateBoolAttr(57, value, true);
  return 0;
}
uint32_t CWBDoc::SetAttr58(bool value) {
  UpdateBoolAttr(58, value, true);
  return 0;
}

// Takes over the operation: past the null check the caller's pointer ends up empty, whether or not
// there was an action_manager_ to store it. The record is stored before observers hear of the
// event. Either argument may be null.
uint32_t CWBDoc::OnEvent(const std::shared_ptr<CWBData_Event>& event,
                         std::unique_ptr<UserOperation>& operation) {
  if (wbdata_ == nullptr) {
    util::SdkLog(kLogError, "[CWBDoc::OnEvent] wbdata_ is null");
    return 6;
  }
  if (operation && action_manager_) action_manager_->AddOperation(std::move(operation));
  operation.reset();
  if (event) {
    std::string id;
    if (GetTypedAttr(kDocID, id) != 0) id.clear();
    event->doc_id_ = id;
    event->remote_ = receiving_remote_event_;
    wbdata_->NotifyDocObservers(event);
  }
  return 0;
}

uint32_t CWBDoc::SetActivePage(uint64_t id) {
  util::SdkLog(kLogDetail, "[CWBDoc::SetActivePage] update active_page_id_ %llu -> %llu.",
               static_cast<unsigned long long>(active_page_id_), static_cast<unsigned long long>(id));
  // Only the reserved id is refused. Whether the document holds the page is not checked, so
  // GetActivePage may still return 6 afterwards, and setting the same id again fires another
  // event.
  if (id == kNoActivePage) return 6;
  active_page_id_ = id;
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kLocalUpdate, GetID(), this,
                                               static_cast<uint32_t>(kActivePageKey));
  // An empty operation keeps page switches out of the undo history.
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
  return 0;
}

uint32_t CWBDoc::SetActivePage(const std::shared_ptr<IWBPage>& page) {
  auto element = page ? std::dynamic_pointer_cast<CWBElement>(page->QueryElement()) : nullptr;
  if (!element) {
    util::SdkLog(kLogError, "[CWBDoc::SetActivePage] element is nullptr");
    return 2;
  }
  SetActivePage(element->GetID());
  return 0;
}

std::shared_ptr<CWBPage> CWBDoc::FindPage(uint64_t id) const {
  for (const auto& page : pages_) {
    if (page && page->GetID() == id) return std::dynamic_pointer_cast<CWBPage>(page);
  }
  return nullptr;
}

uint32_t CWBDoc::GetActivePage(std::shared_ptr<IWBPage>& page) {
  auto found = FindPage(active_page_id_);
  if (!found) return 6;
  page = found;
  return 0;
}

uint32_t CWBDoc::SetElementIDPrefix(uint32_t prefix) {
  SetMyUserIndex(prefix);
  return 0;
}

uint32_t CWBDoc::GetElementIDPrefix(uint32_t& prefix) const {
  prefix = GetMyUserIndex();
  return 0;
}

void CWBDoc::FireAddPage(CWBPage& page, std::unique_ptr<UserOperation> operation) {
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddPage, page.GetID(), &page,
                                               static_cast<uint32_t>(WBAttr::kElementID));
  OnEvent(event, operation);
}

uint32_t CWBDoc::CreateAndAddPage(std::shared_ptr<IWBPage>& out) {
  out = CWBPage::CreatePage();
  auto page = std::dynamic_pointer_cast<CWBPage>(out);
  if (!page) return 6;
  // The page is in pages_ and has its parent before the event goes out, so it can be looked up by
  // id at that moment. It joins the child list only afterwards, so GetPageCount does not count it
  // yet.
  pages_.push_back(page);
  page->SetParent(QueryElement());
  // Element id and page id are the same here; that equality is how UndoDocOperation recognises a
  // step on a whole page.
  auto operation = std::make_unique<UserOperation>(page->GetID(), page->GetID());
  operation->added = true;
  FireAddPage(*page, std::move(operation));
  AddChild(page->GetID(), true);
  return 0;
}

// No duplicate check is made, unlike in AddPage, so the id has to be new to the document. The add
// event carries no undo record.
uint32_t CWBDoc::CreateAndAddPageWithID(uint64_t id) {
  auto page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  if (!page) {
    util::SdkLog(kLogError, "[CWBDoc::CreateAndAddPageWithID] Page creation failure.");
    return 2;
  }
  page->SetElementID(id);
  pages_.push_back(page);
  page->SetParent(QueryElement());
  FireAddPage(*page, nullptr);
  AddChild(page->GetID(), true);
  return 0;
}

void CWBDoc::OnDocMetaChange() {
  if (wbdata_ == nullptr) {
    util::SdkLog(kLogError, "[CWBDoc::OnDocMetaChange] wbdata is null");
    return;
  }
  std::string id;
  if (GetTypedAttr(kDocID, id) != 0) id.clear();
  wbdata_->OnDocMetaChange(id);
}

void CWBDoc::OrderPagesLike(const std::list<uint64_t>& order) {
  std::list<uint64_t> held;
  for (const auto& page : pages_) held.push_back(page->GetID());
  const std::list<uint64_t> ordered = OrderIdListLike(held, order);
  if (ordered == held) return;
  std::list<std::shared_ptr<CWBElement>> pages;
  for (uint64_t id : ordered) {
    // Splicing moves the list nodes, so no page is copied or released. It relies on ordered
    // holding exactly the ids of held: pages 1, 2, 3 with the order 3, 1, 2 move over one by one,
    // and pages_ is empty before the assignment below.
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [id](const auto& page) { return page->GetID() == id; });
    pages.splice(pages.end(), pages_, it);
  }
  pages_ = std::move(pages);
  std::list<uint64_t> children;
  if (GetListAttr(WBAttr::kElementChildren, children) == 0) {
    // The child list takes the same order, since GetPageByIndex counts along it and not along
    // pages_.
    SetChildren(OrderIdListLike(children, ordered), false);
  }
  OnDocMetaChange();
}

uint32_t CWBDoc::AddPage(const std::shared_ptr<IWBPage>& face, bool record) {
  auto page = face ? std::dynamic_pointer_cast<CWBPage>(face->QueryElement()) : nullptr;
  if (!page) {
    util::SdkLog(kLogError, "[CWBDoc::AddPage] Page is null");
    return 2;
  }
  std::string doc_id;
  if (GetTypedAttr(kDocID, doc_id) != 0) doc_id.clear();
  util::SdkLog(kLogInfo,
               "[CWBDoc::AddPage] adding a page page_id: %lld , CWPage*: %p to doc_id: {E}%s{/E}",
               Ll(page->GetID()), static_cast<void*>(page.get()), doc_id.c_str());
  // A page id from a peer that another element of the document carries (the document, an
  // object) would hide that element from every lookup: refused like a second page.
  if (FindPage(page->GetID()) || FindElementInDoc(page->GetID())) {
    util::SdkLog(kLogError, "[CWBDoc::AddPage] page_id already exists");
    return 6;
  }
  std::unique_ptr<UserOperation> operation;
  {
    // The block ends this guard before FireAddPage: the list change happens under it, the add
    // event does not, unless the caller holds a guard as well, as LoadPage does.
    WBSendLocalEventsOff quiet(wbdata_);
    pages_.push_back(page);
    page->SetParent(QueryElement());
    if (record) {
      operation = std::make_unique<UserOperation>(page->GetID(), page->GetID());
      operation->added = true;
    }
    AddChild(page->GetID(), false);
  }
  FireAddPage(*page, std::move(operation));
  page->NotifyObjsAdded();
  util::SdkLog(kLogInfo, "[CWBDoc::AddPage] adding a page END");
  OnDocMetaChange();
  return 0;
}

// First half of a deletion: the id leaves the child list and the delete event goes out, while the
// page itself stays in pages_ until DeletePage.
uint32_t CWBDoc::RemovePage(uint64_t id, bool record) {
  auto page = FindPage(id);
  if (!page) return 6;
  std::unique_ptr<UserOperation> operation;
  if (record) {
    operation = std::make_unique<UserOperation>(id, id);
    operation->deleted = true;
  }
  {
    WBSendLocalEventsOff quiet(wbdata_);
    RemoveChild(id, false);
  }
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kDeleteElement, id, page.get(),
                                               static_cast<uint32_t>(WBAttr::kElementID));
  OnEvent(event, operation);
  return 0;
}

// Second half of a deletion: moves the page to removed_pages_ and picks a new active page if
// needed. The child list should have lost the id already, as GetPageByIndex below reads that list.
uint32_t CWBDoc::DeletePage(uint64_t id) {
  int32_t position = -1;
  int32_t index = 0;
  for (auto it = pages_.begin(); it != pages_.end(); ++it, ++index) {
    if (*it && (*it)->GetID() == id) {
      position = index;
      // A copy kept from an earlier deletion of this id (a peer brought the page back since) is
      // stale: the page as it stands now is the one an undo brings back.
      removed_pages_.remove_if([id](const auto& removed) { return removed && removed->GetID() == id; });
      // Stored before the erase, so the page object survives for BringBackPage. The erase
      // invalidates the iterator, hence the break.
      removed_pages_.push_back(*it);
      pages_.erase(it);
      break;
    }
  }
  if (active_page_id_ == id) {
    if (pages_.empty()) {
      WBSendLocalEventsOff quiet(wbdata_);
      SetActivePage(0);
    } else {
      // The left neighbour becomes active, or the new first page if the first was deleted. From
      // pages 10, 20, 30, deleting 20 has position 1 and shows index 0, page 10; deleting 10 has
      // position 0 and shows index 0, now page 20.
      const uint32_t before = position > 0 ? static_cast<uint32_t>(position - 1) : 0;
      std::shared_ptr<IWBPage> next;
      if (GetPageByIndex(before, next) == 0 && next) {
        SetActivePage(next);
      } else if (pages_.front()) {
        SetActivePage(pages_.front()->GetID());
      } else {
        util::SdkLog(kLogError, "[CWBDoc::DeletePage] Fail to set active page");
      }
    }
  }
  OnDocMetaChange();
  return 0;
}

uint32_t CWBDoc::DeletePageByID(uint64_t id, bool record) {
  // The order is fixed: RemovePage finds the page through pages_, from which DeletePage takes it.
  // An unknown id gives 0 as well.
  RemovePage(id, record);
  DeletePage(id);
  return 0;
}

uint32_t CWBDoc::DeleteWBPage(const std::shared_ptr<IWBPage>& page, bool record) {
  auto element = page ? std::dynamic_pointer_cast<CWBElement>(page->QueryElement()) : nullptr;
  if (!element) return 2;
  return DeletePageByID(element->GetID(), record);
}

// Counts along pages_. A page that is not held gives the result 0 and the index -1, so callers
// have to test the index; on 2 the index is left untouched.
uint32_t CWBDoc::GetPageIndex(const std::shared_ptr<IWBPage>& page, int32_t& index) const {
  auto element = page ? std::dynamic_pointer_cast<CWBElement>(page->QueryElement()) : nullptr;
  if (!element) return 2;
  index = -1;
  int32_t i = 0;
  for (const auto& entry : pages_) {
    if (entry && entry->GetID() == element->GetID()) {
      index = i;
      break;
    }
    ++i;
  }
  return 0;
}

uint32_t CWBDoc::GetPageCount(uint32_t& count) const {
  count = GetChildCount();
  return 0;
}

// On 6 and 1 the page argument is left as it was, which LoadPagePackage relies on when it tests
// its pointer instead of the result.
uint32_t CWBDoc::GetPageByID(uint64_t id, std::shared_ptr<IWBPage>& page) const {
  for (const auto& entry : pages_) {
    if (!entry || entry->GetID() != id) continue;
    auto found = entry->QueryPage();
    if (!found) return 1;
    page = found;
    return 0;
  }
  return 6;
}

std::shared_ptr<CWBElement> CWBDoc::GetChildByIndex(uint32_t index) {
  std::list<uint64_t> children;
  GetChildren(children);
  // Has to come before std::next, which must not step past the end: with three children, index 3
  // is refused.
  if (index >= children.size()) {
    util::SdkLog(kLogError,
                 "[CWBDoc::GetChildByIndex] Failed to get child by index. index:%d childlist size:%d",
                 static_cast<int>(index), static_cast<int>(children.size()));
    return nullptr;
  }
  return FindElementInDoc(*std::next(children.begin(), index));
}

uint32_t CWBDoc::GetPageByIndex(uint32_t index, std::shared_ptr<IWBPage>& page) {
  util::SdkLog(kLogInfo, "[CWBDoc::GetPageByIndex] getting page at index: %d", static_cast<int>(index));
  auto element = GetChildByIndex(index);
  if (!element) {
    util::SdkLog(kLogError, "[CWBDoc::GetPageByIndex] failed with GetChildByIndex");
    return 6;
  }
  if (element->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kPage)) {
    util::SdkLog(kLogError, "[CWBDoc::GetPageByIndex] incorrect element type");
    return 1;
  }
  auto found = element->QueryPage();
  if (!found) {
    util::SdkLog(kLogError, "[CWBDoc::GetPageByIndex] failed with casting");
    return 1;
  }
  page = found;
  return 0;
}

std::shared_ptr<CWBElement> CWBDoc::FindElementInDoc(uint64_t id) {
  // The document answers for its own id first, then each page is searched and the first hit wins.
  // An id shared by two elements would therefore hide the later one.
  if (id == GetID()) return Self();
  for (const auto& entry : pages_) {
    auto page = std::dynamic_pointer_cast<CWBPage>(entry);
    if (!page) continue;
    if (auto found = page->FindElement(id)) return found;
  }
  return nullptr;
}

uint32_t CWBDoc::AddChildElement(const std::shared_ptr<IWBElement>& child) {
  if (!child) return 2;
  return AddPage(child->QueryPage(), true);
}

uint32_t CWBDoc::RemoveChildElement(const std::shared_ptr<IWBElement>& child) {
  if (!child) return 2;
  return DeleteWBPage(child->QueryPage(), true);
}

// Undo.

uint32_t CWBDoc::CanUndo(bool& can) const {
  can = action_manager_ && action_manager_->CanUndo();
  return 0;
}

uint32_t CWBDoc::CanRedo(bool& can) const {
  can = action_manager_ && action_manager_->CanRedo();
  return 0;
}

uint32_t CWBDoc::CommitOperations() {
  if (action_manager_) action_manager_->CommitOperations();
  return 0;
}

std::shared_ptr<UserOperationGroup> CWBDoc::GetUserOperation(uint64_t element_id, uint32_t kind) {
  return action_manager_ ? action_manager_->FindOperation(element_id, kind) : nullptr;
}

uint32_t CWBDoc::Undo() {
  if (!action_manager_) return 6;
  // PopUndo leaves the group on the redo side, which is why code that declines to apply it calls
  // PopRedo to put it back.
  auto group = action_manager_->PopUndo();
  if (!group) return 6;
  const uint32_t applied = ApplyOperationGroup(group, true);
  if (applied != 0) return applied;
  return RefreshAfterOperation(group, true);
}

uint32_t CWBDoc::Redo() {
  if (!action_manager_) return 6;
  auto group = action_manager_->PopRedo();
  if (!group) return 6;
  // Page steps come first, so that a page brought back is there, and active, when
  // RefreshAfterOperation applies the object steps of the group.
  for (const auto& [id, op] : group->operations) {
    if (op && IsDocOrPageLevel(*op)) RedoDocOperation(id, *op);
  }
  return RefreshAfterOperation(group, false);
}

uint32_t CWBDoc::ApplyOperationGroup(const std::shared_ptr<UserOperationGroup>& group, bool undo) {
  if (!group) return 2;
  if (!undo) {
    for (const auto& [id, op] : group->operations) {
      if (op && IsDocOrPageLevel(*op)) RedoDocOperation(id, *op);
    }
    return 0;
  }
  // Looks for a record that added the active page. With page 7 alone in pages_, active and marked
  // as added, the group is put back and the answer is 6.
  auto active = group->operations.find(active_page_id_);
  if (pages_.size() < 2 && active != group->operations.end() && active->second &&
      active->second->added && action_manager_) {
    // The only page of a document is never undone away.
    action_manager_->PopRedo();
    return 6;
  }
  for (const auto& [id, op] : group->operations) {
    if (op && IsDocOrPageLevel(*op)) UndoDocOperation(id, *op);
  }
  return 0;
}

void CWBDoc::BringBackPage(uint64_t id) {
  for (auto it = removed_pages_.begin(); it != removed_pages_.end(); ++it) {
    if (!*it || (*it)->GetID() != id) continue;
    if (FindPage(id)) {
      // A peer brought a page of this id back meanwhile: it stands, the removed copy goes.
      removed_pages_.erase(it);
      return;
    }
    // The cast and the push_back both need the entry before it is erased; afterwards the iterator
    // is invalid, so the loop is left by a return.
    auto page = std::dynamic_pointer_cast<CWBPage>(*it);
    pages_.push_back(*it);
    removed_pages_.erase(it);
    // The page's record names its objects but does not carry them: they follow, so that a
    // peer that dropped the page gets it back whole.
    if (page) {
      FireAddPage(*page, nullptr);
      page->AnnounceObjsInZorder();
    }
    AddChild(id, false);
    OnDocMetaChange();
    SetActivePage(id);
    return;
  }
}

// A step on the document's own values. Its children are its pages, which come and go by their
// own steps: the recorded list goes back as an order of the pages held now (a page added or
// deleted since, here or by a peer, stays as it is), and the page list follows.
void CWBDoc::WriteBackDocValues(const UserOperation::ValueMap& values) {
  for (const auto& [key, value] : values) {
    if (key != static_cast<uint32_t>(WBAttr::kElementChildren)) {
      SetAttribute(static_cast<int32_t>(key), value, false);
      continue;
    }
    const auto* recorded = value ? AttrDataAs<std::list<uint64_t>>(value.get()) : nullptr;
    if (recorded == nullptr) continue;
    std::list<uint64_t> now;
    GetChildren(now);
    const std::list<uint64_t> ordered = OrderIdListLike(now, recorded->value);
    if (ordered != now) SetChildren(ordered, false);
    // Called even when the child list was right already, because pages_ may stand in a different
    // order.
    OrderPagesLike(ordered);
  }
}

void CWBDoc::UndoDocOperation(uint64_t element_id, const UserOperation& op) {
  // A page_id of 0 with the document's own id marks a step on its attributes, equal ids a step on
  // a page; anything else falls through without effect. Deletions pass false, so undoing one step
  // does not record another.
  if (op.page_id == 0 && element_id == GetID()) {
    WriteBackDocValues(op.attribute_before);
  } else if (op.page_id == element_id && op.added) {
    DeletePageByID(element_id, false);
  } else if (op.page_id == element_id && op.deleted) {
    BringBackPage(element_id);
  }
}

void CWBDoc::RedoDocOperation(uint64_t element_id, const UserOperation& op) {
  if (op.page_id == 0 && element_id == GetID()) {
    WriteBackDocValues(op.attribute_after);
  } else if (op.page_id == element_id && op.added) {
    // Works because the undo of an addition went through DeletePageByID, which put the page into
    // removed_pages_.
    BringBackPage(element_id);
  } else if (op.page_id == element_id && op.deleted) {
    DeletePageByID(element_id, false);
  }
}

uint32_t CWBDoc::RefreshAfterOperation(const std::shared_ptr<UserOperationGroup>& group,
                                       bool undo) {
  if (!group) return 2;
  // A change on another page: that page is shown and the group goes back where it came from,
  // untouched, so that the next undo (redo) applies the whole group there rather than the
  // records of one page now and the rest again later.
  for (const auto& [id, op] : group->operations) {
    if (!AppliesOnPage(op.get()) || op->page_id == active_page_id_) continue;
    // With page 5 active and a record for page 8, this call shows page 8 and returns 0 before any
    // object step is applied; the next undo finds page 8 active and applies the record.
    SetActivePage(op->page_id);
    if (action_manager_) {
      if (undo) action_manager_->PopRedo();
      else action_manager_->PopUndo();
    }
    return 0;
  }
  for (const auto& [id, op] : group->operations) {
    if (!AppliesOnPage(op.get())) continue;
    std::shared_ptr<IWBPage> face;
    // Past the first loop, each record that applies on a page belongs to the active one. A 6 means
    // that the active page is not held.
    if (GetActivePage(face) != 0) return 6;
    auto page = std::dynamic_pointer_cast<CWBPage>(face);
    if (!page) return 6;
    if (undo) page->UndoOperation(id, op.get());
    else page->RedoOperation(id, op.get());
  }
  return 0;
}

// Document and page steps are undone just for the ids in refused, object steps for the whole
// group, each on its own page rather than the active one. With page steps for 3 and 9 and only 9
// refused, the step for 3 stands.
uint32_t CWBDoc::RollBackOperationGroup(const std::shared_ptr<UserOperationGroup>& group,
                                       const std::set<uint64_t>& refused) {
  if (!group) return 2;
  for (const auto& [id, op] : group->operations) {
    if (op && IsDocOrPageLevel(*op) && refused.count(id) != 0) UndoDocOperation(id, *op);
  }
  for (const auto& [id, op] : group->operations) {
    if (!AppliesOnPage(op.get())) continue;
    // A page that is gone holds nothing to take back.
    if (auto page = FindPage(op->page_id)) page->UndoOperation(id, op.get());
  }
  return 0;
}

}  // namespace wbsdk::data
