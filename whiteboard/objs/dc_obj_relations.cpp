// A drawable's surroundings in the data model: its page, parent element and enclosing groups, the
// connector lines attached to it, and the stacking moves on its page.
#include <algorithm>

#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBObj;

namespace {

// Element type of an object element (as opposed to a page or a document).
constexpr uint32_t kObjElementType = 2;

std::shared_ptr<CWBPage> PageOf(const CDCObj& obj) {
  return std::dynamic_pointer_cast<CWBPage>(obj.GetPage());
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

std::shared_ptr<wbsdk::data::IWBPage> CDCObj::GetPage() const {
  std::shared_ptr<wbsdk::data::IWBPage> page;
  FindObjPage(GetSingleWBObj(), page);
  return page;
}

std::shared_ptr<IWBElement> CDCObj::GetParentElement() const {
  auto obj = GetSingleWBObj();
  auto element = obj ? obj->QueryElement() : nullptr;
  std::shared_ptr<IWBElement> parent;
  if (!element || element->GetParent(parent) != 0) return nullptr;
  return parent;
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
  std::shared_ptr<wbsdk::data::IWBPage> found;
  FindObjPage(obj_, found);
  auto page = std::dynamic_pointer_cast<CWBPage>(found);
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

std::shared_ptr<IWBObj> CDCObj::GetSingleWBObj() const { return GetWBObj(); }

std::shared_ptr<wbsdk::data::IWBObjGroup> CDCObj::GetParentGroup() const {
  const std::shared_ptr<wbsdk::data::IWBElement> parent = GetParentElement();
  if (!parent) return nullptr;
  const std::shared_ptr<IWBObj> obj = parent->QueryObj();
  return obj ? obj->QueryGroup() : nullptr;
}

std::vector<std::shared_ptr<IWBObj>> CDCObj::GetAncestorGroups(bool outermost_first) const {
  const auto obj = GetSingleWBObj();
  if (!obj) return {};
  std::vector<std::shared_ptr<IWBObj>> groups;
  CollectAncestorGroups(obj, groups, outermost_first);
  return groups;
}

std::shared_ptr<CDCObj> CDCObj::GetOutermostGroup() const {
  const auto groups = GetAncestorGroups(true);
  return groups.empty() ? nullptr : CreateDCObjFromElement(groups.front());
}

bool CDCObj::HasObjID(uint64_t id) const { return GetObjID() == id; }
