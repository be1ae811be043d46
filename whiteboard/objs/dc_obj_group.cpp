// PENDING: the group drawable (being built).
#include "whiteboard/objs/dc_obj_group.h"

std::shared_ptr<CDCObjs> CDCObjGroup::GetChildren() const { return nullptr; }
std::list<std::shared_ptr<wbsdk::data::IWBObj>> CDCObjGroup::CollectChildObjs() const {
  return {};
}
std::shared_ptr<CDCObj> CDCObjGroup::FindChildById(uint64_t) const { return nullptr; }
uint32_t CDCObjGroup::CommitPendingGroup(const std::shared_ptr<wbsdk::data::IWBPage>&) {
  return 1;
}
