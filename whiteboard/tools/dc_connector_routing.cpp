// Connector routing between the objects a connector joins: the curve's control points, the
// elbow's orthogonal corners, the placement of the copy a dropped connector makes, and the ray
// intersection the elbow turns its corners with. The ends and outlines come from peers' objects:
// anything that is not finite leaves the points as they were, and nothing that is not finite is
// ever written back.
#include "whiteboard/tools/dc_connector_routing.h"

#include <cmath>
#include <memory>

#include "anno/doc/anno_shape_outline_code.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace {

constexpr int kLogError = 3;
constexpr float kTolerance = 1e-6f;
// How far the elbow runs straight out of a side before it turns.
constexpr float kElbowStub = 15.0f;
// Every pass of the elbow routing either ends it or turns an end towards the other on the
// fixed signs of the first chord, and a turned end never points away again: a route settles
// within three passes whatever the coordinates. The cap only guards that reasoning; no real
// route comes near it, and it bounds the inserted points at twice its value.
constexpr int kMaxElbowPasses = 8;

// Outline codes of the kinds whose copy is not a shape.
constexpr int32_t kStickyNoteOutlineCode = 26;
constexpr int32_t kTextOutlineCode = 8;

void LogRefused(const char* operation, const char* reason) {
  wbsdk::util::SdkLog(kLogError, "[DCConnectorRouting] %s: %s; the points are left as they are.",
                      operation, reason);
}

