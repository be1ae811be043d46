// Freehand strokes: points, appends, the page-space cache, bounds and hit tests.
#include "wbsdk/src/data/wb_obj_scribble.h"

#include <algorithm>
#include <cmath>

#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Stores a stroke's points as a flat float list and derives two things from them: the points
// mapped to the page and the oriented bounds. Writes drop or replace the pending local box and
// mark the bounds dirty; UpdateWorldGeometry then uses up that box, or rebuilds it from the stored
// points, and maps box and points with the same world transform. Hit tests and cached reads call
// Refresh first, so the mapping is done when it is needed. Hit tests ask the base's box test first
// and go through the segments only when it passes.
constexpr int kLogError = 3;

bool HasKey(const std::vector<uint32_t>& keys, int32_t key) {
  return std::find(keys.begin(), keys.end(), static_cast<uint32_t>(key)) != keys.end();
}

WBPoint Map(const WBMatrix& m, WBObjPoint p) {
  const WBObjPoint q = ApplyMatrix(m, p);
  return {q.x, q.y};
}

}  // namespace

uint32_t CWBObjScribble::SetAttr34(uint32_t kind) {
  return UpdateUint32Attr(WBScribbleAttr::kKind, kind, true);
}

uint32_t CWBObjScribble::GetAttr34(uint32_t& kind) {
  const uint32_t result = GetTypedAttr(WBScribbleAttr::kKind, kind);
  if (result == 6) kind = 0;
  return result;
}

uint32_t CWBObjScribble::SetAttr36(float half_width) {
  return UpdateFloatAttr(WBScribbleAttr::kHalfWidth, half_width, true);
}

uint32_t CWBObjScribble::GetAttr36(float& half_width) {
  return GetTypedAttr(WBScribbleAttr::kHalfWidth, half_width);
}

uint32_t CWBObjScribble::SetAttr37(const std::vector<float>& widths) {
  return UpdateFloatVectorAttr(WBScribbleAttr::kWidths, widths, true);
}

uint32_t CWBObjScribble::GetAttr37(std::vector<float>& widths) {
  // Cleared first so that the caller's old widths do not survive a failed read.
  widths.clear();
  return GetTypedAttr(WBScribbleAttr::kWidths, widths);
}

uint32_t CWBObjScribble::AppendPoint(WBObjPoint point) {
  const uint32_t result = SetAttrWithEvent(WBScribbleAttr::kPoints, {point.x, point.y}, true);
  if (result == 0) OnPointsAppended();
  return result;
}

uint32_t CWBObjScribble::AppendPoints(const std::vector<WBObjPoint>& points) {
  const uint32_t result = SetAttrWithEvent(WBScribbleAttr::kPoints, FlattenPoints(points), true);
  if (result == 0) OnPointsAppended();
  return result;
}

// The cache is not extended here; the dirty flag makes the next Refresh map the whole stored list
// again.
void CWBObjScribble::OnPointsAppended() {
  pending_box_.reset();
  SetTransformedBoundsDirty(true);
}

uint32_t CWBObjScribble::SetPoints(const std::vector<WBObjPoint>& points) {
  if (points.empty()) return 0;
  const uint32_t result = UpdateFloatVectorAttr(WBScribbleAttr::kPoints, FlattenPoints(points), true);
  if (result != 0) return result;
  SetTransformedBoundsDirty(true);
  // Made only after the store succeeded, so a refused write leaves the earlier box in place.
  pending_box_ = ComputeLocalBox(points);
  return 0;
}

uint32_t CWBObjScribble::GetPoints(std::vector<WBObjPoint>& points) {
  auto it = Attributes().find(WBScribbleAttr::kPoints);
  if (it == Attributes().end()) {
    points.clear();
    return 6;
  }
  // A key present without a value counts as an empty stroke and succeeds, unlike a missing key.
  if (!it->second) {
    points.clear();
    return 0;
  }
  const auto* stored = AttrDataAs<std::vector<float>>(it->second.get());
  if (stored == nullptr || stored->value.size() % 2 != 0) return 1;
  const std::vector<float>& floats = stored->value;
  points.resize(floats.size() / 2);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {floats[2 * i], floats[2 * i + 1]};
  return 0;
}

uint32_t CWBObjScribble::GetCachedPoints(std::vector<WBObjPoint>& points) {
  Refresh();
  points.resize(cache_.size());
  for (size_t i = 0; i < cache_.size(); ++i) points[i] = {cache_[i].x, cache_[i].y};
  return 0;
}

