// PENDING: stand-ins of the base operations until they are written (neutral answers).
#include "whiteboard/objs/dc_obj.h"

bool CDCObj::HasRotateHandle() const { return IsRenderable(); }
std::shared_ptr<wbsdk::data::IWBPage> CDCObj::GetPage() const { return nullptr; }
std::vector<std::shared_ptr<wbsdk::data::IWBObj>> CDCObj::GetAncestorGroups(bool) const {
  return {};
}
void CDCObj::SetLocalState(uint32_t) {}
uint32_t CDCObj::GetLocalState() const { return 0; }
uint32_t CDCObj::GetStrokeColor() const { return 0; }
std::shared_ptr<CDCObj> CDCObj::GetOutermostGroup() const { return nullptr; }
bool CDCObj::HasObjID(uint64_t id) const { return GetObjID() == id; }
