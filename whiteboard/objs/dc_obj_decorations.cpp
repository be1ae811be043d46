// A drawable drawn with its selection marks (frame and resize handles, connection points, rotate
// handle, the frame of a pending gesture), and which of those marks lies under the pointer.
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "anno/doc/anno_outline_bounds.h"
#include "engine/anno_affine.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_draw_routines.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"
#include "render/anno_rotate.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_fallback.h"
#include "whiteboard/objs/dc_obj_walk.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr uint32_t kTextObjType = 3;

// The marks' blue 0x0E72ED, red in the low byte as the device context takes colours.
constexpr uint32_t kMarkRgb = 0x00ED720E;
constexpr float kMarkAlpha = 0.5f;
constexpr float kMarkHotAlpha = 1.0f;

// Sizes in pixels before display scaling.
constexpr float kMarkDistance = 20;         // connection points and rotate handle, outside
constexpr float kConnectInset = 3;          // connection points drawn or tested inside
constexpr float kConnectRadius = 4;
constexpr float kConnectHoveredRadius = 6;
constexpr float kConnectInvalidateWidth = 2;  // not scaled
constexpr float kRotateArcRadius = 5;
constexpr float kRotateHotArcRadius = 7;
constexpr float kRotateHead = 2;
constexpr float kRotateHotHead = 3;
constexpr float kRotateLineWidth = 2;
constexpr float kConnectHitHalf = 12;
constexpr float kConnectOutsideHitHalf = 6;
constexpr float kRotateHitHalf = 7;
constexpr float kResizeHitHalf = 5;

