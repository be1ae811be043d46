// The content layer's record: the objects of the last full redraw with the pixels each covered,
// the measuring of one object's drawing through the dirty rectangle, and areas of the layer drawn
// again through a scratch of its rows.
#include "whiteboard/view/dc_view_content_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/anno_ref_ptr.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context_quartz.h"
#include "whiteboard/objs/dc_objs.h"

bool DCContentState::operator==(const DCContentState& other) const {
  const tagAnnoTransform& t = transform;
  const tagAnnoTransform& o = other.transform;
  return layer == other.layer && context == other.context && page == other.page && t.a == o.a && t.b == o.b && t.c == o.c && t.d == o.d &&
         t.tx == o.tx && t.ty == o.ty && target_size == other.target_size &&
         color == other.color && alpha == other.alpha && object_count == other.object_count;
}

void CDCContentRecord::Forget() {
  known_ = false;
  entries_.clear();
  index_.clear();
}

void CDCContentRecord::Start(const DCContentState& state) {
  Forget();
  known_ = true;
  state_ = state;
}

void CDCContentRecord::Add(const std::shared_ptr<CDCObj>& obj,
                           const std::optional<tagAnnoRect>& bounds) {
  Entry entry;
  entry.obj = obj;
  entry.id = obj->GetObjID();
  entry.drew = bounds.has_value();
  if (bounds) entry.bounds = *bounds;
  // An id met twice (a drawable standing for something drawn elsewhere too) has no one area.
  const auto [at, added] = index_.emplace(entry.id, entries_.size());
  if (!added) at->second = SIZE_MAX;
  entries_.push_back(std::move(entry));
}

CDCContentRecord::Entry* CDCContentRecord::Find(uint64_t id) {
  if (!known_ || id == kDCNoObjId) return nullptr;
  const auto at = index_.find(id);
  if (at == index_.end() || at->second == SIZE_MAX) return nullptr;
  return &entries_[at->second];
}

uint32_t DrawAndMeasure(CAnnoLayerDrawSession& session, const std::shared_ptr<CDCObj>& obj,
                        std::optional<tagAnnoRect>& bounds) {
  CAnnoDeviceContext* context = session.DeviceContext();
  bounds.reset();
  if (context == nullptr) return 1;
  const tagAnnoRect before = context->DirtyRect();
  const bool was_empty = context->IsDirtyRectEmpty();
  context->ResetDirtyRect();
  // Drawn as the page's collection draws it, skips included.
  const uint32_t result = IsLeftOutOfDrawing(*obj) ? 0 : obj->DrawWithDecorations(session, false, nullptr);
  if (!context->IsDirtyRectEmpty()) bounds = context->DirtyRect();
  context->ResetDirtyRect();
  if (!was_empty) context->UniteDirtyRect(before);
  return result;
}

