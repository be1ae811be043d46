// The screen-share viewer document: pending objects, their acknowledgement and the drawing of
// what is still pending.
#include "anno/doc/anno_viewer_doc.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// One of these bits is enough to hide an object, since Draw tests the mask against zero rather
// than for a full match.
constexpr uint32_t kHiddenStates =
    CAnnoObj::kStateRemovalBits | CAnnoObj::kStateEditing | CAnnoObj::kStateAcknowledged;

// The walk has no early exit, so the null test on found is what makes the first match win if two
// members share an id. Null means no member has it.
CAnnoObj* FindById(const CAnnoObjs& objects, uint32_t id) {
  CAnnoObj* found = nullptr;
  objects.ForEachMember([&](CAnnoObj& member) {
    if (found == nullptr && member.GetObjId() == id) found = &member;
  });
  return found;
}

// ORs the bit in, so the object's other state flags survive. It stays in the page's list, and Draw
// skips it from then on.
void MarkAcknowledged(CAnnoObj& object) {
  object.SetStateFlags(object.StateFlags() | CAnnoObj::kStateAcknowledged);
}

}  // namespace

uint32_t CAnnoScreenShareViewerDoc::OnDrawAck(tagAnnoDocEvent& event) {
  return NotifyLocalViews(AnnoDocEventKind::kDocRequestDrawAck, event);
}

uint32_t CAnnoScreenShareViewerDoc::OnObjAck(tagAnnoDocEvent& event) {
  CAnnoPage* page = ResolvePage(event.page_id);
  if (page == nullptr) return kFailed;
  uint32_t result = kOk;
  // An unknown id does not end the loop: with ids 5, 9, 7 and 9 missing, 5 and 7 are still marked
  // and the answer is 1.
  for (const uint32_t id : event.object_ids) {
    CAnnoObj* object = FindById(*page->Objects(), id);
    if (object == nullptr) {
      result = kFailed;
      continue;
    }
    MarkAcknowledged(*object);
  }
  // The views are told even when an id was missing, and that failure stays in the answer.
  return result | NotifyLocalViews(AnnoDocEventKind::kAddObjAck, event);
}

uint32_t CAnnoScreenShareViewerDoc::AddPendingObj(CAnnoObj* object) {
  if (object == nullptr) return kFailed;
  CAnnoPage* page = ResolvePage(object->PageId());
  if (page == nullptr) return kFailed;
  const uint32_t result = InsertObj(*page, object);
  // Marked here because Draw would otherwise show the text box as pending.
  if (object->Kind() == AnnoObjKind::kTextbox) MarkAcknowledged(*object);
  return result;
}

uint32_t CAnnoScreenShareViewerDoc::Draw(CAnnoDeviceContext* dc) {
  if (CurrentPage() == nullptr) return kFailed;
  const CAnnoObjs* objects = CurrentObjects();
  if (objects == nullptr) return kOk;
  uint32_t result = kOk;
  objects->ForEachMember([&](CAnnoObj& member) {
    if ((member.StateFlags() & kHiddenStates) == 0) result |= member.Draw(dc);
  });
  return result;
}
