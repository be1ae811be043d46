// PENDING: the sticky note's card drawing, colours through the note palette, unturned transform.
#include "wbsdk/src/data/wb_obj_note.h"
#include "whiteboard/objs/dc_obj_text.h"

namespace {

// 0xAARRGGBB as 0xRRGGBBAA.
uint32_t RgbaFromArgb(uint32_t argb) { return argb << 8 | argb >> 24; }

}  // namespace

CDCObjNote::CDCObjNote(std::shared_ptr<wbsdk::data::IWBObj> obj) : CDCObjText(std::move(obj)) {
  hidden_handle_mask_ = 0xAA;
}

uint32_t CDCObjNote::GetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  const auto note = obj != nullptr ? obj->QueryStickyNote() : nullptr;
  uint32_t colour = 0;
  if (note == nullptr || note->GetNoteColor(colour) != 0) return 0;
  return colour;
}

uint32_t CDCObjNote::SetNoteColor(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                  uint32_t argb) {
  const auto note = obj != nullptr ? obj->QueryStickyNote() : nullptr;
  if (note == nullptr) return 1;
  uint32_t stored = argb;
  for (const auto& [stored_colour, shown_colour] : NoteColorTable()) {
    if (shown_colour == argb) {
      stored = stored_colour;
      break;
    }
  }
  return note->SetNoteColor(RgbaFromArgb(stored));
}

uint32_t CDCObjNote::GetColor(uint32_t* colour) const { return CDCObj::GetColor(colour); }
uint32_t CDCObjNote::SetColor(uint32_t rgb) { return CDCObj::SetColor(rgb); }
uint32_t CDCObjNote::ApplyMemberTransform(const tagAnnoTransform& m) {
  return CDCObjText::ApplyMemberTransform(m);
}
uint32_t CDCObjNote::ApplyLocalTransform(const tagAnnoTransform& m) {
  return CDCObjText::ApplyLocalTransform(m);
}
uint32_t CDCObjNote::Draw(CAnnoLayerDrawSession&) { return 1; }
tagAnnoRectF CDCObjNote::GetTextRect() const { return CDCObjText::GetTextRect(); }
