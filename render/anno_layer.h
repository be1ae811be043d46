// CAnnoLayer, one independently drawn plane of a canvas (its own bitmap, position, z-order and the
// change flags a compositor consumes), its resize observer, and CAnnoLayerTable, the two orders in
// which a compositor keeps its layers: by id and by z-order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "anno/anno_engine.h"
#include "engine/anno_id.h"
#include "render/anno_bitmap.h"
#include "render/anno_device_context.h"
#include "render/anno_draw_types.h"
#include "render/anno_layer_desc.h"

class CAnnoCompositor;
class CAnnoDeviceContextQuartz;

// The id callers use for "no layer"; never given to a layer.
inline constexpr uint32_t kAnnoNoLayerId = 0xFFFFFFFF;

// Told when a layer's bitmap was made anew (its pixels are then cleared and need redrawing).
class CAnnoLayerObserver {
 public:
  // packed_size: the new size, width in the low and height in the high 32 bits.
  virtual int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) = 0;
  virtual ~CAnnoLayerObserver() = default;
};

// The id part of a layer: kAnnoNoLayerId until the layer takes the next value of one process-wide
// counter, so ids are unique across every compositor of the process.
class CAnnoLayerId : public CAnnoId {
 public:
  uint32_t LayerId() const { return static_cast<uint32_t>(GetId()); }

  // Tests only: the value the next layer takes (kAnnoNoLayerId counts as the one after it).
  static void SetNextLayerIdForTesting(uint32_t next_id);
  static uint32_t PeekNextLayerIdForTesting();

 protected:
  CAnnoLayerId() = default;
  // Takes the counter's value and advances it; the no-layer value is skipped when it wraps.
  void TakeNextLayerId();
};

// Results: 0 success, 1 failure; refusals of sizes, positions and scales are logged. The layer
// keeps no size of its own: its size is its target bitmap's (0 x 0 without one).
//
// Drawing goes through a CAnnoLayerDrawSession (render/anno_layer_draw_session.h), whose end marks
// the layer dirty when the context's dirty rectangle is not empty. A compositor's refresh reads
// the flags and clears them (ClearDirty, ClearMoved, ClearVisibilityChanged).
//
// Main thread only; nothing is locked.
class CAnnoLayer final : public CAnnoLayerId {
 public:
  // A layer with the next id, at (rect.left, rect.top), with a bitmap of the description's size and
  // format cleared to its clear colour and alpha; it comes back dirty. Null (logged) for a rect
  // that is not finite or whose sides leave the i32 range, a pixel format other than 1 and 2, or
  // a clear alpha that is not finite. When the rect gives no positive whole width and height, or
  // the platform makes no bitmap (one too large, say), the layer is still made, without target:
  // drawing on it changes nothing, and it never gets a bitmap.
  // compositor and compositor_owner are carried for the compositor, not owned.
  static std::unique_ptr<CAnnoLayer> Create(CAnnoCompositor* compositor,
                                            const void* compositor_owner,
                                            const tagAnnoLayerDesc& desc);
  CAnnoLayer(const CAnnoLayer&) = delete;
  CAnnoLayer& operator=(const CAnnoLayer&) = delete;
  // Detaches the target, then deletes the device context.
  ~CAnnoLayer() override;

  CAnnoCompositor* Compositor() const { return compositor_; }
  // The owner record the compositor was made from; opaque here.
  const void* CompositorOwner() const { return compositor_owner_; }
  CAnnoLayerObserver* Observer() const { return observer_; }
  // Not owned; null detaches.
  void SetObserver(CAnnoLayerObserver* observer) { observer_ = observer; }
  // Never null.
  CAnnoDeviceContext* DeviceContext() const;
  CAnnoBitmap* Target() const;
  tagAnnoSize Size() const;

  tagAnnoPointF Position() const { return position_; }
  // Stores the position and sets moved, unless both coordinates are within 1e-6 of the current
  // ones. 1 (logged, nothing changed) for a coordinate that is not finite.
  uint32_t SetPosition(const tagAnnoPointF& position);
  // A new bitmap of the size in the target's pixel format, cleared to the clear colour and alpha.
  // With an observer, the observer is told and its result returned (ORed with a failed clear);
  // the layer becomes dirty only through what the observer draws. Without one the layer becomes
  // dirty itself. 0 without touching anything when the size is already the target's. 1 (logged,
  // nothing changed) for a layer without target, a width or height that is not positive, or when
  // no bitmap can be made.
  // The observer may destroy the layer: nothing touches it after the call.
  int32_t Resize(const tagAnnoSize& size);
  // SetPosition (left, top) and Resize to the rect's width and height truncated toward zero.
  // 1 (logged, nothing changed) for a rect that is not finite or gives no positive whole width
  // and height.
  int32_t SetRect(const tagAnnoRectF& rect);
  // Resizes to the current size times factor, each side truncated toward zero (products are
  // computed in f32, so factors compound). 0 and nothing changed for a factor within 1e-6 of 1;
  // 1 (logged) for a factor that is not finite or not above 0, or a product that leaves the i32
  // range, and Resize's refusals.
  int32_t ScaleBy(float factor);
  // (x, y, x + width, y + height) of the position and the bitmap size.
  tagAnnoRectF GetBounds() const;

