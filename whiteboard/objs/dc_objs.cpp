// The drawable collection: adding members (collections are spliced in), drawing, bounding and
// stacking them together, their gesture, and the answers combined from the members. Fan-outs
// visit every member even after one fails; the results are ORed.
#include "whiteboard/objs/dc_objs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "anno/doc/anno_outline_bounds.h"
#include "engine/anno_dpi_scale.h"
#include "render/anno_session_draw_routines.h"
#include "wbsdk/src/data/wb_page.h"
#include "whiteboard/objs/dc_obj_accessors.h"
#include "whiteboard/objs/dc_obj_fallback.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_line.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::CWBPage;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;
using wbsdk::data::kWBObjGroup;
using wbsdk::data::kWBObjLine;
using wbsdk::data::kWBObjScribble;
using wbsdk::data::WBIdSet;

namespace {

// Each use passes this through DpiScaleFloat. The outline around several members and their redraw
// bounds share it, so a change here moves both.
constexpr float kCollectionMargin = 13.5f;
// What a rotated member hides and flags: a turned frame has no axis-aligned edge handles.
constexpr uint32_t kRotatedHiddenHandles = 0xAA;
constexpr uint32_t kRotatedRestriction = 2;
constexpr uint32_t kAllResizeHandles = 0xFF;

using MemberList = std::vector<std::shared_ptr<CDCObj>>;

// The corners of a member outline and of their union.
constexpr size_t kQuadCorners = 4;

// Members left out of the drawing, outlines and decoration bounds (they still count).
bool IsFlagged(const CDCObj& member) { return IsObjFlag2Set(member.GetWBObj()); }

// The null test must come first, as IsFlagged takes a reference; an empty entry therefore counts
// as not visible.
bool IsVisible(const std::shared_ptr<CDCObj>& member) { return member && !IsFlagged(*member); }

// lround takes halves away from zero, so a scaled margin of 13.5 becomes 14.
int32_t RoundedMargin(float value) { return static_cast<int32_t>(std::lround(value)); }

// The members' common page and their ids; none when an entry is empty or they are not all on
// one page.
std::shared_ptr<CWBPage> MembersPage(const MemberList& members, WBIdSet& ids) {
  std::shared_ptr<IWBPage> first;
  for (const auto& member : members) {
    std::shared_ptr<IWBPage> page;
    // Unlike the 0-for-success results elsewhere in this file, 0 from FindObjPage counts here as
    // having no page.
    if (!member || FindObjPage(member->GetSingleWBObj(), page) == 0) return nullptr;
    if (first && page != first) return nullptr;
    first = page;
    // A later member can still fail after this, leaving ids partly filled, so a caller may use ids
    // only with a page that is not null.
    ids.insert(member->GetObjID());
  }
  // Null as well for an empty list or a page that is not a CWBPage; MoveMembers turns each of
  // these into 1.
  return std::dynamic_pointer_cast<CWBPage>(first);
}

// The four stacking moves differ only in the two CWBPage methods passed in. The page gets all ids
// in one call, so the selection is tested and moved as a whole and not member by member.
template <typename Can, typename Move>
uint32_t MoveMembers(const MemberList& members, Can can_move, Move move) {
  if (members.empty()) return 1;
  WBIdSet ids;
  auto page = MembersPage(members, ids);
  if (!page) return 1;
  bool can = false;
  const uint32_t tested = ((*page).*can_move)(can, ids);
  // Being unable to move is no failure: when the test succeeds and says no, this returns its 0 and
  // the page is left unchanged.
  if (tested != 0 || !can) return tested;
  return ((*page).*move)(ids);
}

// The walk UsesFallbackImage and GetHiddenHandleMask share: all_lines_answer when every member
// is a connector attached at an end (or there is none), else what accumulate gathers.
template <typename Accumulate>
uint32_t RestrictionWalk(const MemberList& members, uint32_t all_lines_answer,
                         Accumulate accumulate) {
  // Starts true, so an empty list, or one with only null or passed-over entries, gives
  // all_lines_answer.
  bool all_attached_lines = true;
  uint32_t value = 0;
  for (const auto& member : members) {
    if (!member) continue;
    const uint32_t type = member->GetObjType();
    if (type == kWBObjLine) {
      // Only a connector drawable counts as a line; another kind of type 2 is passed over.
      if (dynamic_cast<const CDCObjLine*>(member.get()) == nullptr) continue;
      // One unattached connector is enough to bring back the gathered value. For the handle mask,
      // two attached lines give 0xFF, while an attached and an unattached one give their own masks
      // ORed.
      if (!IsLineAttached(member->GetWBObj())) all_attached_lines = false;
      value |= accumulate(*member);
      continue;
    }
    // Cleared before the scribble test below: a scribble that adds no restriction of its own still
    // keeps the selection from counting as attached lines only.
    all_attached_lines = false;
    // A scribble in a larger selection restricts only when turned.
    if (type == kWBObjScribble && members.size() >= 2 && !member->IsRotated()) continue;
    value |= accumulate(*member);
  }
  return all_attached_lines ? all_lines_answer : value;
}

// The union of the visible members' outlines, widened around its centre for two or more.
template <typename OutlineOf>
CDCObjOutline UniteVisibleOutlines(const MemberList& members, OutlineOf outline_of, bool widen) {
  CDCObjOutline result = EmptyMemberOutline();
  for (const auto& member : members) {
    // The result stays not closed until a visible member brings a closed, finite outline, which is
    // how an empty union can be told from a real one.
    if (IsVisible(member)) UniteMemberOutline(result, outline_of(*member));
  }
  if (widen) WidenOutline(result, DpiScaleFloat(kCollectionMargin));
  return result;
}

// Compares ids and not pointers, so two drawables of the same connector count as one. Entries are
// dereferenced unchecked: only non-null lines may be put in the list.
bool ContainsId(const std::vector<std::shared_ptr<CDCObjLine>>& lines, uint64_t id) {
  return std::any_of(lines.begin(), lines.end(),
                     [id](const auto& line) { return line->GetObjID() == id; });
}

}  // namespace

