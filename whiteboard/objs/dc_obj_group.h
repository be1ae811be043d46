// The drawable of a group: its children are the data model's, built afresh when asked for
// outside a gesture and kept while one runs; the group presents their union and carries them
// through a gesture by committing only its own transform. A new group carries its future members
// until it is committed to a page. Also the walks from an object up through its groups.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "whiteboard/objs/dc_objs.h"

class CDCObjGroup : public CDCObj {
 public:
  using CDCObj::CDCObj;
  ~CDCObjGroup() override = default;

  // ==== Overrides (dc_obj_group.cpp) ====
  bool HasConnectionPoints() const override { return false; }
  bool HasRotateHandle() const override;
  bool KeepsAspectRatio() const override;
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  void SetLocalState(uint32_t state) override;
  tagAnnoRect GetTransformedBounds() const override;
  tagAnnoRect GetInvalidateBounds() const override;
  tagAnnoRect GetDecorationBounds() const override;
  CDCObjOutline GetUnrotatedOutline() const override;
  CDCObjOutline GetPaddedOutline() const override;
  CDCObjOutline GetSelectionOutline() const override;
  CDCObjOutline GetTransformedOrientedBounds() const override;
  uint32_t UsesFallbackImage() const override;
  uint32_t GetHiddenHandleMask() const override;
  uint32_t BeginLocalTransform() override;
  uint32_t StartLocalTransform() override;
  uint32_t ApplyMemberTransform(const tagAnnoTransform& m) override;
  uint32_t ApplyLocalTransform(const tagAnnoTransform& m) override;
  uint32_t CommitLocalTransform() override;
  uint32_t EndLocalTransform() override;
  bool OnTransformUpdated(CDCDoc* document, bool from_member) override;
  std::vector<std::shared_ptr<CDCObjLine>> GetConnectedLines() const override;
  bool HasObjID(uint64_t id) const override;
  // Every child with its own drawing, no marks; 1 without children.
  uint32_t Draw(CAnnoLayerDrawSession& session) override;

  // ==== Children ====
  // The children's drawables, in child-list order; the cached ones while a gesture runs; empty
  // when the group has none on its page.
  std::shared_ptr<CDCObjs> GetChildren() const;
  // The children's data objects, in child-list order (empty on any failure, also when one child
  // is missing from the page).
  std::list<std::shared_ptr<wbsdk::data::IWBObj>> CollectChildObjs() const;
  // The child of that id, searched through nested groups; empty when none.
  std::shared_ptr<CDCObj> FindChildById(uint64_t id) const;
  // The outline around the children in the group's frame, widened by the group margin, turned
  // with the group; replacement stands in for the child with the same data object.
  CDCObjOutline ComputeGroupOutline(const std::shared_ptr<CDCObj>& replacement) const;
  tagAnnoRect ComputeDecorationBounds(const std::shared_ptr<CDCObj>& replacement) const;

  // ==== A new group ====
  // Replaces the objects that become the group's children when it is committed.
  void SetPendingMembers(std::shared_ptr<CDCObjs> members) { pending_ = std::move(members); }
  const std::shared_ptr<CDCObjs>& PendingMembers() const { return pending_; }
  // Adds the pending members' data objects to the page and makes them the group's children
  // (nested pending groups first); 1, nothing changed, without data object, members or page.
  uint32_t CommitPendingGroup(const std::shared_ptr<wbsdk::data::IWBPage>& page);

 private:
  std::shared_ptr<CDCObjs> cached_children_;
  std::shared_ptr<CDCObjs> pending_;
};

// ---- Walks up through the enclosing groups (dc_obj_group.cpp) ----
// Appends every enclosing group's data object (outermost first, or nearest first); 1 when the
// object has an enclosing group, else 0.
uint32_t CollectAncestorGroups(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               std::vector<std::shared_ptr<wbsdk::data::IWBObj>>& groups,
                               bool outermost_first);
// 1 and the page holding the object (through its enclosing objects), else 0.
uint32_t FindObjPage(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                     std::shared_ptr<wbsdk::data::IWBPage>& page);
// The object's colour merged into the running one (recursively for a group's children): 0 when
// consistent, 1 otherwise.
uint32_t MergeObjColor(const std::shared_ptr<CDCObj>& obj, uint32_t& colour, bool& have_colour);
