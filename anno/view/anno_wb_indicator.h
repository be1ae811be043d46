// A whiteboard user indicator: a small speech-bubble label in the user's colour carrying the
// user's name, drawn in a compositor layer of its own and placed next to the user's position on
// the canvas; and the face of the view that indicators ask for canvas geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "anno/doc/anno_transform.h"
#include "render/anno_draw_types.h"
#include "render/anno_layer.h"

class CAnnoCompositor;
class CWbIndicatorMgr;

// The label in points (y downward): an 86 × 24 pill above a tail whose lower left corner, the
// anchor, is the layer's bottom left corner.
inline constexpr float kWbIndicatorWidth = 90;
inline constexpr float kWbIndicatorHeight = 28;
// The label's text is cut to this many UTF-16 units (never inside a surrogate pair).
inline constexpr size_t kWbIndicatorMaxLabelUnits = 64;

// The view's face (implemented by the whiteboard view).
class CWbIndicatorMgrObserver {
 public:
  // The canvas bounds in device pixels: (left, top) and (right, bottom).
  virtual tagAnnoRectF GetCanvasBounds() = 0;
  // Maps a document point to view coordinates in place.
  virtual void DocToView(float* x, float* y) = 0;
  // The user index of the local participant, who gets no indicator.
  virtual uint32_t GetLocalUserIndex() = 0;
  virtual ~CWbIndicatorMgrObserver() = default;
};

// The colour table entry (0xAARRGGBB) a UTF-8 name picks: the name's bytes, each taken as a
// signed 8-bit value, summed in unsigned 32-bit arithmetic and reduced modulo 5 after each byte.
size_t WbIndicatorColourIndex(std::string_view utf8_name);
uint32_t WbIndicatorColourEntry(size_t index);
// The entry's red, green and blue as the drawing interface takes them: red in the low byte.
uint32_t WbIndicatorFillRgb(uint32_t entry);
// What a label shows: the name when it is well-formed UTF-8 and not empty, else "wb user " and
// the user id; cut to kWbIndicatorMaxLabelUnits UTF-16 units (one element per unit).
std::wstring WbIndicatorLabel(std::string_view utf8_name, uint32_t user_id);
// The backing scale indicator layers are made and placed at: the display's, 1.0 when it counts
// as zero.
float WbIndicatorScale();
// The drawing transform of an indicator layer at scale s: x' = s·x, y' = 28·s − s·y, so that the
// label is drawn in points with y downward from the layer's top edge.
CAnnoTransform WbIndicatorTransform(float scale);

// Results: 0 success, 1 for a missing layer or observer, a refused point, or a call off the main
// thread (logged: indicators belong to the main thread). Held by shared reference; the manager
// holds the reference that counts.
class CWbIndicator final : public CAnnoLayerObserver {
 public:
  // An indicator on the compositor's layer of that id; neither is owned and the manager outlives
  // the indicator's link to it (Detach cuts it). The label is "wb user " and the user id until
  // SetUser.
  CWbIndicator(CWbIndicatorMgr* manager, CAnnoCompositor* compositor, uint32_t layer_id,
               uint32_t user_id);
  // Stops observing its layer.
  ~CWbIndicator() override;
  CWbIndicator(const CWbIndicator&) = delete;
  CWbIndicator& operator=(const CWbIndicator&) = delete;

  // Takes the user's colour and label, stamps the activity time and draws the label (its result).
  // A manager holding the indicator under another user id holds it under this one from now on.
  uint32_t SetUser(std::string_view utf8_name, uint32_t user_id);
  // Draws the label afresh into the layer; 0 with nothing drawn for a layer without bitmap.
  uint32_t DrawLabel();
  // Places the label with its anchor on the document point, kept inside the canvas bounds, and
  // stamps the activity time. A point that is not finite, given or mapped, changes nothing.
  uint32_t MoveTo(float x, float y);
  // The layer's bitmap was made anew (and cleared): the transform is set again, the label redrawn.
  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override;

  // The manager lets go: manager, compositor and layer are forgotten and the layer is no longer
  // observed; every operation then finds no layer.
  void Detach();

  uint32_t UserId() const { return user_id_; }
  uint32_t Colour() const { return colour_; }
  const std::wstring& Label() const { return label_; }
  // On the engine's millisecond clock.
  uint32_t LastActivity() const { return last_activity_; }
  // kAnnoNoLayerId once detached.
  uint32_t LayerId() const { return layer_id_; }
  // The indicator's layer, or null when it has none or the compositor no longer holds it.
  CAnnoLayer* Layer() const;

 private:
  CWbIndicatorMgr* manager_;     // not owned; null once detached
  CAnnoCompositor* compositor_;  // not owned; null once detached
  uint32_t layer_id_;
  std::wstring label_;
  uint32_t colour_;
  uint32_t last_activity_;
  uint32_t user_id_;
};
