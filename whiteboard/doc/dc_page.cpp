// The page handle: drawables on and off one data-model page (a two-member group a removal leaves
// behind is dissolved, connectors attached to what goes are re-routed or removed), hit tests, the
// selected top-level objects and the drawing of a region.
#include "whiteboard/doc/dc_page.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "engine/anno_log.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;
using wbsdk::data::WBMatrix;
using wbsdk::data::WBObjWalk;
using wbsdk::data::kWBObjGroup;
using wbsdk::data::kWBObjImage;
using wbsdk::data::kWBObjShape;
using wbsdk::data::kWBObjStickyNote;
using wbsdk::data::kWBObjText;

namespace {

uint32_t ObjType(const IWBObj& obj) {
  uint32_t type = 0;
  obj.GetObjType(type);
  return type;
}

// Connector ends attach only to these kinds.
bool IsConnectable(uint32_t type) {
  return type == kWBObjShape || type == kWBObjText || type == kWBObjStickyNote ||
         type == kWBObjImage;
}

uint64_t ElementId(const std::shared_ptr<IWBElement>& element) {
  uint64_t id = kDCNoObjId;
  if (element == nullptr || element->GetElementID(id) != 0) return kDCNoObjId;
  return id;
}

std::shared_ptr<IWBElement> ParentElement(const std::shared_ptr<IWBElement>& element) {
  std::shared_ptr<IWBElement> parent;
  if (element == nullptr || element->GetParent(parent) != 0) return nullptr;
  return parent;
}

std::shared_ptr<IWBObj> ObjOnPage(IWBPage& page, uint64_t id) {
  std::shared_ptr<IWBObj> obj;
  if (page.GetObjByID(id, obj) != 0) return nullptr;
  return obj;
}

// A removal's walk over groups: children lists come from peers and may name an object twice,
// the group itself or one of its ancestors, so every object is entered once and the depth is
// capped as the data model's own walks cap it.
struct RemovalWalk {
  std::unordered_set<uint64_t> entered;
  size_t depth = 0;
};

// Detaches the connector's ends that lie on the removed object. While a gesture holds the
// connector's local copy the accessors reach only that copy, so the data model is detached
// through the line face as well: the gesture's write-back must not attach the removed object
// again, and the data model must not keep it either.
void DetachEndsFrom(CDCObjLine& line, uint64_t removed_id) {
  const std::shared_ptr<IWBObj> data = line.GetWBObj();
  const std::shared_ptr<wbsdk::data::IWBObjLine> face = data ? data->QueryLine() : nullptr;
  if (face != nullptr && line.IsInLocalPointsMode()) {
    uint64_t id = wbsdk::data::kWBNoObj;
    if (face->GetStartObjID(id) == 0 && id == removed_id) face->SetStartObj(nullptr);
    id = wbsdk::data::kWBNoObj;
    if (face->GetEndObjID(id) == 0 && id == removed_id) face->SetEndObj(nullptr);
  }
  const std::shared_ptr<CDCObj> start = line.GetStartObj();
  if (start != nullptr && start->GetObjID() == removed_id) line.AttachStart(nullptr);
  const std::shared_ptr<CDCObj> end = line.GetEndObj();
  if (end != nullptr && end->GetObjID() == removed_id) line.AttachEnd(nullptr);
}

// Detaches the ends of the connectors attached to the removed object and keeps the connectors.
uint32_t DetachConnectedLines(const std::shared_ptr<IWBObj>& obj, DCDetachedLines& lines) {
  std::shared_ptr<CDCObj> drawable = CreateDCObjFromElement(obj);
  if (drawable == nullptr) return 1;
  const uint64_t id = drawable->GetObjID();
  for (const std::shared_ptr<CDCObjLine>& line : drawable->GetConnectedLines()) {
    if (line == nullptr) continue;
    DetachEndsFrom(*line, id);
    lines.emplace(line->GetObjID(), line);
  }
  return 0;
}

uint32_t RemoveTree(CWBPage& page, const std::shared_ptr<IWBObj>& obj, DCDetachedLines& lines,
                    RemovalWalk& walk);

// The group's children first, in list order. False when the group has no element or a child is
// not on the page: the group stays (the children before that one are gone).
bool RemoveGroupChildren(CWBPage& page, const std::shared_ptr<IWBObj>& group,
                         DCDetachedLines& lines, RemovalWalk& walk, uint32_t& result) {
  const std::shared_ptr<IWBElement> element = group->QueryElement();
  if (element == nullptr) return false;
  std::list<uint64_t> children;
  element->GetChildren(children);
  for (uint64_t child_id : children) {
    if (walk.entered.count(child_id) != 0) {
      ANNO_LOG_WARNING("[CDCPage::RemoveDataObjTree] skipped object %llu, named again below group "
                       "%llu", static_cast<unsigned long long>(child_id),
                       static_cast<unsigned long long>(ObjElementId(group)));
      continue;
    }
    const std::shared_ptr<IWBObj> child = ObjOnPage(page, child_id);
    if (child == nullptr) return false;
    result |= RemoveTree(page, child, lines, walk);
  }
  return true;
}

uint32_t RemoveTree(CWBPage& page, const std::shared_ptr<IWBObj>& obj, DCDetachedLines& lines,
                    RemovalWalk& walk) {
  if (obj == nullptr) return 1;
  if (walk.depth >= WBObjWalk::kMaxDepth) {
    ANNO_LOG_WARNING("[CDCPage::RemoveDataObjTree] groups nested deeper than %zu: object %llu kept",
                     WBObjWalk::kMaxDepth, static_cast<unsigned long long>(ObjElementId(obj)));
    return 1;
  }
  walk.entered.insert(ObjElementId(obj));
  uint32_t result = 0;
  const uint32_t type = ObjType(*obj);
  if (IsConnectable(type)) {
    result |= DetachConnectedLines(obj, lines);
  } else if (type == kWBObjGroup) {
    ++walk.depth;
    const bool emptied = RemoveGroupChildren(page, obj, lines, walk, result);
    --walk.depth;
    if (!emptied) return 1;
  }
  if (page.DeleteObj(obj) != 0) result |= 1;
  return result;
}

// Where the other member of a dissolved group goes: the group's parent and place there.
struct GroupDissolution {
  std::shared_ptr<IWBObj> group;
  std::shared_ptr<IWBObj> member;
  std::shared_ptr<IWBElement> member_element;
  std::shared_ptr<IWBElement> parent;
  uint64_t member_id = 0;
  size_t group_index = 0;
  size_t parent_children = 0;
};

// True, with the plan filled, when the object leaves a group of exactly two members that sits in
// a parent's children list and whose other member is on the page.
bool PlanGroupDissolution(IWBPage& page, const std::shared_ptr<IWBObj>& obj,
                          GroupDissolution& plan) {
  const uint64_t obj_id = ObjElementId(obj);
  std::shared_ptr<IWBElement> group_element = ParentElement(obj->QueryElement());
  std::shared_ptr<IWBObj> group = group_element != nullptr ? group_element->QueryObj() : nullptr;
  if (group == nullptr || ObjType(*group) != kWBObjGroup) return false;
  std::list<uint64_t> members;
  group_element->GetChildren(members);
  if (members.size() != 2) return false;
  plan.member_id = members.front() == obj_id ? members.back() : members.front();
  if (plan.member_id == obj_id) return false;
  plan.member = ObjOnPage(page, plan.member_id);
  plan.parent = ParentElement(group_element);
  if (plan.member == nullptr || plan.parent == nullptr) return false;
  std::list<uint64_t> siblings;
  plan.parent->GetChildren(siblings);
  const uint64_t group_id = ElementId(group_element);
  auto place = std::find(siblings.begin(), siblings.end(), group_id);
  if (place == siblings.end()) return false;
  plan.member_element = plan.member->QueryElement();
  if (plan.member_element == nullptr) return false;
  plan.group = group;
  plan.group_index = static_cast<size_t>(std::distance(siblings.begin(), place));
  plan.parent_children = siblings.size();
  return true;
}

// The member goes to the group's parent keeping where it stands on the page (its local transform
// was relative to the group), the group goes with the removed object, and the member takes the
// group's place in the stacking order.
uint32_t DissolveGroup(CWBPage& page, const GroupDissolution& plan, DCDetachedLines& lines) {
  WBMatrix world{};
  const bool has_world = plan.member->GetWorldTransform(world) == 0;
  plan.group->QueryElement()->RemoveChild(plan.member_id);
  plan.member_element->SetParent(plan.parent);
  if (has_world) plan.member->SetWorldTransform(world);

  RemovalWalk walk;
  const uint32_t result = RemoveTree(page, plan.group, lines, walk);

  std::list<uint64_t> siblings;
  plan.parent->GetChildren(siblings);
  const bool was_last = plan.group_index + 1 == plan.parent_children;
  if (siblings.size() + 1 != plan.parent_children || was_last) {
    plan.parent->AddChild(plan.member_id);
  } else {
    siblings.insert(std::next(siblings.begin(), static_cast<std::ptrdiff_t>(plan.group_index)),
                    plan.member_id);
    plan.parent->SetChildren(siblings);
  }
  return result;
}

// A connector left without any attached object goes too; the others follow their ends.
uint32_t FollowDetachedLines(CWBPage& page, const DCDetachedLines& lines) {
  uint32_t result = 0;
  for (const auto& [id, line] : lines) {
    // A connector inside what was removed went with it.
    if (ObjOnPage(page, id) == nullptr) continue;
    if (line->GetStartObj() == nullptr && line->GetEndObj() == nullptr) {
      DCDetachedLines none;
      RemovalWalk walk;
      result |= RemoveTree(page, line->GetWBObj(), none, walk);
      continue;
    }
    // A connector a gesture holds follows in its local copy; the gesture writes it back.
    if (line->IsInLocalPointsMode()) {
      line->Reroute(false);
      continue;
    }
    line->RefreshGeometry();
    line->Reroute(false);
    line->UpdateAttachments();
  }
  return result;
}

uint32_t AddDataObj(CWBPage& page, const std::shared_ptr<CDCObj>& obj) {
  if (obj == nullptr) return 1;
  return page.AddObj(obj->GetWBObj()) != 0 ? 1 : 0;
}

}  // namespace

