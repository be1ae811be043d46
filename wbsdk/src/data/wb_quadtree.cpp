// The quadtree's filing, splitting, removal, merging, root growth and queries.
#include "wbsdk/src/data/wb_quadtree.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_note.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data {
namespace {

constexpr uint32_t kGroupType = 5;
constexpr WBObjRect kFirstRoot{0, 0, 2000, 2000};

// The transformed bounds, or the empty rectangle at the origin when they cannot be had.
WBObjRect BoundsOf(IWBObj& obj) {
  WBObjRect bounds;
  if (obj.GetTransformedBounds(bounds) != 0) return {};
  return bounds;
}

bool IsFinite(const WBObjRect& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

uint32_t TypeOf(const IWBObj& obj) {
  uint32_t type = 0;
  obj.GetObjType(type);
  return type;
}

// Far edges enter as origin plus extent, in single precision.
float FarX(const WBObjRect& r) { return r.left + (r.right - r.left); }
float FarY(const WBObjRect& r) { return r.top + (r.bottom - r.top); }

bool Overlaps(const WBObjRect& r, const WBObjRect& n) {
  return n.top < FarY(r) && r.top < FarY(n) && n.left < FarX(r) && r.left < FarX(n);
}

bool StrictlyInside(const WBObjRect& r, const WBObjRect& n) {
  return r.left > n.left && FarX(r) < FarX(n) && r.top > n.top && FarY(r) < FarY(n);
}

WBObjRect PointRect(WBObjPoint p) { return {p.x, p.y, p.x, p.y}; }

bool ReadId(IWBObj& obj, uint64_t& id) {
  auto element = obj.QueryElement();
  return element && element->GetElementID(id) == 0;
}

// An object of a kind whose tests the index knows, and how far beyond its bounds they may
// accept: the bounds widened by the caller's tolerance, and for lines, scribbles and shapes by
// their stroke allowance too. Any other kind (a test that might accept anywhere) is none, and
// its entries are never skipped. The kinds named here are exact types, so the casts are sound.
struct KnownKind {
  CWBObj* obj;
  float reach;
};
std::optional<KnownKind> KnownKindOf(IWBObj& obj) {
  const std::type_info& kind = typeid(obj);
  if (kind == typeid(CWBObjLine)) {
    auto& line = static_cast<CWBObjLine&>(obj);
    return KnownKind{&line, line.GetStrokeHitTolerance()};
  }
  if (kind == typeid(CWBObjScribble)) {
    auto& scribble = static_cast<CWBObjScribble&>(obj);
    return KnownKind{&scribble, scribble.GetStrokeHitTolerance()};
  }
  if (kind == typeid(CWBObjShape)) {
    auto& shape = static_cast<CWBObjShape&>(obj);
    return KnownKind{&shape, shape.StrokeAllowance()};
  }
  if (kind == typeid(CWBObjGeneric)) return KnownKind{&static_cast<CWBObjGeneric&>(obj), 0};
  if (kind == typeid(CWBObjText)) return KnownKind{&static_cast<CWBObjText&>(obj), 0};
  if (kind == typeid(CWBObjStickyNote)) return KnownKind{&static_cast<CWBObjStickyNote&>(obj), 0};
  if (kind == typeid(CWBObjImage)) return KnownKind{&static_cast<CWBObjImage&>(obj), 0};
  if (kind == typeid(CWBObjComment)) return KnownKind{&static_cast<CWBObjComment&>(obj), 0};
  return std::nullopt;
}

}  // namespace

void WBHitIds::Clear() {
  ids_.clear();
  if (++round_ == 0) {
    // The rounds wrapped: slots of an old round could pass for the present one.
    table_.assign(table_.size(), Slot{});
    round_ = 1;
  }
}

WBHitIds::Slot& WBHitIds::SlotOf(uint64_t id) {
  // Ids are spread over all their bits: a multiplicative hash takes the top ones.
  const size_t mask = table_.size() - 1;
  size_t at = static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (table_[at].round == round_ && table_[at].id != id) at = (at + 1) & mask;
  return table_[at];
}

void WBHitIds::Grow() {
  table_.assign(std::max<size_t>(64, table_.size() * 2), Slot{});
  for (uint64_t id : ids_) SlotOf(id) = {id, round_};
}

bool WBHitIds::Add(uint64_t id) {
  if ((ids_.size() + 1) * 2 > table_.size()) Grow();
  Slot& slot = SlotOf(id);
  if (slot.round == round_) return false;
  slot = {id, round_};
  ids_.push_back(id);
  return true;
}

IWBObj* CWBQuadtree::Resolve(uint64_t id) const {
  return page_ != nullptr ? page_->ResolveObj(id) : nullptr;
}

IWBObj* CWBQuadtreeSpatialIndexing::Resolve(uint64_t id) const {
  return page_ != nullptr ? page_->ResolveObj(id) : nullptr;
}

CWBQuadtree::CWBQuadtree(const WBObjRect& rect, CWBPage* page, CWBQuadtreeSpatialIndexing* index)
    : rect_(rect), page_(page), index_(index) {}

std::unique_ptr<CWBQuadtree> CWBQuadtree::NewNode(const WBObjRect& rect) const {
  return std::make_unique<CWBQuadtree>(rect, page_, index_);
}

WBIdHashSet CWBQuadtree::ObjIds() const {
  WBIdHashSet ids;
  for (const Entry& e : loose_) ids.insert(e.id);
  for (const Entry& e : by_y_.entries) ids.insert(e.id);
  for (const Entry& e : by_x_.entries) ids.insert(e.id);
  return ids;
}

void CWBQuadtree::Sort(const Entry& entry) {
  // Entries meeting the vertical split line are spread along y; the others mostly along x.
  const float mid_x = rect_.left + (rect_.right - rect_.left) * 0.5f;
  const bool across_x = entry.bounds.left <= mid_x && mid_x <= entry.bounds.right;
  (across_x ? by_y_ : by_x_).Insert(entry);
}

void CWBQuadtree::EraseLoose(uint64_t id) {
  auto it = std::find_if(loose_.begin(), loose_.end(), [&](const Entry& e) { return e.id == id; });
  if (it != loose_.end()) loose_.erase(it);
}

void CWBQuadtree::Take(Entry entry, bool moved_here) {
  // A node holds an id once; a second filing there replaces the first entry, so that the one
  // kept describes the object as it is now.
  if (!entry.vouched || index_ == nullptr) {
    entry.vouched = false;
    if (!moved_here) Erase(entry.id);
    loose_.push_back(entry);
    return;
  }
  // One lookup in the index's map: where the id's vouched entry lay (at most one does), and
  // from now on here. An entry moved down from its parent has already left it.
  CWBQuadtree*& at = index_->VouchedSlot(entry.id);
  if (at == this) {
    if (!by_y_.Erase(entry.id)) by_x_.Erase(entry.id);
  } else if (at != nullptr && !moved_here) {
    at->Demote(entry.id);
  }
  at = this;
  if (!moved_here) EraseLoose(entry.id);
  Sort(entry);
}

void CWBQuadtree::Demote(uint64_t id) {
  Entry entry;
  if (by_y_.Erase(id, &entry) || by_x_.Erase(id, &entry)) {
    entry.vouched = false;
    loose_.push_back(entry);
  }
}

bool CWBQuadtree::Erase(uint64_t id) {
  // A vouched entry lies in a sorted group and the index knows where; any other in loose_.
  if (index_ != nullptr && index_->VouchedAt(id) == this) {
    const bool erased = by_y_.Erase(id) || by_x_.Erase(id);
    if (erased) index_->ForgetVouched(id);
    return erased;
  }
  const size_t before = loose_.size();
  EraseLoose(id);
  return loose_.size() != before;
}

void CWBQuadtree::SortedGroup::Insert(const Entry& e) {
  // Most groups are a leaf's: room for a full leaf at once instead of growing one by one.
  if (entries.capacity() == 0) {
    entries.reserve(kLeafCapacity);
    lows.reserve(kLeafCapacity);
  }
  const float low = Low(e);
  extent = std::max(extent, High(e) - low);
  const auto at = std::upper_bound(lows.begin(), lows.end(), low) - lows.begin();
  lows.insert(lows.begin() + at, low);
  entries.insert(entries.begin() + at, e);
}

bool CWBQuadtree::SortedGroup::Erase(uint64_t id, Entry* erased) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id; });
  if (it == entries.end()) return false;
  if (erased != nullptr) *erased = *it;
  lows.erase(lows.begin() + (it - entries.begin()));
  entries.erase(it);
  if (entries.empty()) extent = 0;
  return true;
}