// ---- Shared with the group ----

CDCObjOutline EmptyMemberOutline() { return CDCObjOutline{std::vector<tagAnnoPointF>(4), false}; }

void UniteMemberOutline(CDCObjOutline& result, const CDCObjOutline& outline) {
  if (!outline.closed || !AllCornersFinite(outline)) return;
  // Copying the first outline keeps the placeholder points at the origin out of the union. That
  // outline still goes through the union below, so even a lone turned member ends as its
  // axis-aligned box.
  if (!result.closed) {
    result.points = outline.points;
    result.closed = outline.closed;
  }
  // Grown in place: a fresh quad per member would cost an allocation each.
  result.closed = result.closed || outline.closed;
  UnionOutlineBounds(result.points, outline.points);
  result.points.resize(kQuadCorners);
}

// There is no test for emptiness, so a running union has to start from kDCEmptyRect; starting from
// all zeros would pull the origin into every result.
void UniteRects(tagAnnoRect& rect, const tagAnnoRect& other) {
  rect.left = std::min(rect.left, other.left);
  rect.top = std::min(rect.top, other.top);
  rect.right = std::max(rect.right, other.right);
  rect.bottom = std::max(rect.bottom, other.bottom);
}

tagAnnoRect GrowRectSaturated(const tagAnnoRect& rect, int32_t margin) {
  // The sums are made in 64 bits and clamped afterwards, since in 32 bits they could overflow. A
  // left side 5 above INT32_MIN with a margin of 14 ends at INT32_MIN.
  auto clamp = [](int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
  };
  return {clamp(int64_t{rect.left} - margin), clamp(int64_t{rect.top} - margin),
          clamp(int64_t{rect.right} + margin), clamp(int64_t{rect.bottom} + margin)};
}

