// A drawable maker for tests: it makes the built-in kind of every object, wrapped so that
// drawing records the object's id into a journal instead of drawing, and installs itself for
// the life of a scope.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "whiteboard/objs/dc_obj.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_obj_line.h"

namespace dc_obj_test {

// A drawable of no particular kind, for tests that only need the base operations.
class PlainDCObj final : public CDCObj {
 public:
  using CDCObj::CDCObj;
  uint32_t Draw(CAnnoLayerDrawSession&) override { return 0; }
};

// The built-in kind whose drawing is one journal entry (the object's id) that succeeds.
template <typename Kind>
class RecordingDraw final : public Kind {
 public:
  template <typename... Args>
  explicit RecordingDraw(std::vector<uint64_t>* journal, Args&&... args)
      : Kind(std::forward<Args>(args)...), journal_(journal) {}

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession&, bool, const uint32_t*) override {
    journal_->push_back(this->GetObjID());
    return 0;
  }

 private:
  std::vector<uint64_t>* journal_;
};

// The built-in kind the object would be made as, wrapped: Wrapper<Kind> is made from the leading
// arguments, then the data object. Null where no built-in kind is made.
template <template <typename> class Wrapper, typename... Leading>
std::shared_ptr<CDCObj> MakeWrappedDCObj(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                                         uint32_t type, const Leading&... leading) {
  auto built_in = MakeBuiltInDCObj(obj, type);
  if (!built_in) return nullptr;
  switch (type) {
    case 1:
      return std::make_shared<Wrapper<CDCObjShape>>(leading..., obj);
    case 2:
      return std::make_shared<Wrapper<CDCObjLine>>(leading..., obj);
    case 3:
      return std::make_shared<Wrapper<CDCObjText>>(leading..., obj);
    case 5:
      return std::make_shared<Wrapper<CDCObjGroup>>(leading..., obj);
    case 6:
      return std::make_shared<Wrapper<CDCObjScribble>>(leading..., obj);
    case 7:
      return std::make_shared<Wrapper<CDCObjNote>>(leading..., obj);
    case 8:
      return std::make_shared<Wrapper<CDCObjImage>>(leading..., obj);
    default:
      return std::make_shared<Wrapper<CDCObjUnknown>>(leading..., obj);
  }
}

class RecordingDCObjMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               uint32_t type) override {
    return MakeWrappedDCObj<RecordingDraw>(obj, type, &journal);
  }

  // The ids of the objects drawn, in drawing order.
  std::vector<uint64_t> journal;
};

// A session to hand to drawing calls that do not draw yet: the type has no definition, so this
// stands in for one without being looked at.
inline CAnnoLayerDrawSession& UnusedDrawSession() {
  alignas(16) static unsigned char storage[64];
  return reinterpret_cast<CAnnoLayerDrawSession&>(storage);
}

// Installs the maker for the scope's life; the built-in kinds come back after it.
class ScopedDCObjMaker {
 public:
  explicit ScopedDCObjMaker(CDCObjMaker* maker) { SetDCObjMaker(maker); }
  ~ScopedDCObjMaker() { SetDCObjMaker(nullptr); }
  ScopedDCObjMaker(const ScopedDCObjMaker&) = delete;
  ScopedDCObjMaker& operator=(const ScopedDCObjMaker&) = delete;
};

}  // namespace dc_obj_test