tagAnnoPointF Middle(const tagAnnoPointF& a, const tagAnnoPointF& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

tagAnnoPointF CentreOf(const std::vector<tagAnnoPointF>& pts) {
  tagAnnoPointF centre{0, 0};
  for (size_t i = 0; i < 4; ++i) {
    centre.x += pts[i].x / 4;
    centre.y += pts[i].y / 4;
  }
  return centre;
}

// The step away from the centre: −step below the centre's coordinate, +step otherwise.
float Away(float coordinate, float centre, float step) {
  return coordinate < centre ? -step : step;
}

int32_t TruncatedInt(float value) { return wbsdk::data::SizeToInt(value); }

// The outline the marks go around, in the session's base frame, with what they turn about.
struct MarkFrame {
  std::vector<tagAnnoPointF> pts;
  tagAnnoPointF centre{0, 0};
  float angle = 0;
};

// Text objects turn about their own padded outline whatever outline they are given.
std::optional<MarkFrame> PrepareMarks(const CDCObj& obj, const CAnnoLayerDrawSession& session,
                                      const CDCObjOutline& outline) {
  if (outline.points.size() < 4 || !AllCornersFinite(outline)) return std::nullopt;
  MarkFrame frame;
  frame.pts = AnnoMapOutlineToSession(session, outline.points);
  // The angle alone: the rotation centre would rebuild the padded outline for nothing.
  frame.angle = obj.GetRotationAngle();
  frame.centre = CentreOf(frame.pts);
  if (obj.GetObjType() == kTextObjType) {
    const CDCObjOutline own = obj.GetPaddedOutline();
    if (own.points.size() >= 4) {
      frame.centre = CentreOf(AnnoMapOutlineToSession(session, own.points));
    }
  }
  return frame;
}

// Sets the display frame turned by the frame's angle about its centre; the caller restores.
uint32_t EnterMarkTransform(CAnnoDeviceContext& dc, const MarkFrame& frame) {
  return AnnoSetDisplayTransform(&dc) | AnnoRotateAboutPoint(&dc, frame.centre, frame.angle);
}

// The connection points in drawing order: top, bottom, left, right.
std::array<tagAnnoPointF, 4> ConnectionPointCentres(const std::vector<tagAnnoPointF>& q,
                                                    float d) {
  const tagAnnoPointF c = CentreOf(q);
  tagAnnoPointF top = Middle(q[0], q[1]);
  tagAnnoPointF bottom = Middle(q[3], q[2]);
  tagAnnoPointF left = Middle(q[0], q[3]);
  tagAnnoPointF right = Middle(q[1], q[2]);
  top.y += Away(top.y, c.y, d);
  bottom.y += Away(bottom.y, c.y, d);
  left.x += Away(left.x, c.x, d);
  right.x += Away(right.x, c.x, d);
  return {top, bottom, left, right};
}

uint32_t StrokePath(CAnnoDeviceContext& dc, const CAnnoPathGeometry& path,
                    const AnnoDCColor* colour, AnnoDCStrokeStyle* style, float width) {
  tagAnnoRectF drawn{0, 0, 0, 0};
  const uint32_t result = dc.DrawGeometry(path, colour, style, &drawn, width);
  dc.InvalidateDrawnRect(drawn, width);
  return result;
}

// An open figure of straight lines through the points.
uint32_t StrokeLines(CAnnoDeviceContext& dc, std::initializer_list<tagAnnoPointF> points,
                     const AnnoDCColor* colour, AnnoDCStrokeStyle* style, float width) {
  CAnnoPathGeometry path;
  CAnnoPathGeometrySink sink(&path);
  uint32_t result = kOk;
  bool first = true;
  for (const tagAnnoPointF& p : points) {
    result |= first ? sink.BeginFigure(p) : sink.AddLine(p);
    first = false;
  }
  return result | StrokePath(dc, path, colour, style, width);
}

// The rotate handle's quarter arc below the outline's bottom-left corner with an arrow head at
// each end, pointing the way the handle turns.
uint32_t StrokeRotateHandle(CAnnoDeviceContext& dc, const MarkFrame& frame, bool hot,
                            const AnnoDCColor* colour, AnnoDCStrokeStyle* style) {
  const float off = DpiScaleFloat(kMarkDistance);
  const float radius = DpiScaleFloat(hot ? kRotateHotArcRadius : kRotateArcRadius);
  const float head = DpiScaleFloat(hot ? kRotateHotHead : kRotateHead);
  const float width = DpiScaleFloat(kRotateLineWidth);
  const tagAnnoPointF c = CentreOf(frame.pts);
  const tagAnnoPointF p = frame.pts[3];
  const float hy = p.y + Away(p.y, c.y, off);
  const float sx = p.x < c.x ? -1.0f : 1.0f;
  const float sy = hy < c.y ? -1.0f : 1.0f;
  const tagAnnoPointF s{p.x + sx * radius, hy - sy * radius};
  const tagAnnoPointF k{s.x, hy + sy * radius};
  const tagAnnoPointF e{p.x - sx * radius, k.y};

  CAnnoPathGeometry arc;
  CAnnoPathGeometrySink sink(&arc);
  uint32_t result = sink.BeginFigure(s) | sink.AddQuadraticBezier(k, e);
  result |= StrokePath(dc, arc, colour, style, width);
  const tagAnnoPointF s_left{s.x - sx * head, s.y + sy * head};
  const tagAnnoPointF s_right{s.x + sx * head, s.y + sy * head};
  const tagAnnoPointF e_up{e.x + sx * head, e.y - sy * head};
  const tagAnnoPointF e_down{e.x + sx * head, e.y + sy * head};
  result |= StrokeLines(dc, {s, s_left, s_right, s}, colour, style, width);
  result |= StrokeLines(dc, {e, e_up, e_down, e}, colour, style, width);
  return result;
}

// ---- Hit test ----------------------------------------------------------------------------------

bool WithinSquare(tagAnnoPoint pt, const tagAnnoPointF& centre, float half) {
  return std::fabs(static_cast<float>(pt.x) - centre.x) <= half &&
         std::fabs(static_cast<float>(pt.y) - centre.y) <= half;
}

// The offsets of the zones along (dx) and across (dy) their side: a turned object's zones move
// with the turn, keeping the offset's sign.
struct SideOffsets {
  float along = 0;
  float across = 0;
};

SideOffsets TurnedOffsets(float d, bool rotated, float angle) {
  if (!rotated) return {d, 0};
  return {d * std::fabs(std::cos(angle)), d * std::fabs(std::sin(angle))};
}

uint32_t HitConnectionPoint(const std::vector<tagAnnoPointF>& q, tagAnnoPoint pt, bool outside,
                            bool rotated, float angle) {
  const float half = std::trunc(DpiScaleLineWidth(outside ? kConnectOutsideHitHalf
                                                          : kConnectHitHalf));
  const float d = std::trunc(outside ? DpiScaleLineWidth(kMarkDistance)
                                     : -DpiScaleLineWidth(kConnectInset));
  const SideOffsets o = TurnedOffsets(d, rotated, angle);
  const tagAnnoPointF c = CentreOf(q);
  // Top and bottom move by (dy, dx), left and right by (dx, dy).
  auto moved = [&](tagAnnoPointF m, float ox, float oy) {
    return tagAnnoPointF{m.x + Away(m.x, c.x, ox), m.y + Away(m.y, c.y, oy)};
  };
  const std::array<std::pair<uint32_t, tagAnnoPointF>, 4> zones{{
      {kDCHandleConnectTop, moved(Middle(q[0], q[1]), o.across, o.along)},
      {kDCHandleConnectBottom, moved(Middle(q[3], q[2]), o.across, o.along)},
      {kDCHandleConnectLeft, moved(Middle(q[0], q[3]), o.along, o.across)},
      {kDCHandleConnectRight, moved(Middle(q[1], q[2]), o.along, o.across)},
  }};
  for (const auto& [code, centre] : zones) {
    if (WithinSquare(pt, centre, half)) return code;
  }
  return kDCHandleNone;
}

// The rotate handle's centre: the outline's fourth corner moved toward the point a below that
// corner in the object's own frame.
tagAnnoPointF RotateHandleCentre(const std::vector<tagAnnoPointF>& q, const tagAnnoTransform& world,
                                 bool rotated, float angle) {
  const float a = std::trunc(DpiScaleLineWidth(kMarkDistance));
  const tagAnnoPointF q3 = q[3];
  tagAnnoPointF below{q3.x, q3.y + a};
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  if (InvertAffine(inverse, world)) {
    const tagAnnoPointF own = ApplyAffine(inverse, q3);
    below = ApplyAffine(world, {own.x, own.y + a});
  }
  const SideOffsets o = TurnedOffsets(a, rotated, angle);
  return {q3.x + (below.x < q3.x ? -o.across : o.across),
          q3.y + (below.y < q3.y ? -o.along : o.along)};
}

void WriteAnchor(tagAnnoPoint* anchor, const tagAnnoPointF& p) {
  if (anchor != nullptr) *anchor = {TruncatedInt(p.x), TruncatedInt(p.y)};
}

// Resize handles clockwise from the top-left corner, each with its fixed point on the unpadded
// corners: the opposite corner or the middle of the opposite side. The hidden-handle mask and the
// unpadded corners are asked for only once the point lies on a handle: for a collection each
// walks every member, and most pointer moves land on the body.
uint32_t HitResizeHandle(const CDCObj& obj, const std::vector<tagAnnoPointF>& q, tagAnnoPoint pt,
                         tagAnnoPoint* anchor) {
  const float half = std::trunc(DpiScaleLineWidth(kResizeHitHalf));
  // The grown box holds its left and top edges but not its right and bottom ones, like every
  // other even-odd point test of the page.
  const std::vector<tagAnnoPointF> quad(q.begin(), q.begin() + 4);
  if (!PointInQuadWithTolerance(quad, pt.x, pt.y, 2 * half)) return kDCHandleNone;
  const std::array<tagAnnoPointF, 8> handles{q[0], Middle(q[0], q[1]), q[1], Middle(q[1], q[2]),
                                             q[2], Middle(q[2], q[3]), q[3], Middle(q[3], q[0])};
  std::optional<uint32_t> hidden_mask;
  for (uint32_t k = 0; k < handles.size(); ++k) {
    if (!WithinSquare(pt, handles[k], half)) continue;
    if (!hidden_mask) hidden_mask = obj.GetHiddenHandleMask();
    if ((*hidden_mask >> k) & 1u) continue;
    const CDCObjOutline corners = obj.GetTransformedOrientedBounds();
    if (corners.points.size() < 4) return kDCHandleNone;
    const std::vector<tagAnnoPointF>& o = corners.points;
    const std::array<tagAnnoPointF, 8> anchors{o[2], Middle(o[3], o[2]), o[3], Middle(o[0], o[3]),
                                               o[0], Middle(o[0], o[1]), o[1], Middle(o[1], o[2])};
    WriteAnchor(anchor, anchors[k]);
    return kDCHandleTopLeft + k;
  }
  return kDCHandleBody;
}

}  // namespace

