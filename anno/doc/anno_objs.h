// The object group: an ordered collection of annotation objects that is itself an object of kind
// 0, so that drawing, bounds, owner changes and serialisation apply to its members. Pages keep
// their objects, arrows and transient objects in groups; commands carry the objects they touch in
// temporary ones.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "anno/doc/anno_obj.h"
#include "engine/anno_buf.h"
#include "engine/anno_ref_ptr.h"

// Members keep the order in which they were added (their drawing order: first added lies
// lowest). Removal only marks a member, so that undo can restore it; the group keeps every member
// until it is destroyed or cleared.
//
// Every member is indexed by its (owner user id, object id) at the time it was added. A key
// holds one member: adding an object whose key is already held replaces the member under that
// key in place (same drawing position, the new object live), so that every member stays
// reachable by id and re-adding a removed object restores it.
//
// A group is never written as a group: its serialisation is its members' one after another.
class CAnnoObjs : public CAnnoObj {
 public:
  using MemberKey = uint32_t;
  using IndexKey = std::pair<uint32_t, uint32_t>;  // (owner user id, object id)
  using Members = std::map<MemberKey, CAnnoRefPtr<CAnnoObj>>;

  CAnnoObjs() : CAnnoObj(AnnoObjKind::kGroup) {}
  ~CAnnoObjs() override = default;

  void Destroy() override { delete this; }

  // ---- Membership ----
  // 1 for null, for the group itself, or when the member keys are used up. A group argument is
  // flattened: its removal bit is cleared and each of its members is added (results ORed). A
  // plain object enters live (removal bit cleared) at the top of the drawing order, or replaces
  // the member of the same key in place. 0 otherwise.
  uint32_t AddObj(CAnnoObj* object);
  // Marks the member of object's key removed; count goes up by one for each member newly marked.
  // 1 for null; 0 when the key is not held (nothing to do). A group argument is itself marked
  // removed, and each of its members is removed by key (results ORed).
  uint32_t RemoveObj(CAnnoObj* object, uint32_t& count);
  // The mirror image: count goes up for each member newly unmarked. 1 for null or a key not held;
  // a group argument is itself unmarked and each of its members restored by key (ORed).
  uint32_t RestoreObj(CAnnoObj* object, uint32_t& count);
  // The same for one key: removing a key not held is 0, restoring one is 1.
  uint32_t RemoveObjById(uint32_t owner, uint32_t id, uint32_t& count);
  uint32_t RestoreObjById(uint32_t owner, uint32_t id, uint32_t& count);
  // Marks every live member whose owner user id is owner; count as above. 0.
  uint32_t RemoveObjsOfOwner(uint32_t owner, uint32_t& count);
  // Gives the member of object's key a fresh key above every other, so that it is drawn last
  // (on top). 1 for null, a key not held, or member keys used up.
  uint32_t BringToTop(CAnnoObj* object);
  // The member under (owner, id), or null.
  CAnnoObj* FindObj(uint32_t owner, uint32_t id) const;
  // Drops every member (each released; members reporting to this group's observer report to no
  // one) and every key; the number dropped.
  uint32_t Clear();

  // Sets or clears the editing mark on object, and on every member of a group argument. 1 for
  // null, else 0 (a group: its members' results ORed).
  static uint32_t SetEditingMark(CAnnoObj* object, bool editing);
  // Sets or clears the editing mark on this group's member of object's key (each member's key
  // for a group argument). 1 for null or a plain object whose key is not held; 0 when found.
  uint32_t SetEditingMarkById(CAnnoObj* object, bool editing);

  // Own local bounds, selection and hit rectangles := unions over the live members.
  void RecomputeBounds();
  // A new group holding the last-added live member whose HitTestRect accepts rect (empty when
  // none is hit); the caller holds its only reference.
  CAnnoRefPtr<CAnnoObjs> HitTestTopmostRect(const tagAnnoRect& rect) const;
  // A new group holding every member not marked removed.
  CAnnoRefPtr<CAnnoObjs> LiveSnapshot() const;