std::shared_ptr<CDCObj> FindObjByIdInWalk(const MemberList& members, uint64_t id, DCObjWalk& walk) {
  // Depth first in list order: a member's own id is tested before its children, and those before
  // the next member. If an id occurs twice, the first in this order wins.
  for (const auto& member : members) {
    if (!member) continue;
    if (member->GetObjID() == id) return member;
    const auto* group = dynamic_cast<const CDCObjGroup*>(member.get());
    // Both the drawable's class and its reported type must say group before its children are
    // searched.
    if (group == nullptr || member->GetObjType() != kWBObjGroup) continue;
    if (auto found = FindChildByIdInWalk(*group, id, walk)) return found;
  }
  return nullptr;
}

std::shared_ptr<CDCObj> FindObjById(const MemberList& members, uint64_t id) {
  // Every search gets a new walk, because ids stay entered for a walk's whole life and a reused
  // one would skip groups met in an earlier search.
  DCObjWalk walk("object search");
  return FindObjByIdInWalk(members, id, walk);
}

bool IsInLocalTransform(const std::shared_ptr<IWBObj>& obj) {
  bool is = false;
  // A query that fails counts as not being in a gesture, so such a member is still drawn.
  return obj && obj->IsSelectState2(is) == 0 && is;
}

// Used by the plain drawing path. DrawInteractive tests the flag alone, so a member in a gesture
// still appears there.
bool IsLeftOutOfDrawing(const CDCObj& member) {
  return IsFlagged(member) || IsInLocalTransform(member.GetWBObj());
}

// ---- The member list ----

CDCObjs::CDCObjs() : CDCObj(nullptr) {}

uint32_t CDCObjs::Add(const std::shared_ptr<CDCObj>& obj) {
  if (!obj) return 1;
  // Collections are flattened and never stored by this method: adding {a, b} to a list holding c
  // gives c, a, b. Repeats are not filtered out.
  if (!obj->IsObjs()) {
    members_.push_back(obj);
    return 0;
  }
  const auto* objs = dynamic_cast<const CDCObjs*>(obj.get());
  if (objs == nullptr) return 1;
  // A copy: the collection may be this one, whose list grows while it is read.
  const MemberList members = objs->members_;
  uint32_t result = 0;
  // An empty entry in the added collection sets the result to 1, yet the members after it are
  // still added.
  for (const auto& member : members) result |= Add(member);
  return result;
}

// ---- Kind and capability ----

bool CDCObjs::AreMembersSupported() const {
  return std::all_of(members_.begin(), members_.end(), [](const std::shared_ptr<CDCObj>& member) {
    return member == nullptr || member->IsRenderable();
  });
}

bool CDCObjs::HasRotateHandle() const {
  // Members that are empty or flagged have no say here, so a selection without any visible member
  // answers true.
  return std::all_of(members_.begin(), members_.end(), [](const std::shared_ptr<CDCObj>& member) {
    return !IsVisible(member) || member->IsRenderable();
  });
}

bool CDCObjs::KeepsAspectRatio() const {
  // A single such member decides for the whole selection. Turned members count too because scaling
  // them by different factors in x and y would skew them.
  return std::any_of(members_.begin(), members_.end(), [](const std::shared_ptr<CDCObj>& member) {
    return member && (member->KeepsAspectRatio() || member->IsRotated());
  });
}

uint32_t CDCObjs::GetObjType() const {
  // Several members give 0 even when they all have the same type, so callers can't take 0 to mean
  // an empty collection.
  return members_.size() == 1 && members_.front() ? members_.front()->GetObjType() : 0;
}

std::shared_ptr<IWBObj> CDCObjs::GetSingleWBObj() const {
  if (IsMultiple() || members_.size() != 1 || !members_.front()) return nullptr;
  return members_.front()->GetWBObj();
}

// The search goes down into groups, so the id of an object inside a member group counts as held.
bool CDCObjs::HasObjID(uint64_t id) const { return FindObjById(members_, id) != nullptr; }

// ---- Drawing ----

