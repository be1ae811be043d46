// Connector lines: points, type, attachments, end styles, bounds and hit tests.
#include "wbsdk/src/data/wb_obj_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_context.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Stores a connector line as attributes and answers geometry questions from them. The points are
// one flat float list, x then y, in the line's local coordinates; bounds and hit tests map them
// through the world transform on each use. Writing points marks the bounds stale, and the bounds
// update clears the mark once it succeeds. Hit tests ask the base's bounds test first and look at
// the actual shape, chosen by line type, when that passes; with a captured transform the bounds
// answer is final. Attached objects are kept as ids and looked up on the page when read.
constexpr int kLogError = 3;

// Curve pieces share their joints, so a cubic line has 1 + 3k points (4, 7, 10) and a quadratic
// one 1 + 2k (3, 5, 7). Seven cubic points are two pieces, 0 to 3 and 3 to 6. Other types take any
// count.
bool CountFitsType(size_t count, uint32_t type) {
  if (type == static_cast<uint32_t>(WBLineType::kCubic)) return count % 3 == 1;
  if (type == static_cast<uint32_t>(WBLineType::kQuadratic)) return count % 2 == 1;
  return true;
}

// At least two points and no half pair: 4 or 6 floats pass, 2 or 5 do not.
bool IsPointList(const std::vector<float>& floats) {
  return floats.size() >= 4 && floats.size() % 2 == 0;
}

WBObjPoint Map(const WBMatrix& m, float x, float y) { return ApplyMatrix(m, {x, y}); }

bool NearSegment(WBPoint a, WBPoint b, WBPoint p, float t) {
  return PointNearLineSegment(a.x, a.y, b.x, b.y, p, t) == 0;
}

// One run of an elbow or straight line against the incoming segment.
bool SegmentHitsRun(WBPoint a, WBPoint b, WBPoint p1, WBPoint p2, float w) {
  // The two distance checks catch a segment that ends within w of the run without crossing it; the
  // intersection check catches one that crosses with both ends far away.
  return NearSegment(a, b, p1, w) || NearSegment(a, b, p2, w) ||
         LineSegmentsIntersect(p1.x, p1.y, p2.x, p2.y, a.x, a.y, b.x, b.y) == 1;
}

}  // namespace

uint32_t CWBObjLine::SetLineType(uint32_t type) {
  // The stored points are not checked against the new type, so the hit tests check the count again
  // before they walk a curve.
  return UpdateUint32Attr(WBLineAttr::kLineType, type, true);
}

uint32_t CWBObjLine::GetLineType(uint32_t& type) {
  return GetTypedAttr(WBLineAttr::kLineType, type);
}

uint32_t CWBObjLine::SetPoints(const std::vector<WBObjPoint>& points) {
  if (points.size() < 2) return 7;
  uint32_t type = 0;
  // The count is checked against the type stored at this moment, so set the type first. A cubic
  // line given 5 points is refused with 7 (5 % 3 is 2) and nothing is written; without a readable
  // type, two or more points are accepted.
  if (GetLineType(type) == 0 && !CountFitsType(points.size(), type)) return 7;
  const uint32_t result = UpdateFloatVectorAttr(WBLineAttr::kPoints, FlattenPoints(points), true);
  // The stale mark comes before the re-indexing, which would otherwise work from the old bounds.
  if (result == 0) SetTransformedBoundsDirty(true);
  if (IsSDKClientMode()) ReindexSubtree();
  return result;
}

uint32_t CWBObjLine::GetPoints(std::vector<WBObjPoint>& points) {
  auto it = Attributes().find(WBLineAttr::kPoints);
  if (it == Attributes().end()) return 6;
  const auto* stored = AttrDataAs<std::vector<float>>(it->second.get());
  // An entry that is no float list, or has a malformed one, gives 3; points is resized after this
  // check, so the caller's vector survives an error.
  if (stored == nullptr || !IsPointList(stored->value)) return 3;
  const std::vector<float>& floats = stored->value;
  points.resize(floats.size() / 2);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {floats[2 * i], floats[2 * i + 1]};
  return 0;
}

uint32_t CWBObjLine::SetEndPoints(WBObjPoint start, WBObjPoint end) {
  std::vector<float> floats;
  GetTypedAttr(WBLineAttr::kPoints, floats);
  // Missing or too short points become a two-point line, which gives both ends a slot to write to.
  if (floats.size() < 4) floats.assign(4, 0.0f);
  floats[0] = start.x;
  floats[1] = start.y;
  // Overwrites the first and last pair and keeps what lies between: {0,0, 5,5, 9,9} with ends
  // (1,1) and (8,8) becomes {1,1, 5,5, 8,8}. The point count of an existing list does not change,
  // so it fits the line type as before.
  floats[floats.size() - 2] = end.x;
  floats[floats.size() - 1] = end.y;
  const uint32_t result = UpdateFloatVectorAttr(WBLineAttr::kPoints, floats, true);
  if (result == 0) SetTransformedBoundsDirty(true);
  return result;
}

