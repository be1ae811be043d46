// The object base: style records and their mask bits, the object section writer and reader,
// part classification of the selection rectangle, ids, and the change recorder.
#include "anno/doc/anno_obj.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "anno/doc/anno_objs.h"
#include "anno/text/anno_text_section.h"
#include "engine/anno_log.h"

namespace {

constexpr uint32_t kParseOk = 0;
constexpr uint32_t kParseError = 1;

// The id section names one object.
constexpr uint32_t kSingleIdCount = 1;

// HitTestPart: points farther than this outside the selection rectangle miss it; a handle is hit
// within this distance of its coordinates.
constexpr int64_t kPartMargin = 20;
constexpr int64_t kHandleReach = 10;

// Line widths of the auto arrows, the diamond and the triangle are stored a tenth of the drawn
// width.
constexpr float kArrowWidthScale = 10.0f;

std::atomic<uint32_t> g_obj_serial_counter{0};

bool Near(int64_t coordinate, int64_t value) {
  return coordinate >= value - kHandleReach && coordinate <= value + kHandleReach;
}

// (a + b) / 2 rounded half away from zero, exact for every pair of 32-bit values.
int64_t Midpoint(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  if (sum % 2 == 0) return sum / 2;
  return sum > 0 ? (sum + 1) / 2 : (sum - 1) / 2;
}

bool IsStampWithoutHandles(AnnoObjKind kind) {
  return kind == AnnoObjKind::kStamp1 || kind == AnnoObjKind::kStamp2 ||
         kind == AnnoObjKind::kStamp3;
}

bool HasTenfoldWidth(AnnoObjKind kind) {
  switch (kind) {
    case AnnoObjKind::kAutoArrow1:
    case AnnoObjKind::kAutoArrow2:
    case AnnoObjKind::kAutoDoubleArrow:
    case AnnoObjKind::kAutoDiamond:
    case AnnoObjKind::kAutoTriangle:
      return true;
    default:
      return false;
  }
}

struct HandleSpec {
  uint32_t mask_bit;
  uint32_t part;
  // Which coordinate each test and the anchor use: 0 left/top, 1 middle, 2 right/bottom.
  int x_at;
  int y_at;
  int anchor_x_at;
  int anchor_y_at;
};

// In test order: top left, top middle, top right, right middle, bottom right, bottom middle,
// bottom left, left middle.
constexpr HandleSpec kHandles[] = {
    {1, CAnnoObj::kPartTopLeft, 0, 0, 2, 2},     {2, CAnnoObj::kPartTopMiddle, 1, 0, 2, 2},
    {4, CAnnoObj::kPartTopRight, 2, 0, 0, 2},    {8, CAnnoObj::kPartRightMiddle, 2, 1, 0, 0},
    {16, CAnnoObj::kPartBottomRight, 2, 2, 0, 0}, {32, CAnnoObj::kPartBottomMiddle, 1, 2, 0, 0},
    {64, CAnnoObj::kPartBottomLeft, 0, 2, 2, 0},  {128, CAnnoObj::kPartLeftMiddle, 0, 1, 2, 0},
};

}  // namespace

uint32_t NextAnnoObjId(uint32_t owner_user_id) {
  const uint32_t serial = g_obj_serial_counter.fetch_add(1, std::memory_order_relaxed) + 1;
  return AnnoObjIdWithAuthor(serial, owner_user_id);
}

// ---- Life -------------------------------------------------------------------------------------

CAnnoObj::CAnnoObj(AnnoObjKind kind)
    : kind_(kind), transform_(MakeAnnoRef<CAnnoTransform>()) {}

CAnnoObj::~CAnnoObj() {
  text_frame_.Reset();
  fill_format_.Reset();
  line_format_.Reset();
  transform_.Reset();
}

// ---- Records ----------------------------------------------------------------------------------

void CAnnoObj::UpdateMaskBit(uint32_t bit, bool present) {
  format_mask_ = present ? (format_mask_ | bit) : (format_mask_ & ~bit);
}

void CAnnoObj::SetTransform(CAnnoTransform* transform) {
  transform_ = CAnnoRefPtr<CAnnoTransform>::AddRef(transform);
  UpdateGeometry();
  if (transform_) UpdateMaskBit(kFormatTransform, !transform_->IsIdentity());
}

void CAnnoObj::SetLineFormat(CAnnoLineFormat* format) {
  line_format_ = CAnnoRefPtr<CAnnoLineFormat>::AddRef(format);
  UpdateMaskBit(kFormatLine, format != nullptr && format->Record().kind != kAnnoLineKindNone);
}

