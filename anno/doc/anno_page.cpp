// The page: initialisation and ids, adding, removing and restoring objects and arrows, the empty
// state, content bounds and the one-page wire form.
#include "anno/doc/anno_page.h"

#include <atomic>

#include "engine/anno_log.h"

namespace {

// Results are combined with a bitwise OR throughout, so success has to stay 0: one failing part
// then makes the whole result nonzero.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint32_t kSinglePageCount = 1;

std::atomic<uint32_t> g_page_counter{0};

// A group passes on its own kind alone; the kinds of its members are not looked at here.
bool IsArrowKind(AnnoObjKind kind) {
  return kind == AnnoObjKind::kGroup || kind == AnnoObjKind::kArrow ||
         kind == AnnoObjKind::kWindowArrow;
}

// Bytes of one page entry on the wire: id, removed mark, name count, name units.
uint64_t EntrySize(const std::wstring& name) {
  // The name length is widened to 64 bits before it is doubled. A name of 3 units gives 4 + 1 + 4
  // + 6 = 15 bytes, an empty one 9.
  return sizeof(uint32_t) + sizeof(uint8_t) + sizeof(uint32_t) + 2 * uint64_t{name.size()};
}

}  // namespace

// Each try moves the shared counter on, so its low 10 bits go through all 1024 values before
// giving up. Counter 0x401 with user 0x12345400 gives 0x12345401: the counter keeps only its low
// bits, the user only the bits above them.
uint32_t NextAnnoPageId(uint32_t user_id, const std::function<bool(uint32_t)>& in_use) {
  for (uint32_t tried = 0; tried <= CAnnoPageId::kCounterMask; ++tried) {
    const uint32_t counter = g_page_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    const uint32_t page_id = AnnoPageIdWithUser(counter, user_id);
    // A user whose upper bits are all ones would get the unset id at counter bits 0x3FF, so that
    // one value is passed over.
    if (page_id != CAnnoPageId::kUnsetPageId && !in_use(page_id)) return page_id;
  }
  return CAnnoPageId::kUnsetPageId;
}

// The collections start out reporting to no one; Init or InitWithId attaches them.
CAnnoPage::CAnnoPage()
    : objects_(MakeAnnoRef<CAnnoObjs>()),
      arrows_(MakeAnnoRef<CAnnoObjs>()),
      transient_(MakeAnnoRef<CAnnoObjs>()) {}

CAnnoPage::~CAnnoPage() {
  // Objects may outlive the page (commands hold them): they must not report to it afterwards.
  DetachCollections();
}

void CAnnoPage::AttachCollections() {
  for (CAnnoObjs* collection : {objects_.Get(), arrows_.Get(), transient_.Get()}) {
    collection->SetObserver(this);
    // SetObserver covers the group object itself, AttachObserver the members already in it.
    // Objects added later are attached one by one in AddObj.
    collection->AttachObserver(this);
  }
}

void CAnnoPage::DetachCollections() {
  for (CAnnoObjs* collection : {objects_.Get(), arrows_.Get(), transient_.Get()}) {
    // A collection that does not report to this page is left alone. This also makes a second call
    // do nothing, as when the page list detaches a page and its destructor runs later.
    if (collection->Observer() != this) continue;
    collection->SetObserver(nullptr);
    collection->DetachObserver(this);
  }
}

// The id is not compared with those of other pages here; CAnnoPages::Append refuses a page whose
// id is already listed.
uint32_t CAnnoPage::Init(uint32_t user_id, uint8_t scope, uint32_t color, float value) {
  const uint32_t counter = g_page_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  const uint32_t result = InitWithId(user_id, scope, AnnoPageIdWithUser(counter, user_id));
  // The background is stored after the empty state was reported, so an observer called from
  // InitWithId still sees the previous colour and value.
  SetBackground(color, value);
  return result;
}

uint32_t CAnnoPage::InitWithId(uint32_t user_id, uint8_t scope, uint32_t page_id) {
  user_id_ = user_id;
  // Id and scope are set before the report at the end, so that the observer can read them from the
  // page.
  SetPageId(page_id);
  scope_ = scope;
  AttachCollections();
  // Forced, because a new page already counts as empty and would otherwise see no change to
  // report.
  return UpdateEmptyState(true);
}

