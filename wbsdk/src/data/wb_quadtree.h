// The page's spatial index: a quadtree over the transformed bounds of the page's objects. Nodes
// file element ids, never objects, and resolve them through the page while a query runs, so an
// entry may outlive its object and is then skipped. Objects whose bounds cannot be filed (not
// finite, beyond the largest root the index grows to, outside the root after it grew) are kept
// in a plain list that every query tests one by one, so that no object is lost to the index.
//
// Each entry keeps the bounds it was filed under beside its id. An entry the index can vouch
// for (an object of a kind whose tests reach no further beyond its bounds than a known stroke
// allowance, and whose bounds have not changed since) is kept sorted along one axis, so that a
// query looks only at the vouched entries whose bounds can meet it; every other entry is handed
// to the object's own test whenever its node is visited, as the plain walk does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

class CWBPage;
class CWBQuadtreeSpatialIndexing;

// A query's answer: the accepted ids in the order the walk met them, each once. An id can be
// met twice (an entry left under bounds its object no longer has, beside its new one, or beside
// the fallback list), so a small open-addressed table of the ids taken keeps the answer a set
// without an allocation per hit; a caller that keeps one across queries reuses its storage.
class WBHitIds {
 public:
  void Clear();
  // False when the id is in the answer already.
  bool Add(uint64_t id);
  const std::vector<uint64_t>& Ids() const { return ids_; }
  size_t Size() const { return ids_.size(); }

 private:
  // A slot holds an id of the present answer only when it carries the present round, so that
  // clearing costs nothing however large an earlier answer made the table.
  struct Slot {
    uint64_t id = 0;
    uint32_t round = 0;
  };
  void Grow();
  Slot& SlotOf(uint64_t id);

  std::vector<uint64_t> ids_;
  // Twice as many slots as ids at least (a power of two).
  std::vector<Slot> table_;
  uint32_t round_ = 1;
};

// Aligned to a cache line, so that a node's first two lines hold what a filing reads.
class alignas(64) CWBQuadtree {
 public:
  // Past this depth a node keeps every id it is given instead of splitting: objects with
  // identical or point-like bounds would otherwise split the quadrant holding them until the
  // floats run out.
  static constexpr int kMaxDepth = 32;
  static constexpr size_t kLeafCapacity = 3;

  // One filed id with the bounds it was filed under and how far beyond them the object's tests
  // may accept (its stroke allowance). Only a vouched entry may be skipped by a query.
  struct Entry {
    uint64_t id = 0;
    WBObjRect bounds{};
    float reach = 0;
    bool vouched = false;
  };

  // Nodes of a page's own index tell it where its vouched entries are; a node without an index
  // vouches for nothing.
  CWBQuadtree(const WBObjRect& rect, CWBPage* page, CWBQuadtreeSpatialIndexing* index = nullptr);
  virtual ~CWBQuadtree() = default;

  // Files the id in the deepest node whose rectangle strictly contains the bounds. False for
  // no object, a group, or bounds that do not overlap this node.
  bool Insert(IWBObj* obj, int depth = 0);
  // Adds the id with the bounds read by the caller (or read here).
  bool AddObjId(IWBObj* obj);
  bool AddObjId(IWBObj* obj, const WBObjRect& bounds);
  void Subdivide();
  // Erases the id, searching along the object's current bounds, and merges emptied children.
  void Remove(IWBObj* obj);
  bool RemoveObjId(IWBObj* obj);
  void MergeChildren();
  bool IsSubtreeEmpty() const;

  // The queries add the ids their objects' tests accept to the answer (the hash-set forms
  // insert them in the same order).
  void QueryPoint(WBObjPoint point, WBHitIds& ids, float tolerance) const;
  void QuerySegment(WBObjPoint from, WBObjPoint to, WBHitIds& ids) const;
  void QueryInsideRect(const WBObjRect& rect, WBHitIds& ids) const;
  void QueryIntersectingRect(const WBObjRect& rect, WBHitIds& ids) const;
  void QueryPointInArea(WBObjPoint point, WBHitIds& ids) const;

  const WBObjRect& Rect() const { return rect_; }
  WBIdHashSet ObjIds() const;
  size_t ObjCount() const { return loose_.size() + by_y_.entries.size() + by_x_.entries.size(); }
  bool IsLeaf() const { return !children_[0]; }
  CWBQuadtree* Child(size_t i) const { return children_[i].get(); }
  void SetChild(size_t i, std::unique_ptr<CWBQuadtree> child) {
    if (child) child_rects_[i] = child->rect_;
    children_[i] = std::move(child);
  }

  // The quadrant i of a rectangle, with the far edges as the splitting rule computes them.
  static WBObjRect Quadrant(const WBObjRect& rect, size_t i);

 private:
  // Vouched entries sorted by the low end of their widened span along one axis (the lows kept
  // apart too, for the search), with the largest widened extent the group has held since it
  // was last empty.
  struct SortedGroup {
    explicit SortedGroup(bool along_y) : along_y(along_y) {}
    float Low(const Entry& e) const { return (along_y ? e.bounds.top : e.bounds.left) - e.reach; }
    float High(const Entry& e) const {
      return (along_y ? e.bounds.bottom : e.bounds.right) + e.reach;
    }
    void Insert(const Entry& e);
    bool Erase(uint64_t id, Entry* erased = nullptr);
    // Replaces the content by entries already in order.
    void Assign(std::vector<Entry> sorted);
    // The ids whose widened bounds can meet the widened region.
    void Gather(const WBObjRect& widened, std::vector<uint64_t>& out) const;
    void GatherAll(std::vector<uint64_t>& out) const;

