// Layers: creation with a cleared bitmap, the process-wide id counter, moving, resizing and
// scaling with their refusals, the change flags, and the compositor's table of layers.
#include "render/anno_layer.h"

#include <atomic>
#include <cmath>
#include <optional>
#include <utility>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"
#include "engine/anno_ref_ptr.h"
#include "render/anno_device_context_quartz.h"
#include "render/anno_layer_draw_session.h"

namespace {

// Read and advanced atomically: cheap, and two threads can never take the same id.
std::atomic<uint32_t> g_next_layer_id{0};

// A movement smaller than this in both coordinates is no movement.
constexpr double kPositionTolerance = 1e-6;

bool IsFinitePoint(const tagAnnoPointF& point) {
  return std::isfinite(point.x) && std::isfinite(point.y);
}

bool IsFiniteRect(const tagAnnoRectF& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
         std::isfinite(rect.bottom);
}

// The whole pixels a side of length `length` gives, truncated toward zero; none when it does not
// fit i32 or is not positive.
std::optional<int32_t> PositiveSide(float length) {
  const std::optional<int32_t> side = FloatToInt32(length, FloatRounding::kTowardZero);
  if (!side || *side <= 0) return std::nullopt;
  return side;
}

// The bitmap size a rect gives: (i32)(right − left) × (i32)(bottom − top); none unless both sides
// are positive whole numbers.
std::optional<tagAnnoSize> SizeOfRect(const tagAnnoRectF& rect) {
  if (!IsFiniteRect(rect)) return std::nullopt;
  const std::optional<int32_t> width = PositiveSide(rect.right - rect.left);
  const std::optional<int32_t> height = PositiveSide(rect.bottom - rect.top);
  if (!width || !height) return std::nullopt;
  return tagAnnoSize{*width, *height};
}

// A rect whose sides can be measured at all: finite, and each side truncated toward zero fits
// i32 (it may be zero or negative).
bool IsMeasurableRect(const tagAnnoRectF& rect) {
  return IsFiniteRect(rect) &&
         FloatToInt32(rect.right - rect.left, FloatRounding::kTowardZero).has_value() &&
         FloatToInt32(rect.bottom - rect.top, FloatRounding::kTowardZero).has_value();
}

bool IsLayerPixelFormat(uint32_t pixel_format) {
  return pixel_format == kAnnoPixelFormatBgra || pixel_format == kAnnoPixelFormatRgba;
}

}  // namespace

// ---- Ids -----------------------------------------------------------------------------------

void CAnnoLayerId::TakeNextLayerId() {
  uint32_t id = g_next_layer_id.fetch_add(1, std::memory_order_relaxed);
  // After 2^32 - 1 layers the counter reaches the no-layer value, which callers would read as
  // "no layer": take the next one instead.
  if (id == kAnnoNoLayerId) id = g_next_layer_id.fetch_add(1, std::memory_order_relaxed);
  SetId(static_cast<int32_t>(id));
}

void CAnnoLayerId::SetNextLayerIdForTesting(uint32_t next_id) {
  g_next_layer_id.store(next_id, std::memory_order_relaxed);
}

uint32_t CAnnoLayerId::PeekNextLayerIdForTesting() {
  return g_next_layer_id.load(std::memory_order_relaxed);
}

// ---- Creation ------------------------------------------------------------------------------

CAnnoLayer::CAnnoLayer(CAnnoCompositor* compositor, const void* compositor_owner,
                       const tagAnnoLayerDesc& desc)
    : compositor_(compositor),
      compositor_owner_(compositor_owner),
      context_(std::make_unique<CAnnoDeviceContextQuartz>()),
      position_{desc.rect.left, desc.rect.top},
      shown_rect_(desc.rect),
      hidden_(desc.hidden != 0),
      z_order_(desc.z_order),
      clear_color_(desc.clear_color),
      clear_alpha_(desc.clear_alpha),
      scalable_(desc.scalable != 0),
      pixel_format_(desc.pixel_format) {}

