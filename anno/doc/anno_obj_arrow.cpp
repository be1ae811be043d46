// The remote-pointer arrow: its section, outline and label rectangle, drawing and hit tests.
#include "anno/doc/anno_obj_arrow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "anno/doc/anno_geometry.h"
#include "anno/doc/anno_hit_test.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_yuv.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_canvas_view.h"
#include "render/anno_device_context.h"
#include "render/anno_draw_routines.h"
#include "render/anno_path_geometry.h"
#include "render/anno_path_sink.h"

namespace {

// Keeps a block arrow as a list of page points and shifts that list whenever the tip in its record
// changes, so that drawing, bounds and the rectangle test read the same outline. After
// construction the record changes in SetArrow alone: a received arrow, a new name and a drag of
// the window all end there, and it refreshes the label rectangle, local bounds, selection and hit
// rectangle in that order. Received data is staged in a separate record and handed over once both
// sections are read. The window variant keeps a second, fixed set of points and leaves the drawing
// to a window that several arrows can share.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr char kRecord[] = "CAnnoObjArrow";

// The arrow pointing right with its tip at (0, 0).
constexpr std::array<tagAnnoPoint, 8> kTemplate{{{0, 0},
                                                 {-16, 16},
                                                 {-16, 8},
                                                 {-82, 8},
                                                 {-82, -8},
                                                 {-16, -8},
                                                 {-16, -16},
                                                 {0, 0}}};

constexpr uint16_t kFillHeaderLength = 28;
constexpr float kAlphaScale = 255.0f;
// Far below the smallest nonzero alpha, 1 / 255 or about 0.0039, so the comparison in Draw drops
// the fill for alpha 0 alone.
constexpr double kAlphaEpsilon = 0.000001;
constexpr uint32_t kLumaThreshold = 128;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr float kDirtyMargin = 2;
constexpr int64_t kHitMargin = 2;
constexpr int64_t kMinHitSide = 20;

constexpr uint32_t kUnitSize = sizeof(uint16_t);
constexpr char16_t kReplacement = 0xFFFD;

// Clamps before narrowing. Callers add in 64 bits, so a sum such as 2147483647 + 10 arrives whole
// and becomes 2147483647 instead of turning negative.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The name's UTF-16 units. Names hold UTF-16 units already; a character beyond 0xFFFF (a name
// the host handed over as code points) is written as its surrogate pair, anything that is no
// character as U+FFFD, so that no value is cut to its low 16 bits.
std::u16string ToUnits(const std::wstring& name) {
  std::u16string units;
  units.reserve(name.size());
  for (const wchar_t ch : name) {
    const auto code = static_cast<uint32_t>(ch);
    // A lone surrogate is also at most 0xFFFF and passes through unchanged; FromUnits replaces it
    // on the reading side.
    if (code <= 0xFFFF) {
      units.push_back(static_cast<char16_t>(code));
    } else if (code <= 0x10FFFF) {
      // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits
      // 0x200 give 0xDE00.
      const uint32_t offset = code - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
      units.push_back(kReplacement);
    }
  }
  return units;
}

// Received units as a name: a surrogate without its partner becomes U+FFFD (logged), so that the
// name can always be drawn and written out again.
std::wstring FromUnits(const std::u16string& units) {
  std::wstring name;
  name.reserve(units.size());
  size_t replaced = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t unit = units[i];
    // The length is tested before the next unit is read, so a high surrogate at the very end falls
    // through to the replacement branch. A complete pair is copied as two units and the index
    // steps over its second half.
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      name.push_back(static_cast<wchar_t>(unit));
      name.push_back(static_cast<wchar_t>(units[++i]));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      name.push_back(static_cast<wchar_t>(kReplacement));
      ++replaced;
    } else {
      name.push_back(static_cast<wchar_t>(unit));
    }
  }
  if (replaced > 0) {
    ANNO_LOG_WARNING("[CAnnoObjArrow::Deserialize] %zu unpaired surrogates in the name replaced",
                     replaced);
  }
  return name;
}