uint32_t CWBObjLine::GetEndPoints(WBObjPoint& start, WBObjPoint& end) {
  std::vector<float> floats;
  // Just the missing key is passed on as 6; any other failure is judged by the floats that were
  // read, and fewer than four give 3.
  if (uint32_t result = GetTypedAttr(WBLineAttr::kPoints, floats); result == 6) return 6;
  if (floats.size() < 4) return 3;
  start = {floats[0], floats[1]};
  end = {floats[floats.size() - 2], floats[floats.size() - 1]};
  return 0;
}

uint32_t CWBObjLine::GetWorldEndPoints(WBObjPoint& start, WBObjPoint& end) {
  std::vector<float> floats;
  auto it = Attributes().find(WBLineAttr::kPoints);
  if (it == Attributes().end()) return 6;
  // A key without a value counts as both ends at the local origin, so the result is the origin
  // mapped through the world transform.
  if (!it->second) floats.assign(4, 0.0f);
  else GetTypedAttr(WBLineAttr::kPoints, floats);
  // Returns success with start and end untouched, so the caller's initial values stand.
  if (floats.size() < 4) return 0;
  WBMatrix world = kWBIdentity;
  if (uint32_t result = GetWorldTransform(world); result != 0) return result;
  start = Map(world, floats[0], floats[1]);
  end = Map(world, floats[floats.size() - 2], floats[floats.size() - 1]);
  return 0;
}

uint32_t CWBObjLine::SetAttr32(uint32_t style) {
  return UpdateUint32Attr(WBLineAttr::kStartStyle, style, true);
}
uint32_t CWBObjLine::GetAttr32(uint32_t& style) {
  return GetTypedAttr(WBLineAttr::kStartStyle, style);
}
uint32_t CWBObjLine::SetAttr33(uint32_t style) {
  return UpdateUint32Attr(WBLineAttr::kEndStyle, style, true);
}
uint32_t CWBObjLine::GetAttr33(uint32_t& style) { return GetTypedAttr(WBLineAttr::kEndStyle, style); }
// Neither the point indexes nor the end styles are range-checked here; the value is stored as
// given.
uint32_t CWBObjLine::SetAttr54(uint32_t index) {
  return UpdateUint32Attr(WBLineAttr::kStartPoint, index, true);
}
uint32_t CWBObjLine::GetAttr54(uint32_t& index) {
  return GetTypedAttr(WBLineAttr::kStartPoint, index);
}
uint32_t CWBObjLine::SetAttr55(uint32_t index) {
  return UpdateUint32Attr(WBLineAttr::kEndPoint, index, true);
}
uint32_t CWBObjLine::GetAttr55(uint32_t& index) {
  return GetTypedAttr(WBLineAttr::kEndPoint, index);
}

uint32_t CWBObjLine::SetStartObjID(uint64_t id) {
  // The id is not looked up when stored, so an object may be named before it is on the page;
  // GetStartObj does the lookup.
  return UpdateUint64Attr(WBLineAttr::kStartObj, id, true);
}
uint32_t CWBObjLine::GetStartObjID(uint64_t& id) { return GetTypedAttr(WBLineAttr::kStartObj, id); }
uint32_t CWBObjLine::SetEndObjID(uint64_t id) {
  return UpdateUint64Attr(WBLineAttr::kEndObj, id, true);
}
uint32_t CWBObjLine::GetEndObjID(uint64_t& id) { return GetTypedAttr(WBLineAttr::kEndObj, id); }

namespace {
uint64_t IdOf(const std::shared_ptr<IWBObj>& obj) {
  const auto* element = dynamic_cast<const CWBObj*>(obj.get());
  // Null, or an object that is not a CWBObj, turns into kWBNoObj, so SetStartObj and SetEndObj
  // with null write the id for no object.
  return element != nullptr ? element->GetID() : kWBNoObj;
}
}  // namespace

uint32_t CWBObjLine::SetStartObj(const std::shared_ptr<IWBObj>& obj) {
  return SetStartObjID(IdOf(obj));
}
uint32_t CWBObjLine::SetEndObj(const std::shared_ptr<IWBObj>& obj) {
  return SetEndObjID(IdOf(obj));
}

