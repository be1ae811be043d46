// The whiteboard's user indicators by user id: at most six, each on the layer of one of six slots
// that the manager keeps for reuse, and the sweep that hides and drops the labels of users idle
// for more than two seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "anno/view/anno_wb_indicator.h"

class CAnnoCompositor;

inline constexpr size_t kWbMaxIndicators = 6;
// The slot numbers indicators take for their layers, handed out in this order. They name the
// manager's layer records; the layers themselves carry the compositor's own ids.
inline constexpr uint32_t kWbFirstIndicatorSlot = 6;
inline constexpr uint32_t kWbLastIndicatorSlot = 11;
// An indicator idle for longer than this is dropped by the sweep.
inline constexpr uint32_t kWbIndicatorIdleMs = 2000;
// The z-order of indicator layers.
inline constexpr uint32_t kWbIndicatorLayerZOrder = 1;

// Main thread only: every operation refuses (logged) on another thread.
class CWbIndicatorMgr {
 public:
  // compositor and observer are not owned and outlive the manager (or DestroyLayers). Enabled,
  // without indicators, with all six slots free.
  CWbIndicatorMgr(CAnnoCompositor* compositor, CWbIndicatorMgrObserver* observer);
  // The teardown of DestroyLayers.
  ~CWbIndicatorMgr();
  CWbIndicatorMgr(const CWbIndicatorMgr&) = delete;
  CWbIndicatorMgr& operator=(const CWbIndicatorMgr&) = delete;

  CWbIndicatorMgrObserver* Observer() const { return observer_; }
  CAnnoCompositor* Compositor() const { return compositor_; }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // The observer's local user; false without observer.
  bool IsLocalUser(uint32_t user_id) const;

  // The user's indicator, or null.
  std::shared_ptr<CWbIndicator> FindByUser(uint32_t user_id) const;
  // The first indicator, in user-id order, whose layer is hidden or gone: one free to be reused
  // for another user. Null when there is none.
  std::shared_ptr<CWbIndicator> FindHidden() const;
  // A new indicator for the user, held under its id, on the layer of the next free slot: the
  // slot's layer when it still exists (hidden since its last indicator was dropped), else a new
  // visible layer of 90 × 28 points at the backing scale. Null (logged) when six indicators exist,
  // no slot is free, the user has one already, or no layer can be made (the slot stays free).
  std::shared_ptr<CWbIndicator> CreateIndicator(uint32_t user_id);
  // Shows or hides the indicator's layer; 1 when it has none.
  uint32_t SetShown(const CWbIndicator& indicator, bool shown);

  // Hides and drops every indicator idle for more than kWbIndicatorIdleMs (or, with all, every
  // one), handing its slot back, first in line, with its hidden layer for the next new indicator.
  void ExpireIndicators(bool all);
  // Teardown: forgets the observer, hides and drops every indicator, destroys every slot's layer.
  // The manager makes no indicator afterwards.
  void DestroyLayers();

  size_t IndicatorCount() const { return indicators_.size(); }
  size_t FreeSlotCount() const { return free_slots_.size(); }
  // The compositor layer a slot has made, kAnnoNoLayerId while it has none.
  uint32_t SlotLayerId(uint32_t slot) const;

 private:
  friend class CWbIndicator;
  // The indicator's user changed from old_id to new_id: held under the new id from now on, unless
  // another indicator holds that id already (logged).
  void Rekey(const CWbIndicator* indicator, uint32_t old_id, uint32_t new_id);
  // Hides the entry's layer, erases it, detaches the indicator and frees its slot.
  void Drop(uint32_t user_id);
  void TearDown();

  struct LayerRecord {
    CAnnoCompositor* compositor;  // not owned
    uint32_t layer_id;            // the compositor's id; kAnnoNoLayerId when none
    uint32_t slot;
  };
  LayerRecord* RecordOfSlot(uint32_t slot);
  LayerRecord* RecordOfLayer(uint32_t layer_id);

  CAnnoCompositor* compositor_;          // not owned; null after DestroyLayers
  CWbIndicatorMgrObserver* observer_;    // not owned; null after DestroyLayers
  bool enabled_ = true;
  std::map<uint32_t, std::shared_ptr<CWbIndicator>> indicators_;
  std::vector<LayerRecord> layers_;      // one per slot that has made a layer
  std::deque<uint32_t> free_slots_;      // slot numbers, the next one first
};
