// What the drawable objects share inside whiteboard/objs/: the guard that keeps walks over peer
// data (parent chains, child lists) from looping, the conversions between the data model's
// matrices and the engine's, and the outline steps several kinds take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "engine/anno_affine.h"
#include "wbsdk/src/data/wb_obj.h"
#include "whiteboard/objs/dc_obj.h"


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

// Whether the drawables draw the object themselves; a null data object counts as renderable.
bool IsObjRenderable(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The page holding the object, through the chain of its enclosing objects; empty when none.
std::shared_ptr<wbsdk::data::IWBPage> FindObjPage(const std::shared_ptr<wbsdk::data::IWBObj>& obj);
// The one data object a drawable stands for: its own, or the only member's for a collection of
// one; empty otherwise.
std::shared_ptr<wbsdk::data::IWBObj> SingleWBObj(const CDCObj& obj);
// The outermost enclosing non-renderable group of the object; empty when none.
std::shared_ptr<CDCObj> TopLevelGroupOf(const CDCObj& obj);

inline tagAnnoTransform ToAnnoTransform(const wbsdk::data::WBMatrix& m) {
  return {m[0], m[1], m[2], m[3], m[4], m[5]};
}
inline wbsdk::data::WBMatrix ToWBMatrix(const tagAnnoTransform& t) {
  return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

// Moves each of the first four corners away from their centre by margin on both axes
// (dc_obj_outlines.cpp).
void WidenOutline(CDCObjOutline& outline, float margin);
// The axis-aligned quad (top-left, top-right, bottom-right, bottom-left) around both outlines.
CDCObjOutline UnionOutlines(const CDCObjOutline& a, const CDCObjOutline& b);
bool AllCornersFinite(const CDCObjOutline& outline);
