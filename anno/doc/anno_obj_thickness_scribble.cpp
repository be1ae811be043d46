// The thickness scribble: its section, rebuild, rectangles, hit tests and the filled outline built
// around the centre line from the per-point half widths.
#include "anno/doc/anno_obj_thickness_scribble.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"
#include "render/anno_draw_routines.h"
#include "render/anno_path_sink.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint64_t kPointSize = 2 * sizeof(int32_t);
constexpr uint64_t kWidthSize = sizeof(float);
constexpr uint64_t kCountSize = sizeof(uint32_t);

constexpr int64_t kLineTolerance = 3;
constexpr int64_t kBareTolerance = 1;

// The fill record of the outline: header length 28, total length 0, colour fill.
constexpr uint16_t kFillHeaderLength = 28;
constexpr float kAlphaScale = 255.0f;

// How far the last point's control point reaches beyond the end of the stroke.
constexpr float kEndCapReach = 1.5f;

constexpr uint8_t kSmallArc = 0;
constexpr uint8_t kSweep = 1;

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

tagAnnoPointF Add(tagAnnoPointF a, tagAnnoPointF b) { return {a.x + b.x, a.y + b.y}; }
tagAnnoPointF Sub(tagAnnoPointF a, tagAnnoPointF b) { return {a.x - b.x, a.y - b.y}; }
tagAnnoPointF Scale(tagAnnoPointF a, float s) { return {a.x * s, a.y * s}; }
tagAnnoPointF Mid(tagAnnoPointF a, tagAnnoPointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
// The left-hand normal of direction d, scaled to length w when d is a unit vector.
tagAnnoPointF Normal(tagAnnoPointF d, float w) { return {-d.y * w, d.x * w}; }

float Length(tagAnnoPointF v) {
  return static_cast<float>(std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)));
}

// The unit vector along v; (0, 0) for a vector that counts as zero.
tagAnnoPointF Normalise(tagAnnoPointF v) {
  const float length = Length(v);
  if (CountsAsZero(length)) return {0, 0};
  return {v.x / length, v.y / length};
}

bool SamePoint(const tagAnnoPoint& a, const tagAnnoPoint& b) { return a.x == b.x && a.y == b.y; }

// A circle of radius w around centre, as two half-turn arcs.
uint32_t AddCircle(CAnnoPathGeometrySink& sink, tagAnnoPointF centre, float w) {
  const tagAnnoPointF left{centre.x - w, centre.y};
  const tagAnnoPointF right{centre.x + w, centre.y};
  uint32_t result = sink.BeginFigure(left);
  result |= sink.AddArc(right, kSmallArc, kSweep, w, w, 0);
  result |= sink.AddArc(left, kSmallArc, kSweep, w, w, 0);
  return result;
}

// Two points: a capsule of half width w1 with round ends.
uint32_t AddCapsule(CAnnoPathGeometrySink& sink, tagAnnoPointF p0, tagAnnoPointF p1, float w1) {
  const tagAnnoPointF o = Normal(Normalise(Sub(p0, p1)), w1);
  const tagAnnoPointF a = Add(p0, o);
  const tagAnnoPointF b = Sub(p0, o);
  const tagAnnoPointF c = Add(p1, o);
  const tagAnnoPointF d = Sub(p1, o);
  uint32_t result = sink.BeginFigure(a);
  result |= sink.AddLine(c);
  result |= sink.AddArc(d, kSmallArc, kSweep, w1, w1, 0);
  result |= sink.AddLine(b);
  result |= sink.AddArc(a, kSmallArc, kSweep, w1, w1, 0);
  return result;
}

// The two sides of the stroke (left, right), the midpoints between consecutive side points, and
// the radius of the joint at each.
struct Sides {
  std::vector<tagAnnoPointF> left;
  std::vector<tagAnnoPointF> right;
  std::vector<tagAnnoPointF> mid_left;
  std::vector<tagAnnoPointF> mid_right;
  std::vector<float> radius;

  explicit Sides(tagAnnoPointF start)
      : left{start}, right{start}, mid_left{start}, mid_right{start}, radius{0} {}

  void Append(tagAnnoPointF point, tagAnnoPointF offset, float joint_radius) {
    const tagAnnoPointF l = Add(point, offset);
    const tagAnnoPointF r = Sub(point, offset);
    mid_left.push_back(Mid(left.back(), l));
    mid_right.push_back(Mid(right.back(), r));
    left.push_back(l);
    right.push_back(r);
    radius.push_back(joint_radius);
  }
};

