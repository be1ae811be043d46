// The classic annotation document: set-up and ids, reporting to the views, undo availability and
// page-aware undo, the object, arrow and page operations, and paging.
#include "anno/doc/anno_doc.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>
#include <vector>

#include "anno/doc/anno_doc_cmd.h"
#include "engine/anno_log.h"

namespace {

// Answers are merged with | throughout this document, so 0 has to mean success: one failing step
// then leaves the merged answer nonzero, whatever the other steps say.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Shared by every document of the process. It is atomic so that two documents made at once on
// different threads draw different numbers; relaxed order is enough because no other data depends
// on it.
std::atomic<uint32_t> g_doc_counter{0};

bool IsArrowKind(const CAnnoObj& object) {
  return object.Kind() == AnnoObjKind::kArrow || object.Kind() == AnnoObjKind::kWindowArrow;
}

// An object is identified by its owner and its object id together; equal ids of two different
// users are two different objects.
bool SameKey(const CAnnoObj& a, const CAnnoObj& b) {
  return a.OwnerUserId() == b.OwnerUserId() && a.GetObjId() == b.GetObjId();
}

// Calls fn on every view, in attachment order. A view may attach or detach while it is called:
// the walk goes over a copy and skips any view that has left the live list meanwhile.
template <typename Fn>
uint32_t ForEachAttached(const std::vector<CAnnoDocObserver*>& live, Fn fn) {
  // Pointers are copied, not views. A view attached during the walk is missing from the copy and
  // is first called by the next report.
  const std::vector<CAnnoDocObserver*> snapshot = live;
  uint32_t result = kOk;
  for (CAnnoDocObserver* observer : snapshot) {
    // The pointer is looked up in the live list before it is used: a view that detached during an
    // earlier call may be destroyed already and must not be touched.
    if (observer == nullptr || std::find(live.begin(), live.end(), observer) == live.end()) {
      continue;
    }
    // A view that fails does not stop the walk; the later views are still called and the failure
    // stays in the merged answer.
    result |= fn(*observer);
  }
  return result;
}

// The walk visits the whole list, so the null test is what keeps the first hit from being
// overwritten by later visible pages. Null when the list is empty or all its pages are removed.
CAnnoPage* FirstVisiblePage(const CAnnoPages& pages) {
  CAnnoPage* first = nullptr;
  pages.ForEachPage([&](CAnnoPage& page) {
    if (first == nullptr && !page.IsRemoved()) first = &page;
  });
  return first;
}

// The record names either one object or, without one, object ids of its user.
uint32_t RemoveEventObjs(CAnnoPage& page, const tagAnnoDocEvent& event, uint32_t& count) {
  // With object ids the owner comes from the record's user_id, so one record can name objects of a
  // single user only.
  return event.object != nullptr ? page.RemoveObj(event.object, count)
                                 : page.RemoveObjIds(event.user_id, event.object_ids, count);
}

uint32_t RestoreEventObjs(CAnnoPage& page, const tagAnnoDocEvent& event, uint32_t& count) {
  return event.object != nullptr ? page.RestoreObj(event.object, count)
                                 : page.RestoreObjIds(event.user_id, event.object_ids, count);
}

// Applies change (RemoveEventObjs or RestoreEventObjs) on the record's page and reports kind
// when any object changed: a partial change still changed the page, the views must hear of it.
template <typename Change>
uint32_t ChangeObjsAndReport(CAnnoDoc& doc, const tagAnnoDocEvent& event, uint32_t& count,
                             Change change, AnnoDocEventKind kind) {
  count = 0;
  // An id that is not in the list falls back to the current page, so this fails only when there is
  // no page at all.
  CAnnoPage* page = doc.ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  const uint32_t result = change(*page, event, count);
  // Nothing changed, so no view is called; the answer is still the one from the page, which may be
  // a failure.
  if (count == 0) return result;
  return result | doc.NotifyAllViews(kind, event);
}

}  // namespace

// The masked bits come from the counter and the rest from the user id. If the mask were 0xFF, say,
// counter 5 and user 0x1200 would give 0x1205. Counters that differ only outside the mask give the
// same id for the same user.
uint32_t NextAnnoDocId(uint32_t user_id) {
  // fetch_add returns the value before the addition; the + 1 makes the first document use 1 rather
  // than 0.
  const uint32_t counter = g_doc_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return (counter & CAnnoDocId::kCounterMask) | (user_id & ~CAnnoDocId::kCounterMask);
}

// ---- Life -------------------------------------------------------------------------------------

CAnnoDoc::CAnnoDoc(uint32_t local_user_id, uint32_t mode, uint32_t undo_scope,
                   uint32_t arrow_flags)
    : local_user_id_(local_user_id),
      mode_(mode),
      undo_scope_(undo_scope),
      pages_(MakeAnnoRef<CAnnoPages>()),
      obj_factory_(local_user_id, mode),
      arrow_factory_(local_user_id, mode, arrow_flags),
      cmd_stack_(std::make_unique<CAnnoCmdStackImpl>()) {
  // Replaces the stack's own default of 100 before the first command can be pushed.
  cmd_stack_->SetDepthLimit(kCmdDepthLimit);
  SetDocId(NextAnnoDocId(local_user_id));
}

