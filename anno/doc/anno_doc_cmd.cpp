// The document commands: what each does, undoes and redoes through the document operations, and
// how the change command takes over an edit from the object's change recorder.
#include "anno/doc/anno_doc_cmd.h"

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_objs.h"

namespace {

// Results are merged with bitwise or, so success has to stay 0: any nonzero answer along the way
// then survives to the end.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// A step that changed no object did not apply: the stack then drops it from the history.
uint32_t FailIfNothingChanged(uint32_t result, uint32_t count) {
  // A result of 0 with a count of 3 stays 0; a result of 0 with a count of 0 becomes 1; a nonzero
  // result stays nonzero whatever the count.
  return result | (count == 0 ? kFailed : kOk);
}

using CountingOperation = uint32_t (CAnnoDoc::*)(tagAnnoDocEvent&, uint32_t&);

// Runs one of the document's counting object operations on the record; a step that changed no
// object fails as well.
uint32_t RunCounting(CAnnoDoc& doc, tagAnnoDocEvent event, CountingOperation operation) {
  uint32_t count = 0;
  // The operations take the record by non-const reference. Working on the by-value copy lets
  // callers pass a temporary, and nothing an operation writes into the record carries over to a
  // later undo or redo.
  const uint32_t result = (doc.*operation)(event, count);
  return FailIfNothingChanged(result, count);
}

// Looks at the object's own flag first, then descends into nested groups, so an edit that moved a
// single member deep inside still counts as a transform change of the subject.
bool AnyTransformChanged(const CAnnoObj& object) {
  if ((object.StateFlags() & CAnnoObj::kStateTransformChanged) != 0) return true;
  const CAnnoObjs* group = object.AsGroup();
  if (group == nullptr) return false;
  bool changed = false;
  // The visitor has no way to stop the walk; once changed is true, the short circuit merely spares
  // the remaining members the recursion.
  group->ForEachMember([&](CAnnoObj& member) { changed = changed || AnyTransformChanged(member); });
  return changed;
}

// A transform of its own for every entry, so that an object's later edits in place can never
// reach the matrices the history keeps.
CAnnoDocCmdChangeAnnoObj::TransformMap CopyTransforms(
    const CAnnoDocCmdChangeAnnoObj::TransformMap& map) {
  CAnnoDocCmdChangeAnnoObj::TransformMap copies;
  for (const auto& [object, transform] : map) {
    // The transform is dereferenced without a test because RecordTransforms stores only newly
    // made, non-null entries. The keys stay the same raw pointers, which changed_objects_ keeps
    // valid.
    copies.emplace(object, MakeAnnoRef<CAnnoTransform>(transform->Matrix()));
  }
  return copies;
}

}  // namespace

// ---- Common part ------------------------------------------------------------------------------

CAnnoDocCmd::CAnnoDocCmd(CAnnoDoc& doc, CAnnoObj* subject, uint32_t user_id, uint32_t page_id)
    : doc_(doc),
      subject_(CAnnoRefPtr<CAnnoObj>::AddRef(subject)),
      user_id_(user_id),
      page_id_(page_id) {}

// Built anew for each step because its parts can move between runs: FollowObjects may rename the
// page, and a change of the local user's id alters the document id. The user stays the one the
// command was made for.
tagAnnoDocEvent CAnnoDocCmd::MakeEvent() const {
  tagAnnoDocEvent event;
  event.received = 0;
  event.user_id = user_id_;
  event.doc_id = doc_.GetDocId();
  event.page_id = page_id_;
  event.object = subject_.Get();
  return event;
}

// ---- Create and add ---------------------------------------------------------------------------

uint32_t CAnnoDocCmdCreateAnnoObj::Do() {
  // An id that is not listed falls back to the current page, so null here means there is no page
  // list at all.
  CAnnoPage* page = Doc().ResolvePage(PageId());
  if (page == nullptr) return kFailed;
  return Doc().InsertObj(*page, Subject());
}

// Restores what Undo removed instead of inserting the object a second time; a restore that brings
// nothing back makes the step fail.
uint32_t CAnnoDocCmdCreateAnnoObj::Redo() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RestoreObj);
}

