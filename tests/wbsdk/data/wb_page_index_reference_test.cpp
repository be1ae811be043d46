// The page's hit tests answer what the plain quadtree walk and the plain z-order walk answer:
// both are kept here as the reference (every node tests every id it files; the z-order comes
// from one pre-order walk over the children lists), mirrored through the same filing calls, and
// compared over random pages, moves, restacks, bounds that change without re-filing, removals
// and queries with tolerances, and node by node.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data::test {
namespace {

using ObjList = std::list<std::shared_ptr<IWBObj>>;

// ---- The reference: the plain walk, as the index did it before entries kept their bounds.

WBObjRect BoundsOf(IWBObj& obj) {
  // An object whose bounds can't be had counts as the empty rectangle at the origin, which lies
  // strictly inside no quadrant that starts at 0.
  WBObjRect bounds;
  if (obj.GetTransformedBounds(bounds) != 0) return {};
  return bounds;
}
// Infinite or NaN bounds can't be placed in the tree; File keeps such objects in the unfiled set.
bool IsFinite(const WBObjRect& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}
uint32_t TypeOf(const IWBObj& obj) {
  uint32_t type = 0;
  obj.GetObjType(type);
  return type;
}
// The far edge is taken as left plus width, since float rounding can make that differ from right.
// With left -1e8 and right 0.5 the width rounds to 1e8 and the far edge comes out as 0. The
// comparisons below use these sums throughout, so don't shorten them to right and bottom.
float FarX(const WBObjRect& r) { return r.left + (r.right - r.left); }
float FarY(const WBObjRect& r) { return r.top + (r.bottom - r.top); }
// All comparisons are strict, so rectangles that only touch don't overlap. A point query at x 1000
// enters neither the child that ends at 1000 nor the one that starts there; it sees just the ids
// kept in the nodes above.
bool Overlaps(const WBObjRect& r, const WBObjRect& n) {
  return n.top < FarY(r) && r.top < FarY(n) && n.left < FarX(r) && r.left < FarX(n);
}
// The counterpart for filing: an object that touches a quadrant's edge is not inside it and stays
// with the parent, where a query on that edge still finds it.
bool StrictlyInside(const WBObjRect& r, const WBObjRect& n) {
  return r.left > n.left && FarX(r) < FarX(n) && r.top > n.top && FarY(r) < FarY(n);
}
bool ReadId(IWBObj& obj, uint64_t& id) {
  auto element = obj.QueryElement();
  return element && element->GetElementID(id) == 0;
}

using Test = std::function<bool(IWBObj&)>;

// A node of the reference tree. It holds ids, not objects, and resolves them through the page at
// the time of use, so an id may outlive its object. Either all four children exist or none does,
// which is why IsLeaf looks at the first one only.
struct RefNode {
  RefNode(const WBObjRect& r, CWBPage* p) : rect(r), page(p) {}
  WBObjRect rect;
  std::unordered_set<uint64_t> ids;
  CWBPage* page;
  std::array<std::unique_ptr<RefNode>, 4> children;