std::unique_ptr<CAnnoLayer> CAnnoLayer::Create(CAnnoCompositor* compositor,
                                               const void* compositor_owner,
                                               const tagAnnoLayerDesc& desc) {
  constexpr char kCaller[] = "CAnnoLayer::Create";
  if (!IsMeasurableRect(desc.rect)) {
    ANNO_LOG_WARNING("[%s] a rect that is not finite or whose sides leave the integer range",
                     kCaller);
    return nullptr;
  }
  if (!IsLayerPixelFormat(desc.pixel_format)) {
    ANNO_LOG_WARNING("[%s] pixel format %u is neither 1 nor 2", kCaller, desc.pixel_format);
    return nullptr;
  }
  if (!std::isfinite(desc.clear_alpha)) {
    ANNO_LOG_WARNING("[%s] a clear alpha that is not finite", kCaller);
    return nullptr;
  }
  std::unique_ptr<CAnnoLayer> layer(new CAnnoLayer(compositor, compositor_owner, desc));
  layer->TakeNextLayerId();
  // Without a bitmap (no positive size, or none the platform makes) the layer still exists and
  // shows nothing.
  const std::optional<tagAnnoSize> size = SizeOfRect(desc.rect);
  if (size && layer->ReplaceTarget(AnnoPackSize(size->width, size->height), desc.pixel_format,
                                   kCaller) == 0) {
    CAnnoLayerDrawSession session(layer.get());
    layer->ClearToBackground();
  }
  return layer;
}

CAnnoLayer::~CAnnoLayer() { context_->SetTarget(nullptr); }

CAnnoDeviceContext* CAnnoLayer::DeviceContext() const { return context_.get(); }

CAnnoBitmap* CAnnoLayer::Target() const { return context_->Target(); }

tagAnnoSize CAnnoLayer::Size() const {
  const CAnnoBitmap* target = Target();
  if (target == nullptr) return {0, 0};
  const uint64_t packed = target->GetSize();
  return {AnnoPackedWidth(packed), AnnoPackedHeight(packed)};
}

uint32_t CAnnoLayer::ReplaceTarget(uint64_t packed_size, uint32_t pixel_format,
                                   const char* caller) {
  CAnnoBitmap* made = nullptr;
  if (context_->CreateBitmap(packed_size, pixel_format, &made) != 0 || made == nullptr) {
    ANNO_LOG_WARNING("[%s] no bitmap of %d x %d in format %u", caller,
                     AnnoPackedWidth(packed_size), AnnoPackedHeight(packed_size), pixel_format);
    return 1;
  }
  // Held here until the target holds it, so that a refused target does not leak the bitmap.
  const CAnnoRefPtr<CAnnoBitmap> bitmap = CAnnoRefPtr<CAnnoBitmap>::AddRef(made);
  if (context_->SetTarget(bitmap.Get()) != 0) {
    ANNO_LOG_WARNING("[%s] the new bitmap cannot be the target", caller);
    return 1;
  }
  return 0;
}

uint32_t CAnnoLayer::ClearToBackground() {
  return context_->ClearAndInvalidate(&clear_color_, clear_alpha_);
}

// ---- Placement -----------------------------------------------------------------------------

uint32_t CAnnoLayer::SetPosition(const tagAnnoPointF& position) {
  if (!IsFinitePoint(position)) {
    ANNO_LOG_WARNING("[CAnnoLayer::SetPosition] a position that is not finite");
    return 1;
  }
  const double dx = std::fabs(double{position.x} - double{position_.x});
  const double dy = std::fabs(double{position.y} - double{position_.y});
  if (dx < kPositionTolerance && dy < kPositionTolerance) return 0;
  position_ = position;
  moved_ = true;
  return 0;
}

int32_t CAnnoLayer::Resize(const tagAnnoSize& size) {
  constexpr char kCaller[] = "CAnnoLayer::Resize";
  if (size.width <= 0 || size.height <= 0) {
    ANNO_LOG_WARNING("[%s] a size of %d x %d", kCaller, size.width, size.height);
    return 1;
  }
  const CAnnoBitmap* target = Target();
  if (target == nullptr) {
    ANNO_LOG_WARNING("[%s] the layer has no bitmap to resize", kCaller);
    return 1;
  }
  const uint64_t packed = AnnoPackSize(size.width, size.height);
  if (target->GetSize() == packed) return 0;
  uint32_t pixel_format = target->GetPixelFormat();
  if (!IsLayerPixelFormat(pixel_format)) pixel_format = pixel_format_;
  if (ReplaceTarget(packed, pixel_format, kCaller) != 0) return 1;
  context_->BeginDraw();
  const uint32_t cleared = ClearToBackground();
  context_->EndDraw();
  CAnnoLayerObserver* observer = observer_;
  if (observer == nullptr) {
    // Nobody redraws: the cleared bitmap itself must reach the screen.
    MarkDirty();
    return static_cast<int32_t>(cleared);
  }
  // The observer redraws, and its drawing marks the layer dirty. It may destroy this layer:
  // nothing below reads a member.
  return observer->OnLayerResized(packed, LayerId()) | static_cast<int32_t>(cleared);
}

