// The local data of objects shown through a fallback image: the local rectangle moved with a
// gesture, the capture mark, the replacement texts, and the vector image loaded from SVG text.
#include "whiteboard/objs/dc_obj.h"

bool CDCObj::IsTransformCaptured() const { return obj_ && obj_->IsTransformCaptured(); }

uint32_t CDCObj::SetLocalFlagB() {
  if (!obj_) return 1;
  obj_->SetLocalFlagB();
  return 0;
}

bool CDCObj::GetLocalFlagB() const {
  if (!obj_) return true;
  bool flag = false;
  obj_->GetLocalFlagB(flag);
  return flag;
}