// Three or more points: the outline along the left side, round joints across, back along the
// right side. Runs of equal consecutive points count once (the last of a run is kept).
uint32_t AddStrokeOutline(CAnnoPathGeometrySink& sink, const std::vector<tagAnnoPoint>& points,
                          const std::vector<float>& widths) {
  std::vector<size_t> kept;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i + 1 < points.size() && SamePoint(points[i], points[i + 1])) continue;
    kept.push_back(i);
  }
  const tagAnnoPointF first = ToFloat(points.front());
  if (kept.size() < 2) return AddCircle(sink, first, widths.front());

  Sides sides(first);
  for (size_t k = 1; k + 1 < kept.size(); ++k) {
    const tagAnnoPointF previous = ToFloat(points[kept[k - 1]]);
    const tagAnnoPointF point = ToFloat(points[kept[k]]);
    const tagAnnoPointF next = ToFloat(points[kept[k + 1]]);
    const float w = widths[kept[k]];
    const tagAnnoPointF u = Normalise(Sub(previous, point));
    const tagAnnoPointF v = Normalise(Sub(point, next));
    const tagAnnoPointF b = Add(u, v);
    // A stroke that turns straight back has no bisector: offset along the way back instead.
    const tagAnnoPointF offset = CountsAsZero(Length(b)) ? Scale(v, w) : Normal(Normalise(b), w);
    sides.Append(point, offset, w);
  }
  const tagAnnoPointF last = ToFloat(points[kept.back()]);
  const tagAnnoPointF before_last = ToFloat(points[kept[kept.size() - 2]]);
  sides.Append(last, Normal(Normalise(Sub(before_last, last)), widths[kept.back()]), 0);

  const size_t m = sides.left.size();
  uint32_t result = sink.BeginFigure(sides.mid_left[0]);
  for (size_t i = 1; i < m; ++i) {
    result |= sink.AddQuadraticBezier(sides.left[i - 1], sides.mid_left[i]);
    result |=
        sink.AddArc(sides.mid_right[i], kSmallArc, kSweep, sides.radius[i], sides.radius[i], 0);
    result |= sink.AddLine(sides.mid_left[i]);
  }
  const tagAnnoPointF end_control =
      Add(sides.right[m - 1], Scale(Sub(last, before_last), kEndCapReach));
  result |= sink.AddQuadraticBezier(end_control, sides.mid_right[m - 1]);
  for (size_t j = m - 1; j-- > 0;) {
    result |= sink.AddQuadraticBezier(sides.right[j], sides.mid_right[j]);
  }
  result |= sink.Close();
  return result;
}

}  // namespace

// ---- Serialisation ----------------------------------------------------------------------------

struct CAnnoObjThicknessScribble::Staged {
  uint16_t header_length = 0;
  uint32_t section_length = 0;
  uint32_t color = 0;
  uint16_t alpha = 0;
  uint8_t flags = 0;
  std::vector<tagAnnoPoint> points;
  std::vector<float> widths;
  float constant_half_width = 0;
};

uint32_t CAnnoObjThicknessScribble::Serialize(CAnnoBuf& stream) const {
  if (WriteObjSection(stream) != kOk) return kFailed;
  constexpr size_t kMaxCount = std::numeric_limits<uint32_t>::max();
  if (points_.size() > kMaxCount || widths_.size() > kMaxCount) {
    ANNO_LOG_ERROR("[CAnnoObjThicknessScribble::Serialize] more points than a count can say");
    return kFailed;
  }
  CAnnoSectionWriter writer(stream, "CAnnoObjThicknessScribble");
  writer.Put(color_).Put(alpha_).Put(flags_);
  writer.EndHeader();
  writer.Put(static_cast<uint32_t>(points_.size()));
  for (const tagAnnoPoint& point : points_) writer.Put(point.x).Put(point.y);
  if (PerPointWidths()) {
    writer.Put(static_cast<uint32_t>(widths_.size()));
    for (float width : widths_) writer.Put(width);
  } else {
    writer.Put(constant_half_width_);
  }
  return writer.Finish();
}

