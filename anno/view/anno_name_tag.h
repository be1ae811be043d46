// One user's name tag: a compositor layer of its own holding the label, hidden until shown, and
// the countdown that hides it again 3000 ms after it was last shown with auto hide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "anno/anno_engine.h"
#include "anno/doc/anno_transform.h"
#include "anno/view/anno_name_tag_pool.h"
#include "engine/anno_timer.h"
#include "render/anno_layer.h"

class CAnnoCompositor;
class CAnnoNameTagPoolImpl;

inline constexpr uint32_t kAnnoNameTagAutoHideMs = 3000;
// The z-order of tag layers: above the main (2), fade (3) and feedback (4) layers.
inline constexpr uint32_t kAnnoNameTagLayerKind = 5;

// The backing scale tag layers are made at: the display's, 1.0 when it counts as zero.
float AnnoNameTagScale();
// The transform of a tag layer's device context at scale s: x' = s·x, y' = 20·s − s·y, so that
// the label is drawn in points with y downward from the layer's top edge.
CAnnoTransform AnnoNameTagTransform(float scale);

// Results: 0 success, 1 when the tag has no layer (or MoveTo's pool has no observer). Main thread
// only: the countdown ticks on the main queue.
class CAnnoNameTagImpl final : public CAnnoNameTag,
                               public CAnnoTimerModule,
                               public CAnnoLayerObserver {
 public:
  // A tag without layer and without countdown. pool and compositor are not owned; both outlive
  // the tag (the pool owns it).
  CAnnoNameTagImpl(CAnnoNameTagPoolImpl* pool, CAnnoCompositor* compositor, uint32_t user_id);
  // Destroys the layer (it is no longer observed) and stops the countdown.
  ~CAnnoNameTagImpl() override;
  CAnnoNameTagImpl(const CAnnoNameTagImpl&) = delete;
  CAnnoNameTagImpl& operator=(const CAnnoNameTagImpl&) = delete;

  // Makes the tag's hidden layer of 80 x 20 points at the backing scale, observes it, sets the tag
  // transform and draws the label with name. 1 (logged) when the compositor makes no layer: the
  // tag then stays without one.
  uint32_t CreateLayer(const std::wstring& name);

  // Shows the layer (presenting at once when it was hidden) and, with auto_hide, starts the
  // countdown afresh; without auto_hide a running countdown is stopped.
  uint32_t Show(bool auto_hide) override;
  // Hides the layer (presenting at once when it was shown) and stops the countdown.
  uint32_t Hide() override;
  // Places the layer at the document point mapped to view pixels, kept inside the canvas: a
  // coordinate past the far edge is pulled back so the whole layer shows, one before the near
  // edge becomes 0. A failed canvas-size query's result leaves the tag where it was; 1 for a
  // position that is not finite.
  uint32_t MoveTo(const tagAnnoPointF& doc_point) override;

  // The countdown ran out: Hide.
  uint32_t OnTimer() override;
  // The tag's layer has a new, cleared bitmap: the transform is set again and the label redrawn
  // with the name the pool has now (DrawNameTagLabel's result). 1 for another layer's id or when
  // the tag's layer is gone.
  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override;

  uint32_t UserId() const { return user_id_; }
  // kAnnoNoLayerId while the tag has no layer.
  uint32_t LayerId() const { return layer_id_; }
  bool IsCountingDown() const { return timer_ != nullptr; }

 private:
  // The tag's layer, or null when it has none or the compositor no longer holds it.
  CAnnoLayer* Layer() const;
  void StopCountdown();
  // Shows or hides the layer, marks it dirty and presents the change now.
  void SetLayerShown(CAnnoLayer& layer, bool shown);

  CAnnoNameTagPoolImpl* pool_;     // not owned; owns this tag
  CAnnoCompositor* compositor_;    // not owned; outlives the tag
  uint32_t layer_id_ = kAnnoNoLayerId;
  std::unique_ptr<CAnnoTimer> timer_;  // only while a countdown runs
  uint32_t user_id_;
};