  size_t EntryCount() const { return members_.size(); }
  uint32_t LiveCount() const { return live_count_; }
  const Members& Entries() const { return members_; }
  // Every member in drawing order; an empty entry is passed over.
  template <typename Fn>
  void ForEachMember(Fn fn) const {
    for (const auto& entry : members_) {
      if (entry.second) fn(*entry.second);
    }
  }

  // ---- Object operations ----
  uint32_t Serialize(CAnnoBuf& stream) const override;
  uint32_t Deserialize(CAnnoBuf& stream) override;
  // u32 member count, then each member's id in drawing order. 0, or 1 when the stream could not
  // take it.
  uint32_t SerializeId(CAnnoBuf& stream) const override;

  // Members of kind 7 (window arrow) or with no removal or editing mark.
  uint32_t Draw(CAnnoDeviceContext* dc) override;
  // The members Draw draws, each handed to draw_one instead (a redraw of part of a page); the
  // results ORed.
  template <typename DrawOne>
  uint32_t DrawEach(DrawOne draw_one) const {
    uint32_t result = 0;
    ForEachMember([&](CAnnoObj& member) {
      if (DrawnByDraw(member)) result |= draw_one(member);
    });
    return result;
  }
  uint32_t DrawAll(CAnnoDeviceContext* dc) override;
  // Members of kind 7 or with no removal mark.
  uint32_t DrawForEdit(CAnnoDeviceContext* dc) override;
  uint32_t UpdateBounds() override;
  uint32_t UpdateGeometry() override;

  // A group is tested member by member by its holder.
  bool HitTestPoint(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestRect(const tagAnnoRect& /*rect*/) const override { return false; }
  bool HitTestBounds(const tagAnnoPoint& /*point*/) const override { return false; }
  bool HitTestShape(const tagAnnoPoint& /*point*/) const override { return false; }
  tagAnnoRect GetLocalBounds() const override;
  tagAnnoRect GetSelectionRect() const override;
  tagAnnoRect GetDisplayRect() const override;
  tagAnnoRect GetBounds(uint32_t flag) const override;
  tagAnnoRect GetRedrawRect(CAnnoDeviceContext* dc) const override;
  // The first answer other than kPartNone of the live members, lowest first.
  uint32_t HitTestPart(const tagAnnoPoint& point, tagAnnoPoint* anchor) const override;

  uint32_t ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                        float value) override;
  // Re-owns the group and every member, and indexes the members again under their new keys.
  // Members whose new keys collide keep only the first in the index: 1 then (logged), else the
  // members' results ORed.
  uint32_t SetOwner(uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id) override;
  // Re-owns only the members that old_owner made (the group itself is left), and indexes them
  // again; other participants' members keep their owners. Results as SetOwner.
  uint32_t ReownMembersOf(uint32_t old_owner, uint32_t owner_user_id, uint32_t doc_id,
                          uint32_t page_id);
  // The only member (removed or not), else null.
  CAnnoObj* GetSingleObject() override;
  float GetLineWidth() const override;
  // Every member reports to observer.
  void AttachObserver(CAnnoObjObserver* observer) override;
  // Members reporting to observer report to no one.
  void DetachObserver(CAnnoObjObserver* observer) override;

  CAnnoObjs* AsGroup() override { return this; }
  const CAnnoObjs* AsGroup() const override { return this; }

 private:
  // Re-owns the members that matches accepts and indexes every member again.
  uint32_t ReownMatching(const std::function<bool(const CAnnoObj&)>& matches,
                         uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id);
  static bool DrawnByDraw(const CAnnoObj& member);
  static IndexKey KeyOf(const CAnnoObj& object) {
    return {object.OwnerUserId(), object.GetObjId()};
  }
  CAnnoObj* MemberByKey(const IndexKey& key) const;
  uint32_t AddPlainObj(CAnnoObj& object);
  void MarkMember(CAnnoObj& member, uint32_t& count);
  void UnmarkMember(CAnnoObj& member, uint32_t& count);
  template <typename RectOf>
  tagAnnoRect UniteLive(RectOf rect_of) const;

  Members members_;
  std::map<IndexKey, MemberKey> index_;
  MemberKey sequence_ = 0;  // the key given to the last member added
  uint32_t live_count_ = 0;  // members without a removal mark
};
