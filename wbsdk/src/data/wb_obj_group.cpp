// Grouping, ungrouping and the group's bounds hooks.
#include "wbsdk/src/data/wb_obj_group.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Moves objects into and out of a group by rewriting three things that must agree: each child's
// parent id, its local transform, and the children lists of the group and the other parents.
// Grouping and ungrouping do this with the page's event forwarding off, put it back, then raise a
// single event, with an undo operation on request. AddObj takes in one object without that switch
// or an event of its own. On the bounds side a group stores no rectangle: a change of its
// transform becomes stale marks on the objects below it, looked up on the page by id.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;
constexpr double kIdentityEpsilon = 0.000001;

// Entries 0 and 3 must be near 1 and the other four near 0, each by less than 0.000001. An entry
// off by 0.00001 fails, and so does a NaN, since it loses both comparisons.
bool IsIdentity(const WBMatrix& m) {
  auto near = [](double v) { return -kIdentityEpsilon < v && v < kIdentityEpsilon; };
  return near(static_cast<double>(m[0]) - 1) && near(m[1]) && near(m[2]) &&
         near(static_cast<double>(m[3]) - 1) && near(m[4]) && near(m[5]);
}

// Event forwarding of the group's page, off for the individual changes of a grouping.
class ForwardingOff {
 public:
  explicit ForwardingOff(CWBElement& element) : element_(element) {
    // A return of 0 means the switch took effect; otherwise switched_ stays false and nothing is
    // put back later.
    switched_ = element_.SetPageForwardsEvents(false, previous_) == 0;
  }
  ~ForwardingOff() { Restore(); }
  // Puts back the earlier value, not plain true, so forwarding that was already off stays off.
  // Clearing switched_ makes the destructor's second call harmless after an explicit one.
  void Restore() {
    if (switched_) element_.SetPageForwardsEvents(previous_, previous_);
    switched_ = false;
  }
  ForwardingOff(const ForwardingOff&) = delete;
  ForwardingOff& operator=(const ForwardingOff&) = delete;

 private:
  CWBElement& element_;
  bool previous_ = true;
  bool switched_ = false;
};

}  // namespace

std::shared_ptr<IWBObjGroup> CWBObjGroup::QueryGroup() {
  return IWBEnableSharedFromThis<IWBObjGroup>::SharedFromThis();
}

