// The children list and its z-order moves, the generic list reorder, and the parent links of
// an element.
#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/data/wb_element.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_attribute.pb.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Keeps an element's ordered list of child ids, moves selected ids within it and links elements to
// their parents by id. Changes work on a copy or go through the typed updates, which handle undo
// records and events, while an index beside the list answers lookups without a walk. A store
// counter ties the two together: a method that changes the list brings the index in step, stores,
// and adjusts the index only if exactly one store happened; otherwise the index is rebuilt at its
// next use. The z-order moves all pass through one generic reorder, which replaces the plain
// update event on the page by a single reorder event.
constexpr int kLogInfo = 0;
constexpr int kLogError = 3;

using IdList = std::list<uint64_t>;
using Selection = std::unordered_set<uint64_t>;

// The list moves commit only when every selected id is listed; selected entries keep their
// relative order. 3 (list unchanged) when the selection cannot be applied.
bool SelectionFits(const IdList& list, const Selection& selected) {
  // The selection holds distinct ids, so more ids than entries can be refused without a walk. In a
  // list without repeats each selected id then adds 1 to the sum: {2, 9} on [1 2 3] finds 1 of 2
  // and is refused.
  if (selected.size() > list.size()) return false;
  size_t found = 0;
  for (uint64_t id : list) found += selected.count(id);
  return found >= selected.size();
}

// Splits the list in one pass and joins the halves again, so both groups keep their order: [1 2 3
// 4] with {3, 1} becomes [2 4 1 3].
void MoveToEnd(IdList& list, const Selection& selected) {
  IdList front;
  IdList back;
  for (uint64_t id : list) (selected.count(id) ? back : front).push_back(id);
  front.splice(front.end(), back);
  list.swap(front);
}

void MoveToStart(IdList& list, const Selection& selected) {
  IdList front;
  IdList back;
  for (uint64_t id : list) (selected.count(id) ? front : back).push_back(id);
  front.splice(front.end(), back);
  list.swap(front);
}

// Each selected entry moves `count` places toward the end past unselected entries, stops
// behind an entry moved before it and never passes the end. Walks from the end with an
// insertion point that trails `count` unselected entries behind.
void MoveTowardEnd(IdList& list, const Selection& selected, uint32_t count) {
  // With [A B C D], {B} and a count of 1, D only raises skipped, C pulls insert_at back to D, and
  // B is spliced before D, which gives [A C B D]. A count beyond the unselected entries behind
  // leaves insert_at at the end or at the entry placed last.
  auto insert_at = list.end();
  uint32_t skipped = 0;
  auto visit = list.empty() ? list.end() : std::prev(list.end());
  for (size_t left = list.size(); left > 0; --left) {
    // Taken before the splice, because afterwards the predecessor of visit is the one at its new
    // place. The end iterator set at the first entry is never dereferenced, since left runs out
    // then.
    const auto before = visit == list.begin() ? list.end() : std::prev(visit);
    if (!selected.count(*visit)) {
      if (skipped == count) {
        if (insert_at != list.begin()) --insert_at;
      } else {
        ++skipped;
      }
    } else if (insert_at != visit) {
      list.splice(insert_at, list, visit);
      // The next selected entry, met further toward the start, has to land before this one, which
      // keeps their relative order.
      insert_at = visit;
    }
    visit = before;
  }
}

// The mirror: each selected entry moves `count` places toward the start.
void MoveTowardStart(IdList& list, const Selection& selected, uint32_t count) {
  // With [A B C D], {C} and a count of 1, A only raises skipped, B advances insert_at to B, and C
  // is spliced before B, which gives [A C B D]. insert_at stays on B, so a following selected
  // entry lands behind C.
  auto insert_at = list.begin();
  uint32_t skipped = 0;
  auto visit = list.begin();
  for (size_t left = list.size(); left > 0; --left) {
    const auto after = std::next(visit);
    if (!selected.count(*visit)) {
      if (skipped == count) ++insert_at;
      else ++skipped;
    } else if (insert_at == visit) {
      // The entry is already where it belongs. Stepping past it keeps a later selected entry from
      // being spliced in front of it.
      ++insert_at;
    } else {
      list.splice(insert_at, list, visit);
    }
    visit = after;
  }
}

