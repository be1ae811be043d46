// The group drawable: its children read afresh from the data model, the search for a child
// through nested groups, and the commit of a new group with its pending members.
#include "whiteboard/objs/dc_obj_group.h"


#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;
using wbsdk::data::kWBObjGroup;

namespace {

std::shared_ptr<CDCObj> FindInMembers(const CDCObjs& members, uint64_t id, DCObjWalk& walk);

std::shared_ptr<CDCObj> FindBelowGroup(const CDCObjGroup& group, uint64_t id, DCObjWalk& walk) {
  if (!walk.Enter(group.GetObjID())) return nullptr;
  auto children = group.GetChildren();
  auto found = children ? FindInMembers(*children, id, walk) : nullptr;
  walk.Leave();
  return found;
}

// Depth-first in member order: a member of that id, else one below a member that is a group.
std::shared_ptr<CDCObj> FindInMembers(const CDCObjs& members, uint64_t id, DCObjWalk& walk) {
  for (const auto& member : members.Members()) {
    if (member->GetObjID() == id) return member;
    const auto* group = dynamic_cast<const CDCObjGroup*>(member.get());
    if (group == nullptr || member->GetObjType() != kWBObjGroup) continue;
    if (auto found = FindBelowGroup(*group, id, walk)) return found;
  }
  return nullptr;
}

uint32_t CommitGroup(CDCObjGroup& group, const std::shared_ptr<wbsdk::data::IWBPage>& page,
                     DCObjWalk& walk);

// Adds the pending members to the page (nested pending groups committed first) and lists the
// data objects that become the group's children; result 1 when a nested group failed.
uint32_t CommitMembers(const CDCObjs& pending, const std::shared_ptr<wbsdk::data::IWBPage>& page,
                       DCObjWalk& walk, std::list<std::shared_ptr<IWBObj>>& members) {
  auto data_page = std::dynamic_pointer_cast<CWBPage>(page);
  uint32_t result = 0;
  for (const auto& member : pending.Members()) {
    auto data = member->GetWBObj();
    data_page->AddObj(data);
    if (member->GetObjType() == kWBObjGroup) {
      auto* nested = dynamic_cast<CDCObjGroup*>(member.get());
      if (nested == nullptr) {
        result = 1;
        continue;
      }
      result |= CommitGroup(*nested, page, walk);
    }
    members.push_back(data);
  }
  return result;
}

uint32_t CommitGroup(CDCObjGroup& group, const std::shared_ptr<wbsdk::data::IWBPage>& page,
                     DCObjWalk& walk) {
  auto data = group.GetWBObj();
  auto group_face = data ? data->QueryGroup() : nullptr;
  auto pending = group.PendingMembers();
  if (!group_face || !pending || !std::dynamic_pointer_cast<CWBPage>(page)) return 1;
  // Pending groups nested in themselves would commit without end.
  if (!walk.Enter(group.GetObjID())) return 1;
  std::list<std::shared_ptr<IWBObj>> members;
  const uint32_t result = CommitMembers(*pending, page, walk, members);
  walk.Leave();
  if (members.empty()) return 1;

  // Members keep their world transforms only when grouped under an untransformed group.
  const tagAnnoTransform transform = group.GetTransform();
  const bool restore = !IsNearIdentityAffine(transform);
  if (restore) group.SetTransform(kAnnoIdentityTransform);
  group_face->Group(members);
  if (restore) group.SetTransform(transform);
  group.SetPendingMembers(nullptr);
  return result;
}

}  // namespace

std::shared_ptr<CDCObjs> CDCObjGroup::GetChildren() const {
  const auto objs = CollectChildObjs();
  if (objs.empty()) return nullptr;
  auto children = std::make_shared<CDCObjs>();
  for (const auto& obj : objs) children->Add(CreateDCObjFromElement(obj));
  return children;
}

std::list<std::shared_ptr<IWBObj>> CDCObjGroup::CollectChildObjs() const {
  auto page = FindObjPage(obj_);
  auto element = obj_ ? obj_->QueryElement() : nullptr;
  std::list<uint64_t> ids;
  if (!page || !element || element->GetChildren(ids) != 0) return {};
  DCObjWalk walk("group children");
  std::list<std::shared_ptr<IWBObj>> children;
  for (uint64_t id : ids) {
    // A group naming itself among its children (peer data) would hold itself.
    if (id == GetObjID()) {
      walk.LogOnce("lie on a loop", id);
      continue;
    }
    std::shared_ptr<IWBObj> child;
    // One missing child leaves the group without children rather than half of them.
    if (page->GetObjByID(id, child) != 0 || !child) return {};
    children.push_back(child);
  }
  return children;
}

std::shared_ptr<CDCObj> CDCObjGroup::FindChildById(uint64_t id) const {
  DCObjWalk walk("child search");
  return FindBelowGroup(*this, id, walk);
}

uint32_t CDCObjGroup::CommitPendingGroup(const std::shared_ptr<wbsdk::data::IWBPage>& page) {
  DCObjWalk walk("group commit");
  return CommitGroup(*this, page, walk);
}

std::shared_ptr<CDCObj> GetTopLevelGroup(const std::shared_ptr<CDCObj>& obj) {
  return obj ? TopLevelGroupOf(*obj) : nullptr;
}

bool IsTopLevelObj(const std::shared_ptr<CDCObj>& obj) { return GetTopLevelGroup(obj) == nullptr; }
