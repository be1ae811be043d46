// What the local view makes of document events: redraws (at once, merged into the next 60 ms
// tick, or, on an attendee, after the presenter's acknowledgement has waited out its interval),
// name tags of new objects, cleared layers, and the fading of transient objects.
#include <algorithm>
#include <optional>
#include <vector>

#include "anno/doc/anno_doc.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_viewer_doc.h"
#include "anno/view/anno_local_view_impl.h"
#include "anno/view/anno_local_view_impl_p.h"
#include "engine/anno_log.h"
#include "engine/anno_ms_clock.h"
#include "render/anno_compositor.h"
#include "render/anno_dirty_rect.h"
#include "render/anno_layer_draw_session.h"

using namespace anno_local_view;

namespace {

using Kind = AnnoDocEventKind;

// How much opacity a fading object loses per tick.
constexpr float kFadeStep = 0.1f;
// A new object's name tag sits this far below its label point.
constexpr float kNameTagDrop = 5.0f;
// The acknowledgement's delay grows by this much per millisecond the acknowledged PDU travelled.
constexpr uint32_t kAckDelayPerElapsedMs = 8;
constexpr uint32_t kMsPerSecond = 1000;
// The page-change record's first word for the second report of a removed page.
constexpr uint32_t kPageChangeNewCurrent = 4;

bool InRange(Kind kind, Kind first, Kind last) {
  const auto value = static_cast<uint32_t>(kind);
  return value >= static_cast<uint32_t>(first) && value <= static_cast<uint32_t>(last);
}

// The fading set loses the objects whose opacity ran out. The set keeps no way to take one member
// out, so it is emptied and the others go back in their order, with their page and removal mark.
void DropFromFadingSet(CAnnoObjs& fading, const std::vector<CAnnoObj*>& leaving) {
  if (leaving.empty()) return;
  struct Kept {
    CAnnoRefPtr<CAnnoObj> object;
    CAnnoObjObserver* observer;
    bool removed;
  };
  std::vector<Kept> kept;
  fading.ForEachMember([&](CAnnoObj& member) {
    if (std::find(leaving.begin(), leaving.end(), &member) != leaving.end()) return;
    const bool removed = (member.StateFlags() & CAnnoObj::kStateRemoved) != 0;
    kept.push_back({CAnnoRefPtr<CAnnoObj>::AddRef(&member), member.Observer(), removed});
  });
  fading.Clear();  // the leaving objects are released here
  for (Kept& entry : kept) {
    fading.AddObj(entry.object.Get());
    entry.object->SetObserver(entry.observer);
    uint32_t marked = 0;
    if (entry.removed) fading.RemoveObj(entry.object.Get(), marked);
  }
}

// Clears the layer to transparent inside a draw session, then lets draw add to it; the ORed
// results, 1 without the layer or its device context.
template <typename Draw>
uint32_t ClearThenDraw(CAnnoLayer* layer, Draw draw) {
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  CAnnoDeviceContext* context = session.DeviceContext();
  if (context == nullptr) return kFailed;
  const uint32_t clear = kClearColor;
  const uint32_t result = context->ClearAndInvalidate(&clear, kClearAlpha);
  return result | draw(*context);
}

// The changed area grows by this many pixels on every side before it is redrawn.
constexpr int32_t kAreaPixelMargin = kAnnoDirtyAreaMargin;

// Where the object's drawing lay: a stroke's boxes along its line, another object's redraw
// rectangle, every member of a group.
void AddChangedArea(CAnnoObj& object, CAnnoDeviceContext* context, CAnnoRedrawArea& area) {
  if (CAnnoObjs* group = object.AsGroup(); group != nullptr) {
    group->ForEachMember([&](CAnnoObj& member) { AddChangedArea(member, context, area); });
    return;
  }
  if (const auto* stroke = dynamic_cast<const CAnnoObjScribble*>(&object); stroke != nullptr) {
    stroke->AddDrawnRects(area);
    return;
  }
  area.Add(object.GetRedrawRect(context));
}

bool IsEmptyArea(const tagAnnoRect& area) {
  return area.right < area.left || area.bottom < area.top;
}

std::optional<tagAnnoRect> AreaPixels(CAnnoDeviceContext& context, const tagAnnoRect& area) {
  CAnnoBitmap* target = context.Target();
  if (target == nullptr || IsEmptyArea(area)) return std::nullopt;
  CAnnoTransform transform;
  context.GetTransform(transform);
  const uint64_t size = target->GetSize();
  const int32_t width = AnnoPackedWidth(size);
  const int32_t height = AnnoPackedHeight(size);
  CAnnoDirtyRect mapped;
  const tagAnnoRectF drawn{static_cast<float>(area.left), static_cast<float>(area.top),
                           static_cast<float>(area.right), static_cast<float>(area.bottom)};
  if (!mapped.UniteDrawn(drawn, 0, transform, width, height) || mapped.IsEmpty()) {
    return std::nullopt;
  }
  // Whole pixels, one more on every side for the rounding of the mapping, clamped to the target.
  const tagAnnoRect& r = mapped.Rect();
  const int32_t grow = kAreaPixelMargin + 1;
  tagAnnoRect pixels{std::max(0, r.left - grow), std::max(0, r.top - grow),
                     std::min(width, r.right + grow), std::min(height, r.bottom + grow)};
  if (pixels.right <= pixels.left || pixels.bottom <= pixels.top) return std::nullopt;
  return pixels;
}

uint32_t ToDocumentArea(CAnnoDeviceContext& context, tagAnnoRect& area) {
  CAnnoTransform transform;
  context.GetTransform(transform);
  if (transform.UnmapRect(area) != kOk) return kFailed;
  area = {std::min(area.left, area.right) - 1, std::min(area.top, area.bottom) - 1,
          std::max(area.left, area.right) + 1, std::max(area.top, area.bottom) + 1};
  return kOk;
}

// What of the object the full redraw paints inside area: strokes only their pieces near it.
uint32_t DrawObjectInArea(CAnnoObj& object, const CAnnoRedrawArea& area,
                          CAnnoDeviceContext* context) {
  if (!area.Meets(object.GetRedrawRect(context))) return kOk;
  if (auto* stroke = dynamic_cast<CAnnoObjScribble*>(&object); stroke != nullptr) {
    return stroke->DrawInArea(context, area);
  }
  return object.Draw(context);
}

}  // namespace

