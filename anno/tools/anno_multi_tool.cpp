// The multi-pointer tool: one inner pen per drawing pointer, the strokes they finish held back
// until the last pointer lifts, and the feedback layer kept in step with the pointers left.
#include "anno/tools/anno_multi_tool.h"

#include <cmath>
#include <utility>

#include "anno/tools/anno_tool_format.h"
#include "anno/tools/anno_tool_pen.h"
#include "anno/tools/anno_tool_shape_detector.h"
#include "engine/anno_log.h"
#include "render/anno_layer_draw_session.h"

namespace {

// Results are combined with |=, so one failed step marks the whole call as failed while the later
// steps still run.
constexpr uint32_t kFailed = 1;

// The tool types the multi tool is built for, and the one that sets up without a pen.
constexpr uint32_t kMultiSmoothPens = 28;
constexpr uint32_t kMultiPens = 29;
constexpr uint32_t kMultiThicknessPens = 30;
constexpr uint32_t kMultiShapeDetectors = 34;
constexpr uint32_t kMultiNoPen = 35;

constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr float kOpaque = 1.0f;
constexpr uint32_t kPenWidth = 2;
constexpr uint32_t kWhitePenWidth = 32;

constexpr float kNearZero = 1e-6f;

// Both bounds are exclusive. NaN fails the comparisons and therefore does not count as zero.
bool CountsAsZero(float value) { return value > -kNearZero && value < kNearZero; }

// Has to name the same types as the cases of NewPen: a type listed only there would fail in
// InitFormat, one listed only here would get a format but no pen for any pointer.
bool HasPen(uint32_t tool_type) {
  return tool_type == kMultiSmoothPens || tool_type == kMultiPens ||
         tool_type == kMultiThicknessPens || tool_type == kMultiShapeDetectors;
}

bool IsPointerCode(uint32_t code) {
  return code == kAnnoPointerUpdate || code == kAnnoPointerDown || code == kAnnoPointerUp ||
         code == kAnnoPointerDownAgain;
}

// The caller wraps the raw pointer in a reference at once. Type 35 ends in the default case, so
// with it ToolForPointer refuses every pointer.
CAnnoTool* NewPen(uint32_t tool_type, const CAnnoAppSettings* settings) {
  switch (tool_type) {
    case kMultiSmoothPens:
      return new CAnnoToolSmoothPen(tool_type, settings);
    case kMultiPens:
      return new CAnnoToolScribble(tool_type, settings);
    case kMultiThicknessPens:
      return new CAnnoToolThicknessPen(tool_type, settings);
    case kMultiShapeDetectors:
      return new CAnnoToolShapeDetector(tool_type, settings);
    default:
      return nullptr;
  }
}

}  // namespace

CAnnoMultiTool::CAnnoMultiTool(uint32_t tool_type, const CAnnoAppSettings* settings)
    : CAnnoTool(tool_type, settings) {}

CAnnoMultiTool::~CAnnoMultiTool() {
  // Nothing is handed over here; strokes not yet given to the owner are simply released. The pens
  // in active_ are also in pool_, so the loop below reaches every one of them.
  collected_.clear();
  active_.clear();
  // The pens outlive no owner: one still held elsewhere must not call back into this tool.
  for (const CAnnoRefPtr<CAnnoTool>& pen : pool_) pen->SetOwner(nullptr);
  pool_.clear();
}

// ---- Set-up -------------------------------------------------------------------------------------

uint32_t CAnnoMultiTool::InitFormat() {
  // Host units: SetFormat scales the width by the tool's display scale.
  if (ToolType() == kMultiNoPen) return SetFormat({}, AnnoRoundPenFormat(0, 0.0f, 0));
  if (!HasPen(ToolType())) return kFailed;
  const bool white = ToolType() == kMultiPens;
  return SetFormat(
      {}, AnnoRoundPenFormat(white ? kWhite : kRed, kOpaque, white ? kWhitePenWidth : kPenWidth));
}

uint32_t CAnnoMultiTool::InitFlags() {
  flags_ |= kAnnoToolTakesPointerMessages;
  switch (ToolType()) {
    case kMultiSmoothPens:
    case kMultiPens:
    case kMultiThicknessPens:
      // FinishPointer tests the flag and not the settings, so the sharer value counts as it stands
      // at this call.
      if (settings_ != nullptr && settings_->sharer != 0) flags_ |= kAnnoToolClearsFeedbackAtEnd;
      return 0;
    case kMultiShapeDetectors:
      flags_ |= kAnnoToolRedrawsInnerOverlays;
      return 0;
    case kMultiNoPen:
      return 0;
    default:
      return kFailed;
  }
}