// Fills record from the section at the stream's position. The fields must be read in the order in
// which Serialize puts them. A failure can leave record half filled, so callers pass a scratch
// record and drop it on false.
bool ParseArrowSection(CAnnoBuf& stream, tagAnnoArrowRecord& record) {
  CAnnoSectionReader reader(stream, kRecord);
  reader.Get(record.tip.x).Get(record.tip.y).Get(record.color).Get(record.alpha);
  reader.Get(record.width).Get(record.height);
  reader.EndHeader();
  uint32_t count = 0;
  // The count comes from the sender, so the section must first have room for the count itself and
  // then for that many two-byte units before anything is allocated from it.
  if (!reader.CheckCount(1, sizeof(count), "name length") || !stream.ReadValue(count) ||
      !reader.CheckCount(count, kUnitSize, "name unit")) {
    return false;
  }
  if (count > CAnnoObjArrow::kMaxNameUnits) {
    ANNO_LOG_WARNING("[CAnnoObjArrow::Deserialize] a name of %u units, at most %zu are taken",
                     count, CAnnoObjArrow::kMaxNameUnits);
    return false;
  }
  std::u16string units(count, u'\0');
  // A count of 0 is a valid, empty name and reads no units.
  if (count > 0 && !reader.GetUnits(units.data(), count)) return false;
  if (reader.Finish() != kSectionOk) return false;
  record.name = FromUnits(units);
  record.header_length = reader.HeaderLength();
  record.section_length = reader.SectionLength();
  return true;
}

// Starts from the empty rectangle and unites it with each point as a rectangle of no size, so a
// list without points yields kAnnoEmptyRect.
tagAnnoRect BoundsOf(const std::vector<tagAnnoPoint>& points) {
  tagAnnoRect bounds = kAnnoEmptyRect;
  for (const tagAnnoPoint& point : points) {
    UniteRect(bounds, tagAnnoRect{point.x, point.y, point.x, point.y});
  }
  return bounds;
}

// Equal edges do not count as empty: a single point or a straight line still has bounds to select
// and hit.
bool IsEmpty(const tagAnnoRect& rect) { return rect.right < rect.left || rect.bottom < rect.top; }

