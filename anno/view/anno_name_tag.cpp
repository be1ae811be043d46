// A name tag's layer, its showing and hiding with the auto-hide countdown, its placement inside
// the canvas, and the redraw of its label when the layer's bitmap is made anew.
#include "anno/view/anno_name_tag.h"

#include <cmath>

#include "anno/view/anno_name_tag_label.h"
#include "anno/view/anno_name_tag_pool_impl.h"
#include "engine/anno_log.h"
#include "render/anno_bitmap.h"
#include "render/anno_compositor.h"
#include "render/anno_layer_desc.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFailed = 1;

// A coordinate of the tag's corner kept inside a canvas extent: before the near edge it becomes
// 0, past the point where the tag would leave the far edge it is pulled back to that point.
float KeptInside(float coordinate, uint32_t canvas_extent, int32_t tag_extent) {
  if (coordinate < 0) return 0;
  const float last = static_cast<float>(static_cast<double>(canvas_extent) - tag_extent);
  return coordinate > last ? last : coordinate;
}

}  // namespace

float AnnoNameTagScale() { return AnnoLabelScale(); }

CAnnoTransform AnnoNameTagTransform(float scale) {
  return AnnoLabelTransform(scale, kAnnoNameTagHeight);
}

CAnnoNameTagImpl::CAnnoNameTagImpl(CAnnoNameTagPoolImpl* pool, CAnnoCompositor* compositor,
                                   uint32_t user_id)
    : pool_(pool), compositor_(compositor), user_id_(user_id) {}

CAnnoNameTagImpl::~CAnnoNameTagImpl() {
  StopCountdown();
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return;
  if (layer->Observer() == this) layer->SetObserver(nullptr);
  compositor_->DestroyLayer(layer_id_);
}

uint32_t CAnnoNameTagImpl::CreateLayer(const std::wstring& name) {
  if (compositor_ == nullptr) {
    ANNO_LOG_WARNING("[CAnnoNameTag::CreateLayer] no compositor; the tag has no layer");
    return kFailed;
  }
  const float scale = AnnoNameTagScale();
  const tagAnnoLayerDesc desc{{0, 0, std::trunc(kAnnoNameTagWidth * scale),
                               std::trunc(kAnnoNameTagHeight * scale)},
                              kAnnoPixelFormatBgra,
                              kAnnoNameTagLayerKind,
                              /*clear_color=*/0,
                              /*clear_alpha=*/0,
                              /*hidden=*/1,
                              /*scalable=*/0};
  CAnnoLayer* layer = compositor_->CreateLayer(&desc);
  if (layer == nullptr) {
    ANNO_LOG_WARNING("[CAnnoNameTag::CreateLayer] the compositor made no layer for user %u",
                     user_id_);
    return kFailed;
  }
  layer_id_ = layer->LayerId();
  layer->SetObserver(this);
  layer->DeviceContext()->SetTransform(AnnoNameTagTransform(scale));
  return DrawNameTagLabel(compositor_, layer_id_, name);
}

CAnnoLayer* CAnnoNameTagImpl::Layer() const {
  if (compositor_ == nullptr || layer_id_ == kAnnoNoLayerId) return nullptr;
  return compositor_->FindLayer(layer_id_);
}

void CAnnoNameTagImpl::StopCountdown() {
  if (!timer_) return;
  timer_->ClearModule();
  timer_.reset();  // may be the timer whose tick is running: it allows that
}

void CAnnoNameTagImpl::SetLayerShown(CAnnoLayer& layer, bool shown) {
  compositor_->SetLayerHidden(layer_id_, shown ? 1 : 0);
  layer.MarkDirty();
  // The compositor keeps no running mark of its own: presenting an unstarted one only puts the
  // layers on screen early.
  compositor_->Refresh();
}

uint32_t CAnnoNameTagImpl::Show(bool auto_hide) {
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  if (layer->IsHidden()) {
    SetLayerShown(*layer, true);
  } else {
    StopCountdown();  // a new Show starts the 3000 ms afresh
  }
  if (auto_hide && !timer_) {
    timer_ = CreateAnnoTimer(kAnnoNameTagAutoHideMs);
    timer_->SetModule(this);
  }
  return kOk;
}

uint32_t CAnnoNameTagImpl::Hide() {
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) {
    StopCountdown();  // nothing left for it to hide
    return kFailed;
  }
  if (!layer->IsHidden()) SetLayerShown(*layer, false);
  StopCountdown();
  return kOk;
}

uint32_t CAnnoNameTagImpl::MoveTo(const tagAnnoPointF& doc_point) {
  CAnnoNameTagPoolObserver* observer = pool_ != nullptr ? pool_->Observer() : nullptr;
  if (Layer() == nullptr || observer == nullptr) return kFailed;
  const tagAnnoPointF view_point = observer->DocPointToView(doc_point);
  uint32_t canvas_width = 0;
  uint32_t canvas_height = 0;
  const uint32_t result = observer->GetCanvasPixelSize(canvas_width, canvas_height);
  if (result != kOk) {
    ANNO_LOG_WARNING("[CAnnoNameTag::MoveTo] no canvas size (%u); the tag stays", result);
    return result;
  }
  // Looked up again: the observer's answers may have changed the compositor's layers.
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  const tagAnnoSize size = layer->Size();
  const float scale = AnnoNameTagScale();
  const tagAnnoPointF position{KeptInside(scale * view_point.x, canvas_width, size.width),
                               KeptInside(scale * view_point.y, canvas_height, size.height)};
  return layer->SetPosition(position);
}

uint32_t CAnnoNameTagImpl::OnTimer() { return Hide(); }

int32_t CAnnoNameTagImpl::OnLayerResized(uint64_t packed_size, uint32_t layer_id) {
  (void)packed_size;  // the label is always drawn at 80 x 20 points
  if (layer_id != layer_id_) return kFailed;
  CAnnoLayer* layer = Layer();
  if (layer == nullptr) return kFailed;
  layer->DeviceContext()->SetTransform(AnnoNameTagTransform(AnnoNameTagScale()));
  const std::wstring name = pool_ != nullptr ? pool_->NameForRedraw(user_id_) : std::wstring();
  return static_cast<int32_t>(DrawNameTagLabel(compositor_, layer_id_, name));
}
