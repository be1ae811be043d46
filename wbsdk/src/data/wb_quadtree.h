// The page's spatial index: a quadtree over the transformed bounds of the page's objects. Nodes
// file element ids, never objects, and resolve them through the page while a query runs, so an
// entry may outlive its object and is then skipped. Objects whose bounds cannot be filed (not
// finite, beyond the largest root the index grows to, outside the root after it grew) are kept
// in a plain list that every query tests one by one, so that no object is lost to the index.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "wbsdk/src/data/wb_obj.h"

namespace wbsdk::data {

class CWBPage;

class CWBQuadtree {
 public:
  // Past this depth a node keeps every id it is given instead of splitting: objects with
  // identical or point-like bounds would otherwise split the quadrant holding them until the
  // floats run out.
  static constexpr int kMaxDepth = 32;
  static constexpr size_t kLeafCapacity = 3;

  CWBQuadtree(const WBObjRect& rect, CWBPage* page);
  virtual ~CWBQuadtree() = default;

  // Files the id in the deepest node whose rectangle strictly contains the bounds. False for
  // no object, a group, or bounds that do not overlap this node.
  bool Insert(IWBObj* obj, int depth = 0);
  bool AddObjId(IWBObj* obj);
  void Subdivide();
  void PushDown(CWBQuadtree& child);
  // Erases the id, searching along the object's current bounds, and merges emptied children.
  void Remove(IWBObj* obj);
  bool RemoveObjId(IWBObj* obj);
  void MergeChildren();
  bool IsSubtreeEmpty() const;

  void QueryPoint(WBObjPoint point, WBIdHashSet& ids, float tolerance) const;
  void QuerySegment(WBObjPoint from, WBObjPoint to, WBIdHashSet& ids) const;
  void QueryInsideRect(const WBObjRect& rect, WBIdHashSet& ids) const;
  void QueryIntersectingRect(const WBObjRect& rect, WBIdHashSet& ids) const;
  void QueryPointInArea(WBObjPoint point, WBIdHashSet& ids) const;

  const WBObjRect& Rect() const { return rect_; }
  const WBIdHashSet& ObjIds() const { return obj_ids_; }
  bool IsLeaf() const { return !children_[0]; }
  CWBQuadtree* Child(size_t i) const { return children_[i].get(); }
  void SetChild(size_t i, std::unique_ptr<CWBQuadtree> child) { children_[i] = std::move(child); }

  // The quadrant i of a rectangle, with the far edges as the splitting rule computes them.
  static WBObjRect Quadrant(const WBObjRect& rect, size_t i);

 private:
    IWBObj* Resolve(uint64_t id) const;
  template <typename Test>
  void Query(const WBObjRect& region, WBIdHashSet& ids, const Test& test) const;

  WBObjRect rect_;
  WBIdHashSet obj_ids_;
  CWBPage* page_;
  std::array<std::unique_ptr<CWBQuadtree>, 4> children_;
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

  // The tree's answer plus the fallback objects the test accepts.
  template <typename TreeQuery, typename Test>
  void Query(WBIdHashSet& ids, const TreeQuery& tree_query, const Test& test) const;

  CWBQuadtree* Root() const { return root_.get(); }
  const WBIdHashSet& Unfiled() const { return unfiled_; }
  // The page's registered object of that id, or null.
  IWBObj* Resolve(uint64_t id) const;

 private:
  std::unique_ptr<CWBQuadtree> root_;
  CWBPage* page_;
  WBIdHashSet unfiled_;
};

template <typename TreeQuery, typename Test>
void CWBQuadtreeSpatialIndexing::Query(WBIdHashSet& ids, const TreeQuery& tree_query,
                                       const Test& test) const {
  if (root_) tree_query(*root_);
  for (uint64_t id : unfiled_) {
    IWBObj* obj = Resolve(id);
    if (obj != nullptr && test(*obj)) ids.insert(id);
  }
}

}  // namespace wbsdk::data
