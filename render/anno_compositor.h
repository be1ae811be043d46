// CAnnoCompositor, what every kind of compositor shares: the layers of one canvas by id and by
// z-order, the registry operations, the composition cycle (collect the changed area, present it,
// clear the layers' change flags) and scaling the scalable layers.
#pragma once

#include <cstdint>

#include "anno/anno_engine.h"
#include "render/anno_draw_types.h"
#include "render/anno_layer.h"
#include "render/anno_layer_desc.h"

struct CAnnoAppSettings;
namespace port::ui {
class View;
}

// The empty integer area: any union with a real rectangle yields that rectangle.
inline constexpr tagAnnoRect kAnnoEmptyArea = kAnnoEmptyDirtyRect;
// How far every changed area is widened on each side, so that antialiased edges are repainted.
inline constexpr int32_t kAnnoDirtyAreaMargin = 2;

// Results: 0 success, 1 failure. Main thread only; nothing is locked.
//
// Coordinates. Layers are placed in canvas coordinates (top-down); ConvertRect maps them into the
// compositor's output coordinates, in which the changed area and every layer's shown rectangle
// are kept. A layer's device-context dirty rectangle is in its own device space (y upward from its
// bottom row) and is shifted by the converted bounds' (left, top).
class CAnnoCompositor {
 public:
  CAnnoCompositor(const CAnnoCompositor&) = delete;
  CAnnoCompositor& operator=(const CAnnoCompositor&) = delete;
  // Deletes every layer.
  virtual ~CAnnoCompositor();

  // ---- Kind-specific operations ------------------------------------------------------------
  // The base starts, stops and resizes nothing and answers 0.
  virtual int32_t Start();
  virtual int32_t Stop();
  // packed_size: width in the low, height in the high 32 bits.
  virtual int32_t Resize(uint64_t packed_size);
  // A layer's canvas rectangle in output coordinates; the base returns it unchanged.
  virtual tagAnnoRectF ConvertRect(const tagAnnoRectF& rect) const;
  // Puts the area (output coordinates) of the layers on screen.
  virtual int32_t Present(const tagAnnoRectF& area) = 0;
  // Deletes every layer. What they showed stays on screen: this is the teardown path.
  virtual void RemoveAllLayers();

  // ---- The composition cycle ---------------------------------------------------------------
  // Collects the changed area and presents it; 0 when nothing changed or the present succeeded.
  // Only a successful present consumes the changes: after a failed one every flag (and the area
  // of destroyed layers) is kept, so the next cycle presents the same area again.
  int32_t Refresh();
  // Widens *area by every change since the last successful cycle, then by the margin on every
  // side; true when there was a change. Called with kAnnoEmptyArea it tells whether a present is
  // due. False and nothing touched for a null area.
  bool CollectDirtyArea(tagAnnoRect* area) const;

  // Resizes every scalable layer with a bitmap to its current size times factor (truncated;
  // factors compound). Nothing for a factor within 1e-6 of 1; nothing (logged, 1) for one that is
  // not finite or not above 0. The ORed results of the resizes otherwise. A resize observer may
  // destroy layers, even others than its own.
  uint32_t SetScale(float factor);

  // ---- The layer registry ------------------------------------------------------------------
  // A new layer (see CAnnoLayerTable::CreateLayer) carrying this compositor and its owner; its
  // shown rectangle starts as its converted bounds. Null (logged) for a refused description.
  CAnnoLayer* CreateLayer(const tagAnnoLayerDesc* desc);
  // Deletes the layer: 0 when removed, 1 otherwise. The next cycle repaints where it was shown.
  uint32_t DestroyLayer(uint32_t layer_id);
  // Shows (visible != 0) or hides the layer; nothing for an unknown id or no change. The next
  // cycle repaints the area it covered or now covers.
  void SetLayerHidden(uint32_t layer_id, uint8_t visible);
  CAnnoLayer* FindLayer(uint32_t layer_id) const { return layers_.Find(layer_id); }
  const CAnnoLayerTable& Layers() const { return layers_; }

  // The owner record the compositor was made from (not owned; may be null) and the view it
  // presents into (not owned; may be null).
  const CAnnoAppSettings* Owner() const { return owner_; }
  port::ui::View* View() const { return view_; }

 protected:
  CAnnoCompositor(const CAnnoAppSettings* owner, port::ui::View* view)
      : owner_(owner), view_(view) {}

 private:
  // The area a layer adds to the cycle, united into *area; true when the layer changed.
  bool CollectLayerArea(const CAnnoLayer& layer, tagAnnoRect* area) const;
  // After a successful present: every layer's flags cleared, shown rectangles brought up to date.
  void ConsumeChanges();

  const CAnnoAppSettings* owner_;
  port::ui::View* view_;
  CAnnoLayerTable layers_;
  // Where destroyed layers were shown, still to be repainted (output coordinates).
  tagAnnoRect destroyed_area_ = kAnnoEmptyArea;
  bool present_failing_ = false;
};

// ---- Integer areas (output coordinates) --------------------------------------------------------
// True for kAnnoEmptyArea and for any area whose right or bottom is not past its left or top.
bool AnnoAreaIsEmpty(const tagAnnoRect& area);
// The rectangle's corners truncated toward zero (saturated to the i32 range, NaN as 0) and put
// in order.
tagAnnoRect AnnoAreaFromRectF(const tagAnnoRectF& rect);
// Grows *area to include rect (smaller left and top, larger right and bottom).
void AnnoAreaUnite(tagAnnoRect* area, const tagAnnoRect& rect);