// The order matters. The commands go first, while the pages and the factories still exist, because
// page commands are built with a reference to this document. The current page's reference goes
// before the list that also holds the page.
CAnnoDoc::~CAnnoDoc() {
  cmd_stack_.reset();
  current_page_.Reset();
  pages_.Reset();  // the list detaches its pages from this document
  arrow_factory_.Clear();
  observers_.clear();
}

uint32_t CAnnoDoc::Init() {
  if (!pages_) return kFailed;
  // A document gets its first page once; a second call changes nothing and answers 1.
  if (current_page_) {
    ANNO_LOG_WARNING("[CAnnoDoc::Init] document 0x%08x has its first page already", GetDocId());
    return kFailed;
  }
  auto page = MakeAnnoRef<CAnnoPage>();
  // Set before the page is initialised, so that whatever the page reports from then on finds this
  // document listening.
  page->SetObserver(this);
  current_page_ = page;
  // The first page takes its colour and float value from the page list, as pages made later by
  // CreatePage do.
  uint32_t result = page->Init(local_user_id_, static_cast<uint8_t>(undo_scope_), pages_->Color(),
                               pages_->FloatValue());
  result |= pages_->Append(page.Get());
  tagAnnoDocEvent event = MakeEvent(page->GetPageId());
  event.page = page.Get();
  // Remote views are not told of the first page. A local view has to be attached before Init to
  // hear of it here.
  return result | NotifyLocalViews(AnnoDocEventKind::kAddPage, event);
}

// The pointer is borrowed: a view has to be removed before it is destroyed. Duplicates are not
// filtered, so a view added twice is called twice per report, and one RemoveObserver takes out
// both entries.
void CAnnoDoc::AddObserver(CAnnoDocObserver* observer) { observers_.push_back(observer); }

void CAnnoDoc::RemoveObserver(CAnnoDocObserver* observer) {
  std::erase(observers_, observer);
}

CAnnoCanvasView* CAnnoDoc::GetLocalCanvasView() const {
  for (CAnnoDocObserver* observer : observers_) {
    if (observer == nullptr) return nullptr;
    if (observer->GetViewType() == CAnnoDocObserver::kViewTypeLocal) {
      // The first local view in attachment order decides, even if the canvas it returns is null.
      return observer->GetCanvasView();
    }
  }
  return nullptr;
}

uint32_t CAnnoDoc::SetLocalUserName(const std::wstring& name) {
  // Kept whatever happens next: the draw request and arrows made later carry it.
  local_user_name_ = name;
  // Without a user id there is no arrow to look up. The name is stored by now, so this counts as
  // success.
  if (local_user_id_ == kAnnoUnsetUserId) return kOk;
  CAnnoObj* arrow = arrow_factory_.FindArrow(local_user_id_);
  if (arrow == nullptr) return kOk;
  auto* naming = dynamic_cast<CAnnoArrowName*>(arrow);
  // An arrow that cannot carry a name, or whose SetArrowName answers false, leaves nothing to
  // report.
  if (naming == nullptr || !naming->SetArrowName(name)) return kOk;
  if (!current_page_) return kFailed;
  tagAnnoDocEvent event = MakeEvent(CurrentPageId());
  event.object = arrow;
  return NotifyAllViews(AnnoDocEventKind::kChangeArrow, event);
}

uint32_t CAnnoDoc::RequestDraw() {
  // The request concerns the document as a whole, so it names no page.
  tagAnnoDocEvent event = MakeEvent(kAnnoDocNoPage);
  event.user_name = local_user_name_;
  return NotifyRemoteViews(AnnoDocEventKind::kDocRequestDraw, event);
}

// Acknowledgements change nothing in this document; the 0 only tells the caller that they were
// accepted.
uint32_t CAnnoDoc::OnDrawAck(tagAnnoDocEvent& /*event*/) { return kOk; }

uint32_t CAnnoDoc::OnObjAck(tagAnnoDocEvent& /*event*/) { return kOk; }

// ---- Reporting --------------------------------------------------------------------------------

uint32_t CAnnoDoc::NotifyViews(ViewFilter filter, AnnoDocEventKind kind,
                               const tagAnnoDocEvent& event) {
  // The filter is applied per view at the moment it is called. A view whose type is neither local
  // nor remote gets no document event, not even with kAll.
  return ForEachAttached(observers_, [&](CAnnoDocObserver& observer) -> uint32_t {
    const uint32_t type = observer.GetViewType();
    const bool local = type == CAnnoDocObserver::kViewTypeLocal;
    const bool remote = type == CAnnoDocObserver::kViewTypeRemote;
    const bool wanted = filter == ViewFilter::kAll      ? (local || remote)
                        : filter == ViewFilter::kLocal ? local
                                                       : remote;
    // A view that is passed over answers 0, so it cannot turn the merged answer into a failure.
    return wanted ? observer.OnDocEvent(kind, event) : kOk;
  });
}

uint32_t CAnnoDoc::NotifyLocalViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  return NotifyViews(ViewFilter::kLocal, kind, event);
}

