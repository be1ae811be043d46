// The object clipboard: copying the selection as clones that wait, already offset, for the next
// paste; pasting them onto the active page; and keeping connectors on the objects they join.
#include <memory>
#include <vector>

#include "engine/anno_affine.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"

using wbsdk::data::CWBData;
using wbsdk::data::CWBDoc;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;
using wbsdk::data::kWBNoObj;
using wbsdk::data::kWBObjGroup;
using wbsdk::data::kWBObjLine;

namespace {

// Turns the selection into clones that are ready for a page, and later adds those very clones. A
// copy makes two passes over one id map: CloneObj records source id to clone, then relinking uses
// the map to join copied connectors to cloned ends, or to reroute them to an end that was not
// copied. clipboard_ links copying and pasting: CopyToClipboard sets it, Paste empties it and may
// refill it from what it pasted. Cloned groups hold their members as pending until the group is on
// the page.
constexpr uint32_t kFailed = 1;
constexpr uint32_t kCurvedLine = 3;

uint32_t Failed(uint32_t result) { return result != 0 ? kFailed : 0; }

// The inverse of m; false when it has none.
bool Inverse(const tagAnnoTransform& m, tagAnnoTransform* inverse) {
  *inverse = kAnnoIdentityTransform;
  // InvertAffine also reads its first argument, as PlaceLikeSource relies on, so the identity has
  // to be there first to get the bare inverse.
  return InvertAffine(*inverse, m);
}

// The shift is made in world coordinates, so a scaled or rotated clone still moves by
// kDCCopyOffset along both axes.
uint32_t Offset(const std::shared_ptr<CDCObj>& clone) {
  tagAnnoTransform world = clone->GetWorldTransform();
  world.tx += kDCCopyOffset;
  world.ty += kDCCopyOffset;
  return clone->SetWorldTransform(world) != 0 ? kFailed : 0;
}

// The members a group clone carries before it is on a page, else the group's children.
std::shared_ptr<CDCObjs> ChildCollectionOf(const CDCObjGroup& group) {
  if (group.PendingMembers()) return group.PendingMembers();
  return group.GetChildren();
}

// A connector between two objects is copied only with at least one of them.
bool LeftOutOfCopy(const std::shared_ptr<CDCObj>& source, const DCCloneIdMap& ids) {
  auto line = std::dynamic_pointer_cast<CDCObjLine>(source);
  if (!line || source->GetObjType() != kWBObjLine) return false;
  auto start = line->GetStartObj();
  auto end = line->GetEndObj();
  if (!start || !end) return false;
  // With object 7 cloned already, a connector from 7 to 9 is copied, as count(7) is 1. From 8 to 9
  // both counts are 0 and it is left out.
  return ids.count(start->GetObjID()) == 0 && ids.count(end->GetObjID()) == 0;
}

}  // namespace

uint32_t CDCDoc::CopySelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto selection = GetSelection(false, true);
  if (!selection) return kFailed;
  return CopyToClipboard(selection);
}

uint32_t CDCDoc::DuplicateSelection() {
  WB_ASSERT_WHITEBOARD_THREAD();
  // The user's clipboard survives a duplicate.
  std::shared_ptr<CDCObj> kept = std::move(clipboard_);
  // The move left clipboard_ empty, so when nothing can be copied Paste fails instead of pasting
  // what the user had copied earlier.
  const uint32_t copied = CopySelection();
  const uint32_t pasted = Paste(false);
  clipboard_ = std::move(kept);
  return copied | pasted;
}

