// The free functions through which the front end reads and writes the styling attributes of data
// objects.
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "wbsdk/src/data/wb_obj_text.h"
#include "whiteboard/objs/dc_obj_accessors.h"

using wbsdk::data::IWBObj;

namespace {

constexpr uint32_t kNoTextFace = 3;

}  // namespace

bool IsLineAttached(const std::shared_ptr<IWBObj>& line) {
  const std::shared_ptr<wbsdk::data::IWBObjLine> face = line ? line->QueryLine() : nullptr;
  if (!face) return false;
  std::shared_ptr<IWBObj> start;
  face->GetStartObj(start);
  if (start) return true;
  std::shared_ptr<IWBObj> end;
  face->GetEndObj(end);
  return end != nullptr;
}

uint32_t GetObjImageLocalState(const std::shared_ptr<IWBObj>& obj) {
  auto image = obj ? obj->QueryImage() : nullptr;
  uint32_t state = 0;
  if (image) image->GetImageLocalState(state);
  return state;
}

uint32_t SetObjImageLocalState(const std::shared_ptr<IWBObj>& obj, uint32_t state) {
  auto image = obj ? obj->QueryImage() : nullptr;
  if (!image) return 1;
  return image->SetImageLocalState(state);
}

uint32_t GetObjTextLocalState(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
  const auto text = obj != nullptr ? obj->QueryText() : nullptr;
  uint32_t state = 0;
  if (text == nullptr || text->GetTextLocalState(state) != 0) return kNoTextFace;
  return state;
}
