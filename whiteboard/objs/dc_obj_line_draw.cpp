// The connector's drawing (stroke, heads, label), its two round end handles and their hit test,
// the label square, and the geometry answers that follow its points rather than its box.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "anno/doc/anno_outline_bounds.h"
#include "anno/text/anno_line_text_box.h"
#include "engine/anno_affine.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_arrow_head.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_line_label.h"
#include "whiteboard/objs/dc_obj_registry.h"
#include "whiteboard/objs/dc_obj_renderable.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObjLine;
using wbsdk::data::SizeToInt;
using wbsdk::data::WBLineStyle;

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint32_t kStraight = 1;
constexpr uint32_t kElbow = 2;
constexpr uint32_t kCubic = 3;
constexpr uint32_t kQuadratic = 4;

// End styles: 2, 3 and 4 carry a head; 1 (and anything else) a plain end.
constexpr uint32_t kPlainEndStyle = 1;
constexpr uint32_t kNoHead = 0;

constexpr float kDirectionEpsilon = 1.1920929e-07f;  // FLT_EPSILON
constexpr float kCoincidentEpsilon = 1e-6f;
constexpr float kTurnEpsilon = 1e-6f;
// A stroke at least this wide is pulled back by half its width at an end without a head, so
// that its butt end stops at the point.
constexpr float kPullBackMinWidth = 3;

// The label: a square of this half size about the line's middle point.
constexpr float kLabelHalf = 50;

// The end handles (pixels before display scaling).
constexpr float kHandleDiameter = 10;
constexpr float kHandleRim = 1;
constexpr float kHandleInvalidateWidth = 2;
constexpr uint32_t kHandleBlue = 0x00ED720E;  // 0x0E72ED, red in the low byte
constexpr uint32_t kHandleWhite = 0x00FFFFFF;
constexpr float kHandleHitDiameter = 10;

// Decoration bounds: a head reaches about 9 widths back along its line; the margin a head kind
// 1 or 2 needs on every side is the larger of 4 widths and the head's fixed sizes.
constexpr float kHeadReachWidths = 9;
constexpr float kHeadMarginWidths = 4;
constexpr float kHeadMinReach = 6;
constexpr float kHeadMinHalfWidth = 14;

// ---- Small geometry ----

tagAnnoPointF Minus(const tagAnnoPointF& a, const tagAnnoPointF& b) { return {a.x - b.x, a.y - b.y}; }

bool IsDegenerate(const tagAnnoPointF& d) {
  return std::isnan(d.x) || std::isnan(d.y) ||
         (std::fabs(d.x) <= kDirectionEpsilon && std::fabs(d.y) <= kDirectionEpsilon);
}

tagAnnoPointF Centre(const tagAnnoRect& r) {
  const float left = static_cast<float>(r.left);
  const float top = static_cast<float>(r.top);
  return {left + (static_cast<float>(r.right) - left) * 0.5f,
          top + (static_cast<float>(r.bottom) - top) * 0.5f};
}

tagAnnoPointF Weighted(std::initializer_list<std::pair<float, tagAnnoPointF>> terms) {
  tagAnnoPointF sum{0, 0};
  for (const auto& [weight, p] : terms) {
    sum.x += weight * p.x;
    sum.y += weight * p.y;
  }
  return sum;
}

// The rectangle grown to hold the point (an empty one becomes the point).
void Include(tagAnnoRect& r, int32_t x, int32_t y) {
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}

// A peer's stroke width can make the margin the whole i32 range: the sides stop at its ends.
void GrowBy(tagAnnoRect& r, int32_t m) {
  if (r.left > r.right || r.top > r.bottom) return;
  r = GrowRectSaturated(r, m);
}

int32_t RoundHalfAway(float v) { return SizeToInt(std::round(v)); }

// ---- Reading the line ----

uint32_t HeadKindOf(uint32_t end_style) {
  switch (end_style) {
    case 2: return kAnnoArrowHeadPointed;
    case 3: return kAnnoArrowHeadPointedFlat;
    case 4: return kAnnoArrowHeadDot;
    default: return kNoHead;
  }
}

uint32_t ReadEndStyle(IWBObjLine& line, bool start) {
  uint32_t style = kPlainEndStyle;
  if ((start ? line.GetAttr32(style) : line.GetAttr33(style)) != 0) return kPlainEndStyle;
  return style;
}

