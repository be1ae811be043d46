// The collection of drawables: a multi-object selection, the objects a page draws, a clipboard
// of clones. It is itself a drawable; the operations that make sense for a set apply to each
// member.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "whiteboard/objs/dc_obj.h"

class CDCObjs : public CDCObj {
 public:
  CDCObjs();

  bool IsObjs() const override { return true; }
  // Two or more members.
  bool IsMultiple() const override { return members_.size() >= 2; }
  bool HasConnectionPoints() const override { return false; }
  // Each member in order; the OR of their results (0 for an empty collection).
  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, uint32_t mode,
                               uint32_t flags) override;
  std::shared_ptr<wbsdk::data::IWBObj> GetWBObj() const override { return nullptr; }
  // The only member's data object; empty with none or several.
  std::shared_ptr<wbsdk::data::IWBObj> GetSingleWBObj() const override;
  // The bounding quad of the members' selection outlines, widened by the collection margin
  // (13.5 points, display-scaled) when there are two or more.
  CDCObjOutline GetPaddedOutline() const override;
  CDCObjOutline GetSelectionOutline() const override { return GetPaddedOutline(); }
  uint64_t GetObjID() const override { return kDCNoObjId; }
  // The members moved together; 1 when one of them cannot move.
  uint32_t MoveForward() override;
  uint32_t MoveToFront() override;
  uint32_t MoveBackward() override;
  uint32_t MoveToBack() override;
  // ---- Format reads for the controller's selection report ----
  // False as soon as one member is not drawn natively (true when empty).
  bool AreMembersSupported() const override;
  // The members' common colour, written once; 1 when empty, a member has none or two differ.
  uint32_t GetColor(uint32_t* colour) const override;
  // The union of the members' boxes; the empty rectangle (0, 0, 0, 0) without members.
  tagAnnoRect GetDecorationBounds() const override;
  // ---- end of the format reads ----

  // Appends a drawable; an empty one is skipped, a collection adds its members instead.
  void Add(const std::shared_ptr<CDCObj>& obj);
  // Room for that many members, for a collection built from a list of known length.
  void Reserve(size_t count) { members_.reserve(count); }
  const std::vector<std::shared_ptr<CDCObj>>& Members() const { return members_; }
  size_t Count() const { return members_.size(); }

  // Members inside a non-renderable group: mode 1 puts the outermost such group in the place of
  // the first of them (once), any other mode drops them.
  void LiftToTopLevel(uint32_t mode);
  // Drops members that are not renderable and have objects below them.
  void RemoveFallbackContainers();

 private:
  std::vector<std::shared_ptr<CDCObj>> members_;
};

// Whether a tool moves the data object in a local transform (and draws it itself meanwhile).
bool IsInLocalTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// Whether a collection's drawing leaves the member out: its element is flagged hidden, or a tool
// moves it in a local transform.
bool IsLeftOutOfDrawing(const CDCObj& member);

// A new collection of the drawables of the list, in list order (objects without drawable are
// left out); never null.
std::shared_ptr<CDCObjs> MakeDCObjs(const std::list<std::shared_ptr<wbsdk::data::IWBObj>>& objs);