uint32_t CAnnoDocCmdCreateAnnoObj::Undo() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RemoveObj);
}

uint32_t CAnnoDocCmdAddAnnoObj::Do() {
  // AddObj needs a modifiable record, hence the named local. It reports the addition itself, which
  // InsertObj in the create command does not.
  tagAnnoDocEvent event = MakeEvent();
  return Doc().AddObj(event);
}

uint32_t CAnnoDocCmdAddAnnoObj::Redo() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RestoreObj);
}

uint32_t CAnnoDocCmdAddAnnoObj::Undo() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RemoveObj);
}

// ---- Change -----------------------------------------------------------------------------------

void CAnnoDocCmdChangeAnnoObj::RecordTransforms(CAnnoObj& object) {
  // A group contributes only its leaves; no transform is recorded for the group itself.
  if (const CAnnoObjs* group = object.AsGroup()) {
    group->ForEachMember([this](CAnnoObj& member) { RecordTransforms(member); });
    return;
  }
  // An object reached twice through nested groups is recorded once, which keeps both maps and the
  // list of references in step.
  if (transforms_before_.contains(&object)) return;
  const CAnnoTransform* current = object.Transform();
  const CAnnoTransform* kept = object.CmdHandler().KeptTransform();
  // The recorder's kept transform is the state before the edit. With kept A and current B, before
  // is A and after is B. For a member the edit left alone, kept is null and both become B, so undo
  // and redo leave it in place. With neither present the object is skipped.
  const CAnnoTransform* before = kept != nullptr ? kept : current;
  const CAnnoTransform* after = current != nullptr ? current : kept;
  if (before == nullptr || after == nullptr) return;
  transforms_before_.emplace(&object, MakeAnnoRef<CAnnoTransform>(before->Matrix()));
  transforms_after_.emplace(&object, MakeAnnoRef<CAnnoTransform>(after->Matrix()));
  // The maps are keyed by raw pointers; this reference keeps each key alive as long as the command
  // sits in the history.
  changed_objects_.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(&object));
}

// Everything must be read from the recorder before Apply, because the page commits the recorder
// there and the old state would no longer be available. That is also why Redo replays the stored
// state instead of calling Do again.
uint32_t CAnnoDocCmdChangeAnnoObj::Do() {
  CAnnoObj* object = Subject();
  if (object == nullptr || Doc().ResolvePage(PageId()) == nullptr) return kFailed;
  const uint32_t flags = object->StateFlags();
  const CAnnoObj::CAnnoCmdHandler& recorder = object->CmdHandler();
  // Transforms are searched through all members, whereas the line, fill and text flags below are
  // read from the subject alone.
  if (AnyTransformChanged(*object)) {
    change_mask_ |= kChangedTransform;
    RecordTransforms(*object);
  }
  if ((flags & CAnnoObj::kStateLineChanged) != 0) {
    change_mask_ |= kChangedLine;
    // Formats and text frames are held by reference, not copied as the transforms are.
    line_before_ = CAnnoRefPtr<CAnnoLineFormat>::AddRef(recorder.KeptLineFormat());
    line_after_ = CAnnoRefPtr<CAnnoLineFormat>::AddRef(object->LineFormat());
  }
  if ((flags & CAnnoObj::kStateFillChanged) != 0) {
    change_mask_ |= kChangedFill;
    fill_before_ = CAnnoRefPtr<CAnnoFillFormat>::AddRef(recorder.KeptFillFormat());
    fill_after_ = CAnnoRefPtr<CAnnoFillFormat>::AddRef(object->FillFormat());
  }
  if ((flags & CAnnoObj::kStateTextChanged) != 0) {
    change_mask_ |= kChangedTextFrame;
    text_before_ = CAnnoRefPtr<CAnnoTextFrame>::AddRef(recorder.KeptTextFrame());
    text_after_ = CAnnoRefPtr<CAnnoTextFrame>::AddRef(object->TextFrame());
  }
  return Apply(true, AnnoDocEventKind::kChangeObj);
}

