// The object group: membership by (owner, id) key, removal marks and the live count, and the
// object operations that a group answers for its members.
#include "anno/doc/anno_objs.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/anno_log.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

bool IsLive(const CAnnoObj& object) { return !object.IsRemoved(); }

}  // namespace

// ---- Membership -------------------------------------------------------------------------------

CAnnoObj* CAnnoObjs::MemberByKey(const IndexKey& key) const {
  const auto indexed = index_.find(key);
  if (indexed == index_.end()) return nullptr;
  const auto member = members_.find(indexed->second);
  return member == members_.end() ? nullptr : member->second.Get();
}

uint32_t CAnnoObjs::AddObj(CAnnoObj* object) {
  if (object == nullptr) return kFailed;
  if (object == this) {
    ANNO_LOG_WARNING("[CAnnoObjs::AddObj] a group cannot be added to itself");
    return kFailed;
  }
  CAnnoObjs* group = object->AsGroup();
  if (group == nullptr) return AddPlainObj(*object);
  group->SetRemovedFlag(0);
  uint32_t result = kOk;
  group->ForEachMember([&](CAnnoObj& member) { result |= AddObj(&member); });
  return result;
}

uint32_t CAnnoObjs::AddPlainObj(CAnnoObj& object) {
  const IndexKey key = KeyOf(object);
  const auto indexed = index_.find(key);
  if (indexed != index_.end()) {
    // The key is held: the object takes the member's place, so that the key keeps naming exactly
    // one member and id-based removal reaches whatever is drawn.
    CAnnoRefPtr<CAnnoObj>& slot = members_[indexed->second];
    const bool was_live = slot && IsLive(*slot);
    slot = CAnnoRefPtr<CAnnoObj>::AddRef(&object);
    object.SetRemovedFlag(0);
    if (!was_live && IsLive(object)) ++live_count_;
    return kOk;
  }
  if (sequence_ == std::numeric_limits<MemberKey>::max()) {
    ANNO_LOG_ERROR("[CAnnoObjs::AddObj] member keys used up");
    return kFailed;
  }
  const MemberKey member_key = ++sequence_;
  members_.emplace_hint(members_.end(), member_key, CAnnoRefPtr<CAnnoObj>::AddRef(&object));
  index_.emplace(key, member_key);
  object.SetRemovedFlag(0);
  if (IsLive(object)) ++live_count_;
  return kOk;
}

void CAnnoObjs::MarkMember(CAnnoObj& member, uint32_t& count) {
  if ((member.StateFlags() & kStateRemoved) != 0) return;
  const bool was_live = IsLive(member);
  member.SetRemovedFlag(1);
  ++count;
  if (was_live && live_count_ > 0) --live_count_;
}

void CAnnoObjs::UnmarkMember(CAnnoObj& member, uint32_t& count) {
  if ((member.StateFlags() & kStateRemoved) == 0) return;
  member.SetRemovedFlag(0);
  ++count;
  if (IsLive(member)) ++live_count_;
}

uint32_t CAnnoObjs::RemoveObj(CAnnoObj* object, uint32_t& count) {
  if (object == nullptr) return kFailed;
  const CAnnoObjs* group = object->AsGroup();
  if (group == nullptr) return RemoveObjById(object->OwnerUserId(), object->GetObjId(), count);
  object->SetRemovedFlag(1);
  // Members are matched by key, whatever the sizes of the two groups: a group that merely has
  // as many entries as this one names nothing else of it.
  uint32_t result = kOk;
  group->ForEachMember([&](CAnnoObj& member) { result |= RemoveObj(&member, count); });
  return result;
}

uint32_t CAnnoObjs::RestoreObj(CAnnoObj* object, uint32_t& count) {
  if (object == nullptr) return kFailed;
  const CAnnoObjs* group = object->AsGroup();
  if (group == nullptr) return RestoreObjById(object->OwnerUserId(), object->GetObjId(), count);
  object->SetRemovedFlag(0);
  uint32_t result = kOk;
  group->ForEachMember([&](CAnnoObj& member) { result |= RestoreObj(&member, count); });
  return result;
}

uint32_t CAnnoObjs::RemoveObjById(uint32_t owner, uint32_t id, uint32_t& count) {
  CAnnoObj* member = MemberByKey({owner, id});
  if (member != nullptr) MarkMember(*member, count);
  return kOk;
}

uint32_t CAnnoObjs::RestoreObjById(uint32_t owner, uint32_t id, uint32_t& count) {
  CAnnoObj* member = MemberByKey({owner, id});
  if (member == nullptr) return kFailed;
  UnmarkMember(*member, count);
  return kOk;
}

uint32_t CAnnoObjs::RemoveObjsOfOwner(uint32_t owner, uint32_t& count) {
  ForEachMember([&](CAnnoObj& member) {
    if (member.OwnerUserId() == owner) MarkMember(member, count);
  });
  return kOk;
}