std::string ListText(const IdList& list) {
  std::string text;
  for (uint64_t id : list) {
    text += std::to_string(id);
    text += '\t';
  }
  return text;
}

}  // namespace

uint32_t CWBElement::GetListAttr(int32_t key, std::list<uint64_t>& list) const {
  auto it = attrs_.find(key);
  if (it == attrs_.end()) return 6;
  if (!it->second) return 0;
  const auto* typed = AttrDataAs<IdList>(it->second.get());
  if (typed == nullptr) return 2;
  list = typed->value;
  return 0;
}

uint32_t CWBElement::GetChildren(std::list<uint64_t>& children) const {
  // Cleared first because GetListAttr leaves its output alone when it finds no list. Its result is
  // dropped, so a missing key, an empty value and a value of another type all read as no children.
  children.clear();
  GetListAttr(WBAttr::kElementChildren, children);
  return 0;
}

// The pointer leads into the stored holder, so a store under the key can change or release what it
// points to. Use it at once and do not keep it across an update.
const std::list<uint64_t>* CWBElement::StoredChildren() const {
  auto it = attrs_.find(WBAttr::kElementChildren);
  if (it == attrs_.end()) return nullptr;
  const auto* stored = AttrDataAs<IdList>(it->second.get());
  return stored != nullptr ? &stored->value : nullptr;
}

// Combines the holder's address, the number of stores and the list length. Take it after a store
// to describe the new state; a stamp taken earlier describes the list before it.
WBChildrenIndex::Stamp CWBElement::ChildrenStamp() const {
  auto it = attrs_.find(WBAttr::kElementChildren);
  if (it == attrs_.end()) return {nullptr, children_generation_, 0};
  const auto* list = AttrDataAs<IdList>(it->second.get());
  return {it->second.get(), children_generation_, list != nullptr ? list->value.size() : 0};
}

const WBChildrenIndex& CWBElement::ChildrenIndex() const {
  // One stamp serves both the comparison and the rebuild, so the index is marked with the state it
  // was built from. The rebuild walks the whole list, which is why the methods below update the
  // index themselves where they can.
  const WBChildrenIndex::Stamp stamp = ChildrenStamp();
  if (!children_index_.InStepWith(stamp)) children_index_.Rebuild(StoredChildren(), stamp);
  return children_index_;
}

std::optional<int64_t> CWBElement::ChildOrderKey(uint64_t id) const {
  return ChildrenIndex().KeyOf(id);
}

uint32_t CWBElement::AddChild(uint64_t id, bool record) {
  // Looked up in the index beside the list: searching the list on every add would make filling
  // a page (and every received add) quadratic. A value of another type counts as no list.
  if (ChildrenIndex().Lists(id)) {
    util::SdkLog(kLogError, "[CWBElement::AddChild] child already exists. child element id: %llu",
                 static_cast<unsigned long long>(id));
  } else {
    // Read after the lookup above has brought the index in step and before the append, so that a
    // difference of exactly one means the index lacks just this id. With any other difference the
    // index keeps its old stamp and the next lookup settles it.
    const uint64_t before = children_generation_;
    AppendListEntry(WBAttr::kElementChildren, id, record);
    // Only this append stored the list (no observer of its event changed it again): the index
    // follows without a walk.
    if (children_generation_ == before + 1) children_index_.Appended(id, ChildrenStamp());
  }
  // The whole list as text is built only for a logger that keeps information lines.
  if (util::SdkLogOn(kLogInfo)) {
    IdList children;
    GetListAttr(WBAttr::kElementChildren, children);
    util::SdkLog(kLogInfo, "[CWBElement::AddChild] children list: %s", ListText(children).c_str());
  }
  return 0;
}