uint32_t CAnnoDocCmdChangeAnnoObj::Undo() {
  CAnnoObj* object = Subject();
  // Checked before anything is put back, so a failing step leaves the object as it was.
  if (object == nullptr || Doc().ResolvePage(PageId()) == nullptr) return kFailed;
  if ((change_mask_ & kChangedTransform) != 0) {
    // Hands out fresh copies, so the same stored matrices can serve any number of undo and redo
    // rounds.
    CAnnoObj::MarkTransformsModified(*object, CopyTransforms(transforms_before_));
  }
  if ((change_mask_ & kChangedTextFrame) != 0) object->SetTextFrame(text_before_.Get());
  return Apply(false, AnnoDocEventKind::kUndoChangeObj);
}

uint32_t CAnnoDocCmdChangeAnnoObj::Redo() {
  CAnnoObj* object = Subject();
  if (object == nullptr || Doc().ResolvePage(PageId()) == nullptr) return kFailed;
  if ((change_mask_ & kChangedTransform) != 0) {
    CAnnoObj::MarkTransformsModified(*object, CopyTransforms(transforms_after_));
  }
  if ((change_mask_ & kChangedTextFrame) != 0) object->SetTextFrame(text_after_.Get());
  return Apply(true, AnnoDocEventKind::kRedoChangeObj);
}

uint32_t CAnnoDocCmdChangeAnnoObj::Apply(bool after, AnnoDocEventKind kind) {
  CAnnoPage* page = Doc().ResolvePage(PageId());
  if (page == nullptr) return kFailed;
  tagAnnoDocEvent event = MakeEvent();
  // No mask test is needed here: both line references stay null unless Do recorded a line change,
  // and the fill references behave the same way.
  event.line_format = after ? line_after_.Get() : line_before_.Get();
  event.fill_format = after ? fill_after_.Get() : fill_before_.Get();
  if ((change_mask_ & kChangedTextFrame) != 0) {
    event.text_frame = after ? text_after_.Get() : text_before_.Get();
  }
  // The page commits the change recorder (ours are the references that keep the old state now)
  // and recomputes its bounds.
  page->ObjChanged(Subject());
  return Doc().NotifyAllViews(kind, event);
}

// ---- Removal ----------------------------------------------------------------------------------

uint32_t CAnnoDocCmdRemoveAnnoObj::Do() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RemoveObj);
}

uint32_t CAnnoDocCmdRemoveAnnoObj::Undo() {
  tagAnnoDocEvent event = MakeEvent();
  uint32_t count = 0;
  return Doc().RestoreObj(event, count);
}

uint32_t CAnnoDocCmdRemoveUserAnnoObj::Do() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RemoveUserObj);
}

uint32_t CAnnoDocCmdRemoveUserAnnoObj::Undo() {
  return RunCounting(Doc(), MakeEvent(), &CAnnoDoc::RestoreUserObj);
}

namespace {

// Removes the group on its page and, through hide_arrows, arrows of the current page; reports
// kind when every step succeeded and anything was marked. 1 as well when no object was marked.
template <typename HideArrows>
uint32_t RemoveGroupAndArrows(CAnnoDoc& doc, const tagAnnoDocEvent& event,
                              AnnoDocEventKind kind, HideArrows hide_arrows) {
  // Works on the page directly instead of through the document's RemoveObj, so the views get one
  // report of the given kind for objects and arrows together.
  CAnnoPage* page = doc.ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  uint32_t count = 0;
  uint32_t result = page->RemoveObj(event.object, count);
  uint32_t arrows = 0;
  // The objects come from the record's page but the arrows from the current one, and the two can
  // differ. The arrows are hidden even when removing the objects failed.
  if (CAnnoPage* current = doc.CurrentPage()) result |= hide_arrows(*current, arrows);
  if (result == kOk && (count != 0 || arrows != 0)) result |= doc.NotifyAllViews(kind, event);
  // Arrows count for the report but not for the result: 0 objects and 2 arrows tells the views yet
  // answers 1, while 3 objects and 0 arrows answers 0.
  return FailIfNothingChanged(result, count);
}

// Brings the group back (the arrows stay hidden); reports kind when it succeeded and anything
// came back.
uint32_t RestoreGroup(CAnnoDoc& doc, const tagAnnoDocEvent& event, AnnoDocEventKind kind) {
  CAnnoPage* page = doc.ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  uint32_t count = 0;
  uint32_t result = page->RestoreObj(event.object, count);
  if (result == kOk && count != 0) result |= doc.NotifyAllViews(kind, event);
  return FailIfNothingChanged(result, count);
}

}  // namespace