// ---- Refresh transactions -----------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::CAnnoRefreshViewTransaction::Execute() {
  // Redrawing now would wipe the stroke the participant is drawing.
  if (owner_.AttendeeIsDrawing()) return kFailed;
  return owner_.Refresh();
}

bool CAnnoLocalViewImpl::CAnnoRefreshViewTransaction::IsDue() {
  if (owner_.AttendeeIsDrawing()) return false;
  return IntervalElapsed();
}

CAnnoLocalViewImpl::CAnnoAttendeeRefreshController::CAnnoAttendeeRefreshController(
    CAnnoLocalViewImpl& owner)
    : owner_(owner), timer_(CreateAnnoTimer(kAttendeeRefreshPeriodMs)) {
  timer_->SetModule(this);
}

CAnnoLocalViewImpl::CAnnoAttendeeRefreshController::~CAnnoAttendeeRefreshController() {
  StopTimer();
  pending_.clear();
}

void CAnnoLocalViewImpl::CAnnoAttendeeRefreshController::StopTimer() {
  if (!timer_) return;
  timer_->ClearModule();
  timer_.reset();
}

void CAnnoLocalViewImpl::CAnnoAttendeeRefreshController::Schedule(uint32_t interval_ms) {
  auto* transaction = new CAnnoRefreshViewTransaction(owner_, interval_ms, AnnoMsClockNow());
  pending_.push_back(CAnnoRefPtr<CAnnoTransaction>::AddRef(transaction));
}