int32_t CAnnoLayer::SetRect(const tagAnnoRectF& rect) {
  const std::optional<tagAnnoSize> size = SizeOfRect(rect);
  if (!size) {
    ANNO_LOG_WARNING(
        "[CAnnoLayer::SetRect] a rect that is not finite or has no positive width and height");
    return 1;
  }
  SetPosition({rect.left, rect.top});
  return Resize(*size);
}

int32_t CAnnoLayer::ScaleBy(float factor) {
  constexpr char kCaller[] = "CAnnoLayer::ScaleBy";
  if (!std::isfinite(factor) || factor <= 0) {
    ANNO_LOG_WARNING("[%s] a factor that is not finite or not above 0", kCaller);
    return 1;
  }
  if (CountsAsZero(double{factor} - 1.0)) return 0;
  const tagAnnoSize current = Size();
  const std::optional<int32_t> width =
      FloatToInt32(static_cast<float>(current.width) * factor, FloatRounding::kTowardZero);
  const std::optional<int32_t> height =
      FloatToInt32(static_cast<float>(current.height) * factor, FloatRounding::kTowardZero);
  if (!width || !height) {
    ANNO_LOG_WARNING("[%s] the scaled size leaves the integer range", kCaller);
    return 1;
  }
  return Resize({*width, *height});
}

tagAnnoRectF CAnnoLayer::GetBounds() const {
  const tagAnnoSize size = Size();
  return {position_.x, position_.y, position_.x + static_cast<float>(size.width),
          position_.y + static_cast<float>(size.height)};
}

// ---- Flags ---------------------------------------------------------------------------------

void CAnnoLayer::ClearDirty() {
  dirty_ = false;
  context_->ResetDirtyRect();
}

bool CAnnoLayer::SetVisible(bool visible) {
  if (hidden_ != visible) return false;
  hidden_ = !visible;
  visibility_changed_ = true;
  return true;
}

// ---- Table ---------------------------------------------------------------------------------

CAnnoLayer* CAnnoLayerTable::CreateLayer(CAnnoCompositor* compositor, const void* compositor_owner,
                                         const tagAnnoLayerDesc* desc) {
  if (desc == nullptr) {
    ANNO_LOG_WARNING("[CAnnoLayerTable::CreateLayer] no description");
    return nullptr;
  }
  std::unique_ptr<CAnnoLayer> layer = CAnnoLayer::Create(compositor, compositor_owner, *desc);
  if (!layer) return nullptr;
  const uint32_t id = layer->LayerId();
  if (by_id_.count(id) != 0) {
    ANNO_LOG_ERROR("[CAnnoLayerTable::CreateLayer] layer id %u is already taken", id);
    return nullptr;
  }
  CAnnoLayer* entered = layer.get();
  by_id_.emplace(id, std::move(layer));
  // A multimap inserts after the entries of an equal key: equal z-orders draw in creation order.
  by_z_order_.emplace(entered->ZOrder(), entered);
  return entered;
}

uint32_t CAnnoLayerTable::DestroyLayer(uint32_t layer_id) {
  const auto found = by_id_.find(layer_id);
  if (found == by_id_.end() || !found->second) return 1;
  std::unique_ptr<CAnnoLayer> layer = std::move(found->second);
  by_id_.erase(found);
  bool erased_by_z_order = false;
  const auto [first, last] = by_z_order_.equal_range(layer->ZOrder());
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second != nullptr && entry->second->LayerId() == layer_id) {
      by_z_order_.erase(entry);
      erased_by_z_order = true;
      break;
    }
  }
  return erased_by_z_order ? 0 : 1;
}

uint32_t CAnnoLayerTable::SetLayerVisible(uint32_t layer_id, bool visible) {
  CAnnoLayer* layer = Find(layer_id);
  if (layer == nullptr) return 1;
  layer->SetVisible(visible);
  return 0;
}

void CAnnoLayerTable::RemoveAll() {
  by_z_order_.clear();
  by_id_.clear();
}

CAnnoLayer* CAnnoLayerTable::Find(uint32_t layer_id) const {
  const auto found = by_id_.find(layer_id);
  return found != by_id_.end() ? found->second.get() : nullptr;
}