uint32_t CAnnoMultiTool::Activate() {
  // Deactivate took the owner from the pens that stayed in the pool. Pens made later get theirs in
  // NewInnerTool.
  for (const CAnnoRefPtr<CAnnoTool>& pen : pool_) pen->SetOwner(this);
  return 0;
}

uint32_t CAnnoMultiTool::Deactivate() {
  uint32_t result = HandOverCollected();
  result |= DropActivePointers();
  result |= UpdateOwnDrawingState();
  // Comes last, so that whatever the pens send while they are being cancelled still finds this
  // tool as their owner.
  for (const CAnnoRefPtr<CAnnoTool>& pen : pool_) pen->SetOwner(nullptr);
  return result;
}

uint32_t CAnnoMultiTool::Reset() {
  // What other pointers finished is kept, not dropped with the pointers still down.
  uint32_t result = HandOverCollected();
  result |= DropActivePointers();
  return result | UpdateOwnDrawingState();
}

// The handled argument stays as the caller set it.
uint32_t CAnnoMultiTool::HandleMessage(const AnnoToolMessage&, bool&) { return 0; }

// ---- Pointer input ------------------------------------------------------------------------------

uint32_t CAnnoMultiTool::HandlePointerMessage(const AnnoPointerEvent& event, bool& handled) {
  // A code no pen knows would only borrow a pen to do nothing; the no-pointer id is no pointer.
  if (!IsPointerCode(event.code)) {
    ANNO_LOG_WARNING("[CAnnoMultiTool::HandlePointerMessage] unknown pointer code %u", event.code);
    handled = false;
    return kFailed;
  }
  if (event.pointer_id == kAnnoNoPointer) {
    ANNO_LOG_WARNING("[CAnnoMultiTool::HandlePointerMessage] event without pointer id");
    handled = false;
    return kFailed;
  }
  uint32_t result = 0;
  // Held for the event: what the pen tells its owners may deactivate this tool meanwhile.
  const CAnnoRefPtr<CAnnoTool> pen =
      CAnnoRefPtr<CAnnoTool>::AddRef(ToolForPointer(event.pointer_id, result));
  if (!pen) return result | kFailed;
  result |= pen->HandlePointerEvent(event, handled);
  // The pen's state, not the event code, decides that the pointer is done. A stroke finished
  // during the call above came in through OnCmd and already lies in collected_. An event that
  // leaves the pen idle without any stroke ends the pointer's hold on it too.
  if (pen->DrawingState() == kAnnoToolIdle) result |= FinishPointer(event.pointer_id);
  return result | UpdateOwnDrawingState();
}

CAnnoTool* CAnnoMultiTool::ActiveTool(uint32_t pointer_id) const {
  const auto it = active_.find(pointer_id);
  return it == active_.end() ? nullptr : it->second.Get();
}

// The pointer returned is borrowed: pool_ and active_ hold the references. The result argument
// only collects set-up errors of a new pen, which is used all the same.
CAnnoTool* CAnnoMultiTool::ToolForPointer(uint32_t pointer_id, uint32_t& result) {
  if (const auto it = active_.find(pointer_id); it != active_.end()) return it->second.Get();
  CAnnoRefPtr<CAnnoTool> pen;
  for (const CAnnoRefPtr<CAnnoTool>& candidate : pool_) {
    // Idle stands for free. This relies on HandlePointerMessage ending a pointer as soon as its
    // pen is idle; a pen left idle in active_ could otherwise be given to two pointers.
    if (candidate->DrawingState() == kAnnoToolIdle) {
      pen = candidate;
      break;
    }
  }
  if (!pen) {
    // With ten pointers drawing, the pool holds 10 pens and none is idle, so an eleventh pointer
    // gets null. Once one of the ten lifts, its pen is idle and the next new pointer takes it.
    if (pool_.size() >= kPoolLimit) {
      ANNO_LOG_WARNING(
          "[CAnnoMultiTool::HandlePointerMessage] pointer %u refused: %zu draw already", pointer_id,
          active_.size());
      return nullptr;
    }
    pen = NewInnerTool(result);
    if (!pen) return nullptr;
    pool_.push_back(pen);
  }
  // Read before the move below, which hands this reference to the map.
  CAnnoTool* chosen = pen.Get();
  active_.emplace(pointer_id, std::move(pen));
  return chosen;
}