// Relinks connectors last, since a connector can name an object cloned after it. A failure before
// clipboard_ is set leaves its former content in place.
uint32_t CDCDoc::CopyToClipboard(const std::shared_ptr<CDCObj>& source) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CWBDoc* doc = DataDoc();
  if (doc == nullptr || !source) return kFailed;
  std::shared_ptr<IWBPage> active;
  if (doc->GetActivePage(active) != 0) return kFailed;
  DCCloneIdMap ids;
  ids.max_load_factor(1.0f);
  std::shared_ptr<CDCObj> copied;
  if (!source->IsObjs()) {
    copied = CloneObj(source, ids);
    if (!copied) return kFailed;
    Offset(copied);
  } else {
    auto clones = std::make_shared<CDCObjs>();
    for (const auto& member : static_cast<const CDCObjs&>(*source).Members()) {
      // The limit counts clones made, not members visited; a group counts as one however many
      // members it has.
      if (clones->Count() >= kDCMaxCopiedObjects) break;
      if (!member) continue;
      auto clone = CloneObj(member, ids);
      if (!clone) continue;
      Offset(clone);
      clones->Add(clone);
    }
    if (clones->Count() == 0) return kFailed;
    copied = clones;
  }
  clipboard_ = copied;
  return RelinkConnectors(copied, ids);
}

// Null stands for a connector left out of the copy as well as for a failure; in a set,
// CopyToClipboard skips the member either way.
std::shared_ptr<CDCObj> CDCDoc::CloneObj(const std::shared_ptr<CDCObj>& source, DCCloneIdMap& ids) {
  WB_ASSERT_WHITEBOARD_THREAD();
  CWBData* registry = DataRegistry();
  if (!source || registry == nullptr || !GetActivePage()) return nullptr;
  if (LeftOutOfCopy(source, ids)) return nullptr;
  auto source_obj = source->GetWBObj();
  if (!source_obj) return nullptr;
  std::shared_ptr<CDCObj> clone;
  if (source->GetObjType() == kWBObjGroup) {
    auto group = std::dynamic_pointer_cast<CDCObjGroup>(source);
    if (!group) return nullptr;
    clone = CloneGroup(*group, ids);
  } else {
    std::shared_ptr<IWBObj> copy;
    const uint64_t source_id = ObjElementId(source_obj);
    if (registry->CopyWBObj(source_obj, copy) != 0 || !copy || source_id == kWBNoObj) {
      return nullptr;
    }
    clone = CreateDCObjFromElement(copy);
    // The key is the source's id because the copied line data still names the source objects.
    // Groups get no entry of their own, only their members do.
    if (clone) ids[source_id] = clone;
  }
  if (!clone) return nullptr;
  return PlaceLikeSource(*source, clone);
}

std::shared_ptr<CDCObj> CDCDoc::CloneGroup(const CDCObjGroup& source, DCCloneIdMap& ids) {
  auto children = source.GetChildren();
  std::shared_ptr<IWBObj> group_obj;
  if (DataRegistry()->CreateWBObj(kWBObjGroup, group_obj) != 0 || !group_obj) return nullptr;
  auto group = std::dynamic_pointer_cast<CDCObjGroup>(CreateDCObjFromElement(group_obj));
  if (!group || !children) return nullptr;
  auto clones = std::make_shared<CDCObjs>();
  for (const auto& child : children->Members()) clones->Add(CloneObj(child, ids));
  if (clones->Count() == 0) return nullptr;
  group->SetTransform(source.GetTransform());
  // The group has no page yet, so the clones wait here until PasteObjToPage commits them.
  group->SetPendingMembers(clones);
  return group;
}

std::shared_ptr<CDCObj> CDCDoc::PlaceLikeSource(const CDCObj& source,
                                                const std::shared_ptr<CDCObj>& clone) {
  auto parent_element = source.GetParentElement();
  auto parent_obj = parent_element ? parent_element->QueryObj() : nullptr;
  // A source on the page keeps the transform the copy took.
  if (!parent_obj) return clone;
  auto parent = CreateDCObjFromElement(parent_obj);
  if (!parent) return nullptr;
  tagAnnoTransform own = source.GetWorldTransform();
  // Takes the parent's world transform out of the source's: with a parent moved by 100 and a
  // source at 130 in the world, the clone's own shift becomes 30. A parent scaled to 0 has no
  // inverse, and the clone keeps the transform it has.
  if (!InvertAffine(own, parent->GetWorldTransform())) return clone;
  clone->SetTransform(own);
  return clone;
}