void CWBQuadtree::SortedGroup::Assign(std::vector<Entry> sorted) {
  entries = std::move(sorted);
  lows.clear();
  for (const Entry& e : entries) lows.push_back(Low(e));
  if (entries.empty()) extent = 0;
}

void CWBQuadtree::SortedGroup::Gather(const WBObjRect& w, std::vector<uint64_t>& out) const {
  // A few entries (a leaf's) are checked as they are: the search would cost more than it saves.
  constexpr size_t kSearchFrom = 8;
  ptrdiff_t first = 0;
  ptrdiff_t last = static_cast<ptrdiff_t>(entries.size());
  if (entries.size() > kSearchFrom) {
    const float from = (along_y ? w.top : w.left) - (extent + extent * 1e-5f + 1e-3f);
    const float to = along_y ? w.bottom : w.right;
    first = std::lower_bound(lows.begin(), lows.end(), from) - lows.begin();
    last = std::upper_bound(lows.begin() + first, lows.end(), to) - lows.begin();
  }
  for (auto i = first; i < last; ++i) {
    const Entry& e = entries[static_cast<size_t>(i)];
    if (e.bounds.left - e.reach <= w.right && w.left <= e.bounds.right + e.reach &&
        e.bounds.top - e.reach <= w.bottom && w.top <= e.bounds.bottom + e.reach) {
      out.push_back(e.id);
    }
  }
}

