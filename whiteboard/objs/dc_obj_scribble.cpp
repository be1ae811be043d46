// The freehand stroke's drawing in its three styles (plain polyline, polyline smoothed through
// its segments' midpoints, filled outline of variable width), its stroke colour and its box with
// the turn taken out. Points and half widths come from peers: one that is not a number, or a
// value built from them that does not fit a float, fails the draw instead of filling a broken
// outline.
#include "whiteboard/objs/dc_obj_scribble.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObjScribble;
using wbsdk::data::WBLineStyle;
using wbsdk::data::WBObjPoint;
using wbsdk::data::WBOrientedBounds;

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr int kLogError = 3;

// The stroke's kind (attribute 34).
constexpr uint32_t kKindPolyline = 1;
constexpr uint32_t kKindSmoothed = 2;
constexpr uint32_t kKindOutline = 3;
constexpr uint32_t kKindOutlineAlt = 4;

// A stroke width this close to zero draws nothing.
constexpr float kZeroWidth = 1e-6f;
// The line width a one-point dot marks its rectangle drawn with.
constexpr float kDotDrawnWidth = 2.0f;
// How far past the last point the outline's end cap reaches, in lengths of the last segment.
constexpr float kCapReach = 1.5f;
constexpr size_t kStrokeColour = 1;
// Arcs of the outline: the larger of the two arcs between their ends, along increasing angles
// (clockwise on the page). The outline walks its left side forwards and its right side back,
// which is clockwise as well: so the capsule's ends bulge outwards and each point's round lobe
// winds the way the body does, adding to its cover. Arcs the other way would bite the ends in
// and cut a hole wherever a lobe overlaps the body.
constexpr uint8_t kLargeArc = 1;
constexpr uint8_t kClockwiseSweep = 1;

using Points = std::vector<tagAnnoPointF>;
using Widths = std::vector<float>;

tagAnnoPointF Add(tagAnnoPointF p, tagAnnoPointF q) { return {p.x + q.x, p.y + q.y}; }
tagAnnoPointF Sub(tagAnnoPointF p, tagAnnoPointF q) { return {p.x - q.x, p.y - q.y}; }
tagAnnoPointF Scale(tagAnnoPointF p, float k) { return {p.x * k, p.y * k}; }
tagAnnoPointF Middle(tagAnnoPointF p, tagAnnoPointF q) { return Scale(Add(p, q), 0.5f); }
// The left normal.
tagAnnoPointF Perp(tagAnnoPointF u) { return {-u.y, u.x}; }
// Exact comparison: repeated points are the same floats.
bool Same(tagAnnoPointF p, tagAnnoPointF q) { return p.x == q.x && p.y == q.y; }

// v over its length; fallback when the length is zero or overflows (a guard: the outline's rules
// never measure two equal points, but extreme coordinates can still cancel or overflow).
tagAnnoPointF Unit(tagAnnoPointF v, tagAnnoPointF fallback) {
  const float length = std::hypot(v.x, v.y);
  if (!(length > 0) || !std::isfinite(length)) return fallback;
  return {v.x / length, v.y / length};
}

// The stored points mapped by the pending transform, or the page cache.
Points ReadPoints(IWBObjScribble& face, bool pending, const tagAnnoTransform& transform) {
  std::vector<WBObjPoint> read;
  const uint32_t result = pending ? face.GetPoints(read) : face.GetCachedPoints(read);
  if (result != kOk) return {};
  Points points = ToAnnoPoints(read);
  if (pending) {
    for (tagAnnoPointF& p : points) p = ApplyAffine(transform, p);
  }
  return points;
}