    bool along_y;
    std::vector<float> lows;
    std::vector<Entry> entries;
    float extent = 0;
  };
  IWBObj* Resolve(uint64_t id) const;
  template <typename Test>
  void Query(const WBObjRect& region, float margin, WBHitIds& ids, const Test& test) const;
  template <typename Test>
  void QueryNode(const WBObjRect& region, const std::optional<WBObjRect>& widened,
                 WBHitIds& ids, const Test& test, std::vector<uint64_t>& scratch) const;
  bool InsertWithin(IWBObj* obj, const WBObjRect& bounds, int depth);
  // The region widened by the query's margin and by what rounding in the objects' tests could
  // add, or none when nothing may be skipped.
  static std::optional<WBObjRect> Widened(const WBObjRect& region, float margin);
  void Candidates(const std::optional<WBObjRect>& widened, std::vector<uint64_t>& out) const;
  // Hands the entries that fit a child down to it.
  void PushDown();
  // Takes an entry (the node holds each id once); a vouched entry goes into its sorted group.
  // An entry moved down from the parent has already left it, and the parent held it once, so
  // the fresh child holds no other entry of its id.
  void Take(Entry entry, bool moved_here = false);
  bool Erase(uint64_t id);
  void EraseLoose(uint64_t id);
  void Sort(const Entry& entry);
  // The vouched entry of the id here becomes a loose one; the index's map is the caller's.
  void Demote(uint64_t id);
  std::unique_ptr<CWBQuadtree> NewNode(const WBObjRect& rect) const;

  // What a filing reads at every level it passes comes first, in the node's first two cache
  // lines: the rectangle, the children, and the children's rectangles (kept here too, so that
  // comparing the bounds with all four touches no child).
  WBObjRect rect_;
  std::array<std::unique_ptr<CWBQuadtree>, 4> children_;
  std::array<WBObjRect, 4> child_rects_{};
  // Entries tested whenever the node is visited, and vouched ones sorted by their span along y
  // (those meeting the node's vertical split line) or along x (the others).
  std::vector<Entry> loose_;
  SortedGroup by_y_{true};
  SortedGroup by_x_{false};
  CWBPage* page_;
  CWBQuadtreeSpatialIndexing* index_;

  friend class CWBQuadtreeSpatialIndexing;
};

class CWBQuadtreeSpatialIndexing {
 public:
  // The root grows no wider or taller than this: bounds from peers may be arbitrarily large,
  // and a root doubled past it would only spread real objects over ever more levels.
  static constexpr float kMaxRootExtent = 16777216.0f;

  explicit CWBQuadtreeSpatialIndexing(CWBPage* page);
  virtual ~CWBQuadtreeSpatialIndexing() = default;

  // Grows the root one step toward an object that sticks out of it; files nothing.
  void Update(IWBObj* obj);
  // Files the object (growing the root first when it lies outside); an object the tree cannot
  // take goes into the fallback list.
  void File(IWBObj* obj);
  // Takes the object out of the tree and of the fallback list.
  void Remove(IWBObj* obj);
  // The object's bounds or its stroke allowance may have changed: its entry is no longer
  // vouched for, and so is tested wherever its node is visited until the object is filed again.
  void Unvouch(uint64_t id);
  // The page let go of all its objects: no entry is vouched for any more.
  void UnvouchAll();
  // Where the vouched entry of an id lies (at most one per id).
  void ForgetVouched(uint64_t id) { vouched_.erase(id); }
  // The map's slot for the id (empty when new), for one lookup where a filing reads and writes.
  CWBQuadtree*& VouchedSlot(uint64_t id) { return vouched_[id]; }
  CWBQuadtree* VouchedAt(uint64_t id) const {
    auto it = vouched_.find(id);
    return it == vouched_.end() ? nullptr : it->second;
  }

  // The tree's answer plus the fallback objects the test accepts.
  template <typename TreeQuery, typename Test>
  void Query(WBHitIds& ids, const TreeQuery& tree_query, const Test& test) const;

  CWBQuadtree* Root() const { return root_.get(); }
  const WBIdHashSet& Unfiled() const { return unfiled_; }
  // The page's registered object of that id, or null.
  IWBObj* Resolve(uint64_t id) const;

 private:
  std::unique_ptr<CWBQuadtree> root_;
  CWBPage* page_;
  WBIdHashSet unfiled_;
  std::unordered_map<uint64_t, CWBQuadtree*> vouched_;
};

template <typename TreeQuery, typename Test>
void CWBQuadtreeSpatialIndexing::Query(WBHitIds& ids, const TreeQuery& tree_query,
                                       const Test& test) const {
  if (root_) tree_query(*root_);
  for (uint64_t id : unfiled_) {
    IWBObj* obj = Resolve(id);
    if (obj != nullptr && test(*obj)) ids.Add(id);
  }
}

}  // namespace wbsdk::data