uint32_t CDCObjs::DrawWithDecorations(CAnnoLayerDrawSession& session, bool decorations,
                                      const uint32_t* /*hovered_point*/) {
  uint32_t result = 0;
  for (const auto& member : members_) {
    if (!member) {
      result |= 1;
      continue;
    }
    // A member in a gesture is drawn by the tool that moves it.
    if (IsLeftOutOfDrawing(*member)) continue;
    // Members are told to draw no marks of their own; the one frame around all of them follows
    // after the loop.
    result |= member->DrawWithDecorations(session, false, nullptr);
  }
  // The outline leaves out only flagged members, so the frame also encloses those skipped above
  // for being in a gesture.
  if (decorations) result |= DrawSelectionOutline(session, GetPaddedOutline());
  return result;
}

uint32_t CDCObjs::DrawInteractive(CAnnoLayerDrawSession& session, bool decorations_only,
                                  const uint32_t* hovered_point, bool rotate_hot) {
  const size_t n = members_.size();
  uint32_t result = 0;
  for (const auto& member : members_) {
    if (!member) {
      result |= 1;
      continue;
    }
    if (IsFlagged(*member)) continue;
    // With decorations_only and two or more members, neither branch runs: the loop adds just the
    // pending frames, and the shared marks come after it. A lone member draws the frame itself,
    // while the collection's own methods draw the connection points and the rotate handle.
    if (decorations_only && n == 1) {
      const CDCObjOutline outline = GetPaddedOutline();
      result |= member->DrawSelectionOutline(session, outline);
      result |= DrawConnectionPoints(session, outline, true, hovered_point);
      result |= DrawRotateHandle(session, outline, rotate_hot);
    } else if (!decorations_only) {
      // A lone member draws its own marks unless the selection is moving.
      result |= member->DrawWithDecorations(session, n == 1 && !transform_pending_, hovered_point);
    }
    // In a larger selection each unflagged member gets this call, a lone one only while its own
    // gesture is pending.
    if (n >= 2 || member->IsTransformPending()) result |= DrawObjPendingFrame(*member, session);
  }
  if (n >= 2 && !transform_pending_) {
    const CDCObjOutline outline = GetPaddedOutline();
    result |= DrawSelectionOutline(session, outline);
    result |= DrawConnectionPoints(session, outline, true, hovered_point);
    result |= DrawRotateHandle(session, outline, rotate_hot);
  }
  return result;
}

uint32_t CDCObjs::DrawSelectionOutline(CAnnoLayerDrawSession& session,
                                       const CDCObjOutline& outline) {
  if (outline.points.size() < 4) return 1;
  const std::vector<tagAnnoPointF> mapped = AnnoMapOutlineToSession(session, outline.points);
  // Checked again after mapping, because the loop and the span below read four points without
  // further tests.
  if (mapped.size() < 4) return 1;
  tagAnnoPointF centre{0, 0};
  for (size_t i = 0; i < 4; ++i) {
    // The centre is the mean of the four mapped corners: (0,0), (8,0), (8,4) and (0,4) give (4,2).
    centre.x += mapped[i].x / 4;
    centre.y += mapped[i].y / 4;
  }
  // Whatever the members' own selection states: the frame marks the collection.
  return AnnoDrawSelectionFrame(session, centre, 0.0f,
                                std::span<const tagAnnoPointF>(mapped.data(), 4),
                                GetHiddenHandleMask());
}

// ---- Colour and selection state ----

uint32_t CDCObjs::GetColor(uint32_t* colour) const {
  if (colour == nullptr || members_.empty()) return 1;
  std::optional<uint32_t> common;
  for (const std::shared_ptr<CDCObj>& member : members_) {
    // Empty entries are passed over here, whereas SetColor counts them as failures.
    if (member == nullptr) continue;
    uint32_t own = 0;
    // One member without a single colour leaves the whole selection without one.
    if (member->GetColor(&own) != 0) return 1;
    // Two members of equal colour answer with that colour; a third of another colour makes the
    // answer 1. The caller's variable is written only on success.
    if (common && *common != own) return 1;
    common = own;
  }
  // Reached without a colour when the list holds nothing but empty entries.
  if (!common) return 1;
  *colour = *common;
  return 0;
}