bool RectsMeet(const tagAnnoRect& a, const tagAnnoRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::optional<tagAnnoRect> PaddedInTarget(const tagAnnoRect& rect, int32_t margin, int32_t width,
                                          int32_t height) {
  const auto grow = [margin](int32_t value, int32_t sign) {
    const int64_t grown = int64_t{value} + int64_t{sign} * margin;
    return static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
  };
  const tagAnnoRect padded{std::max(grow(rect.left, -1), 0), std::max(grow(rect.top, -1), 0),
                           std::min(grow(rect.right, 1), width),
                           std::min(grow(rect.bottom, 1), height)};
  if (padded.left >= padded.right || padded.top >= padded.bottom) return std::nullopt;
  return padded;
}

namespace {

// The area's pixels copied from the scratch (the target's rows of the area, full width) into the
// target's memory; false when the two cannot be matched up.
bool CopyIntoTarget(port::gfx::BitmapContext& scratch, port::gfx::BitmapContext& target,
                    const tagAnnoRect& area) {
  const int32_t height = area.bottom - area.top;
  if (scratch.pixel_format() != target.pixel_format() || scratch.width() != target.width() ||
      scratch.height() != height || area.left < 0 || area.top < 0 ||
      area.right > target.width() || area.bottom > target.height()) {
    return false;
  }
  const uint8_t* from = scratch.data();
  uint8_t* to = target.data();
  // Memory rows run from the top of the picture; the area's y runs up from the bottom row.
  const int32_t first_row = target.height() - area.bottom;
  const size_t column_offset = static_cast<size_t>(area.left) * 4;
  const size_t row_bytes = static_cast<size_t>(area.right - area.left) * 4;
  for (int32_t row = 0; row < height; ++row) {
    std::memcpy(to + static_cast<size_t>(first_row + row) * target.bytes_per_row() + column_offset,
                from + static_cast<size_t>(row) * scratch.bytes_per_row() + column_offset,
                row_bytes);
  }
  return true;
}

}  // namespace

uint32_t DrawAreaThroughScratch(CAnnoDeviceContext& target, const tagAnnoRect& area,
                                uint32_t color, float alpha,
                                const std::function<uint32_t(CAnnoLayerDrawSession&)>& draw) {
  CAnnoBitmap* target_bitmap = target.Target();
  const std::shared_ptr<port::gfx::BitmapContext> target_pixels =
      target_bitmap != nullptr ? target_bitmap->RetainBitmapContext() : nullptr;
  if (!target_pixels || area.left >= area.right || area.top >= area.bottom) {
    return kDCAreaNotDrawn;
  }
  // The scratch spans the target's whole rows: drawn at the same columns, antialiased edges come
  // out exactly as on the target (a scratch moved sideways rounds some of them differently). Its
  // memory is left as it comes, since the clearing below covers all of it.
  const int32_t rows = area.bottom - area.top;
  const size_t bytes_per_row = target_pixels->bytes_per_row();
  const std::unique_ptr<uint8_t[]> memory(new (std::nothrow)
                                              uint8_t[bytes_per_row * static_cast<size_t>(rows)]);
  if (!memory) return kDCAreaNotDrawn;
  CAnnoBitmap* made = nullptr;
  std::shared_ptr<port::gfx::BitmapContext> pixels(port::gfx::BitmapContext::create_with_data(
      memory.get(), target_pixels->width(), rows, bytes_per_row, target_pixels->pixel_format()));
  if (!pixels || CAnnoBitmapQuartz::CreateForContext(pixels, &made) != 0) return kDCAreaNotDrawn;
  CAnnoDeviceContextQuartz scratch;
  if (scratch.SetTarget(made) != 0) {
    made->Destroy();
    return kDCAreaNotDrawn;
  }
  CAnnoTransform transform;
  target.GetTransform(transform);
  tagAnnoTransform moved = transform.Matrix();
  moved.ty -= static_cast<float>(area.top);
  if (scratch.SetTransform(CAnnoTransform(moved)) != 0) return kDCAreaNotDrawn;
  // Uncleared memory must never reach the target.
  if (scratch.Clear(&color, alpha) != 0) return kDCAreaNotDrawn;
  uint32_t result = 0;
  {
    CAnnoLayerDrawSession session(&scratch);
    result |= draw(session);
  }
  const bool copied = CopyIntoTarget(*pixels, *target_pixels, area);
  scratch.SetTarget(nullptr);
  if (!copied) return kDCAreaNotDrawn;
  target.UniteDirtyRect(area);
  return result;
}

uint32_t MeasureOffTarget(CAnnoDeviceContext& target, const std::shared_ptr<CDCObj>& obj,
                          std::optional<tagAnnoRect>& bounds) {
  bounds.reset();
  CAnnoBitmap* target_bitmap = target.Target();
  if (target_bitmap == nullptr) return kDCAreaNotDrawn;
  const uint64_t size = target_bitmap->GetSize();
  const int32_t width = AnnoPackedWidth(size);
  const int32_t height = AnnoPackedHeight(size);
  if (width <= 0 || height <= 0) return kDCAreaNotDrawn;
  // Zeroed pages from the system, touched only where the object draws.
  const size_t bytes_per_row = static_cast<size_t>(width) * 4;
  std::unique_ptr<uint8_t, decltype(&std::free)> memory(
      static_cast<uint8_t*>(std::calloc(static_cast<size_t>(height), bytes_per_row)), &std::free);
  if (!memory) return kDCAreaNotDrawn;
  CAnnoBitmap* bitmap = nullptr;
  std::shared_ptr<port::gfx::BitmapContext> pixels(port::gfx::BitmapContext::create_with_data(
      memory.get(), width, height, bytes_per_row,
      port::gfx::PixelFormat::kPremultipliedFirst32Little));
  if (!pixels || CAnnoBitmapQuartz::CreateForContext(pixels, &bitmap) != 0) {
    return kDCAreaNotDrawn;
  }
  pixels.reset();
  CAnnoDeviceContextQuartz measuring;
  if (measuring.SetTarget(bitmap) != 0) {
    bitmap->Destroy();
    return kDCAreaNotDrawn;
  }
  CAnnoTransform transform;
  target.GetTransform(transform);
  if (measuring.SetTransform(transform) != 0) return kDCAreaNotDrawn;
  CAnnoLayerDrawSession session(&measuring);
  const uint32_t result = DrawAndMeasure(session, obj, bounds);
  session.End();
  measuring.SetTarget(nullptr);
  return result;
}