bool CAnnoObjThicknessScribble::ParseSection(CAnnoBuf& stream, Staged& staged) {
  CAnnoSectionReader reader(stream, "CAnnoObjThicknessScribble");
  reader.Get(staged.color).Get(staged.alpha).Get(staged.flags);
  reader.EndHeader();
  uint32_t count = 0;
  if (!reader.CheckCount(1, kCountSize, "point-count field") || !stream.ReadValue(count) ||
      !reader.CheckCount(count, kPointSize, "point")) {
    return false;
  }
  staged.points.resize(count);
  for (tagAnnoPoint& point : staged.points) stream.ReadPoint(point);
  if ((staged.flags & kFlagWidthList) != 0) {
    uint32_t width_count = 0;
    if (!reader.CheckCount(1, kCountSize, "width-count field") || !stream.ReadValue(width_count) ||
        !reader.CheckCount(width_count, kWidthSize, "half width")) {
      return false;
    }
    staged.widths.resize(width_count);
    for (float& width : staged.widths) stream.ReadValue(width);
  } else if (!reader.CheckCount(1, kWidthSize, "half-width field") ||
             !stream.ReadValue(staged.constant_half_width)) {
    return false;
  }
  const bool finite = std::isfinite(staged.constant_half_width) &&
                      std::all_of(staged.widths.begin(), staged.widths.end(),
                                  [](float width) { return std::isfinite(width); });
  if (!finite) {
    ANNO_LOG_WARNING("[CAnnoObjThicknessScribble::Deserialize] a half width is not finite");
    return false;
  }
  if (reader.Finish() != kSectionOk) return false;
  staged.header_length = reader.HeaderLength();
  staged.section_length = reader.SectionLength();
  return true;
}

uint32_t CAnnoObjThicknessScribble::Deserialize(CAnnoBuf& stream) {
  // The thickness section is checked first, so that a broken one leaves the object as it was.
  const uint64_t start = stream.Position();
  Staged staged;
  if (!AnnoSkipSection(stream, "CAnnoObjThicknessScribble") || !ParseSection(stream, staged)) {
    return kFailed;
  }
  const uint64_t end = stream.Position();
  stream.SetPosition(start);
  if (ReadObjSection(stream) != kOk) return kFailed;
  stream.SetPosition(end);
  header_length_ = staged.header_length;
  section_length_ = staged.section_length;
  color_ = staged.color;
  alpha_ = staged.alpha;
  flags_ = staged.flags;
  points_ = std::move(staged.points);
  widths_ = std::move(staged.widths);
  constant_half_width_ = staged.constant_half_width;
  Rebuild();
  return kOk;
}

// ---- Rebuild and geometry ---------------------------------------------------------------------

void CAnnoObjThicknessScribble::Rebuild() {
  if (!PerPointWidths()) {
    largest_half_width_ = constant_half_width_;
  } else {
    for (float width : widths_) largest_half_width_ = std::max(largest_half_width_, width);
  }
  tagAnnoRect bounds = kAnnoEmptyRect;
  AnnoThinStrokePoints(points_, thinned_points_, bounds);
  SetLocalBounds(bounds);
  if (points_.empty()) {
    display_points_.clear();
    display_thinned_.clear();
    outline_.reset();
    SetSelectionRect(kAnnoEmptyRect);
    SetHitRect(kAnnoEmptyRect);
    return;
  }
  display_thinned_ = thinned_points_;
  UpdateGeometry();
}

bool CAnnoObjThicknessScribble::HasDrawnLine() const {
  return LineFormat() != nullptr && LineFormat()->Record().kind != kAnnoLineKindNone;
}

int64_t CAnnoObjThicknessScribble::LineWidth() const {
  return HasDrawnLine() ? int64_t{LineFormat()->Record().color_line.width} : 0;
}

uint32_t CAnnoObjThicknessScribble::UpdateRects(bool with_thinned) {
  const CAnnoTransform* transform = Transform();
  if (transform == nullptr) return kFailed;
  uint32_t result = kOk;
  display_points_ = points_;
  result |= transform->MapPoints(display_points_);
  if (with_thinned) {
    display_thinned_ = thinned_points_;
    result |= transform->MapPoints(display_thinned_);
  }
  tagAnnoRect selection = LocalBounds();
  const bool empty = selection.right < selection.left || selection.bottom < selection.top;
  if (!empty) result |= TransformRectBounds(selection, *transform);
  SetSelectionRect(selection);
  // Twice the half width, rounded; a width that is no number (set by a caller, never read from
  // the wire) widens nothing rather than becoming an arbitrary integer.
  const std::optional<int32_t> widening = FloatToInt32(2.0 * constant_half_width_);
  if (!widening) {
    ANNO_LOG_WARNING("[CAnnoObjThicknessScribble::UpdateBounds] half width %f is no size",
                     static_cast<double>(constant_half_width_));
    result = kFailed;
  }
  SetHitRect(AnnoStrokeHitRect(selection, widening.value_or(0)));
  return result | BuildOutline();
}