uint32_t CDCObjs::SetColor(uint32_t rgb) {
  uint32_t result = 0;
  for (const auto& member : members_) result |= member ? member->SetColor(rgb) : 1;
  return result;
}

void CDCObjs::SetLocalState(uint32_t state) {
  for (const auto& member : members_) {
    if (member) member->SetLocalState(state);
  }
}

// ---- Bounds and outlines ----

tagAnnoRect CDCObjs::GetTransformedBounds() const {
  tagAnnoRect bounds = kDCEmptyRect;
  for (const auto& member : members_) {
    // Flagged members are included here, unlike in the redraw and decoration bounds below.
    if (member) UniteRects(bounds, member->GetTransformedBounds());
  }
  return bounds;
}

tagAnnoRect CDCObjs::GetInvalidateBounds() const {
  tagAnnoRect bounds = kDCEmptyRect;
  for (const auto& member : members_) {
    if (!IsVisible(member)) continue;
    // A turned member's marks reach past its own redraw rectangle.
    UniteRects(bounds, member->IsRotated() ? member->GetSelectionBounds()
                                           : member->GetInvalidateBounds());
  }
  // The size counts empty and flagged entries as well, so one visible member beside a flagged one
  // still gets the margin.
  if (members_.size() < 2) return bounds;
  return GrowRectSaturated(bounds, RoundedMargin(DpiScaleFloat(kCollectionMargin)));
}

tagAnnoRect CDCObjs::GetDecorationBounds() const {
  tagAnnoRect bounds = kDCEmptyRect;
  for (const auto& member : members_) {
    if (IsVisible(member)) UniteRects(bounds, member->GetDecorationBounds());
  }
  if (members_.size() < 2) return bounds;
  // The floor of 30 applies after scaling and before rounding: a scaled margin of 27 gives 30, one
  // of 33.75 gives 34.
  return GrowRectSaturated(bounds,
                           RoundedMargin(std::max(30.0f, DpiScaleFloat(kCollectionMargin))));
}

CDCObjOutline CDCObjs::GetPaddedOutline() const {
  return UniteVisibleOutlines(
      members_, [](const CDCObj& member) { return member.GetSelectionOutline(); },
      members_.size() >= 2);
}

CDCObjOutline CDCObjs::GetSelectionOutline() const { return GetPaddedOutline(); }

CDCObjOutline CDCObjs::GetTransformedOrientedBounds() const {
  // Never widened, whatever the number of members, so this is the tight box where GetPaddedOutline
  // adds the margin.
  return UniteVisibleOutlines(
      members_, [](const CDCObj& member) { return member.GetTransformedOrientedBounds(); },
      false);
}

// ---- Restriction and handle masks ----

uint32_t CDCObjs::UsesFallbackImage() const {
  // Attached connectors alone answer 0, so whatever they would report themselves is dropped.
  return RestrictionWalk(members_, 0, [](const CDCObj& member) {
    return member.UsesFallbackImage() | (member.IsRotated() ? kRotatedRestriction : 0);
  });
}

uint32_t CDCObjs::GetHiddenHandleMask() const {
  return RestrictionWalk(members_, kAllResizeHandles, [](const CDCObj& member) {
    return member.GetHiddenHandleMask() | (member.IsRotated() ? kRotatedHiddenHandles : 0);
  });
}

// ---- The gesture: every member's own, the collection only keeps the flag ----

uint32_t CDCObjs::BeginLocalTransform() {
  if (transform_pending_) return 1;
  // Set before the members are asked and kept even if some refuse, so that the apply and commit
  // calls still reach those that did begin.
  transform_pending_ = true;
  uint32_t result = 0;
  for (const auto& member : members_) result |= member ? member->BeginLocalTransform() : 1;
  return result;
}