std::vector<tagAnnoPointF> MapAll(const std::vector<tagAnnoPointF>& points,
                                  const tagAnnoTransform& m) {
  std::vector<tagAnnoPointF> out;
  out.reserve(points.size());
  for (const tagAnnoPointF& p : points) out.push_back(ApplyAffine(m, p));
  return out;
}

// The axis-aligned box of the points in the line's own frame, its corners mapped.
// Without points, the empty outline of every drawable: four points at the origin, not closed.
CDCObjOutline MappedPointBox(const std::vector<tagAnnoPointF>& points, const tagAnnoTransform& m) {
  if (points.empty()) return {std::vector<tagAnnoPointF>(4, tagAnnoPointF{0, 0}), false};
  float left = points[0].x, top = points[0].y, right = left, bottom = top;
  for (const tagAnnoPointF& p : points) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
  return MakeObjOutline({ApplyAffine(m, {left, top}), ApplyAffine(m, {right, top}),
                         ApplyAffine(m, {right, bottom}), ApplyAffine(m, {left, bottom})});
}

// ---- The stroke ----

// How far an end is pulled back so that the stroke does not run into its head.
float PullBack(float width, bool has_head) {
  if (has_head) return width;
  return width >= kPullBackMinWidth ? width * 0.5f : 0;
}

// Moves the end point toward its neighbour (or, when that coincides, toward the far end).
void PullEnd(tagAnnoPointF& end, const tagAnnoPointF& next, const tagAnnoPointF& far,
             float distance) {
  if (distance == 0) return;
  tagAnnoPointF d = Minus(next, end);
  if (IsDegenerate(d)) d = Minus(far, end);
  if (IsDegenerate(d)) return;
  const float length = std::hypot(d.x, d.y);
  end.x += d.x / length * distance;
  end.y += d.y / length * distance;
}

// Curves take their control points in threes (cubic) or twos (quadratic) while the list holds
// them; a peer's list that ends early finishes with a line to its last point.
uint32_t AddCurve(CAnnoPathGeometrySink& sink, const std::vector<tagAnnoPointF>& s,
                  size_t per_segment) {
  const size_t last = s.size() - 1;
  size_t at = 0;
  uint32_t result = kOk;
  while (at + per_segment <= last) {
    result |= per_segment == 3 ? sink.AddBezier(s[at + 1], s[at + 2], s[at + 3])
                               : sink.AddQuadraticBezier(s[at + 1], s[at + 2]);
    at += per_segment;
  }
  if (at < last) result |= sink.AddLine(s[last]);
  return result;
}

uint32_t BuildPath(CAnnoPathGeometry& path, const std::vector<tagAnnoPointF>& s, uint32_t type) {
  CAnnoPathGeometrySink sink(&path);
  uint32_t result = sink.BeginFigure(s.front());
  switch (type) {
    case kStraight:
      result |= sink.AddLine(s.back());
      break;
    case kElbow:
      for (size_t i = 1; i < s.size(); ++i) result |= sink.AddLine(s[i]);
      break;
    case kCubic:
      result |= AddCurve(sink, s, 3);
      break;
    default:
      result |= AddCurve(sink, s, 2);
      break;
  }
  return result;
}

// ---- The heads ----

// The point a head at tip is aimed from: the neighbour (or the far end of a straight line); a
// curve attached to an object points away from that object's centre.
std::optional<tagAnnoPointF> HeadFrom(const tagAnnoPointF& tip, const tagAnnoPointF& neighbour,
                                      const tagAnnoPointF& far,
                                      const std::shared_ptr<CDCObj>& attached, bool curve) {
  if (curve && attached) {
    const tagAnnoPointF c = Centre(attached->GetTransformedBounds());
    return tagAnnoPointF{2 * tip.x - c.x, 2 * tip.y - c.y};
  }
  if (!IsDegenerate(Minus(tip, neighbour))) return neighbour;
  if (!IsDegenerate(Minus(tip, far))) return far;
  return std::nullopt;
}

uint32_t DrawHead(const CAnnoLayerDrawSession& session, const tagAnnoPointF& tip,
                  const std::optional<tagAnnoPointF>& from, const tagAnnoLineFormat& format,
                  uint32_t kind) {
  if (!from) return kFailed;
  return AnnoDrawArrowHead(session, tip, *from, format, &kind);
}