void CAnnoObj::SetFillFormat(CAnnoFillFormat* format) {
  fill_format_ = CAnnoRefPtr<CAnnoFillFormat>::AddRef(format);
  UpdateMaskBit(kFormatFill, format != nullptr && format->Record().kind != kAnnoFillKindNone);
}

void CAnnoObj::SetTextFrame(CAnnoTextFrame* frame) {
  if (frame == text_frame_.Get()) {
    UpdateMaskBit(kFormatTextFrame, frame != nullptr && frame->CarriesText());
    return;
  }
  const CAnnoRefPtr<CAnnoTextFrame> old = std::move(text_frame_);
  text_frame_ = CAnnoRefPtr<CAnnoTextFrame>::AddRef(frame);
  UpdateMaskBit(kFormatTextFrame, frame != nullptr && frame->CarriesText());
  OnTextFrameChanged(old.Get());
}

void CAnnoObj::SetEditingFlag(bool editing) {
  state_flags_ = editing ? (state_flags_ | kStateEditing) : (state_flags_ & ~kStateEditing);
}

uint32_t CAnnoObj::SetRemovedFlag(uint32_t flag) {
  state_flags_ = (state_flags_ & ~kStateRemoved) | (flag != 0 ? kStateRemoved : 0);
  return state_flags_;
}

// ---- Object section ---------------------------------------------------------------------------

uint32_t CAnnoObj::Serialize(CAnnoBuf& stream) const { return WriteObjSection(stream); }

uint32_t CAnnoObj::Deserialize(CAnnoBuf& stream) { return ReadObjSection(stream); }

uint32_t CAnnoObj::ImpliedFormatMask() const {
  uint32_t implied = 0;
  if (transform_ && !transform_->IsIdentity()) implied |= kFormatTransform;
  if (line_format_ && line_format_->Record().kind != kAnnoLineKindNone) implied |= kFormatLine;
  if (fill_format_ && fill_format_->Record().kind != kAnnoFillKindNone) implied |= kFormatFill;
  if (text_frame_ && text_frame_->CarriesText()) implied |= kFormatTextFrame;
  return implied;
}

uint32_t CAnnoObj::WrittenFormatMask() const {
  uint32_t present = 0;
  if (transform_) present |= kFormatTransform;
  if (line_format_) present |= kFormatLine;
  if (fill_format_) present |= kFormatFill;
  if (text_frame_) present |= kFormatTextFrame;
  // A bit without its record would make the reader look for bytes that were never written; a
  // record changed in place since its setter ran (a scaled transform, a line given a kind) is
  // written even though its stored bit is stale, so that the change reaches the peers.
  return (format_mask_ | ImpliedFormatMask()) & kKnownFormats & present;
}

uint32_t CAnnoObj::WriteObjSection(CAnnoBuf& stream) const {
  const uint32_t mask = WrittenFormatMask();
  CAnnoSectionWriter writer(stream, "CAnnoObj");
  writer.Put(static_cast<uint32_t>(kind_)).Put(mask).Put(GetObjId());
  writer.EndHeader();
  if ((mask & kFormatTransform) != 0) writer.PutSection(*transform_);
  if ((mask & kFormatLine) != 0) writer.PutSection(*line_format_);
  if ((mask & kFormatFill) != 0) writer.PutSection(*fill_format_);
  if ((mask & kFormatTextFrame) != 0) writer.PutSection(*text_frame_);
  // The section length is patched whole (u32): sections past 64 KiB keep their true length.
  return writer.Finish();
}

namespace {

// Reads a record staged outside the object when the mask carries bit; the reader's own checks
// keep it inside the object section.
bool ReadStaged(CAnnoSectionReader& reader, uint32_t mask, uint32_t bit, CAnnoSeriable& staged) {
  return (mask & bit) == 0 || reader.GetSection(staged);
}

// The record that slot is to hold: its own when nobody else holds it (a kept or shared record
// must not change under its other holders), else a new one.
template <typename T>
T& UnsharedRecord(CAnnoRefPtr<T>& slot) {
  if (!slot || slot->RefCount() != 1) slot = MakeAnnoRef<T>();
  return *slot;
}

}  // namespace

