// The group drawable: its children read afresh from the data model (kept while a gesture runs),
// the union of their drawing, bounds, outlines and colours, the gesture that commits only the
// group's own transform, the commit of a new group, and the walks from an object up through its
// enclosing groups. Child lists and parent ids come from peers: every walk is guarded.
#include "whiteboard/objs/dc_obj_group.h"

#include <algorithm>
#include <cmath>

#include "engine/anno_dpi_scale.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBElement;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;
using wbsdk::data::kWBObjGroup;

namespace {

constexpr int kLogError = 3;
constexpr float kGroupMargin = 13.5f;

// The fan-outs running right now, outermost first: which operation visits which group's
// children. Operations fan out from a group to its children and, through their own operations,
// to the children's children; the same operation met again on a group whose children it is
// visiting means the group lies below itself (a peer's child list names an ancestor), and that
// visit finds no children. Keyed by the operation too, because the data model reports some
// changes at once and an observer may ask the same group something else meanwhile. Main thread
// only, like every drawable, so one list serves every fan-out.
class ChildVisit {
 public:
  // operation: the visiting function's own name (__func__), whose address tells it apart.
  ChildVisit(const CDCObjGroup& group, const char* operation) {
    auto& active = Active();
    const Visit visit{group.GetObjID(), operation};
    const bool repeat = std::find(active.begin(), active.end(), visit) != active.end();
    if (repeat || active.size() >= DCObjWalk::kMaxDepth) {
      LogOnce(visit, repeat ? "lies on a loop" : "nests deeper than the walk goes");
      return;
    }
    active.push_back(visit);
    entered_ = true;
    children_ = group.GetChildren();
  }
  ~ChildVisit() {
    if (!entered_) return;
    auto& active = Active();
    active.pop_back();
    if (active.empty()) Logged() = false;
  }
  ChildVisit(const ChildVisit&) = delete;
  ChildVisit& operator=(const ChildVisit&) = delete;

  // The group's children; empty also when the group is being visited already.
  const std::shared_ptr<CDCObjs>& Children() const { return children_; }
  const std::vector<std::shared_ptr<CDCObj>>& Members() const {
    static const std::vector<std::shared_ptr<CDCObj>> kNone;
    return children_ ? children_->Members() : kNone;
  }

 private:
  struct Visit {
    uint64_t group_id;
    const char* operation;
    bool operator==(const Visit&) const = default;
  };
  static std::vector<Visit>& Active() {
    static std::vector<Visit> active;
    return active;
  }
  static bool& Logged() {
    static bool logged = false;
    return logged;
  }
  // Once per outermost visit: a view redraws the same loop on every frame.
  static void LogOnce(const Visit& visit, const char* reason) {
    if (Logged()) return;
    Logged() = true;
    wbsdk::util::SdkLog(kLogError, "[CDCObjGroup::%s] group %llu %s; its children are skipped.",
                        visit.operation, static_cast<unsigned long long>(visit.group_id), reason);
  }