// The middle point of the label square, by line type; none where the type and count give none.
std::optional<tagAnnoPointF> LabelMiddle(const std::vector<tagAnnoPointF>& q, uint32_t type) {
  const size_t n = q.size();
  const size_t k = n / 2;
  switch (type) {
    case kStraight:
      if (n < 2) return std::nullopt;
      return Weighted({{0.5f, q[0]}, {0.5f, q[n - 1]}});
    case kElbow:
      if (n < 2) return std::nullopt;
      if (n % 2 == 1) return q[k];
      return Weighted({{0.5f, q[k - 1]}, {0.5f, q[k]}});
    case kCubic:
      // The curve's point at the middle parameter of the segment around the middle index.
      if (n < 4 || n % 3 != 1) return std::nullopt;
      return Weighted({{0.125f, q[k - 2]}, {0.375f, q[k - 1]}, {0.375f, q[k]}, {0.125f, q[k + 1]}});
    case kQuadratic:
      if (n < 3 || n % 2 != 1) return std::nullopt;
      return Weighted({{0.25f, q[k - 1]}, {0.5f, q[k]}, {0.25f, q[k + 1]}});
    default:
      return std::nullopt;
  }
}

bool HasLabelText(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  const auto text = obj ? obj->QueryText() : nullptr;
  std::string utf8;
  return text && text->GetText(utf8) == 0;
}

// The label, drawn by a box made for this draw only and bound to the line's own shared wrapper
// (the registry's entry for its id). A label without a square (a count the type does not take)
// is not drawn: the box would have no frame to lay it out in.
uint32_t DrawLineLabel(const CAnnoLayerDrawSession& session, uint64_t id) {
  auto own = std::dynamic_pointer_cast<CDCObjText>(GetDCObjRegistry().Find(id));
  if (!own) return kFailed;
  const tagAnnoRect square = own->GetTextBounds();
  if (square.left > square.right || square.top > square.bottom) return kFailed;
  CAnnoLineTextBox box(std::make_shared<CDCObjTextBoxObject>(own));
  // The box loaded its frame before the label's inner margin was set: lay it out again.
  box.SetBounds(square.left, square.top, square.right, square.bottom);
  return box.DrawLabel(session);
}

}  // namespace

// ---- Kind and colour ----

bool CDCObjLine::IsStraightLine() const {
  if (!obj_) return true;
  if (!obj_->QueryLine()) return false;
  const uint32_t type = GetLineType();
  if (type == kStraight) return true;
  std::vector<tagAnnoPointF> points;
  return type == kElbow && GetPoints(points) == 0 && points.size() == 2;
}

bool CDCObjLine::IsRotated() const {
  if (!obj_) return true;
  if (!obj_->QueryLine() || GetLineType() == kStraight) return false;
  return CDCObjText::IsRotated();
}

uint32_t CDCObjLine::GetColor(uint32_t* colour) const {
  if (colour == nullptr || !obj_) return kFailed;
  uint32_t running = 0;
  bool have_colour = false;
  MergeObjStrokeColor(obj_, running, have_colour);
  if (!have_colour) return kFailed;
  *colour = ReportedColour(running);
  return kOk;
}

uint32_t CDCObjLine::SetColor(uint32_t rgb) {
  if (!obj_) return kFailed;
  WBLineStyle style{};
  if (obj_->GetAttr23(style) != 0) return kFailed;
  // The new red, green and blue with the stored alpha.
  style[1] = (style[1] & 0xFFu) | (rgb & 0x00FFFFFFu) << 8;
  return SetStrokeFormat(style);
}

// ---- Bounds and outlines ----

tagAnnoRectF CDCObjLine::GetBoundsRect() const {
  // Only a pending turn or shear, or the local points, move the points off the base's box.
  const bool unturned = std::fabs(current_transform_.b) < kTurnEpsilon &&
                        std::fabs(current_transform_.c) < kTurnEpsilon;
  if (transform_pending_ ? unturned : !IsInLocalPointsMode()) return CDCObjText::GetBoundsRect();
  std::vector<tagAnnoPointF> points;
  if (!obj_ || !obj_->QueryLine() || GetPoints(points) != 0 || points.empty()) {
    return {0, 0, 0, 0};
  }
  const std::vector<tagAnnoPointF> mapped = MapAll(points, GetWorldTransform());
  tagAnnoRectF box{mapped[0].x, mapped[0].y, mapped[0].x, mapped[0].y};
  for (const tagAnnoPointF& p : mapped) {
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
           std::max(box.bottom, p.y)};
  }
  return box;
}

tagAnnoRect CDCObjLine::GetInvalidateBounds() const { return GetTransformedBounds(); }

