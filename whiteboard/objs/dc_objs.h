// The collection of drawables: a multi-object selection, the children of a group, the objects a
// page draws, the result of a document command. It is itself a drawable wrapping no data object:
// every answer comes from its members.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "whiteboard/objs/dc_obj.h"

class CDCObjs : public CDCObj {
 public:
  CDCObjs();
  ~CDCObjs() override = default;

  // ==== Overrides (dc_objs.cpp) ====
  bool IsObjs() const override { return true; }
  bool IsMultiple() const override { return members_.size() >= 2; }
  bool AreMembersSupported() const override;
  uint32_t DrawWithDecorations(CAnnoLayerDrawSession& session, bool decorations,
                               const uint32_t* hovered_point) override;
  uint32_t DrawInteractive(CAnnoLayerDrawSession& session, bool decorations_only,
                           const uint32_t* hovered_point, bool rotate_hot) override;
  uint32_t DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                const CDCObjOutline& outline) override;
  bool HasConnectionPoints() const override { return false; }
  bool HasRotateHandle() const override;
  std::shared_ptr<wbsdk::data::IWBObj> GetWBObj() const override { return nullptr; }
  uint64_t GetObjID() const override { return kDCNoObjId; }
  bool KeepsAspectRatio() const override;
  float GetRotationAngle() const override { return 0.0f; }
  std::shared_ptr<wbsdk::data::IWBObj> GetSingleWBObj() const override;
  uint32_t GetColor(uint32_t* colour) const override;
  uint32_t SetColor(uint32_t rgb) override;
  bool HasData() const override { return !members_.empty(); }
  uint32_t GetObjType() const override;
  void SetLocalState(uint32_t state) override;
  tagAnnoRectF GetBoundsRect() const override { return {0, 0, 0, 0}; }
  tagAnnoRect GetTransformedBounds() const override;
  tagAnnoRect GetInvalidateBounds() const override;
  tagAnnoRect GetDecorationBounds() const override;
  CDCObjOutline GetPaddedOutline() const override;
  CDCObjOutline GetSelectionOutline() const override;
  CDCObjOutline GetTransformedOrientedBounds() const override;
  uint32_t UsesFallbackImage() const override;
  uint32_t GetHiddenHandleMask() const override;
  uint32_t BeginLocalTransform() override;
  uint32_t ApplyMemberTransform(const tagAnnoTransform& m) override;
  uint32_t CommitLocalTransform() override;
  tagAnnoPointF GetScaleAnchorOffset(float kx, float ky, tagAnnoPointF anchor) const override;
  uint32_t MoveForward() override;
  uint32_t MoveToFront() override;
  uint32_t MoveBackward() override;
  uint32_t MoveToBack() override;
  std::shared_ptr<CDCObj> GetOutermostGroup() const override;
  std::vector<std::shared_ptr<CDCObjLine>> GetConnectedLines() const override;
  bool HasObjID(uint64_t id) const override;
  // Draws nothing: the members draw through DrawWithDecorations and DrawInteractive.
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }

  // ==== The member list (dc_objs.cpp) ====
  // Appends a drawable: 1 for an empty one; a collection adds its members instead (flattened,
  // from a copy of its list, so adding a collection to itself is safe).
  uint32_t Add(const std::shared_ptr<CDCObj>& obj);
  // Room for that many members, for a collection built from a list of known length.
  void Reserve(size_t count) { members_.reserve(count); }
  const std::vector<std::shared_ptr<CDCObj>>& Members() const { return members_; }
  size_t Count() const { return members_.size(); }

  // ==== Normalisation (dc_objs_normalise.cpp) ====
  // Members inside a non-renderable group: mode 1 (low byte) puts the outermost such group in
  // the place of the first of them (once), any other mode drops them.
  void LiftToTopLevel(uint32_t mode);
  // Drops members that are not renderable and have objects below them.
  void RemoveFallbackContainers();

 private:
  std::vector<std::shared_ptr<CDCObj>> members_;
};

// Whether a tool moves the data object in a local transform (its selection state is 2: the tool
// draws it meanwhile).
bool IsInLocalTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// Whether a collection's drawing leaves the member out: its element is flagged hidden, or a tool
// moves it in a local transform.
bool IsLeftOutOfDrawing(const CDCObj& member);

// The first entry (depth first, through nested groups) whose id is id; empty when none
// (dc_objs.cpp).
std::shared_ptr<CDCObj> FindObjById(const std::vector<std::shared_ptr<CDCObj>>& members,
                                    uint64_t id);

// A new collection of the drawables of the list, in list order (objects without drawable are
// left out); never null (dc_obj_factory.cpp).
std::shared_ptr<CDCObjs> MakeDCObjs(const std::list<std::shared_ptr<wbsdk::data::IWBObj>>& objs);