void CWBQuadtree::SortedGroup::GatherAll(std::vector<uint64_t>& out) const {
  for (const Entry& e : entries) out.push_back(e.id);
}

WBObjRect CWBQuadtree::Quadrant(const WBObjRect& rect, size_t i) {
  const float hw = (rect.right - rect.left) * 0.5f;
  const float hh = (rect.bottom - rect.top) * 0.5f;
  const float mx = rect.left + hw;
  const float my = rect.top + hh;
  switch (i) {
    case 0: return {rect.left, rect.top, mx, my};
    case 1: return {mx, rect.top, mx + hw, my};
    case 2: return {rect.left, my, mx, my + hh};
    default: return {mx, my, mx + hw, my + hh};
  }
}

bool CWBQuadtree::AddObjId(IWBObj* obj) {
  return obj != nullptr && AddObjId(obj, BoundsOf(*obj));
}

bool CWBQuadtree::AddObjId(IWBObj* obj, const WBObjRect& bounds) {
  if (obj == nullptr) return false;
  // A known kind is its own element (its element interface is itself).
  const std::optional<KnownKind> known = KnownKindOf(*obj);
  uint64_t id = 0;
  if (known ? known->obj->GetElementID(id) != 0 : !ReadId(*obj, id)) return false;
  Entry entry{id, bounds, 0, false};
  // Vouched for only as the page's registered object of its id: the page tells the index
  // whenever that changes, so a vouched entry is never left naming an object the page lost.
  if (known && index_ != nullptr && IsFinite(bounds) && Resolve(id) == known->obj) {
    entry.reach = known->reach;
    entry.vouched = true;
  }
  Take(entry);
  return true;
}