uint32_t CWBElement::RemoveChild(uint64_t id, bool record) {
  IdList children;
  GetListAttr(WBAttr::kElementChildren, children);
  const size_t before = children.size();
  children.remove(id);
  // Nothing is stored, recorded or fired for an id that is not listed, nor for a missing list,
  // which reads as empty here.
  if (children.size() == before) return 0;
  // Called for its effect alone: the index has to match the list before the store. Otherwise
  // removing one id from an outdated index and giving it the new stamp would hide the other
  // differences.
  ChildrenIndex();
  const uint64_t stores = children_generation_;
  UpdateListUint64Attr(WBAttr::kElementChildren, children, record);
  if (children_generation_ == stores + 1) children_index_.Removed(id, ChildrenStamp());
  return 0;
}

// Stores the list as given, without looking for repeated ids. The index is not adjusted here and
// catches up at its next use.
uint32_t CWBElement::SetChildren(const std::list<uint64_t>& children, bool record) {
  return UpdateListUint64Attr(WBAttr::kElementChildren, IdList(children), record);
}

uint32_t CWBElement::GetChildCount() const {
  IdList children;
  // Only a missing key takes this early way out. A key without a value or with another type leaves
  // the local list empty and is counted as 0 below.
  if (GetListAttr(WBAttr::kElementChildren, children) == 6) {
    util::SdkLog(kLogInfo, "[CWBElement::GetChildCount] kElementChildren attribute not found");
    return 0;
  }
  const auto count = static_cast<uint32_t>(children.size());
  util::SdkLog(kLogInfo, "[CWBElement::GetChildCount] get child count: %d", static_cast<int>(count));
  return count;
}

void CWBElement::InsertChildrenAfter(const std::vector<uint64_t>& ids, uint64_t anchor,
                                     bool record) {
  IdList children;
  GetListAttr(WBAttr::kElementChildren, children);
  const Selection listed(children.begin(), children.end());
  auto at = std::find(children.begin(), children.end(), anchor);
  // Insertion happens before an iterator, so the position moves one past the anchor. It stays
  // fixed while the ids go in, which keeps their order: ids {9, 2, 8} after anchor 2 in [1 2 3]
  // give [1 2 9 8 3].
  if (at != children.end()) ++at;
  for (uint64_t id : ids) {
    if (!listed.count(id)) children.insert(at, id);
  }
  SetChildren(children, record);
}

// Unlike RemoveChild, this stores the list even when none of the ids was in it.
void CWBElement::ReplaceChildren(const WBIdSet& ids, bool record) {
  IdList children;
  GetListAttr(WBAttr::kElementChildren, children);
  children.remove_if([&](uint64_t id) { return ids.count(id) != 0; });
  SetChildren(children, record);
}

uint32_t CWBElement::CanMoveChildrenForward(bool& can, WBIdSet ids) const {
  if (ids.empty()) {
    can = true;
    return 0;
  }
  IdList children;
  GetListAttr(WBAttr::kElementChildren, children);
  const size_t n = children.size();
  can = false;
  size_t i = 0;
  for (uint64_t id : children) {
    if (ids.count(id)) {
      // ids holds the selected entries not yet passed, this one included. If they filled every
      // place from i to the end, ids.size() + i would equal n; a smaller sum means an unselected
      // entry lies in front. In [1 2 3 4], {2, 4} gives 2 + 1 < 4 and can move, while {3, 4} gives
      // 4 at both entries and cannot.
      if (ids.size() + i < n) can = true;
      ids.erase(id);
    }
    ++i;
  }
  // Found ids were erased from the by-value copy, so what remains is not a child. This overrides a
  // true set for another id.
  if (!ids.empty()) {
    can = false;
    return 3;
  }
  return 0;
}

uint32_t CWBElement::CanMoveChildrenBackward(bool& can, WBIdSet ids) const {
  if (ids.empty()) {
    can = true;
    return 0;
  }
  IdList children;
  GetListAttr(WBAttr::kElementChildren, children);
  can = false;
  size_t i = children.size();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    --i;
    if (ids.count(*it)) {
      // The mirror test: i entries lie behind this one, and ids.size() - 1 of them are still
      // selected. In [1 2 3], {1, 3} gives 2 <= 2 at entry 3 and can move, while {1, 2} gives 2 <=
      // 1 and then 1 <= 0, so it cannot.
      if (ids.size() <= i) can = true;
      ids.erase(*it);
    }
  }
  if (!ids.empty()) {
    can = false;
    return 3;
  }
  return 0;
}

