// PENDING: the drawable collection (being built).
#include "whiteboard/objs/dc_objs.h"

CDCObjs::CDCObjs() : CDCObj(nullptr) {}
uint32_t CDCObjs::DrawWithDecorations(CAnnoLayerDrawSession&, uint32_t, uint32_t) { return 1; }
uint32_t CDCObjs::MoveForward() { return 1; }
uint32_t CDCObjs::MoveToFront() { return 1; }
uint32_t CDCObjs::MoveBackward() { return 1; }
uint32_t CDCObjs::MoveToBack() { return 1; }
void CDCObjs::Add(const std::shared_ptr<CDCObj>& obj) {
  if (obj) members_.push_back(obj);
}
void CDCObjs::LiftToTopLevel(uint32_t) {}
void CDCObjs::RemoveFallbackContainers() {}