tagAnnoPointF Plus(const tagAnnoPointF& a, const tagAnnoPointF& b) { return {a.x + b.x, a.y + b.y}; }
tagAnnoPointF Minus(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return {a.x - b.x, a.y - b.y};
}
tagAnnoPointF Times(const tagAnnoPointF& a, float k) { return {a.x * k, a.y * k}; }
tagAnnoPointF Mid(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return {a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f};
}
float Length(const tagAnnoPointF& v) { return std::hypot(v.x, v.y); }
bool IsZero(const tagAnnoPointF& v) {
  return std::fabs(v.x) < kTolerance && std::fabs(v.y) < kTolerance;
}
bool IsFinite(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool IsFinite(const ObjOutline* outline) {
  if (outline == nullptr) return true;
  for (const tagAnnoPointF& c : outline->corners) {
    if (!IsFinite(c)) return false;
  }
  return true;
}
// +1 for zero and above, −1 below.
float SignOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

// The mean of the corners, summed in quarters so that corners near the float range stay finite.
tagAnnoPointF CentreOf(const ObjOutline& outline) {
  tagAnnoPointF centre{0, 0};
  for (const tagAnnoPointF& c : outline.corners) centre = Plus(centre, Times(c, 0.25f));
  return centre;
}

// The ends, the outlines and the chord between the ends are all finite.
bool RoutableInputs(const ObjOutline* start, const ObjOutline* end, const tagAnnoPointF& first,
                    const tagAnnoPointF& last) {
  return IsFinite(start) && IsFinite(end) && IsFinite(first) && IsFinite(last) &&
         IsFinite(Minus(last, first));
}

// ---- Curve ----

// The control point leaving end at distance k away from its object's centre. An end lying on
// that centre has no direction to leave in: the control point stays on the end.
tagAnnoPointF AwayFromCentre(const tagAnnoPointF& end, const ObjOutline& outline, float k) {
  const tagAnnoPointF away = Minus(end, CentreOf(outline));
  const float length = Length(away);
  if (length < kTolerance) return end;
  return Plus(end, Times(away, k / length));
}

// Along the chord's dominant axis only, k long.
tagAnnoPointF AlongDominantAxis(const tagAnnoPointF& u, float k) {
  if (std::fabs(u.y) < std::fabs(u.x)) return {k * u.x, 0};
  return {0, k * u.y};
}

// C1 and C2 of the cubic from p0 to p3; false when they would not be finite.
bool CurveControls(const ObjOutline* start, const ObjOutline* end, const tagAnnoPointF& p0,
                   const tagAnnoPointF& p3, tagAnnoPointF& c1, tagAnnoPointF& c2) {
  const tagAnnoPointF chord = Minus(p3, p0);
  const float length = Length(chord);
  // A zero chord has no direction: the curve collapses onto its ends.
  if (length < kTolerance) {
    c1 = p0;
    c2 = p3;
    return true;
  }
  const tagAnnoPointF u = Times(chord, 1.0f / length);
  const float k = length / 3.0f;
  if (start != nullptr) {
    c1 = AwayFromCentre(p0, *start, k);
  } else {
    c1 = Plus(p0, end != nullptr ? Times(u, k) : AlongDominantAxis(u, k));
  }
  if (end != nullptr) {
    c2 = AwayFromCentre(p3, *end, k);
  } else {
    c2 = Minus(p3, start != nullptr ? Times(u, k) : AlongDominantAxis(u, k));
  }
  return IsFinite(c1) && IsFinite(c2);
}

void RouteCurve(const ObjOutline* start, const ObjOutline* end, const char* operation,
                std::vector<tagAnnoPointF>& points) {
  if (points.size() != 4) return;
  if (!RoutableInputs(start, end, points[0], points[3])) {
    LogRefused(operation, "an end or an outline is not finite");
    return;
  }
  tagAnnoPointF c1{};
  tagAnnoPointF c2{};
  if (!CurveControls(start, end, points[0], points[3], c1, c2)) {
    LogRefused(operation, "the control points would not be finite");
    return;
  }
  points[1] = c1;
  points[2] = c2;
}

// ---- Elbow ----

bool IsHorizontal(const tagAnnoPointF& d) { return std::fabs(d.x) > std::fabs(d.y); }

// The axis direction out of an object: along the larger component of the end's offset from the
// object's centre.
tagAnnoPointF DirectionOutOf(const ObjOutline& outline, const tagAnnoPointF& end) {
  const tagAnnoPointF v = Minus(end, CentreOf(outline));
  if (std::fabs(v.x) > std::fabs(v.y)) return {SignOf(v.x), 0};
  return {0, SignOf(v.y)};
}

// The elbow between S and E as it is built: the corners of the start side go in order just
// after S, those of the end side in front of E (so they are inserted in reverse order). The
// signs of the first chord fix, for the whole routing, which way is "towards the other end".
class ElbowRoute {
 public:
  ElbowRoute(const ObjOutline* start, const ObjOutline* end, const tagAnnoPointF& s,
             const tagAnnoPointF& e)
      : s_(s), e_(e), dx_(e.x - s.x), dy_(e.y - s.y), sign_dx_(SignOf(dx_)), sign_dy_(SignOf(dy_)) {
    const bool flat = std::fabs(dy_) <= std::fabs(dx_);
    if (start != nullptr) {
      ds_ = DirectionOutOf(*start, s);
    } else {
      ds_ = flat ? tagAnnoPointF{0, sign_dy_} : tagAnnoPointF{sign_dx_, 0};
    }
    if (end != nullptr) {
      de_ = DirectionOutOf(*end, e);
    } else {
      de_ = flat ? tagAnnoPointF{0, EndTowardsY()} : tagAnnoPointF{EndTowardsX(), 0};
    }
  }

  // False when the route did not settle within the cap.
  bool Build() {
    for (int pass = 0; pass < kMaxElbowPasses; ++pass) {
      if (IsZero(ds_) || IsZero(de_)) return true;
      const float dot = ds_.x * de_.x + ds_.y * de_.y;
      if (std::fabs(dot) < kTolerance) {
        tagAnnoPointF corner{};
        if (IntersectRays(s_, ds_, e_, de_, corner)) {
          InsertStartSide(corner);
          return true;
        }
        if (!TurnEndsPointingAway()) return true;
      } else if (dot < 0) {
        if (ApproachOpposite()) return true;
      } else if (!TurnEndsPointingAway()) {
        return true;
      }
    }
    return false;
  }

  // S, the inserted corners, E.
  std::vector<tagAnnoPointF> Points(const tagAnnoPointF& first, const tagAnnoPointF& last) const {
    std::vector<tagAnnoPointF> points;
    points.reserve(inner_.size() + 2);
    points.push_back(first);
    points.insert(points.end(), inner_.begin(), inner_.end());
    points.push_back(last);
    return points;
  }

 private:
  // The end's direction back towards the start on each axis (+1 when the chord is zero there,
  // as for the start).
  float EndTowardsX() const { return dx_ > 0 ? -1.0f : 1.0f; }
  float EndTowardsY() const { return dy_ > 0 ? -1.0f : 1.0f; }

  void InsertStartSide(const tagAnnoPointF& p) {
    inner_.insert(inner_.begin() + static_cast<std::ptrdiff_t>(insert_at_), p);
    ++insert_at_;
  }
  void InsertEndSide(const tagAnnoPointF& p) {
    inner_.insert(inner_.begin() + static_cast<std::ptrdiff_t>(insert_at_), p);
  }

  // Opposite directions. Facing each other: split the gap in the middle and finish. Else step
  // both ends out by a stub and turn them onto the other axis, towards each other.
  bool ApproachOpposite() {
    const tagAnnoPointF half = Times(Minus(e_, s_), 0.5f);
    if (IsHorizontal(ds_)) {
      if (SignOf(ds_.x) == sign_dx_) return SplitAt({s_.x + half.x, s_.y}, half.y,
                                                    {e_.x - half.x, e_.y});
      StepStart({0, sign_dy_});
      StepEnd({0, EndTowardsY()});
      return false;
    }
    if (SignOf(ds_.y) == sign_dy_) return SplitAt({s_.x, s_.y + half.y}, half.x,
                                                  {e_.x, e_.y - half.y});
    StepStart({sign_dx_, 0});
    StepEnd({EndTowardsX(), 0});
    return false;
  }

  // The middle corners of a facing pair; the second is the first again when the ends are level.
  bool SplitAt(const tagAnnoPointF& first, float cross_half, const tagAnnoPointF& second) {
    InsertStartSide(first);
    if (std::fabs(cross_half) >= kTolerance) InsertStartSide(second);
    return true;
  }

  // Same direction, or perpendicular rays that never meet: each end pointing away from the other
  // steps out and turns towards it. False when neither end changed.
  bool TurnEndsPointingAway() {
    bool changed = false;
    const bool start_away =
        IsHorizontal(ds_) ? SignOf(ds_.x) != sign_dx_ : SignOf(ds_.y) != sign_dy_;
    if (start_away) {
      StepStart(IsHorizontal(ds_) ? tagAnnoPointF{0, sign_dy_} : tagAnnoPointF{sign_dx_, 0});
      changed = true;
    }
    const bool end_away =
        IsHorizontal(de_) ? SignOf(de_.x) != EndTowardsX() : SignOf(de_.y) != EndTowardsY();
    if (end_away) {
      StepEnd(IsHorizontal(de_) ? tagAnnoPointF{0, EndTowardsY()}
                                : tagAnnoPointF{EndTowardsX(), 0});
      changed = true;
    }
    return changed;
  }

  void StepStart(const tagAnnoPointF& turned) {
    s_ = Plus(s_, Times(ds_, kElbowStub));
    ds_ = turned;
    InsertStartSide(s_);
  }
  void StepEnd(const tagAnnoPointF& turned) {
    e_ = Plus(e_, Times(de_, kElbowStub));
    de_ = turned;
    InsertEndSide(e_);
  }

  tagAnnoPointF s_;
  tagAnnoPointF e_;
  // The first chord and its signs; they never change while S and E move.
  float dx_;
  float dy_;
  float sign_dx_;
  float sign_dy_;
  tagAnnoPointF ds_{};
  tagAnnoPointF de_{};
  std::vector<tagAnnoPointF> inner_;
  size_t insert_at_ = 0;
};

void RouteElbow(const ObjOutline* start, const ObjOutline* end,
                std::vector<tagAnnoPointF>& points) {
  if (points.size() < 2) return;
  const tagAnnoPointF first = points.front();
  const tagAnnoPointF last = points.back();
  if (!RoutableInputs(start, end, first, last)) {
    LogRefused("RouteConnector", "an elbow's end or outline is not finite");
    return;
  }
  ElbowRoute route(start, end, first, last);
  if (!route.Build()) {
    LogRefused("RouteConnector", "the elbow did not settle");
    return;
  }
  std::vector<tagAnnoPointF> routed = route.Points(first, last);
  for (const tagAnnoPointF& p : routed) {
    if (!IsFinite(p)) {
      LogRefused("RouteConnector", "an elbow corner would not be finite");
      return;
    }
  }
  points = std::move(routed);
}

// ---- Copy placement ----

// The outline code the copy's ghost is drawn with; kNoOutlineCode for a kind that is not copied.
int32_t DuplicateOutlineCode(const CDCObj& obj) {
  switch (obj.GetObjType()) {
    case wbsdk::data::kWBObjStickyNote:
      return kStickyNoteOutlineCode;
    case wbsdk::data::kWBObjText:
      return kTextOutlineCode;
    case wbsdk::data::kWBObjShape: {
      const auto* shape = dynamic_cast<const CDCObjShape*>(&obj);
      if (shape == nullptr) return kNoOutlineCode;
      return ShapeTypeToOutlineCode(static_cast<int32_t>(shape->GetShapeType()));
    }
    default:
      return kNoOutlineCode;
  }
}

struct SideMove {
  uint32_t end_index;  // the copy's side facing the start object
  int from_a, from_b;  // corners of the start side's midpoint
  int to_a, to_b;      // corners of the opposite side's midpoint
};
// By start index (top, bottom, left, right): the copy lies beyond that side, facing back.
constexpr SideMove kSideMoves[] = {
    {1, 0, 1, 2, 3},
    {0, 2, 3, 0, 1},
    {3, 3, 0, 1, 2},
    {2, 1, 2, 3, 0},
};

ObjOutline OutlineOf(const CDCObj& obj) {
  const CDCObjOutline bounds = obj.GetTransformedOrientedBounds();
  ObjOutline outline;
  for (size_t i = 0; i < outline.corners.size() && i < bounds.points.size(); ++i) {
    outline.corners[i] = bounds.points[i];
  }
  return outline;
}

}  // namespace