uint32_t CAnnoDoc::NotifyRemoteViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  // An event that came from a peer would be echoed if it went to the remote views again, so it is
  // refused before any view is called.
  if (event.IsReceived()) {
    ANNO_LOG_WARNING("[CAnnoDoc::NotifyRemoteViews] a received %s is not sent back out",
                     AnnoDocEventName(kind));
    return kFailed;
  }
  return NotifyViews(ViewFilter::kRemote, kind, event);
}

uint32_t CAnnoDoc::NotifyAllViews(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  // A local change goes to both kinds of view; a received one narrows to the local views instead
  // of failing as NotifyRemoteViews does.
  return NotifyViews(event.IsReceived() ? ViewFilter::kLocal : ViewFilter::kAll, kind, event);
}

uint32_t CAnnoDoc::Report(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  // Here the audience depends on the kind of event as well as on its origin, whereas
  // NotifyAllViews looks at the origin alone.
  switch (AnnoDocEventRoute(kind, event.IsReceived())) {
    case AnnoDocAudience::kAllViews:
      return NotifyViews(ViewFilter::kAll, kind, event);
    case AnnoDocAudience::kLocalViews:
      return NotifyViews(ViewFilter::kLocal, kind, event);
    case AnnoDocAudience::kRemoteViews:
      return NotifyViews(ViewFilter::kRemote, kind, event);
  }
  // Reached when the route names none of the three audiences: no view is called and the answer is
  // 1.
  return kFailed;
}

uint32_t CAnnoDoc::NotifyUndoState(uint32_t flags) {
  // All values are read once before the walk, so every view gets the same picture even if one of
  // them changes the document while it is called.
  const bool can_undo = CanUndo();
  const bool can_redo = CanRedo();
  const uint32_t page_number = current_page_ ? current_page_->PageNumber() : 0;
  const uint32_t page_count = pages_ ? pages_->PagesShown() : 0;
  return ForEachAttached(observers_, [&](CAnnoDocObserver& observer) {
    uint32_t result = kOk;
    // The flags are independent bits. One view gets all its requested calls before the next view
    // gets its first, and the view type is not looked at.
    if ((flags & kNotifyUndoState) != 0) result |= observer.OnUndoStateChanged(can_undo, can_redo);
    if ((flags & kNotifyModified) != 0) result |= observer.OnDocModified();
    if ((flags & kNotifyPageNumber) != 0) {
      result |= observer.OnPageNumberChanged(page_number, page_count);
    }
    return result;
  });
}

uint32_t CAnnoDoc::NotifyDrawRequested() {
  return ForEachAttached(observers_,
                         [](CAnnoDocObserver& observer) { return observer.OnDrawRequested(); });
}

uint32_t CAnnoDoc::OnPageEvent(CAnnoPage& /*page*/, uint32_t event, uint64_t first,
                               uint64_t /*second*/) {
  // Other page events are refused with 1. For this one, a nonzero first value is passed on to the
  // views as true.
  if (event != CAnnoPageObserver::kEventEmptyChanged) return kFailed;
  return ForEachAttached(observers_, [first](CAnnoDocObserver& observer) {
    return observer.OnPageEmptyChanged(first != 0, 0);
  });
}

// ---- Drawing ----------------------------------------------------------------------------------

uint32_t CAnnoDoc::Draw(CAnnoDeviceContext* dc) {
  CAnnoPage* page = current_page_.Get();
  if (page == nullptr) return kFailed;
  return page->Draw(dc, page->FloatValue()) | page->Arrows()->Draw(dc);
}

uint32_t CAnnoDoc::DrawTransient(CAnnoDeviceContext* dc) {
  CAnnoPage* page = current_page_.Get();
  if (page == nullptr) return kFailed;
  return page->Transient()->DrawAll(dc);
}

CAnnoObjs* CAnnoDoc::CurrentObjects() const {
  return current_page_ ? current_page_->Objects() : nullptr;
}

// ---- Undo -------------------------------------------------------------------------------------

const CAnnoDocCmd* CAnnoDoc::NewestDocCmd(bool redo) const {
  if (!cmd_stack_) return nullptr;
  const CAnnoCmd* command = redo ? cmd_stack_->GetRedoCmd() : cmd_stack_->GetUndoCmd();
  // Null has two meanings here: the list is empty, or its newest command is not a document
  // command.
  return command == nullptr ? nullptr : command->AsDocCmd();
}

// With page scope only the newest command counts. After a step on page A and then one on page B,
// CanUndo is false while A is shown, although A's step is still in the list; it becomes true once
// B is current.
bool CAnnoDoc::CanUndo() const {
  if (!cmd_stack_) return false;
  if (undo_scope_ != kUndoScopePage) return cmd_stack_->CanUndo();
  const CAnnoDocCmd* command = NewestDocCmd(false);
  return command != nullptr && current_page_ && command->PageId() == CurrentPageId();
}

// The same rule as CanUndo, applied to the newest command of the redo list.
bool CAnnoDoc::CanRedo() const {
  if (!cmd_stack_) return false;
  if (undo_scope_ != kUndoScopePage) return cmd_stack_->CanRedo();
  const CAnnoDocCmd* command = NewestDocCmd(true);
  return command != nullptr && current_page_ && command->PageId() == CurrentPageId();
}