// Reaches nested groups through RelinkConnector, which calls back here for each group. Needs ids
// to be complete, so it runs after the cloning.
uint32_t CDCDoc::RelinkConnectors(const std::shared_ptr<CDCObj>& obj, DCCloneIdMap& ids) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (DataRegistry() == nullptr || !GetActivePage() || !obj) return kFailed;
  std::shared_ptr<CDCObjs> members;
  if (obj->IsObjs()) {
    members = std::static_pointer_cast<CDCObjs>(obj);
  } else if (auto group = std::dynamic_pointer_cast<CDCObjGroup>(obj);
             group && obj->GetObjType() == kWBObjGroup) {
    members = ChildCollectionOf(*group);
    if (!members) return kFailed;
  } else {
    return RelinkConnector(obj, ids);
  }
  uint32_t result = 0;
  for (const auto& member : members->Members()) {
    if (!member) return kFailed;
    result |= RelinkConnector(member, ids);
  }
  return result;
}

uint32_t CDCDoc::RelinkConnector(const std::shared_ptr<CDCObj>& obj, DCCloneIdMap& ids) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!obj) return kFailed;
  if (obj->GetObjType() == kWBObjGroup) return RelinkConnectors(obj, ids);
  auto line = std::dynamic_pointer_cast<CDCObjLine>(obj);
  auto data = obj->GetWBObj();
  auto line_face = data ? data->QueryLine() : nullptr;
  if (!line || !line_face || obj->GetObjType() != kWBObjLine) return 0;
  uint64_t start_id = kWBNoObj;
  uint64_t end_id = kWBNoObj;
  // The copied data still holds the ids of the source's ends. An end that cannot be read is
  // handled as a free one.
  if (line_face->GetStartObjID(start_id) != 0) start_id = kWBNoObj;
  if (line_face->GetEndObjID(end_id) != 0) end_id = kWBNoObj;
  const auto start_clone = ids.find(start_id);
  const auto end_clone = ids.find(end_id);
  const bool start_moved = start_id != kWBNoObj && start_clone != ids.end();
  const bool end_moved = end_id != kWBNoObj && end_clone != ids.end();
  uint32_t result = 0;
  if (start_moved) result |= line->AttachStart(start_clone->second);
  if (end_moved) result |= line->AttachEnd(end_clone->second);
  // Rerouting is for a connector joined at both ends with exactly one end cloned. With start 12
  // cloned and end 20 not, 20 is passed on as other_id; with both cloned, attaching was enough.
  if (start_id == kWBNoObj || end_id == kWBNoObj || start_moved == end_moved) return Failed(result);
  const auto& kept_clone = start_moved ? start_clone->second : end_clone->second;
  return Failed(result) | RerouteToUncopiedEnd(*line, start_moved, kept_clone,
                                               start_moved ? end_id : start_id);
}