bool AllFinite(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// One half width per point: the per-point list when it matches the points, else the base half
// width everywhere.
std::vector<float> HalfWidths(IWBObjScribble& face, size_t count) {
  std::vector<float> widths;
  if (face.GetAttr37(widths) == kOk && widths.size() == count) return widths;
  float base = 0;
  if (face.GetAttr36(base) != kOk) base = 0;
  return std::vector<float>(count, base);
}

tagAnnoLineFormat StrokeStyleOf(wbsdk::data::IWBObj& obj) {
  WBLineStyle stored{};
  if (obj.GetAttr23(stored) != kOk) stored = {};
  return LineFormatOf(stored);
}

// The fill of the variable-width outline: the fill colour with its own alpha, none when that is 0.
tagAnnoFillFormat FillFormatOf(wbsdk::data::IWBObj& obj) {
  uint32_t fc = 0;
  if (obj.GetFillColor(fc) != kOk) fc = 0;
  return ColourFillOf(fc);
}

void LogRefused(const char* what) {
  wbsdk::util::SdkLog(kLogError, "[CDCObj] CDCObjScribble::Draw: %s; nothing drawn.", what);
}

// What a built path allows: drawing it whole, drawing the part recorded before the record-count
// limit (the draw still reports 1), or nothing (a value was not finite).
enum class PathState { kWhole, kCut, kRefused };

PathState StateOf(const CAnnoPathGeometry& path, uint32_t build_result) {
  if (build_result == kOk) return PathState::kWhole;
  if (!path.IsBroken() && path.RecordCount() == CAnnoPathGeometry::kMaxRecordCount) {
    return PathState::kCut;
  }
  return PathState::kRefused;
}

// ---- Kind 1 ----

uint32_t FillDot(CAnnoDeviceContext& dc, tagAnnoPoint point, const tagAnnoColorLine& line) {
  AnnoDCColor* colour = dc.CreateColor(&line.color, line.alpha);
  if (colour == nullptr) return kFailed;
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  const float r = static_cast<float>(line.width) * 0.5f;
  const uint32_t result = dc.FillEllipse({x, y, r, r}, colour);
  dc.InvalidateDrawnRect({x - r, y - r, x + r, y + r}, kDotDrawnWidth);
  return result | dc.ReleaseColor(&colour);
}

uint32_t StrokePolyline(const CAnnoLayerDrawSession& session, const std::vector<tagAnnoPoint>& pts,
                        const tagAnnoLineFormat& style) {
  CAnnoPathGeometry path;
  CAnnoPathGeometrySink sink(&path);
  const auto at = [&pts](size_t i) {
    return tagAnnoPointF{static_cast<float>(pts[i].x), static_cast<float>(pts[i].y)};
  };
  uint32_t built = sink.BeginFigure(at(0));
  for (size_t i = 1; i < pts.size() && built == kOk; ++i) built |= sink.AddLine(at(i));
  if (StateOf(path, built) == PathState::kRefused) return kFailed;
  return AnnoDrawStrokeGeometryDashed(session, path, style) | built;
}

// The stroke's points in page coordinates: while a gesture is pending, the stored points mapped
// by the pending transform (the page cache still shows the old place); otherwise the cache.
Points SourcePoints(IWBObjScribble& face, const CDCObj& obj) {
  return ReadPoints(face, obj.IsTransformPending(), obj.GetWorldTransform());
}

// Kind 1 works on the points truncated to integers.
uint32_t DrawPolyline(CAnnoLayerDrawSession& session, wbsdk::data::IWBObj& obj,
                      const Points& points) {
  if (points.empty()) return kOk;
  if (!AllPointsFinite(points)) {
    LogRefused("a point is not a number");
    return kFailed;
  }
  const tagAnnoLineFormat style = StrokeStyleOf(obj);
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  if (std::fabs(static_cast<float>(style.color_line.width)) <= kZeroWidth) return kFailed;
  std::vector<tagAnnoPoint> whole;
  whole.reserve(points.size());
  for (const tagAnnoPointF& p : points) {
    whole.push_back({wbsdk::data::SizeToInt(p.x), wbsdk::data::SizeToInt(p.y)});
  }
  if (whole.size() == 1) return FillDot(*dc, whole[0], style.color_line);
  return StrokePolyline(session, whole, style);
}

// ---- Kinds 3 and 4 ----

uint32_t Arc(CAnnoPathGeometrySink& sink, tagAnnoPointF end, float radius) {
  return sink.AddArc(end, kLargeArc, kClockwiseSweep, radius, radius, 0);
}

uint32_t Disc(CAnnoPathGeometrySink& sink, tagAnnoPointF centre, float radius) {
  const tagAnnoPointF left{centre.x - radius, centre.y};
  const tagAnnoPointF right{centre.x + radius, centre.y};
  return sink.BeginFigure(left) | Arc(sink, right, radius) |
         Arc(sink, left, radius);
}

// Two points: a capsule whose both ends take the second point's half width. Two equal points
// have no direction: the capsule shrinks to its limit, the disc around them.
uint32_t Capsule(CAnnoPathGeometrySink& sink, tagAnnoPointF p0, tagAnnoPointF p1, float w) {
  if (Same(p0, p1)) return Disc(sink, p0, w);
  const tagAnnoPointF o = Scale(Perp(Unit(Sub(p0, p1), {1, 0})), w);
  return sink.BeginFigure(Add(p0, o)) | sink.AddLine(Add(p1, o)) |
         Arc(sink, Sub(p1, o), w) | sink.AddLine(Sub(p0, o)) |
         Arc(sink, Add(p0, o), w);
}

// The five lists of an outline of three or more points: offsets to the left and right of each
// kept point, the middles between consecutive offsets, and the radius of each kept point.
struct OutlineLists {
  explicit OutlineLists(tagAnnoPointF p0)
      : left{p0}, right{p0}, left_mid{p0}, right_mid{p0}, radii{0} {}

  void Append(tagAnnoPointF a, tagAnnoPointF b, float radius) {
    left_mid.push_back(Middle(a, left.back()));
    right_mid.push_back(Middle(b, right.back()));
    left.push_back(a);
    right.push_back(b);
    radii.push_back(radius);
  }

  Points left, right, left_mid, right_mid;
  std::vector<float> radii;
};

// The offset direction at an interior point between the last distinct point before it and the
// next one: across the bisector of the two directions, or along the incoming one at a U-turn.
tagAnnoPointF CornerDirection(tagAnnoPointF prev, tagAnnoPointF p, tagAnnoPointF next) {
  const tagAnnoPointF e1 = Unit(Sub(prev, p), {0, 0});
  const tagAnnoPointF e2 = Unit(Sub(p, next), {0, 0});
  const tagAnnoPointF s = Add(e1, e2);
  if (s.x == 0 && s.y == 0) return e2;
  return Perp(Unit(s, e2));
}

uint32_t TraceOutline(CAnnoPathGeometrySink& sink, const OutlineLists& l, tagAnnoPointF cap) {
  const size_t m = l.left.size();
  uint32_t result = sink.BeginFigure(l.left_mid[0]);
  for (size_t j = 1; j < m && result == kOk; ++j) {
    result |= sink.AddQuadraticBezier(l.left[j - 1], l.left_mid[j]);
    result |= Arc(sink, l.right_mid[j], l.radii[j]);
    result |= sink.AddLine(l.left_mid[j]);
  }
  if (result != kOk) return result;
  result |= sink.AddQuadraticBezier(cap, l.right_mid[m - 1]);
  for (size_t k = m - 1; k-- > 0 && result == kOk;) {
    result |= sink.AddQuadraticBezier(l.right[k], l.right_mid[k]);
  }
  return result | sink.Close();
}

// Three or more points. Repeated points are skipped and the next distinct point is measured
// against the last distinct one; a stroke of one repeated point is the disc around it.
uint32_t VariableOutline(CAnnoPathGeometrySink& sink, const Points& p,
                         const std::vector<float>& w) {
  const size_t n = p.size();
  OutlineLists lists(p[0]);
  size_t dups = Same(p[0], p[1]) ? 1 : 0;
  for (size_t i = 1; i + 1 < n; ++i) {
    if (Same(p[i], p[i + 1])) {
      ++dups;
      continue;
    }
    const size_t run = dups;
    dups = 0;
    if (i == run) continue;  // every point so far is the first
    const tagAnnoPointF o = Scale(CornerDirection(p[i - run - 1], p[i], p[i + 1]), w[i]);
    lists.Append(Add(p[i], o), Sub(p[i], o), w[i]);
  }
  if (dups == n - 1) return Disc(sink, p[0], w[0]);
  const tagAnnoPointF last = p[n - 1];
  const tagAnnoPointF prev = p[n - 2 - dups];
  const tagAnnoPointF o = Scale(Perp(Unit(Sub(prev, last), {1, 0})), w[n - 1]);
  const tagAnnoPointF f = Sub(last, o);
  lists.Append(Add(last, o), f, 0);
  return TraceOutline(sink, lists, Add(f, Scale(Sub(last, prev), kCapReach)));
}

uint32_t BuildOutline(CAnnoPathGeometrySink& sink, const Points& points,
                      const std::vector<float>& w) {
  if (points.size() == 1) return Disc(sink, points[0], w[0]);
  if (points.size() == 2) return Capsule(sink, points[0], points[1], w[1]);
  return VariableOutline(sink, points, w);
}

uint32_t BuildSmoothed(CAnnoPathGeometrySink& sink, const Points& p) {
  uint32_t result = sink.BeginFigure(p[0]);
  for (size_t i = 1; i < p.size() && result == kOk; ++i) {
    result |= sink.AddQuadraticBezier(p[i - 1], Middle(p[i - 1], p[i]));
  }
  return result == kOk ? sink.AddLine(p.back()) : result;
}

// The turn of the transform's first column, negative unless b > 0; 0 for a column of length 0.
double ColumnAngle(const tagAnnoTransform& t) {
  const double length = std::hypot(double{t.a}, double{t.b});
  if (!(length > 0) || !std::isfinite(length)) return 0;
  const double angle = std::acos(std::clamp(t.a / length, -1.0, 1.0));
  return t.b > 0 ? angle : -angle;
}

}  // namespace