// ---- Drawing -----------------------------------------------------------------------------------

uint32_t CDCObj::DrawWithDecorations(CAnnoLayerDrawSession& session, bool decorations,
                                     const uint32_t* hovered_point) {
  if (!obj_) return kFailed;
  uint32_t result = IsRenderable() ? Draw(session) : DrawObjFallbackImage(*this, session);
  if (decorations) {
    const CDCObjOutline pts = GetPaddedOutline();
    result |= DrawSelectionOutline(session, pts);
    result |= DrawConnectionPoints(session, pts, true, hovered_point);
    result |= DrawRotateHandle(session, pts, false);
  }
  return result;
}

uint32_t CDCObj::DrawInteractive(CAnnoLayerDrawSession& session, bool decorations_only,
                                 const uint32_t* hovered_point, bool rotate_hot) {
  if (!obj_) return kFailed;
  uint32_t result = kOk;
  if (decorations_only) {
    const CDCObjOutline pts = GetPaddedOutline();
    result |= DrawSelectionOutline(session, pts);
    result |= DrawConnectionPoints(session, pts, true, hovered_point);
    result |= DrawRotateHandle(session, pts, rotate_hot);
  } else {
    result |= DrawWithDecorations(session, !IsTransformPending(), hovered_point);
  }
  // The moved object's frame: the picker shows where the gesture puts it.
  if (IsTransformPending()) result |= DrawObjPendingFrame(*this, session);
  return result;
}

