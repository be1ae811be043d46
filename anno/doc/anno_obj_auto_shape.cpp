// Auto shapes and stamps: the shape section, the rectangles and handle mask, the per-family point
// and rectangle tests, and drawing by shape code.
#include "anno/doc/anno_obj_auto_shape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "anno/doc/anno_geometry.h"
#include "anno/doc/anno_hit_test.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/text/anno_text_section.h"
#include "anno/tools/anno_auto_shape_draw.h"
#include "engine/anno_log.h"
#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"

namespace {

// Describes each shape by two corners in the order they were given and derives everything else
// from them. UpdateRects maps the corners through the object's transform into the display,
// selection and hit rectangles, which drawing and hit tests then read, so it has to run after a
// change to corners, transform, line width or text frame. The flag has_geometry_ tells whether
// those rectangles can be used; while it is false, drawing fails and the hit tests miss. The
// family picked from the kind at construction selects the hit test.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// The hit rectangle is the selection rectangle grown by kHitMargin (plus twice the line width),
// and at least a kMinHitSide square.
constexpr int64_t kHitMargin = 6;
constexpr int64_t kMinHitSide = 20;

// Tolerances: a drawn line adds its width (point test) or half of it (rectangle test) to
// kLineTolerance; a shape without a drawn line is hit within kBareTolerance.
constexpr int64_t kLineTolerance = 3;
// Also the reach of filled shapes and stamps that have no drawn line.
constexpr int64_t kBareTolerance = 1;

// Handle masks of lines and arrows (a set bit disables a handle): only top left and bottom
// right, or only top right and bottom left.
constexpr uint32_t kMaskFallingLine = 0xEE;
// 0xEE leaves bits 0 and 4 clear, 0xBB leaves bits 2 and 6 clear, so two opposite corners stay
// enabled in either case.
constexpr uint32_t kMaskRisingLine = 0xBB;

struct KindFamily {
  AnnoObjKind kind;
  CAnnoObjAutoShape::HitFamily family;
};

using Family = CAnnoObjAutoShape::HitFamily;
// Kinds missing from this table make FamilyOfKind return false, and the constructor then treats
// them as rectangles. A new line or stamp kind needs an entry to get its own tests.
constexpr KindFamily kFamilies[] = {
    {AnnoObjKind::kAutoLine, Family::kSegment},
    {AnnoObjKind::kAutoArrow1, Family::kSegment},
    {AnnoObjKind::kAutoArrow2, Family::kSegment},
    {AnnoObjKind::kAutoDoubleArrow, Family::kSegment},
    {AnnoObjKind::kAutoRectangle, Family::kRectangle},
    {AnnoObjKind::kAutoRoundedRectangle, Family::kRectangle},
    {AnnoObjKind::kAutoEllipse, Family::kEllipse},
    {AnnoObjKind::kAutoDiamond, Family::kDiamond},
    {AnnoObjKind::kAutoTriangle, Family::kTriangle},
    {AnnoObjKind::kStamp1, Family::kStamp},
    {AnnoObjKind::kStamp2, Family::kStamp},
    {AnnoObjKind::kStamp3, Family::kStamp},
    {AnnoObjKind::kStamp4, Family::kStamp},
    {AnnoObjKind::kStamp5, Family::kStamp},
    {AnnoObjKind::kStamp6, Family::kStamp},
};

Family FamilyOrRectangle(AnnoObjKind kind) {
  // The preset value is the fallback: a failed lookup leaves it untouched, so its result need not
  // be checked.
  Family family = Family::kRectangle;
  CAnnoObjAutoShape::FamilyOfKind(kind, family);
  return family;
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Puts corners given in any order into left, top, right, bottom order: (10, 5, 2, 9) becomes (2,
// 5, 10, 9). Use it where a rectangle is tested or united, not where the direction matters.
tagAnnoRect Normalised(const tagAnnoRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Both ends are included. Comparing against the two ends avoids taking an absolute value, which
// the smallest 32-bit integer does not have.
bool WithinLimit(int32_t value) {
  return value >= -kAnnoShapeCoordinateLimit && value <= kAnnoShapeCoordinateLimit;
}

bool CornersWithinLimit(const tagAnnoRect& r) {
  return WithinLimit(r.left) && WithinLimit(r.top) && WithinLimit(r.right) &&
         WithinLimit(r.bottom);
}

tagAnnoPoint First(const tagAnnoRect& r) { return {r.left, r.top}; }
tagAnnoPoint Second(const tagAnnoRect& r) { return {r.right, r.bottom}; }

// The diamond's edge midpoints and the triangle's corners, with the corners in their given order
// so that the test mirrors as the drawing does. The corners lie within the coordinate limit, so
// the sums cannot overflow.
std::array<tagAnnoPoint, 4> DiamondOf(const tagAnnoRect& r) {
  // The corners (0, 0) and (10, 6) give the midpoints (5, 0), (10, 3), (5, 6) and (0, 3).
  const int32_t cx = static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2);
  return {{{cx, r.top}, {r.right, cy}, {cx, r.bottom}, {r.left, cy}}};
}

std::array<tagAnnoPoint, 3> TriangleOf(const tagAnnoRect& r) {
  // The apex sits on the first corner's side: (0, 10) to (8, 0) puts it at (4, 10) with the base
  // along y = 0, a triangle turned over.
  const int32_t cx = static_cast<int32_t>((int64_t{r.left} + r.right) / 2);
  return {{{cx, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}};
}

int32_t ClassifyPolygon(std::span<const tagAnnoPoint> polygon, const tagAnnoPoint& point,
                        int64_t tolerance) {
  // The outline is asked first, so a point just inside an edge counts as on the outline. Callers
  // compare the result with >= and <=, which relies on the order outside, on outline, inside.
  if (HitTestPolygonOutline(polygon, point, tolerance) == kHitOnOutline) return kHitOnOutline;
  return PointInPolygon(polygon, point) == kInPolygon ? kHitInside : kHitOutside;
}

// Reads the shape section at the stream's position; false on a parse error (logged).
bool ParseShapeSection(CAnnoBuf& stream, tagAnnoShapeRect& record) {
  // Read into a local and copied after Finish has accepted the section, so a failed read leaves
  // record untouched.
  tagAnnoRect rect{0, 0, 0, 0};
  CAnnoSectionReader reader(stream, "CAnnoObjAutoShape");
  reader.Get(rect.left).Get(rect.top).Get(rect.right).Get(rect.bottom);
  reader.EndHeader();
  if (reader.Finish() != kSectionOk) return false;
  record.header_length = reader.HeaderLength();
  record.section_length = reader.SectionLength();
  record.rect = rect;
  return true;
}

}  // namespace

// ---- Life -------------------------------------------------------------------------------------

CAnnoObjAutoShape::CAnnoObjAutoShape(AnnoObjKind kind)
    : CAnnoObj(kind), family_(FamilyOrRectangle(kind)) {}

CAnnoObjAutoShape::~CAnnoObjAutoShape() {
  CAnnoTextFrame* frame = TextFrame();
  // The frame may have been given to another shape meanwhile; the back pointer is cleared just
  // when it still names this one, so that it does not outlive the shape.
  if (frame != nullptr && frame->OwnerShape() == this) frame->SetOwnerShape(nullptr);
}

void CAnnoObjAutoShape::OnTextFrameChanged(CAnnoTextFrame* old_frame) {
  // The old frame is released before the new one is claimed. Should both be the same frame, it
  // still ends up owned by this shape.
  if (old_frame != nullptr && old_frame->OwnerShape() == this) old_frame->SetOwnerShape(nullptr);
  if (TextFrame() != nullptr) TextFrame()->SetOwnerShape(this);
}

// Writes family on a match and leaves it alone otherwise, so callers either preset it or test the
// result first.
bool CAnnoObjAutoShape::FamilyOfKind(AnnoObjKind kind, HitFamily& family) {
  for (const KindFamily& entry : kFamilies) {
    if (entry.kind != kind) continue;
    family = entry.family;
    return true;
  }
  return false;
}

bool CAnnoObjAutoStamp::IsStampKind(AnnoObjKind kind) {
  HitFamily family = HitFamily::kRectangle;
  return FamilyOfKind(kind, family) && family == HitFamily::kStamp;
}

// Lines, arrows and stamps are excluded, the same two families for which HitTestShape ignores a
// text frame.
bool CAnnoObjAutoShape::CanHoldText() const {
  return family_ != HitFamily::kSegment && family_ != HitFamily::kStamp;
}

// ---- Serialisation ----------------------------------------------------------------------------

uint32_t CAnnoObjAutoShape::Serialize(CAnnoBuf& stream) const {
  if (WriteObjSection(stream) != kOk) return kFailed;
  // Written as given, not ordered, because the order of the corners carries the direction of a
  // line and the mirroring of a triangle.
  const tagAnnoRect& r = shape_rect_.rect;
  CAnnoSectionWriter writer(stream, "CAnnoObjAutoShape");
  writer.Put(r.left).Put(r.top).Put(r.right).Put(r.bottom);
  writer.EndHeader();
  return writer.Finish();
}

uint32_t CAnnoObjAutoShape::Deserialize(CAnnoBuf& stream) {
  // The shape section is checked first, so that a broken or absurd one leaves the object as it
  // was.
  const uint64_t start = stream.Position();
  tagAnnoShapeRect staged;
  if (!AnnoSkipSection(stream, "CAnnoObjAutoShape") || !ParseShapeSection(stream, staged)) {
    return kFailed;
  }
  // Tested on the staged corners, before the object section is applied, so this refusal still
  // leaves the object unchanged.
  if (!CornersWithinLimit(staged.rect)) {
    ANNO_LOG_WARNING("[CAnnoObjAutoShape::Deserialize] corners (%d, %d) (%d, %d) lie beyond the "
                     "drawable range; object refused",
                     staged.rect.left, staged.rect.top, staged.rect.right, staged.rect.bottom);
    return kFailed;
  }
  const uint64_t end = stream.Position();
  stream.SetPosition(start);
  if (ReadObjSection(stream) != kOk) return kFailed;
  stream.SetPosition(end);
  // Stored after the object section has been read, since the rectangles computed next depend on
  // the object's transform.
  shape_rect_ = staged;
  // Only the shape's own geometry decides: a text frame whose ranges cannot be placed (margins
  // that are not finite) is carried as its reader took it.
  UpdateFromRect();
  // UpdateRects returns early without a transform and leaves has_geometry_ as it was, hence the
  // separate null test. The corners are checked again once mapped, because a scale of 2 can carry
  // a corner that passed the first check beyond the limit. By now the object has changed, so the
  // flag is cleared to keep it from being drawn or hit.
  if (Transform() == nullptr || !has_geometry_ || !CornersWithinLimit(display_rect_)) {
    has_geometry_ = false;
    ANNO_LOG_WARNING("[CAnnoObjAutoShape::Deserialize] the transform carries the shape of kind "
                     "%u beyond the drawable range; object refused",
                     static_cast<unsigned>(Kind()));
    return kFailed;
  }
  return kOk;
}

// ---- Geometry ---------------------------------------------------------------------------------

uint32_t CAnnoObjAutoShape::UpdateFromRect() {
  // The local bounds are ordered while shape_rect_ keeps its direction; UpdateRects needs both.
  SetLocalBounds(Normalised(shape_rect_.rect));
  return UpdateGeometry();
}

bool CAnnoObjAutoShape::HasDrawnLine() const {
  return LineFormat() != nullptr && LineFormat()->Record().kind != kAnnoLineKindNone;
}

bool CAnnoObjAutoShape::IsFilled() const {
  return FillFormat() != nullptr && FillFormat()->Record().kind != kAnnoFillKindNone;
}

// Zero without a drawn line, even when a line format with a width is attached, so the margins
// computed from it shrink accordingly.
int64_t CAnnoObjAutoShape::LineWidth() const {
  return HasDrawnLine() ? int64_t{LineFormat()->Record().color_line.width} : 0;
}

uint32_t CAnnoObjAutoShape::UpdateRects() {
  CAnnoTransform* transform = Transform();
  if (transform == nullptr) return kFailed;
  // Two rectangles are mapped: the ordered bounds for selecting, and the corners as given for
  // drawing, so that the direction survives the transform.
  tagAnnoRect selection = LocalBounds();
  tagAnnoRect display = shape_rect_.rect;
  if (TransformRectBounds(selection, *transform) != kOk || transform->MapRect(display) != kOk) {
    // Stale rectangles would draw and hit the shape where it no longer is.
    ANNO_LOG_WARNING("[CAnnoObjAutoShape::UpdateBounds] corners do not fit integers once mapped");
    has_geometry_ = false;
    display_rect_ = kAnnoEmptyRect;
    SetSelectionRect(kAnnoEmptyRect);
    SetHitRect(kAnnoEmptyRect);
    return kFailed;
  }
  uint32_t result = kOk;
  display_rect_ = display;
  SetSelectionRect(selection);
  CAnnoTextFrame* frame = TextFrame();
  // The frame's shown rectangle is its base rectangle mapped through the object's transform.
  if (frame != nullptr) result |= frame->SetTransform(*transform);

  const int64_t grow = kHitMargin + 2 * LineWidth();
  int64_t left = int64_t{selection.left} - grow;
  int64_t top = int64_t{selection.top} - grow;
  int64_t right = int64_t{selection.right} + grow;
  int64_t bottom = int64_t{selection.bottom} + grow;
  // Text may reach beyond the shape, and HitTestPoint rejects whatever lies outside the hit
  // rectangle before it looks at the text.
  if (frame != nullptr) {
    const tagAnnoRect shown = Normalised(frame->Bounds());
    left = std::min<int64_t>(left, shown.left);
    top = std::min<int64_t>(top, shown.top);
    right = std::max<int64_t>(right, shown.right);
    bottom = std::max<int64_t>(bottom, shown.bottom);
  }
  // Reached by tiny shapes: a selection of (50, 50, 52, 52) without a line grows to (44, 44, 58,
  // 58), is 14 wide, and becomes (41, 41, 61, 61).
  if (right - left < kMinHitSide && bottom - top < kMinHitSide) {
    const int64_t cx = (left + right) / 2;
    const int64_t cy = (top + bottom) / 2;
    left = cx - kMinHitSide / 2;
    right = cx + kMinHitSide / 2;
    top = cy - kMinHitSide / 2;
    bottom = cy + kMinHitSide / 2;
  }
  SetHitRect({Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)});
  has_geometry_ = true;

  if (family_ == HitFamily::kSegment) {
    // Judged on the mapped corners, because a mirroring transform swaps the two cases. Horizontal
    // and vertical lines count as falling through the equal signs; (0, 10) to (10, 0) is rising.
    const bool falling = (display.right >= display.left && display.bottom >= display.top) ||
                         (display.right <= display.left && display.bottom <= display.top);
    SetHandleMask(falling ? kMaskFallingLine : kMaskRisingLine);
  }
  return result;
}

// Bounds and geometry share one computation, since the hit rectangle depends on line width and
// text frame as well as on the transform.
uint32_t CAnnoObjAutoShape::UpdateBounds() { return UpdateRects(); }

uint32_t CAnnoObjAutoShape::UpdateGeometry() { return UpdateRects(); }

// ---- Hit tests --------------------------------------------------------------------------------

int32_t CAnnoObjAutoShape::Classify(const tagAnnoPoint& point, int64_t tolerance) const {
  // The corners are passed on in their given order, so diamonds and triangles are tested in the
  // orientation in which they are mirrored.
  const tagAnnoRect& r = display_rect_;
  switch (family_) {
    case HitFamily::kEllipse:
      return HitTestEllipse(First(r), Second(r), point, tolerance);
    case HitFamily::kDiamond: {
      const auto polygon = DiamondOf(r);
      return ClassifyPolygon(polygon, point, tolerance);
    }
    case HitFamily::kTriangle: {
      const auto polygon = TriangleOf(r);
      return ClassifyPolygon(polygon, point, tolerance);
    }
    case HitFamily::kSegment:
      return HitTestSegment(First(r), Second(r), point, tolerance);
    case HitFamily::kRectangle:
    case HitFamily::kStamp:
      break;
  }
  // Rectangles and stamps end here, and so do rounded rectangles, whose corners are tested as if
  // they were square.
  return HitTestRectBand(First(r), Second(r), point, tolerance);
}

bool CAnnoObjAutoShape::HitTestPoint(const tagAnnoPoint& point) const {
  if (!has_geometry_ || !RectContainsPoint(HitRect(), point)) return false;
  const int64_t tolerance = HasDrawnLine() ? LineWidth() + kLineTolerance : kBareTolerance;
  switch (family_) {
    case HitFamily::kSegment:
      return Classify(point, tolerance) == kHitOnOutline;
    case HitFamily::kStamp:
      return Classify(point, tolerance) >= kHitOnOutline;
    default:
      break;
  }
  // The text area counts as a hit even in an unfilled shape, whose interior otherwise does not.
  if (HitTestShape(point)) return true;
  const int32_t where = Classify(point, tolerance);
  // Without a fill, a click in the middle misses, so objects beneath can be reached through it.
  return IsFilled() ? where >= kHitOnOutline : where == kHitOnOutline;
}

bool CAnnoObjAutoShape::HitTestRect(const tagAnnoRect& rect) const {
  if (!has_geometry_ || !CAnnoObj::HitTestRect(rect)) return false;
  const int64_t tolerance = HasDrawnLine() ? (LineWidth() >> 1) + kLineTolerance : kBareTolerance;
  const tagAnnoPoint p = First(rect);
  const tagAnnoPoint q = Second(rect);
  if (family_ == HitFamily::kSegment) {
    const tagAnnoRect& r = display_rect_;
    // Hits when either corner is close to the line or the rectangle's diagonal crosses it; the
    // crossing covers a rectangle whose corners lie far away on opposite sides.
    return Classify(p, tolerance) == kHitOnOutline || Classify(q, tolerance) == kHitOnOutline ||
           SegmentsIntersect(p.x, p.y, q.x, q.y, r.left, r.top, r.right, r.bottom);
  }
  if (family_ == HitFamily::kStamp || IsFilled()) {
    return Classify(p, tolerance) >= kHitOnOutline || Classify(q, tolerance) >= kHitOnOutline;
  }
  // Unfilled: only a rectangle that straddles the outline hits it. Polygons are classified
  // without tolerance.
  const bool polygon = family_ == HitFamily::kDiamond || family_ == HitFamily::kTriangle;
  const int64_t corner_tolerance = polygon ? 0 : tolerance;
  const int32_t c1 = Classify(p, corner_tolerance);
  const int32_t c2 = Classify(q, corner_tolerance);
  // One corner inside and one outside is a hit, and so is a corner exactly on the outline. Both
  // inside or both outside is a miss, so a rectangle drawn within an empty shape does not pick it.
  return (c1 >= kHitOnOutline && c2 <= kHitOnOutline) ||
         (c1 <= kHitOnOutline && c2 >= kHitOnOutline);
}

bool CAnnoObjAutoShape::HitTestBounds(const tagAnnoPoint& point) const {
  // A slanted line fills little of its bounding box, so lines and arrows are left to HitTestPoint.
  if (family_ == HitFamily::kSegment || !has_geometry_) return false;
  return RectContainsPoint(HitRect(), point);
}

// Tests the text frame's area, not the outline; HitTestPoint uses it as a shortcut to a hit.
bool CAnnoObjAutoShape::HitTestShape(const tagAnnoPoint& point) const {
  if (family_ == HitFamily::kSegment || family_ == HitFamily::kStamp) return false;
  const CAnnoTextFrame* frame = TextFrame();
  if (frame == nullptr) return false;
  return RectContainsPoint(Normalised(frame->Bounds()), point);
}

tagAnnoRect CAnnoObjAutoShape::GetRedrawRect(CAnnoDeviceContext* dc) const {
  tagAnnoRect redraw = HitRect();
  if (!has_geometry_) return redraw;
  // The same condition under which Draw paints the shape.
  if (LineFormat() != nullptr && FillFormat() != nullptr) {
    UniteRect(redraw, Normalised(display_rect_));
  }
  if (IsEditing()) UniteRect(redraw, SelectionRect());
  const CAnnoTextFrame* frame = TextFrame();
  if (frame != nullptr) {
    const tagAnnoRect text = frame->GetTextRect(dc);
    // Text without width or height adds nothing and is skipped, so that its position does not
    // stretch the area.
    if (text.right > text.left && text.bottom > text.top) UniteRect(redraw, text);
  }
  return redraw;
}

tagAnnoPointF CAnnoObjAutoShape::GetLabelPoint() const {
  const tagAnnoRect& r = display_rect_;
  // Picks the corner with the greater y: (0, 0) to (10, 10) gives (10, 10), while (0, 10) to (10,
  // 0) gives (0, 10). At equal heights the second corner is taken.
  const tagAnnoPoint corner = r.bottom >= r.top ? Second(r) : First(r);
  return {static_cast<float>(corner.x), static_cast<float>(corner.y)};
}

// ---- Drawing ----------------------------------------------------------------------------------

uint32_t CAnnoObjAutoShape::Draw(CAnnoDeviceContext* dc) {
  if (!has_geometry_) return kFailed;
  uint32_t result = kOk;
  const CAnnoLineFormat* line = LineFormat();
  const CAnnoFillFormat* fill = FillFormat();
  if (line != nullptr && fill != nullptr) {
    // Lives just for this block, so the session has ended before the edit frame and the text are
    // drawn over the shape.
    const CAnnoLayerDrawSession session(dc);
    result |= DrawAutoShape(session, static_cast<int32_t>(Kind()), display_rect_, line->Record(),
                            fill->Record());
  }
  result |= AnnoDrawStrokeEditFrame(dc, *this);
  result |= DrawFrameText(dc);
  return result;
}

uint32_t CAnnoObjAutoShape::DrawFrameText(CAnnoDeviceContext* dc) const {
  constexpr char kCaller[] = "CAnnoObjAutoShape::Draw";
  const CAnnoTextFrame* frame = TextFrame();
  // While the text is being edited the editor shows it.
  if (frame == nullptr || frame->Record().frame_value != 0 || dc == nullptr) return kOk;
  const CAnnoTextRange* range = frame->FirstTextRange();
  if (range == nullptr) return kOk;
  const CAnnoFontDescriptor& font = range->Font();
  if (!AnnoFontIsDrawable(font, kCaller)) return kFailed;

  const tagAnnoRect& area = range->Bounds();
  float top = static_cast<float>(area.top);
  // An inverted area counts as height 0, and the 64-bit difference cannot overflow.
  const float height = std::max(0.0f, static_cast<float>(int64_t{area.bottom} - area.top));
  // Centres vertically and leaves left and right alone. Text 20 high in a shape from 100 to 200
  // starts at 100 + (100 - 20) / 2 = 140; text taller than the shape sticks out equally above and
  // below.
  if (frame->CentresInShape() && frame->OwnerShape() == this) {
    const tagAnnoRect& shape = SelectionRect();
    top = static_cast<float>(shape.top) +
          (static_cast<float>(int64_t{shape.bottom} - shape.top) - height) * 0.5f;
  }
  const tagAnnoRectF rect{static_cast<float>(area.left), top, static_cast<float>(area.right),
                          top + height};

  const uint32_t rgb = font.Color();
  // The font's alpha is limited to 0 to 1 before a colour is made from it.
  AnnoDCColor* color = dc->CreateColor(&rgb, std::clamp(font.Alpha(), 0.0f, 1.0f));
  AnnoDCTextAttributes* attributes =
      dc->CreateTextAttributes(&font.Record(), &range->Paragraph().Record());
  uint32_t result = kOk;
  if (color == nullptr || attributes == nullptr) {
    result = kFailed;
  } else {
    const std::wstring text(range->Text().begin(), range->Text().end());
    result = dc->DrawText(rect, color, attributes, text);
    constexpr float kTextMargin = 2;
    // The margin is already added to the rectangle here, so the call itself gets 0.
    dc->InvalidateDrawnRect({rect.left - kTextMargin, rect.top - kTextMargin,
                             rect.right + kTextMargin, rect.bottom + kTextMargin},
                            0);
  }
  // Whichever object was created is released, including when the other one failed and nothing was
  // drawn.
  if (color != nullptr) dc->ReleaseColor(&color);
  if (attributes != nullptr) dc->ReleaseTextAttributes(&attributes);
  return result;
}