CDCPage::CDCPage(std::shared_ptr<IWBPage> page) : page_(std::move(page)) {}

CWBPage* CDCPage::DataPage() const { return dynamic_cast<CWBPage*>(page_.get()); }

uint32_t CDCPage::AddObj(const std::shared_ptr<CDCObj>& obj) {
  CWBPage* page = DataPage();
  if (page == nullptr) return 1;
  uint32_t count = 0;
  page->GetObjCount(count);
  if (count > kDCMaxPageObjects) return 0;
  if (obj == nullptr) return 1;
  if (!obj->IsObjs()) return AddDataObj(*page, obj);
  const auto* collection = dynamic_cast<const CDCObjs*>(obj.get());
  if (collection == nullptr) return 1;
  uint32_t result = 0;
  for (const std::shared_ptr<CDCObj>& member : collection->Members()) {
    result |= AddDataObj(*page, member);
  }
  return result;
}

uint32_t CDCPage::RemoveObj(const std::shared_ptr<CDCObj>& obj) {
  if (page_ == nullptr || obj == nullptr) return 1;
  if (!obj->IsObjs()) {
    const std::shared_ptr<IWBObj> data = obj->GetWBObj();
    return data != nullptr ? RemoveDataObj(data) : 1;
  }
  const auto* collection = dynamic_cast<const CDCObjs*>(obj.get());
  if (collection == nullptr) return 1;
  uint32_t result = 0;
  for (const std::shared_ptr<CDCObj>& member : collection->Members()) {
    const std::shared_ptr<IWBObj> data = member != nullptr ? member->GetWBObj() : nullptr;
    result |= data != nullptr ? RemoveDataObj(data) : 1;
  }
  return result;
}

