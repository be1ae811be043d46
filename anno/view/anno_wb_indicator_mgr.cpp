// The indicator manager: indicators by user, their six slots with the layers kept for reuse, the
// idle sweep and the teardown.
#include "anno/view/anno_wb_indicator_mgr.h"

#include <cmath>
#include <utility>

#include "anno/view/anno_wb_indicator_p.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "render/anno_bitmap.h"
#include "render/anno_compositor.h"
#include "render/anno_layer_desc.h"

namespace {

// Lends the compositor layers of a few numbered slots to user indicators and takes them back.
// Creation reads the front slot, reuses or makes its layer, wires the layer to the new indicator
// and files that under the user id. Dropping goes the other way: erase the entry, hide the layer,
// detach the indicator, put the slot back at the front. The idle sweep and the teardown both
// collect user ids first and then drop them one by one. Layer records outlive the indicators that
// use them, which is what makes reuse possible.
constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// Cuts fractions off: scale 1.25 gives 112 × 35 pixels from 112.5 × 35. CreateIndicator both
// requests this size and compares an old layer with it, so the rounding must stay the same for the
// two uses.
tagAnnoSize LayerSizeAt(float scale) {
  return {static_cast<int32_t>(std::trunc(kWbIndicatorWidth * scale)),
          static_cast<int32_t>(std::trunc(kWbIndicatorHeight * scale))};
}

}  // namespace

CWbIndicatorMgr::CWbIndicatorMgr(CAnnoCompositor* compositor, CWbIndicatorMgrObserver* observer)
    : compositor_(compositor), observer_(observer) {
  for (uint32_t slot = kWbFirstIndicatorSlot; slot <= kWbLastIndicatorSlot; ++slot) {
    free_slots_.push_back(slot);
  }
}

CWbIndicatorMgr::~CWbIndicatorMgr() {
  // Torn down even where it should not be (logged there): no indicator may keep a link to it.
  WbIndicatorOnMainThread("CWbIndicatorMgr::~CWbIndicatorMgr");
  // Runs whatever the check above answered. After an earlier DestroyLayers it finds no indicators
  // and no layer ids, so it changes nothing more.
  TearDown();
}

bool CWbIndicatorMgr::IsLocalUser(uint32_t user_id) const {
  return observer_ != nullptr && observer_->GetLocalUserIndex() == user_id;
}

std::shared_ptr<CWbIndicator> CWbIndicatorMgr::FindByUser(uint32_t user_id) const {
  const auto it = indicators_.find(user_id);
  return it != indicators_.end() ? it->second : nullptr;
}

// An indicator hidden through SetShown stays in the map and keeps its slot, so it can be found
// here; one hidden by Drop has left the map and cannot.
std::shared_ptr<CWbIndicator> CWbIndicatorMgr::FindHidden() const {
  for (const auto& [user_id, indicator] : indicators_) {
    if (indicator == nullptr) continue;
    const CAnnoLayer* layer = indicator->Layer();
    if (layer == nullptr || layer->IsHidden()) return indicator;
  }
  return nullptr;
}

CWbIndicatorMgr::LayerRecord* CWbIndicatorMgr::RecordOfSlot(uint32_t slot) {
  for (LayerRecord& record : layers_) {
    if (record.slot == slot) return &record;
  }
  return nullptr;
}

CWbIndicatorMgr::LayerRecord* CWbIndicatorMgr::RecordOfLayer(uint32_t layer_id) {
  for (LayerRecord& record : layers_) {
    if (record.layer_id == layer_id) return &record;
  }
  return nullptr;
}

uint32_t CWbIndicatorMgr::SlotLayerId(uint32_t slot) const {
  for (const LayerRecord& record : layers_) {
    if (record.slot == slot) return record.layer_id;
  }
  return kAnnoNoLayerId;
}

std::shared_ptr<CWbIndicator> CWbIndicatorMgr::CreateIndicator(uint32_t user_id) {
  constexpr char kCaller[] = "CWbIndicatorMgr::CreateIndicator";
  if (!WbIndicatorOnMainThread(kCaller)) return nullptr;
  if (compositor_ == nullptr) return nullptr;
  if (indicators_.contains(user_id)) {
    ANNO_LOG_WARNING("[%s] user %u has an indicator already", kCaller, user_id);
    return nullptr;
  }
  if (indicators_.size() >= kWbMaxIndicators || free_slots_.empty()) {
    ANNO_LOG_INFO("[%s] no free indicator for user %u", kCaller, user_id);
    return nullptr;
  }
  // Only looked at here; it leaves the queue once a layer is certain.
  const uint32_t slot = free_slots_.front();
  const float scale = WbIndicatorScale();
  const tagAnnoSize size = LayerSizeAt(scale);
  LayerRecord* record = RecordOfSlot(slot);
  CAnnoLayer* layer = record != nullptr ? compositor_->FindLayer(record->layer_id) : nullptr;
  // A layer of the right size is taken over as it is, still hidden from its last use.
  if (layer != nullptr && (layer->Size().width != size.width || layer->Size().height != size.height)) {
    // Made at another backing scale: made anew at this one.
    layer->SetObserver(nullptr);
    compositor_->DestroyLayer(record->layer_id);
    layer = nullptr;
  }
  if (layer == nullptr) {
    const tagAnnoLayerDesc desc{{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)},
                                kAnnoPixelFormatBgra,
                                kWbIndicatorLayerZOrder,
                                /*clear_color=*/0xFFFFFF,
                                /*clear_alpha=*/0,
                                /*hidden=*/0,
                                /*scalable=*/0};
    layer = compositor_->CreateLayer(&desc);
    if (layer == nullptr) {
      ANNO_LOG_WARNING("[%s] the compositor made no layer for user %u", kCaller, user_id);
      // The id may belong to a layer destroyed just above, so it is cleared; the record stays and
      // the slot's next attempt makes a new layer.
      if (record != nullptr) record->layer_id = kAnnoNoLayerId;
      return nullptr;
    }
    if (record == nullptr) {
      // Growing the vector can move its records, which is harmless here because record is null in
      // this branch and no other pointer into it is held.
      layers_.push_back({compositor_, layer->LayerId(), slot});
    } else {
      record->layer_id = layer->LayerId();
    }
  }
  free_slots_.pop_front();
  auto indicator = std::make_shared<CWbIndicator>(this, compositor_, layer->LayerId(), user_id);
  // Needed for a reused layer too, since Detach ended the observation by its previous indicator.
  layer->SetObserver(indicator.get());
  // Set before the label is drawn, which needs it. At scale 2, y' = 56 − 2y: the label's top edge
  // (0) lands on 56 and its bottom (28) on 0.
  layer->DeviceContext()->SetTransform(WbIndicatorTransform(scale));
  indicators_.emplace(user_id, indicator);
  return indicator;
}