uint32_t CWBObjLine::GetStartObj(std::shared_ptr<IWBObj>& obj) {
  return GetEndObjAt(WBLineAttr::kStartObj, obj,
                     "[CWBObjLine::GetStartObj] start element is nullptr");
}
uint32_t CWBObjLine::GetEndObj(std::shared_ptr<IWBObj>& obj) {
  return GetEndObjAt(WBLineAttr::kEndObj, obj, "[CWBObjLine::GetEndObj] end element is nullptr");
}

// An end is attached to an object: an id that names the page itself finds no object, and a caller
// handed an empty reference with success would take the line for attached.
uint32_t CWBObjLine::GetEndObjAt(int32_t key, std::shared_ptr<IWBObj>& obj, const char* missing) {
  uint64_t id = 0;
  // A missing or unreadable id returns its own code without a log entry; the log is for an id that
  // is there but leads to no object.
  if (uint32_t result = GetTypedAttr(key, id); result != 0) return result;
  std::shared_ptr<CWBElement> found = FindOnPage(id);
  std::shared_ptr<IWBObj> as_obj = found ? found->QueryObj() : nullptr;
  if (!as_obj) {
    util::SdkLog(kLogError, "%s", missing);
    return 2;
  }
  // Assigned on success only, so after an error the caller still holds the earlier reference.
  obj = std::move(as_obj);
  return 0;
}

std::shared_ptr<IWBObjLineStraight> CWBObjLine::QueryLineStraight() {
  uint32_t type = 0;
  // Each CWBObjLine object can serve this interface, but it is handed out just while the stored
  // type is straight. A missing type gives null too.
  if (GetLineType(type) != 0 || type != static_cast<uint32_t>(WBLineType::kStraight)) {
    return nullptr;
  }
  return IWBEnableSharedFromThis<IWBObjLineStraight>::SharedFromThis();
}

bool CWBObjLine::NeedsBoundsUpdate(const std::vector<uint32_t>& keys) {
  return std::any_of(keys.begin(), keys.end(), [](uint32_t key) {
    // Points count beside the transform because the box is computed from both; styles, type and
    // attachments do not enter it.
    return key == static_cast<uint32_t>(WBAttr::kTransform) ||
           key == static_cast<uint32_t>(WBLineAttr::kPoints);
  });
}

void CWBObjLine::OnAttributesChanged(const std::vector<uint32_t>& keys) {
  if (NeedsBoundsUpdate(keys)) SetTransformedBoundsDirty(true);
}

uint32_t CWBObjLine::UpdateTransformedOrientedBounds() {
  // While the transform is captured, the box comes from the local rectangle instead of the points.
  if (IsTransformCaptured()) return UpdateBoundsFromLocalRect();
  WBMatrix world = kWBIdentity;
  // This and the later error returns leave before the stale mark is cleared, so the bounds are not
  // taken as current after a failure.
  if (uint32_t result = GetWorldTransform(world); result != 0) return result;
  std::vector<WBObjPoint> points;
  if (uint32_t result = GetPoints(points); result != 0) return result;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first point sets all four sides.
  WBObjRect box{kInf, kInf, -kInf, -kInf};
  // For curves the control points are included. A Bezier piece lies within the hull of its control
  // points, so the box covers the curve, though it may be larger. With a world shift of (10, 0),
  // the points (0, 0) and (4, -2) give left 10, top -2, right 14, bottom 0.
  for (const WBObjPoint& local : points) {
    const WBObjPoint p = Map(world, local.x, local.y);
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  // A box that is not finite would poison the page's index and every hit test.
  if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.right) ||
      !std::isfinite(box.bottom)) {
    util::SdkLog(kLogError, "[CWBObjLine::UpdateTransformedOrientedBounds] points not finite.");
    return 4;
  }
  // The corners run left-top, right-top, right-bottom, left-bottom. The box is parallel to the
  // page axes even for a turned line, because the points were mapped before it was measured.
  SetTransformedOrientedBounds({WBObjPoint{box.left, box.top}, WBObjPoint{box.right, box.top},
                                WBObjPoint{box.right, box.bottom},
                                WBObjPoint{box.left, box.bottom}});
  SetTransformedBoundsDirty(false);
  return 0;
}

bool CWBObjLine::PagePoints(std::vector<WBPoint>& points) {
  auto it = Attributes().find(WBLineAttr::kPoints);
  if (it == Attributes().end()) return false;
  const auto* stored = AttrDataAs<std::vector<float>>(it->second.get());
  if (stored == nullptr || !IsPointList(stored->value)) return false;
  const std::vector<float>& floats = stored->value;
  WBMatrix world = kWBIdentity;
  // Resets the matrix in case the failed call wrote part of it; the local coordinates are then
  // used as page coordinates.
  if (GetWorldTransform(world) != 0) world = kWBIdentity;
  points.resize(floats.size() / 2);
  for (size_t i = 0; i < points.size(); ++i) {
    const WBObjPoint p = Map(world, floats[2 * i], floats[2 * i + 1]);
    points[i] = {p.x, p.y};
  }
  return true;
}

