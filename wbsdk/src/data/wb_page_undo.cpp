// The page's undo and redo steps: recorded operations applied backward or forward, with the
// objects they restore or remove announced and the recorded values written back quietly, then
// announced once per element.
#include <iterator>
#include <list>
#include <set>
#include <unordered_set>

#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data {
namespace {

enum Action { kRestore = 1, kRemove = 2, kGroup = 3, kUngroup = 4, kBefore = 5, kAfter = 6 };
constexpr uint32_t kLineType = 2;
constexpr int32_t kLinePoints = 28;

// The keys a step wrote back, announced as one change of the element without an undo record:
// the recorder passes it by, and the sync client sends it like any local change, so that an
// undo reaches every peer. Keys the step took away (no value before) are announced apart.
std::set<uint32_t> WrittenKeys(const UserOperation::ValueMap& values) {
  std::set<uint32_t> keys;
  for (const auto& [key, value] : values) {
    if (value && key != static_cast<uint32_t>(WBAttr::kTransformParams)) keys.insert(key);
  }
  return keys;
}

// The keys a step takes away (no value before) that the element holds now: announced as their
// removal, so that the peers, which hold the value the step undoes, drop it too.
std::set<uint32_t> TakenKeys(const CWBElement& element, const UserOperation::ValueMap& values) {
  std::set<uint32_t> keys;
  for (const auto& [key, value] : values) {
    if (!value && key != static_cast<uint32_t>(WBAttr::kTransformParams) &&
        element.Attributes().count(static_cast<int32_t>(key)) != 0) {
      keys.insert(key);
    }
  }
  return keys;
}

// Of the keys held before the step's writes, those it took away. (A transform is never taken
// away: a step without one to write back leaves the object's.)
void AnnounceRemovals(CWBElement& page, CWBElement& element, uint64_t id,
                      std::set<uint32_t> keys) {
  for (auto it = keys.begin(); it != keys.end();) {
    it = element.Attributes().count(static_cast<int32_t>(*it)) != 0 ? keys.erase(it) : std::next(it);
  }
  if (keys.empty()) return;
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kRemoveAttribute, id, &element,
                                               *keys.begin());
  event->attr_keys_ = keys;
  std::unique_ptr<UserOperation> none;
  page.OnEvent(event, none);
}

// The value a step writes under the key. A children list goes back as the recorded order of the
// ids the list still holds, in the places those ids hold now: ids that came or went since (a
// peer's adds and deletes) stay as they are, so that a step never lists or unlists an object it
// did not move, and the peers (which take a children list only with the ids they hold) take it.
std::shared_ptr<IWBMutableAttrData> WrittenBack(const CWBElement& element, uint32_t key,
                                                const std::shared_ptr<IWBMutableAttrData>& value) {
  if (key != static_cast<uint32_t>(WBAttr::kElementChildren)) return value;
  const auto* recorded = AttrDataAs<std::list<uint64_t>>(value.get());
  std::list<uint64_t> now;
  if (recorded == nullptr || element.GetListAttr(WBAttr::kElementChildren, now) != 0) return value;
  const WBIdHashSet present(now.begin(), now.end());
  std::list<uint64_t> order;
  for (uint64_t id : recorded->value) {
    if (present.count(id) != 0) order.push_back(id);
  }
  const WBIdHashSet moved(order.begin(), order.end());
  for (uint64_t& id : now) {
    if (moved.count(id) == 0 || order.empty()) continue;
    id = order.front();
    order.pop_front();
  }
  return std::make_shared<WBMutableAttrData<std::list<uint64_t>>>(std::move(now));
}

// The element's children list before a step writes one back, for the sync client to replay its
// own unanswered changes on; null when the step writes none.
std::shared_ptr<const std::list<uint64_t>> ChildrenBefore(const CWBElement& element,
                                                          const UserOperation::ValueMap& values) {
  if (values.count(static_cast<uint32_t>(WBAttr::kElementChildren)) == 0) return nullptr;
  auto before = std::make_shared<std::list<uint64_t>>();
  element.GetListAttr(WBAttr::kElementChildren, *before);
  return before;
}

void AnnounceWrites(CWBElement& page, CWBElement& element, uint64_t id,
                    const std::set<uint32_t>& keys,
                    std::shared_ptr<const std::list<uint64_t>> children_before) {
  if (keys.empty()) return;
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kUpdateAttribute, id, &element,
                                               *keys.begin());
  event->attr_keys_ = keys;
  if (children_before) {
    event->children_owner_ = id;
    event->children_before_ = std::move(children_before);
  }
  std::unique_ptr<UserOperation> none;
  page.OnEvent(event, none);
}

}  // namespace