namespace {

// Compared with the request's reorder_op_case(), so the values have to equal the protobuf field
// numbers of the moves. ReorderIdList also relies on them being contiguous, with kToFront lowest
// and kForward highest.
enum ReorderCase : uint32_t { kToFront = 2, kToBack = 3, kBackward = 4, kForward = 5 };

// Right means the end of the list, which is the front of the z-order. The ids are added in
// ascending order, but that has no effect on the result, because selected entries keep their order
// in the list.
CompFixed64ArrayReorder MakeReorder(const WBIdSet& ids, ReorderCase move) {
  CompFixed64ArrayReorder request;
  for (uint64_t id : ids) request.add_val(id);
  switch (move) {
    case kToFront: request.set_move_to_right_most(true); break;
    case kToBack: request.set_move_to_left_most(true); break;
    case kBackward: request.set_move_to_left(1); break;
    case kForward: request.set_move_to_right(1); break;
  }
  return request;
}

}  // namespace

uint32_t CWBElement::MoveChildrenToFront(const WBIdSet& ids, bool record) {
  // An empty set has to stop here: ReorderAttribute would accept it, store the unchanged list and
  // fire a reorder event, or return 3 for a missing key. The three moves below do the same.
  if (ids.empty()) return 0;
  return ReorderAttribute(WBAttr::kElementChildren, MakeReorder(ids, kToFront), record);
}
uint32_t CWBElement::MoveChildrenToBack(const WBIdSet& ids, bool record) {
  if (ids.empty()) return 0;
  return ReorderAttribute(WBAttr::kElementChildren, MakeReorder(ids, kToBack), record);
}
uint32_t CWBElement::MoveChildrenOneForward(const WBIdSet& ids, bool record) {
  if (ids.empty()) return 0;
  return ReorderAttribute(WBAttr::kElementChildren, MakeReorder(ids, kForward), record);
}
uint32_t CWBElement::MoveChildrenOneBackward(const WBIdSet& ids, bool record) {
  if (ids.empty()) return 0;
  return ReorderAttribute(WBAttr::kElementChildren, MakeReorder(ids, kBackward), record);
}

bool CWBElement::ReorderIdList(IdList& list, const CompFixed64ArrayReorder& request) {
  const Selection selected(request.val().begin(), request.val().end());
  const auto move = static_cast<uint32_t>(request.reorder_op_case());
  // Checked before the empty selection, so a request without a move is refused even when it names
  // no ids. A protobuf oneof that is not set reports case 0 and falls out here.
  if (move < kToFront || move > kForward) {
    util::SdkLog(kLogError, "[CWBElement::ReorderIdList] no known move (case %u).", move);
    return false;
  }
  if (selected.empty()) return true;
  if (!SelectionFits(list, selected)) {
    util::SdkLog(kLogError, "[CWBElement::ReorderIdList] ids to move are not all in the list.");
    return false;
  }
  switch (move) {
    case kToFront:
      util::SdkLog(kLogInfo, "[[CWBElement::ReorderAttribute] calling MoveToRightMost.");
      MoveToEnd(list, selected);
      break;
    case kToBack:
      util::SdkLog(kLogInfo, "[[CWBElement::ReorderAttribute] calling MoveToLeftMost.");
      MoveToStart(list, selected);
      break;
    case kBackward:
      util::SdkLog(kLogInfo, "[[CWBElement::ReorderAttribute] calling MoveToLeft, disposition = %d,",
                   static_cast<int>(request.move_to_left()));
      MoveTowardStart(list, selected, request.move_to_left());
      break;
    default:
      util::SdkLog(kLogInfo, "[[CWBElement::ReorderAttribute] calling MoveToRight, disposition = %d,",
                   static_cast<int>(request.move_to_right()));
      MoveTowardEnd(list, selected, request.move_to_right());
      break;
  }
  return true;
}

