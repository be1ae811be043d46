// What the view's content layer shows since its last full redraw: the objects drawn, in drawing
// order, with the device pixels each covered, and what the drawing depended on besides them
// (page, transform, target size, background, object count), so that a changed object can be
// drawn again by area alone while nothing else moved; and the drawing of one object measured, or of
// one area of the layer again, without touching pixels outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "anno/anno_engine.h"
#include "engine/anno_transaction.h"
#include "render/anno_device_context.h"
#include "render/anno_layer_draw_session.h"
#include "whiteboard/objs/dc_obj.h"

// Everything but the objects themselves that a full redraw's pixels follow from.
struct DCContentState {
  // Identities only: a layer made again, or another page, shows none of what was recorded.
  const void* layer = nullptr;
  const void* context = nullptr;
  const void* page = nullptr;
  tagAnnoTransform transform{1, 0, 0, 1, 0, 0};
  uint64_t target_size = 0;  // packed, in device pixels
  uint32_t color = 0;
  float alpha = 0;
  uint32_t object_count = 0;  // the page's objects: one added or gone changes it

  bool operator==(const DCContentState& other) const;
};

class CDCContentRecord {
 public:
  struct Entry {
    std::shared_ptr<CDCObj> obj;
    uint64_t id = kDCNoObjId;
    // The device pixels its drawing reported (empty when it drew nothing).
    tagAnnoRect bounds{};
    bool drew = false;
  };

  // Nothing is known of the layer any more.
  void Forget();
  // A full redraw in state begins: the entries go, the state is kept.
  void Start(const DCContentState& state);
  void Add(const std::shared_ptr<CDCObj>& obj, const std::optional<tagAnnoRect>& bounds);
  // Whether the layer was fully drawn in exactly this state.
  bool Matches(const DCContentState& state) const { return known_ && state == state_; }
  // The entry of the element id; null when the last full redraw did not draw it by itself.
  Entry* Find(uint64_t id);
  std::vector<Entry>& Entries() { return entries_; }

 private:
  bool known_ = false;
  DCContentState state_;
  std::vector<Entry> entries_;
  std::unordered_map<uint64_t, size_t> index_;  // element id -> entry; ids drawn twice are left out
};

// A step run at the tick of its merge: the view's redraws by area wait for the tick as its
// refresh does, so that every change of one turn is in the data (bounds included) when they run.
class CDCContentAreaTransaction final : public CAnnoTransaction {
 public:
  explicit CDCContentAreaTransaction(std::function<uint32_t()> step)
      : CAnnoTransaction(0), step_(std::move(step)) {}
  uint32_t Execute() override { return step_ ? step_() : 0; }
  bool IsDue() override { return IntervalElapsed(); }
  void Destroy() override {}

 private:
  std::function<uint32_t()> step_;
};

// The object (with its drawing's own skips: hidden objects and those a tool moves) into the
// session, and the device pixels the drawing reported through the context's dirty rectangle
// (none when it reported nothing). The context's dirty rectangle is as before afterwards.
uint32_t DrawAndMeasure(CAnnoLayerDrawSession& session, const std::shared_ptr<CDCObj>& obj,
                        std::optional<tagAnnoRect>& bounds);

// What the area drawing answers when it could not draw at all (a full redraw must do it).
inline constexpr uint32_t kDCAreaNotDrawn = 2;

// Draws the area (device pixels of the target, y up from its bottom row) of the target picture
// again: a scratch bitmap of the area's rows (the target's full width) is cleared to the colour,
// draw paints into it through the target's transform moved down to those rows, and its pixels
// replace the area's. Drawn whole into the scratch, every object's edge pixels blend exactly as
// in the full picture, which a clip on the target would not keep. kDCAreaNotDrawn, the target
// untouched, when no scratch can be made or cleared; otherwise what draw answered.
uint32_t DrawAreaThroughScratch(CAnnoDeviceContext& target, const tagAnnoRect& area,
                                uint32_t color, float alpha,
                                const std::function<uint32_t(CAnnoLayerDrawSession&)>& draw);

// The object drawn as on the target (its transform and size) into memory no one sees, measured as
// DrawAndMeasure does: the target's pixels stay as they are. kDCAreaNotDrawn when no such memory
// can be had.
uint32_t MeasureOffTarget(CAnnoDeviceContext& target, const std::shared_ptr<CDCObj>& obj,
                          std::optional<tagAnnoRect>& bounds);

// Rectangles of device pixels.
bool RectsMeet(const tagAnnoRect& a, const tagAnnoRect& b);
// Grown by margin on every side and held inside (0, 0)-(width, height); empty when nothing of it
// is inside.
std::optional<tagAnnoRect> PaddedInTarget(const tagAnnoRect& rect, int32_t margin, int32_t width,
                                          int32_t height);
