// The shared compositor: the layer registry, the changed-area walk, the composition cycle that
// consumes the layers' change flags only after a successful present, and scaling.
#include "render/anno_compositor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "anno/doc/anno_float_convert.h"
#include "engine/anno_log.h"

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

// Truncation toward zero; beyond the i32 range the nearest i32, NaN as 0.
int32_t TruncateSaturating(float value) {
  if (std::isnan(value)) return 0;
  const std::optional<int32_t> truncated = FloatToInt32(value, FloatRounding::kTowardZero);
  if (truncated) return *truncated;
  return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

tagAnnoRect Shifted(const tagAnnoRect& rect, int32_t dx, int32_t dy) {
  return {Saturate(int64_t{rect.left} + dx), Saturate(int64_t{rect.top} + dy),
          Saturate(int64_t{rect.right} + dx), Saturate(int64_t{rect.bottom} + dy)};
}

bool SameRect(const tagAnnoRectF& a, const tagAnnoRectF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// ---- Integer areas ------------------------------------------------------------------------------

bool AnnoAreaIsEmpty(const tagAnnoRect& area) {
  return area.right <= area.left || area.bottom <= area.top;
}

tagAnnoRect AnnoAreaFromRectF(const tagAnnoRectF& rect) {
  const int32_t x0 = TruncateSaturating(rect.left);
  const int32_t x1 = TruncateSaturating(rect.right);
  const int32_t y0 = TruncateSaturating(rect.top);
  const int32_t y1 = TruncateSaturating(rect.bottom);
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void AnnoAreaUnite(tagAnnoRect* area, const tagAnnoRect& rect) {
  area->left = std::min(area->left, rect.left);
  area->top = std::min(area->top, rect.top);
  area->right = std::max(area->right, rect.right);
  area->bottom = std::max(area->bottom, rect.bottom);
}

// ---- Kind-specific defaults ---------------------------------------------------------------------

CAnnoCompositor::~CAnnoCompositor() { layers_.RemoveAll(); }

int32_t CAnnoCompositor::Start() { return 0; }

int32_t CAnnoCompositor::Stop() { return 0; }

int32_t CAnnoCompositor::Resize(uint64_t packed_size) {
  (void)packed_size;
  return 0;
}

tagAnnoRectF CAnnoCompositor::ConvertRect(const tagAnnoRectF& rect) const { return rect; }

void CAnnoCompositor::RemoveAllLayers() {
  layers_.RemoveAll();
  destroyed_area_ = kAnnoEmptyArea;
}

// ---- The layer registry -------------------------------------------------------------------------

CAnnoLayer* CAnnoCompositor::CreateLayer(const tagAnnoLayerDesc* desc) {
  CAnnoLayer* layer = layers_.CreateLayer(this, owner_, desc);
  if (layer == nullptr) return nullptr;
  // The description's rect is in canvas coordinates; the shown rectangle is compared with
  // converted bounds, so it starts converted too.
  layer->SetShownRect(ConvertRect(layer->GetBounds()));
  return layer;
}

uint32_t CAnnoCompositor::DestroyLayer(uint32_t layer_id) {
  const CAnnoLayer* layer = layers_.Find(layer_id);
  if (layer == nullptr) return 1;
  // A shown layer (or one hidden since the last cycle) still has pixels on screen.
  if (!layer->IsHidden() || layer->IsVisibilityChanged()) {
    AnnoAreaUnite(&destroyed_area_, AnnoAreaFromRectF(layer->ShownRect()));
  }
  return layers_.DestroyLayer(layer_id);
}

void CAnnoCompositor::SetLayerHidden(uint32_t layer_id, uint8_t visible) {
  layers_.SetLayerVisible(layer_id, visible != 0);
}

// ---- The composition cycle ----------------------------------------------------------------------

bool CAnnoCompositor::CollectLayerArea(const CAnnoLayer& layer, tagAnnoRect* area) const {
  const tagAnnoRectF cur = ConvertRect(layer.GetBounds());
  const tagAnnoRect cur_area = AnnoAreaFromRectF(cur);
  const tagAnnoRect shown_area = AnnoAreaFromRectF(layer.ShownRect());
  if (layer.IsVisibilityChanged()) {
    AnnoAreaUnite(area, cur_area);
    AnnoAreaUnite(area, shown_area);
    return true;
  }
  if (layer.IsHidden()) return false;
  bool changed = false;
  // A resize, or a view whose height changed, moves the converted bounds without the moved flag:
  // the old place must be repainted as for a move.
  if (layer.IsMoved() || !SameRect(cur, layer.ShownRect())) {
    AnnoAreaUnite(area, cur_area);
    AnnoAreaUnite(area, shown_area);
    changed = true;
  }
  if (layer.IsDirty()) {
    const CAnnoDeviceContext* context = layer.DeviceContext();
    if (!context->IsDirtyRectEmpty()) {
      AnnoAreaUnite(area, Shifted(context->DirtyRect(), cur_area.left, cur_area.top));
    }
    changed = true;
  }
  return changed;
}

bool CAnnoCompositor::CollectDirtyArea(tagAnnoRect* area) const {
  if (area == nullptr) return false;
  bool changed = false;
  if (!AnnoAreaIsEmpty(destroyed_area_)) {
    AnnoAreaUnite(area, destroyed_area_);
    changed = true;
  }
  for (const auto& [id, layer] : layers_.LayersById()) {
    if (layer && CollectLayerArea(*layer, area)) changed = true;
  }
  if (!AnnoAreaIsEmpty(*area)) {
    *area = {Saturate(int64_t{area->left} - kAnnoDirtyAreaMargin),
             Saturate(int64_t{area->top} - kAnnoDirtyAreaMargin),
             Saturate(int64_t{area->right} + kAnnoDirtyAreaMargin),
             Saturate(int64_t{area->bottom} + kAnnoDirtyAreaMargin)};
  }
  return changed;
}

void CAnnoCompositor::ConsumeChanges() {
  destroyed_area_ = kAnnoEmptyArea;
  for (const auto& [id, layer] : layers_.LayersById()) {
    if (!layer) continue;
    layer->ClearVisibilityChanged();
    if (layer->IsHidden()) continue;
    layer->ClearMoved();
    layer->SetShownRect(ConvertRect(layer->GetBounds()));
    if (layer->IsDirty()) layer->ClearDirty();
  }
}

int32_t CAnnoCompositor::Refresh() {
  tagAnnoRect area = kAnnoEmptyArea;
  if (!CollectDirtyArea(&area)) return 0;
  // Flags were set without anything to show (a dirty layer whose drawing changed no pixel).
  if (AnnoAreaIsEmpty(area)) {
    ConsumeChanges();
    return 0;
  }
  const tagAnnoRectF area_f{static_cast<float>(area.left), static_cast<float>(area.top),
                            static_cast<float>(area.right), static_cast<float>(area.bottom)};
  const int32_t result = Present(area_f);
  if (result != 0) {
    // Logged once per run of failures: the display link retries every frame.
    if (!present_failing_) {
      ANNO_LOG_WARNING("[CAnnoCompositor::Refresh] the present failed (%d); the changes are kept",
                       result);
    }
    present_failing_ = true;
    return result;
  }
  present_failing_ = false;
  ConsumeChanges();
  return 0;
}

// ---- Scaling ------------------------------------------------------------------------------------

uint32_t CAnnoCompositor::SetScale(float factor) {
  if (!std::isfinite(factor) || factor <= 0) {
    ANNO_LOG_WARNING("[CAnnoCompositor::SetScale] a factor that is not finite or not above 0");
    return 1;
  }
  if (CountsAsZero(double{factor} - 1.0)) return 0;
  // Ids first: a resize observer may destroy layers, which would break a walk over the map.
  std::vector<uint32_t> scalable_ids;
  for (const auto& [id, layer] : layers_.LayersById()) {
    if (layer && layer->IsScalable() && layer->Target() != nullptr) scalable_ids.push_back(id);
  }
  uint32_t result = 0;
  for (const uint32_t id : scalable_ids) {
    CAnnoLayer* layer = layers_.Find(id);
    if (layer != nullptr) result |= static_cast<uint32_t>(layer->ScaleBy(factor));
  }
  return result;
}
