// The kinds' own answers: the note's hidden handles and colour, and their drawing (which comes
// with each kind's own code: until then nothing is drawn; a placeholder shows its fallback picture).
#include "whiteboard/objs/dc_obj_kinds.h"

#include "wbsdk/src/data/wb_obj_note.h"
#include "whiteboard/objs/dc_obj_fallback.h"

CDCObjNote::CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj) : CDCObjText(std::move(obj)) {
  hidden_handle_mask_ = 0xAA;
}

uint32_t CDCObjText::Draw(CAnnoLayerDrawSession&) { return 1; }
uint32_t CDCObjScribble::Draw(CAnnoLayerDrawSession&) { return 1; }
uint32_t CDCObjImage::Draw(CAnnoLayerDrawSession&) { return 1; }
// A kind this client does not know has nothing of its own to draw: only the picture a peer sent.
uint32_t CDCObjUnknown::Draw(CAnnoLayerDrawSession& session) {
  return DrawObjFallbackImage(*this, session);
}

uint32_t CDCObjNote::GetNoteColor() const {
  const auto note = obj_ != nullptr ? obj_->QueryStickyNote() : nullptr;
  uint32_t colour = 0;
  if (note == nullptr || note->GetNoteColor(colour) != 0) return 0;
  return colour;
}