uint32_t CAnnoDocCmdRemoveOthersAnnoObj::Do() {
  return RemoveGroupAndArrows(Doc(), MakeEvent(), AnnoDocEventKind::kRemoveOthersObj,
                              [this](CAnnoPage& page, uint32_t& arrows) {
                                // UserId() names the user whose arrows stay. The count includes
                                // arrows of others that were already hidden, so it can be nonzero
                                // without a visible change.
                                return Doc().RemoveOthersArrows(page, UserId(), arrows);
                              });
}

uint32_t CAnnoDocCmdRemoveOthersAnnoObj::Undo() {
  return RestoreGroup(Doc(), MakeEvent(), AnnoDocEventKind::kRestoreOthersObj);
}

uint32_t CAnnoDocCmdRemoveAllAnnoObj::Do() {
  return RemoveGroupAndArrows(Doc(), MakeEvent(), AnnoDocEventKind::kRemoveAllObj,
                              [this](CAnnoPage& page, uint32_t& arrows) {
                                return Doc().RemovePageArrows(page, arrows);
                              });
}

uint32_t CAnnoDocCmdRemoveAllAnnoObj::Undo() {
  return RestoreGroup(Doc(), MakeEvent(), AnnoDocEventKind::kRestoreAllObj);
}

uint32_t CAnnoDocCmdRemoveAllAnnoObjByHost::Do() {
  // There is nothing to count, so the step's result is simply what the views answered.
  return Doc().NotifyAllViews(AnnoDocEventKind::kRemoveAllObjByHost, MakeEvent());
}

uint32_t CAnnoDocCmdRemoveAllAnnoObjByHost::Undo() {
  return Doc().NotifyAllViews(AnnoDocEventKind::kRestoreAllObjByHost, MakeEvent());
}

// ---- Pages ------------------------------------------------------------------------------------

CAnnoDocCmdAddAnnoPage::CAnnoDocCmdAddAnnoPage(CAnnoDoc& doc, CAnnoObj* group, uint32_t user_id,
                                               CAnnoPage& page)
    : CAnnoDocCmd(doc, group, user_id, page.GetPageId()),
      page_(CAnnoRefPtr<CAnnoPage>::AddRef(&page)) {}

tagAnnoDocEvent CAnnoDocCmdAddAnnoPage::MakePageEvent() const {
  tagAnnoDocEvent event = MakeEvent();
  // AddPage needs the page object itself, since the page is not in the list yet and its id alone
  // could not lead to it.
  event.page = page_.Get();
  return event;
}

uint32_t CAnnoDocCmdAddAnnoPage::Do() {
  tagAnnoDocEvent event = MakePageEvent();
  return Doc().AddPage(event);
}

uint32_t CAnnoDocCmdAddAnnoPage::Redo() {
  tagAnnoDocEvent event = MakePageEvent();
  // After an undo the page is still listed, only marked removed, and AddPage refuses an id that is
  // listed; bringing it back therefore has to go through RestorePage.
  return Doc().RestorePage(event);
}

uint32_t CAnnoDocCmdAddAnnoPage::Undo() {
  tagAnnoDocEvent event = MakePageEvent();
  // Answers 1 when this is the last visible page; otherwise, if the page is current, the next
  // visible page, or else the previous one, takes its place.
  return Doc().RemovePage(event);
}

uint32_t CAnnoDocCmdRemoveAnnoPage::Do() {
  tagAnnoDocEvent event = MakeEvent();
  // The record names the page by id only, which is enough because a removed page stays in the
  // list.
  return Doc().RemovePage(event);
}

uint32_t CAnnoDocCmdRemoveAnnoPage::Undo() {
  tagAnnoDocEvent event = MakeEvent();
  // Undo also makes the restored page current, whichever page was showing before.
  return Doc().RestorePage(event);
}