uint32_t CAnnoDoc::ExecuteCommand(std::unique_ptr<CAnnoCmd> command) {
  if (!cmd_stack_ || !command) return kFailed;
  // The stack owns the command from here on. An answer of 1 does not prove that nothing changed: a
  // command that applied but is not undoable answers 1 too.
  return cmd_stack_->Execute(std::move(command));
}

uint32_t CAnnoDoc::StepTowards(bool redo) {
  // With page scope this test already demands that the newest command belongs to the current page,
  // so the page switch below can happen only with the other scopes.
  if (!cmd_stack_ || !(redo ? CanRedo() : CanUndo())) return kFailed;
  const CAnnoDocCmd* command = NewestDocCmd(redo);
  CAnnoPage* page = command != nullptr && pages_ ? pages_->FindPage(command->PageId()) : nullptr;
  // A page marked removed cannot be shown, so its step runs at once, as it does for a command
  // whose page is not listed.
  if (page != nullptr && page != current_page_.Get() && !page->IsRemoved()) {
    // The step belongs to another page: show that page first, so the user sees what the next
    // step will change.
    tagAnnoDocEvent event = MakeEvent(page->GetPageId());
    // The stack is untouched by this call. With page A shown and the newest step on B, the first
    // Undo shows B and the second one undoes the step.
    return SwitchPage(event);
  }
  // The stack answers 0 even when the command's own undo or redo failed and the command was
  // dropped.
  return redo ? cmd_stack_->Redo() : cmd_stack_->Undo();
}

uint32_t CAnnoDoc::Undo() { return StepTowards(false); }

uint32_t CAnnoDoc::Redo() { return StepTowards(true); }

uint32_t CAnnoDoc::ClearUndoHistory() {
  if (!cmd_stack_) return kFailed;
  // Clearing also frees page ids: removed pages that only the history kept reserved can now give
  // their ids up in CreatePage.
  return cmd_stack_->Clear();
}

// ---- Helpers ----------------------------------------------------------------------------------

uint32_t CAnnoDoc::CurrentPageId() const {
  return current_page_ ? current_page_->GetPageId() : kAnnoDocNoPage;
}

CAnnoPage* CAnnoDoc::ResolvePage(uint32_t page_id) const {
  if (!pages_) return nullptr;
  CAnnoPage* page = pages_->FindPage(page_id);
  // An unknown id means the current page, so an event naming a page that is not listed here still
  // lands somewhere. A listed page is returned even when it is marked removed; callers that need a
  // visible one must test that themselves.
  return page != nullptr ? page : current_page_.Get();
}

// Fills in the local user, this document and the page. The other fields keep their defaults, and
// callers add the object or page the event is about.
tagAnnoDocEvent CAnnoDoc::MakeEvent(uint32_t page_id) const {
  tagAnnoDocEvent event;
  event.user_id = local_user_id_;
  event.doc_id = GetDocId();
  event.page_id = page_id;
  return event;
}

uint32_t CAnnoDoc::StampObj(CAnnoObj& object) const {
  if (!current_page_) return kFailed;
  return object.SetOwner(local_user_id_, GetDocId(), CurrentPageId());
}

// Adds without a report, unlike AddObj: no view hears of the object through this call.
uint32_t CAnnoDoc::InsertObj(CAnnoPage& page, CAnnoObj* object) { return page.AddObj(object); }

uint32_t CAnnoDoc::RemovePageArrows(CAnnoPage& page, uint32_t& count) {
  CAnnoObjs& arrows = *page.Arrows();
  arrows.ForEachMember([&](CAnnoObj& arrow) { arrows.RemoveObj(&arrow, count); });
  // The empty state and the bounds depend on what is visible, so both are brought up to date after
  // the arrows are hidden. No view gets an arrow event from here.
  page.UpdateEmptyState(false);
  page.MarkBoundsStale();
  return kOk;
}

uint32_t CAnnoDoc::RemoveOthersArrows(CAnnoPage& page, uint32_t owner, uint32_t& count) {
  CAnnoObjs& arrows = *page.Arrows();
  arrows.ForEachMember([&](CAnnoObj& arrow) {
    // The arrows of the given owner stay as they are.
    if (arrow.OwnerUserId() == owner) return;
    // Counted whether or not it was hidden already; the live count drops only for a newly
    // hidden one.
    uint32_t hidden = 0;
    // RemoveObj counts into a throwaway variable. With three arrows of others, one of them hidden
    // already, hidden is raised for two of them but count goes up by three.
    arrows.RemoveObj(&arrow, hidden);
    ++count;
  });
  page.UpdateEmptyState(false);
  page.MarkBoundsStale();
  return kOk;
}