  uint32_t ZOrder() const { return z_order_; }
  uint32_t ClearColor() const { return clear_color_; }
  float ClearAlpha() const { return clear_alpha_; }
  bool IsScalable() const { return scalable_; }
  // The description's pixel format; a resize takes it when the target's format is not a layer's.
  uint32_t PixelFormat() const { return pixel_format_; }

  // Drawing since the last refresh changed pixels.
  bool IsDirty() const { return dirty_; }
  void MarkDirty() { dirty_ = true; }
  // Clears dirty and resets the context's dirty rectangle to empty: the refresh took both.
  void ClearDirty();

  bool IsMoved() const { return moved_; }
  void ClearMoved() { moved_ = false; }

  // Where the layer was last put on screen, in the compositor's output coordinates; starts as the
  // description's rect.
  tagAnnoRectF ShownRect() const { return shown_rect_; }
  void SetShownRect(const tagAnnoRectF& rect) { shown_rect_ = rect; }

  bool IsHidden() const { return hidden_; }
  // Shows or hides; visibility-changed is set only when hidden actually flips. True when it did.
  bool SetVisible(bool visible);
  bool IsVisibilityChanged() const { return visibility_changed_; }
  void ClearVisibilityChanged() { visibility_changed_ = false; }

 private:
  CAnnoLayer(CAnnoCompositor* compositor, const void* compositor_owner,
             const tagAnnoLayerDesc& desc);
  // Makes a bitmap of the size and format and makes it the target; 1 (logged) when either fails,
  // the old target then stays.
  uint32_t ReplaceTarget(uint64_t packed_size, uint32_t pixel_format, const char* caller);
  // ClearAndInvalidate with the clear colour; the caller brackets it in a drawing pass.
  uint32_t ClearToBackground();

  CAnnoCompositor* compositor_;     // not owned; outlives the layer
  const void* compositor_owner_;    // not owned
  CAnnoLayerObserver* observer_ = nullptr;  // not owned
  std::unique_ptr<CAnnoDeviceContextQuartz> context_;
  bool dirty_ = false;
  tagAnnoPointF position_;
  bool moved_ = false;
  tagAnnoRectF shown_rect_;
  bool hidden_;
  bool visibility_changed_ = false;
  uint32_t z_order_;
  uint32_t clear_color_;
  float clear_alpha_;
  bool scalable_;
  uint32_t pixel_format_;
};

// The layers of one compositor: owned in a map by id, and listed again by z-order, where layers of
// equal z-order keep their order of creation (the order they are drawn in).
class CAnnoLayerTable {
 public:
  using ById = std::map<uint32_t, std::unique_ptr<CAnnoLayer>>;
  using ByZOrder = std::multimap<uint32_t, CAnnoLayer*>;

  CAnnoLayerTable() = default;
  CAnnoLayerTable(const CAnnoLayerTable&) = delete;
  CAnnoLayerTable& operator=(const CAnnoLayerTable&) = delete;

  // A new layer (CAnnoLayer::Create) entered in both orders; null (logged) for a null or refused
  // description, or when its id is already in the table (the counter wrapped onto a live layer).
  CAnnoLayer* CreateLayer(CAnnoCompositor* compositor, const void* compositor_owner,
                          const tagAnnoLayerDesc* desc);
  // Removes the layer from both orders and deletes it: 0 when both entries were there, else 1
  // (the layer is deleted either way). 1 and nothing changed for an id not in the table.
  uint32_t DestroyLayer(uint32_t layer_id);
  // Shows or hides the layer; nothing for an id not in the table (1).
  uint32_t SetLayerVisible(uint32_t layer_id, bool visible);
  // Deletes every layer.
  void RemoveAll();

  CAnnoLayer* Find(uint32_t layer_id) const;
  size_t Count() const { return by_id_.size(); }
  const ById& LayersById() const { return by_id_; }
  const ByZOrder& LayersByZOrder() const { return by_z_order_; }

 private:
  ById by_id_;
  ByZOrder by_z_order_;
};
