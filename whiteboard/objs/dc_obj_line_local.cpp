// The connector's local points mode: while a gesture runs its points, end objects and connection
// point indices live in a local copy that follows the attached objects at every step; the
// accessors reach that copy while the mode is on and the data model otherwise.
#include <cmath>

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObj;
using wbsdk::data::IWBObjLine;
using wbsdk::data::WBObjPoint;

namespace {

constexpr int kLogError = 3;
// The selection state while the local points mode is on.
constexpr uint32_t kLocalPointsState = 2;
constexpr uint32_t kElbowLine = 2;
// The four connection points of an object are numbered 0 to 3.
constexpr uint32_t kLastConnectionIndex = 3;
constexpr float kAxisTolerance = 1e-6f;

std::shared_ptr<IWBObjLine> LineFace(const std::shared_ptr<IWBObj>& obj) {
  return obj ? obj->QueryLine() : nullptr;
}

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

// Puts an end (in page coordinates) on its object's connection point. The index comes from
// peers as any value: one that names no connection point leaves the end where it is.
uint32_t MoveEndToObj(const std::shared_ptr<CDCObj>& obj, uint32_t index_read, uint32_t index,
                      bool start, tagAnnoPointF& point) {
  if (index_read != 0) return 1;
  if (index > kLastConnectionIndex) {
    wbsdk::util::SdkLog(kLogError,
                        "[CDCObjLine::Reroute] %s connection point index %u is not 0 to 3; the "
                        "end keeps its point.",
                        start ? "start" : "end", index);
    return 1;
  }
  return GetObjConnectionPoint(obj, index, &point.x, &point.y) ? 0 : 1;
}

void MapPoints(const tagAnnoTransform& m, std::vector<tagAnnoPointF>& points) {
  for (auto& p : points) p = ApplyAffine(m, p);
}

// What a free elbow connector accepts from a gesture: a scale and move along the axes that does
// not turn it half round.
bool IsAxisScale(const tagAnnoTransform& m) {
  return std::fabs(m.b) < kAxisTolerance && std::fabs(m.c) < kAxisTolerance &&
         !(m.a < 0 && m.d < 0);
}

}  // namespace

CDCObjLine::~CDCObjLine() = default;

// ---- Points ----

uint32_t CDCObjLine::GetPoints(std::vector<tagAnnoPointF>& points) const {
  if (local_points_mode_) {
    if (local_points_.size() < 2) return 1;
    points = local_points_;
    return 0;
  }
  auto line = LineFace(obj_);
  std::vector<WBObjPoint> stored;
  if (!line || line->GetPoints(stored) != 0) return 1;
  points = ToAnnoPoints(stored);
  return 0;
}

uint32_t CDCObjLine::SetPoints(const std::vector<tagAnnoPointF>& points) {
  if (points.size() < 2) return 1;
  if (local_points_mode_) {
    local_points_ = points;
    return 0;
  }
  auto line = LineFace(obj_);
  if (!line) return 1;
  return line->SetPoints(ToWBPoints(points));
}

uint32_t CDCObjLine::GetEndPoints(tagAnnoPointF& start, tagAnnoPointF& end) const {
  if (local_points_mode_) {
    if (local_points_.size() < 2) return 1;
    start = local_points_.front();
    end = local_points_.back();
    return 0;
  }
  auto line = LineFace(obj_);
  WBObjPoint s{}, e{};
  if (!line || line->GetEndPoints(s, e) != 0) return 1;
  start = {s.x, s.y};
  end = {e.x, e.y};
  return 0;
}

// ---- End objects ----

std::shared_ptr<CDCObj> CDCObjLine::GetStartObj() const {
  return local_points_mode_ ? start_obj_ : WrapEnd(LineFace(obj_), true);
}
std::shared_ptr<CDCObj> CDCObjLine::GetEndObj() const {
  return local_points_mode_ ? end_obj_ : WrapEnd(LineFace(obj_), false);
}

uint32_t CDCObjLine::AttachStart(const std::shared_ptr<CDCObj>& obj) {
  if (!local_points_mode_) return WriteEndObj(LineFace(obj_), obj, true);
  start_obj_ = obj;
  return 0;
}
uint32_t CDCObjLine::AttachEnd(const std::shared_ptr<CDCObj>& obj) {
  if (!local_points_mode_) return WriteEndObj(LineFace(obj_), obj, false);
  end_obj_ = obj;
  return 0;
}

// ---- Connection point indices ----

uint32_t CDCObjLine::GetStartPointIndex(uint32_t& index) const {
  if (!local_points_mode_) return ReadIndex(LineFace(obj_), true, index) ? 0 : 1;
  if (!start_index_valid_) return 1;
  index = start_index_;
  return 0;
}
uint32_t CDCObjLine::GetEndPointIndex(uint32_t& index) const {
  if (!local_points_mode_) return ReadIndex(LineFace(obj_), false, index) ? 0 : 1;
  if (!end_index_valid_) return 1;
  index = end_index_;
  return 0;
}

uint32_t CDCObjLine::SetStartPointIndex(uint32_t index) {
  if (local_points_mode_) {
    start_index_ = index;
    start_index_valid_ = true;
    return 0;
  }
  auto line = LineFace(obj_);
  return line ? line->SetAttr54(index) : 1;
}
uint32_t CDCObjLine::SetEndPointIndex(uint32_t index) {
  if (local_points_mode_) {
    end_index_ = index;
    end_index_valid_ = true;
    return 0;
  }
  auto line = LineFace(obj_);
  return line ? line->SetAttr55(index) : 1;
}

// ---- Line type ----