CAnnoRefPtr<CAnnoPage> CAnnoDoc::CreatePage(const CAnnoPages* also_listed) {
  // Removed pages that a command of the history names can still come back: their ids stay
  // taken. A removed page nothing can bring back any more gives its id up to the new page.
  std::set<uint32_t> named;
  // Both lists are visited, since a redo can bring a page back just as an undo can.
  if (cmd_stack_) {
    cmd_stack_->ForEachCommand([&named](const CAnnoCmd& command) {
      if (const CAnnoDocCmd* doc_command = command.AsDocCmd()) {
        named.insert(doc_command->PageId());
      }
    });
  }
  const uint32_t page_id = NextAnnoPageId(local_user_id_, [&](uint32_t id) {
    // A page in the other list blocks its id whether or not it is removed there.
    if (also_listed != nullptr && also_listed->FindPage(id) != nullptr) return true;
    const CAnnoPage* listed = pages_ ? pages_->FindPage(id) : nullptr;
    // A listed id is free only if its page is removed and no command names it. A removed page 7
    // keeps its id while a command for page 7 is in the history, and loses that claim once the
    // history is cleared.
    return listed != nullptr && (!listed->IsRemoved() || named.contains(id));
  });
  if (page_id == CAnnoPageId::kUnsetPageId) {
    ANNO_LOG_WARNING("[CAnnoDoc::CreatePage] every page id of user {E}%u{/E} is in use",
                     local_user_id_);
    return nullptr;
  }
  // The test above lets a listed id through only for a removed page that no command names, so a
  // page found here is such a leftover and has to make way before the new page can be listed under
  // its id.
  if (pages_ && pages_->FindPage(page_id) != nullptr) pages_->MarkRemoved(page_id, 0);
  CAnnoRefPtr<CAnnoPage> page = CreatePageWithId(page_id);
  page->SetBackground(pages_ ? pages_->Color() : CAnnoPage::kDefaultColor,
                      pages_ ? pages_->FloatValue() : 0.0f);
  // The page is neither listed, observed nor current yet; AddPage does all three.
  return page;
}

// Does not check whether the id is free; the caller must have made sure of it, as CreatePage does.
CAnnoRefPtr<CAnnoPage> CAnnoDoc::CreatePageWithId(uint32_t page_id) const {
  auto page = MakeAnnoRef<CAnnoPage>();
  page->InitWithId(local_user_id_, static_cast<uint8_t>(undo_scope_), page_id);
  return page;
}

void CAnnoDoc::LeaveCurrentPage() {
  CAnnoPage* page = current_page_.Get();
  if (page == nullptr) return;
  uint32_t count = 0;
  // Arrows and transient objects do not outlast the visit to a page. The count is of no interest
  // here, and nothing is reported.
  RemovePageArrows(*page, count);
  page->ClearTransient(count);
}

void CAnnoDoc::SetCurrent(CAnnoPage& page) {
  // Without this test, making the current page current again would wipe its arrows and transient
  // objects.
  if (current_page_.Get() == &page) return;
  // Has to come before the assignment, because it cleans up whichever page current_page_ still
  // points to.
  LeaveCurrentPage();
  current_page_ = CAnnoRefPtr<CAnnoPage>::AddRef(&page);
}

// ---- Objects ----------------------------------------------------------------------------------

// The report goes out whether or not the page took the object; the views and the peers are told
// of the attempt (a view without an object to draw answers 1 itself).
uint32_t CAnnoDoc::AddObj(tagAnnoDocEvent& event) {
  CAnnoPage* page = ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  const uint32_t added = page->AddObj(event.object);
  return added | NotifyAllViews(AnnoDocEventKind::kAddObj, event);
}

uint32_t CAnnoDoc::RemoveObj(tagAnnoDocEvent& event, uint32_t& count) {
  return ChangeObjsAndReport(*this, event, count, RemoveEventObjs, AnnoDocEventKind::kRemoveObj);
}

uint32_t CAnnoDoc::RestoreObj(tagAnnoDocEvent& event, uint32_t& count) {
  return ChangeObjsAndReport(*this, event, count, RestoreEventObjs, AnnoDocEventKind::kRestoreObj);
}

uint32_t CAnnoDoc::RemoveUserObj(tagAnnoDocEvent& event, uint32_t& count) {
  count = 0;
  CAnnoPage* page = ResolvePage(event.page_id);
  CAnnoPage* current = current_page_.Get();
  if (page == nullptr || current == nullptr) return kFailed;
  // The objects are taken from the page the record names, while arrows and transient objects are
  // taken from the current page, since a page loses those when it is left.
  const uint32_t result = RemoveEventObjs(*page, event, count);
  if (result != kOk) return result;
  uint32_t arrows = 0;
  current->Arrows()->RemoveObjsOfOwner(event.user_id, arrows);
  current->UpdateEmptyState(false);
  if (arrows != 0) current->MarkBoundsStale();
  uint32_t transient = 0;
  current->Transient()->RemoveObjsOfOwner(event.user_id, transient);
  current->UpdateEmptyState(false);
  // count covers page objects only. A user who had just an arrow here leaves count at 0, yet the
  // views are told.
  if (count == 0 && arrows == 0 && transient == 0) return kOk;
  return NotifyAllViews(AnnoDocEventKind::kRemoveUserObj, event);
}

uint32_t CAnnoDoc::RestoreUserObj(tagAnnoDocEvent& event, uint32_t& count) {
  // Only page objects come back; arrows and transient objects taken by RemoveUserObj are not
  // restored.
  return ChangeObjsAndReport(*this, event, count, RestoreEventObjs,
                             AnnoDocEventKind::kRestoreUserObj);
}