// The corners run around the box, an order the mapping keeps. Points (0, 0) and (4, 2) have centre
// (2, 1) and half sizes 2 and 1, giving (0, 0), (4, 0), (4, 2), (0, 2). A single point gives four
// equal corners, an empty list four zero points.
CWBObjScribble::LocalBox CWBObjScribble::ComputeLocalBox(const std::vector<WBObjPoint>& points) {
  if (points.empty()) return {};
  float min_x = points[0].x, max_x = points[0].x;
  float min_y = points[0].y, max_y = points[0].y;
  for (const WBObjPoint& p : points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const float cx = (min_x + max_x) * 0.5f, cy = (min_y + max_y) * 0.5f;
  const float hw = (max_x - min_x) * 0.5f, hh = (max_y - min_y) * 0.5f;
  return {WBObjPoint{cx - hw, cy - hh}, WBObjPoint{cx + hw, cy - hh}, WBObjPoint{cx + hw, cy + hh},
          WBObjPoint{cx - hw, cy + hh}};
}

void CWBObjScribble::ClearGeometry() {
  cache_.clear();
  // An empty stroke counts as up to date; left dirty, it would be recomputed at each Refresh.
  SetTransformedBoundsDirty(false);
  SetTransformedOrientedBounds({});
}

uint32_t CWBObjScribble::UpdateWorldGeometry(std::vector<WBObjPoint> points) {
  std::optional<LocalBox> box;
  // The swap empties the member, so a box serves one update only. If a later step fails, the next
  // call builds a new one from the stored points.
  box.swap(pending_box_);
  if (!box) {
    std::vector<WBObjPoint> stored;
    if (GetPoints(stored) != 0) return 6;
    box = ComputeLocalBox(stored);
  }
  WBMatrix world = kWBIdentity;
  if (uint32_t result = GetWorldTransform(world); result != 0) return result;
  // Tested after the transform is read, so a failing transform is reported for an empty stroke
  // too.
  if (points.empty()) {
    ClearGeometry();
    return 0;
  }
  WBOrientedBounds corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const WBPoint q = Map(world, (*box)[i]);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
      // A point from a peer that is not a number: the bounds stay stale, as for the base kinds.
      util::SdkLog(kLogError, "[CWBObjScribble::UpdateWorldGeometry] stroke corners not finite.");
      // Without a cache both hit tests miss. The dirty flag is not cleared on this path, so a
      // stale stroke is tried again at the next Refresh.
      cache_.clear();
      return 4;
    }
    corners[i] = {q.x, q.y};
  }
  SetTransformedBoundsDirty(false);
  SetTransformedOrientedBounds(corners);
  cache_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) cache_[i] = Map(world, points[i]);
  return 0;
}

// The width attributes are left out because the box and the cache depend on points and transform
// alone.
bool CWBObjScribble::NeedsBoundsUpdate(const std::vector<uint32_t>& keys) {
  return HasKey(keys, WBAttr::kTransform) || HasKey(keys, WBScribbleAttr::kPoints);
}

void CWBObjScribble::OnAttributesChanged(const std::vector<uint32_t>& keys) {
  if (!NeedsBoundsUpdate(keys)) return;
  std::vector<WBObjPoint> points;
  if (GetPoints(points) != 0 || points.empty()) {
    ClearGeometry();
    return;
  }
  // A change of the transform alone leaves the local box valid, so it is remade here only for new
  // points.
  if (HasKey(keys, WBScribbleAttr::kPoints)) pending_box_ = ComputeLocalBox(points);
  UpdateWorldGeometry(std::move(points));
}

uint32_t CWBObjScribble::UpdateTransformedOrientedBounds() {
  if (IsTransformCaptured()) return UpdateBoundsFromLocalRect();
  std::vector<WBObjPoint> points;
  if (uint32_t result = GetPoints(points); result != 0) return result;
  return UpdateWorldGeometry(std::move(points));
}

uint32_t CWBObjScribble::SetTransformEx(const WBMatrix& matrix, bool record) {
  if (uint32_t result = CWBObj::SetTransformEx(matrix, record); result != 0) return result;
  WBMatrix world = kWBIdentity;
  if (uint32_t result = GetWorldTransform(world); result != 0) return result;
  std::vector<WBObjPoint> points;
  // Unreadable points empty the cache but do not fail the call, since the transform is already
  // set. The remapping happens here because Refresh does nothing while a transform is captured.
  if (GetPoints(points) != 0) points.clear();
  cache_.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) cache_[i] = Map(world, points[i]);
  return 0;
}

void CWBObjScribble::Refresh() {
  if (IsTransformedBoundsDirty() && !IsTransformCaptured()) UpdateTransformedOrientedBounds();
}

bool CWBObjScribble::HitTestPoint(WBObjPoint point, float tolerance) {
  Refresh();
  if (cache_.empty()) return false;
  const float t = tolerance + GetStrokeHitTolerance();
  // The box is tested with the same widened tolerance as the polyline; a smaller one would reject
  // points that lie near enough to the stroke.
  const bool in_bounds = CWBObj::HitTestPoint(point, t);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  // One point has no segment to measure against, so the box decides. In the call below, 0 means
  // near.
  if (cache_.size() == 1) return true;
  return PointNearPolyline(cache_.data(), cache_.size(), {point.x, point.y}, t) == 0;
}

bool CWBObjScribble::HitTestSegment(WBObjPoint from, WBObjPoint to) {
  Refresh();
  if (cache_.empty()) return false;
  const bool in_bounds = CWBObj::HitTestSegment(from, to);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  if (cache_.size() == 1) return true;
  const float w = GetStrokeHitTolerance();
  const WBPoint p1{from.x, from.y};
  const WBPoint p2{to.x, to.y};
  // First pass: either end of the tested segment lying close to the stroke is a hit, even when
  // nothing crosses.
  for (size_t i = 0; i + 1 < cache_.size(); ++i) {
    const WBPoint a = cache_[i], b = cache_[i + 1];
    if (PointNearLineSegment(a.x, a.y, b.x, b.y, p1, w) == 0 ||
        PointNearLineSegment(a.x, a.y, b.x, b.y, p2, w) == 0) {
      return true;
    }
  }
  // Second pass: a long segment cutting through the stroke has both ends far from it and shows up
  // only as a crossing, reported as 1.
  for (size_t i = 0; i + 1 < cache_.size(); ++i) {
    const WBPoint a = cache_[i], b = cache_[i + 1];
    if (LineSegmentsIntersect(p1.x, p1.y, p2.x, p2.y, a.x, a.y, b.x, b.y) == 1) return true;
  }
  return false;
}

}  // namespace wbsdk::data