// Edits the points in world coordinates, then maps them back into the line's own space to store
// them. The uncopied object is looked up on the active page, so this has to run while the source's
// page is still active.
uint32_t CDCDoc::RerouteToUncopiedEnd(CDCObjLine& line, bool start_moved,
                                      const std::shared_ptr<CDCObj>& moved_end,
                                      uint64_t other_id) {
  std::vector<tagAnnoPointF> points;
  line.GetPoints(points);
  if (points.size() < 2) return 0;
  const tagAnnoTransform world = line.GetWorldTransform();
  const bool mapped = !IsNearIdentityAffine(world);
  if (mapped) {
    for (auto& p : points) p = ApplyAffine(world, p);
  }
  auto page = GetActivePage();
  auto other = page ? page->FindObj(other_id) : nullptr;
  if (other) {
    // The end that stays on the uncopied object goes to that object's connection point.
    tagAnnoPointF& end_point = start_moved ? points.back() : points.front();
    uint32_t index = 0;
    const uint32_t read =
        start_moved ? line.GetEndPointIndex(index) : line.GetStartPointIndex(index);
    if (read == 0) GetObjConnectionPoint(other, index, &end_point.x, &end_point.y);
  }
  // Other line types keep their inner points. The objects are given start first, whichever of them
  // was cloned.
  if (line.GetLineType() == kCurvedLine) {
    RouteConnectorForObjs(start_moved ? moved_end : other, start_moved ? other : moved_end,
                          kCurvedLine, points);
  }
  if (mapped) {
    tagAnnoTransform inverse;
    // Without an inverse nothing is stored, so the line does not end up with world points in its
    // own space.
    if (!Inverse(world, &inverse)) return kFailed;
    for (auto& p : points) p = ApplyAffine(inverse, p);
  }
  return Failed(line.SetPoints(points));
}

// The waiting clones themselves go onto the page, so clipboard_ gives them up. With recopy it is
// refilled from the pasted objects, offset once more: the first paste lies one kDCCopyOffset from
// the source, the next one two.
uint32_t CDCDoc::Paste(bool recopy) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!document_ || !clipboard_ || !GetActivePage()) return kFailed;
  uint32_t result = AddPastedObjs(clipboard_);
  const std::shared_ptr<CDCObj> pasted = std::move(clipboard_);
  result |= EndPendingTransforms(pasted);
  if (recopy) result |= CopyToClipboard(pasted);
  result |= Commit();
  DCDocEventData data;
  data.object = pasted;
  result |= Notify(kDCDocEventObjAdded, data);
  result |= Notify(kDCDocEventSelect, data);
  return result;
}

uint32_t CDCDoc::AddPastedObjs(const std::shared_ptr<CDCObj>& pasted) {
  // The pasted objects are reported once, after they are all on the page: the adds themselves
  // reach no view. The flag drops on every way out.
  struct SuppressScope {
    // The flag drops to false, not to its former value, so these scopes must not be nested.
    explicit SuppressScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~SuppressScope() { flag_ = false; }
    bool& flag_;
  } scope(suppress_local_adds_);
  if (!pasted->IsObjs()) return PasteObjToPage(pasted);
  uint32_t result = 0;
  for (const auto& member : static_cast<const CDCObjs&>(*pasted).Members()) {
    result |= member ? PasteObjToPage(member) : kFailed;
  }
  return result;
}

uint32_t CDCDoc::PasteObjToPage(const std::shared_ptr<CDCObj>& obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  auto page = GetActivePage();
  if (!page || !obj) return kFailed;
  // The group goes in first; its pending members are then committed to the same page.
  uint32_t result = Failed(page->AddObj(obj));
  if (obj->GetObjType() != kWBObjGroup) return result;
  auto group = std::dynamic_pointer_cast<CDCObjGroup>(obj);
  if (!group) return kFailed;
  return result | Failed(group->CommitPendingGroup(page->Page()));
}

uint32_t CDCDoc::EndPendingTransforms(const std::shared_ptr<CDCObj>& obj) {
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!obj) return kFailed;
  std::shared_ptr<CDCObjs> members;
  if (obj->IsObjs()) {
    members = std::static_pointer_cast<CDCObjs>(obj);
  } else if (auto group = std::dynamic_pointer_cast<CDCObjGroup>(obj)) {
    // By now the members have been committed, so they are read as children and no longer as
    // pending ones.
    members = group->GetChildren();
    if (!members) return 0;
  } else {
    // A picture made outside waits for the object's transform to settle.
    if (!obj->IsRenderable()) EndObjTransform(obj);
    return 0;
  }
  uint32_t result = 0;
  for (const auto& member : members->Members()) {
    if (!member) return kFailed;
    result |= EndPendingTransforms(member);
  }
  return result;
}
