// PENDING: the free text's drawing, colours and text rectangle, the resize baseline.
#include "whiteboard/objs/dc_obj_text.h"

#include "engine/anno_load_time_tables.h"

uint32_t CDCObjText::GetColor(uint32_t* colour) const { return CDCObj::GetColor(colour); }
uint32_t CDCObjText::SetColor(uint32_t rgb) { return CDCObj::SetColor(rgb); }
uint32_t CDCObjText::Draw(CAnnoLayerDrawSession&) { return 1; }
tagAnnoRect CDCObjText::GetTextBounds() const { return kDCEmptyRect; }
tagAnnoRectF CDCObjText::GetTextRect() const { return {0, 0, 0, 0}; }

const std::map<uint32_t, uint32_t>& NoteColorTable() { return StickyNoteColorMap(); }

void CaptureObjTextResizeBaseline(CDCObjText&) {}
