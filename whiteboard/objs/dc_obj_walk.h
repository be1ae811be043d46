// What the drawable objects share inside whiteboard/objs/: the guard that keeps walks over peer
// data (parent chains, child lists) from looping, the conversions between the data model's
// matrices and the engine's, the outline steps several kinds take and the drawing formats they
// build from stored attributes.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/anno_affine.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_renderable.h"

class CDCObjGroup;

// The objects a walk over groups has entered. Child lists and parent ids come from peers and may
// name an object twice (a group listing itself or an ancestor): such a repeat, or a step deeper
// than any real tree, is skipped as absent and logged once per walk.
class DCObjWalk {
 public:
  static constexpr size_t kMaxDepth = 256;
  explicit DCObjWalk(const char* what) : what_(what) {}
  // False when the id was entered already or the walk is too deep; else one level deeper.
  bool Enter(uint64_t id);
  // Back up one level (the id stays entered).
  void Leave() { --depth_; }
  // Logs, the first time in the walk, that the object was skipped and why.
  void LogOnce(const char* reason, uint64_t id);

 private:
  // Most walks enter a few objects (a parent chain, a small group): those ids stay inline and
  // only a longer walk spills into the set, so a walk costs no allocation in the common case.
  static constexpr size_t kInlineIds = 8;
  // False when the id was entered already; else it is entered.
  bool Insert(uint64_t id);

  const char* what_;
  std::array<uint64_t, kInlineIds> inline_ids_{};
  size_t inline_count_ = 0;
  std::unordered_set<uint64_t> spilled_;
  size_t depth_ = 0;
  bool logged_ = false;
};

inline tagAnnoTransform ToAnnoTransform(const wbsdk::data::WBMatrix& m) {
  return {m[0], m[1], m[2], m[3], m[4], m[5]};
}
inline wbsdk::data::WBMatrix ToWBMatrix(const tagAnnoTransform& t) {
  return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

// Point lists between the data model and the engine, in the same order.
inline std::vector<tagAnnoPointF> ToAnnoPoints(const std::vector<wbsdk::data::WBObjPoint>& points) {
  std::vector<tagAnnoPointF> out;
  out.reserve(points.size());
  for (const wbsdk::data::WBObjPoint& p : points) out.push_back({p.x, p.y});
  return out;
}
inline std::vector<wbsdk::data::WBObjPoint> ToWBPoints(const std::vector<tagAnnoPointF>& points) {
  std::vector<wbsdk::data::WBObjPoint> out;
  out.reserve(points.size());
  for (const tagAnnoPointF& p : points) out.push_back({p.x, p.y});
  return out;
}

// Points from peers may hold values that are not numbers or are infinite.
inline bool IsFinitePoint(const tagAnnoPointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool AllPointsFinite(const std::vector<tagAnnoPointF>& points) {
  return std::all_of(points.begin(), points.end(), IsFinitePoint);
}

// Moves each of the first four corners away from their centre by margin on both axes
// (dc_obj_outlines.cpp).
void WidenOutline(CDCObjOutline& outline, float margin);
// The axis-aligned quad (top-left, top-right, bottom-right, bottom-left) around both outlines.
CDCObjOutline UnionOutlines(const CDCObjOutline& a, const CDCObjOutline& b);
bool AllCornersFinite(const CDCObjOutline& outline);

// ---- geometry helper's own ----
// The data object's own world transform (the stored one, whatever a gesture has pending); the
// identity without data object or when it cannot be computed (dc_obj_local_transform.cpp).
tagAnnoTransform StoredWorldTransform(const std::shared_ptr<wbsdk::data::IWBObj>& obj);

// ---- collections helper's own ----
// The search of FindObjById and CDCObjGroup::FindChildById inside one walk, so that a group
// met again below itself is skipped as absent (dc_objs.cpp, dc_obj_group.cpp).
std::shared_ptr<CDCObj> FindObjByIdInWalk(const std::vector<std::shared_ptr<CDCObj>>& members,
                                          uint64_t id, DCObjWalk& walk);
std::shared_ptr<CDCObj> FindChildByIdInWalk(const CDCObjGroup& group, uint64_t id,
                                            DCObjWalk& walk);
// The outline unions start from: four points at the origin, not closed.
CDCObjOutline EmptyMemberOutline();
// result united with a member's outline: while result is not closed it first takes the
// outline's points and flag, then becomes the axis-aligned quad around both. An outline that is
// not closed (its bounds could not be read) or has a corner that is not finite is passed over:
// it would pull the quad to the origin or spread it over the whole plane.
void UniteMemberOutline(CDCObjOutline& result, const CDCObjOutline& outline);
// rect becomes the union of both (the empty rectangle is neutral).
void UniteRects(tagAnnoRect& rect, const tagAnnoRect& other);
// Every side moved outward by margin, saturating at the ends of the i32 range.
tagAnnoRect GrowRectSaturated(const tagAnnoRect& rect, int32_t margin);

// ---- drawing formats ----
// The stored stroke (attribute 23: width, colour, dash, cap, join, reserved) as the drawing
// routines' line format (dc_obj_draw_formats.cpp).
tagAnnoLineFormat LineFormatOf(const wbsdk::data::WBLineStyle& stroke);
// A colour 0xRRGGBBAA as a colour fill of the given alpha, red in the low byte; kind 0 (no fill)
// when the colour's alpha byte is 0.
tagAnnoFillFormat ColourFillOf(uint32_t rgba, float alpha);
// The same with the colour's own alpha.
tagAnnoFillFormat ColourFillOf(uint32_t rgba);