tagAnnoRect CDCObjLine::GetDecorationBounds() const {
  tagAnnoRect r = CDCObjText::GetDecorationBounds();
  const auto line = obj_ ? obj_->QueryLine() : nullptr;
  if (!line) return r;
  const uint32_t start_style = ReadEndStyle(*line, true);
  const uint32_t end_style = ReadEndStyle(*line, false);
  if (start_style == kPlainEndStyle && end_style == kPlainEndStyle) return r;

  tagAnnoPointF s{}, e{};
  if (GetEndPoints(s, e) != 0) return r;
  const tagAnnoTransform world = GetWorldTransform();
  s = ApplyAffine(world, s);
  e = ApplyAffine(world, e);
  const float w = static_cast<float>(GetStrokeFormat()[0]);
  float length = std::hypot(s.x - e.x, s.y - e.y);
  if (kHeadReachWidths * w > length) {
    // A line shorter than its heads: the head reaches past the far end.
    if (std::fabs(s.x - e.x) <= kCoincidentEpsilon && std::fabs(s.y - e.y) <= kCoincidentEpsilon) {
      e = {e.x, s.y - 1};
      length = std::hypot(s.x - e.x, s.y - e.y);
    }
    const float k = (kHeadReachWidths * w - length) + 0.5f * w;
    if (k != 0 && length != 0) {
      const tagAnnoPointF reached{(e.x * (length + k) - s.x * k) / length,
                                  (e.y * (length + k) - s.y * k) / length};
      if (IsFinitePoint(reached)) Include(r, RoundHalfAway(reached.x), RoundHalfAway(reached.y));
    }
  }
  const int32_t m = RoundHalfAway(std::max({kHeadMarginWidths * w, DpiScaleFloat(kHeadMinReach),
                                            DpiScaleFloat(kHeadMinHalfWidth)}));
  for (const uint32_t style : {start_style, end_style}) {
    const uint32_t kind = HeadKindOf(style);
    if (kind == kAnnoArrowHeadPointed || kind == kAnnoArrowHeadPointedFlat) GrowBy(r, m);
  }
  return r;
}

CDCObjOutline CDCObjLine::GetPaddedOutline() const { return GetUnrotatedOutline(); }

CDCObjOutline CDCObjLine::GetSelectionOutline() const {
  std::vector<tagAnnoPointF> points;
  if (!obj_ || GetPoints(points) != 0) points.clear();
  return MappedPointBox(points, GetWorldTransform());
}

CDCObjOutline CDCObjLine::GetTransformedOrientedBounds() const { return GetSelectionOutline(); }

// ---- End handles and their hit test ----

uint32_t CDCObjLine::DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                          const CDCObjOutline& /*outline*/) {
  bool selected = false;
  if (!obj_ || obj_->IsSelected(selected) != 0 || !selected || IsTransformPending()) return kOk;
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  tagAnnoPointF start{}, end{};
  if (GetEndPoints(start, end) != 0) return kFailed;
  // In the layer's base scale, so that the handles keep their size in pixels when zoomed.
  const tagAnnoTransform world = GetWorldTransform();
  const tagAnnoPointF ends[2] = {AnnoScalePointByContext(dc, ApplyAffine(world, start)),
                                 AnnoScalePointByContext(dc, ApplyAffine(world, end))};
  CAnnoSavedTransform saved(*dc);
  if (!saved.Saved()) return kFailed;
  uint32_t result = AnnoSetDisplayTransform(session);
  const float r = std::trunc(DpiScaleFloat(kHandleDiameter));
  CAnnoScopedColor blue(*dc, kHandleBlue, 1.0f);
  CAnnoScopedColor white(*dc, kHandleWhite, 1.0f);
  if (blue.Get() == nullptr || white.Get() == nullptr) return kFailed;
  const float radii[2] = {r * 0.5f + DpiScaleFloat(kHandleRim), r * 0.5f};
  const AnnoDCColor* colours[2] = {white.Get(), blue.Get()};
  for (const tagAnnoPointF& p : ends) {
    for (int k = 0; k < 2; ++k) {
      result |= dc->FillEllipse({p.x, p.y, radii[k], radii[k]}, colours[k]);
      dc->InvalidateDrawnRect({p.x - radii[k], p.y - radii[k], p.x + radii[k], p.y + radii[k]},
                              kHandleInvalidateWidth);
    }
  }
  return result | saved.Restore();
}