uint32_t CAnnoLocalViewImpl::CAnnoAttendeeRefreshController::OnTimer() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    if ((*it)->IsDue()) {
      it = pending_.erase(it);
      refresh_needed_ = true;
    } else {
      ++it;
    }
  }
  // One redraw once the last acknowledgement is due, and never in the middle of a stroke.
  if (!pending_.empty() || !refresh_needed_ || owner_.ToolIsDrawing()) return kOk;
  refresh_needed_ = false;
  owner_.Refresh();
  return kOk;
}

void CAnnoLocalViewImpl::CAnnoAnimationDetector::StartTimer() {
  if (timer_ != nullptr) return;
  timer_ = CreateAnnoTimer(kFadePeriodMs);
  timer_->SetModule(this);
}

void CAnnoLocalViewImpl::CAnnoAnimationDetector::StopTimer() {
  if (timer_ == nullptr) return;
  timer_->ClearModule();
  timer_.reset();
}

uint32_t CAnnoLocalViewImpl::RequestRefresh() {
  refresh_merge_.SetPending();
  return kOk;
}

uint32_t CAnnoLocalViewImpl::OnRefreshRequested() { return RequestRefresh(); }

uint32_t CAnnoLocalViewImpl::RefreshAfterObjectChange(uint32_t flag) {
  if (flag != 0) return RequestRefresh();
  return EndToolEditing() | Refresh();
}

// ---- Refresh ------------------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::Refresh() {
  if (compositor_ == nullptr) return kOk;
  if (IsPresenter()) {
    CAnnoLayer* layer = ViewLayer(kMainLayer);
    if (document == nullptr || layer == nullptr) return kFailed;
    uint32_t result = kOk;
    uint32_t color = kClearColor;
    float alpha = kClearAlpha;
    if (CAnnoPage* page = document->CurrentPage(); page != nullptr) {
      color = page->Color();
      alpha = page->FloatValue();
    } else {
      result |= kFailed;
    }
    CAnnoLayerDrawSession session(layer);
    CAnnoDeviceContext* context = session.DeviceContext();
    if (context == nullptr) return result | kFailed;
    result |= context->ClearAndInvalidate(&color, alpha);
    return result | document->Draw(context);
  }
  return ClearThenDraw(ViewLayer(kFeedbackLayer), [this](CAnnoDeviceContext& context) {
    return viewer_document != nullptr ? viewer_document->Draw(&context) : kFailed;
  });
}

uint32_t CAnnoLocalViewImpl::RedrawObjectArea(CAnnoObj& changed) {
  if (compositor_ == nullptr) return kOk;
  CAnnoLayer* layer = ViewLayer(kMainLayer);
  CAnnoPage* page = document != nullptr ? document->CurrentPage() : nullptr;
  CAnnoDeviceContext* context = layer != nullptr ? layer->DeviceContext() : nullptr;
  if (!IsPresenter() || page == nullptr || context == nullptr) return Refresh();
  CAnnoRedrawArea drawn;
  AddChangedArea(changed, context, drawn);
  // Whole pixels of the layer, and the same pixels in page coordinates: what an object paints
  // there is drawn again.
  std::vector<tagAnnoRect> pixels;
  CAnnoRedrawArea reach;
  for (const tagAnnoRect& rect : drawn.Rects()) {
    std::optional<tagAnnoRect> covered = AreaPixels(*context, rect);
    if (!covered) continue;
    pixels.push_back(*covered);
    if (ToDocumentArea(*context, *covered) != kOk) return Refresh();
    reach.Add(*covered);
  }
  if (pixels.empty()) return Refresh();

  CAnnoLayerDrawSession session(layer);
  if (context->PushDeviceClip(pixels) != kOk) return session.End() | Refresh();
  const uint32_t color = page->Color();
  uint32_t result = context->Clear(&color, page->FloatValue());
  const auto draw = [&reach, context](CAnnoObj& member) {
    return DrawObjectInArea(member, reach, context);
  };
  result |= page->Objects()->DrawEach(draw);
  result |= page->Arrows()->DrawEach(draw);
  result |= context->PopClip();
  for (const tagAnnoRect& rect : pixels) context->UniteDirtyRect(rect);
  return result;
}