uint32_t CWBElement::ReorderAttribute(int32_t key, const CompFixed64ArrayReorder& request,
                                      bool record) {
  if (attrs_.find(key) == attrs_.end()) {
    util::SdkLog(kLogError, "CWBElement::ReorderAttribute WBAttr %d not found for element id %d.",
                 key, static_cast<int>(GetID()));
    return 3;
  }
  const auto& table = WBDataProto::GetAttrDataTypeMap();
  auto known = table.find(key);
  if (known == table.end() || known->second != WBAttrDataType::kListUint64_t) {
    util::SdkLog(kLogError,
                 "CWBElement::ReorderAttribute WBAttr %d unknown or its data type unsupported. "
                 "Only 'list' data types are supported.",
                 key);
    return 3;
  }
  IdList list;
  if (uint32_t read = GetListAttr(key, list); read != 0) return read;

  // Requests also come from peers: one that cannot be applied as a whole is refused before
  // anything is written or reported, so that no peer hears of a reorder that changed nothing.
  auto before = std::make_shared<const IdList>(list);
  if (!ReorderIdList(list, request)) {
    util::SdkLog(kLogError, "CWBElement::ReorderAttribute WBAttr %d: the move cannot be applied.",
                 key);
    return 3;
  }
  const Selection selected(request.val().begin(), request.val().end());
  const auto move = static_cast<uint32_t>(request.reorder_op_case());
  uint32_t count = 0;
  if (move == kBackward) count = request.move_to_left();
  if (move == kForward) count = request.move_to_right();

  // Forwarding is off only around the list write. The earlier setting is put back rather than
  // plain true, so a caller that had already switched it off keeps it off. Without a page nothing
  // was switched and nothing is restored.
  bool previous = true;
  const bool switched = SetPageForwardsEvents(false, previous) == 0;
  // Built before the write but fired only after it succeeded. The count stays 0 for the moves to
  // the front or back, which have no distance.
  auto event = std::make_shared<CWBData_Event>(WBDataEventType::kUpdateAttribute, GetID(), this,
                                               static_cast<uint32_t>(key), move, count);
  event->reorder_entries_[static_cast<uint32_t>(key)] =
      std::unordered_set<uint64_t>(selected.begin(), selected.end());
  if (key == WBAttr::kElementChildren) {
    event->children_owner_ = GetID();
    event->children_before_ = std::move(before);
  }
  // The list write records the change for undo; its plain update event stays on the page.
  if (key == WBAttr::kElementChildren) ChildrenIndex();
  const uint64_t stores = children_generation_;
  const uint32_t stored = UpdateListUint64Attr(key, list, record);
  if (key == WBAttr::kElementChildren && children_generation_ == stores + 1) {
    FollowMoveInIndex(list, selected, move);
  }
  // Has to come before the early return below, or a refused write would leave the page's
  // forwarding off, and before OnEvent, so that the reorder event meets the earlier setting.
  if (switched) SetPageForwardsEvents(previous, previous);
  if (stored != 0) return stored;
  // The reorder event goes out without an undo record, since the list write above has already
  // taken care of it.
  std::unique_ptr<UserOperation> none;
  OnEvent(event, none);
  return 0;
}