  bool IsLeaf() const { return !children[0]; }
  bool AddObjId(IWBObj* obj) {
    uint64_t id = 0;
    if (obj == nullptr || !ReadId(*obj, id)) return false;
    ids.insert(id);
    return true;
  }
  bool RemoveObjId(IWBObj* obj) {
    uint64_t id = 0;
    if (obj == nullptr || !ReadId(*obj, id)) return false;
    return ids.erase(id) != 0;
  }
  // Files the object in the deepest node that strictly contains it, splitting a full leaf on the
  // way. False means it was not filed: no object, type 5, or bounds that don't overlap this node.
  bool Insert(IWBObj* obj, int depth = 0) {
    if (obj == nullptr) return false;
    const WBObjRect bounds = BoundsOf(*obj);
    if (TypeOf(*obj) == 5) return false;
    if (!Overlaps(bounds, rect)) return false;
    if (IsLeaf()) {
      // At the greatest depth a leaf takes ids beyond its capacity, which ends the splitting when
      // many objects share one spot.
      if (ids.size() < CWBQuadtree::kLeafCapacity || depth >= CWBQuadtree::kMaxDepth) {
        AddObjId(obj);
        return true;
      }
      // After the split the new object goes on to the loop below and may sink into one of the
      // fresh children.
      Subdivide();
    }
    for (auto& child : children) {
      if (StrictlyInside(bounds, child->rect) && child->Insert(obj, depth + 1)) return true;
    }
    // No child contains it whole, so it stays here, however many ids the node already has.
    AddObjId(obj);
    return true;
  }
  void Subdivide() {
    for (size_t i = 0; i < 4; ++i) {
      children[i] = std::make_unique<RefNode>(CWBQuadtree::Quadrant(rect, i), page);
    }
    for (auto& child : children) PushDown(*child);
  }
  // Moves the ids that fit strictly into this child, by the bounds their objects have now. Ids
  // that straddle a split line, or no longer resolve, stay in the parent. The child is not split
  // in turn; that waits for the next Insert that reaches it.
  void PushDown(RefNode& child) {
    for (auto it = ids.begin(); it != ids.end();) {
      IWBObj* obj = page->ResolveObj(*it);
      if (obj != nullptr && StrictlyInside(BoundsOf(*obj), child.rect)) {
        child.ids.insert(*it);
        // Erasing gives the next valid iterator, so the loop must not step forward as well.
        it = ids.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Looks for the id here, then follows the object's present bounds into one child only. Bounds
  // that changed since filing can lead past the old node, whose id then stays. On the way back up,
  // each node passed through tries to merge.
  void Remove(IWBObj* obj) {
    if (obj == nullptr) return;
    if (RemoveObjId(obj)) return;
    if (!IsLeaf()) {
      const WBObjRect bounds = BoundsOf(*obj);
      for (auto& child : children) {
        if (StrictlyInside(bounds, child->rect)) {
          child->Remove(obj);
          break;
        }
      }
    }
    MergeChildren();
  }
  // Drops the children only when all four subtrees are empty. Ids kept in this node don't matter:
  // they stay, and the node is a leaf again.
  void MergeChildren() {
    if (IsLeaf()) return;
    for (const auto& child : children) {
      if (!child || !child->IsSubtreeEmpty()) return;
    }
    for (auto& child : children) child.reset();
  }
  bool IsSubtreeEmpty() const {
    if (!ids.empty()) return false;
    for (const auto& child : children) {
      if (child && !child->IsSubtreeEmpty()) return false;
    }
    return true;
  }
  // Prunes by node rectangle only. In a node that is entered, each id that resolves gets the test,
  // with no look at its bounds first. The output is a set, so an id met in two nodes comes out
  // once.
  void Query(const WBObjRect& region, WBIdHashSet& out, const Test& test) const {
    if (!Overlaps(region, rect)) return;
    for (uint64_t id : ids) {
      IWBObj* obj = page->ResolveObj(id);
      if (obj != nullptr && test(*obj)) out.insert(id);
    }
    for (const auto& child : children) {
      if (child) child->Query(region, out, test);
    }
  }
};

// The reference index: a tree that starts at 0 to 2000 on both axes and a set of ids the tree
// couldn't take. It doesn't own the page, which must outlive each call.
struct RefIndex {
  explicit RefIndex(CWBPage* p) : root(std::make_unique<RefNode>(WBObjRect{0, 0, 2000, 2000}, p)), page(p) {}
  std::unique_ptr<RefNode> root;
  CWBPage* page;
  std::unordered_set<uint64_t> unfiled;

  // Grows the root by one doubling at most, toward the object. From 0..2000, an object at left
  // -100 gives -2000..2000 on both axes; one that only passes the right or bottom edge gives
  // 0..4000. Left and top go first: an object at x -600 and y 4200 gets the -2000..2000 root and
  // is still outside it.
  void Update(IWBObj* obj) {
    const WBObjRect b = BoundsOf(*obj);
    if (TypeOf(*obj) == 5) return;
    const WBObjRect r = root->rect;
    const float w = r.right - r.left;
    const float h = r.bottom - r.top;
    if (w + w > CWBQuadtreeSpatialIndexing::kMaxRootExtent ||
        h + h > CWBQuadtreeSpatialIndexing::kMaxRootExtent) {
      return;
    }
    WBObjRect grown;
    size_t old_slot = 0;
    if (r.left > b.left || r.top > b.top) {
      // The order of these sums is part of the reference, since ExpectSameNodes compares node
      // rectangles byte by byte.
      grown = {r.left - w, r.top - h, (r.left - w) + (w + w), (r.top - h) + (h + h)};
      old_slot = 3;
    } else if (b.right > r.right || b.bottom > r.bottom) {
      grown = {r.left, r.top, r.left + (w + w), r.top + (h + h)};
    } else {
      return;
    }
    auto grown_root = std::make_unique<RefNode>(grown, page);
    for (size_t i = 0; i < 4; ++i) {
      if (i != old_slot) {
        grown_root->children[i] = std::make_unique<RefNode>(CWBQuadtree::Quadrant(grown, i), page);
      }
    }
    // The old tree becomes a quadrant as it is, and its ids are not filed again: slot 3 when
    // growing up and left, slot 0 when growing down and right.
    grown_root->children[old_slot] = std::move(root);
    root = std::move(grown_root);
  }
  // Type 5 is left out altogether, of the unfiled set too. Anything else ends up in the tree or,
  // when its bounds fail, aren't finite or miss the root even after one growth, among the unfiled.
  void File(IWBObj* obj) {
    if (TypeOf(*obj) == 5) return;
    WBObjRect bounds;
    const bool placeable = obj->GetTransformedBounds(bounds) == 0 && IsFinite(bounds);
    if (placeable) {
      if (!obj->IsInsideRect(root->rect)) Update(obj);
      if (root->Insert(obj)) return;
    }
    uint64_t id = 0;
    if (ReadId(*obj, id)) unfiled.insert(id);
  }
  // Both places are tried, because the object's present bounds don't tell which of them took it.
  // Erasing an id that isn't there does nothing.
  void Remove(IWBObj* obj) {
    uint64_t id = 0;
    if (ReadId(*obj, id)) unfiled.erase(id);
    root->Remove(obj);
  }
  WBIdHashSet Query(const WBObjRect& region, const Test& test) const {
    WBIdHashSet out;
    root->Query(region, out, test);
    // Unfiled objects have no node to prune by, so they are tested on each query, whatever the
    // region.
    for (uint64_t id : unfiled) {
      IWBObj* obj = page->ResolveObj(id);
      if (obj != nullptr && test(*obj)) out.insert(id);
    }
    return out;
  }
};

// The z-order as one pre-order walk over the children lists gives it.
const std::list<uint64_t>* ChildrenOf(const CWBElement& element) {
  // A missing key, an empty value and a value of another type all read as no children. The result
  // points into the attribute itself, so it is good only while that list is left unchanged.
  auto it = element.Attributes().find(WBAttr::kElementChildren);
  if (it == element.Attributes().end() || !it->second) return nullptr;
  const auto* list = AttrDataAs<std::list<uint64_t>>(it->second.get());
  return list != nullptr ? &list->value : nullptr;
}

// Numbers the objects in the order the walk first meets them, each parent before its children.
// With A, G, B on the page and C in G, the ranks are A 0, G 1, C 2, B 3. The stack holds iterators
// into the live lists, so nothing may change them during the walk.
std::unordered_map<uint64_t, size_t> WalkRanks(CWBPage& page) {
  std::unordered_map<uint64_t, size_t> ranks;
  const uint64_t page_id = page.GetID();
  std::unordered_set<uint64_t> visited;
  struct Level {
    const std::list<uint64_t>* list;
    std::list<uint64_t>::const_iterator next;
    uint64_t owner;
  };
  std::vector<Level> stack;
  if (const auto* top = ChildrenOf(page)) stack.push_back({top, top->begin(), page_id});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.list->end()) {
      stack.pop_back();
      continue;
    }
    // The iterator is advanced and the owner copied before the push below, which may move the
    // stack's storage and leave the level reference dangling.
    const uint64_t id = *level.next++;
    const uint64_t owner = level.owner;
    CWBObj* obj = page.ResolveObj(id);
    if (obj == nullptr) continue;
    uint64_t parent_id = 0;
    obj->GetParentID(parent_id);
    // A listing counts only if the object names the same parent. Directly on the page, a parent id
    // of 0 is accepted too.
    const bool placed = owner == page_id ? (parent_id == 0 || parent_id == page_id)
                                         : parent_id == owner;
    // The id is marked as visited only where it is properly placed, so a stray listing met earlier
    // doesn't cost it its rank. The mark also stops duplicates and cycles.
    if (!placed || !visited.insert(id).second) continue;
    ranks.emplace(id, ranks.size());
    if (const auto* below = ChildrenOf(*obj)) stack.push_back({below, below->begin(), id});
  }
  return ranks;
}

// Puts the hits in z-order. Ids the walk didn't reach are dropped. Ranks are unique, so the sort
// never gets to compare the pointers.
ObjList RefZorder(CWBPage& page, const WBIdHashSet& ids) {
  const auto ranks = WalkRanks(page);
  std::vector<std::pair<size_t, CWBObj*>> ranked;
  for (uint64_t id : ids) {
    auto rank = ranks.find(id);
    CWBObj* obj = rank == ranks.end() ? nullptr : page.ResolveObj(id);
    if (obj != nullptr) ranked.emplace_back(rank->second, obj);
  }
  std::sort(ranked.begin(), ranked.end());
  ObjList out;
  for (const auto& [rank, obj] : ranked) out.push_back(obj->QueryObj());
  return out;
}

// ---- The page under test, whose re-filings the reference follows.

class MirroredPage : public CWBPage {
 public:
  // The page files first, then the reference repeats the move: Remove before File, or the new
  // entry would be taken out again. With no reference attached, only the page's own index is told.
  void UpdateObjInIndex(IWBObj& obj) override {
    CWBPage::UpdateObjInIndex(obj);
    if (ref) {
      ref->Remove(&obj);
      ref->File(&obj);
    }
  }
  RefIndex* ref = nullptr;
};

// An object of no kind the index knows: its point test accepts anywhere.
class EverywhereObj : public CWBObjGeneric {
 public:
  // An index that turned this object down by its bounds would differ from the reference, which
  // asks the test itself in each node it enters.
  bool HitTestPoint(WBObjPoint, float) override { return true; }
};

std::vector<uint64_t> IdsOf(const ObjList& objs) {
  std::vector<uint64_t> ids;
  for (const auto& obj : objs) ids.push_back(dynamic_cast<CWBElement&>(*obj).GetID());
  return ids;
}

// Compares rectangle, ids and shape of each pair of nodes down the tree. A failed ASSERT leaves
// only the current call, so the test body has to ask HasFatalFailure afterwards.
void ExpectSameNodes(const CWBQuadtree& node, const RefNode& ref, int depth = 0) {
  ASSERT_EQ(std::memcmp(&node.Rect(), &ref.rect, sizeof ref.rect), 0) << "depth " << depth;
  const WBIdHashSet ids = node.ObjIds();
  ASSERT_EQ(std::unordered_set<uint64_t>(ids.begin(), ids.end()), ref.ids) << "depth " << depth;
  ASSERT_EQ(node.IsLeaf(), ref.IsLeaf()) << "depth " << depth;
  for (size_t i = 0; !ref.IsLeaf() && i < 4; ++i) {
    ExpectSameNodes(*node.Child(i), *ref.children[i], depth + 1);
  }
}

class WBPageIndexReferenceTest : public WBDataTest {
 protected:
  WBPageIndexReferenceTest() {
    context_.EnterClientMode();
    FreshPage();
  }

