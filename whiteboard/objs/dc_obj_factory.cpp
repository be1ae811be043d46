// The one factory of drawables (by object type, or through a test's maker), which keeps one live
// drawable per element id, and the collection of a list of data objects.
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/util/wb_thread_check.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_registry.h"
#include "whiteboard/objs/dc_obj_walk.h"

using wbsdk::data::IWBObj;

namespace {

CDCObjMaker* g_maker = nullptr;

// Types 0, 4 (rich text), 9 (comment) and the negative ones a peer may write have no drawable.
bool HasDrawableKind(uint32_t type) {
  return static_cast<int32_t>(type) > 0 && type != 4 && type != 9;
}

// What a new drawable of the object is: the test maker's when one is installed.
std::shared_ptr<CDCObj> MakeDCObjOfType(const std::shared_ptr<IWBObj>& obj, uint32_t type) {
  return g_maker != nullptr ? g_maker->Make(obj, type) : MakeBuiltInDCObj(obj, type);
}

}  // namespace

std::shared_ptr<CDCObj> CreateDCObjFromElement(const std::shared_ptr<IWBObj>& obj) {
  // The registry and the drawables hold no lock: changes from peers reach here on the main
  // queue too.
  WB_ASSERT_WHITEBOARD_THREAD();
  if (!obj) return nullptr;
  const auto element = obj->QueryElement();
  if (!element) return nullptr;
  uint64_t id = 0;
  const bool has_id = element->GetElementID(id) == 0;
  DCObjRegistry& registry = GetDCObjRegistry();
  if (has_id) {
    if (auto live = registry.Find(id)) return live;
  }
  uint32_t type = 0;
  if (obj->GetObjType(type) != 0 || !HasDrawableKind(type)) return nullptr;
  auto made = MakeDCObjOfType(obj, type);
  // An object whose id cannot be read gets a drawable of its own: under one shared key all
  // such objects would answer as one.
  if (made && has_id) registry.Insert(id, made);
  return made;
}

std::shared_ptr<CDCObj> MakeBuiltInDCObj(const std::shared_ptr<IWBObj>& obj, uint32_t type) {
  using namespace wbsdk::data;  // the object kinds
  switch (type) {
    case 0:
    case kWBObjRichText:
    case kWBObjComment:
      return nullptr;
    case kWBObjShape:
      return std::make_shared<CDCObjShape>(obj);
    case kWBObjLine:
      return std::make_shared<CDCObjLine>(obj);
    case kWBObjText:
      return std::make_shared<CDCObjText>(obj);
    case kWBObjGroup:
      return std::make_shared<CDCObjGroup>(obj);
    case kWBObjScribble:
      return std::make_shared<CDCObjScribble>(obj);
    case kWBObjStickyNote:
      return std::make_shared<CDCObjNote>(obj);
    case kWBObjImage:
      return std::make_shared<CDCObjImage>(obj);
    default:
      return std::make_shared<CDCObjUnknown>(obj);
  }
}

void SetDCObjMaker(CDCObjMaker* maker) { g_maker = maker; }

std::shared_ptr<CDCObjs> MakeDCObjs(const std::list<std::shared_ptr<IWBObj>>& objs) {
  auto collection = std::make_shared<CDCObjs>();
  collection->Reserve(objs.size());
  for (const auto& obj : objs) collection->Add(CreateDCObjFromElement(obj));
  return collection;
}

