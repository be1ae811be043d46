// The page's z-order checks and moves, and its hit tests through the spatial index.
#include <algorithm>
#include <string>
#include <vector>

#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_sdk_logger.h"

namespace wbsdk::data {
namespace {

// Reorders objects among their siblings and finds the objects that a point, segment or rectangle
// hits. The z-order calls take a set of ids, resolve it to one shared parent through CommonParent
// and let that parent do the check or the move; the single-id forms wrap their id in a set and
// follow the same path. The hit tests hand RunHitQuery a callback that searches the spatial index,
// and the ids found come back as a z-ordered object list. Only HitTestPoint goes on to
// SortHitsByArea, which cuts that list off at a filled object and reorders the rest by size.
constexpr int kLogError = 3;
// Values compared with the result of GetObjType. SortHitsByArea lists 2 and 6 apart from the rest,
// and lets only 1 and 7 end its walk.
constexpr uint32_t kShape = 1;
constexpr uint32_t kLine = 2;
constexpr uint32_t kScribble = 6;
constexpr uint32_t kStickyNote = 7;

using ObjList = std::list<std::shared_ptr<IWBObj>>;

// The cross product of the two edges leaving corner 0, so a rotated or skewed box is measured
// correctly too. Corners (0,0), (4,0), (4,3), (0,3) give |4·3 - 0·0| = 12. An object without
// bounds counts as 0 and sorts behind those with a real area.
float Area(IWBObj& obj) {
  WBOrientedBounds c;
  if (obj.GetTransformedOrientedBounds(c) != 0) return 0.0f;
  return std::abs((c[1].x - c[0].x) * (c[3].y - c[0].y) - (c[1].y - c[0].y) * (c[3].x - c[0].x));
}

// Larger first; areas computed once per hit.
void SortByArea(std::vector<std::pair<float, std::shared_ptr<IWBObj>>>& list, ObjList& out) {
  // std::sort is not stable, so objects of equal area may come out in either order.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Appends to out without clearing it, which lets two groups be written one after the other. The
  // pointers are moved, so list holds only empty ones afterwards.
  for (auto& entry : list) out.push_back(std::move(entry.second));
}

}  // namespace

// Answers the one parent shared by all ids, or null after logging the reason under the caller's
// name. A single unknown id, an entry of another element type or a differing parent fails the
// whole set, so a move is not applied to part of a selection.
std::shared_ptr<CWBElement> CWBPage::CommonParent(const WBIdSet& ids, const char* caller) {
  std::shared_ptr<IWBElement> common;
  for (uint64_t id : ids) {
    auto it = objs_.find(id);
    auto obj = it == objs_.end() ? nullptr : std::dynamic_pointer_cast<CWBObj>(it->second);
    if (!obj || obj->GetElementTypeValue() != static_cast<uint32_t>(WBElementType::kObj)) {
      util::SdkLog(kLogError, "[CWBPage::%s] obj not found", caller);
      return nullptr;
    }
    std::shared_ptr<IWBElement> parent;
    if (obj->GetParent(parent) != 0 || !parent) {
      util::SdkLog(kLogError, "[CWBPage::%s] obj's parent not found", caller);
      return nullptr;
    }
    // The first object sets the parent and the later ones are compared with it by pointer
    // identity.
    if (!common) {
      common = parent;
    } else if (common != parent) {
      util::SdkLog(kLogError, "[CWBPage::%s] objs do not have a common parent", caller);
      return nullptr;
    }
  }
  // An empty set skips the loop and arrives here with common still null, so it fails like a parent
  // that is not a CWBElement.
  auto element = std::dynamic_pointer_cast<CWBElement>(common);
  if (!element) util::SdkLog(kLogError, "[CWBPage::%s] objs do not have a parent", caller);
  return element;
}

// On result 3 the flag can has not been written, so callers must check the result before reading
// it.
uint32_t CWBPage::CanMoveForward(bool& can, const WBIdSet& ids) {
  auto parent = CommonParent(ids, "CanMoveForward");
  if (!parent) return 3;
  return parent->CanMoveChildrenForward(can, ids);
}

uint32_t CWBPage::CanMoveBackward(bool& can, const WBIdSet& ids) {
  auto parent = CommonParent(ids, "CanMoveBackward");
  if (!parent) return 3;
  return parent->CanMoveChildrenBackward(can, ids);
}

uint32_t CWBPage::MoveFront(const WBIdSet& ids) {
  auto parent = CommonParent(ids, "MoveFront");
  if (!parent) return 3;
  // The page is marked dirty only once the parent is known, but before the move runs and whatever
  // the move returns. The other three moves keep the same order.
  SetDirty(true);
  return parent->MoveChildrenToFront(ids, true);
}

uint32_t CWBPage::MoveForward(const WBIdSet& ids) {
  auto parent = CommonParent(ids, "MoveForward");
  if (!parent) return 3;
  SetDirty(true);
  return parent->MoveChildrenOneForward(ids, true);
}

uint32_t CWBPage::MoveBack(const WBIdSet& ids) {
  auto parent = CommonParent(ids, "MoveBack");
  if (!parent) return 3;
  SetDirty(true);
  return parent->MoveChildrenToBack(ids, true);
}

uint32_t CWBPage::MoveBackward(const WBIdSet& ids) {
  auto parent = CommonParent(ids, "MoveBackward");
  if (!parent) return 3;
  SetDirty(true);
  return parent->MoveChildrenOneBackward(ids, true);
}

uint32_t CWBPage::CanMoveObjForward(bool& can, uint64_t id) { return CanMoveForward(can, {id}); }
uint32_t CWBPage::CanMoveObjBackward(bool& can, uint64_t id) { return CanMoveBackward(can, {id}); }
uint32_t CWBPage::MoveObjFront(uint64_t id) { return MoveFront({id}); }
uint32_t CWBPage::MoveObjForward(uint64_t id) { return MoveForward({id}); }
uint32_t CWBPage::MoveObjBack(uint64_t id) { return MoveBack({id}); }
uint32_t CWBPage::MoveObjBackward(uint64_t id) { return MoveBackward({id}); }

template <typename Query>
uint32_t CWBPage::RunHitQuery(const Query& query, ObjList& hits, bool for_picking) {
  // Without an index the call still succeeds with 0, and hits keeps whatever the caller had in it.
  if (!spatial_index_) return 0;
  WBHitIds ids;
  query(*spatial_index_, ids);
  if (!for_picking) {
    CWBObj::SortObjsByZorder(*this, hits, ids.Ids());
    return 0;
  }
  ObjList zordered;
  // Picking needs the z-order first, because SortHitsByArea decides by list position which objects
  // to drop.
  CWBObj::SortObjsByZorder(*this, zordered, ids.Ids());
  return SortHitsByArea(hits, zordered);
}

// The same tolerance goes to the tree search and to the object's own test; widening only one of
// them would make the two disagree about objects near the edge.
uint32_t CWBPage::HitTestPoint(WBObjPoint point, ObjList& hits, float tolerance) {
  return RunHitQuery(
      [&](CWBQuadtreeSpatialIndexing& index, WBHitIds& ids) {
        index.Query(ids, [&](CWBQuadtree& root) { root.QueryPoint(point, ids, tolerance); },
                    [&](IWBObj& obj) { return obj.HitTestPoint(point, tolerance); });
      },
      hits, true);
}

uint32_t CWBPage::HitTestSegment(WBObjPoint from, WBObjPoint to, ObjList& hits) {
  return RunHitQuery(
      [&](CWBQuadtreeSpatialIndexing& index, WBHitIds& ids) {
        index.Query(ids, [&](CWBQuadtree& root) { root.QuerySegment(from, to, ids); },
                    [&](IWBObj& obj) { return obj.HitTestSegment(from, to); });
      },
      hits, false);
}

uint32_t CWBPage::GetObjsInsideRect(const WBObjRect& rect, ObjList& hits) {
  return RunHitQuery(
      [&](CWBQuadtreeSpatialIndexing& index, WBHitIds& ids) {
        index.Query(ids, [&](CWBQuadtree& root) { root.QueryInsideRect(rect, ids); },
                    [&](IWBObj& obj) { return obj.IsInsideRect(rect); });
      },
      hits, false);
}

uint32_t CWBPage::GetObjsIntersectingRect(const WBObjRect& rect, ObjList& hits) {
  return RunHitQuery(
      [&](CWBQuadtreeSpatialIndexing& index, WBHitIds& ids) {
        index.Query(ids, [&](CWBQuadtree& root) { root.QueryIntersectingRect(rect, ids); },
                    [&](IWBObj& obj) { return obj.IntersectsRect(rect); });
      },
      hits, false);
}

uint32_t CWBPage::HitTestPointInArea(WBObjPoint point, ObjList& hits) {
  return RunHitQuery(
      [&](CWBQuadtreeSpatialIndexing& index, WBHitIds& ids) {
        // No tolerance here: the tree search takes none and the object test gets 0.
        index.Query(ids, [&](CWBQuadtree& root) { root.QueryPointInArea(point, ids); },
                    [&](IWBObj& obj) { return obj.HitTestPointInArea(point, 0.0f); });
      },
      hits, false);
}

uint32_t CWBPage::SortHitsByArea(ObjList& hits, const ObjList& zordered) {
  hits.clear();
  std::vector<std::pair<float, std::shared_ptr<IWBObj>>> main;
  std::vector<std::pair<float, std::shared_ptr<IWBObj>>> strokes;
  // Walks from the end of the z-order list towards its start. With A (type 1), B (type 2), C (type
  // 7, low colour byte 0xFF, area 50) and D (type 1, low byte 0, area 9), it takes D, then C, and
  // stops; A and B are dropped and hits becomes C, D.
  for (auto it = zordered.rbegin(); it != zordered.rend(); ++it) {
    const auto& obj = *it;
    if (!obj) continue;
    uint32_t type = 0;
    obj->GetObjType(type);
    // type starts at 0, so an object whose type was not filled in is skipped as well.
    if (type == 0) continue;
    if (type == kLine || type == kScribble) {
      strokes.emplace_back(Area(*obj), obj);
      continue;
    }
    main.emplace_back(Area(*obj), obj);
    if (type == kShape || type == kStickyNote) {
      uint32_t color = 0;
      obj->GetFillColor(color);
      // The filled object was already added above, so it stays among the hits; only the entries
      // not yet visited are lost.
      if ((color & 0xFFu) == 0xFFu) break;
    }
  }
  SortByArea(main, hits);
  // Strokes follow all other objects whatever their area, so the two groups must be appended in
  // this order.
  SortByArea(strokes, hits);
  return 0;
}

}  // namespace wbsdk::data
