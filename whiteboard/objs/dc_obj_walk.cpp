// The renderability test and the walks from a drawable's data object up to its page and its
// enclosing groups, each guarded against loops in peer data.
#include "whiteboard/objs/dc_obj_walk.h"

#include <algorithm>

#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_scribble.h"
#include "wbsdk/src/data/wb_obj_shape.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "wbsdk/src/util/wb_sdk_logger.h"
#include "whiteboard/objs/dc_objs.h"

using wbsdk::data::IWBElement;
using wbsdk::data::IWBObj;
using wbsdk::data::IWBPage;

namespace {

constexpr int kLogError = 3;

bool InRange(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

bool IsDrawnObjType(uint32_t type) { return InRange(type, 1, 3) || InRange(type, 5, 8); }

bool IsDrawnEndMarker(uint32_t code) { return code == 1 || code == 3 || code == 4; }

bool IsDrawnShapeType(uint32_t type) {
  return InRange(type, 1, 4) || InRange(type, 6, 21) || InRange(type, 1000, 1008) ||
         InRange(type, 1010, 1021) || InRange(type, 2000, 2005) || InRange(type, 3000, 3005);
}

bool IsDrawnLine(IWBObj& obj) {
  auto line = obj.QueryLine();
  if (!line) return true;
  uint32_t type = 0;
  uint32_t start_marker = 0;
  uint32_t end_marker = 0;
  line->GetLineType(type);
  line->GetAttr32(start_marker);
  line->GetAttr33(end_marker);
  return InRange(type, 1, 4) && IsDrawnEndMarker(start_marker) && IsDrawnEndMarker(end_marker);
}

bool IsDrawnScribble(IWBObj& obj) {
  auto scribble = obj.QueryScribble();
  uint32_t kind = 0;
  return scribble && scribble->GetAttr34(kind) == 0 && InRange(kind, 1, 2);
}

bool IsDrawnShape(IWBObj& obj) {
  auto shape = obj.QueryShape();
  uint32_t type = 0;
  return shape && shape->GetShapeType(type) == 0 && IsDrawnShapeType(type);
}

// Text runs carrying a 1307 string use a format the drawables do not lay out.
bool IsDrawnText(IWBObj& obj) {
  auto text = obj.QueryText();
  wbsdk::data::WBTextState* state = nullptr;
  if (!text || text->GetTextAttrs(&state, false) != 0 || state == nullptr) return false;
  for (const auto& run : state->runs) {
    if (!run.string_1307.empty()) return false;
  }
  return true;
}

}  // namespace

bool DCObjWalk::Enter(uint64_t id) {
  if (depth_ >= kMaxDepth) {
    LogOnce("nest deeper than the walk goes", id);
    return false;
  }
  if (!Insert(id)) {
    LogOnce("lie on a loop", id);
    return false;
  }
  ++depth_;
  return true;
}

bool DCObjWalk::Insert(uint64_t id) {
  const auto inline_end = inline_ids_.begin() + static_cast<std::ptrdiff_t>(inline_count_);
  if (std::find(inline_ids_.begin(), inline_end, id) != inline_end) return false;
  if (inline_count_ < kInlineIds) {
    inline_ids_[inline_count_++] = id;
    return true;
  }
  return spilled_.insert(id).second;
}

void DCObjWalk::LogOnce(const char* reason, uint64_t id) {
  if (logged_) return;
  logged_ = true;
  wbsdk::util::SdkLog(kLogError, "[CDCObj] %s: the groups around object %llu %s; it is skipped.",
                      what_, static_cast<unsigned long long>(id), reason);
}

bool IsObjRenderable(const std::shared_ptr<IWBObj>& obj) {
  if (!obj) return true;
  uint32_t type = 0;
  bool known_attributes = false;
  if (obj->GetObjType(type) != 0 || !IsDrawnObjType(type)) return false;
  if (obj->GetLocalFlagA(known_attributes) != 0 || !known_attributes) return false;
  using namespace wbsdk::data;  // the object kinds
  if (type == kWBObjLine && !IsDrawnLine(*obj)) return false;
  if (type == kWBObjScribble && !IsDrawnScribble(*obj)) return false;
  if (type == kWBObjShape && !IsDrawnShape(*obj)) return false;
  const bool holds_text = type == kWBObjShape || type == kWBObjText || type == kWBObjStickyNote;
  if (holds_text && !IsDrawnText(*obj)) return false;
  return true;
}

std::shared_ptr<IWBPage> FindObjPage(const std::shared_ptr<IWBObj>& obj) {
  DCObjWalk walk("page lookup");
  auto current = obj;
  while (current && walk.Enter(ObjElementId(current))) {
    auto element = current->QueryElement();
    std::shared_ptr<IWBElement> parent;
    if (!element || element->GetParent(parent) != 0 || !parent) return nullptr;
    if (auto page = parent->QueryPage()) return page;
    current = parent->QueryObj();
  }
  return nullptr;
}

std::shared_ptr<IWBObj> SingleWBObj(const CDCObj& obj) {
  if (!obj.IsObjs()) return obj.GetWBObj();
  const auto* objs = dynamic_cast<const CDCObjs*>(&obj);
  if (objs == nullptr || objs->Count() != 1 || !objs->Members().front()) return nullptr;
  return objs->Members().front()->GetWBObj();
}

std::shared_ptr<CDCObj> TopLevelGroupOf(const CDCObj& obj) {
  // Most objects sit on the page itself: no group, and no walk to guard.
  auto parent = obj.GetParent();
  if (!parent) return nullptr;
  DCObjWalk walk("group lookup");
  walk.Enter(obj.GetObjID());
  std::shared_ptr<CDCObj> outermost;
  for (; parent && walk.Enter(parent->GetObjID()); parent = parent->GetParent()) {
    if (!parent->IsRenderable()) outermost = parent;
  }
  return outermost;
}