uint32_t CWbIndicatorMgr::SetShown(const CWbIndicator& indicator, bool shown) {
  if (!WbIndicatorOnMainThread("CWbIndicatorMgr::SetShown")) return kFailed;
  if (compositor_ == nullptr || indicator.Layer() == nullptr) return kFailed;
  // Here 1 means visible and 0 hidden, despite the call's name; Drop passes 0 to hide.
  compositor_->SetLayerHidden(indicator.LayerId(), shown ? 1 : 0);
  return kOk;
}

void CWbIndicatorMgr::Rekey(const CWbIndicator* indicator, uint32_t old_id, uint32_t new_id) {
  const auto old_entry = indicators_.find(old_id);
  // The entry must hold this very indicator: one that has been dropped, or whose old id now
  // belongs to another, must not move someone else's entry.
  if (old_entry == indicators_.end() || old_entry->second.get() != indicator) return;
  if (indicators_.contains(new_id)) {
    ANNO_LOG_WARNING("[CWbIndicatorMgr::Rekey] user %u has an indicator already; the one of user"
                     " %u keeps its place",
                     new_id, old_id);
    return;
  }
  // Moved out before the erase, which would otherwise release the map's reference and could
  // destroy the indicator.
  std::shared_ptr<CWbIndicator> held = std::move(old_entry->second);
  indicators_.erase(old_entry);
  indicators_.emplace(new_id, std::move(held));
}

void CWbIndicatorMgr::Drop(uint32_t user_id) {
  const auto entry = indicators_.find(user_id);
  if (entry == indicators_.end()) return;
  // Held for the step: whatever hiding sets off, the indicator stays valid until it ends.
  const std::shared_ptr<CWbIndicator> indicator = entry->second;
  // Erased before the layer is hidden, so a lookup made during the hiding no longer finds this
  // user.
  indicators_.erase(entry);
  if (indicator == nullptr) return;
  // Read before Detach, which resets the indicator's layer id; the slot is looked up by this value
  // at the end.
  const uint32_t layer_id = indicator->LayerId();
  if (compositor_ != nullptr && indicator->Layer() != nullptr) {
    compositor_->SetLayerHidden(layer_id, 0);
  }
  indicator->Detach();
  // First in line: its layer waits hidden, so the next new indicator need not make one.
  if (const LayerRecord* record = RecordOfLayer(layer_id)) free_slots_.push_front(record->slot);
}

void CWbIndicatorMgr::ExpireIndicators(bool all) {
  if (!WbIndicatorOnMainThread("CWbIndicatorMgr::ExpireIndicators")) return;
  const uint32_t now = AnnoMsClockNow();
  // Collected first, then dropped: hiding a layer must not run under a walk of the map.
  std::vector<uint32_t> expired;
  for (const auto& [user_id, indicator] : indicators_) {
    // The null test comes first because LastActivity would be called on the pointer. The limit is
    // exclusive: 2000 ms idle keeps the label, 2001 ms drops it.
    if (indicator == nullptr || all ||
        AnnoMsElapsedBetween(indicator->LastActivity(), now) > kWbIndicatorIdleMs) {
      expired.push_back(user_id);
    }
  }
  for (const uint32_t user_id : expired) Drop(user_id);
}

void CWbIndicatorMgr::DestroyLayers() {
  if (WbIndicatorOnMainThread("CWbIndicatorMgr::DestroyLayers")) TearDown();
}

void CWbIndicatorMgr::TearDown() {
  observer_ = nullptr;
  std::vector<uint32_t> users;
  for (const auto& entry : indicators_) users.push_back(entry.first);
  for (const uint32_t user_id : users) Drop(user_id);
  indicators_.clear();
  for (LayerRecord& record : layers_) {
    if (record.compositor != nullptr && record.layer_id != kAnnoNoLayerId) {
      if (CAnnoLayer* layer = record.compositor->FindLayer(record.layer_id)) {
        // Unhooked before the layer is destroyed, so the destruction reports to no observer.
        layer->SetObserver(nullptr);
        record.compositor->DestroyLayer(record.layer_id);
      }
    }
    record.layer_id = kAnnoNoLayerId;
  }
  free_slots_.clear();
  // Cleared last, because Drop needs it to hide the layers. From here on CreateIndicator and
  // SetShown refuse.
  compositor_ = nullptr;
}