void CWBPage::RedoOperation(uint64_t element_id, const UserOperation* op) {
  if (op == nullptr || (op->added && op->deleted)) return;
  if (element_id == GetID()) {
    auto children_before = ChildrenBefore(*this, op->attribute_after);
    const std::set<uint32_t> taken = TakenKeys(*this, op->attribute_after);
    {
      WBForwardingGuard quiet(*this, false);
      for (const auto& [key, value] : op->attribute_after) {
        SetAttribute(static_cast<int32_t>(key), WrittenBack(*this, key, value), false);
      }
    }
    AnnounceWrites(*this, *this, element_id, WrittenKeys(op->attribute_after),
                   std::move(children_before));
    AnnounceRemovals(*this, *this, element_id, taken);
    return;
  }
  SetDirty(true);
  if (op->added) {
    ApplyOperation(element_id, op, kRestore, kAfter);
    if (op->group_mark) ApplyOperation(element_id, op, kGroup, 0);
  } else if (op->group_mark) {
    ApplyOperation(element_id, op, kGroup, 0);
  } else if (op->deleted) {
    if (op->ungroup_mark) ApplyOperation(element_id, op, kUngroup, 0);
    ApplyOperation(element_id, op, kRemove, kAfter);
  } else if (op->ungroup_mark) {
    ApplyOperation(element_id, op, kUngroup, 0);
  } else {
    ApplyOperation(element_id, op, kAfter, 0);
  }
}

void CWBPage::UndoOperation(uint64_t element_id, const UserOperation* op) {
  if (op == nullptr) return;
  if (element_id == GetID()) {
    auto children_before = ChildrenBefore(*this, op->attribute_before);
    const std::set<uint32_t> taken = TakenKeys(*this, op->attribute_before);
    {
      WBForwardingGuard quiet(*this, false);
      for (const auto& [key, value] : op->attribute_before) {
        SetAttribute(static_cast<int32_t>(key), WrittenBack(*this, key, value), false);
      }
    }
    AnnounceWrites(*this, *this, element_id, WrittenKeys(op->attribute_before),
                   std::move(children_before));
    AnnounceRemovals(*this, *this, element_id, taken);
    return;
  }
  if (op->added && op->deleted) return;
  SetDirty(true);
  if (op->added) {
    if (op->group_mark) ApplyOperation(element_id, op, kUngroup, 0);
    ApplyOperation(element_id, op, kRemove, kBefore);
  } else if (op->deleted) {
    ApplyOperation(element_id, op, kRestore, kBefore);
    if (op->ungroup_mark) ApplyOperation(element_id, op, kGroup, 0);
  } else if (op->ungroup_mark) {
    ApplyOperation(element_id, op, kGroup, 0);
  } else {
    ApplyOperation(element_id, op, kBefore, 0);
  }
}

void CWBPage::ApplyValues(uint64_t id, const UserOperation::ValueMap& values) {
  auto it = objs_.find(id);
  if (it == objs_.end() || !it->second) return;
  std::shared_ptr<CWBElement> element = it->second;
  auto* obj = dynamic_cast<CWBObj*>(element.get());
  // Written back quietly, key by key, then announced as one change.
  auto children_before = ChildrenBefore(*element, values);
  const std::set<uint32_t> taken = TakenKeys(*element, values);
  {
    WBForwardingGuard quiet(*this, false);
    for (const auto& [key, value] : values) {
      if (key == static_cast<uint32_t>(WBAttr::kTransformParams)) continue;
      if (key == static_cast<uint32_t>(WBAttr::kTransform)) {
        const auto* floats = value ? AttrDataAs<std::vector<float>>(value.get()) : nullptr;
        if (obj == nullptr || floats == nullptr || floats->value.size() != 6) continue;
        WBMatrix matrix;
        std::copy(floats->value.begin(), floats->value.end(), matrix.begin());
        obj->SetWorldTransformEx(matrix, false);
        continue;
      }
      element->SetAttribute(static_cast<int32_t>(key), WrittenBack(*element, key, value), false);
      uint32_t type = 0;
      if (key == static_cast<uint32_t>(kLinePoints) && obj != nullptr &&
          obj->GetObjType(type) == 0 && type == kLineType) {
        obj->SetTransformedBoundsDirty(true);
      }
    }
  }
  AnnounceWrites(*this, *element, id, WrittenKeys(values), std::move(children_before));
  AnnounceRemovals(*this, *element, id, taken);
}