uint32_t CAnnoObjs::BringToTop(CAnnoObj* object) {
  if (object == nullptr) return kFailed;
  const auto indexed = index_.find(KeyOf(*object));
  if (indexed == index_.end()) return kFailed;
  if (indexed->second == sequence_) return kOk;  // on top already
  if (sequence_ == std::numeric_limits<MemberKey>::max()) {
    ANNO_LOG_ERROR("[CAnnoObjs::BringToTop] member keys used up");
    return kFailed;
  }
  auto node = members_.extract(indexed->second);
  node.key() = ++sequence_;
  members_.insert(members_.end(), std::move(node));
  indexed->second = sequence_;
  return kOk;
}

CAnnoObj* CAnnoObjs::FindObj(uint32_t owner, uint32_t id) const { return MemberByKey({owner, id}); }

uint32_t CAnnoObjs::Clear() {
  const auto dropped = static_cast<uint32_t>(members_.size());
  Members members = std::move(members_);
  members_.clear();
  index_.clear();
  live_count_ = 0;
  // Released after the group is consistent again, in case a member's destruction reaches back.
  for (auto& entry : members) {
    if (entry.second && entry.second->Observer() == Observer()) entry.second->SetObserver(nullptr);
  }
  members.clear();
  return dropped;
}

uint32_t CAnnoObjs::SetEditingMark(CAnnoObj* object, bool editing) {
  if (object == nullptr) return kFailed;
  object->SetEditingFlag(editing);
  const CAnnoObjs* group = object->AsGroup();
  if (group == nullptr) return kOk;
  uint32_t result = kOk;
  group->ForEachMember([&](CAnnoObj& member) { result |= SetEditingMark(&member, editing); });
  return result;
}

uint32_t CAnnoObjs::SetEditingMarkById(CAnnoObj* object, bool editing) {
  if (object == nullptr) return kFailed;
  if (const CAnnoObjs* group = object->AsGroup()) {
    uint32_t result = kOk;
    group->ForEachMember(
        [&](CAnnoObj& member) { result |= SetEditingMarkById(&member, editing); });
    return result;
  }
  CAnnoObj* member = MemberByKey(KeyOf(*object));
  if (member == nullptr) return kFailed;
  member->SetEditingFlag(editing);
  // The text being edited is shown by the editor; the object leaves it out meanwhile.
  if (CAnnoTextFrame* frame = member->TextFrame()) frame->SetMarked(editing);
  return kOk;
}

// ---- Bounds and tests -------------------------------------------------------------------------

template <typename RectOf>
tagAnnoRect CAnnoObjs::UniteLive(RectOf rect_of) const {
  tagAnnoRect united = kAnnoEmptyRect;
  ForEachMember([&](const CAnnoObj& member) {
    if (IsLive(member)) UniteRect(united, rect_of(member));
  });
  return united;
}

void CAnnoObjs::RecomputeBounds() {
  SetLocalBounds(GetLocalBounds());
  SetSelectionRect(GetSelectionRect());
  SetHitRect(GetBounds(0));
}

tagAnnoRect CAnnoObjs::GetLocalBounds() const {
  return UniteLive([](const CAnnoObj& m) { return m.GetLocalBounds(); });
}

tagAnnoRect CAnnoObjs::GetSelectionRect() const {
  return UniteLive([](const CAnnoObj& m) { return m.GetSelectionRect(); });
}

tagAnnoRect CAnnoObjs::GetDisplayRect() const {
  return UniteLive([](const CAnnoObj& m) { return m.GetDisplayRect(); });
}

tagAnnoRect CAnnoObjs::GetBounds(uint32_t flag) const {
  return UniteLive([flag](const CAnnoObj& m) { return m.GetBounds(flag); });
}

tagAnnoRect CAnnoObjs::GetRedrawRect(CAnnoDeviceContext* dc) const {
  return UniteLive([dc](const CAnnoObj& m) { return m.GetRedrawRect(dc); });
}

uint32_t CAnnoObjs::HitTestPart(const tagAnnoPoint& point, tagAnnoPoint* anchor) const {
  for (const auto& entry : members_) {
    const CAnnoObj& member = *entry.second;
    if (!IsLive(member)) continue;
    const uint32_t part = member.HitTestPart(point, anchor);
    if (part != kPartNone) return part;
  }
  return kPartNone;
}

CAnnoRefPtr<CAnnoObjs> CAnnoObjs::HitTestTopmostRect(const tagAnnoRect& rect) const {
  auto hit = MakeAnnoRef<CAnnoObjs>();
  for (auto entry = members_.rbegin(); entry != members_.rend(); ++entry) {
    CAnnoObj& member = *entry->second;
    if (!IsLive(member) || !member.HitTestRect(rect)) continue;
    hit->AddObj(&member);
    break;
  }
  return hit;
}

CAnnoRefPtr<CAnnoObjs> CAnnoObjs::LiveSnapshot() const {
  auto snapshot = MakeAnnoRef<CAnnoObjs>();
  ForEachMember([&](CAnnoObj& member) {
    if (IsLive(member)) snapshot->AddObj(&member);
  });
  return snapshot;
}