  // Starts over with an empty page and index. The old page is let go before the old reference it
  // points to, and the new page is linked only once its reference exists.
  void FreshPage() {
    objs_.clear();
    groups_.clear();
    page_ = std::make_shared<MirroredPage>();
    page_->SetElementType(static_cast<uint32_t>(WBElementType::kPage));
    page_->SetElementID(GenerateElementID());
    ref_ = std::make_unique<RefIndex>(page_.get());
    page_->ref = ref_.get();
  }

  // One draw in four is a multiple of 250 between -500 and 3500; the rest fall between -600 and
  // the span. Negative values make the root grow up and left, large ones down and right.
  float Coord(float span) {
    // Often on a split line of the first roots, so that edges and touching bounds come up.
    if (random_() % 4 == 0) return static_cast<float>(static_cast<int>(random_() % 17) * 250 - 500);
    return std::uniform_real_distribution<float>(-600, span)(random_);
  }
  // One in six is zero, for flat or pointlike objects, and one in six is 1500, wide enough to
  // straddle split lines high up in the tree.
  float Size() {
    const uint32_t pick = random_() % 6;
    if (pick == 0) return 0;
    if (pick == 1) return 1500;
    return std::uniform_real_distribution<float>(1, 300)(random_);
  }

  std::shared_ptr<CWBObj> MakeObj() {
    static constexpr uint32_t kKinds[] = {1, 2, 3, 6, 10, 1, 2, 6, 0};
    const uint32_t kind = kKinds[random_() % std::size(kKinds)];
    std::shared_ptr<CWBObj> obj;
    // Kind 0 stands for EverywhereObj. It doesn't come from the factory, so type, id and parent
    // are set by hand.
    if (kind == 0) {
      obj = std::make_shared<EverywhereObj>();
      obj->SetObjType(10);
      obj->SetElementType(static_cast<uint32_t>(WBElementType::kObj));
      obj->SetElementID(GenerateElementID());
      obj->SetParentID(0);
    } else {
      obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(kind));
    }
    const float w = Size();
    const float h = Size();
    obj->UpdateFloatPairAttr(WBAttr::kSize, {w, h}, false);
    obj->SetTransformEx({1, 0, 0, 1, Coord(4200), Coord(4200)}, false);
    if (random_() % 2) Restyle(*obj);
    // The points are centred on the local origin and span the drawn width and height.
    if (auto line = obj->QueryLine()) {
      line->SetLineType(1);
      line->SetPoints({{-w / 2, -h / 2}, {w / 2, h / 2}});
    } else if (auto scribble = obj->QueryScribble()) {
      scribble->SetPoints({{-w / 2, -h / 2}, {0, h / 2}, {w / 2, -h / 2}});
    }
    return obj;
  }
  // One stroke in three is 60 wide, the others 0 to 8.
  void Restyle(CWBObj& obj) {
    const uint64_t width = random_() % 3 == 0 ? 60 : random_() % 9;
    obj.UpdateUint64VectorAttr(23, {width, 0xff, 0, 0, 0, 0}, false);
  }