bool CWBObjLine::HitTestPoint(WBObjPoint point, float tolerance) {
  // The caller's tolerance and the stroke's share add up, 3 and 2 giving 5, and the bounds test
  // gets the same sum so that it does not reject a point the shape test would accept.
  const float t = tolerance + GetStrokeHitTolerance();
  const bool in_bounds = CWBObj::HitTestPoint(point, t);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  std::vector<WBPoint> pts;
  uint32_t type = 0;
  if (!PagePoints(pts) || GetLineType(type) != 0) return false;
  const WBPoint p{point.x, point.y};
  const size_t n = pts.size();
  // Curves are hit where a piece crosses one of the two diagonals of the tolerance square.
  const WBPoint d1a{p.x - t, p.y - t}, d1b{p.x + t, p.y + t};
  // For a point at (10, 10) and t = 2 the diagonals run from (8, 8) to (12, 12) and from (8, 12)
  // to (12, 8). They already span the tolerance, so the curve tests below get 0.
  const WBPoint d2a{p.x - t, p.y + t}, d2b{p.x + t, p.y - t};
  switch (static_cast<WBLineType>(type)) {
    case WBLineType::kStraight:
      // Uses the first and last point and ignores any between. PagePoints guarantees at least two,
      // so front and back exist.
      return NearSegment(pts.front(), pts.back(), p, t);
    case WBLineType::kElbow:
      for (size_t i = 0; i + 1 < n; ++i) {
        if (NearSegment(pts[i], pts[i + 1], p, t)) return true;
      }
      return false;
    case WBLineType::kCubic:
      if (n < 3 || n % 3 != 1) return false;
      // Steps by three because the end of one piece starts the next: 7 points give i = 0 and 3.
      for (size_t i = 0; i + 3 < n; i += 3) {
        if (CubicBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], d1a, d1b,
                                           0) ||
            CubicBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], d2a, d2b,
                                           0)) {
          return true;
        }
      }
      return false;
    case WBLineType::kQuadratic:
      if (n < 3 || n % 2 != 1) return false;
      // Steps by two for the same reason: 5 points give i = 0 and 2.
      for (size_t i = 0; i + 2 < n; i += 2) {
        if (QuadBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], d1a, d1b, 0) ||
            QuadBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], d2a, d2b, 0)) {
          return true;
        }
      }
      return false;
  }
  // Reached by a stored type that matches no case; such a line is never hit by its shape.
  return false;
}

bool CWBObjLine::HitTestSegment(WBObjPoint from, WBObjPoint to) {
  const bool in_bounds = CWBObj::HitTestSegment(from, to);
  if (IsTransformCaptured() || !in_bounds) return in_bounds;
  uint32_t type = 0;
  std::vector<WBPoint> pts;
  if (GetLineType(type) != 0 || !PagePoints(pts)) return false;
  // There is no caller tolerance here, so the stroke's share is the whole reach.
  const float w = GetStrokeHitTolerance();
  const WBPoint p1{from.x, from.y};
  const WBPoint p2{to.x, to.y};
  const size_t n = pts.size();
  switch (static_cast<WBLineType>(type)) {
    case WBLineType::kStraight:
      // Asks for exactly two points, unlike the point test, which takes the outer two of a longer
      // list.
      return n == 2 && SegmentHitsRun(pts[0], pts[1], p1, p2, w);
    case WBLineType::kElbow:
      for (size_t i = 0; i + 1 < n; ++i) {
        if (SegmentHitsRun(pts[i], pts[i + 1], p1, p2, w)) return true;
      }
      return false;
    case WBLineType::kCubic:
      if (n < 4 || n % 3 != 1) return false;
      for (size_t i = 0; i + 3 < n; i += 3) {
        // The incoming segment has no width of its own, so w goes to the curve test itself, where
        // the point test passes 0.
        if (CubicBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], p1, p2, w)) {
          return true;
        }
      }
      return false;
    case WBLineType::kQuadratic:
      if (n < 3 || n % 2 != 1) return false;
      for (size_t i = 0; i + 2 < n; i += 2) {
        if (QuadBezierCurveIntersectsLine(pts[i], pts[i + 1], pts[i + 2], p1, p2, w)) return true;
      }
      return false;
  }
  return false;
}

}  // namespace wbsdk::data