CAnnoRefPtr<CAnnoTool> CAnnoMultiTool::NewInnerTool(uint32_t& result) {
  CAnnoRefPtr<CAnnoTool> pen = CAnnoRefPtr<CAnnoTool>::AddRef(NewPen(ToolType(), settings_));
  if (!pen) return nullptr;
  // The pen starts with its own defaults, set up under this owner, and then has flags, scale and
  // format replaced by what the multi tool uses now.
  pen->SetOwner(this);
  result |= pen->UpdateCursor();
  result |= pen->InitFormat();
  result |= pen->InitFlags();
  // The pen takes pointer messages itself and leaves the feedback layer to the multi tool.
  pen->SetFlags(static_cast<uint16_t>((pen->Flags() | kAnnoToolTakesPointerMessages) &
                                      ~kAnnoToolClearsFeedbackAtEnd));
  // The format is passed on in host units because the pen's SetFormat scales the width itself.
  // Handing over the scaled one would scale twice: a width of 2 at scale 2 is 4 here and would
  // become 8 in the pen.
  tagAnnoRect size{};
  tagAnnoToolFormat format = AnnoEmptyToolFormat();
  UnscaleRect(size, format);
  // The scale has to be in place before SetFormat, which scales the width by it. A zero scale is
  // not passed on, and the pen keeps its own.
  if (!CountsAsZero(ToolScale())) {
    result |= pen->SetToolScale(ToolScale());
    result |= pen->SetScale(ToolScale());
  }
  result |= pen->SetFormat(size, format);
  return pen;
}

uint32_t CAnnoMultiTool::FinishPointer(uint32_t pointer_id) {
  active_.erase(pointer_id);
  uint32_t result = 0;
  // Strokes wait for the last pointer. If two draw and the first lifts, its stroke stays in
  // collected_; when the second lifts, both go to the owner in finish order, before the layer is
  // cleared below.
  if (active_.empty()) result |= HandOverCollected();
  if ((flags_ & kAnnoToolClearsFeedbackAtEnd) != 0 && active_.empty()) {
    result |= ClearFeedbackLayer(Owner());
  }
  // The finished pointer has left active_ by now, so its stroke is drawn as a collected object and
  // not again as a track. After a hand-over with no pointer left, the redraw just leaves the layer
  // cleared.
  if ((flags_ & kAnnoToolRedrawsInnerOverlays) != 0) result |= RedrawFeedback();
  return result;
}

uint32_t CAnnoMultiTool::RedrawFeedback() {
  CAnnoCmdObserver* owner = Owner();
  uint32_t result = ClearFeedbackLayer(owner);
  CAnnoLayer* layer =
      owner != nullptr ? owner->GetLayer(kAnnoFeedbackLayer, kAnnoAnyLayerId) : nullptr;
  if (layer == nullptr) return result | kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return result | kFailed;
  for (const auto& [pointer_id, pen] : active_) result |= pen->DrawOverlay(session);
  // The owner does not have these strokes yet, so clearing the layer would make them vanish unless
  // they were drawn again here.
  for (const CAnnoRefPtr<CAnnoObj>& object : collected_) result |= object->Draw(context);
  return result | session.End();
}

uint32_t CAnnoMultiTool::UpdateOwnDrawingState() {
  const uint32_t state = active_.empty() ? kAnnoToolIdle : kAnnoToolDrawing;
  return SetDrawingState(state);
}

uint32_t CAnnoMultiTool::HandOverCollected() {
  CAnnoCmdObserver* owner = Owner();
  // Kept until an owner is there to take them.
  if (owner == nullptr) return kFailed;
  // Taken out first: the owner may send new input while it adds them.
  std::vector<CAnnoRefPtr<CAnnoObj>> objects = std::exchange(collected_, {});
  uint32_t result = 0;
  for (const CAnnoRefPtr<CAnnoObj>& object : objects) {
    bool handled = false;
    // The local vector holds the references throughout the loop. An object whose command fails is
    // not put back for another try; the failure shows only in the result.
    result |= owner->OnCmd(kAnnoToolCmdAddObj, object.Get(), handled);
  }
  return result;
}