uint32_t CWBObjGroup::Group(const std::list<std::shared_ptr<IWBObj>>& objs, bool record) {
  if (objs.empty()) return 6;
  ForwardingOff forwarding(*this);

  WBMatrix group_world = kWBIdentity;
  // A group without a readable world transform is given the identity first, so the children's
  // local transforms have something to be relative to.
  if (GetWorldTransform(group_world) != 0) SetWorldTransform(group_world);

  std::list<uint64_t> children;
  GetChildren(children);
  const std::unordered_set<uint64_t> before(children.begin(), children.end());
  std::unordered_set<uint64_t> taken;

  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kGroupObjects, GetID(), this, 0);
  event->attr_keys_.clear();
  // The former parents, each with the ids it gives up, in the order first met.
  std::vector<std::pair<std::shared_ptr<CWBElement>, WBIdSet>> former;

  for (const auto& entry : objs) {
    auto obj = std::dynamic_pointer_cast<CWBObj>(entry);
    if (!obj) continue;
    const uint64_t id = obj->GetID();
    // An object named twice would leave every children list on its second pass; the group or
    // one of its ancestors inside the group would make the tree a cycle.
    if (before.count(id) || taken.count(id) || IsAncestorOrSelf(obj.get())) continue;
    WBMatrix world = kWBIdentity;
    if (obj->GetWorldTransform(world) != 0) continue;
    // group_world does not change in the loop, so this fires on the first object that qualifies,
    // before any object has been moved. The destructor of forwarding then restores the page.
    if (!IsInvertibleMatrix(group_world)) return 7;
    // The group's world transform is divided out so that local times group gives the old world
    // again: a group shifted by (100, 0) and an object at (130, 20) give a local shift of (30,
    // 20).
    const WBMatrix local = MultiplyMatrix(world, InvertMatrix(group_world));

    // New ids go behind the existing ones in the order given: children {5} and objects {8, 5, 9,
    // 8} end as {5, 8, 9}.
    children.push_back(id);
    taken.insert(id);
    std::shared_ptr<IWBElement> parent;
    if (obj->GetParent(parent) == 0) {
      if (auto parent_element = std::dynamic_pointer_cast<CWBElement>(parent)) {
        auto it = std::find_if(former.begin(), former.end(),
                               [&](const auto& f) { return f.first == parent_element; });
        if (it == former.end()) it = former.insert(former.end(), {parent_element, {}});
        it->second.insert(id);
      }
    }
    // The parent id first: the transform's write recomputes and re-indexes the bounds, which
    // must then already go through the group.
    obj->SetParentIDEx(GetID(), false);
    obj->SetTransformEx(local, false);
    event->members_.push_back(obj.get());
  }

  // The lists are written once, after the loop, so a parent that loses several objects gets one
  // call with all their ids.
  SetChildren(children, false);
  for (const auto& [parent, ids] : former) parent->ReplaceChildren(ids, false);
  // Must come before OnEvent: with forwarding still off, the one event meant to report the
  // grouping would be held back as well.
  forwarding.Restore();
  util::SdkLog(kLogInfo, "[CWBObjGroup::Group] call OnEvent on group_event.");

  std::unique_ptr<UserOperation> operation;
  auto page = Page();
  if (record && page) {
    operation = std::make_unique<UserOperation>(GetID(), page->GetID());
    operation->group_mark = 1;
    // The undo record holds the full new children list, earlier children included, while the event
    // lists just the objects added by this call.
    operation->members = children;
  }
  OnEvent(event, operation);
  return 0;
}

uint32_t CWBObjGroup::Ungroup(bool record) {
  std::list<uint64_t> children;
  GetChildren(children);
  std::shared_ptr<IWBElement> parent_face;
  // Parent and page are checked before the first write, so a return of 1 leaves the group as it
  // was.
  if (GetParent(parent_face) != 0) return 1;
  auto parent = std::dynamic_pointer_cast<CWBElement>(parent_face);
  auto page = Page();
  if (!parent || !page) return 1;
  auto page_face = page->QueryPage();

  WBMatrix local = kWBIdentity;
  GetTransform(local);
  // With an identity local transform the group and its parent share one world transform, so the
  // children's local transforms stay right under the new parent. With a group shifted by 10, a
  // child at 5 has to be rewritten to 15.
  const bool identity = IsIdentity(local);

  ForwardingOff forwarding(*this);
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kUngroupObjects, GetID(), this, 0);
  event->attr_keys_.clear();
  std::vector<uint64_t> moved;

  for (uint64_t id : children) {
    if (!page_face) break;
    std::shared_ptr<IWBObj> found;
    page_face->GetObjByID(id, found);
    auto obj = std::dynamic_pointer_cast<CWBObj>(found);
    if (!obj) continue;  // not on the page: nothing to give back
    WBMatrix world = kWBIdentity;
    // Read before the parent id changes, because afterwards the world transform would be worked
    // out through the new parent.
    const bool placed = obj->GetWorldTransform(world) == 0;
    obj->SetParentIDEx(parent->GetID(), false);
    moved.push_back(id);
    // Without a readable world transform the object still leaves the group (its parent id
    // names the group's parent), its local transform as it was.
    if (placed && !identity) obj->SetWorldTransformEx(world, false);
    event->members_.push_back(obj.get());
  }

  std::unique_ptr<UserOperation> operation;
  if (record) {
    operation = std::make_unique<UserOperation>(GetID(), page->GetID());
    operation->ungroup_mark = 1;
    // Takes every listed id, also those not found on the page, whereas moved holds just the
    // objects that were handed over.
    operation->members = children;
  }
  SetChildren({}, false);
  parent->InsertChildrenAfter(moved, GetID(), false);
  forwarding.Restore();
  OnEvent(event, operation);
  return 0;
}