// ---- Arrows -----------------------------------------------------------------------------------

void CAnnoDoc::PutArrowOnTop(CAnnoPage& page, CAnnoObj& arrow) {
  // The collection keeps its drawing order by insertion, so the arrow goes on top by building
  // the collection again with it last. The others end up marked removed: one arrow per page is
  // visible, the newest. (Window arrows share one window and the last drawn decides it.)
  CAnnoObjs& arrows = *page.Arrows();
  // These references keep the other arrows alive across Clear, which empties the collection. With
  // arrows A, B and C, showing B again gives A hidden, C hidden, then B visible and last.
  std::vector<CAnnoRefPtr<CAnnoObj>> others;
  arrows.ForEachMember([&](CAnnoObj& member) {
    // An older arrow with the same owner and id is left out of the copy, so the new object
    // replaces it rather than standing beside it.
    if (&member != &arrow && !SameKey(member, arrow)) {
      others.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(&member));
    }
  });
  // The arrow may already be in the collection, which could hold its last reference when Clear
  // runs.
  const CAnnoRefPtr<CAnnoObj> keep = CAnnoRefPtr<CAnnoObj>::AddRef(&arrow);
  arrows.Clear();
  uint32_t hidden = 0;
  for (const CAnnoRefPtr<CAnnoObj>& other : others) {
    // An object enters the collection live, so each of the others is added first and hidden right
    // after.
    arrows.AddObj(other.Get());
    arrows.RemoveObj(other.Get(), hidden);
    other->SetObserver(&page);
  }
  arrows.AddObj(&arrow);
  arrow.SetObserver(&page);
}

uint32_t CAnnoDoc::AddArrow(tagAnnoDocEvent& event) {
  CAnnoPage* page = ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  CAnnoObj* arrow = event.object;
  if (arrow == nullptr || !IsArrowKind(*arrow)) {
    // Nothing changes, but the report still goes out; a peer refuses an arrow PDU that carries
    // no arrow.
    ANNO_LOG_WARNING("[CAnnoDoc::AddArrow] not an arrow (kind %u); nothing shown",
                     arrow == nullptr ? 0xFFFFFFFFu : static_cast<uint32_t>(arrow->Kind()));
    // The answer is a failure whatever the views say, but they are called all the same.
    return kFailed | NotifyAllViews(AnnoDocEventKind::kAddArrow, event);
  }
  PutArrowOnTop(*page, *arrow);
  page->UpdateEmptyState(false);
  page->MarkBoundsStale();
  return NotifyAllViews(AnnoDocEventKind::kAddArrow, event);
}

uint32_t CAnnoDoc::RemoveArrow(tagAnnoDocEvent& event) {
  CAnnoPage* page = ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  uint32_t count = 0;
  uint32_t result = kOk;
  if (event.object != nullptr) {
    if (const CAnnoObjs* group = event.object->AsGroup()) {
      // The group may be the page's own arrow collection, as when RemovePageById passes it in. Its
      // members are copied out first, so that removing them does not disturb the walk and they
      // stay alive until the report is done.
      std::vector<CAnnoRefPtr<CAnnoObj>> members;
      group->ForEachMember(
          [&](CAnnoObj& member) { members.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(&member)); });
      for (const CAnnoRefPtr<CAnnoObj>& member : members) {
        result |= page->RemoveArrowObj(member.Get(), count);
      }
    } else {
      result = page->RemoveArrowObj(event.object, count);
    }
  } else {
    // Besides having nothing to do, an empty id list would leave front() below without an element.
    if (event.object_ids.empty()) return kFailed;
    for (const uint32_t id : event.object_ids) {
      page->Arrows()->RemoveObjById(event.user_id, id, count);
    }
    page->UpdateEmptyState(false);
    page->MarkBoundsStale();
  }
  if (count == 0) return result;
  if (event.object == nullptr) {
    // A removal by ids still gives the views an object to work with, the arrow of the first id:
    // for ids 7 and 9 that is arrow 7, while object_ids keeps both. The caller's record is changed
    // by this.
    event.object = page->Arrows()->FindObj(event.user_id, event.object_ids.front());
  }
  return result | NotifyAllViews(AnnoDocEventKind::kRemoveArrow, event);
}

uint32_t CAnnoDoc::RemoveArrowObj(CAnnoObj* object) {
  if (object == nullptr || !current_page_) return kFailed;
  // The event names the current page, so RemoveArrow works there whichever object is passed.
  tagAnnoDocEvent event = MakeEvent(CurrentPageId());
  event.object = object;
  return RemoveArrow(event);
}

// ---- Pages ------------------------------------------------------------------------------------

uint32_t CAnnoDoc::AddPage(tagAnnoDocEvent& event) {
  CAnnoPage* page = event.page;
  if (page == nullptr || !pages_) return kFailed;
  // A page the list refused must not become current: nothing would hold it but the record.
  if (pages_->Append(page) != kOk) return kFailed;
  page->SetObserver(this);
  SetCurrent(*page);
  // Reported last, so that a view asking the document for its current page already gets the new
  // one.
  return NotifyAllViews(AnnoDocEventKind::kAddPage, event);
}