  void Add() {
    auto obj = MakeObj();
    // A third go into a group of the page (members never straddle a group's own bounds here,
    // but their transforms compose with the group's).
    if (!groups_.empty() && random_() % 3 == 0) {
      obj->SetParentID(groups_[random_() % groups_.size()]->GetID());
    }
    // An object the page refuses must not reach the reference either, or the two would part from
    // here on.
    if (page_->AddObj(obj, false) != 0) return;
    ref_->File(obj.get());
    objs_.push_back(obj);
  }
  void AddGroup() {
    auto group = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(5));
    group->UpdateFloatPairAttr(WBAttr::kSize, {10, 10}, false);
    group->SetTransformEx({1, 0, 0, 1, Coord(3000), Coord(3000)}, false);
    ASSERT_EQ(page_->AddObj(group, false), 0u);
    // Files nothing, as the reference skips type 5; the call keeps the sequence the same as for
    // other objects.
    ref_->File(group.get());
    groups_.push_back(group);
  }
  CWBObj* Pick() { return objs_.empty() ? nullptr : objs_[random_() % objs_.size()].get(); }

  // One random change or query. Changes that re-file reach the reference through MirroredPage;
  // removal is passed on here by hand. Cases 3 and 4 tell neither side, so both must cope with
  // entries filed under older bounds.
  void Step() {
    CWBObj* obj = Pick();
    switch (random_() % 9) {
      case 0:
      case 1: Add(); break;
      case 2:  // moved and re-filed
        if (obj) obj->SetTransformEx({1, 0, 0, 1, Coord(4200), Coord(4200)}, false);
        break;
      case 3:  // bounds changed without re-filing
        if (!obj) break;
        if (auto line = obj->QueryLine()) {
          line->SetEndPoints({-Size(), -Size()}, {Size(), Size()});
        } else if (auto scribble = obj->QueryScribble()) {
          scribble->SetPoints({{-Size(), 0}, {Size(), Size()}});
        } else {
          obj->UpdateFloatPairAttr(WBAttr::kSize, {Size(), Size()}, false);
          // The size attribute is written directly, so the cached bounds have to be marked as out
          // of date.
          obj->SetTransformedBoundsDirty(true);
        }
        break;
      case 4:  // a wider stroke, not re-filed
        if (obj) Restyle(*obj);
        break;
      case 5:  // restacked
        if (obj) {
          const uint64_t id = obj->GetID();
          switch (random_() % 4) {
            case 0: page_->MoveObjFront(id); break;
            case 1: page_->MoveObjBack(id); break;
            case 2: page_->MoveObjForward(id); break;
            default: page_->MoveObjBackward(id); break;
          }
        }
        break;
      case 6:  // removed
        if (obj) {
          auto held = obj->QueryObj();
          page_->RemoveObj(obj->GetID(), false);
          ref_->Remove(held.get());
          // The entry goes last: it keeps the object alive while the reference reads its id and
          // bounds.
          objs_.erase(std::find_if(objs_.begin(), objs_.end(),
                                   [&](const auto& o) { return o.get() == obj; }));
        }
        break;
      case 7:  // a group moved: its members are re-filed
        if (!groups_.empty()) {
          groups_[random_() % groups_.size()]->SetTransformEx(
              {1, 0, 0, 1, Coord(3000), Coord(3000)}, false);
        }
        break;
      default: Query(); break;
    }
  }