// The selection grown by the margin; a result narrower and lower than 20 becomes the 20 x 20
// square around its centre.
tagAnnoRect HitRectOf(const tagAnnoRect& selection) {
  if (IsEmpty(selection)) return kAnnoEmptyRect;
  // Widened to 64 bits because taking the margin off an edge near the end of the 32-bit range
  // would overflow.
  int64_t left = int64_t{selection.left} - kHitMargin;
  int64_t top = int64_t{selection.top} - kHitMargin;
  int64_t right = int64_t{selection.right} + kHitMargin;
  int64_t bottom = int64_t{selection.bottom} + kHitMargin;
  // Both sides must be short, so a long thin selection keeps its shape. A selection of (0, 0, 4,
  // 4) grows to (-2, -2, 6, 6), which is 8 wide, and becomes (-8, -8, 12, 12) around its centre
  // (2, 2).
  if (right - left < kMinHitSide && bottom - top < kMinHitSide) {
    const int64_t cx = (left + right) / 2;
    const int64_t cy = (top + bottom) / 2;
    left = cx - kMinHitSide / 2;
    right = cx + kMinHitSide / 2;
    top = cy - kMinHitSide / 2;
    bottom = cy + kMinHitSide / 2;
  }
  return {Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

tagAnnoRectF ToFloat(const tagAnnoRect& rect) {
  return {static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
}

tagAnnoPointF ToFloat(const tagAnnoPoint& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// The shaft between the head and the tail of an outline of the template's shape.
tagAnnoRect ShaftOf(const std::vector<tagAnnoPoint>& outline) {
  // Relies on the point order of the template: points 3 and 4 are the tail corners and point 1 is
  // a back corner of the head. For the template itself this gives (-82, -8, -16, 8).
  return {outline[4].x, outline[4].y, outline[1].x, outline[3].y};
}

}  // namespace

tagAnnoRect CAnnoObjArrow::TemplateBounds() {
  return BoundsOf(std::vector<tagAnnoPoint>(kTemplate.begin(), kTemplate.end()));
}

CAnnoObjArrow::CAnnoObjArrow() : CAnnoObjArrow(AnnoObjKind::kArrow) {}

CAnnoObjArrow::CAnnoObjArrow(AnnoObjKind kind)
    : CAnnoObj(kind), outline_(kTemplate.begin(), kTemplate.end()) {
  // The new record's tip is (0, 0), as is the template's, so outline and record agree from the
  // start. SetArrow moves the outline by differences and depends on that.
  label_rect_ = ShaftOf(outline_);
  SetLocalBounds(BoundsOf(outline_));
  CAnnoObjArrow::UpdateGeometry();
}

bool CAnnoObjArrow::AcceptsWireKind(uint32_t kind) const {
  return kind == static_cast<uint32_t>(AnnoObjKind::kArrow) ||
         kind == static_cast<uint32_t>(AnnoObjKind::kWindowArrow);
}

// ---- Serialisation ----------------------------------------------------------------------------

uint32_t CAnnoObjArrow::Serialize(CAnnoBuf& stream) const {
  if (WriteObjSection(stream) != kOk) return kFailed;
  // Converted before the count is written, because the count is in UTF-16 units and a character
  // beyond 0xFFFF takes two of them.
  const std::u16string units = ToUnits(record_.name);
  if (units.size() > std::numeric_limits<uint32_t>::max()) {
    ANNO_LOG_ERROR("[CAnnoObjArrow::Serialize] a name longer than a count can say");
    return kFailed;
  }
  CAnnoSectionWriter writer(stream, kRecord);
  writer.Put(record_.tip.x).Put(record_.tip.y).Put(record_.color).Put(record_.alpha);
  writer.Put(record_.width).Put(record_.height);
  writer.EndHeader();
  writer.Put(static_cast<uint32_t>(units.size())).PutUnits(units.data(), units.size());
  return writer.Finish();
}

uint32_t CAnnoObjArrow::Deserialize(CAnnoBuf& stream) {
  // The arrow section is checked first, so that a broken one leaves the arrow as it was.
  const uint64_t start = stream.Position();
  tagAnnoArrowRecord staged;
  // The stream stands at the object section here, which is stepped over to reach the arrow section
  // behind it.
  if (!AnnoSkipSection(stream, kRecord) || !ParseArrowSection(stream, staged)) return kFailed;
  const uint64_t end = stream.Position();
  stream.SetPosition(start);
  if (ReadObjSection(stream) != kOk) return kFailed;
  // Reading the object section left the stream before the arrow section, which has already been
  // parsed; the caller must find it behind both.
  stream.SetPosition(end);
  // Called last, since it recomputes the rectangles through the object's transform. The call is
  // virtual, so a window arrow moves its window frame here as well.
  SetArrow(staged);
  return kOk;
}

// ---- Position and geometry --------------------------------------------------------------------

uint32_t CAnnoObjArrow::SetArrow(const tagAnnoArrowRecord& record) {
  // The move is the difference to the tip still held, so it has to be worked out before record_ is
  // overwritten below. The 64-bit difference cannot overflow even between opposite ends of the
  // range.
  const int64_t dx = int64_t{record.tip.x} - record_.tip.x;
  const int64_t dy = int64_t{record.tip.y} - record_.tip.y;
  if (dx != 0 || dy != 0) {
    // Saturated: a tip at the end of the coordinate range squeezes the arrow, never wraps it.
    for (tagAnnoPoint& point : outline_) {
      point = {Saturate(point.x + dx), Saturate(point.y + dy)};
    }
    // Derived again from the moved outline instead of being shifted, so it matches points that
    // were clamped. A tip going from (0, 0) to (100, 50) gives the label (18, 42, 84, 58).
    if (outline_.size() > 5) label_rect_ = ShaftOf(outline_);
  }
  record_ = record;
  // Must precede UpdateGeometry, which starts from the local bounds.
  SetLocalBounds(BoundsOf(outline_));
  return outline_.empty() ? kOk : UpdateGeometry();
}

bool CAnnoObjArrow::SetArrowName(const std::wstring& name) {
  if (name == record_.name) return false;
  // Works on a copy with the same tip, so SetArrow sees no move and the outline stays where it is.
  tagAnnoArrowRecord record = record_;
  record.name = name;
  SetArrow(record);
  return true;
}

uint32_t CAnnoObjArrow::UpdateGeometry() {
  const CAnnoTransform* transform = Transform();
  // Without a transform the previous selection and hit rectangles stay in place.
  if (transform == nullptr) return kFailed;
  // A copy, because the transform step rewrites the rectangle in place and the local bounds must
  // stay untransformed.
  tagAnnoRect selection = LocalBounds();
  uint32_t result = kOk;
  if (!IsEmpty(selection)) result = TransformRectBounds(selection, *transform);
  SetSelectionRect(selection);
  SetHitRect(HitRectOf(selection));
  return result;
}

bool CAnnoObjArrow::HitTestRect(const tagAnnoRect& rect) const {
  if (!CAnnoObj::HitTestRect(rect) || outline_.empty()) return false;
  const tagAnnoPoint p{rect.left, rect.top};
  const tagAnnoPoint q{rect.right, rect.bottom};
  // Catches a rectangle with one of these two corners within the arrow, even when its diagonal
  // crosses no side.
  if (PointInPolygon(outline_, p) == kInPolygon || PointInPolygon(outline_, q) == kInPolygon) {
    return true;
  }
  // The outline repeats its first point at the end, so neighbouring pairs cover all seven sides
  // without wrapping round.
  for (size_t i = 0; i + 1 < outline_.size(); ++i) {
    const tagAnnoPoint& a = outline_[i];
    const tagAnnoPoint& b = outline_[i + 1];
    if (SegmentsIntersect(p.x, p.y, q.x, q.y, a.x, a.y, b.x, b.y)) return true;
  }
  return false;
}

// ---- Drawing ----------------------------------------------------------------------------------

uint32_t CAnnoObjArrow::NameColor(uint32_t color) {
  uint8_t luma = 0;
  RgbToYuv(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, &luma, nullptr, nullptr);
  // A luma of exactly 128 still gets white. White (0xFFFFFF) takes black text, pure blue (0xFF0000
  // in this byte order) takes white.
  return luma > kLumaThreshold ? kBlack : kWhite;
}

uint32_t CAnnoObjArrow::Draw(CAnnoDeviceContext* dc) {
  if (IsRemoved()) return kOk;
  if (dc == nullptr) return kFailed;
  // Results are gathered with |= so that one failing step is reported without stopping the later
  // ones.
  uint32_t result = kOk;
  const float alpha = static_cast<float>(record_.alpha) / kAlphaScale;
  if (!outline_.empty() && std::fabs(static_cast<double>(alpha)) > kAlphaEpsilon) {
    CAnnoPathGeometry geometry;
    CAnnoPathGeometrySink sink(&geometry);
    result |= sink.BeginFigure(ToFloat(outline_.front()));
    for (size_t i = 1; i < outline_.size(); ++i) result |= sink.AddLine(ToFloat(outline_[i]));
    result |= sink.Close();
    tagAnnoFillFormat fill{};
    fill.header_length = kFillHeaderLength;
    fill.total_length = 0;
    fill.kind = kAnnoFillKindColor;
    fill.color_fill.color = record_.color;
    fill.color_fill.alpha = alpha;
    result |= AnnoDrawFillGeometry(dc, geometry, fill);
  }

  // Outside the alpha test above, so an arrow with a fully transparent fill still shows its name.
  const uint32_t text_rgb = NameColor(record_.color);
  AnnoDCColor* color = dc->CreateColor(&text_rgb, 1.0f);
  AnnoDCTextAttributes* attributes = dc->CreateDefaultTextAttributes();
  if (color == nullptr || attributes == nullptr) {
    ANNO_LOG_WARNING("[CAnnoObjArrow::Draw] no colour or text attributes for the name");
    result = kFailed;
  } else if (!record_.name.empty()) {
    const tagAnnoRectF label = ToFloat(label_rect_);
    result |= dc->DrawText(label, color, attributes, record_.name);
    dc->InvalidateDrawnRect(label, kDirtyMargin);
  }
  // The two objects are released separately, because one may have been created when the other was
  // not.
  if (color != nullptr) result |= dc->ReleaseColor(&color);
  if (attributes != nullptr) result |= dc->ReleaseTextAttributes(&attributes);
  return result;
}

// ---- Window arrow -----------------------------------------------------------------------------

namespace {

// The window arrow's outline in its window: the template with its bounds' bottom-left corner at
// the window's origin.
constexpr tagAnnoPoint kWindowOffset{82, 16};
constexpr int32_t kSquareInset = 3;
constexpr int32_t kLabelInsetX = 4;
constexpr int32_t kLabelInsetY = 1;

// Shifts all four edges by the same amount and clamps each one, so near the end of the range the
// rectangle shrinks instead of wrapping.
tagAnnoRect MovedRect(const tagAnnoRect& rect, int64_t dx, int64_t dy) {
  return {Saturate(rect.left + dx), Saturate(rect.top + dy), Saturate(rect.right + dx),
          Saturate(rect.bottom + dy)};
}

}  // namespace

CAnnoObjWindowArrow::CAnnoObjWindowArrow(CAnnoCanvasView* canvas_view,
                                         CAnnoRefPtr<CAnnoArrowWnd> window)
    : CAnnoObjArrow(AnnoObjKind::kWindowArrow), window_(std::move(window)) {
  if (canvas_view != nullptr) canvas_view_ = canvas_view->weak_from_this();
  window_frame_ = LocalBounds();
  // The outline is still the template with its tip at (0, 0), so the offset puts the tip at (82,
  // 16) and the tail corners at (0, 24) and (0, 8). These points stay fixed afterwards; a move
  // changes window_frame_ instead.
  const tagAnnoPoint& first = Outline().front();
  const int64_t dx = int64_t{first.x} + kWindowOffset.x;
  const int64_t dy = int64_t{first.y} + kWindowOffset.y;
  for (const tagAnnoPoint& point : Outline()) {
    window_points_.push_back({Saturate(point.x + dx), Saturate(point.y + dy)});
  }
  // The shaft of the window's arrow: P1 where the head meets it, P3 and P4 its tail corners.
  const tagAnnoPoint& p1 = window_points_[1];
  const tagAnnoPoint& p3 = window_points_[3];
  const tagAnnoPoint& p4 = window_points_[4];
  // The right edge is the left edge plus the shaft's height less both insets, which makes a
  // square: 3 + (24 - 8) - 6 = 13, so the button is (3, 11, 13, 21).
  square_ = {p4.x + kSquareInset, p4.y + kSquareInset,
             p4.x + kSquareInset - p4.y + p3.y - 2 * kSquareInset, p3.y - kSquareInset};
  // With the head meeting the shaft at x = 66 this is (4, 9, 70, 23).
  label_box_ = {p4.x + kLabelInsetX, p4.y + kLabelInsetY, p1.x + kLabelInsetX,
                p3.y - kLabelInsetY};
  // Comes last, because the observer's getters hand out pointers to the points and rectangles
  // filled above.
  if (window_) window_->SetObserver(this);
}

CAnnoObjWindowArrow::~CAnnoObjWindowArrow() {
  // The window answers to the arrow that drew last; another arrow's claim stays.
  if (window_ && window_->Observer() == static_cast<CAnnoArrowWndObserver*>(this)) {
    window_->SetObserver(nullptr);
  }
}

uint32_t CAnnoObjWindowArrow::Draw(CAnnoDeviceContext* /*dc*/) {
  if (!window_) return kFailed;
  // Claimed again on each draw, since another arrow may have made itself the observer of the
  // shared window in between.
  window_->SetObserver(this);
  const bool shown = !IsRemoved();
  if (shown) window_->SetShownArrow(OwnerUserId());
  // The lock keeps the view alive during the call below; a view already gone gives a null pointer.
  const std::shared_ptr<port::ui::View> view = canvas_view_.lock();
  const int32_t point[2] = {window_frame_.left, window_frame_.bottom};
  return window_->DrawArrowAt(static_cast<CAnnoCanvasView*>(view.get()), point, shown);
}

uint32_t CAnnoObjWindowArrow::SetArrow(const tagAnnoArrowRecord& record) {
  // Taken before the base call, which overwrites the record's tip and with it the old position.
  const int64_t dx = int64_t{record.tip.x} - Record().tip.x;
  const int64_t dy = int64_t{record.tip.y} - Record().tip.y;
  window_frame_ = MovedRect(window_frame_, dx, dy);
  return CAnnoObjArrow::SetArrow(record);
}

uint32_t CAnnoObjWindowArrow::MoveBy(int32_t dx, int32_t dy) {
  tagAnnoArrowRecord record = Record();
  // The drag is turned into a new tip, so it takes the same path as a received position and moves
  // frame, outline and label together.
  record.tip = {Saturate(int64_t{record.tip.x} + dx), Saturate(int64_t{record.tip.y} + dy)};
  SetArrow(record);
  return kOk;
}

uint32_t CAnnoObjWindowArrow::RequestRemoval() {
  // The arrow does not remove itself; without an observer the request has no effect.
  if (CAnnoObjObserver* observer = Observer(); observer != nullptr) {
    observer->OnObjChanged(CAnnoObjObserver::kEventRemoveMe, this);
  }
  return kOk;
}