uint32_t CAnnoDoc::RemovePage(tagAnnoDocEvent& event) {
  if (!current_page_ || !pages_) return kFailed;
  const uint32_t page_id = event.page_id;
  CAnnoPage* page = pages_->FindPage(page_id);
  // Unlike the object operations, an unknown id does not fall back to the current page here;
  // otherwise a stale request would remove the page being shown.
  if (page == nullptr || page->IsRemoved()) {
    ANNO_LOG_INFO("[CAnnoDoc::RemovePage] page 0x%08x is not a visible page", page_id);
    return kFailed;
  }
  if (page == current_page_.Get()) {
    // The following page is preferred and the preceding one is the fallback: of pages 1, 2 and 3,
    // removing 2 shows 3 and removing 3 shows 2.
    CAnnoPage* next = pages_->GetNextPage(page_id);
    if (next == nullptr) next = pages_->GetPrevPage(page_id);
    if (next == nullptr) {
      // Checked before the page is left, so that its arrows and transient objects stay.
      ANNO_LOG_INFO("[CAnnoDoc::RemovePage] page 0x%08x is the last visible page", page_id);
      return kFailed;
    }
    // The neighbour becomes current before the mark is set, so the current page is not a removed
    // one at any point in between.
    SetCurrent(*next);
  }
  pages_->MarkRemoved(page_id, 1);
  const uint32_t result = current_page_->UpdateEmptyState(true);
  return result | NotifyAllViews(AnnoDocEventKind::kRemovePage, event);
}

uint32_t CAnnoDoc::RestorePage(tagAnnoDocEvent& event) {
  if (!current_page_ || !pages_) return kFailed;
  CAnnoPage* page = pages_->FindPage(event.page_id);
  if (page == nullptr || !page->IsRemoved()) return kFailed;
  if (pages_->Restore(event.page_id) != kOk) return kFailed;
  // A restored page is also shown, whatever page was current before.
  SetCurrent(*page);
  const uint32_t result = page->UpdateEmptyState(true);
  return result | NotifyAllViews(AnnoDocEventKind::kRestorePage, event);
}

uint32_t CAnnoDoc::SwitchPage(tagAnnoDocEvent& event) {
  if (!current_page_ || !pages_) return kFailed;
  CAnnoPage* page = pages_->FindPage(event.page_id);
  // An unlisted id and the page already shown both answer 0 without a report, so the answer alone
  // does not prove that a switch took place.
  if (page == nullptr || page == current_page_.Get()) return kOk;
  if (page->IsRemoved()) {
    ANNO_LOG_INFO("[CAnnoDoc::SwitchPage] page 0x%08x is marked removed; staying", event.page_id);
    return kFailed;
  }
  SetCurrent(*page);
  const uint32_t result = page->UpdateEmptyState(true);
  return result | NotifyAllViews(AnnoDocEventKind::kSwitchWhiteboard, event);
}

uint32_t CAnnoDoc::AddNewPage() {
  if (!pages_ || !current_page_) return kFailed;
  // The limit counts the pages shown, so removed pages that are still listed do not use it up.
  if (pages_->PagesShown() >= kMaxVisiblePages) {
    ANNO_LOG_INFO("[CAnnoDoc::AddNewPage] %u pages are the most a document shows",
                  kMaxVisiblePages);
    return kFailed;
  }
  CAnnoRefPtr<CAnnoPage> page = CreatePage();
  if (!page) return kFailed;
  // The snapshot holds the objects that are live now, before the command can change which page is
  // current.
  CAnnoRefPtr<CAnnoObjs> visible = current_page_->Objects()->LiveSnapshot();
  return ExecuteCommand(
      std::make_unique<CAnnoDocCmdAddAnnoPage>(*this, visible.Get(), local_user_id_, *page));
}

uint32_t CAnnoDoc::RemovePageById(uint32_t page_id) {
  if (!pages_) return kFailed;
  // The last visible page stays, and the answer is 0; the same request through RemovePage answers
  // 1.
  if (pages_->PagesShown() <= 1) return kOk;
  // An id that is not listed means the current page.
  CAnnoPage* page = ResolvePage(page_id);
  if (page == nullptr || page->IsRemoved()) {
    ANNO_LOG_INFO("[CAnnoDoc::RemovePageById] page 0x%08x is not a visible page", page_id);
    return kFailed;
  }
  uint32_t result = RemoveArrowObj(page->Arrows());
  CAnnoRefPtr<CAnnoObjs> visible = page->Objects()->LiveSnapshot();
  // The command gets the id of the page that was found, not the argument, which may have been an
  // unlisted id standing for the current page.
  result |= ExecuteCommand(std::make_unique<CAnnoDocCmdRemoveAnnoPage>(
      *this, visible.Get(), local_user_id_, page->GetPageId()));
  return result;
}

uint32_t CAnnoDoc::GoToNeighbour(bool next) {
  if (!current_page_ || !pages_) return kFailed;
  const uint32_t current_id = CurrentPageId();
  CAnnoPage* target = next ? pages_->GetNextPage(current_id) : pages_->GetPrevPage(current_id);
  // No neighbour on that side: staying on the first or last page counts as success.
  if (target == nullptr) return kOk;
  tagAnnoDocEvent event = MakeEvent(target->GetPageId());
  return SwitchPage(event);
}

