// The spotlight tool: the spot layer's life with the tool, the pointer messages that move it, and
// its placement in device pixels.
#include "anno/tools/anno_tool_spotlight.h"

#include "anno/doc/anno_float_convert.h"
#include "anno/tools/anno_cmd_observer.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_bitmap.h"
#include "render/anno_layer_draw_session.h"
#include "render/anno_radial_spot.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;
constexpr uint32_t kSpotClearColor = 0xFFFFFF;
constexpr float kSpotClearAlpha = 0.0f;

// What a message does to the spot: the look it asks for, and whether it counts as handled.
enum class SpotLook { kNone, kPressedFlag, kPressed, kReleased };
struct SpotMessage {
  uint32_t message;
  SpotLook look;
  bool handled;
};

constexpr SpotMessage kSpotMessages[] = {
    {kAnnoMsgMouseMove, SpotLook::kPressedFlag, true},
    {kAnnoMsgLButtonDown, SpotLook::kPressed, true},
    {kAnnoMsgLButtonUp, SpotLook::kReleased, true},
    {kAnnoMsgLButtonDoubleClick, SpotLook::kNone, true},
    // Buttons outside the canvas window stay unhandled: they are not the canvas's to take.
    {kAnnoMsgGlobalLButtonDown, SpotLook::kPressed, false},
    {kAnnoMsgGlobalRButtonDown, SpotLook::kPressed, false},
    {kAnnoMsgGlobalLButtonUp, SpotLook::kReleased, false},
    {kAnnoMsgGlobalRButtonUp, SpotLook::kReleased, false},
    {kAnnoMsgGlobalMove, SpotLook::kPressedFlag, true},
};

const SpotMessage* FindSpotMessage(uint32_t message) {
  for (const SpotMessage& row : kSpotMessages) {
    if (row.message == message) return &row;
  }
  return nullptr;
}

float SpotScale() { return GetDpiScale().BackingScale(); }

tagAnnoLayerDesc SpotLayerDesc(float scale) {
  const float side = static_cast<float>(CAnnoToolSpotlight::kSpotSide) * scale;
  tagAnnoLayerDesc desc{};
  desc.rect = {0, 0, side, side};
  desc.pixel_format = kAnnoPixelFormatBgra;
  desc.z_order = CAnnoToolSpotlight::kSpotZOrder;
  desc.clear_color = kSpotClearColor;
  desc.clear_alpha = kSpotClearAlpha;
  desc.hidden = 0;
  // A new compositor scale resizes the bitmap, and the tool draws the spot again.
  desc.scalable = 1;
  return desc;
}

// x outside [0, width) or y outside [0, height) of the canvas rectangle.
bool OutsideCanvas(const tagAnnoPoint& point, const tagAnnoRect& canvas) {
  const int64_t width = int64_t{canvas.right} - canvas.left;
  const int64_t height = int64_t{canvas.bottom} - canvas.top;
  return point.x < 0 || point.x >= width || point.y < 0 || point.y >= height;
}

}  // namespace

CAnnoToolSpotlight::~CAnnoToolSpotlight() {
  // An owner still set is alive (views clear it when they let a tool go): the layer must not call
  // a tool that is gone.
  if (CAnnoLayer* layer = SpotLayer(); layer != nullptr && layer->Observer() == this) {
    layer->SetObserver(nullptr);
  }
}

uint32_t CAnnoToolSpotlight::InitFormat() {
  tagAnnoRect size{};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  UnscaleRect(size, format);
  SetFormat({0, 0, kSpotSide, kSpotSide}, format);
  return kOk;
}

CAnnoLayer* CAnnoToolSpotlight::SpotLayer() const {
  CAnnoCmdObserver* owner = Owner();
  if (owner == nullptr || layer_id_ == kAnnoNoLayerId) return nullptr;
  return owner->GetLayer(kAnnoLayerById, layer_id_);
}