bool CWBQuadtree::RemoveObjId(IWBObj* obj) {
  uint64_t id = 0;
  if (obj == nullptr || !ReadId(*obj, id)) return false;
  return Erase(id);
}

bool CWBQuadtree::Insert(IWBObj* obj, int depth) {
  if (obj == nullptr) return false;
  const WBObjRect bounds = BoundsOf(*obj);
  if (TypeOf(*obj) == kGroupType) return false;
  return InsertWithin(obj, bounds, depth);
}

// The bounds and the type are what Insert read: nothing changes them while the object descends.
bool CWBQuadtree::InsertWithin(IWBObj* obj, const WBObjRect& bounds, int depth) {
  if (!Overlaps(bounds, rect_)) return false;
  if (IsLeaf()) {
    if (ObjCount() < kLeafCapacity || depth >= kMaxDepth) {
      AddObjId(obj, bounds);
      return true;
    }
    Subdivide();
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (StrictlyInside(bounds, child_rects_[i]) &&
        children_[i]->InsertWithin(obj, bounds, depth + 1)) {
      return true;
    }
  }
  AddObjId(obj, bounds);
  return true;
}

void CWBQuadtree::Subdivide() {
  for (size_t i = 0; i < children_.size(); ++i) SetChild(i, NewNode(Quadrant(rect_, i)));
  PushDown();
}

void CWBQuadtree::PushDown() {
  // Each entry goes to the first child that strictly contains its object's bounds as they are
  // now; an entry whose object the page cannot resolve stays. The children take their entries
  // one after the other, each in the order of the lists (loose, then along y, then along x).
  // The entries are taken out of their lists while the objects are asked for their bounds: a
  // recomputation tells the index to stop vouching for the object's entry elsewhere.
  constexpr uint8_t kStays = 4;
  std::vector<Entry> loose;
  loose.swap(loose_);
  std::vector<Entry> along_y;
  along_y.swap(by_y_.entries);
  std::vector<Entry> along_x;
  along_x.swap(by_x_.entries);
  by_y_.lows.clear();
  by_x_.lows.clear();
  const std::array<std::vector<Entry>*, 3> lists{&loose, &along_y, &along_x};
  std::vector<uint8_t> target;
  target.reserve(loose.size() + along_y.size() + along_x.size());
  for (const std::vector<Entry>* list : lists) {
    for (const Entry& e : *list) {
      // A vouched entry's object is registered and its bounds are its object's as they are
      // now (the index hears of every registration and change), so it is placed without a
      // lookup; any other entry asks its object, if the page still has it.
      IWBObj* obj = e.vouched ? nullptr : Resolve(e.id);
      uint8_t to = kStays;
      if (e.vouched || obj != nullptr) {
        const WBObjRect now = e.vouched ? e.bounds : BoundsOf(*obj);
        for (uint8_t i = 0; i < 4 && to == kStays; ++i) {
          if (StrictlyInside(now, child_rects_[i])) to = i;
        }
      }
      target.push_back(to);
    }
  }
  for (uint8_t i = 0; i < 4; ++i) {
    size_t at = 0;
    for (const std::vector<Entry>* list : lists) {
      for (const Entry& e : *list) {
        if (target[at++] == i) children_[i]->Take(e, true);
      }
    }
  }
  // Kept entries keep their order; one no longer vouched for joins the loose ones.
  size_t at = 0;
  for (const Entry& e : loose) {
    if (target[at++] == kStays) loose_.push_back(e);
  }
  for (SortedGroup* group : {&by_y_, &by_x_}) {
    // The kept entries are closed up in the group's own storage.
    std::vector<Entry>& taken = group == &by_y_ ? along_y : along_x;
    size_t kept = 0;
    for (const Entry& e : taken) {
      if (target[at++] != kStays) continue;
      if (e.vouched) {
        taken[kept++] = e;
      } else {
        loose_.push_back(e);
      }
    }
    taken.resize(kept);
    group->Assign(std::move(taken));
  }
}