CDCObjScribble::~CDCObjScribble() = default;

uint32_t CDCObjScribble::GetColor(uint32_t* colour) const {
  if (colour == nullptr || !obj_) return kFailed;
  uint32_t running = 0;
  bool have_colour = false;
  MergeObjStrokeColor(obj_, running, have_colour);
  if (!have_colour) return kFailed;
  *colour = ReportedColour(running);
  return kOk;
}

uint32_t CDCObjScribble::SetColor(uint32_t rgb) {
  WBLineStyle style{};
  if (!obj_ || obj_->GetAttr23(style) != kOk) return kOk;
  style[kStrokeColour] = (style[kStrokeColour] | 0xFFFFFF00u) & (rgb << 8 | 0xFF);
  SetStrokeFormat(style);
  return kOk;
}

DCObjCorners CDCObjScribble::GetUnrotatedCorners() const {
  DCObjCorners result{};
  WBOrientedBounds corners{};
  if (!obj_ || obj_->GetTransformedOrientedBounds(corners) != kOk) return result;
  tagAnnoTransform w = StoredWorldTransform(obj_);
  for (size_t i = 0; i < corners.size(); ++i) result[i] = {corners[i].x, corners[i].y};
  if (transform_pending_) {
    // A transform that cannot be inverted is taken back as the identity.
    tagAnnoTransform to_own = kAnnoIdentityTransform;
    InvertAffine(to_own, w);
    for (tagAnnoPointF& p : result) p = ApplyAffine(current_transform_, ApplyAffine(to_own, p));
    w = current_transform_;
  }
  const double angle = ColumnAngle(w);
  const double cos_a = std::cos(angle);
  const double sin_a = std::sin(angle);
  double cx = 0, cy = 0;
  for (const tagAnnoPointF& p : result) {
    cx += p.x / 4.0;
    cy += p.y / 4.0;
  }
  for (tagAnnoPointF& p : result) {
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    p = {static_cast<float>(cx + dx * cos_a + dy * sin_a),
         static_cast<float>(cy - dx * sin_a + dy * cos_a)};
  }
  return result;
}