uint32_t CAnnoToolSpotlight::DrawSpot(CAnnoLayer& layer, bool pressed) {
  CAnnoLayerDrawSession session(&layer);
  uint32_t result = AnnoDrawRadialSpot(session, pressed);
  shown_pressed_ = pressed;
  return result | session.End();
}

uint32_t CAnnoToolSpotlight::Activate() {
  CAnnoLayer* layer = nullptr;
  if (layer_id_ == kAnnoNoLayerId) {
    const float scale = SpotScale();
    if (CountsAsZero(scale)) return kFailed;
    CAnnoCmdObserver* owner = Owner();
    if (owner == nullptr) return kFailed;
    layer = owner->CreateLayer(SpotLayerDesc(scale));
    if (layer == nullptr) return kFailed;
    layer_id_ = layer->LayerId();
  } else {
    layer = SpotLayer();
    if (layer == nullptr) return kFailed;
  }
  layer->SetObserver(this);
  uint32_t result = DrawSpot(*layer, /*pressed=*/false);
  // Hidden until the first pointer event over the canvas shows it.
  layer->SetVisible(false);
  if (DrawingState() != kAnnoToolDrawing) result |= SetDrawingState(kAnnoToolDrawing);
  return result;
}

uint32_t CAnnoToolSpotlight::Deactivate() {
  CAnnoLayer* layer = SpotLayer();
  if (layer == nullptr) return kFailed;
  layer->SetVisible(false);
  // Nothing of the tool is drawn while another tool is in use; the layer is not its to follow.
  if (layer->Observer() == this) layer->SetObserver(nullptr);
  if (DrawingState() != kAnnoToolIdle) return SetDrawingState(kAnnoToolIdle);
  return kOk;
}

uint32_t CAnnoToolSpotlight::HandleMessage(const AnnoToolMessage& message, bool& handled) {
  const SpotMessage* row = FindSpotMessage(message.message);
  if (row == nullptr) {
    handled = false;
    return kOk;
  }
  last_point_ = {AnnoMessagePointX(message.lParam), AnnoMessagePointY(message.lParam)};
  uint32_t result = kOk;
  switch (row->look) {
    case SpotLook::kNone:
      break;
    case SpotLook::kPressedFlag:
      result = UpdateSpot(IsPressed());
      break;
    case SpotLook::kPressed:
      result = UpdateSpot(true);
      break;
    case SpotLook::kReleased:
      result = UpdateSpot(false);
      break;
  }
  handled = row->handled;
  return result;
}

uint32_t CAnnoToolSpotlight::UpdateSpot(bool pressed) {
  CAnnoLayer* layer = SpotLayer();
  if (layer == nullptr) return kFailed;
  if (OutsideCanvas(last_point_, Owner()->GetViewTransform().rect)) {
    // The look the spot is drawn in stays remembered: should the button change out here, the
    // spot is drawn again when the pointer comes back.
    layer->SetVisible(false);
    return kOk;
  }
  uint32_t result = kOk;
  if (pressed != shown_pressed_) result |= DrawSpot(*layer, pressed);
  const float scale = SpotScale();
  if (CountsAsZero(scale)) return kFailed;
  const tagAnnoSize size = layer->Size();
  const tagAnnoPointF centred{
      static_cast<float>(last_point_.x) * scale - static_cast<float>(size.width) * 0.5f,
      static_cast<float>(last_point_.y) * scale - static_cast<float>(size.height) * 0.5f};
  result |= layer->SetPosition(centred);
  layer->SetVisible(true);
  return result;
}

int32_t CAnnoToolSpotlight::OnLayerResized(uint64_t /*packed_size*/, uint32_t layer_id) {
  if (layer_id != layer_id_) return kFailed;
  if (DrawingState() != kAnnoToolDrawing) return kOk;
  CAnnoLayer* layer = SpotLayer();
  if (layer == nullptr) return kFailed;
  return static_cast<int32_t>(DrawSpot(*layer, /*pressed=*/false));
}
