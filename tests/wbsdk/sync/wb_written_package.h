// A page package as this system writes it: model objects (a third scribbles of 500 points, or
// none, the rest shapes and text boxes with their attributes) written by the archive writer into one page
// archive; used where a large well-formed message is needed beside hostile ones.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::test {

class WrittenPackageObj : public data::CWBObj {};

// Without scribbles every object is a shape or a text box: many small attributes, the records
// that take protobuf the most memory for their size.
inline std::shared_ptr<data::CWBObj> WrittenPackageObject(int index, bool scribbles) {
  using namespace data;  // NOLINT: the model's holder names
  constexpr int kPoints = 500;
  auto obj = std::make_shared<WrittenPackageObj>();
  const uint32_t kind = scribbles && index % 3 == 0 ? 6 : (index % 2 == 0 ? 1 : 3);
  const auto at = static_cast<float>(index);
  obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
  obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x10000 + index));
  obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(0x9000));
  obj->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(kind));
  obj->StoreAttribute(WBAttr::kTransform, std::make_shared<WBFloatVectorAttr>(
                                              std::vector<float>{1, 0, 0, 1, 10 * at, 5 * at}));
  obj->StoreAttribute(WBAttr::kFillColor, std::make_shared<WBUint64Attr>(0x00ff00ff));
  obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(std::pair{120.f, 80.f}));
  if (kind == 6) {
    std::vector<float> points(2 * kPoints);
    for (int p = 0; p < 2 * kPoints; ++p) points[p] = static_cast<float>((p * 37) % 101);
    obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::move(points)));
  } else {
    obj->StoreAttribute(38, std::make_shared<WBStringAttr>(
                                kind == 1 ? "shape label" : "A text box with a line of text"));
  }
  return obj;
}

// The serialised envelope of a page archive holding count objects.
inline std::string WrittenPagePackage(int count, bool scribbles = true) {
  proto::WBMessage message;
  auto* archive = message.mutable_page_archive();
  archive->set_doc_id("doc-1");
  archive->mutable_page_element()->set_id(0x9000);
  for (int i = 0; i < count; ++i) {
    const auto obj = WrittenPackageObject(i, scribbles);
    proto::WBDataProto::ToProto(obj.get(), archive->add_obj_elements(), nullptr);
  }
  return message.SerializeAsString();
}

}  // namespace wbsdk::test