uint32_t CAnnoMultiTool::DropActivePointers() {
  // Emptied first, so that calls coming back during the cancelling see no active pointers and
  // cannot disturb the loop.
  std::map<uint32_t, CAnnoRefPtr<CAnnoTool>> dropped = std::exchange(active_, {});
  uint32_t result = 0;
  for (const auto& [pointer_id, pen] : dropped) {
    if (pen->DrawingState() == kAnnoToolIdle) continue;
    bool handled = false;
    result |= pen->CancelDrawing(handled);
    // Its press never ended: a fresh pen serves the next pointer instead.
    pen->SetOwner(nullptr);
    // The reference pen belongs to dropped, so it stays valid while pool_ shifts its elements, and
    // the tool itself lives at least until this method returns. The shorter pool makes room for
    // new pens.
    std::erase(pool_, pen);
  }
  return result;
}

// ---- Format and scale ---------------------------------------------------------------------------

uint32_t CAnnoMultiTool::OnFormatChanged(const tagAnnoRect& size, const tagAnnoToolFormat& format) {
  uint32_t result = 0;
  // Reaches idle pens as well as drawing ones, since an idle pen is reused without being set up
  // again.
  for (const CAnnoRefPtr<CAnnoTool>& pen : pool_) result |= pen->SetFormat(size, format);
  return result;
}

uint32_t CAnnoMultiTool::SetScale(float scale) {
  uint32_t result = 0;
  for (const CAnnoRefPtr<CAnnoTool>& pen : pool_) {
    // A zero scale leaves each pen at the scale it has. The failure is counted per pen, so an
    // empty pool answers 0.
    if (CountsAsZero(scale)) {
      result |= kFailed;
      continue;
    }
    result |= pen->SetToolScale(scale);
    result |= pen->SetScale(scale);
  }
  return result;
}

// ---- The inner pens' owner ----------------------------------------------------------------------

uint32_t CAnnoMultiTool::OnCmd(uint32_t command, void* parameter, bool& handled) {
  CAnnoCmdObserver* owner = Owner();
  // Tested before the command is looked at: without an owner even a finished stroke is refused and
  // not collected.
  if (owner == nullptr) return kFailed;
  if (command != kAnnoToolCmdAddObj) return owner->OnCmd(command, parameter, handled);
  auto* object = static_cast<CAnnoObj*>(parameter);
  if (object == nullptr) return kFailed;
  // The list takes a reference of its own, so the stroke stays alive until the hand-over whatever
  // the pen does with its own.
  collected_.push_back(CAnnoRefPtr<CAnnoObj>::AddRef(object));
  handled = true;
  return 0;
}

uint32_t CAnnoMultiTool::OnNotify(uint32_t code, uint32_t parameter, uintptr_t value) {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->OnNotify(code, parameter, value) : kFailed;
}

CAnnoRefPtr<CAnnoObj> CAnnoMultiTool::CreateObj(uint32_t object_type) {
  // The objects come from the real owner, which gives each a fresh id, so strokes drawn side by
  // side do not share one.
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->CreateObj(object_type) : nullptr;
}

CAnnoLayer* CAnnoMultiTool::CreateLayer(const tagAnnoLayerDesc& desc) {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->CreateLayer(desc) : nullptr;
}

void* CAnnoMultiTool::GetWindowHandle() {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->GetWindowHandle() : nullptr;
}

tagAnnoWindow CAnnoMultiTool::GetViewTransform() {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->GetViewTransform() : tagAnnoWindow{};
}

CAnnoLayer* CAnnoMultiTool::GetLayer(uint32_t layer_number, uint32_t layer_id) {
  // All pens get the same feedback layer. One that cleared it at its own end would wipe the tracks
  // of the others, which is why NewInnerTool removes that flag.
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->GetLayer(layer_number, layer_id) : nullptr;
}

CAnnoNameTag* CAnnoMultiTool::GetNameTag(uint32_t user_id) {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->GetNameTag(user_id) : nullptr;
}

tagAnnoOwnerInfo CAnnoMultiTool::QueryInfo() {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->QueryInfo() : tagAnnoOwnerInfo{};
}

tagAnnoOwnerInfo CAnnoMultiTool::QueryInfoEx(bool flag) {
  CAnnoCmdObserver* owner = Owner();
  return owner != nullptr ? owner->QueryInfoEx(flag) : tagAnnoOwnerInfo{};
}

void CAnnoMultiTool::DocToView(tagAnnoPoint& point) {
  // Without an owner the point keeps its document coordinates.
  if (CAnnoCmdObserver* owner = Owner(); owner != nullptr) owner->DocToView(point);
}

void CAnnoMultiTool::ViewToDoc(tagAnnoPoint&) {}
