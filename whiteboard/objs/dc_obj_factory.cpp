// PENDING: the drawable factory and the walks over groups (being built).
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"

std::shared_ptr<CDCObj> CreateDCObjFromElement(const std::shared_ptr<wbsdk::data::IWBObj>&) {
  return nullptr;
}
std::shared_ptr<CDCObjs> MakeDCObjs(const std::list<std::shared_ptr<wbsdk::data::IWBObj>>&) {
  return std::make_shared<CDCObjs>();
}
std::shared_ptr<CDCObj> GetTopLevelGroup(const std::shared_ptr<CDCObj>&) { return nullptr; }
bool IsTopLevelObj(const std::shared_ptr<CDCObj>& obj) { return GetTopLevelGroup(obj) == nullptr; }
std::vector<uint64_t> CollectDescendantIds(const std::shared_ptr<CDCObj>&) { return {}; }
uint32_t GetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>&) { return 0; }
uint32_t SetObjImageLocalState(const std::shared_ptr<wbsdk::data::IWBObj>&, uint32_t) { return 1; }
void SetDCObjMaker(CDCObjMaker*) {}
std::shared_ptr<CDCObj> MakeBuiltInDCObj(const std::shared_ptr<wbsdk::data::IWBObj>&, uint32_t) {
  return nullptr;
}