  bool entered_ = false;
  std::shared_ptr<CDCObjs> children_;
};

bool IsVisible(const std::shared_ptr<CDCObj>& child) {
  return child && !IsObjFlag2Set(child->GetWBObj());
}

int32_t RoundedMargin(float value) { return static_cast<int32_t>(std::lround(value)); }

// The outline mapped point by point.
void MapOutline(CDCObjOutline& outline, const tagAnnoTransform& m) {
  for (tagAnnoPointF& p : outline.points) p = ApplyAffine(m, p);
}

tagAnnoTransform Inverse(const tagAnnoTransform& m) {
  tagAnnoTransform inverse = kAnnoIdentityTransform;
  InvertAffine(inverse, m);
  return inverse;
}

// Children's outlines united in the group's own frame (inverse world transform), then mapped
// back: the union turns with the group.
template <typename OutlineOf>
CDCObjOutline UniteInGroupFrame(const std::vector<std::shared_ptr<CDCObj>>& children,
                                const tagAnnoTransform& world, OutlineOf outline_of,
                                float margin) {
  const tagAnnoTransform inverse = Inverse(world);
  CDCObjOutline result = EmptyMemberOutline();
  for (const auto& child : children) {
    if (!IsVisible(child)) continue;
    CDCObjOutline o = outline_of(*child);
    MapOutline(o, inverse);
    UniteMemberOutline(result, o);
  }
  // Nothing to enclose (every child hidden or unreadable): no outline, rather than one widened
  // around the frame's origin.
  if (!result.closed) return result;
  if (margin != 0) WidenOutline(result, margin);
  MapOutline(result, world);
  return result;
}

uint32_t MergeColorInWalk(const CDCObj& obj, uint32_t& colour, bool& have_colour,
                          DCObjWalk& walk);

uint32_t MergeGroupColor(const CDCObj& obj, uint32_t& colour, bool& have_colour,
                         DCObjWalk& walk) {
  const auto* group = dynamic_cast<const CDCObjGroup*>(&obj);
  // A group met again below itself adds nothing (a loop in peer data).
  if (group != nullptr && !walk.Enter(obj.GetObjID())) return 0;
  auto children = group != nullptr ? group->GetChildren() : nullptr;
  uint32_t result = children ? 0 : 1;
  if (children) {
    for (const auto& child : children->Members()) {
      if (child && MergeColorInWalk(*child, colour, have_colour, walk) != 0) {
        result = 1;
        break;
      }
    }
  }
  if (group != nullptr) walk.Leave();
  if (result != 0) return 1;
  return have_colour ? 0 : 1;
}

uint32_t MergeColorInWalk(const CDCObj& obj, uint32_t& colour, bool& have_colour,
                          DCObjWalk& walk) {
  if (obj.GetObjType() == kWBObjGroup) return MergeGroupColor(obj, colour, have_colour, walk);
  uint32_t own = 0;
  if (obj.GetColor(&own) != 0) return 1;
  if (!have_colour) {
    colour = own;
    have_colour = true;
    return 0;
  }
  return own == colour ? 0 : 1;
}

uint32_t CommitGroup(CDCObjGroup& group, const std::shared_ptr<IWBPage>& page, DCObjWalk& walk);

// Adds the pending members to the page (nested pending groups committed first) and lists the
// data objects that become the group's children; result 1 when a nested group failed.
uint32_t CommitMembers(const CDCObjs& pending, const std::shared_ptr<IWBPage>& page,
                       DCObjWalk& walk, std::list<std::shared_ptr<IWBObj>>& members) {
  auto data_page = std::dynamic_pointer_cast<CWBPage>(page);
  uint32_t result = 0;
  for (const auto& member : pending.Members()) {
    if (!member) continue;
    auto data = member->GetWBObj();
    data_page->AddObj(data);
    if (member->GetObjType() == kWBObjGroup) {
      auto* nested = dynamic_cast<CDCObjGroup*>(member.get());
      if (nested == nullptr) {
        result = 1;
        continue;
      }
      result |= CommitGroup(*nested, page, walk);
    }
    members.push_back(data);
  }
  return result;
}

uint32_t CommitGroup(CDCObjGroup& group, const std::shared_ptr<IWBPage>& page, DCObjWalk& walk) {
  auto data = group.GetWBObj();
  auto group_face = data ? data->QueryGroup() : nullptr;
  auto pending = group.PendingMembers();
  if (!group_face || !pending || !std::dynamic_pointer_cast<CWBPage>(page)) return 1;
  // Pending groups nested in themselves would commit without end.
  if (!walk.Enter(group.GetObjID())) return 1;
  std::list<std::shared_ptr<IWBObj>> members;
  const uint32_t result = CommitMembers(*pending, page, walk, members);
  walk.Leave();
  if (members.empty()) return 1;

  // Members keep their world transforms only when grouped under an untransformed group.
  const tagAnnoTransform transform = group.GetTransform();
  const bool restore = !IsNearIdentityAffine(transform);
  if (restore) group.SetTransform(kAnnoIdentityTransform);
  group_face->Group(members);
  if (restore) group.SetTransform(transform);
  group.SetPendingMembers(nullptr);
  return result;
}

// The data object's parent element, when it is an object that is a group.
std::shared_ptr<IWBObj> ParentGroupObj(const std::shared_ptr<IWBObj>& obj) {
  auto element = obj ? obj->QueryElement() : nullptr;
  std::shared_ptr<IWBElement> parent;
  if (!element || element->GetParent(parent) != 0 || !parent) return nullptr;
  auto parent_obj = parent->QueryObj();
  return parent_obj && parent_obj->QueryGroup() ? parent_obj : nullptr;
}

}  // namespace

