// Where connectors attach to an object: the middle of each side of its oriented bounds. The
// routing between the attached objects is the connector tools' (whiteboard/tools/).
#include "whiteboard/objs/dc_obj.h"

namespace {

tagAnnoPointF Mid(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return {a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f};
}

}  // namespace

bool GetObjConnectionPoint(const std::shared_ptr<CDCObj>& obj, uint32_t index, float* x, float* y) {
  if (!obj || index > 3 || x == nullptr || y == nullptr) return false;
  const CDCObjOutline outline = obj->GetTransformedOrientedBounds();
  if (outline.points.size() < 4) return false;
  const auto& c = outline.points;
  // Top, bottom, left, right: corners run top-left, top-right, bottom-right, bottom-left.
  const tagAnnoPointF sides[] = {Mid(c[0], c[1]), Mid(c[2], c[3]), Mid(c[3], c[0]),
                                 Mid(c[1], c[2])};
  *x = sides[index].x;
  *y = sides[index].y;
  return true;
}
