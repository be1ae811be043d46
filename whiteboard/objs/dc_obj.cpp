// The drawable base: kind and identity queries over the data object, the forwarders to it and the
// colours.
#include "whiteboard/objs/dc_obj.h"

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::IWBObj;
using wbsdk::data::WBMatrix;
using wbsdk::data::WBOrientedBounds;

CDCObj::CDCObj(std::shared_ptr<IWBObj> obj)
    : obj_(std::move(obj)), element_(obj_ ? obj_->QueryElement() : nullptr) {}

uint64_t CDCObj::GetObjID() const {
  uint64_t id = kDCNoObjId;
  if (element_) element_->GetElementID(id);
  return id;
}

bool CDCObj::IsRenderable() const { return IsObjRenderable(obj_); }

uint64_t ObjElementId(const std::shared_ptr<IWBObj>& obj) {
  auto element = obj ? obj->QueryElement() : nullptr;
  uint64_t id = kDCNoObjId;
  if (element) element->GetElementID(id);
  return id;
}

uint32_t CDCObj::GetObjType() const {
  uint32_t type = 0;
  if (!obj_ || obj_->GetObjType(type) != 0) return 0;
  return type;
}

uint32_t CDCObj::SetWorldTransform(const tagAnnoTransform& transform) {
  if (!obj_) return 1;
  obj_->SetWorldTransform(ToWBMatrix(transform));
  return 0;
}

uint32_t CDCObj::SetTransform(const tagAnnoTransform& transform) {
  if (!obj_) return 1;
  obj_->SetTransform(ToWBMatrix(transform));
  return 0;
}

tagAnnoTransform CDCObj::GetTransform() const {
  WBMatrix m = wbsdk::data::kWBIdentity;
  if (obj_) obj_->GetTransform(m);
  return ToAnnoTransform(m);
}

