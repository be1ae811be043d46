// Freehand strokes: the stroke section, thinning, rectangles, hit tests, label point, polyline and
// smooth drawing, and the helpers the thickness scribble shares with them.
#include "anno/doc/anno_obj_scribble.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "anno/doc/anno_float_convert.h"
#include "anno/doc/anno_geometry.h"
#include "anno/doc/anno_hit_test.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"
#include "render/anno_draw_routines.h"
#include "render/anno_edit_handles.h"
#include "render/anno_path_sink.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

constexpr uint64_t kPointSize = 2 * sizeof(int32_t);
constexpr uint64_t kCountSize = sizeof(uint32_t);

// Point-test tolerances: a drawn line adds its width (point test) or half of it (sweep test) to
// this; a stroke without a drawn line is hit within kBareTolerance.
constexpr int64_t kLineTolerance = 3;
constexpr int64_t kBareTolerance = 1;

// The edit frame: line kind 1, dash style 1, width 1, alpha 1; green for frame style 3.
constexpr uint16_t kFrameFormatHeaderLength = 44;
constexpr uint32_t kFrameStyleGreen = 3;
constexpr uint32_t kFrameRgbGreen = 0x00FF00;
constexpr uint32_t kFrameRgbGrey = 0x7F7F7F;

// Brings 64-bit results back to a coordinate by clamping instead of wrapping: 2147483650 becomes
// 2147483647, so a rectangle grown at the edge of the range does not flip over.
int32_t Saturate(int64_t value) {
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kLowest ? kLowest : (value > kHighest ? kHighest : value));
}