uint32_t CDCPage::RemoveDataObj(const std::shared_ptr<IWBObj>& obj) {
  CWBPage* page = DataPage();
  if (obj == nullptr || page == nullptr) return 1;
  DCDetachedLines lines;
  GroupDissolution plan;
  uint32_t result = PlanGroupDissolution(*page, obj, plan) ? DissolveGroup(*page, plan, lines)
                                                           : RemoveDataObjTree(obj, lines);
  result |= FollowDetachedLines(*page, lines);
  return result;
}

uint32_t CDCPage::RemoveDataObjTree(const std::shared_ptr<IWBObj>& obj, DCDetachedLines& lines) {
  CWBPage* page = DataPage();
  if (obj == nullptr || page == nullptr) return 1;
  RemovalWalk walk;
  return RemoveTree(*page, obj, lines, walk);
}

std::shared_ptr<CDCObj> CDCPage::HitTestPoint(int32_t x, int32_t y, float tolerance,
                                              bool prefer_filled,
                                              const std::shared_ptr<CDCObj>& exclude) const {
  CWBPage* page = DataPage();
  if (page == nullptr) return nullptr;
  std::list<std::shared_ptr<IWBObj>> hits;
  page->HitTestPoint({static_cast<float>(x), static_cast<float>(y)}, hits, tolerance);
  const std::shared_ptr<IWBObj> excluded = exclude != nullptr ? exclude->GetWBObj() : nullptr;
  std::shared_ptr<CDCObj> result;
  // The hit list has its top last.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
    if (excluded != nullptr && *it == excluded) continue;
    std::shared_ptr<CDCObj> candidate = CreateDCObjFromElement(*it);
    if (candidate == nullptr) {
      result = nullptr;
      if (!prefer_filled) break;
      continue;
    }
    const bool top_level = IsTopLevelObj(candidate);
    result = top_level ? candidate : nullptr;
    if (top_level && (!prefer_filled || candidate->HasConnectionPoints())) break;
  }
  return result;
}

