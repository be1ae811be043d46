// Normalising collections before they are drawn or changed (members inside a fallback-drawn
// group lifted to it or dropped, fallback-drawn containers removed) and the ids below an object.
#include <unordered_map>
#include <unordered_set>

#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_walk.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;

namespace {

void AppendDescendantIds(const std::shared_ptr<CDCObj>& obj, DCObjWalk& walk,
                         std::vector<uint64_t>& ids) {
  auto data = obj ? obj->GetWBObj() : nullptr;
  auto element = data ? data->QueryElement() : nullptr;
  std::list<uint64_t> children;
  if (!element || element->GetChildren(children) != 0) return;
  ids.insert(ids.end(), children.begin(), children.end());
  std::shared_ptr<IWBPage> page;
  if (FindObjPage(data, page) == 0) return;
  for (uint64_t id : children) {
    std::shared_ptr<IWBObj> child;
    // A child met again (a loop in peer data) keeps its id in the list, nothing below it.
    if (page->GetObjByID(id, child) != 0 || !child || !walk.Enter(id)) continue;
    AppendDescendantIds(CreateDCObjFromElement(child), walk, ids);
    walk.Leave();
  }
}

}  // namespace

std::vector<uint64_t> CollectDescendantIds(const std::shared_ptr<CDCObj>& obj) {
  std::vector<uint64_t> ids;
  if (!obj) return ids;
  DCObjWalk walk("descendant list");
  walk.Enter(obj->GetObjID());
  AppendDescendantIds(obj, walk, ids);
  return ids;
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
