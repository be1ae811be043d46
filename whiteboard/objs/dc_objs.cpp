// The drawable collection: adding members (collections are spliced in), drawing, bounding and
// stacking them together, and the answers combined from the members.
#include "whiteboard/objs/dc_objs.h"

#include <algorithm>
#include <optional>

#include "engine/anno_dpi_scale.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;
using wbsdk::data::WBIdSet;

namespace {

constexpr float kCollectionMargin = 13.5f;

// Elements flagged with bit value 2 are left out of what a collection draws.
bool IsFlag2Set(const std::shared_ptr<wbsdk::data::IWBElement>& element) {
  bool set = false;
  return element && element->IsFlag2Set(set) == 0 && set;
}

// The members' common page and their ids; no page when they are not all on one.
std::shared_ptr<CWBPage> MembersPage(const std::vector<std::shared_ptr<CDCObj>>& members,
                                     WBIdSet& ids) {
  std::shared_ptr<CWBPage> first;
  for (const auto& member : members) {
    auto page = std::dynamic_pointer_cast<CWBPage>(FindObjPage(SingleWBObj(*member)));
    if (!page || (first && page != first)) return nullptr;
    first = page;
    ids.insert(member->GetObjID());
  }
  return first;
}

template <typename Can, typename Move>
uint32_t MoveMembers(const std::vector<std::shared_ptr<CDCObj>>& members, Can can_move, Move move) {
  if (members.empty()) return 1;
  WBIdSet ids;
  auto page = MembersPage(members, ids);
  if (!page) return 1;
  bool can = false;
  const uint32_t tested = ((*page).*can_move)(can, ids);
  if (tested != 0 || !can) return tested;
  return ((*page).*move)(ids);
}

}  // namespace

bool IsInLocalTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  bool is = false;
  return obj && obj->IsSelectState2(is) == 0 && is;
}

bool IsLeftOutOfDrawing(const CDCObj& member) {
  return IsFlag2Set(member.Element()) || IsInLocalTransform(member.GetWBObj());
}

CDCObjs::CDCObjs() : CDCObj(nullptr) {}

uint32_t CDCObjs::DrawWithDecorations(CAnnoLayerDrawSession& session, bool /*decorations*/,
                                      const uint32_t* /*hovered_point*/) {
  uint32_t result = 0;
  for (const auto& member : members_) {
    if (IsLeftOutOfDrawing(*member)) continue;
    result |= member->DrawWithDecorations(session, false, nullptr);
  }
  return result;
}

uint32_t CDCObjs::MoveForward() {
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveForward);
}
uint32_t CDCObjs::MoveToFront() {
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveFront);
}
uint32_t CDCObjs::MoveBackward() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBackward);
}
uint32_t CDCObjs::MoveToBack() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBack);
}

uint32_t CDCObjs::Add(const std::shared_ptr<CDCObj>& obj) {
  if (!obj) return 1;
  if (!obj->IsObjs()) {
    members_.push_back(obj);
    return 0;
  }
  const auto* objs = dynamic_cast<const CDCObjs*>(obj.get());
  if (objs == nullptr) return 1;
  // A copy: the collection may be this one.
  const std::vector<std::shared_ptr<CDCObj>> members = objs->members_;
  uint32_t result = 0;
  for (const auto& member : members) result |= Add(member);
  return result;
}

std::shared_ptr<IWBObj> CDCObjs::GetSingleWBObj() const {
  if (IsMultiple() || members_.size() != 1 || !members_.front()) return nullptr;
  return members_.front()->GetWBObj();
}

CDCObjOutline CDCObjs::GetPaddedOutline() const {
  CDCObjOutline result;
  result.points.assign(4, tagAnnoPointF{0, 0});
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (!member) continue;
    const CDCObjOutline outline = member->GetSelectionOutline();
    // A member whose bounds could not be read has only a stand-in at the origin, and one with a
    // corner that is not finite would spread over the whole plane (or vanish from the box).
    if (!outline.closed || !AllCornersFinite(outline)) continue;
    if (!result.closed) {
      result.points = outline.points;
      result.closed = outline.closed;
    }
    result = UnionOutlines(result, outline);
  }
  if (members_.size() >= 2) WidenOutline(result, DpiScaleFloat(kCollectionMargin));
  return result;
}

bool CDCObjs::AreMembersSupported() const {
  return std::all_of(members_.begin(), members_.end(), [](const std::shared_ptr<CDCObj>& member) {
    return member == nullptr || member->IsRenderable();
  });
}

uint32_t CDCObjs::GetColor(uint32_t* colour) const {
  if (colour == nullptr || members_.empty()) return 1;
  std::optional<uint32_t> common;
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (member == nullptr) continue;
    uint32_t own = 0;
    if (member->GetColor(&own) != 0) return 1;
    if (common && *common != own) return 1;
    common = own;
  }
  if (!common) return 1;
  *colour = *common;
  return 0;
}

tagAnnoRect CDCObjs::GetDecorationBounds() const {
  std::optional<tagAnnoRect> united;
  for (const std::shared_ptr<CDCObj>& member : members_) {
    if (member == nullptr) continue;
    const tagAnnoRect box = member->GetDecorationBounds();
    if (!united) {
      united = box;
      continue;
    }
    united->left = std::min(united->left, box.left);
    united->top = std::min(united->top, box.top);
    united->right = std::max(united->right, box.right);
    united->bottom = std::max(united->bottom, box.bottom);
  }
  return united.value_or(tagAnnoRect{0, 0, 0, 0});
}