// ---- Drawing and bounds of members ------------------------------------------------------------

bool CAnnoObjs::DrawnByDraw(const CAnnoObj& member) {
  const bool marked = (member.StateFlags() & (kStateRemovalBits | kStateEditing)) != 0;
  return member.Kind() == AnnoObjKind::kWindowArrow || !marked;
}

uint32_t CAnnoObjs::Draw(CAnnoDeviceContext* dc) {
  return DrawEach([dc](CAnnoObj& member) { return member.Draw(dc); });
}

uint32_t CAnnoObjs::DrawAll(CAnnoDeviceContext* dc) {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) { result |= member.Draw(dc); });
  return result;
}

uint32_t CAnnoObjs::DrawForEdit(CAnnoDeviceContext* dc) {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) {
    if (member.Kind() == AnnoObjKind::kWindowArrow || IsLive(member)) result |= member.Draw(dc);
  });
  return result;
}

uint32_t CAnnoObjs::UpdateBounds() {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) {
    if (IsLive(member)) result |= member.UpdateBounds();
  });
  return result;
}

uint32_t CAnnoObjs::UpdateGeometry() {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) {
    if (IsLive(member)) result |= member.UpdateGeometry();
  });
  return result;
}

// ---- Serialisation ----------------------------------------------------------------------------

uint32_t CAnnoObjs::Serialize(CAnnoBuf& stream) const {
  uint32_t result = kOk;
  ForEachMember([&](const CAnnoObj& member) { result |= member.Serialize(stream); });
  return result;
}

uint32_t CAnnoObjs::Deserialize(CAnnoBuf& stream) {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) { result |= member.Deserialize(stream); });
  return result;
}

uint32_t CAnnoObjs::SerializeId(CAnnoBuf& stream) const {
  const uint64_t start = stream.Position();
  const auto count = static_cast<uint32_t>(members_.size());
  bool written = stream.Write(&count, sizeof(count));
  for (const auto& entry : members_) {
    if (!written) break;
    const uint32_t id = entry.second->GetObjId();
    written = stream.Write(&id, sizeof(id));
  }
  if (written) return kOk;
  ANNO_LOG_WARNING("[CAnnoObjs::SerializeId] the stream could not take %u ids after %llu bytes",
                   count, static_cast<unsigned long long>(stream.Position() - start));
  return kFailed;
}

// ---- Style and ownership ----------------------------------------------------------------------

uint32_t CAnnoObjs::ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                                 float value) {
  uint32_t result = kOk;
  ForEachMember([&](CAnnoObj& member) {
    result |= member.ReplaceColor(old_color, new_color, page_color, value);
  });
  return result;
}

uint32_t CAnnoObjs::SetOwner(uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id) {
  return CAnnoObj::SetOwner(owner_user_id, doc_id, page_id) |
         ReownMatching([](const CAnnoObj&) { return true; }, owner_user_id, doc_id, page_id);
}

uint32_t CAnnoObjs::ReownMembersOf(uint32_t old_owner, uint32_t owner_user_id, uint32_t doc_id,
                                   uint32_t page_id) {
  return ReownMatching(
      [old_owner](const CAnnoObj& member) { return member.OwnerUserId() == old_owner; },
      owner_user_id, doc_id, page_id);
}

uint32_t CAnnoObjs::ReownMatching(const std::function<bool(const CAnnoObj&)>& matches,
                                  uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id) {
  uint32_t result = kOk;
  index_.clear();
  for (const auto& [member_key, member] : members_) {
    if (matches(*member)) result |= member->SetOwner(owner_user_id, doc_id, page_id);
    // Members whose ids differ only in their author bits share one key once re-owned.
    if (!index_.emplace(KeyOf(*member), member_key).second) {
      ANNO_LOG_WARNING("[CAnnoObjs::SetOwner] object id 0x%08x is held twice after re-owning",
                       member->GetObjId());
      result |= kFailed;
    }
  }
  return result;
}

CAnnoObj* CAnnoObjs::GetSingleObject() {
  return members_.size() == 1 ? members_.begin()->second.Get() : nullptr;
}

float CAnnoObjs::GetLineWidth() const {
  float widest = 0.0f;
  ForEachMember([&](const CAnnoObj& member) { widest = std::max(widest, member.GetLineWidth()); });
  return widest;
}

void CAnnoObjs::AttachObserver(CAnnoObjObserver* observer) {
  ForEachMember([observer](CAnnoObj& member) {
    member.SetObserver(observer);
    member.AttachObserver(observer);
  });
}

void CAnnoObjs::DetachObserver(CAnnoObjObserver* observer) {
  ForEachMember([observer](CAnnoObj& member) {
    // A member that was attached elsewhere since keeps its new holder.
    if (member.Observer() == observer) member.SetObserver(nullptr);
    member.DetachObserver(observer);
  });
}