// Sides are inclusive here: a rectangle with left == right still holds one column of points. Thus
// the bounds of a single point or a straight vertical line are not empty.
bool IsEmpty(const tagAnnoRect& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// Four independent tests, not else-branches: the first point put into an inverted rectangle has to
// set both opposite sides.
void Widen(tagAnnoRect& rect, const tagAnnoPoint& point) {
  if (point.x < rect.left) rect.left = point.x;
  if (point.x > rect.right) rect.right = point.x;
  if (point.y < rect.top) rect.top = point.y;
  if (point.y > rect.bottom) rect.bottom = point.y;
}

// Both axes must be strictly below the reach, so this is a square neighbourhood and not a circle.
// The difference is taken in 64 bits because two int32 coordinates can lie further apart than an
// int32 holds.
bool CloseTo(const tagAnnoPoint& a, const tagAnnoPoint& b, int64_t reach_below) {
  return std::llabs(int64_t{a.x} - b.x) < reach_below &&
         std::llabs(int64_t{a.y} - b.y) < reach_below;
}

// The square that stands for two kept points close together: around their middle (truncating).
void ReplaceByDotSquare(std::vector<tagAnnoPoint>& thinned) {
  // The sum needs 64 bits. Division truncates towards zero, so -3 and 0 give -1 and not -2.
  const int64_t cx = (int64_t{thinned[0].x} + thinned[1].x) / 2;
  const int64_t cy = (int64_t{thinned[0].y} + thinned[1].y) / 2;
  const int64_t h = kAnnoStrokeDotHalfSide;
  // The corners go round the square in order, so consecutive points form its sides and the segment
  // tests have something with an extent to work on. The middle was computed before, as this
  // assignment overwrites the two points it came from.
  thinned = {{Saturate(cx - h), Saturate(cy - h)},
             {Saturate(cx - h), Saturate(cy + h)},
             {Saturate(cx + h), Saturate(cy + h)},
             {Saturate(cx + h), Saturate(cy - h)}};
}

// A colour value from a float, truncated; nothing for NaN, infinities and values no u32 holds.
std::optional<uint32_t> ColorFromFloat(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Truncation comes before the range check, so -0.5 counts as 0 and is accepted, while -1 is
  // refused. The comparison is made in double, which holds every u32 exactly; 4294967296 is
  // refused, as the cast below would be undefined for it.
  const double whole = std::trunc(static_cast<double>(value));
  if (whole < 0 || whole > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(whole);
}

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Reads the stroke section at the stream's position into record; false on a parse error (logged).
bool ParseStrokeSection(CAnnoBuf& stream, tagAnnoPointRecord& record) {
  CAnnoSectionReader reader(stream, "CAnnoObjScribble");
  reader.EndHeader();
  if (!reader.Ok()) return false;
  uint32_t count = 0;
  if (!reader.CheckCount(1, kCountSize, "point-count field") || !stream.ReadValue(count)) {
    return false;
  }
  // The count comes from the stream, so it is checked against the section before resize allocates
  // memory for it.
  if (!reader.CheckCount(count, kPointSize, "point")) return false;
  record.points.resize(count);
  for (tagAnnoPoint& point : record.points) stream.ReadPoint(point);
  // Success is reported once the reader has closed the section. The caller passes a staging
  // record, as the points are already filled in when this fails.
  if (reader.Finish() != kSectionOk) return false;
  record.header_length = reader.HeaderLength();
  record.section_length = reader.SectionLength();
  return true;
}

}  // namespace

// ---- Stroke helpers ---------------------------------------------------------------------------

void AnnoThinStrokePoints(std::span<const tagAnnoPoint> points, std::vector<tagAnnoPoint>& thinned,
                          tagAnnoRect& bounds) {
  // Both outputs are reset first, so an empty stroke gives no points and the empty rectangle
  // whatever the caller passed in.
  bounds = kAnnoEmptyRect;
  thinned.clear();
  if (points.empty()) return;
  thinned.push_back(points.front());
  tagAnnoPoint last = points.front();
  // The loop starts at 0 although the first point is already kept: this way it enters the bounds
  // too. A stroke of one point meets itself as the final point, is kept twice and so reaches the
  // dot square below: (10,10) becomes (10,10), (10,10) and then a square around (10,10).
  for (size_t i = 0; i < points.size(); ++i) {
    const tagAnnoPoint& point = points[i];
    // Every point widens the bounds, also those dropped below, so the rectangle covers the full
    // stroke and not just its thinned form.
    Widen(bounds, point);
    const bool is_final = i + 1 == points.size();
    // The distance is measured from the last kept point, not from the previous one; otherwise a
    // slow stroke of tiny steps would lose all its middle points. The final point is exempt so
    // that the stroke keeps its true end.
    if (!is_final && CloseTo(point, last, kAnnoStrokeThinningStep)) continue;
    thinned.push_back(point);
    last = point;
  }
  // Two kept points mean a stroke that hardly moved. The bounds stay those of the real points; the
  // square goes into the thinned list alone.
  if (thinned.size() == 2 && CloseTo(thinned[0], thinned[1], kAnnoStrokeThinningStep)) {
    ReplaceByDotSquare(thinned);
  }
}

tagAnnoRect AnnoStrokeHitRect(const tagAnnoRect& selection, int64_t extra) {
  if (IsEmpty(selection)) return kAnnoEmptyRect;
  // All the growing is done in 64 bits and clamped at the return, so selections near the int32
  // limits do not overflow.
  const int64_t grow = kAnnoStrokeHitMargin + extra;
  int64_t left = int64_t{selection.left} - grow;
  int64_t top = int64_t{selection.top} - grow;
  int64_t right = int64_t{selection.right} + grow;
  int64_t bottom = int64_t{selection.bottom} + grow;
  // Both sides must be small before the rectangle is replaced by a square of the minimum side
  // around the same centre. A long flat stroke has one large side and keeps its grown rectangle,
  // as the square would cut off its ends.
  if (right - left <= kAnnoStrokeMaxSmallSide && bottom - top <= kAnnoStrokeMaxSmallSide) {
    const int64_t cx = (left + right) / 2;
    const int64_t cy = (top + bottom) / 2;
    const int64_t half = kAnnoStrokeMinHitSide / 2;
    left = cx - half;
    right = cx + half;
    top = cy - half;
    bottom = cy + half;
  }
  return {Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

// The rectangle test is a cheap rejection before the walk over the segments. The rectangle and the
// points must be in the same coordinates, and a point outside the rectangle is no hit however
// large the tolerance.
bool AnnoStrokeHitTestPoint(const tagAnnoRect& hit_rect, std::span<const tagAnnoPoint> points,
                            const tagAnnoPoint& point, int64_t tolerance) {
  if (!RectContainsPoint(hit_rect, point) || points.empty()) return false;
  return HitTestPolyline(points, point, tolerance) == kHitOnOutline;
}

bool AnnoStrokeHitTestSweep(std::span<const tagAnnoPoint> points, const tagAnnoRect& rect,
                            int64_t tolerance) {
  if (points.size() < 2) return false;
  // The rectangle stands for a movement from (left, top) to (right, bottom), not for an area: its
  // corners are used as they are and are not put in order.
  const tagAnnoPoint p{rect.left, rect.top};
  const tagAnnoPoint q{rect.right, rect.bottom};
  for (size_t i = 1; i < points.size(); ++i) {
    if (HitTestSegment(points[i - 1], points[i], p, tolerance) == kHitOnOutline ||
        HitTestSegment(points[i - 1], points[i], q, tolerance) == kHitOnOutline) {
      return true;
    }
  }
  // The ends may both be far from a stroke that the movement crosses. Sweeping (0,0) to (100,100)
  // over a stroke from (50,0) to (50,100) with tolerance 3 leaves both ends 50 away, and the
  // crossing test finds it. No tolerance applies here.
  for (size_t i = 1; i < points.size(); ++i) {
    const tagAnnoPoint& a = points[i - 1];
    const tagAnnoPoint& b = points[i];
    if (SegmentsIntersect(p.x, p.y, q.x, q.y, a.x, a.y, b.x, b.y)) return true;
  }
  return false;
}

tagAnnoPointF AnnoStrokeLabelPoint(std::span<const tagAnnoPoint> display_points,
                                   const tagAnnoRect& selection) {
  int64_t px = 0;
  if (display_points.size() >= 2) {
    // The search begins at the second point, and the strict comparison keeps the earliest of
    // several equally low points. Greater y is lower. With fewer than two points px stays 0.
    const tagAnnoPoint* lowest = &display_points[1];
    for (const tagAnnoPoint& point : display_points.subspan(1)) {
      if (point.y > lowest->y) lowest = &point;
    }
    px = lowest->x;
  }
  const auto to_right = static_cast<float>(int64_t{selection.right} - px);
  const auto to_left = static_cast<float>(px - int64_t{selection.left});
  // The label goes to the bottom corner nearer to the lowest point. With left 0, right 100 and px
  // 30, to_right is 70 and to_left 30, so x becomes 0; at px 50 the two are equal and the right
  // corner is taken.
  const int32_t x = to_right > to_left ? selection.left : selection.right;
  return {static_cast<float>(x), static_cast<float>(selection.bottom)};
}

// Reads the head for its length alone and moves the stream to the section's end; the contents are
// left for ReadObjSection to judge. The record name serves the log line.
bool AnnoSkipSection(CAnnoBuf& stream, const char* record) {
  uint16_t header_length = 0;
  uint32_t section_length = 0;
  size_t start = 0;
  if (stream.ReadSectionHead(header_length, section_length, start) &&
      stream.SkipToSectionEnd(start, section_length)) {
    return true;
  }
  ANNO_LOG_WARNING("[%s::Deserialize] object section missing or past the data", record);
  return false;
}

uint32_t AnnoDrawStrokeEditFrame(CAnnoDeviceContext* dc, const CAnnoObj& object) {
  // Not being edited counts as success, so callers can add this result to that of their own
  // drawing without a test.
  if (!object.IsEditing()) return kOk;
  tagAnnoLineFormat frame{};
  frame.header_length = kFrameFormatHeaderLength;
  frame.total_length = 0;
  frame.kind = kAnnoLineKindColor;
  frame.color_line.dash_style = 1;
  frame.color_line.width = 1;
  frame.color_line.alpha = 1.0f;
  frame.color_line.color = object.FrameStyle() == kFrameStyleGreen ? kFrameRgbGreen : kFrameRgbGrey;
  // The handles are left out while kStateTransformChanged is set; the frame itself is still
  // requested.
  const bool show_handles = (object.StateFlags() & CAnnoObj::kStateTransformChanged) == 0;
  return AnnoDrawEditHandles(dc, object.GetSelectionRect(), show_handles, object.HandleMask(),
                             frame);
}

// ---- Serialisation ----------------------------------------------------------------------------

uint32_t CAnnoObjScribble::Serialize(CAnnoBuf& stream) const {
  if (WriteObjSection(stream) != kOk) return kFailed;
  // The wire holds the count as a u32, so a larger vector size would be cut by the cast below and
  // no longer match the points written.
  if (record_.points.size() > std::numeric_limits<uint32_t>::max()) {
    ANNO_LOG_ERROR("[CAnnoObjScribble::Serialize] more points than a count can say");
    return kFailed;
  }
  CAnnoSectionWriter writer(stream, "CAnnoObjScribble");
  writer.EndHeader();
  writer.Put(static_cast<uint32_t>(record_.points.size()));
  for (const tagAnnoPoint& point : record_.points) writer.Put(point.x).Put(point.y);
  return writer.Finish();
}

uint32_t CAnnoObjScribble::Deserialize(CAnnoBuf& stream) {
  // The stroke section is checked first, so that a broken one leaves the object as it was.
  const uint64_t start = stream.Position();
  tagAnnoPointRecord staged;
  // First pass: the object section is skipped unread and the stroke goes into staged, so a failure
  // up to here has changed nothing but the stream's position.
  if (!AnnoSkipSection(stream, "CAnnoObjScribble") || !ParseStrokeSection(stream, staged)) {
    return kFailed;
  }
  const uint64_t end = stream.Position();
  // Second pass: back to the object section, which is now taken into the object. The stream then
  // has to be put after the stroke section again, where the first pass ended, so that the caller
  // can read on.
  stream.SetPosition(start);
  if (ReadObjSection(stream) != kOk) return kFailed;
  stream.SetPosition(end);
  record_ = std::move(staged);
  // Rebuild must follow both sections, since it maps the new points through the object's current
  // transform.
  Rebuild();
  return kOk;
}

// ---- Points and geometry ----------------------------------------------------------------------

void CAnnoObjScribble::SetPoints(const tagAnnoPointRecord& record) {
  record_ = record;
  Rebuild();
}

// Brings everything derived from record_ up to date: thinned points, local bounds, display points
// and rectangles. Whatever replaces record_ has to call it, or drawing and hit tests go on with
// the earlier stroke.
void CAnnoObjScribble::Rebuild() {
  tagAnnoRect bounds = kAnnoEmptyRect;
  AnnoThinStrokePoints(record_.points, thinned_points_, bounds);
  SetLocalBounds(bounds);
  if (record_.points.empty()) {
    // Nothing left to show or hit: no stale display geometry from an earlier stroke.
    MapDisplayPoints(nullptr);
    display_thinned_.clear();
    SetSelectionRect(kAnnoEmptyRect);
    SetHitRect(kAnnoEmptyRect);
    return;
  }
  // UpdateRects returns early when there is no transform. This copy makes sure that the hit tests
  // then hold the new points, unmapped, and not those of the earlier stroke.
  display_thinned_ = thinned_points_;
  UpdateGeometry();
}

bool CAnnoObjScribble::HasDrawnLine() const {
  return LineFormat() != nullptr && LineFormat()->Record().kind != kAnnoLineKindNone;
}

// Without a drawn line the width counts as 0, so a width left in the format does not enlarge the
// hit rectangle.
int64_t CAnnoObjScribble::LineWidth() const {
  return HasDrawnLine() ? int64_t{LineFormat()->Record().color_line.width} : 0;
}

// Shared by UpdateBounds and UpdateGeometry. Results are collected with |= so that a failed
// mapping does not stop the later steps: the rectangles are set in any case and the caller learns
// of the failure at the end.
uint32_t CAnnoObjScribble::UpdateRects(bool with_thinned) {
  const CAnnoTransform* transform = Transform();
  if (transform == nullptr) return kFailed;
  uint32_t result = MapDisplayPoints(transform);
  if (with_thinned) {
    display_thinned_ = thinned_points_;
    result |= transform->MapPoints(display_thinned_);
  }
  tagAnnoRect selection = LocalBounds();
  // Empty bounds are passed on unmapped, so that they are still recognised as empty by
  // AnnoStrokeHitRect.
  if (!IsEmpty(selection)) result |= TransformRectBounds(selection, *transform);
  SetSelectionRect(selection);
  // Twice the line width is added to the margin on each side: a width of 5 grows the rectangle by
  // 10 more. HitTestPoint rejects everything outside it, so it must stay wider than the tolerance
  // used there.
  SetHitRect(AnnoStrokeHitRect(selection, 2 * LineWidth()));
  if (result != kOk) {
    ANNO_LOG_WARNING("[CAnnoObjScribble::UpdateBounds] points do not fit integers once mapped");
  }
  return result;
}

uint32_t CAnnoObjScribble::MapDisplayPoints(const CAnnoTransform* transform) {
  // Mapping starts from the recorded points each time, not from the last display points; otherwise
  // transforms and rounding would pile up with every update.
  display_points_ = record_.points;
  const uint32_t result = transform != nullptr ? transform->MapPoints(display_points_) : kOk;
  // The notice comes after the new points are in place, and also when mapping failed, as the
  // points were replaced either way.
  DisplayPointsChanged();
  return result;
}

// Leaves display_thinned_ alone, which spares mapping it. Both hit tests read that list, so they
// follow a new transform once UpdateGeometry has run.
uint32_t CAnnoObjScribble::UpdateBounds() { return UpdateRects(false); }

uint32_t CAnnoObjScribble::UpdateGeometry() { return UpdateRects(true); }

// ---- Tests and queries ------------------------------------------------------------------------

bool CAnnoObjScribble::HitTestPoint(const tagAnnoPoint& point) const {
  // A line of width 4 is hit within 7, a stroke without drawn line within 1.
  const int64_t tolerance = HasDrawnLine() ? LineWidth() + kLineTolerance : kBareTolerance;
  return AnnoStrokeHitTestPoint(HitRect(), display_thinned_, point, tolerance);
}

bool CAnnoObjScribble::HitTestRect(const tagAnnoRect& rect) const {
  if (!CAnnoObj::HitTestRect(rect)) return false;
  // Half the width, rounded down, is used here: width 5 gives 2 + 3 = 5, where the point test
  // would allow 8.
  const int64_t tolerance = HasDrawnLine() ? (LineWidth() >> 1) + kLineTolerance : kBareTolerance;
  return AnnoStrokeHitTestSweep(display_thinned_, rect, tolerance);
}

uint32_t CAnnoObjScribble::ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t page_color,
                                        float value) {
  CAnnoLineFormat* line = LineFormat();
  if (line == nullptr) return kOk;
  // A reference into the format's record, so the assignments below change the object's line
  // directly.
  uint32_t& color = line->MutableRecord().color_line.color;
  // The page colour is tested first: when old_color equals page_color, the colour comes from value
  // and new_color is not used. A value of 255.7 gives 255.
  if (color == page_color) {
    const std::optional<uint32_t> replacement = ColorFromFloat(value);
    if (!replacement) {
      ANNO_LOG_WARNING("[CAnnoObjScribble::ReplaceColor] %f is no colour value; colour kept",
                       static_cast<double>(value));
      return kFailed;
    }
    color = *replacement;
  } else if (color == old_color) {
    color = new_color;
  }
  return kOk;
}

tagAnnoPointF CAnnoObjScribble::GetLabelPoint() const {
  return AnnoStrokeLabelPoint(display_points_, SelectionRect());
}

void CAnnoObjScribble::GetDisplayPoints(std::vector<tagAnnoPoint>& points,
                                        std::vector<float>& /*widths*/, float& width) const {
  // A scribble has one width for the whole stroke, so widths is left untouched and the single
  // width is given instead.
  points = display_points_;
  width = GetLineWidth();
}

// ---- Drawing ----------------------------------------------------------------------------------

uint32_t CAnnoObjScribble::Draw(CAnnoDeviceContext* dc) {
  if (LineFormat() == nullptr) return kFailed;
  // Drawing uses all display points, not the thinned ones, which serve the hit tests. The edit
  // frame is drawn even if the polyline failed, and either failure shows in the result.
  uint32_t result = AnnoDrawPolyline(dc, display_points_, LineFormat()->Record());
  result |= AnnoDrawStrokeEditFrame(dc, *this);
  return result;
}

namespace {

// How far beyond half its width a stroke's drawing may reach: the antialiased edge.
constexpr int64_t kStrokeEdgeReach = 2;

// The points per box of AddDrawnRects. Neighbouring boxes share two points, so that every piece
// of the line lies inside one box: a segment, or a curve inside the triangle of the middles of
// two segments and the point between them (inside the box of three neighbouring points).
constexpr size_t kPointsPerDrawnRect = 8;
constexpr size_t kPointsSharedByDrawnRects = 2;

// The box of the points grown by reach, in whole units.
tagAnnoRect ReachBox(std::initializer_list<tagAnnoPointF> points, int64_t reach) {
  // Starts from the first element, so the list must not be empty.
  float left = points.begin()->x;
  float right = left;
  float top = points.begin()->y;
  float bottom = top;
  for (const tagAnnoPointF& point : points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  // Rounding goes outwards on every side so that the box never becomes smaller than the piece: x
  // from 10.5 to 10.5 with reach 3 gives 7 to 14.
  return {Saturate(static_cast<int64_t>(std::floor(left)) - reach),
          Saturate(static_cast<int64_t>(std::floor(top)) - reach),
          Saturate(static_cast<int64_t>(std::ceil(right)) + reach),
          Saturate(static_cast<int64_t>(std::ceil(bottom)) + reach)};
}

bool PieceNear(std::initializer_list<tagAnnoPointF> points, const CAnnoRedrawArea& area,
               int64_t reach) {
  return area.Meets(ReachBox(points, reach));
}

// Starts a figure at from unless the previous piece ended there.
uint32_t ContinueAt(CAnnoPathGeometrySink& sink, const tagAnnoPointF& from, bool& in_figure) {
  // The flag belongs to the caller, who clears it on skipping a piece; the next piece drawn then
  // begins a new figure instead of being joined across the gap.
  if (in_figure) return kOk;
  in_figure = true;
  return sink.BeginFigure(from);
}

}  // namespace

void CAnnoRedrawArea::Add(const tagAnnoRect& rect) {
  // An inverted rectangle is dropped, as it covers nothing and would disturb the common bounds.
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  rects_.push_back(rect);
  UniteRect(bounds_, rect);
}

bool CAnnoRedrawArea::Meets(const tagAnnoRect& rect) const {
  // The common bounds reject quickly but are not enough to accept: with rectangles spanning 0 to
  // 10 and 90 to 100 on both axes, one at 40 to 50 lies within the bounds and meets neither.
  if (!RectOverlaps(rect, bounds_)) return false;
  for (const tagAnnoRect& own : rects_) {
    if (RectOverlaps(rect, own)) return true;
  }
  return false;
}

std::optional<int64_t> CAnnoObjScribble::PieceReach() const {
  const CAnnoLineFormat* format = LineFormat();
  // No value means that the stroke must be drawn whole. Editing is such a case because the edit
  // frame is drawn along with the stroke and lies outside the pieces' boxes.
  if (format == nullptr || display_points_.size() < 2 || IsEditing()) return std::nullopt;
  const tagAnnoLineFormat& line = format->Record();
  // Round caps and joins stay within half the width of the line, which the reach relies on; mitred
  // corners and square caps go further. A round cap at a cut also covers the same disc as the
  // round join it replaces.
  if (line.kind == kAnnoLineKindNone || line.color_line.cap != kAnnoCapRound ||
      line.color_line.join != kAnnoJoinRound) {
    return std::nullopt;
  }
  // Half the width, rounded up, plus the edge: width 5 gives 3 + 2 = 5, width 4 gives 2 + 2 = 4.
  return (int64_t{line.color_line.width} + 1) / 2 + kStrokeEdgeReach;
}

void CAnnoObjScribble::AddDrawnRects(CAnnoRedrawArea& area) const {
  const std::optional<int64_t> reach = PieceReach();
  if (!reach) {
    // A stroke that is drawn whole reports one rectangle for all of it.
    area.Add(HitRect());
    return;
  }
  constexpr size_t kStep = kPointsPerDrawnRect - kPointsSharedByDrawnRects;
  // Each step advances 6 points and takes up to 8: ten points give the boxes 0 to 7 and 6 to 9.
  // Several small boxes keep a long diagonal stroke from claiming its whole bounding rectangle.
  for (size_t first = 0; first + 1 < display_points_.size(); first += kStep) {
    const size_t end = std::min(first + kPointsPerDrawnRect, display_points_.size());
    tagAnnoRect box = kAnnoEmptyRect;
    for (size_t i = first; i < end; ++i) Widen(box, display_points_[i]);
    area.Add({Saturate(int64_t{box.left} - *reach), Saturate(int64_t{box.top} - *reach),
              Saturate(int64_t{box.right} + *reach), Saturate(int64_t{box.bottom} + *reach)});
  }
}

uint32_t CAnnoObjScribble::DrawInArea(CAnnoDeviceContext* dc, const CAnnoRedrawArea& area) {
  const std::optional<int64_t> reach_or_none = PieceReach();
  // Uses the same condition as AddDrawnRects, so a stroke that reported its whole rectangle is
  // also drawn whole.
  if (!reach_or_none) return Draw(dc);
  const int64_t reach = *reach_or_none;
  const tagAnnoLineFormat& line = LineFormat()->Record();
  CAnnoPathGeometry pieces;
  CAnnoPathGeometrySink sink(&pieces);
  uint32_t recorded = kOk;
  // The return value says whether a piece is near the area, while recording errors arrive in
  // recorded. With nothing near, there is nothing to draw and that is a success.
  if (!RecordPiecesNear(sink, area, reach, recorded)) return kOk;
  // A piece that could not be recorded: the whole stroke instead, never a part of it.
  if (recorded != kOk || pieces.IsBroken()) return Draw(dc);
  return AnnoDrawStrokeGeometry(dc, pieces, line);
}

bool CAnnoObjScribble::RecordPiecesNear(CAnnoPathGeometrySink& sink, const CAnnoRedrawArea& area,
                                        int64_t reach, uint32_t& recorded) const {
  bool any = false;
  bool in_figure = false;
  // Written as i + 1 < size because size - 1 would wrap to a huge number for an empty list.
  for (size_t i = 0; i + 1 < display_points_.size(); ++i) {
    const tagAnnoPointF from = ToFloat(display_points_[i]);
    const tagAnnoPointF to = ToFloat(display_points_[i + 1]);
    if (!PieceNear({from, to}, area, reach)) {
      in_figure = false;
      continue;
    }
    any = true;
    recorded |= ContinueAt(sink, from, in_figure) | sink.AddLine(to);
  }
  return any;
}

bool CAnnoObjSmoothScribble::RecordPiecesNear(CAnnoPathGeometrySink& sink,
                                              const CAnnoRedrawArea& area, int64_t reach,
                                              uint32_t& recorded) const {
  const std::vector<tagAnnoPoint>& points = DisplayPoints();
  bool any = false;
  bool in_figure = false;
  // Needs at least one point; DrawInArea comes here after PieceReach has made sure of two.
  tagAnnoPointF start = ToFloat(points.front());
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const tagAnnoPointF control = ToFloat(points[i]);
    const tagAnnoPointF next = ToFloat(points[i + 1]);
    // Must cut the curve as BuildSmoothPath does, or a partial redraw would not match the stroke
    // already on screen. For (0,0), (10,0), (10,10) the pieces end at (5,0) and (10,5), with
    // (10,0) as the second control point, and a line leads on to (10,10).
    const tagAnnoPointF end{(control.x + next.x) / 2, (control.y + next.y) / 2};
    // The curve lies inside the triangle of its ends and its control point.
    if (PieceNear({start, control, end}, area, reach)) {
      any = true;
      recorded |= ContinueAt(sink, start, in_figure) | sink.AddQuadraticBezier(control, end);
    } else {
      in_figure = false;
    }
    // Moves on for skipped pieces too, so that the next one starts at its true place on the curve.
    start = end;
  }
  const tagAnnoPointF last = ToFloat(points.back());
  if (PieceNear({start, last}, area, reach)) {
    any = true;
    recorded |= ContinueAt(sink, start, in_figure) | sink.AddLine(last);
  }
  return any;
}

uint32_t CAnnoObjSmoothScribble::BuildSmoothPath() {
  // The old curve goes first: if building fails, none is left, and the next Draw tries again
  // instead of showing an outdated one.
  smooth_path_.reset();
  const std::vector<tagAnnoPoint>& points = DisplayPoints();
  if (points.empty()) return kFailed;
  auto path = std::make_unique<CAnnoPathGeometry>();
  CAnnoPathGeometrySink sink(path.get());
  uint32_t result = sink.BeginFigure(ToFloat(points.front()));
  // The recorded points act as control points and the curve passes through the middles between
  // them, which makes neighbouring pieces meet without a corner. The first piece has its start as
  // control point and is therefore straight.
  for (size_t i = 0; i + 1 < points.size() && result == kOk; ++i) {
    const tagAnnoPointF control = ToFloat(points[i]);
    const tagAnnoPointF next = ToFloat(points[i + 1]);
    result |=
        sink.AddQuadraticBezier(control, {(control.x + next.x) / 2, (control.y + next.y) / 2});
  }
  // The last curve ends halfway to the final point; this line completes the stroke. With a single
  // point it leads back to the start.
  result |= sink.AddLine(ToFloat(points.back()));
  if (result != kOk) {
    // A path missing part of the stroke would draw something else than the stroke.
    ANNO_LOG_WARNING("[CAnnoObjSmoothScribble] the curve of %zu points could not be recorded",
                     points.size());
    return kFailed;
  }
  // The path is kept once every piece is recorded, so a non-null smooth_path_ stands for a
  // complete curve.
  smooth_path_ = std::move(path);
  return kOk;
}

uint32_t CAnnoObjSmoothScribble::Draw(CAnnoDeviceContext* dc) {
  // The curve follows the display points; it is built on the first drawing after they changed.
  if (!smooth_path_ && BuildSmoothPath() != kOk) return kFailed;
  const CAnnoLineFormat* line = LineFormat();
  // Without a drawn line this fails before the edit frame is reached, so neither is drawn.
  if (line == nullptr || line->Record().kind == kAnnoLineKindNone) return kFailed;
  uint32_t result = AnnoDrawStrokeGeometry(dc, *smooth_path_, line->Record());
  result |= AnnoDrawStrokeEditFrame(dc, *this);
  return result;
}