uint32_t CWBObjGroup::AddObj(const std::shared_ptr<IWBObj>& obj) {
  if (!obj) return 2;
  auto element = std::dynamic_pointer_cast<CWBObj>(obj);
  std::list<uint64_t> children;
  GetChildren(children);
  // An object already listed is a success without any write; its transform is not worked out
  // again.
  if (element && std::find(children.begin(), children.end(), element->GetID()) != children.end()) {
    return 0;
  }
  if (!element) return 2;
  if (element->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kObj)) {
    util::SdkLog(kLogError, "[CWBObjGroup::AddObj] obj not of graphic type");
    return 4;
  }
  children.push_back(element->GetID());
  SetChildren(children);
  WBMatrix world = kWBIdentity;
  WBMatrix group_world = kWBIdentity;
  element->GetWorldTransform(world);
  GetWorldTransform(group_world);
  // Unlike Group, a group transform that cannot be inverted is no error here: the object is
  // already listed, keeps its own transform, and the result is still 0.
  if (IsInvertibleMatrix(group_world)) {
    element->SetTransformEx(MultiplyMatrix(world, InvertMatrix(group_world)), true);
  }
  return 0;
}

uint32_t CWBObjGroup::GetTransformedBounds(WBObjRect& /*bounds*/) { return 5; }

void CWBObjGroup::SetTransformedBoundsDirty(bool dirty) {
  // Clearing means nothing for a group, which has no rectangle that could become current.
  if (!dirty) return;
  auto page = Page();
  auto page_face = page ? page->QueryPage() : nullptr;
  if (!page_face) return;
  WBObjWalk walk;
  MarkChildrenStale(*page_face, walk);
}

// Nested groups pass the marking on to their own children, through one walk that stops at a
// group listed below itself.
void CWBObjGroup::MarkChildrenStale(IWBPage& page, WBObjWalk& walk) {
  // A refused group returns without Leave, so Enter and Leave stay paired. If A lists B and B
  // lists A, the walk enters A, then B, and stops at the second A.
  if (!walk.Enter(this)) return;
  std::list<uint64_t> children;
  GetChildren(children);
  for (uint64_t id : children) {
    std::shared_ptr<IWBObj> found;
    page.GetObjByID(id, found);
    auto obj = std::dynamic_pointer_cast<CWBObj>(found);
    if (!obj) {
      util::SdkLog(kLogError,
                   "[CWBObjGroup::SetTransformedBoundsDirty] child obj %lld in group not found, "
                   "may be deleted.",
                   static_cast<long long>(id));
      continue;
    }
    // Recurses with the same walk. Going through SetTransformedBoundsDirty would start a fresh
    // walk at each nested group and lose the protection against cycles.
    if (auto group = std::dynamic_pointer_cast<CWBObjGroup>(obj)) {
      group->MarkChildrenStale(page, walk);
    } else {
      obj->SetTransformedBoundsDirty(true);
    }
  }
  walk.Leave();
}

// The transform is the one key that matters, since it moves the children's world positions without
// touching their own attributes.
bool CWBObjGroup::NeedsBoundsUpdate(const std::vector<uint32_t>& keys) {
  return std::find(keys.begin(), keys.end(), static_cast<uint32_t>(WBAttr::kTransform)) !=
         keys.end();
}

void CWBObjGroup::OnAttributesChanged(const std::vector<uint32_t>& keys) {
  if (NeedsBoundsUpdate(keys)) SetTransformedBoundsDirty(true);
}

}  // namespace wbsdk::data