uint32_t CDCObjs::ApplyMemberTransform(const tagAnnoTransform& m) {
  if (!transform_pending_) return 1;
  uint32_t result = 0;
  for (const auto& member : members_) result |= member ? member->ApplyMemberTransform(m) : 1;
  return result;
}

uint32_t CDCObjs::CommitLocalTransform() {
  if (!transform_pending_) return 1;
  uint32_t result = 0;
  for (const auto& member : members_) result |= member ? member->CommitLocalTransform() : 1;
  // Cleared even when a member failed to commit; otherwise BeginLocalTransform would refuse every
  // later gesture.
  transform_pending_ = false;
  return result;
}

tagAnnoPointF CDCObjs::GetScaleAnchorOffset(float kx, float ky, tagAnnoPointF anchor) const {
  // The shift that keeps the anchor in place when scaling about the origin. With kx 2 and anchor.x
  // 10, scaling moves the anchor to 20 and the offset of -10 brings it back to 10.
  return {(1 - kx) * anchor.x, (1 - ky) * anchor.y};
}

// ---- Stacking order ----

uint32_t CDCObjs::MoveForward() {
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveForward);
}
uint32_t CDCObjs::MoveToFront() {
  // Moving to the front depends on the same test as a single step forward, just as MoveToBack
  // shares its test with MoveBackward.
  return MoveMembers(members_, &CWBPage::CanMoveForward, &CWBPage::MoveFront);
}
uint32_t CDCObjs::MoveBackward() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBackward);
}
uint32_t CDCObjs::MoveToBack() {
  return MoveMembers(members_, &CWBPage::CanMoveBackward, &CWBPage::MoveBack);
}

// ---- Relations ----

std::shared_ptr<CDCObj> CDCObjs::GetOutermostGroup() const {
  MemberList tops;
  for (const auto& member : members_) {
    if (!member) continue;
    std::vector<std::shared_ptr<IWBObj>> groups;
    CollectAncestorGroups(member->GetSingleWBObj(), groups, true);
    // A member outside any group stands for itself. With a and b inside group G and c loose, the
    // result holds G and c.
    if (groups.empty()) {
      tops.push_back(member);
      continue;
    }
    const auto& outermost = groups.front();
    // Compared by data object, before a drawable is created, so several members of one group lead
    // to a single entry.
    const bool listed = std::any_of(tops.begin(), tops.end(), [&](const auto& top) {
      return top->GetWBObj() == outermost;
    });
    if (listed) continue;
    auto group = CreateDCObjFromElement(outermost);
    // An ancestor that yields no group drawable is dropped along with the member that led to it;
    // if nothing else remains, the method returns null.
    if (dynamic_cast<CDCObjGroup*>(group.get()) != nullptr) tops.push_back(std::move(group));
  }
  if (tops.empty()) return nullptr;
  // The caller gets a collection even when it holds a single group.
  auto result = std::make_shared<CDCObjs>();
  // As listed: a member may stand beside its own outermost group.
  result->members_ = std::move(tops);
  return result;
}

std::vector<std::shared_ptr<CDCObjLine>> CDCObjs::GetConnectedLines() const {
  std::vector<std::shared_ptr<CDCObjLine>> lines;
  for (const auto& member : members_) {
    if (!member) continue;
    if (member->GetObjType() != kWBObjLine) {
      for (auto& line : member->GetConnectedLines()) {
        // The returned list is a temporary, so its pointers can be moved out. A connector joining
        // two selected shapes is reported by both and kept once.
        if (line && !ContainsId(lines, line->GetObjID())) lines.push_back(std::move(line));
      }
      continue;
    }
    auto line = std::dynamic_pointer_cast<CDCObjLine>(member);
    // A selected connector counts only when attached, and not again if a shape earlier in the list
    // already brought it in.
    if (line && IsLineAttached(member->GetWBObj()) && !ContainsId(lines, member->GetObjID())) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}
