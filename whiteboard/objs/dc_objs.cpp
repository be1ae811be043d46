// The drawable collection: adding members (collections are spliced in), drawing and stacking
// them together, and the normalisations around fallback-drawn groups.
#include "whiteboard/objs/dc_objs.h"

#include <unordered_map>
#include <unordered_set>

#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::WBIdSet;

namespace {

// Elements flagged with bit value 2 are left out of what a collection draws.
bool IsFlag2Set(const std::shared_ptr<wbsdk::data::IWBElement>& element) {
  bool set = false;
  return element && element->IsFlag2Set(set) == 0 && set;
}

// The members' common page and their ids; no page when they are not all on one.
std::shared_ptr<CWBPage> MembersPage(const std::vector<std::shared_ptr<CDCObj>>& members,
                                     WBIdSet& ids) {
  std::shared_ptr<CWBPage> first;
  for (const auto& member : members) {
    auto page = std::dynamic_pointer_cast<CWBPage>(FindObjPage(SingleWBObj(*member)));
    if (!page || (first && page != first)) return nullptr;
    first = page;
    ids.insert(member->GetObjID());
  }
  return first;
}

template <typename Can, typename Move>
uint32_t MoveMembers(const std::vector<std::shared_ptr<CDCObj>>& members, Can can_move, Move move) {
  if (members.empty()) return 1;
  WBIdSet ids;
  auto page = MembersPage(members, ids);
  if (!page) return 1;
  bool can = false;
  const uint32_t tested = ((*page).*can_move)(can, ids);
  if (tested != 0 || !can) return tested;
  return ((*page).*move)(ids);
}

}  // namespace

bool IsInLocalTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  bool is = false;
  return obj && obj->IsSelectState2(is) == 0 && is;
}

bool IsLeftOutOfDrawing(const CDCObj& member) {
  return IsFlag2Set(member.Element()) || IsInLocalTransform(member.GetWBObj());
}

CDCObjs::CDCObjs() : CDCObj(nullptr) {}

uint32_t CDCObjs::DrawWithDecorations(CAnnoLayerDrawSession& session, bool /*decorations*/,
                                      const uint32_t* /*hovered_point*/) {
  uint32_t result = 0;
  for (const auto& member : members_) {
    if (IsLeftOutOfDrawing(*member)) continue;
    result |= member->DrawWithDecorations(session, false, nullptr);
  }
  return result;
}

uint32_t CDCObjs::MoveForward() {
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveForward);
}
uint32_t CDCObjs::MoveToFront() {
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveFront);
}
uint32_t CDCObjs::MoveBackward() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBackward);
}
uint32_t CDCObjs::MoveToBack() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBack);
}

uint32_t CDCObjs::Add(const std::shared_ptr<CDCObj>& obj) {
  if (!obj) return 1;
  if (!obj->IsObjs()) {
    members_.push_back(obj);
    return 0;
  }
  const auto* objs = dynamic_cast<const CDCObjs*>(obj.get());
  if (objs == nullptr) return 1;
  // A copy: the collection may be this one.
  const std::vector<std::shared_ptr<CDCObj>> members = objs->members_;
  uint32_t result = 0;
  for (const auto& member : members) result |= Add(member);
  return result;
}

void CDCObjs::LiftToTopLevel(uint32_t mode) {
  const bool lift = (mode & 0xFF) == 1;
  std::vector<std::shared_ptr<CDCObj>> groups;
  groups.reserve(members_.size());
  bool any_group = false;
  for (const auto& member : members_) {
    groups.push_back(GetTopLevelGroup(member));
    any_group = any_group || groups.back() != nullptr;
  }
  // Without an enclosing group every member keeps its place.
  if (!any_group) return;
  std::vector<uint64_t> ids;
  ids.reserve(members_.size());
  std::unordered_map<uint64_t, std::shared_ptr<CDCObj>> group_of;
  // A fallback-drawn member outside any group already stands for itself.
  std::unordered_set<uint64_t> placed;
  for (size_t i = 0; i < members_.size(); ++i) {
    ids.push_back(members_[i]->GetObjID());
    if (groups[i]) {
      group_of.emplace(ids[i], groups[i]);
    } else if (!members_[i]->IsRenderable()) {
      placed.insert(ids[i]);
    }
  }
  std::vector<std::shared_ptr<CDCObj>> lifted;
  for (size_t i = 0; i < members_.size(); ++i) {
    auto it = group_of.find(ids[i]);
    if (it == group_of.end()) {
      lifted.push_back(members_[i]);
    } else if (lift && placed.insert(it->second->GetObjID()).second) {
      lifted.push_back(it->second);
    }
  }
  members_ = std::move(lifted);
}

void CDCObjs::RemoveFallbackContainers() {
  std::vector<std::shared_ptr<CDCObj>> kept;
  kept.reserve(members_.size());
  for (const auto& member : members_) {
    if (member->IsRenderable() || CollectDescendantIds(member).empty()) kept.push_back(member);
  }
  if (kept.size() < members_.size()) members_ = std::move(kept);
}
