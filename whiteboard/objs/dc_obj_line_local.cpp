// PENDING: the local connector state. Until then the accessors reach the data model only and
// the reroute writes there at once.
#include "whiteboard/objs/dc_obj_line.h"

#include "wbsdk/src/data/wb_obj_line.h"

using wbsdk::data::IWBObj;
using wbsdk::data::IWBObjLine;
using wbsdk::data::WBObjPoint;

namespace {

std::shared_ptr<CDCObj> WrapEnd(const std::shared_ptr<IWBObjLine>& line, bool start) {
  std::shared_ptr<IWBObj> obj;
  if (!line || (start ? line->GetStartObj(obj) : line->GetEndObj(obj)) != 0 || !obj) {
    return nullptr;
  }
  return CreateDCObjFromElement(obj);
}

uint32_t WriteEndObj(const std::shared_ptr<IWBObjLine>& line, const std::shared_ptr<CDCObj>& obj,
                     bool start) {
  if (!line) return 1;
  std::shared_ptr<IWBObj> data;
  if (obj) {
    data = obj->GetWBObj();
    if (!data) return 1;
  }
  return start ? line->SetStartObj(data) : line->SetEndObj(data);
}

// The stored connection point index of an end; false when none is stored.
bool ReadIndex(const std::shared_ptr<IWBObjLine>& line, bool start, uint32_t& index) {
  return line && (start ? line->GetAttr54(index) : line->GetAttr55(index)) == 0;
}

// Puts a point (in page coordinates) on the object's connection point of the stored index.
void MoveToConnectionPoint(const std::shared_ptr<CDCObj>& obj,
                           const std::shared_ptr<IWBObjLine>& line, bool start,
                           tagAnnoPointF& point) {
  uint32_t index = 0;
  if (obj && ReadIndex(line, start, index)) GetObjConnectionPoint(obj, index, &point.x, &point.y);
}

}  // namespace

std::shared_ptr<CDCObj> CDCObjLine::GetStartObj() const {
  return WrapEnd(obj_ ? obj_->QueryLine() : nullptr, true);
}
std::shared_ptr<CDCObj> CDCObjLine::GetEndObj() const {
  return WrapEnd(obj_ ? obj_->QueryLine() : nullptr, false);
}

uint32_t CDCObjLine::AttachStart(const std::shared_ptr<CDCObj>& obj) {
  return WriteEndObj(obj_ ? obj_->QueryLine() : nullptr, obj, true);
}
uint32_t CDCObjLine::AttachEnd(const std::shared_ptr<CDCObj>& obj) {
  return WriteEndObj(obj_ ? obj_->QueryLine() : nullptr, obj, false);
}

uint32_t CDCObjLine::GetStartPointIndex(uint32_t& index) const {
  return ReadIndex(obj_ ? obj_->QueryLine() : nullptr, true, index) ? 0 : 1;
}
uint32_t CDCObjLine::GetEndPointIndex(uint32_t& index) const {
  return ReadIndex(obj_ ? obj_->QueryLine() : nullptr, false, index) ? 0 : 1;
}

uint32_t CDCObjLine::SetStartPointIndex(uint32_t index) {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  return line ? line->SetAttr54(index) : 1;
}
uint32_t CDCObjLine::SetEndPointIndex(uint32_t index) {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  return line ? line->SetAttr55(index) : 1;
}

uint32_t CDCObjLine::GetPoints(std::vector<tagAnnoPointF>& points) const {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  std::vector<WBObjPoint> stored;
  if (!line || line->GetPoints(stored) != 0) return 1;
  points.clear();
  for (const WBObjPoint& p : stored) points.push_back({p.x, p.y});
  return 0;
}

uint32_t CDCObjLine::SetPoints(const std::vector<tagAnnoPointF>& points) {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  if (!line || points.size() < 2) return 1;
  std::vector<WBObjPoint> stored;
  for (const tagAnnoPointF& p : points) stored.push_back({p.x, p.y});
  return line->SetPoints(stored);
}

uint32_t CDCObjLine::GetLineType(const std::shared_ptr<IWBObj>& obj) {
  auto line = obj ? obj->QueryLine() : nullptr;
  uint32_t type = 0;
  if (!line || line->GetLineType(type) != 0) return 0;
  return type;
}

uint32_t CDCObjLine::SetLineType(uint32_t type) {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  return line ? line->SetLineType(type) : 1;
}

uint32_t CDCObjLine::RefreshGeometry() { return 0; }

uint32_t CDCObjLine::Reroute(bool /*reload_transform*/) {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  std::vector<tagAnnoPointF> points;
  if (!line || GetPoints(points) != 0 || points.size() < 2) return 1;
  auto start = GetStartObj();
  auto end = GetEndObj();
  if (!start && !end) return 0;
  // Connection points are in page coordinates, the connector's points in its own frame.
  const tagAnnoTransform world = GetWorldTransform();
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  InvertAffine(inverse, world);
  for (auto& p : points) p = ApplyAffine(world, p);
  MoveToConnectionPoint(start, line, true, points.front());
  MoveToConnectionPoint(end, line, false, points.back());
  RouteConnectorForObjs(start, end, GetLineType(), points);
  for (auto& p : points) p = ApplyAffine(inverse, p);
  return SetPoints(points);
}

uint32_t CDCObjLine::UpdateAttachments() { return 0; }

CDCObjLine::~CDCObjLine() = default;

uint32_t CDCObjLine::GetEndPoints(tagAnnoPointF& start, tagAnnoPointF& end) const {
  auto line = obj_ ? obj_->QueryLine() : nullptr;
  WBObjPoint s{}, e{};
  if (!line || line->GetEndPoints(s, e) != 0) return 1;
  start = {s.x, s.y};
  end = {e.x, e.y};
  return 0;
}

uint32_t CDCObjLine::BeginLocalTransform() { return CDCObjText::BeginLocalTransform(); }
uint32_t CDCObjLine::ApplyMemberTransform(const tagAnnoTransform& m) {
  return CDCObjText::ApplyMemberTransform(m);
}
uint32_t CDCObjLine::CommitLocalTransform() { return CDCObjText::CommitLocalTransform(); }

bool IsIdentityTransform(const tagAnnoTransform& m) { return IsNearIdentityAffine(m); }

uint32_t SetObjLineEndPoints(CDCObjLine& line, const tagAnnoPointF& start,
                             const tagAnnoPointF& end) {
  auto face = line.GetWBObj() ? line.GetWBObj()->QueryLine() : nullptr;
  return face ? face->SetEndPoints({start.x, start.y}, {end.x, end.y}) : 1;
}
