// CAnnoToolSpotlight: a small glowing spot that follows the pointer over the canvas, brighter
// while the button is held, so that a presenter can point without drawing. The spot lives in a
// layer of its own that the tool asks its owner for once; nothing reaches the document.
#pragma once

#include <cstdint>

#include "anno/tools/anno_tool.h"
#include "engine/anno_app_settings.h"
#include "render/anno_layer.h"

// Tool type 3. Results: 0 success; 1 without owner or spot layer, or for a display scale that
// counts as zero; ORed with the drawing and notification results. Main thread only.
class CAnnoToolSpotlight final : public CAnnoTool, public CAnnoLayerObserver {
 public:
  // The spot is this many points square on any screen.
  static constexpr int32_t kSpotSide = 20;
  // Above the view's own layers and the name tags.
  static constexpr uint32_t kSpotZOrder = 12;

  CAnnoToolSpotlight(uint32_t tool_type, const CAnnoAppSettings* settings)
      : CAnnoTool(tool_type, settings) {}
  // Lets go of the spot layer's observer slot while the owner can still find the layer; the
  // layer itself stays with the owner.
  ~CAnnoToolSpotlight() override;
  CAnnoToolSpotlight(const CAnnoToolSpotlight&) = delete;
  CAnnoToolSpotlight& operator=(const CAnnoToolSpotlight&) = delete;

  // The size rectangle becomes (0, 0, 20, 20); the format is not used.
  uint32_t InitFormat() override;
  // Makes the spot layer on the first activation (found again by its id later), draws the
  // released look into it, keeps it hidden until the pointer is seen over the canvas, and enters
  // the drawing state.
  uint32_t Activate() override;
  // Hides the spot and leaves the drawing state.
  uint32_t Deactivate() override;
  // Moves, presses and releases inside and outside the canvas window move the spot and choose its
  // look; those from outside the window are left unhandled so that other receivers see them too.
  uint32_t HandleMessage(const AnnoToolMessage& message, bool& handled) override;
  // The spot layer's bitmap was made anew: the spot is drawn again (released look) while the tool
  // is in use. 1 for another layer or when the layer is gone.
  int32_t OnLayerResized(uint64_t packed_size, uint32_t layer_id) override;

  // Places the spot on the last point: hidden outside the canvas rectangle, else centred on the
  // point (in device pixels) and shown, drawn again when the look changed.
  uint32_t UpdateSpot(bool pressed);

  uint32_t LayerId() const { return layer_id_; }
  bool ShownPressed() const { return shown_pressed_; }

 private:
  // The owner's spot layer, or null.
  CAnnoLayer* SpotLayer() const;
  uint32_t DrawSpot(CAnnoLayer& layer, bool pressed);

  uint32_t layer_id_ = kAnnoNoLayerId;
  bool shown_pressed_ = false;  // the look the spot was last drawn in
};
