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

// The built-in kind whose drawing is one journal entry (the object's id) that succeeds.
template <typename Kind>
class RecordingDraw final : public Kind {
 public:
  template <typename... Args>
  explicit RecordingDraw(std::vector<uint64_t>* journal, Args&&... args)
      : Kind(std::forward<Args>(args)...), journal_(journal) {}

  uint32_t DrawWithDecorations(CAnnoLayerDrawSession&, uint32_t, uint32_t) override {
    journal_->push_back(this->GetObjID());
    return 0;
  }

 private:
  std::vector<uint64_t>* journal_;
};

class RecordingDCObjMaker final : public CDCObjMaker {
 public:
  std::shared_ptr<CDCObj> Make(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
                               uint32_t type) override {
    auto built_in = MakeBuiltInDCObj(obj, type);
    if (!built_in) return nullptr;
    switch (type) {
      case 1:
        return std::make_shared<RecordingDraw<CDCObjShape>>(&journal, obj,
                                                            built_in->IsTextEditable());
      case 2:
        return std::make_shared<RecordingDraw<CDCObjLine>>(&journal, obj);
      case 3:
        return std::make_shared<RecordingDraw<CDCObjText>>(&journal, obj);
      case 5:
        return std::make_shared<RecordingDraw<CDCObjGroup>>(&journal, obj);
      case 6:
        return std::make_shared<RecordingDraw<CDCObjScribble>>(&journal, obj);
      case 7:
        return std::make_shared<RecordingDraw<CDCObjNote>>(&journal, obj);
      case 8:
        return std::make_shared<RecordingDraw<CDCObjImage>>(&journal, obj);
      default:
        return std::make_shared<RecordingDraw<CDCObjUnknown>>(&journal, obj);
    }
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