uint32_t CDCObj::DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                      const CDCObjOutline& outline) {
  bool selected = false;
  if (!obj_ || obj_->IsSelected(selected) != 0 || !selected) return kOk;
  const std::optional<MarkFrame> frame = PrepareMarks(*this, session, outline);
  if (!frame) return kFailed;
  return AnnoDrawSelectionFrame(session, frame->centre, frame->angle, frame->pts,
                                GetHiddenHandleMask());
}

uint32_t CDCObj::DrawConnectionPoints(CAnnoLayerDrawSession& session,
                                      const CDCObjOutline& outline, bool outside,
                                      const uint32_t* hovered_point) {
  if (!HasConnectionPoints()) return kOk;
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  const std::optional<MarkFrame> frame = PrepareMarks(*this, session, outline);
  if (!frame) return kFailed;
  CAnnoScopedColor normal(*dc, kMarkRgb, kMarkAlpha);
  // The full-alpha colour only when a point is hovered: most redraws hover none.
  std::optional<CAnnoScopedColor> hovered;
  if (hovered_point != nullptr) hovered.emplace(*dc, kMarkRgb, kMarkHotAlpha);
  if (normal.Get() == nullptr || (hovered && hovered->Get() == nullptr)) return kFailed;

  const float normal_radius = DpiScaleFloat(kConnectRadius);
  const float hovered_radius = DpiScaleFloat(kConnectHoveredRadius);
  const float d =
      std::trunc(outside ? DpiScaleFloat(kMarkDistance) : -DpiScaleFloat(kConnectInset));
  CAnnoSavedTransform saved(*dc);
  if (!saved.Saved()) return kFailed;
  uint32_t result = EnterMarkTransform(*dc, *frame);
  const std::array<tagAnnoPointF, 4> centres = ConnectionPointCentres(frame->pts, d);
  for (uint32_t k = 0; k < centres.size(); ++k) {
    const bool is_hovered = hovered_point != nullptr && *hovered_point == k;
    const float r = is_hovered ? hovered_radius : normal_radius;
    const AnnoDCColor* colour = is_hovered ? hovered->Get() : normal.Get();
    const tagAnnoPointF& p = centres[k];
    result |= dc->FillEllipse({p.x, p.y, r, r}, colour);
    dc->InvalidateDrawnRect({p.x - r, p.y - r, p.x + r, p.y + r}, kConnectInvalidateWidth);
  }
  return result | saved.Restore();
}

uint32_t CDCObj::DrawRotateHandle(CAnnoLayerDrawSession& session, const CDCObjOutline& outline,
                                  bool hot) {
  if (!HasRotateHandle()) return kOk;
  CAnnoDeviceContext* dc = session.DeviceContext();
  if (dc == nullptr) return kFailed;
  const std::optional<MarkFrame> frame = PrepareMarks(*this, session, outline);
  if (!frame) return kFailed;
  CAnnoScopedColor colour(*dc, kMarkRgb, hot ? kMarkHotAlpha : kMarkAlpha);
  if (colour.Get() == nullptr) return kFailed;
  CAnnoSavedTransform saved(*dc);
  if (!saved.Saved()) return kFailed;
  uint32_t result = EnterMarkTransform(*dc, *frame);
  const tagAnnoDashDesc solid{kAnnoDashSolid, nullptr, 0};
  CAnnoScopedStrokeStyle style(*dc, kAnnoCapButt, kAnnoJoinMiter, solid);
  if (style.Get() == nullptr) return kFailed;
  result |= StrokeRotateHandle(*dc, *frame, hot, colour.Get(), style.Get());
  return result | saved.Restore();
}

// ---- Hit test ----------------------------------------------------------------------------------

uint32_t CDCObj::HitTestHandle(tagAnnoPoint pt, tagAnnoPoint* anchor, bool outside) const {
  if (!HasData()) return kDCHandleNone;
  const CDCObjOutline selection = GetSelectionOutline();
  if (selection.points.size() < 4 || !AllCornersFinite(selection)) return kDCHandleNone;
  const std::vector<tagAnnoPointF>& q = selection.points;
  const bool rotated = IsRotated();
  const float angle = GetRotationAngle();
  if (HasConnectionPoints()) {
    const uint32_t code = HitConnectionPoint(q, pt, outside, rotated, angle);
    if (code != kDCHandleNone) return code;
  }
  // Whether the object has a rotate handle is asked only when the point is on its place: for a
  // collection the answer walks every member.
  const tagAnnoPointF rotate_centre = RotateHandleCentre(q, GetWorldTransform(), rotated, angle);
  if (WithinSquare(pt, rotate_centre, std::trunc(DpiScaleLineWidth(kRotateHitHalf))) &&
      HasRotateHandle()) {
    WriteAnchor(anchor, CentreOf(q));
    return kDCHandleRotate;
  }
  return HitResizeHandle(*this, q, pt, anchor);
}