  // Half of the points, once there are objects, lie within 70 of a left or right edge at
  // mid-height. That reaches past the widest stroke, 60, and the tolerance of 50.
  WBObjPoint Point() {
    if (CWBObj* obj = Pick(); obj && random_() % 2) {
      const WBObjRect b = BoundsOf(*obj);
      // Near an object's edge, where tolerances and stroke allowances decide.
      const float dx = std::uniform_real_distribution<float>(-70, 70)(random_);
      return {(random_() % 2 ? b.left : b.right) + dx, (b.top + b.bottom) / 2};
    }
    return {Coord(4200), Coord(4200)};
  }
  WBObjRect Rect() {
    const WBObjPoint p = Point();
    return {p.x, p.y, p.x + Size() * 2, p.y + Size()};
  }

  // Asks the page and the reference the same five questions at random places and compares ids in
  // order. The list of hits is reused without clearing, so each page call has to replace what the
  // last one left.
  void Query() {
    static constexpr float kTolerances[] = {0, 0.5f, 3, 10, 50, 1e6f, -2};
    const WBObjPoint p = Point();
    const float tolerance = kTolerances[random_() % std::size(kTolerances)];
    ObjList hits;
    page_->HitTestPoint(p, hits, tolerance);
    ObjList expected;
    // The region is the bare point, not widened by the tolerance: even 1e6 finds only objects
    // filed in nodes around the point. The hits are put in z-order first and then sorted by area.
    CWBPage::SortHitsByArea(
        expected, RefZorder(*page_, ref_->Query({p.x, p.y, p.x, p.y}, [&](IWBObj& o) {
          return o.HitTestPoint(p, tolerance);
        })));
    ASSERT_EQ(IdsOf(hits), IdsOf(expected)) << "point " << p.x << "," << p.y << " tol " << tolerance;

    page_->HitTestPointInArea(p, hits);
    ASSERT_EQ(IdsOf(hits), IdsOf(RefZorder(*page_, ref_->Query({p.x, p.y, p.x, p.y}, [&](IWBObj& o) {
                return o.HitTestPointInArea(p, 0.0f);
              }))));

    const WBObjRect r = Rect();
    page_->GetObjsIntersectingRect(r, hits);
    ASSERT_EQ(IdsOf(hits), IdsOf(RefZorder(*page_, ref_->Query(r, [&](IWBObj& o) {
                return o.IntersectsRect(r);
              }))));
    page_->GetObjsInsideRect(r, hits);
    ASSERT_EQ(IdsOf(hits), IdsOf(RefZorder(*page_, ref_->Query(r, [&](IWBObj& o) {
                return o.IsInsideRect(r);
              }))));

    const WBObjPoint to{r.right, r.bottom};
    page_->HitTestSegment(p, to, hits);
    const float min_x = std::fmin(p.x, to.x);
    const float min_y = std::fmin(p.y, to.y);
    // The segment may run in any direction, so its box starts at the smaller coordinates. The far
    // edges are minimum plus length, in keeping with FarX and FarY.
    const WBObjRect box{min_x, min_y, min_x + std::fabs(p.x - to.x), min_y + std::fabs(p.y - to.y)};
    ASSERT_EQ(IdsOf(hits), IdsOf(RefZorder(*page_, ref_->Query(box, [&](IWBObj& o) {
                return o.HitTestSegment(p, to);
              }))));
  }

