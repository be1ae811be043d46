// The drawable base: kind queries over the data object, the forwarders of transforms and capture
// states, the reaction to an outside transform change, the stacking moves on the object's page
// and the relations to the parent group and the attached connector lines.
#include "whiteboard/objs/dc_obj.h"

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/doc/dc_doc.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBObj;
using wbsdk::data::WBMatrix;
using wbsdk::data::WBOrientedBounds;

namespace {

// Element type of an object element (as opposed to a page or a document).
constexpr uint32_t kObjElementType = 2;

tagAnnoTransform ToAnnoTransform(const WBMatrix& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }
WBMatrix ToWBMatrix(const tagAnnoTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

std::shared_ptr<CWBPage> PageOf(const CDCObj& obj) {
  return std::dynamic_pointer_cast<CWBPage>(FindObjPage(SingleWBObj(obj)));
}

// The test of a stacking move, then the move itself when the test allows it.
template <typename Can, typename Move>
uint32_t MoveOnPage(const CDCObj& obj, Can can_move, Move move) {
  auto page = PageOf(obj);
  if (!page) return 1;
  const uint64_t id = obj.GetObjID();
  bool can = false;
  const uint32_t tested = ((*page).*can_move)(can, id);
  if (tested != 0) return tested;
  if (!can) return 0;
  return ((*page).*move)(id);
}

// Whether a connector line of the page starts or ends at the data object.
bool LineTouches(const std::shared_ptr<IWBObj>& candidate, const std::shared_ptr<IWBObj>& obj) {
  uint32_t type = 0;
  if (candidate->GetObjType(type) != 0 || type != 2 || !IsObjRenderable(candidate)) return false;
  auto line = candidate->QueryLine();
  if (!line) return false;
  std::shared_ptr<IWBObj> start;
  std::shared_ptr<IWBObj> end;
  line->GetStartObj(start);
  line->GetEndObj(end);
  return start == obj || end == obj;
}

}  // namespace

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

std::shared_ptr<IWBElement> CDCObj::GetParentElement() const {
  auto obj = SingleWBObj(*this);
  auto element = obj ? obj->QueryElement() : nullptr;
  std::shared_ptr<IWBElement> parent;
  if (!element || element->GetParent(parent) != 0) return nullptr;
  return parent;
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

tagAnnoTransform CDCObj::GetWorldTransform() const {
  WBMatrix m = wbsdk::data::kWBIdentity;
  if (obj_) obj_->GetWorldTransform(m);
  return ToAnnoTransform(m);
}

tagAnnoTransform CDCObj::GetTransform() const {
  WBMatrix m = wbsdk::data::kWBIdentity;
  if (obj_) obj_->GetTransform(m);
  return ToAnnoTransform(m);
}

CDCObjOutline CDCObj::GetTransformedOrientedBounds() const {
  CDCObjOutline outline{std::vector<tagAnnoPointF>(4, tagAnnoPointF{0, 0}), false};
  WBOrientedBounds corners{};
  if (!obj_ || obj_->GetTransformedOrientedBounds(corners) != 0) return outline;
  for (size_t i = 0; i < corners.size(); ++i) outline.points[i] = {corners[i].x, corners[i].y};
  outline.closed = true;
  return outline;
}

bool CDCObj::OnTransformUpdated(CDCDoc* document, bool from_member) {
  // A group shown as one picture answers for everything inside it. The group answers for
  // itself: in a parent chain that loops (peer data) it lies inside a fallback group too.
  if (!from_member) {
    if (auto group = TopLevelGroupOf(*this)) return group->OnTransformUpdated(document, true);
  }
  if (IsRenderable()) {
    const bool captured = IsTransformCaptured();
    SetTransformState(kDCCaptureIdle);
    return captured;
  }
  const uint32_t state = GetTransformState();
  if (GetLocalFlagB() || state == kDCCaptureAsked) return false;
  if (state == kDCCaptureWaiting) {
    // A capture is under way: mark the object to be captured again when it ends.
    SetLocalFlagB();
    return false;
  }
  SetTransformState(kDCCaptureAsked);
  if (document != nullptr) document->CaptureObjectTransform(this);
  return false;
}

uint32_t CDCObj::GetTransformState() const {
  uint32_t state = 0;
  if (obj_) obj_->GetTransformState(state);
  return state;
}

uint32_t CDCObj::SetTransformState(uint32_t state) {
  if (!obj_) return 1;
  obj_->SetTransformState(state);
  return 0;
}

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

uint32_t CDCObj::MoveForward() {
  return MoveOnPage(*this, &CWBPage::CanMoveObjForward, &CWBPage::MoveObjForward);
}
uint32_t CDCObj::MoveToFront() {
  return MoveOnPage(*this, &CWBPage::CanMoveObjForward, &CWBPage::MoveObjFront);
}
uint32_t CDCObj::MoveBackward() {
  return MoveOnPage(*this, &CWBPage::CanMoveObjBackward, &CWBPage::MoveObjBackward);
}
uint32_t CDCObj::MoveToBack() {
  return MoveOnPage(*this, &CWBPage::CanMoveObjBackward, &CWBPage::MoveObjBack);
}

std::vector<std::shared_ptr<CDCObjLine>> CDCObj::GetConnectedLines() const {
  std::vector<std::shared_ptr<CDCObjLine>> lines;
  if (!obj_) return lines;
  auto page = std::dynamic_pointer_cast<CWBPage>(FindObjPage(obj_));
  if (!page) return lines;
  std::list<std::shared_ptr<IWBObj>> objs;
  page->GetAllObjs(objs);
  for (const auto& candidate : objs) {
    if (!candidate || !LineTouches(candidate, obj_)) continue;
    // Only a maker that gives a connector another kind leaves no line to list.
    if (auto line = std::dynamic_pointer_cast<CDCObjLine>(CreateDCObjFromElement(candidate))) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::shared_ptr<CDCObj> CDCObj::GetParent() const {
  std::shared_ptr<IWBElement> parent;
  if (!element_ || element_->GetParent(parent) != 0 || !parent) return nullptr;
  uint32_t type = 0;
  if (parent->GetElementType(type) != 0 || type != kObjElementType) return nullptr;
  auto parent_obj = parent->QueryObj();
  return parent_obj ? CreateDCObjFromElement(parent_obj) : nullptr;
}
