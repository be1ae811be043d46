// The drawable of a group: its children are the data model's, built afresh when asked for, and a
// new group carries its future members until it is committed to a page.
#pragma once

#include <list>
#include <memory>

#include "whiteboard/objs/dc_objs.h"

class CDCObjGroup : public CDCObj {
 public:
  using CDCObj::CDCObj;

  bool HasConnectionPoints() const override { return false; }

  // The children's drawables, in child-list order; empty when the group has none on its page.
  std::shared_ptr<CDCObjs> GetChildren() const;
  // The children's data objects, in child-list order (empty on any failure).
  std::list<std::shared_ptr<wbsdk::data::IWBObj>> CollectChildObjs() const;
  // The child of that id, searched through nested groups; empty when none.
  std::shared_ptr<CDCObj> FindChildById(uint64_t id) const;

  // Replaces the objects that become the group's children when it is committed.
  void SetPendingMembers(std::shared_ptr<CDCObjs> members) { pending_ = std::move(members); }
  const std::shared_ptr<CDCObjs>& PendingMembers() const { return pending_; }
  // Adds the pending members' data objects to the page and makes them the group's children
  // (nested pending groups first); 1, nothing changed, without data object, members or page.
  uint32_t CommitPendingGroup(const std::shared_ptr<wbsdk::data::IWBPage>& page);

 private:
  std::shared_ptr<CDCObjs> pending_;
};

// The frame drawn around the group a selected member belongs to (its selection marks alone).
uint32_t DrawGroupFrame(CDCObjGroup& group, CAnnoLayerDrawSession& session);