void CWBQuadtree::Remove(IWBObj* obj) {
  if (obj == nullptr) return;
  if (RemoveObjId(obj)) return;
  if (!IsLeaf()) {
    const WBObjRect bounds = BoundsOf(*obj);
    for (auto& child : children_) {
      if (StrictlyInside(bounds, child->rect_)) {
        child->Remove(obj);
        break;
      }
    }
  }
  MergeChildren();
}

void CWBQuadtree::MergeChildren() {
  if (IsLeaf()) return;
  for (const auto& child : children_) {
    if (!child || !child->IsSubtreeEmpty()) return;
  }
  for (auto& child : children_) child.reset();
}

bool CWBQuadtree::IsSubtreeEmpty() const {
  if (ObjCount() != 0) return false;
  for (const auto& child : children_) {
    if (child && !child->IsSubtreeEmpty()) return false;
  }
  return true;
}

std::optional<WBObjRect> CWBQuadtree::Widened(const WBObjRect& region, float margin) {
  if (!std::isfinite(margin) || !IsFinite(region)) return std::nullopt;
  // The objects compute their widened edges in single precision and in their own order of
  // additions: a generous multiple of the rounding at the region's magnitude covers it.
  const float magnitude = std::max({std::fabs(region.left), std::fabs(region.top),
                                    std::fabs(FarX(region)), std::fabs(FarY(region)),
                                    std::fabs(margin)});
  const float pad = margin + magnitude * 1e-5f + 1e-3f;
  return WBObjRect{region.left - pad, region.top - pad, FarX(region) + pad, FarY(region) + pad};
}

void CWBQuadtree::Candidates(const std::optional<WBObjRect>& widened,
                             std::vector<uint64_t>& out) const {
  for (const Entry& e : loose_) out.push_back(e.id);
  for (const SortedGroup* group : {&by_y_, &by_x_}) {
    if (widened) {
      group->Gather(*widened, out);
    } else {
      group->GatherAll(out);
    }
  }
}

template <typename Test>
void CWBQuadtree::Query(const WBObjRect& region, float margin, WBHitIds& ids,
                        const Test& test) const {
  std::vector<uint64_t> scratch;
  scratch.reserve(64);
  QueryNode(region, Widened(region, margin), ids, test, scratch);
}

template <typename Test>
void CWBQuadtree::QueryNode(const WBObjRect& region, const std::optional<WBObjRect>& widened,
                            WBHitIds& ids, const Test& test,
                            std::vector<uint64_t>& scratch) const {
  if (!Overlaps(region, rect_)) return;
  // Gathered before any test runs: an object's test may recompute its bounds, which tells the
  // index to stop vouching for its entry.
  scratch.clear();
  Candidates(widened, scratch);
  for (uint64_t id : scratch) {
    IWBObj* obj = Resolve(id);
    if (obj != nullptr && test(*obj)) ids.Add(id);
  }
  for (const auto& child : children_) {
    if (child) child->QueryNode(region, widened, ids, test, scratch);
  }
}

void CWBQuadtree::QueryPoint(WBObjPoint point, WBHitIds& ids, float tolerance) const {
  Query(PointRect(point), std::isnan(tolerance) ? tolerance : std::max(tolerance, 0.0f), ids,
        [&](IWBObj& obj) { return obj.HitTestPoint(point, tolerance); });
}

void CWBQuadtree::QuerySegment(WBObjPoint from, WBObjPoint to, WBHitIds& ids) const {
  const float min_x = std::fmin(from.x, to.x);
  const float min_y = std::fmin(from.y, to.y);
  const WBObjRect box{min_x, min_y, min_x + std::fabs(from.x - to.x),
                      min_y + std::fabs(from.y - to.y)};
  Query(box, 0.0f, ids, [&](IWBObj& obj) { return obj.HitTestSegment(from, to); });
}