// ---- Shared with the collection ----

std::shared_ptr<CDCObj> FindChildByIdInWalk(const CDCObjGroup& group, uint64_t id,
                                            DCObjWalk& walk) {
  if (!walk.Enter(group.GetObjID())) return nullptr;
  auto children = group.GetChildren();
  auto found = children ? FindObjByIdInWalk(children->Members(), id, walk) : nullptr;
  walk.Leave();
  return found;
}

// ---- Children ----

std::shared_ptr<CDCObjs> CDCObjGroup::GetChildren() const {
  if (IsTransformPending()) return cached_children_;
  const auto objs = CollectChildObjs();
  if (objs.empty()) return nullptr;
  auto children = std::make_shared<CDCObjs>();
  children->Reserve(objs.size());
  for (const auto& obj : objs) children->Add(CreateDCObjFromElement(obj));
  return children;
}

std::list<std::shared_ptr<IWBObj>> CDCObjGroup::CollectChildObjs() const {
  std::shared_ptr<IWBPage> page;
  auto element = Element();
  std::list<uint64_t> ids;
  if (!obj_ || FindObjPage(obj_, page) == 0 || !element || element->GetChildren(ids) != 0) {
    return {};
  }
  DCObjWalk walk("group children");
  std::list<std::shared_ptr<IWBObj>> children;
  for (uint64_t id : ids) {
    // A group naming itself among its children (peer data) would hold itself.
    if (id == GetObjID()) {
      walk.LogOnce("lie on a loop", id);
      continue;
    }
    std::shared_ptr<IWBObj> child;
    // One missing child leaves the group without children rather than half of them.
    if (page->GetObjByID(id, child) != 0 || !child) return {};
    children.push_back(child);
  }
  return children;
}

std::shared_ptr<CDCObj> CDCObjGroup::FindChildById(uint64_t id) const {
  DCObjWalk walk("child search");
  return FindChildByIdInWalk(*this, id, walk);
}

CDCObjOutline CDCObjGroup::ComputeGroupOutline(const std::shared_ptr<CDCObj>& replacement) const {
  ChildVisit visit(*this, __func__);
  if (!visit.Children()) return EmptyMemberOutline();
  auto replacement_data = replacement ? replacement->GetWBObj() : nullptr;
  auto outline_of = [&](const CDCObj& child) {
    const bool replaced = replacement && replacement_data == child.GetWBObj();
    return replaced ? replacement->GetSelectionOutline() : child.GetSelectionOutline();
  };
  return UniteInGroupFrame(visit.Members(), GetWorldTransform(), outline_of,
                           DpiScaleFloat(kGroupMargin));
}

