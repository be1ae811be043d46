// The quadtree's filing, splitting, removal, merging, root growth and queries.
#include "wbsdk/src/data/wb_quadtree.h"

#include <cmath>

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

}  // namespace

IWBObj* CWBQuadtree::Resolve(uint64_t id) const {
  return page_ != nullptr ? page_->ResolveObj(id) : nullptr;
}

IWBObj* CWBQuadtreeSpatialIndexing::Resolve(uint64_t id) const {
  return page_ != nullptr ? page_->ResolveObj(id) : nullptr;
}

CWBQuadtree::CWBQuadtree(const WBObjRect& rect, CWBPage* page) : rect_(rect), page_(page) {
  obj_ids_.max_load_factor(1.0f);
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
  uint64_t id = 0;
  if (obj == nullptr || !ReadId(*obj, id)) return false;
  obj_ids_.insert(id);
  return true;
}

bool CWBQuadtree::RemoveObjId(IWBObj* obj) {
  uint64_t id = 0;
  if (obj == nullptr || !ReadId(*obj, id)) return false;
  return obj_ids_.erase(id) != 0;
}

bool CWBQuadtree::Insert(IWBObj* obj, int depth) {
  if (obj == nullptr) return false;
  const WBObjRect bounds = BoundsOf(*obj);
  if (TypeOf(*obj) == kGroupType) return false;
  if (!Overlaps(bounds, rect_)) return false;
  if (IsLeaf()) {
    if (obj_ids_.size() < kLeafCapacity || depth >= kMaxDepth) {
      AddObjId(obj);
      return true;
    }
    Subdivide();
  }
  for (auto& child : children_) {
    if (StrictlyInside(bounds, child->rect_) && child->Insert(obj, depth + 1)) return true;
  }
  AddObjId(obj);
  return true;
}

void CWBQuadtree::Subdivide() {
  for (size_t i = 0; i < children_.size(); ++i) {
    children_[i] = std::make_unique<CWBQuadtree>(Quadrant(rect_, i), page_);
  }
  for (auto& child : children_) PushDown(*child);
}

void CWBQuadtree::PushDown(CWBQuadtree& child) {
  for (auto it = obj_ids_.begin(); it != obj_ids_.end();) {
    IWBObj* obj = Resolve(*it);
    if (obj != nullptr && StrictlyInside(BoundsOf(*obj), child.rect_)) {
      child.obj_ids_.insert(*it);
      it = obj_ids_.erase(it);
    } else {
      ++it;
    }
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
  if (!obj_ids_.empty()) return false;
  for (const auto& child : children_) {
    if (child && !child->IsSubtreeEmpty()) return false;
  }
  return true;
}

template <typename Test>
void CWBQuadtree::Query(const WBObjRect& region, WBIdHashSet& ids, const Test& test) const {
  if (!Overlaps(region, rect_)) return;
  for (uint64_t id : obj_ids_) {
    IWBObj* obj = Resolve(id);
    if (obj != nullptr && test(*obj)) ids.insert(id);
  }
  for (const auto& child : children_) {
    if (child) child->Query(region, ids, test);
  }
}

void CWBQuadtree::QueryPoint(WBObjPoint point, WBIdHashSet& ids, float tolerance) const {
  Query(PointRect(point), ids,
        [&](IWBObj& obj) { return obj.HitTestPoint(point, tolerance); });
}

void CWBQuadtree::QuerySegment(WBObjPoint from, WBObjPoint to, WBIdHashSet& ids) const {
  const float min_x = std::fmin(from.x, to.x);
  const float min_y = std::fmin(from.y, to.y);
  const WBObjRect box{min_x, min_y, min_x + std::fabs(from.x - to.x),
                      min_y + std::fabs(from.y - to.y)};
  Query(box, ids, [&](IWBObj& obj) { return obj.HitTestSegment(from, to); });
}

void CWBQuadtree::QueryInsideRect(const WBObjRect& rect, WBIdHashSet& ids) const {
  Query(rect, ids, [&](IWBObj& obj) { return obj.IsInsideRect(rect); });
}

void CWBQuadtree::QueryIntersectingRect(const WBObjRect& rect, WBIdHashSet& ids) const {
  Query(rect, ids, [&](IWBObj& obj) { return obj.IntersectsRect(rect); });
}

void CWBQuadtree::QueryPointInArea(WBObjPoint point, WBIdHashSet& ids) const {
  Query(PointRect(point), ids, [&](IWBObj& obj) { return obj.HitTestPointInArea(point, 0.0f); });
}

CWBQuadtreeSpatialIndexing::CWBQuadtreeSpatialIndexing(CWBPage* page)
    : root_(std::make_unique<CWBQuadtree>(kFirstRoot, page)), page_(page) {
  unfiled_.max_load_factor(1.0f);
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
  auto root = std::make_unique<CWBQuadtree>(grown, page_);
  for (size_t i = 0; i < 4; ++i) {
    if (i == old_slot) continue;
    root->SetChild(i, std::make_unique<CWBQuadtree>(CWBQuadtree::Quadrant(grown, i), page_));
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
    if (root_->Insert(obj)) return;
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