void CWBElement::FollowMoveInIndex(const std::list<uint64_t>& list,
                                   const std::unordered_set<uint64_t>& selected, uint32_t move) {
  // Moves to the front or back put the selected entries, in their order, at one end: their keys
  // go beyond the others'. The one-place moves shift entries among the others, which no key
  // change short of a new walk follows.
  if (move != kToFront && move != kToBack) return;
  std::unordered_set<uint64_t> keyed;
  // For [2 4 1 3] after moving {1, 3}, the walk goes back to 1 and then calls MovedToFront for 1
  // and for 3, so 3 ends up furthest to the front. The left counter keeps std::prev from being
  // applied at the start of a list that is selected throughout.
  if (move == kToFront) {
    // The block at the end, visited front to back; an id's first entry in it gets its key.
    auto it = list.end();
    for (size_t left = list.size(); left > 0 && selected.count(*std::prev(it)); --left) --it;
    for (; it != list.end(); ++it) {
      if (keyed.insert(*it).second) children_index_.MovedToFront(*it);
    }
  } else {
    // The block at the start, keyed from its last first entry backward.
    auto end = list.begin();
    while (end != list.end() && selected.count(*end)) ++end;
    std::vector<uint64_t> firsts;
    for (auto it = list.begin(); it != end; ++it) {
      if (keyed.insert(*it).second) firsts.push_back(*it);
    }
    // Reversed because each call puts its id behind all others: for a block [1 3], 3 goes first
    // and 1 last, so 1 ends up furthest back.
    for (auto it = firsts.rbegin(); it != firsts.rend(); ++it) children_index_.MovedToBack(*it);
  }
  // Comes last, once the keys match the stored list, and tells the index to count as in step with
  // that store.
  children_index_.Restamp(ChildrenStamp());
}

uint32_t CWBElement::SetPageForwardsEvents(bool forward, bool& previous) {
  CWBPage* page = dynamic_cast<CWBPage*>(this);
  std::shared_ptr<CWBElement> holder;
  if (page == nullptr) {
    // The locked pointer is held in holder until the return, so the page cannot go away during the
    // swap. An expired or unset page gives null here, and the result is 6 with previous untouched.
    holder = page_.lock();
    page = dynamic_cast<CWBPage*>(holder.get());
  }
  if (page == nullptr) return 6;
  previous = page->SwapForwardsEvents(forward);
  return 0;
}

// Records only the child's id in this list; the child's own parent id is not set here. A null
// child, or one that is not a CWBElement, gives 2.
uint32_t CWBElement::AddChildElement(const std::shared_ptr<IWBElement>& child) {
  auto* element = dynamic_cast<CWBElement*>(child.get());
  if (element == nullptr) return 2;
  return AddChild(element->GetID(), true);
}

uint32_t CWBElement::RemoveChildElement(const std::shared_ptr<IWBElement>& child) {
  auto* element = dynamic_cast<CWBElement*>(child.get());
  if (element == nullptr) return 2;
  return RemoveChild(element->GetID());
}

uint32_t CWBElement::SetParentIDEx(uint64_t id, bool record) {
  return UpdateUint64Attr(WBAttr::kParentID, id, record);
}

uint32_t CWBElement::SetParent(const std::shared_ptr<IWBElement>& parent) {
  auto* element = dynamic_cast<CWBElement*>(parent.get());
  // A null parent, or one that is not a CWBElement, is stored as parent id 0. The parent's
  // children list is not changed here.
  return SetParentIDEx(element != nullptr ? element->GetID() : 0, true);
}

uint32_t CWBElement::GetParentID(uint64_t& id) const { return GetTypedAttr(WBAttr::kParentID, id); }

// The base has no way to resolve the id to an element: it reports 6 and leaves the output alone.
uint32_t CWBElement::GetParent(std::shared_ptr<IWBElement>& /*parent*/) { return 6; }


std::list<uint64_t> CWBElement::OrderIdListLike(const std::list<uint64_t>& list,
                                                const std::list<uint64_t>& order) {
  const std::unordered_set<uint64_t> held(list.begin(), list.end());
  const std::unordered_set<uint64_t> ordered(order.begin(), order.end());
  // The shared ids in the order to apply. For list [1 2 3 4] and order [3 9 1] this is [3 1]; the
  // places of 1 and 3 are then filled from it in turn, which gives [3 2 1 4].
  std::vector<uint64_t> common;
  for (uint64_t id : order) {
    if (held.count(id) != 0) common.push_back(id);
  }
  std::list<uint64_t> result;
  auto next = common.begin();
  for (uint64_t id : list) {
    // The check for the end covers a list that holds an id more often than the order does: once
    // the shared ids are used up, the entry keeps its own id.
    result.push_back(ordered.count(id) != 0 && next != common.end() ? *next++ : id);
  }
  return result;
}

}  // namespace wbsdk::data