std::shared_ptr<CDCObj> CDCPage::FindObj(uint64_t id) const {
  if (page_ == nullptr) return nullptr;
  return CreateDCObjFromElement(ObjOnPage(*page_, id));
}

std::list<std::shared_ptr<IWBObj>> CDCPage::GetAllObjs() const {
  std::list<std::shared_ptr<IWBObj>> objs;
  if (CWBPage* page = DataPage()) page->GetAllObjs(objs);
  return objs;
}

std::list<std::shared_ptr<IWBObj>> CDCPage::GetSelectedObjs() const {
  std::list<std::shared_ptr<IWBObj>> selected;
  CWBPage* page = DataPage();
  if (page == nullptr) return selected;
  page->GetSelectedObjs(selected);
  std::vector<std::shared_ptr<CDCObjGroup>> groups;
  for (const std::shared_ptr<IWBObj>& obj : selected) {
    if (obj == nullptr || ObjType(*obj) != kWBObjGroup) continue;
    if (auto group = std::dynamic_pointer_cast<CDCObjGroup>(CreateDCObjFromElement(obj))) {
      groups.push_back(std::move(group));
    }
  }
  // A selected group stands for what it holds.
  selected.remove_if([&groups](const std::shared_ptr<IWBObj>& obj) {
    const uint64_t id = ObjElementId(obj);
    for (const auto& group : groups) {
      if (group->GetObjID() != id && group->FindChildById(id) != nullptr) return true;
    }
    return false;
  });
  return selected;
}

uint32_t CDCPage::CollectObjs(CAnnoLayerDrawSession& session, const tagAnnoRectF& rect) const {
  const std::shared_ptr<CDCObjs> drawables = ObjsInDrawingOrder(rect);
  if (drawables == nullptr) return 1;
  return drawables->DrawWithDecorations(session, false, nullptr);
}

std::shared_ptr<CDCObjs> CDCPage::ObjsInDrawingOrder(const tagAnnoRectF& rect) const {
  CWBPage* page = DataPage();
  if (page == nullptr) return nullptr;
  std::list<std::shared_ptr<IWBObj>> objs;
  page->GetObjsIntersectingRect({rect.left, rect.top, rect.right, rect.bottom}, objs);
  std::shared_ptr<CDCObjs> drawables = MakeDCObjs(objs);
  drawables->LiftToTopLevel(1);
  return drawables;
}

std::shared_ptr<CDCPage> MakeDCPage(std::shared_ptr<IWBPage> page) {
  return std::make_shared<CDCPage>(std::move(page));
}

uint64_t GetWBPageId(const std::shared_ptr<IWBPage>& page) {
  if (page == nullptr) return 0;
  const uint64_t id = ElementId(page->QueryElement());
  return id == kDCNoObjId ? 0 : id;
}

uint32_t GetPageBackgroundColor(const std::shared_ptr<IWBPage>& page) {
  const auto* data_page = dynamic_cast<const CWBPage*>(page.get());
  uint32_t rgba = 0;
  if (data_page == nullptr || data_page->GetAttr17(rgba) != 0) return 0;
  const uint32_t red = (rgba >> 24) & 0xFFu;
  const uint32_t green = (rgba >> 16) & 0xFFu;
  const uint32_t blue = (rgba >> 8) & 0xFFu;
  return red | (green << 8) | (blue << 16);
}