// The members of a group stay on the page while the group is away (its deletion takes the group
// only), and come back with it; but a peer that joined meanwhile was handed the page without
// them. They follow the group, parents first (a peer that holds them already refuses the adds).
void CWBPage::AnnounceMembers(const CWBElement& owner, size_t depth) {
  constexpr size_t kMaxDepth = 64;
  std::list<uint64_t> children;
  if (depth >= kMaxDepth || owner.GetListAttr(WBAttr::kElementChildren, children) != 0) return;
  for (uint64_t child : children) {
    auto it = objs_.find(child);
    if (it == objs_.end() || !it->second) continue;
    AnnounceAdded(*it->second);
    AnnounceMembers(*it->second, depth + 1);
  }
}

void CWBPage::ApplyOperation(uint64_t id, const UserOperation* op, int action, int follow_up) {
  if (op == nullptr) return;
  auto run_follow_up = [&] {
    if (follow_up == kBefore || follow_up == kAfter) ApplyOperation(id, op, follow_up, 0);
  };
  switch (action) {
    case kRestore: {
      auto it = removed_objs_.find(id);
      if (it == removed_objs_.end() || !it->second) return;
      // A peer brought the object back meanwhile: the copy kept here is stale.
      if (objs_.count(id) != 0) {
        removed_objs_.erase(it);
        return;
      }
      std::shared_ptr<CWBElement> element = it->second;
      removed_objs_.erase(it);
      Hold(id, element);
      element->SetPageElement(Self());
      auto event = std::make_shared<CWBData_Event>(WBDataEventType::kAddObj, id, element.get(),
                                                   static_cast<uint32_t>(WBAttr::kElementID));
      std::unique_ptr<UserOperation> none;
      OnEvent(event, none);
      AnnounceMembers(*element, 0);
      if (auto obj = element->QueryObj()) FileInIndex(*obj);
      uint64_t parent_id = 0;
      if (element->GetParentID(parent_id) == 0 && (parent_id == 0 || parent_id == GetID())) {
        WBForwardingGuard quiet(*this, false);
        AddChild(id, false);
      }
      run_follow_up();
      return;
    }
    case kRemove: {
      auto it = objs_.find(id);
      if (it == objs_.end() || !it->second) return;
      {
        // Values written into an object that goes away need not travel.
        WBForwardingGuard quiet(*this, false);
        run_follow_up();
      }
      std::shared_ptr<CWBElement> element = it->second;
      auto before = std::make_shared<std::list<uint64_t>>();
      GetChildren(*before);
      {
        WBForwardingGuard quiet(*this, false);
        RemoveChild(id, false);
      }
      auto event = std::make_shared<CWBData_Event>(WBDataEventType::kDeleteElement, id,
                                                   element.get(),
                                                   static_cast<uint32_t>(WBAttr::kElementID));
      event->children_owner_ = GetID();
      event->children_before_ = std::move(before);
      std::unique_ptr<UserOperation> none;
      OnEvent(event, none);
      if (auto obj = element->QueryObj(); obj && spatial_index_) spatial_index_->Remove(obj.get());
      Drop(id);
      removed_objs_[id] = element;
      return;
    }
    case kGroup:
    case kUngroup: {
      auto it = objs_.find(id);
      if (it == objs_.end() || !it->second) return;
      auto group = std::dynamic_pointer_cast<CWBObjGroup>(it->second);
      if (!group) return;
      std::list<std::shared_ptr<IWBObj>> members;
      std::unordered_set<uint64_t> member_ids;
      for (uint64_t member : op->members) {
        auto found = objs_.find(member);
        auto obj = found == objs_.end() ? nullptr : std::dynamic_pointer_cast<CWBObj>(found->second);
        if (!obj) return;
        members.push_back(obj);
        member_ids.insert(member);
      }
      if (action == kGroup) {
        group->Group(members, false);
        return;
      }
      std::list<uint64_t> children;
      group->GetChildren(children);
      if (children.size() != member_ids.size()) return;
      for (uint64_t child : children) {
        if (!member_ids.count(child)) return;
      }
      group->Ungroup(false);
      return;
    }
    case kBefore: ApplyValues(id, op->attribute_before); return;
    case kAfter: ApplyValues(id, op->attribute_after); return;
    default: return;
  }
}

}  // namespace wbsdk::data