  std::mt19937 random_;
  std::shared_ptr<MirroredPage> page_;
  std::unique_ptr<RefIndex> ref_;
  std::vector<std::shared_ptr<CWBObj>> objs_;
  std::vector<std::shared_ptr<CWBObj>> groups_;
};

TEST_F(WBPageIndexReferenceTest, AnswersAsThePlainWalksOverRandomPages) {
  // Each seed builds its own page, and the trace names the seed in a failure. Groups come first so
  // that Add can place objects in them. The trees are compared node by node every 50 steps and
  // once more at the end.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    random_.seed(seed);
    for (int i = 0; i < 3; ++i) AddGroup();
    for (int i = 0; i < 150; ++i) Add();
    for (int step = 0; step < 600; ++step) {
      Step();
      if (HasFatalFailure()) return;
      if (step % 50 == 0) {
        for (int q = 0; q < 20; ++q) Query();
        ExpectSameNodes(*page_->SpatialIndex()->Root(), *ref_->root);
        // Only the number of unfiled ids is compared here; which ones they are shows through the
        // queries.
        EXPECT_EQ(page_->SpatialIndex()->Unfiled().size(), ref_->unfiled.size());
        if (HasFatalFailure()) return;
      }
    }
    for (int q = 0; q < 200; ++q) Query();
    ExpectSameNodes(*page_->SpatialIndex()->Root(), *ref_->root);
    FreshPage();  // the next seed starts on a fresh page
  }
}

// Entries of objects the page let go of all at once stay in the tree, unresolved: the nodes
// split over them as the plain walk does, and the ids never resolve to objects again.
TEST_F(WBPageIndexReferenceTest, AnswersAsThePlainWalksAfterThePageLetsGoOfEveryObject) {
  random_.seed(7);
  for (int i = 0; i < 150; ++i) Add();
  ASSERT_EQ(page_->ClearObjs(), 0u);
  // The fixture forgets the objects as well, so Pick offers only those added later. The reference
  // is not told and keeps the old ids, as the page's tree does.
  objs_.clear();
  for (int i = 0; i < 300; ++i) Add();
  for (int q = 0; q < 100; ++q) Query();
  ExpectSameNodes(*page_->SpatialIndex()->Root(), *ref_->root);
}

}  // namespace
}  // namespace wbsdk::data::test
