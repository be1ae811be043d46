// The host of an in-canvas text box: who is told about style changes and pan requests, whose
// view geometry places the box on screen, and whose layer the box draws on.
#pragma once

#include <cstdint>

class CAnnoLayer;

// Notification codes a text box sends its host.
inline constexpr uint32_t kAnnoTextBoxNotifyObject = 21;     // argument: object reference
inline constexpr uint32_t kAnnoTextBoxNotifyPan = 22;        // argument: shared offset
inline constexpr uint32_t kAnnoTextBoxNotifyStyle = 52;      // argument: object reference
// The layer the host draws text on.
inline constexpr uint32_t kAnnoTextBoxLayerKind = 4;
inline constexpr uint32_t kAnnoTextBoxLayerAny = 0xFFFFFFFF;

// The part of the host's view geometry a text box reads.
struct tagAnnoTextBoxViewGeometry {
  float offset_y;  // the view's vertical offset
  float scale;     // the view's scale
};

class CAnnoTextBoxHost {
 public:
  virtual ~CAnnoTextBoxHost() = default;
  // code 52 and 21: argument is a const std::shared_ptr<CAnnoTextBoxObject>*; code 22: a
  // const std::shared_ptr<tagAnnoPointF>*. result points to a byte initialised to 0.
  virtual void Notify(uint32_t code, const void* argument, uint8_t* result) = 0;
  virtual tagAnnoTextBoxViewGeometry GetViewGeometry() const = 0;
  // The layer of that kind and id, or null.
  virtual CAnnoLayer* GetLayer(uint32_t kind, uint32_t id) = 0;
};