uint32_t CAnnoObj::ReadObjSection(CAnnoBuf& stream) {
  // Fields an older peer's shorter header leaves out keep a new object's values: the class's
  // kind, no formats, the current id.
  uint32_t kind = static_cast<uint32_t>(kind_);
  uint32_t mask = 0;
  uint32_t id = GetObjId();
  CAnnoSectionReader reader(stream, "CAnnoObj");
  reader.Get(kind).Get(mask).Get(id);
  reader.EndHeader();
  if (!reader.Ok()) return kParseError;
  if (!AcceptsWireKind(kind)) {
    ANNO_LOG_WARNING("[CAnnoObj::Deserialize] section of kind %u read into an object of kind %u",
                     kind, static_cast<unsigned>(kind_));
    return kParseError;
  }

  // Everything is read aside and taken over only once the whole section has been read, so that
  // a section that fails half way leaves the object as it was.
  CAnnoTransform transform;
  CAnnoLineFormat line;
  CAnnoFillFormat fill;
  CAnnoRefPtr<CAnnoTextFrame> frame;
  if ((mask & kFormatTextFrame) != 0) frame = MakeAnnoRef<CAnnoTextFrame>();
  if (!ReadStaged(reader, mask, kFormatTransform, transform) ||
      !ReadStaged(reader, mask, kFormatLine, line) ||
      !ReadStaged(reader, mask, kFormatFill, fill) ||
      (frame && !reader.GetSection(*frame))) {
    return kParseError;
  }
  if (reader.Finish() != kParseOk) return kParseError;

  kind_ = static_cast<AnnoObjKind>(kind);
  format_mask_ = mask & kKnownFormats;
  SetObjId(id);
  // Without its bit the transform stays; line and fill always exist after a read, the empty
  // record standing for one not carried.
  if ((mask & kFormatTransform) != 0) UnsharedRecord(transform_).SetMatrix(transform.Matrix());
  if ((mask & kFormatLine) == 0) line.ResetToEmpty();
  UnsharedRecord(line_format_).MutableRecord() = line.Record();
  if ((mask & kFormatFill) == 0) fill.ResetToEmpty();
  UnsharedRecord(fill_format_).MutableRecord() = fill.Record();
  if (frame) {
    const CAnnoRefPtr<CAnnoTextFrame> old = std::move(text_frame_);
    text_frame_ = std::move(frame);
    OnTextFrameChanged(old.Get());
  }
  return kParseOk;
}

uint32_t CAnnoObj::SerializeId(CAnnoBuf& stream) const {
  const uint32_t words[] = {kSingleIdCount, GetObjId()};
  return stream.Write(words, sizeof(words)) ? kParseOk : kParseError;
}

// ---- Tests and rectangles ---------------------------------------------------------------------

bool CAnnoObj::HitTestPoint(const tagAnnoPoint& point) const {
  return RectContainsPoint(hit_rect_, point);
}

bool CAnnoObj::HitTestRect(const tagAnnoRect& rect) const { return RectOverlaps(rect, hit_rect_); }

bool CAnnoObj::IsInsideRect(const tagAnnoRect& rect) const {
  return rect.left <= selection_rect_.left && rect.top <= selection_rect_.top &&
         rect.right >= selection_rect_.right && rect.bottom >= selection_rect_.bottom;
}

uint32_t CAnnoObj::HitTestPart(const tagAnnoPoint& point, tagAnnoPoint* anchor) const {
  const tagAnnoRect& r = selection_rect_;
  const int64_t x = point.x;
  const int64_t y = point.y;
  if (x < int64_t{r.left} - kPartMargin || x > int64_t{r.right} + kPartMargin ||
      y < int64_t{r.top} - kPartMargin || y > int64_t{r.bottom} + kPartMargin) {
    return kPartNone;
  }
  const int64_t xs[] = {r.left, Midpoint(r.left, r.right), r.right};
  const int64_t ys[] = {r.top, Midpoint(r.top, r.bottom), r.bottom};
  for (const HandleSpec& handle : kHandles) {
    if ((handle_mask_ & handle.mask_bit) != 0) continue;
    if (!Near(x, xs[handle.x_at]) || !Near(y, ys[handle.y_at])) continue;
    if (anchor != nullptr) {
      // Anchors are corners of the rectangle, so they fit 32 bits.
      anchor->x = static_cast<int32_t>(xs[handle.anchor_x_at]);
      anchor->y = static_cast<int32_t>(ys[handle.anchor_y_at]);
    }
    return IsStampWithoutHandles(kind_) ? kPartBody : handle.part;
  }
  return kPartBody;
}

tagAnnoPointF CAnnoObj::GetLabelPoint() const {
  return tagAnnoPointF{static_cast<float>(selection_rect_.left),
                       static_cast<float>(selection_rect_.bottom)};
}

float CAnnoObj::GetLineWidth() const {
  if (!line_format_ || kind_ == AnnoObjKind::kTextbox) return 0.0f;
  const auto width = static_cast<float>(line_format_->Record().color_line.width);
  return HasTenfoldWidth(kind_) ? width * kArrowWidthScale : width;
}

// ---- Style and ownership ----------------------------------------------------------------------