// ---- Objects ----------------------------------------------------------------------------------

uint32_t CAnnoPage::AddObj(CAnnoObj* object) {
  if (object == nullptr) return kFailed;
  object->SetObserver(this);
  // For a group argument this makes its members report to the page too, since they are what ends
  // up in the collection.
  object->AttachObserver(this);
  const uint32_t result = objects_->AddObj(object);
  UpdateEmptyState(false);
  // Current bounds are simply widened by the new object. Stale ones are left alone, since the next
  // ContentBounds rebuilds them anyway.
  if (!bounds_stale_) UniteRect(content_bounds_, object->GetBounds(0));
  return result;
}

uint32_t CAnnoPage::RemoveObj(CAnnoObj* object, uint32_t& count) {
  // A separate counter is needed because count accumulates over calls: if it comes in as 5 and
  // nothing is newly marked, it stays 5 and the bounds are not marked stale.
  uint32_t changed = 0;
  const uint32_t result = objects_->RemoveObj(object, changed);
  count += changed;
  UpdateEmptyState(false);
  if (changed != 0) MarkBoundsStale();
  return result;
}

uint32_t CAnnoPage::RemoveObjIds(uint32_t user_id, std::span<const uint32_t> ids,
                                 uint32_t& count) {
  uint32_t changed = 0;
  uint32_t result = kOk;
  // An id that is not held adds nothing to the result or the count, so removing a list twice still
  // returns 0.
  for (const uint32_t id : ids) result |= objects_->RemoveObjById(user_id, id, changed);
  count += changed;
  UpdateEmptyState(false);
  if (changed != 0) MarkBoundsStale();
  return result;
}

uint32_t CAnnoPage::RestoreObj(CAnnoObj* object, uint32_t& count) {
  uint32_t changed = 0;
  const uint32_t result = objects_->RestoreObj(object, changed);
  count += changed;
  UpdateEmptyState(false);
  if (changed != 0) MarkBoundsStale();
  return result;
}

uint32_t CAnnoPage::RestoreObjIds(uint32_t user_id, std::span<const uint32_t> ids,
                                  uint32_t& count) {
  if (ids.empty()) return kFailed;
  uint32_t changed = 0;
  uint32_t result = kOk;
  // A failing id does not stop the loop. With ids 4, 5 and 9, where 4 and 5 are marked removed and
  // 9 is unknown, count rises by 2 and the result is 1.
  for (const uint32_t id : ids) result |= objects_->RestoreObjById(user_id, id, changed);
  count += changed;
  UpdateEmptyState(false);
  if (changed != 0) MarkBoundsStale();
  return result;
}

uint32_t CAnnoPage::RemoveArrowObj(CAnnoObj* object, uint32_t& count) {
  if (object == nullptr || !IsArrowKind(object->Kind())) return kFailed;
  uint32_t changed = 0;
  const uint32_t result = arrows_->RemoveObj(object, changed);
  count += changed;
  UpdateEmptyState(false);
  MarkBoundsStale();
  return result;
}

uint32_t CAnnoPage::ObjChanged(CAnnoObj* object) {
  if (object == nullptr) return kFailed;
  // Commits the recorder of the object itself first; a group's members have recorders of their own
  // and are committed separately below.
  object->CmdHandler().Commit();
  if (const CAnnoObjs* group = object->AsGroup()) {
    group->ForEachMember([](CAnnoObj& member) { member.CmdHandler().Commit(); });
  }
  // The change may have moved or resized the object, so the cached rectangle can no longer be
  // relied on.
  MarkBoundsStale();
  return kOk;
}

uint32_t CAnnoPage::ClearTransient(uint32_t& count) {
  // Transient objects count neither for the empty state nor for the content bounds, so neither
  // needs updating.
  count += transient_->Clear();
  return kOk;
}

CAnnoRefPtr<CAnnoObjs> CAnnoPage::FindArrowInRect(const tagAnnoRect& rect) {
  // The content bounds span objects as well as arrows, so a rectangle over an object alone passes
  // this test and yields an empty group, not null. Callers must handle both answers.
  if (!IntersectsBounds(rect)) return nullptr;
  return arrows_->HitTestTopmostRect(rect);
}