uint32_t CDCObjLine::HitTestHandle(tagAnnoPoint pt, tagAnnoPoint* anchor, bool /*outside*/) const {
  tagAnnoPointF start{}, end{};
  if (!obj_ || GetEndPoints(start, end) != 0) return kDCHandleNone;
  const tagAnnoTransform world = GetWorldTransform();
  const tagAnnoPointF s_page = ApplyAffine(world, start);
  const tagAnnoPointF e_page = ApplyAffine(world, end);
  const tagAnnoPoint s{SizeToInt(s_page.x), SizeToInt(s_page.y)};
  const tagAnnoPoint e{SizeToInt(e_page.x), SizeToInt(e_page.y)};
  const float t = DpiScaleLineWidth(kHandleHitDiameter) * 0.5f;
  auto distance = [&](const tagAnnoPoint& q) {
    const float dx = static_cast<float>(static_cast<int64_t>(pt.x) - q.x);
    const float dy = static_cast<float>(static_cast<int64_t>(pt.y) - q.y);
    return std::sqrt(dx * dx + dy * dy);
  };
  if (distance(s) <= t) {
    if (anchor != nullptr) *anchor = e;
    return kDCHandleLineStart;
  }
  if (distance(e) <= t) {
    if (anchor != nullptr) *anchor = s;
    return kDCHandleLineEnd;
  }
  const CDCObjOutline body = GetSelectionOutline();
  return PointInQuadWithTolerance(body.points, pt.x, pt.y, 2 * t) ? kDCHandleBody : kDCHandleNone;
}

// ---- The label square ----

tagAnnoRect CDCObjLine::GetTextBounds() const {
  if (!obj_ || !obj_->QueryLine() || !HasLabelText(obj_)) return kDCEmptyRect;
  std::vector<tagAnnoPointF> points;
  if (GetPoints(points) != 0) return kDCEmptyRect;
  const std::optional<tagAnnoPointF> m =
      LabelMiddle(MapAll(points, GetWorldTransform()), GetLineType());
  // A peer's point that is not finite leaves no middle to put the label on.
  if (!m || !IsFinitePoint(*m)) return kDCEmptyRect;
  const int32_t x0 = SizeToInt(m->x - kLabelHalf), x1 = SizeToInt(m->x + kLabelHalf);
  const int32_t y0 = SizeToInt(m->y - kLabelHalf), y1 = SizeToInt(m->y + kLabelHalf);
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// ---- Drawing ----

uint32_t CDCObjLine::Draw(CAnnoLayerDrawSession& session) {
  const auto line = obj_ ? obj_->QueryLine() : nullptr;
  if (!line) return kFailed;
  const uint32_t type = GetLineType();
  const uint32_t start_head = HeadKindOf(ReadEndStyle(*line, true));
  const uint32_t end_head = HeadKindOf(ReadEndStyle(*line, false));
  const tagAnnoLineFormat format = LineFormatOf(GetStrokeFormat());
  const float w = static_cast<float>(format.color_line.width);

  std::vector<tagAnnoPointF> points;
  if (GetPoints(points) != 0 || points.size() < 2) return kFailed;
  const std::vector<tagAnnoPointF> p = MapAll(points, GetWorldTransform());
  if (!AllPointsFinite(p)) return kFailed;
  const size_t n = p.size();

  std::vector<tagAnnoPointF> s = p;
  PullEnd(s[0], s[1], s[n - 1], PullBack(w, start_head != kNoHead));
  PullEnd(s[n - 1], s[n - 2], s[0], PullBack(w, end_head != kNoHead));
  // A type this client does not know (from a peer) has no path: nothing to stroke.
  uint32_t result = kFailed;
  if (type >= kStraight && type <= kQuadratic) {
    CAnnoPathGeometry path;
    result = BuildPath(path, s, type);
    result |= AnnoDrawStrokeGeometryDashed(session, path, format);
  }

  const bool curve = type == kCubic || type == kQuadratic;
  const bool straight = type == kStraight;
  if (start_head != kNoHead) {
    const auto from = HeadFrom(p[0], straight ? p[n - 1] : p[1], p[n - 1],
                               curve ? GetStartObj() : nullptr, curve);
    result |= DrawHead(session, p[0], from, format, start_head);
  }
  if (end_head != kNoHead) {
    const auto from = HeadFrom(p[n - 1], straight ? p[0] : p[n - 2], p[0],
                               curve ? GetEndObj() : nullptr, curve);
    result |= DrawHead(session, p[n - 1], from, format, end_head);
  }
  if (HasLabelText(obj_)) result |= DrawLineLabel(session, GetObjID());
  return result;
}
