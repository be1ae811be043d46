// Objects by kind and the per-participant arrow map of a document.
#include "anno/doc/anno_obj_factory.h"

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_auto_shape.h"
#include "anno/doc/anno_obj_scribble.h"
#include "anno/doc/anno_obj_textbox.h"
#include "anno/doc/anno_obj_thickness_scribble.h"
#include "engine/anno_log.h"
#include "platform/mac/anno_arrow_wnd_mac.h"

namespace {

template <typename T>
CAnnoRefPtr<CAnnoObj> Make() {
  // MakeAnnoRef hands over the object's first reference; the conversion to the base type lets each
  // case of the switch below return the same pointer type.
  return CAnnoRefPtr<CAnnoObj>(MakeAnnoRef<T>());
}

}  // namespace

// Hands the caller an object with default contents. The kind may come from received data, so a
// value without a case is an expected result and not an error: the caller must test for null.
CAnnoRefPtr<CAnnoObj> CreateAnnoObjByKind(int32_t kind) {
  // Each object class adds its kind here as it joins the engine; groups and arrows never will.
  switch (static_cast<AnnoObjKind>(kind)) {
    case AnnoObjKind::kPen:
      return Make<CAnnoObjPen>();
    case AnnoObjKind::kSmoothPen:
      return Make<CAnnoObjSmoothPen>();
    case AnnoObjKind::kHighlighter:
      return Make<CAnnoObjHighlighter>();
    case AnnoObjKind::kThicknessScribble:
      return Make<CAnnoObjThicknessScribble>();
    case AnnoObjKind::kFadePen:
      return Make<CAnnoObFadePen>();
    case AnnoObjKind::kAutoLine:
      return Make<CAnnoObjAutoLine>();
    case AnnoObjKind::kAutoArrow1:
      return Make<CAnnoObjAutoArrow1>();
    case AnnoObjKind::kAutoArrow2:
      return Make<CAnnoObjAutoArrow2>();
    case AnnoObjKind::kAutoRectangle:
      return Make<CAnnoObjAutoRectangle>();
    case AnnoObjKind::kAutoRoundedRectangle:
      return Make<CAnnoObjAutoRoundedRectangle>();
    case AnnoObjKind::kAutoEllipse:
      return Make<CAnnoObjAutoEllipse>();
    case AnnoObjKind::kAutoDoubleArrow:
      return Make<CAnnoObjAutoDoubleArrow>();
    case AnnoObjKind::kAutoDiamond:
      return Make<CAnnoObjAutoDiamond>();
    case AnnoObjKind::kAutoTriangle:
      return Make<CAnnoObjAutoTriangle>();
    case AnnoObjKind::kTextbox:
      return Make<CAnnoObjTextbox>();
    case AnnoObjKind::kStamp1:
    case AnnoObjKind::kStamp2:
    case AnnoObjKind::kStamp3:
    case AnnoObjKind::kStamp4:
    case AnnoObjKind::kStamp5:
    case AnnoObjKind::kStamp6:
      // One class serves all six stamp kinds, so the kind has to go to the constructor; the other
      // classes fix theirs themselves.
      return CAnnoRefPtr<CAnnoObj>(MakeAnnoRef<CAnnoObjAutoStamp>(static_cast<AnnoObjKind>(kind)));
    default:
      ANNO_LOG_INFO("[CreateAnnoObjByKind] no class makes objects of kind %d", kind);
      return nullptr;
  }
}

CAnnoRefPtr<CAnnoObj> CreateAnnoObjFromDesc(const CAnnoArrowFactory& factory,
                                            CAnnoCanvasView* canvas_view) {
  constexpr uint32_t kModeWindowArrows = 0;
  constexpr uint32_t kLastPlainMode = 2;
  const uint32_t mode = factory.Mode();
  if (mode > kLastPlainMode) return nullptr;
  // The flags count in mode 0 alone: flags 8 or 12 contain the bit 8 and give a plain arrow, flags
  // 4 give a window arrow, and modes 1 and 2 are plain whatever the flags.
  const bool plain = mode != kModeWindowArrows ||
                     (factory.Flags() & CAnnoArrowFactory::kArrowFlagPlain) != 0;
  if (plain) return Make<CAnnoObjArrow>();
  if (canvas_view == nullptr) return nullptr;
  // Every window arrow of the process shows itself in the one arrow window, made as large as an
  // arrow's bounds on first use.
  CAnnoRefPtr<CAnnoArrowWnd> window =
      CAnnoArrowWndMac::AcquireShared(CAnnoObjArrow::TemplateBounds());
  return CAnnoRefPtr<CAnnoObj>(MakeAnnoRef<CAnnoObjWindowArrow>(canvas_view, std::move(window)));
}

uint32_t CAnnoObjDummy::Probe(const uint8_t* bytes, size_t size) {
  // Null is accepted together with size 0, which goes on as an empty payload; null with a length
  // is refused before the copy.
  if (bytes == nullptr && size != 0) return 1;
  stream_ = CAnnoBuf::FromBytes(bytes, size);
  return Deserialize(stream_);
}

// The pointer is borrowed: the map keeps its reference, so a caller that holds the arrow beyond
// the next SetArrow, Clear or ChangeLocalUser needs a reference of its own.
CAnnoObj* CAnnoArrowFactory::FindArrow(uint32_t user_id) const {
  const auto found = arrows_.find(user_id);
  return found == arrows_.end() ? nullptr : found->second.Get();
}

void CAnnoArrowFactory::SetArrow(uint32_t user_id, CAnnoObj* arrow) {
  if (arrow == nullptr) {
    arrows_.erase(user_id);
    return;
  }
  // The map takes a reference besides the caller's, who keeps theirs. Assigning over an existing
  // entry drops the reference to the earlier arrow.
  arrows_[user_id] = CAnnoRefPtr<CAnnoObj>::AddRef(arrow);
}

void CAnnoArrowFactory::ChangeLocalUser(uint32_t user_id) {
  constexpr uint32_t kNoUser = 0xFFFFFFFF;
  if (user_id != kNoUser && user_id != local_user_id_) {
    auto entry = arrows_.find(local_user_id_);
    if (entry != arrows_.end()) {
      // The reference is moved out before the entry is erased, so the arrow outlives the erase. If
      // user_id already had an arrow, the moved one takes its place: with local user 5 becoming 9,
      // the arrow under 5 ends up under 9.
      CAnnoRefPtr<CAnnoObj> arrow = std::move(entry->second);
      arrows_.erase(entry);
      arrows_[user_id] = std::move(arrow);
    }
  }
  // The id is stored in every case, also for kNoUser; the arrow then stays filed under the old id.
  local_user_id_ = user_id;
}