uint32_t CAnnoDoc::GoToPreviousPage() { return GoToNeighbour(false); }

uint32_t CAnnoDoc::GoToNextPage() { return GoToNeighbour(true); }

uint32_t CAnnoDoc::GoToPage(uint32_t page_id) {
  tagAnnoDocEvent event = MakeEvent(page_id);
  // Follows SwitchPage's rules: 0 without effect for an unlisted id, 1 for a removed page.
  return SwitchPage(event);
}

uint32_t CAnnoDoc::ReplacePages(CAnnoRefPtr<CAnnoPages> pages, uint32_t current_page_id) {
  if (!pages) return kFailed;
  // The page to show is picked in order: the requested one if visible, then the present one if the
  // new list holds it, then the first visible one. All of this comes before any change, so a
  // refused list leaves the document as it was.
  CAnnoPage* target = pages->FindPage(current_page_id);
  if (target != nullptr && target->IsRemoved()) target = nullptr;
  if (target == nullptr && current_page_ && !current_page_->IsRemoved() &&
      pages->FindPage(CurrentPageId()) == current_page_.Get()) {
    target = current_page_.Get();
  }
  if (target == nullptr) target = FirstVisiblePage(*pages);
  if (target == nullptr) {
    ANNO_LOG_WARNING("[CAnnoDoc::ReplacePages] a list of %zu pages without a visible one; kept "
                     "the old list",
                     pages->EntryCount());
    return kFailed;
  }
  // Holds the page while the lists are exchanged and becomes the reference of current_page_ at the
  // end.
  const CAnnoRefPtr<CAnnoPage> keep = CAnnoRefPtr<CAnnoPage>::AddRef(target);
  if (target != current_page_.Get()) LeaveCurrentPage();
  // Our own objects on a page the new list leaves out were drawn before the sender's list reached
  // us, and sent naming a page the sender did not know: the sender put them on its current page.
  // They follow to the page that becomes current here instead of going with their page.
  if (pages_) {
    // Has to run while the old list still exists. A page whose id is in the new list but with a
    // different page object counts as left out too.
    pages_->ForEachPage([&](CAnnoPage& page) {
      if (pages->FindPage(page.GetPageId()) != &page) CarryOwnObjects(page, *target);
    });
  }
  pages_ = std::move(pages);  // the old list goes, detaching the pages still in it
  // Done after the old list is gone, because its end detaches pages from this document; a page
  // present in both lists would otherwise be left without an observer.
  pages_->ForEachPage([this](CAnnoPage& page) { page.SetObserver(this); });
  pages_->Renumber();
  current_page_ = keep;
  // No view is told here of the new list or the new current page.
  return kOk;
}

void CAnnoDoc::CarryOwnObjects(CAnnoPage& from, CAnnoPage& to) {
  // The objects are collected before any is moved, and the references keep them alive whatever
  // happens to the page they leave.
  std::vector<CAnnoRefPtr<CAnnoObj>> own;
  from.Objects()->ForEachMember([&](CAnnoObj& member) {
    if (member.OwnerUserId() == local_user_id_) {
      own.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(&member));
    }
  });
  if (own.empty()) return;
  for (const CAnnoRefPtr<CAnnoObj>& object : own) {
    // An object enters a page live; one taken back keeps its mark, so that redo still finds it.
    const bool removed = object->IsRemoved();
    // Owner and document stay as they were; only the page id changes, so that the object names the
    // page it is now on.
    object->SetOwner(object->OwnerUserId(), object->DocId(), to.GetPageId());
    to.AddObj(object.Get());
    uint32_t count = 0;
    if (removed) to.RemoveObj(object.Get(), count);
  }
  // Their undo and redo steps go with them: undo acts on the current page's steps only.
  if (cmd_stack_) {
    cmd_stack_->ForEachCommand([&](CAnnoCmd& command) {
      if (CAnnoDocCmd* doc_command = command.AsDocCmd()) {
        // Commands for page A become commands for page B. With page scope, CanUndo compares the
        // command's page with the current one, so steps still naming the left-out page could not
        // be undone.
        doc_command->FollowObjects(from.GetPageId(), to.GetPageId());
      }
    });
  }
  ANNO_LOG_INFO("[CAnnoDoc::ReplacePages] page 0x%08x is not in the new list; its %zu objects of "
                "ours go to page 0x%08x",
                from.GetPageId(), own.size(), to.GetPageId());
}

uint32_t CAnnoDoc::ChangeLocalUserId(uint32_t user_id) {
  local_user_id_ = user_id;
  // Keeps the counter bits and replaces the user bits, the layout NextAnnoDocId builds. With a
  // mask of 0xFF, say, document 0x1205 and user 0x3400 would give 0x3405.
  SetDocId((GetDocId() & kCounterMask) | (user_id & ~kCounterMask));
  obj_factory_.SetLocalUserId(user_id);
  arrow_factory_.ChangeLocalUser(user_id);
  if (pages_ == nullptr) return 1;
  // Comes last because it hands the pages the new document id, which must be set by then.
  return pages_->SetUserId(user_id, GetDocId());
}