uint32_t CAnnoObjThicknessScribble::UpdateBounds() { return UpdateRects(false); }

uint32_t CAnnoObjThicknessScribble::UpdateGeometry() { return UpdateRects(true); }

uint32_t CAnnoObjThicknessScribble::BuildOutline() {
  outline_.reset();
  const size_t n = display_points_.size();
  if (n == 0) return kFailed;
  if (!PerPointWidths() && widths_.size() != n) widths_.assign(n, constant_half_width_);
  if (widths_.size() != n) {
    ANNO_LOG_WARNING("[CAnnoObjThicknessScribble] %zu half widths for %zu points", widths_.size(),
                     n);
    return kFailed;
  }
  auto outline = std::make_unique<CAnnoPathGeometry>();
  CAnnoPathGeometrySink sink(outline.get());
  const tagAnnoPointF p0 = ToFloat(display_points_[0]);
  uint32_t result = kOk;
  if (n == 1 || (n == 2 && SamePoint(display_points_[0], display_points_[1]))) {
    result = AddCircle(sink, p0, widths_[0]);
  } else if (n == 2) {
    result = AddCapsule(sink, p0, ToFloat(display_points_[1]), widths_[1]);
  } else {
    result = AddStrokeOutline(sink, display_points_, widths_);
  }
  if (result != kOk) {
    // Part of an outline would fill something else than the stroke.
    ANNO_LOG_WARNING("[CAnnoObjThicknessScribble] the outline of %zu points could not be recorded",
                     n);
    return kFailed;
  }
  outline_ = std::move(outline);
  return kOk;
}

// ---- Tests and queries ------------------------------------------------------------------------

bool CAnnoObjThicknessScribble::HitTestPoint(const tagAnnoPoint& point) const {
  const int64_t tolerance = HasDrawnLine() ? LineWidth() + kLineTolerance : kBareTolerance;
  return AnnoStrokeHitTestPoint(HitRect(), display_thinned_, point, tolerance);
}

bool CAnnoObjThicknessScribble::HitTestRect(const tagAnnoRect& rect) const {
  if (!CAnnoObj::HitTestRect(rect)) return false;
  const int64_t tolerance = HasDrawnLine() ? (LineWidth() >> 1) + kLineTolerance : kBareTolerance;
  return AnnoStrokeHitTestSweep(display_thinned_, rect, tolerance);
}

uint32_t CAnnoObjThicknessScribble::ReplaceColor(uint32_t old_color, uint32_t new_color,
                                                 uint32_t /*page_color*/, float /*value*/) {
  if (color_ == old_color) color_ = new_color;
  return kOk;
}

tagAnnoPointF CAnnoObjThicknessScribble::GetLabelPoint() const {
  return AnnoStrokeLabelPoint(display_points_, SelectionRect());
}

void CAnnoObjThicknessScribble::GetDisplayPoints(std::vector<tagAnnoPoint>& points,
                                                 std::vector<float>& widths, float& width) const {
  points = display_points_;
  widths = widths_;
  width = constant_half_width_;
}

// ---- Drawing ----------------------------------------------------------------------------------

uint32_t CAnnoObjThicknessScribble::Draw(CAnnoDeviceContext* dc) {
  if (BuildOutline() != kOk) return kFailed;
  tagAnnoFillFormat fill{};
  fill.header_length = kFillHeaderLength;
  fill.total_length = 0;
  fill.kind = kAnnoFillKindColor;
  fill.color_fill.color = color_;
  fill.color_fill.alpha = static_cast<float>(alpha_) / kAlphaScale;
  uint32_t result = AnnoDrawFillGeometry(dc, *outline_, fill);
  result |= AnnoDrawStrokeEditFrame(dc, *this);
  return result;
}
