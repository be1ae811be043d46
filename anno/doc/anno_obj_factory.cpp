// Objects by kind and the per-participant arrow map of a document.
#include "anno/doc/anno_obj_factory.h"

#include "engine/anno_log.h"

CAnnoRefPtr<CAnnoObj> CreateAnnoObjByKind(int32_t kind) {
  // Each object class adds its kind here as it joins the engine; groups and arrows never will.
  ANNO_LOG_INFO("[CreateAnnoObjByKind] no class makes objects of kind %d", kind);
  return nullptr;
}

CAnnoObj* CAnnoArrowFactory::FindArrow(uint32_t user_id) const {
  const auto found = arrows_.find(user_id);
  return found == arrows_.end() ? nullptr : found->second.Get();
}

void CAnnoArrowFactory::SetArrow(uint32_t user_id, CAnnoObj* arrow) {
  if (arrow == nullptr) {
    arrows_.erase(user_id);
    return;
  }
  arrows_[user_id] = CAnnoRefPtr<CAnnoObj>::AddRef(arrow);
}