uint32_t CAnnoObj::ReplaceColor(uint32_t old_color, uint32_t new_color, uint32_t /*page_color*/,
                                float /*value*/) {
  if (line_format_ && line_format_->Record().color_line.color == old_color) {
    line_format_->MutableRecord().color_line.color = new_color;
  }
  if (fill_format_ && fill_format_->Record().color_fill.color == old_color) {
    fill_format_->MutableRecord().color_fill.color = new_color;
  }
  return 0;
}

uint32_t CAnnoObj::SetOwner(uint32_t owner_user_id, uint32_t doc_id, uint32_t page_id) {
  owner_user_id_ = owner_user_id;
  doc_id_ = doc_id;
  page_id_ = page_id;
  SetObjId(AnnoObjIdWithAuthor(GetObjId(), owner_user_id));
  return 0;
}

void CAnnoObj::MarkTransformsModified(
    CAnnoObj& object, const std::map<CAnnoObj*, CAnnoRefPtr<CAnnoTransform>>& map) {
  object.state_flags_ |= kStateTransformChanged;
  for (const auto& [member, transform] : map) {
    if (member != nullptr && transform) member->CmdHandler().MarkModified(transform.Get());
  }
}

// ---- Change recorder --------------------------------------------------------------------------

void CAnnoObj::CAnnoCmdHandler::MarkModified(CAnnoTransform* new_transform) {
  object_.state_flags_ |= kStateTransformChanged;
  if (CAnnoObjs* group = object_.AsGroup()) {
    group->ForEachMember([](CAnnoObj& member) {
      member.CmdHandler().MarkModified(member.Transform());
    });
    return;
  }
  if (!kept_transform_) kept_transform_ = object_.transform_;
  if (new_transform != nullptr) object_.SetTransform(new_transform);
}

void CAnnoObj::CAnnoCmdHandler::ScaleFromKept(float dx, float dy, float sx, float sy) {
  if (CAnnoObjs* group = object_.AsGroup()) {
    group->ForEachMember(
        [&](CAnnoObj& member) { member.CmdHandler().ScaleFromKept(dx, dy, sx, sy); });
    return;
  }
  const bool first_call = (object_.state_flags_ & kStateTransformChanged) == 0;
  if (first_call) {
    object_.state_flags_ |= kStateTransformChanged;
    if (!kept_transform_) kept_transform_ = object_.transform_;
  }
  // The current transform must be a copy: scaling the kept one in place would compound every
  // step and lose the state undo needs (MarkModified keeps the current transform itself).
  if (kept_transform_ && (first_call || object_.transform_ == kept_transform_)) {
    object_.SetTransform(new CAnnoTransform(kept_transform_->Matrix()));
  }
  if (!object_.transform_ || !kept_transform_) return;
  const tagAnnoTransform& kept = kept_transform_->Matrix();
  tagAnnoTransform scaled = object_.transform_->Matrix();
  scaled.tx = kept.tx * sx + dx;
  scaled.ty = kept.ty * sy + dy;
  scaled.a = sx * kept.a;
  scaled.d = sy * kept.d;
  object_.transform_->SetMatrix(scaled);
  object_.UpdateMaskBit(kFormatTransform, !object_.transform_->IsIdentity());
  object_.UpdateBounds();
}

void CAnnoObj::CAnnoCmdHandler::ReplaceTextFrame(CAnnoTextFrame* frame) {
  object_.state_flags_ |= kStateTextChanged;
  if (!kept_text_frame_) kept_text_frame_ = object_.text_frame_;
  object_.SetTextFrame(frame);
}

void CAnnoObj::CAnnoCmdHandler::ReplaceLineFormat(CAnnoLineFormat* format) {
  object_.state_flags_ |= kStateLineChanged;
  if (!kept_line_format_) kept_line_format_ = object_.line_format_;
  object_.SetLineFormat(format);
}

void CAnnoObj::CAnnoCmdHandler::ReplaceFillFormat(CAnnoFillFormat* format) {
  object_.state_flags_ |= kStateFillChanged;
  if (!kept_fill_format_) kept_fill_format_ = object_.fill_format_;
  object_.SetFillFormat(format);
}

void CAnnoObj::CAnnoCmdHandler::Commit() {
  uint32_t& flags = object_.state_flags_;
  if ((flags & kStateTransformChanged) != 0) kept_transform_.Reset();
  if ((flags & kStateLineChanged) != 0) kept_line_format_.Reset();
  if ((flags & kStateFillChanged) != 0) kept_fill_format_.Reset();
  if ((flags & kStateTextChanged) != 0) kept_text_frame_.Reset();
  flags &= ~(kStateTransformChanged | kStateLineChanged | kStateFillChanged | kStateTextChanged);
}