uint32_t CDCObjScribble::UsesFallbackImage() const {
  if (!IsRenderable()) return 1;
  const auto face = obj_ ? obj_->QueryScribble() : nullptr;
  if (!face) return 0;
  std::vector<WBObjPoint> points;
  if (face->GetPoints(points) != kOk) points.clear();
  return points.size() < 2 ? 1 : 0;
}

uint32_t CDCObjScribble::Draw(CAnnoLayerDrawSession& session) {
  const auto face = obj_ ? obj_->QueryScribble() : nullptr;
  if (!face) return kFailed;
  uint32_t kind = 0;
  if (face->GetAttr34(kind) != kOk) kind = 0;
  switch (kind) {
    case kKindPolyline:
      return DrawPolyline(session, *obj_, SourcePoints(*face, *this));
    case kKindSmoothed:
    case kKindOutline:
    case kKindOutlineAlt:
      return DrawCachedPath(session, *face, kind != kKindSmoothed);
    default:
      return kOk;
  }
}

uint32_t CDCObjScribble::DrawCachedPath(CAnnoLayerDrawSession& session, IWBObjScribble& face,
                                        bool outline) {
  cached_path_.reset();
  const Points points = SourcePoints(face, *this);
  if (points.empty()) return kFailed;
  const std::vector<float> widths = outline ? HalfWidths(face, points.size()) : Widths{};
  if (!AllPointsFinite(points) || !AllFinite(widths)) {
    LogRefused("a point or a half width is not a number");
    return kFailed;
  }
  cached_path_ = std::make_unique<CAnnoPathGeometry>();
  CAnnoPathGeometrySink sink(cached_path_.get());
  const uint32_t built = outline ? BuildOutline(sink, points, widths) : BuildSmoothed(sink, points);
  const PathState state = StateOf(*cached_path_, built);
  if (state == PathState::kRefused) {
    // A value computed from extreme coordinates did not fit a float: no half path is kept.
    LogRefused("the path does not fit in floats");
    cached_path_.reset();
    return kFailed;
  }
  const uint32_t drawn =
      outline ? AnnoDrawFillGeometry(session, *cached_path_, FillFormatOf(*obj_))
              : AnnoDrawStrokeGeometryDashed(session, *cached_path_, StrokeStyleOf(*obj_));
  return state == PathState::kCut ? drawn | kFailed : drawn;
}