void RouteConnector(const ObjOutline* start, const ObjOutline* end, uint32_t line_type,
                    std::vector<tagAnnoPointF>& points) {
  if (line_type == kDCLineCurve) RouteCurve(start, end, "RouteConnector", points);
  if (line_type == kDCLineElbow) RouteElbow(start, end, points);
}

void ComputeConnectorControls(const ObjOutline* start, const ObjOutline* end,
                              std::vector<tagAnnoPointF>& points) {
  RouteCurve(start, end, "ComputeConnectorControls", points);
}

bool ComputeDuplicatePlacement(const CDCObj& start_object, uint32_t start_index,
                               const tagAnnoPointF& drag_start, const tagAnnoPointF& drop,
                               DuplicatePlacement& placement) {
  const int32_t outline_code = DuplicateOutlineCode(start_object);
  if (outline_code == kNoOutlineCode || start_index > 3) return false;
  const ObjOutline corners = OutlineOf(start_object);
  const SideMove& side = kSideMoves[start_index];
  const tagAnnoPointF across = Minus(Mid(corners.corners[side.from_a], corners.corners[side.from_b]),
                                     Mid(corners.corners[side.to_a], corners.corners[side.to_b]));
  const tagAnnoPointF offset = Plus(Minus(drop, drag_start), across);
  DuplicatePlacement result;
  result.end_index = side.end_index;
  result.outline_code = outline_code;
  result.offset = offset;
  bool finite = IsFinite(drag_start) && IsFinite(drop) && IsFinite(&corners) && IsFinite(offset);
  for (size_t i = 0; i < result.outline.corners.size(); ++i) {
    result.outline.corners[i] = Plus(corners.corners[i], offset);
    finite = finite && IsFinite(result.outline.corners[i]);
  }
  if (!finite) {
    wbsdk::util::SdkLog(kLogError,
                        "[DCConnectorRouting] ComputeDuplicatePlacement: the object's outline or "
                        "the drag is not finite; no copy is placed.");
    return false;
  }
  placement = result;
  return true;
}