uint32_t CAnnoLocalViewImpl::ClearLayer(size_t index) {
  return ClearThenDraw(ViewLayer(index), [](CAnnoDeviceContext&) { return kOk; });
}

uint32_t CAnnoLocalViewImpl::DrawObjectInto(size_t index, CAnnoObj& object) {
  CAnnoLayer* layer = ViewLayer(index);
  if (layer == nullptr) return kFailed;
  CAnnoLayerDrawSession session(layer);
  return session.BeginResult() | object.Draw(session.DeviceContext());
}

// ---- Document events ----------------------------------------------------------------------------

uint32_t CAnnoLocalViewImpl::OnDocEvent(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  if (IsPresenter()) {
    const uint32_t mode = settings_.mode;
    if (mode != kModeOverSharedScreen && mode != kModeSecondAnnotation && mode != kModeAnyHandle) {
      return kFailed;
    }
    return OnPresenterDocEvent(kind, event);
  }
  if (settings_.mode != kModeOverSharedScreen) return kFailed;
  return OnAttendeeDocEvent(kind, event);
}

uint32_t CAnnoLocalViewImpl::OnAttendeeDocEvent(AnnoDocEventKind kind,
                                                const tagAnnoDocEvent& event) {
  switch (kind) {
    case Kind::kDocRequestDrawAck:
      // The presenter's answer carries its display scale, which the application adopts.
      return Report(kEventDisplayScale, reinterpret_cast<uint64_t>(&event.scale), 0);
    case Kind::kAddPage:
    case Kind::kRemovePage:
    case Kind::kRestorePage:
    case Kind::kSwitchWhiteboard:
      return event.received == 1 ? Refresh() : kOk;
    case Kind::kAddObjAck:
      return ScheduleAttendeeRefresh(event);
    case Kind::kRemoveUserObj:
      // What this attendee still showed of its own strokes goes with them.
      return ClearLayer(kFeedbackLayer);
    default:
      return kOk;
  }
}

uint32_t CAnnoLocalViewImpl::OnPresenterDocEvent(AnnoDocEventKind kind,
                                                 const tagAnnoDocEvent& event) {
  if (!InRange(kind, Kind::kAddPage, Kind::kRestoreAllObjByHostNotice)) return kOk;
  switch (kind) {
    case Kind::kAddPage:
    case Kind::kRemovePage:
    case Kind::kRestorePage:
    case Kind::kSwitchWhiteboard:
      return OnPageChange(kind, event);
    case Kind::kAddObj:
      return OnObjectAdded(event);
    case Kind::kRemoveObj:
    case Kind::kRestoreObj:
      // One object (or a group) that went or came back: only the area it covers changed.
      if (event.received == 0 && event.object != nullptr) {
        return EndToolEditing() | RedrawObjectArea(*event.object);
      }
      return RefreshAfterObjectChange(event.received);
    case Kind::kRemoveUserObj:
    case Kind::kRestoreUserObj:
    case Kind::kRemoveOthersObj:
    case Kind::kRestoreOthersObj:
    case Kind::kRemoveAllObj:
      return RefreshAfterObjectChange(event.received);
    case Kind::kUnused11:
    case Kind::kUnused12:
    case Kind::kBeginEditObj:
    case Kind::kEndEditObj:
    case Kind::kBeginEditPageObj:
    case Kind::kEndEditPageObj:
    case Kind::kRedoChangeObj:
      return Refresh();
    case Kind::kChangeObj:
      if (event.object == nullptr) return kFailed;
      // A change still being edited is drawn by the editing tool.
      if (event.object->IsEditing()) return kOk;
      return Refresh();
    case Kind::kUndoChangeObj:
      return EndToolEditing() | Refresh();
    case Kind::kAddArrow:
    case Kind::kRemoveArrow:
    case Kind::kChangeArrow:
      return OnArrowEvent(event);
    case Kind::kRestoreAllObj:
      return event.received == 0 ? Refresh() : RequestRefresh();
    case Kind::kUnused31:
      return Report(kEventUserDrew, event.user_id, 0);
    case Kind::kAddTransientObj:
      return OnFadingObjectAdded(event);
    case Kind::kRemoveAllObjByHostNotice:
      return Report(kEventUserErased, event.user_id, 0);
    case Kind::kRestoreAllObjByHostNotice:
      return Report(kEventUserRestored, event.user_id, 0);
    default:
      return kOk;  // page syncs, acknowledgements and the host's own removals
  }
}