uint32_t CAnnoPage::OnObjChanged(uint32_t event, CAnnoObj* object) {
  if (event != kEventRemoveMe) return kOk;
  uint32_t count = 0;
  // The sender must be an arrow kind: null or another kind gives 1. The number marked is dropped,
  // as the event has no way to return it.
  return RemoveArrowObj(object, count);
}

// ---- Empty state and bounds -------------------------------------------------------------------

uint32_t CAnnoPage::UpdateEmptyState(bool force) {
  const bool empty = objects_->LiveCount() == 0 && arrows_->LiveCount() == 0;
  const bool changed = empty != empty_;
  // Stored before the report, so an observer that asks IsEmpty gets the new state, and kept up to
  // date even without an observer.
  empty_ = empty;
  if ((!changed && !force) || observer_ == nullptr) return kOk;
  return observer_->OnPageEvent(*this, CAnnoPageObserver::kEventEmptyChanged, empty ? 1 : 0, 0);
}

const tagAnnoRect& CAnnoPage::ContentBounds() {
  if (bounds_stale_) {
    // The group's own rectangles are unions computed on request, so they are refreshed before
    // being read.
    objects_->RecomputeBounds();
    content_bounds_ = objects_->GetBounds(0);
    UniteRect(content_bounds_, arrows_->GetBounds(0));
    bounds_stale_ = false;
  }
  // The reference is to the cached member: a later AddObj or recompute changes what the caller
  // sees through it.
  return content_bounds_;
}

bool CAnnoPage::HitTestBounds(const tagAnnoPoint& point) {
  return RectContainsPoint(ContentBounds(), point);
}

bool CAnnoPage::IntersectsBounds(const tagAnnoRect& rect) {
  return RectOverlaps(rect, ContentBounds());
}

uint32_t CAnnoPage::Draw(CAnnoDeviceContext* dc, float /*value*/) { return objects_->Draw(dc); }

// ---- Page-wide changes ------------------------------------------------------------------------

uint32_t CAnnoPage::ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t value) {
  // This converts the number, not its bits: 2 becomes 2.0f.
  const auto as_float = static_cast<float>(value);
  // The single | makes both collections run even when the first reports a failure. The page's own
  // colour is passed along but not changed.
  return objects_->ReplaceColor(old_color, new_color, color_, as_float) |
         arrows_->ReplaceColor(old_color, new_color, color_, as_float);
}

uint32_t CAnnoPage::SetUserId(uint32_t user_id, uint32_t second) {
  // Only what the local user made moves to the new id: the other participants' objects and
  // arrows stay theirs.
  const uint32_t old_user_id = user_id_;
  // The old id must be saved before this line, as it selects the members to re-own. Only the page
  // id's user bits change: 0x405 moved to user 0x800 becomes 0x805.
  user_id_ = user_id;
  const uint32_t page_id = AnnoPageIdWithUser(GetPageId(), user_id);
  SetPageId(page_id);
  return objects_->ReownMembersOf(old_user_id, user_id, second, page_id) |
         arrows_->ReownMembersOf(old_user_id, user_id, second, page_id);
}

// ---- Wire form --------------------------------------------------------------------------------

uint32_t WriteAnnoPageEntry(CAnnoBuf& stream, uint32_t page_id, bool removed,
                            const std::wstring& name) {
  // The stream may already hold earlier data, so success is judged by how far the position moves
  // from here. Nothing is rewound on failure, so parts of the entry may stay in the stream.
  const uint64_t start = stream.Position();
  const uint8_t mark = removed ? 1 : 0;
  stream.Write(&page_id, sizeof(page_id));
  stream.Write(&mark, sizeof(mark));
  stream.WriteWString(name);
  // Each write goes in whole or not at all, so a short position means one of them failed.
  return stream.Position() == start + EntrySize(name) ? kOk : kFailed;
}

uint32_t CAnnoPage::Serialize(CAnnoBuf& stream) const {
  // The leading count gives a single page the same layout as a page list of one, which
  // ReadAnnoPageEntries can read.
  const uint32_t count = kSinglePageCount;
  if (!stream.Write(&count, sizeof(count)) ||
      WriteAnnoPageEntry(stream, GetPageId(), removed_, name_) != kOk) {
    ANNO_LOG_WARNING("[CAnnoPage::Serialize] the stream could not take page 0x%08x", GetPageId());
    return kFailed;
  }
  return kOk;
}