bool IntersectRays(const tagAnnoPointF& p, const tagAnnoPointF& d, const tagAnnoPointF& q,
                   const tagAnnoPointF& e, tagAnnoPointF& x) {
  if (IsZero(d) || IsZero(e)) return false;
  const float den = d.x * e.y - e.x * d.y;
  const float t_num = e.x * (p.y - q.y) - e.y * (p.x - q.x);
  const float s_num = (p.y - q.y) * d.x - (p.x - q.x) * d.y;
  if (std::fabs(den) >= kTolerance) {
    const float t = t_num / den;
    const float s = s_num / den;
    if (t < 0 || s < 0) return false;
    x = Plus(p, Times(d, t));
    return true;
  }
  // Parallel: they meet only when they lie on one line.
  if (std::fabs(t_num) >= kTolerance && std::fabs(s_num) >= kTolerance) return false;
  x = p;
  return true;
}

void RouteConnectorForObjs(const std::shared_ptr<CDCObj>& start, const std::shared_ptr<CDCObj>& end,
                           uint32_t line_type, std::vector<tagAnnoPointF>& points) {
  ObjOutline start_outline;
  ObjOutline end_outline;
  if (start) start_outline = OutlineOf(*start);
  if (end) end_outline = OutlineOf(*end);
  RouteConnector(start ? &start_outline : nullptr, end ? &end_outline : nullptr, line_type,
                 points);
}
