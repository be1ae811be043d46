// PENDING: the shape's outline and text drawing, its colours and its text rectangle.
#include "wbsdk/src/data/wb_obj_shape.h"
#include "whiteboard/objs/dc_obj_text.h"

bool CDCObjShape::IsTextEditable() const {
  const uint32_t type = GetShapeType();
  if (type == 5 || type == 1013 || type == 1014 || type == 1021) return false;
  return !(type >= 3000 && type <= 3005);
}

uint32_t CDCObjShape::GetShapeType() const {
  const auto shape = obj_ != nullptr ? obj_->QueryShape() : nullptr;
  uint32_t type = 0;
  if (shape == nullptr || shape->GetShapeType(type) != 0) return 0;
  return type;
}

uint32_t CDCObjShape::GetColor(uint32_t* colour) const { return CDCObj::GetColor(colour); }
uint32_t CDCObjShape::SetColor(uint32_t rgb) { return CDCObj::SetColor(rgb); }
uint32_t CDCObjShape::Draw(CAnnoLayerDrawSession&) { return 1; }
tagAnnoRectF CDCObjShape::GetTextRect() const { return CDCObjText::GetTextRect(); }