tagAnnoRect CDCObjGroup::ComputeDecorationBounds(
    const std::shared_ptr<CDCObj>& replacement) const {
  const CDCObjOutline outline = ComputeGroupOutline(replacement);
  // A group with nothing to enclose marks nothing (it is no box about the page's origin).
  if (!outline.closed) return kDCEmptyRect;
  const CDCObjOutline quad = UnionOutlines(outline, CDCObjOutline{});
  tagAnnoRect bounds{wbsdk::data::SizeToInt(quad.points[0].x),
                     wbsdk::data::SizeToInt(quad.points[0].y),
                     wbsdk::data::SizeToInt(quad.points[2].x),
                     wbsdk::data::SizeToInt(quad.points[2].y)};
  if (bounds.left > bounds.right) std::swap(bounds.left, bounds.right);
  if (bounds.top > bounds.bottom) std::swap(bounds.top, bounds.bottom);
  return GrowRectSaturated(bounds, RoundedMargin(std::max(30.0f, DpiScaleFloat(kGroupMargin))));
}

// ---- Overrides ----

bool CDCObjGroup::HasRotateHandle() const {
  ChildVisit visit(*this, __func__);
  const auto& children = visit.Members();
  return std::all_of(children.begin(), children.end(), [](const std::shared_ptr<CDCObj>& child) {
    return !IsVisible(child) || child->IsRenderable();
  });
}

bool CDCObjGroup::KeepsAspectRatio() const {
  ChildVisit visit(*this, __func__);
  const auto& children = visit.Members();
  return std::any_of(children.begin(), children.end(), [](const std::shared_ptr<CDCObj>& child) {
    return child && (child->KeepsAspectRatio() || child->IsRotated());
  });
}

uint32_t CDCObjGroup::GetColor(uint32_t* colour) const {
  uint32_t merged = 0;
  bool have_colour = false;
  DCObjWalk walk("group colour");
  if (MergeColorInWalk(*this, merged, have_colour, walk) != 0 || colour == nullptr) return 1;
  *colour = merged;
  return 0;
}

uint32_t CDCObjGroup::SetColor(uint32_t rgb) {
  ChildVisit visit(*this, __func__);
  if (!visit.Children()) return 1;
  uint32_t result = 0;
  for (const auto& child : visit.Members()) result |= child ? child->SetColor(rgb) : 1;
  return result;
}

void CDCObjGroup::SetLocalState(uint32_t state) {
  {
    ChildVisit visit(*this, __func__);
    if (visit.Children()) visit.Children()->SetLocalState(state);
  }
  CDCObj::SetLocalState(state);
}

tagAnnoRect CDCObjGroup::GetTransformedBounds() const {
  ChildVisit visit(*this, __func__);
  tagAnnoRect bounds = kDCEmptyRect;
  for (const auto& child : visit.Members()) {
    if (IsVisible(child)) UniteRects(bounds, child->GetTransformedBounds());
  }
  return bounds;
}

tagAnnoRect CDCObjGroup::GetInvalidateBounds() const {
  ChildVisit visit(*this, __func__);
  if (!visit.Children()) return kDCEmptyRect;
  tagAnnoRect bounds = kDCEmptyRect;
  for (const auto& child : visit.Members()) {
    if (!IsVisible(child)) continue;
    UniteRects(bounds, child->IsRotated() ? child->GetSelectionBounds()
                                          : child->GetInvalidateBounds());
  }
  return GrowRectSaturated(bounds, RoundedMargin(DpiScaleFloat(kGroupMargin)));
}

tagAnnoRect CDCObjGroup::GetDecorationBounds() const { return ComputeDecorationBounds(nullptr); }

CDCObjOutline CDCObjGroup::GetUnrotatedOutline() const {
  ChildVisit visit(*this, __func__);
  CDCObjOutline result = EmptyMemberOutline();
  for (const auto& child : visit.Members()) {
    if (IsVisible(child)) UniteMemberOutline(result, child->GetUnrotatedOutline());
  }
  return result;
}