uint32_t CAnnoLocalViewImpl::OnPageChange(AnnoDocEventKind kind, const tagAnnoDocEvent& event) {
  if (document == nullptr) return kFailed;
  uint32_t result = Refresh();
  CAnnoPage* page = document->CurrentPage();
  const uint32_t page_number = page != nullptr ? page->PageNumber() : 0;
  const uint32_t page_count = document->Pages() != nullptr ? document->Pages()->PagesShown() : 0;
  result |= OnPageNumberChanged(page_number, page_count);
  const uint32_t change[4] = {static_cast<uint32_t>(kind) - 1, event.page_id, page_number,
                              page_count};
  result |= Report(kEventPageChanged, reinterpret_cast<uint64_t>(change), 0);
  if (kind == Kind::kRemovePage) {
    // The host also hears which page is shown instead.
    const uint32_t current[4] = {kPageChangeNewCurrent,
                                 page != nullptr ? page->GetPageId() : kAnnoDocNoPage, page_number,
                                 page_count};
    result |= Report(kEventPageChanged, reinterpret_cast<uint64_t>(current), 0);
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::OnObjectAdded(const tagAnnoDocEvent& event) {
  if (event.object == nullptr || ViewLayer(kMainLayer) == nullptr) return kFailed;
  uint32_t result = DrawObjectInto(kMainLayer, *event.object);
  // Another participant's object: the name of who drew it shows beside it for a while.
  if (event.received == 1) result |= ShowNameTag(event.user_id, *event.object);
  return result;
}

uint32_t CAnnoLocalViewImpl::ShowNameTag(uint32_t user_id, const CAnnoObj& object) {
  if (name_tags == nullptr) return kFailed;
  CAnnoNameTag* tag = name_tags->GetNameTag(user_id);
  if (tag == nullptr) return kFailed;
  tagAnnoPointF where = object.GetLabelPoint();
  where.y += kNameTagDrop;
  uint32_t result = tag->MoveTo(where);
  return result | tag->Show(/*auto_hide=*/true);
}

uint32_t CAnnoLocalViewImpl::OnArrowEvent(const tagAnnoDocEvent& event) {
  const bool redraw_all =
      settings_.mode == kModeSecondAnnotation || (settings_.flags & kFlagArrowsRedrawAll) != 0;
  if (redraw_all) return event.received == 0 ? Refresh() : RequestRefresh();
  if (event.object == nullptr || ViewLayer(kMainLayer) == nullptr) return kFailed;
  // A window arrow places its own arrow window; it draws into no layer.
  return event.object->Draw(nullptr);
}

uint32_t CAnnoLocalViewImpl::ScheduleAttendeeRefresh(const tagAnnoDocEvent& event) {
  // The presenter sends 10; a rate of 0 would divide by zero and counts as that default.
  uint32_t rate = event.ack_value & 0xFF;
  if (rate == 0) rate = kDefaultAckRate;
  const uint32_t now = AnnoMsClockNow();
  const uint32_t interval =
      kMsPerSecond / rate + kAckDelayPerElapsedMs * AckAge(event.ack_time, now);
  attendee_refresh_.Schedule(interval);
  return kOk;
}

uint32_t CAnnoLocalViewImpl::AckAge(uint32_t ack_time, uint32_t now) {
  uint32_t age = now - ack_time;
  // Stamped before the clock wrapped: the clock's own elapsed time counts across the wrap.
  if (age > kMaxPlausibleAckAgeMs && ack_time > now && ack_time < kAnnoMsClockWrapMs) {
    age = AnnoMsElapsedBetween(ack_time, now);
  }
  if (age <= kMaxPlausibleAckAgeMs) return age;
  // A time ahead of the clock or older than any round trip would make the wait grow without
  // bound and hold back every later acknowledgement's redraw: it counts as now.
  if (!reported_implausible_ack_) {
    reported_implausible_ack_ = true;
    ANNO_LOG_WARNING(
        "[CAnnoLocalView::ScheduleAttendeeRefresh] acknowledgement time %u is not a plausible "
        "time before now (%u); taken as now (reported once)",
        ack_time, now);
  }
  return 0;
}

// ---- Fading -------------------------------------------------------------------------------------

void CAnnoLocalViewImpl::ShowFadeLayer(bool show) {
  if (compositor_ == nullptr || layer_ids[kFadeLayer] == kNoLayer) return;
  compositor_->SetLayerHidden(layer_ids[kFadeLayer], show ? 1 : 0);
}

uint32_t CAnnoLocalViewImpl::OnFadingObjectAdded(const tagAnnoDocEvent& event) {
  if (event.object == nullptr) return kFailed;
  uint32_t result = EnsureLayer(kFadeLayer);
  animation_.StartTimer();
  ShowFadeLayer(true);
  if (ViewLayer(kFadeLayer) != nullptr) result |= DrawObjectInto(kFadeLayer, *event.object);
  return result;
}

uint32_t CAnnoLocalViewImpl::FadeObjects(CAnnoObjs& fading, std::vector<CAnnoObj*>& leaving,
                                         uint32_t& visited) {
  uint32_t result = kOk;
  for (const auto& entry : fading.Entries()) {
    CAnnoObj* object = entry.second.Get();
    if (object == nullptr) {
      result |= kFailed;
      continue;
    }
    CAnnoLineFormat* line = object->LineFormat();
    if (line == nullptr) {
      // Nothing to fade on it; the others still fade.
      result |= kFailed;
      continue;
    }
    ++visited;
    float& alpha = line->MutableRecord().color_line.alpha;
    const float faded = alpha - kFadeStep;
    if (faded > 0 && !CountsAsZero(faded)) {
      alpha = faded;
    } else {
      leaving.push_back(object);
    }
  }
  return result;
}

uint32_t CAnnoLocalViewImpl::RedrawFadeLayer() {
  return ClearThenDraw(ViewLayer(kFadeLayer), [this](CAnnoDeviceContext& context) {
    return document != nullptr ? document->DrawTransient(&context) : kFailed;
  });
}

uint32_t CAnnoLocalViewImpl::AdvanceFading() {
  CAnnoPage* page = document != nullptr ? document->CurrentPage() : nullptr;
  if (page == nullptr) return kFailed;
  uint32_t result = kOk;
  uint32_t visited = 0;
  if (CAnnoObjs* fading = page->Transient(); fading != nullptr) {
    std::vector<CAnnoObj*> leaving;
    result |= FadeObjects(*fading, leaving, visited);
    DropFromFadingSet(*fading, leaving);
    if (!leaving.empty()) page->MarkBoundsStale();
  } else {
    result |= kFailed;
  }
  if (layer_ids[kFadeLayer] != kNoLayer) result |= RedrawFadeLayer();
  if (visited == 0) {
    animation_.StopTimer();
    ShowFadeLayer(false);
  }
  return result;
}
