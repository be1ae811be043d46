// PENDING: connection points and connector routing (being built).
#include "whiteboard/objs/dc_obj.h"

bool GetObjConnectionPoint(const std::shared_ptr<CDCObj>&, uint32_t, float*, float*) {
  return false;
}
void RouteConnectorForObjs(const std::shared_ptr<CDCObj>&, const std::shared_ptr<CDCObj>&,
                           uint32_t, std::vector<tagAnnoPointF>&) {}
