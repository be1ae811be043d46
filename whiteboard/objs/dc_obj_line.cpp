// PENDING: the connector drawable (being built).
#include "whiteboard/objs/dc_obj_line.h"

// With a null end object, a curve's head is aimed from the neighbouring point, not away from an
// object's centre.
std::shared_ptr<CDCObj> CDCObjLine::GetStartObj() const { return nullptr; }
std::shared_ptr<CDCObj> CDCObjLine::GetEndObj() const { return nullptr; }
uint32_t CDCObjLine::AttachStart(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCObjLine::AttachEnd(const std::shared_ptr<CDCObj>&) { return 1; }
uint32_t CDCObjLine::GetStartPointIndex() const { return 0; }
uint32_t CDCObjLine::GetEndPointIndex() const { return 0; }
uint32_t CDCObjLine::SetStartPointIndex(uint32_t) { return 1; }
uint32_t CDCObjLine::SetEndPointIndex(uint32_t) { return 1; }
// The vector stays untouched; on this 1, Draw fails before stroking and the selection outline
// collapses to four points at the origin.
uint32_t CDCObjLine::GetPoints(std::vector<tagAnnoPointF>&) const { return 1; }
uint32_t CDCObjLine::SetPoints(const std::vector<tagAnnoPointF>&) { return 1; }
// 0 lies outside the types 1 to 4, so it selects no path and no label middle.
uint32_t CDCObjLine::GetLineType() const { return 0; }
uint32_t CDCObjLine::SetLineType(uint32_t) { return 1; }
void CDCObjLine::RefreshGeometry() {}
void CDCObjLine::Reroute(bool) {}
void CDCObjLine::UpdateAttachments() {}