CDCObjOutline CDCObjGroup::GetPaddedOutline() const {
  CDCObjOutline outline = ComputeGroupOutline(nullptr);
  if (outline.points.size() < 4) return outline;
  const float angle = GetRotationAngle();
  const float cos_a = std::cos(angle);
  const float sin_a = std::sin(angle);
  float cx = 0;
  float cy = 0;
  for (size_t i = 0; i < 4; ++i) {
    cx += outline.points[i].x / 4;
    cy += outline.points[i].y / 4;
  }
  // Turned back to the page axes about its centre.
  for (tagAnnoPointF& p : outline.points) {
    const float x = p.x - cx;
    const float y = p.y - cy;
    p = {cx + x * cos_a + y * sin_a, cy + y * cos_a - x * sin_a};
  }
  return outline;
}

CDCObjOutline CDCObjGroup::GetSelectionOutline() const { return ComputeGroupOutline(nullptr); }

CDCObjOutline CDCObjGroup::GetTransformedOrientedBounds() const {
  ChildVisit visit(*this, __func__);
  auto outline_of = [](const CDCObj& child) { return child.GetTransformedOrientedBounds(); };
  return UniteInGroupFrame(visit.Members(), GetWorldTransform(), outline_of, 0);
}

uint32_t CDCObjGroup::UsesFallbackImage() const {
  ChildVisit visit(*this, __func__);
  return visit.Children() ? visit.Children()->UsesFallbackImage() : 0;
}

uint32_t CDCObjGroup::GetHiddenHandleMask() const {
  ChildVisit visit(*this, __func__);
  return visit.Children() ? visit.Children()->GetHiddenHandleMask() : 0xFF;
}

// ---- The group's gesture: the children carried along, only the group's transform written ----

uint32_t CDCObjGroup::StartLocalTransform() {
  if (transform_pending_ || cached_children_) return 1;
  // Open while the children start: a child list that loops back finds no children below.
  ChildVisit visit(*this, __func__);
  cached_children_ = visit.Children();
  if (!cached_children_) return 1;
  uint32_t result = 0;
  for (const auto& child : cached_children_->Members()) {
    result |= child ? child->StartLocalTransform() : 1;
  }
  transform_pending_ = true;
  return result;
}

uint32_t CDCObjGroup::BeginLocalTransform() {
  const uint32_t children = StartLocalTransform();
  transform_pending_ = false;
  saved_local_state_ = GetLocalState();
  return children | CDCObj::StartLocalTransform();
}

uint32_t CDCObjGroup::ApplyMemberTransform(const tagAnnoTransform& m) {
  return ApplyLocalTransform(m) | CDCObj::ApplyLocalTransform(m);
}

uint32_t CDCObjGroup::ApplyLocalTransform(const tagAnnoTransform& m) {
  if (!transform_pending_ || !cached_children_) return 1;
  // The cached children are the live drawables: a child list that loops back (peer data) holds
  // this very group, whose gesture is open too, so the fan-out is guarded like the others.
  ChildVisit visit(*this, __func__);
  uint32_t result = 0;
  for (const auto& child : visit.Members()) {
    result |= child ? child->ApplyMemberTransform(m) : 1;
  }
  return result;
}

uint32_t CDCObjGroup::CommitLocalTransform() {
  // Only a gesture that is open commits: without one the group's stale start transform would be
  // written over the data object's.
  const bool was_pending = transform_pending_;
  const uint32_t children = EndLocalTransform();
  transform_pending_ = was_pending;
  return children | CDCObj::CommitLocalTransform();
}

uint32_t CDCObjGroup::EndLocalTransform() {
  if (!transform_pending_ || !cached_children_) return 1;
  // The children's own pending transforms are dropped: the group's transform moves them.
  const auto children = std::move(cached_children_);
  cached_children_ = nullptr;
  for (const auto& child : children->Members()) {
    if (child) child->EndLocalTransform();
  }
  transform_pending_ = false;
  return 0;
}