void CWBQuadtree::QueryInsideRect(const WBObjRect& rect, WBHitIds& ids) const {
  Query(rect, 0.0f, ids, [&](IWBObj& obj) { return obj.IsInsideRect(rect); });
}

void CWBQuadtree::QueryIntersectingRect(const WBObjRect& rect, WBHitIds& ids) const {
  Query(rect, 0.0f, ids, [&](IWBObj& obj) { return obj.IntersectsRect(rect); });
}

void CWBQuadtree::QueryPointInArea(WBObjPoint point, WBHitIds& ids) const {
  Query(PointRect(point), 0.0f, ids,
        [&](IWBObj& obj) { return obj.HitTestPointInArea(point, 0.0f); });
}

CWBQuadtreeSpatialIndexing::CWBQuadtreeSpatialIndexing(CWBPage* page)
    : root_(std::make_unique<CWBQuadtree>(kFirstRoot, page, this)), page_(page) {
  unfiled_.max_load_factor(1.0f);
  // An index made over a page that holds objects already is about to file them.
  if (page_ != nullptr) vouched_.reserve(page_->RegisteredObjs().size());
}

void CWBQuadtreeSpatialIndexing::Unvouch(uint64_t id) {
  auto it = vouched_.find(id);
  if (it == vouched_.end()) return;
  it->second->Demote(id);
  vouched_.erase(it);
}

void CWBQuadtreeSpatialIndexing::UnvouchAll() {
  for (const auto& [id, node] : vouched_) node->Demote(id);
  vouched_.clear();
}

void CWBQuadtreeSpatialIndexing::Update(IWBObj* obj) {
  if (obj == nullptr || !root_) return;
  const WBObjRect b = BoundsOf(*obj);
  if (TypeOf(*obj) == kGroupType) return;
  const WBObjRect r = root_->Rect();
  const float w = r.right - r.left;
  const float h = r.bottom - r.top;
  if (w + w > kMaxRootExtent || h + h > kMaxRootExtent) return;
  WBObjRect grown;
  size_t old_slot = 0;
  if (r.left > b.left || r.top > b.top) {
    grown = {r.left - w, r.top - h, (r.left - w) + (w + w), (r.top - h) + (h + h)};
    old_slot = 3;
  } else if (b.right > r.right || b.bottom > r.bottom) {
    grown = {r.left, r.top, r.left + (w + w), r.top + (h + h)};
    old_slot = 0;
  } else {
    return;
  }
  auto root = std::make_unique<CWBQuadtree>(grown, page_, this);
  for (size_t i = 0; i < 4; ++i) {
    if (i == old_slot) continue;
    root->SetChild(i, root->NewNode(CWBQuadtree::Quadrant(grown, i)));
  }
  root->SetChild(old_slot, std::move(root_));
  root_ = std::move(root);
}

void CWBQuadtreeSpatialIndexing::File(IWBObj* obj) {
  if (obj == nullptr || !root_) return;
  if (TypeOf(*obj) == kGroupType) return;
  WBObjRect bounds;
  const bool placeable = obj->GetTransformedBounds(bounds) == 0 && IsFinite(bounds);
  if (placeable) {
    if (!obj->IsInsideRect(root_->Rect())) Update(obj);
    // Insert's own reading of the bounds and the type, done once here.
    if (root_->InsertWithin(obj, bounds, 0)) return;
  }
  uint64_t id = 0;
  if (ReadId(*obj, id)) unfiled_.insert(id);
}

void CWBQuadtreeSpatialIndexing::Remove(IWBObj* obj) {
  if (obj == nullptr) return;
  uint64_t id = 0;
  if (ReadId(*obj, id)) unfiled_.erase(id);
  if (root_) root_->Remove(obj);
}

}  // namespace wbsdk::data