uint32_t CDCObjLine::GetLineType(const std::shared_ptr<IWBObj>& obj) {
  auto line = LineFace(obj);
  uint32_t type = 0;
  if (!line || line->GetLineType(type) != 0) return 0;
  return type;
}

uint32_t CDCObjLine::SetLineType(uint32_t type) {
  auto line = LineFace(obj_);
  return line ? line->SetLineType(type) : 1;
}

// ---- Entering, rerouting and leaving the mode ----

uint32_t CDCObjLine::RefreshGeometry() {
  if (local_points_mode_ || IsTransformPending()) return 1;
  // Read from the data model: the mode is still off. Without points to hold (no line face)
  // the mode stays off.
  std::vector<tagAnnoPointF> points;
  if (GetPoints(points) != 0) return 1;
  local_points_ = std::move(points);
  start_obj_ = GetStartObj();
  end_obj_ = GetEndObj();
  start_index_valid_ = GetStartPointIndex(start_index_) == 0;
  end_index_valid_ = GetEndPointIndex(end_index_) == 0;
  // A gesture that ended without its commit must not leave its undo step to the next one.
  local_undo_transform_ = kAnnoIdentityTransform;
  current_transform_ = GetWorldTransform();
  start_transform_ = current_transform_;
  saved_local_state_ = GetLocalState();
  SetLocalState(kLocalPointsState);
  local_points_mode_ = true;
  return 0;
}

uint32_t CDCObjLine::Reroute(bool reload_transform) {
  if (!local_points_mode_ || local_points_.size() < 2) return 1;
  if (reload_transform) {
    current_transform_ = GetWorldTransform();
    start_transform_ = current_transform_;
  }
  // Connection points are in page coordinates, the local points in the line's own frame. A
  // frame that cannot be inverted could not take the points back: they stay as they are.
  const bool mapped = !IsIdentityTransform(current_transform_);
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  if (mapped && !InvertAffine(inverse, current_transform_)) return 1;
  std::vector<tagAnnoPointF> points = local_points_;
  if (mapped) MapPoints(current_transform_, points);
  uint32_t result = 0;
  uint32_t index = 0;
  if (start_obj_) {
    const uint32_t read = GetStartPointIndex(index);
    result |= MoveEndToObj(start_obj_, read, index, true, points.front());
  }
  if (end_obj_) {
    const uint32_t read = GetEndPointIndex(index);
    result |= MoveEndToObj(end_obj_, read, index, false, points.back());
  }
  RouteConnectorForObjs(start_obj_, end_obj_, GetLineType(), points);
  if (mapped) MapPoints(inverse, points);
  local_points_ = std::move(points);
  return result;
}

uint32_t CDCObjLine::UpdateAttachments() {
  if (!local_points_mode_) return 1;
  // Off first: the accessors below reach the data model.
  local_points_mode_ = false;
  uint32_t result = 0;
  if (GetStartObj() != start_obj_) result |= AttachStart(start_obj_);
  if (GetEndObj() != end_obj_) result |= AttachEnd(end_obj_);
  uint32_t stored = 0;
  if (start_index_valid_ && (GetStartPointIndex(stored) != 0 || stored != start_index_)) {
    SetStartPointIndex(start_index_);
  }
  if (end_index_valid_ && (GetEndPointIndex(stored) != 0 || stored != end_index_)) {
    SetEndPointIndex(end_index_);
  }
  const uint32_t points_result = SetPoints(local_points_);
  SetLocalState(saved_local_state_);
  local_points_.clear();
  local_undo_transform_ = kAnnoIdentityTransform;
  return points_result | result;
}

// ---- The gesture ----

uint32_t CDCObjLine::BeginLocalTransform() {
  if (GetLineType() == kElbowLine) return RefreshGeometry();
  if (local_points_mode_ || IsTransformPending()) return 1;
  saved_local_state_ = GetLocalState();
  return StartLocalTransform();
}

uint32_t CDCObjLine::StartLocalTransform() {
  if (local_points_mode_) return 1;
  return CDCObjText::StartLocalTransform();
}

uint32_t CDCObjLine::ApplyMemberTransform(const tagAnnoTransform& m) {
  // Outside the mode an elbow connector moves like any other: a group it lies in opens the
  // children's pending transforms, not their local points mode.
  if (!local_points_mode_) return ApplyLocalTransform(m);
  if (GetLineType() != kElbowLine) return 1;
  if (start_obj_ || end_obj_) return Reroute(false);
  // The points go back to where the gesture began before m applies: m is the whole gesture so
  // far, not its last step. A matrix without inverse would lose that way back.
  tagAnnoTransform undo = kAnnoIdentityTransform;
  if (!IsAxisScale(m) || !InvertAffine(undo, m)) return 1;
  MapPoints(ConcatAffine(local_undo_transform_, m), local_points_);
  local_undo_transform_ = undo;
  return 0;
}

uint32_t CDCObjLine::CommitLocalTransform() {
  if (!local_points_mode_) return CDCObjText::CommitLocalTransform();
  if (GetLineType() != kElbowLine) return 1;
  local_undo_transform_ = kAnnoIdentityTransform;
  return UpdateAttachments();
}

bool IsIdentityTransform(const tagAnnoTransform& m) { return IsNearIdentityAffine(m); }

uint32_t SetObjLineEndPoints(CDCObjLine& line, const tagAnnoPointF& start,
                             const tagAnnoPointF& end) {
  if (line.local_points_mode_) {
    if (line.local_points_.size() < 2) return 1;
    line.local_points_.front() = start;
    line.local_points_.back() = end;
    return 0;
  }
  auto face = LineFace(line.GetWBObj());
  return face ? face->SetEndPoints({start.x, start.y}, {end.x, end.y}) : 1;
}