bool CDCObjGroup::OnTransformUpdated(CDCDoc* document, bool from_member) {
  // Handed up from a member, the group is the outermost fallback group already: asking the base
  // to hand it up once more would, in a parent chain that loops (peer data), never end.
  bool redraw = CDCObj::OnTransformUpdated(document, from_member);
  if (from_member) return redraw;
  ChildVisit visit(*this, __func__);
  for (const auto& child : visit.Members()) {
    if (child && child->OnTransformUpdated(document, false)) redraw = true;
  }
  return redraw;
}

std::vector<std::shared_ptr<CDCObjLine>> CDCObjGroup::GetConnectedLines() const {
  ChildVisit visit(*this, __func__);
  return visit.Children() ? visit.Children()->GetConnectedLines()
                          : std::vector<std::shared_ptr<CDCObjLine>>{};
}

bool CDCObjGroup::HasObjID(uint64_t id) const {
  return GetObjID() == id || FindChildById(id) != nullptr;
}

uint32_t CDCObjGroup::Draw(CAnnoLayerDrawSession& session) {
  ChildVisit visit(*this, __func__);
  if (!visit.Children()) return 1;
  uint32_t result = 0;
  for (const auto& child : visit.Members()) {
    result |= child ? child->DrawWithDecorations(session, false, nullptr) : 1;
  }
  return result;
}

uint32_t CDCObjGroup::CommitPendingGroup(const std::shared_ptr<IWBPage>& page) {
  DCObjWalk walk("group commit");
  return CommitGroup(*this, page, walk);
}

// ---- Walks up through the enclosing groups ----

uint32_t MergeObjColor(const std::shared_ptr<CDCObj>& obj, uint32_t& colour, bool& have_colour) {
  if (!obj) return 1;
  DCObjWalk walk("colour merge");
  return MergeColorInWalk(*obj, colour, have_colour, walk);
}

std::shared_ptr<CDCObj> GetTopLevelGroup(const std::shared_ptr<CDCObj>& obj) {
  // Most objects sit on the page itself: no group, and no walk to guard.
  auto parent = obj ? obj->GetParent() : nullptr;
  if (!parent) return nullptr;
  DCObjWalk walk("group lookup");
  walk.Enter(obj->GetObjID());
  std::shared_ptr<CDCObj> outermost;
  for (; parent && walk.Enter(parent->GetObjID()); parent = parent->GetParent()) {
    if (!parent->IsRenderable()) outermost = parent;
  }
  return outermost;
}

bool IsTopLevelObj(const std::shared_ptr<CDCObj>& obj) { return GetTopLevelGroup(obj) == nullptr; }

uint32_t CollectAncestorGroups(const std::shared_ptr<IWBObj>& obj,
                               std::vector<std::shared_ptr<IWBObj>>& groups,
                               bool outermost_first) {
  auto parent = ParentGroupObj(obj);
  if (!parent) return 0;
  DCObjWalk walk("ancestor groups");
  walk.Enter(ObjElementId(obj));
  std::vector<std::shared_ptr<IWBObj>> nearest_first;
  for (; parent && walk.Enter(ObjElementId(parent)); parent = ParentGroupObj(parent)) {
    nearest_first.push_back(parent);
  }
  if (outermost_first) {
    groups.insert(groups.end(), nearest_first.rbegin(), nearest_first.rend());
  } else {
    groups.insert(groups.end(), nearest_first.begin(), nearest_first.end());
  }
  return 1;
}

uint32_t FindObjPage(const std::shared_ptr<IWBObj>& obj, std::shared_ptr<IWBPage>& page) {
  DCObjWalk walk("page lookup");
  for (auto current = obj; current && walk.Enter(ObjElementId(current));) {
    auto element = current->QueryElement();
    std::shared_ptr<IWBElement> parent;
    if (!element || element->GetParent(parent) != 0 || !parent) return 0;
    if (auto found = parent->QueryPage()) {
      page = std::move(found);
      return 1;
    }
    current = parent->QueryObj();
  }
  return 0;
}
