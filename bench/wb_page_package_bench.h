// The page package of the package benchmarks: 3,000 objects, a third of them scribbles of 500
// points, the rest shapes and text boxes with their attributes, on one page (4.7 MB written).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_page.h"
#include "wbsdk/src/proto/wb_data_proto.h"

namespace wbsdk::bench {

using namespace wbsdk::data;  // NOLINT: the model's holder names

// Builds a page and its child objects in memory and writes them out as one package string. A
// `Package` makes the objects first, then a page element listing their ids, then a flat list of
// raw pointers to hand to the writer. Objects and page refer to each other by id alone: each
// object stores 0x9000 as its parent, so that value must match the id the page is given.
constexpr int kObjects = 3000;
constexpr int kPoints = 500;

// Adds nothing to its base: scribbles, shapes and text boxes are all this one class here and
// differ only in the attributes stored.
class BenchObj : public CWBObj {};

inline std::vector<std::shared_ptr<CWBObj>> MakePage() {
  std::vector<std::shared_ptr<CWBObj>> objs;
  for (int i = 0; i < kObjects; ++i) {
    auto obj = std::make_shared<BenchObj>();
    // Kinds cycle by index: 0 gives 6, 1 gives 1, 2 gives 3, then again, so 3,000 objects hold
    // 1,000 of each.
    const uint32_t kind = i % 3 == 0 ? 6 : (i % 3 == 1 ? 1 : 3);
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    // Ids run up from 0x10000, so they are unique and cannot meet the page's 0x9000.
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x10000 + i));
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(0x9000));
    obj->StoreAttribute(WBAttr::kFlags, std::make_shared<WBUint32Attr>(0));
    obj->StoreAttribute(WBAttr::kObjType, std::make_shared<WBUint32Attr>(kind));
    obj->StoreAttribute(WBAttr::kTransform, std::make_shared<WBFloatVectorAttr>(
                                                std::vector<float>{1, 0, 0, 1, 10.f * i, 5.f * i}));
    // Ends with the same offset as the transform above: 20 and 10 for object 2.
    obj->StoreAttribute(WBAttr::kTransformParams, std::make_shared<WBFloatVectorAttr>(
                                                      std::vector<float>{0, 1, 1, 10.f * i, 5.f * i}));
    obj->StoreAttribute(23, std::make_shared<WBUint64VectorAttr>(std::vector<uint64_t>{3, 0xff0000ff, 0, 1, 1, 0}));
    obj->StoreAttribute(WBAttr::kFillColor, std::make_shared<WBUint64Attr>(0x00ff00ff));
    obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(std::pair{120.f, 80.f}));
    if (kind == 6) {
      std::vector<float> points(2 * kPoints);
      for (int p = 0; p < kPoints; ++p) {
        points[2 * p] = static_cast<float>(p) * 1.5f;
        // Fixed arithmetic rather than random numbers keeps the points the same on every run; y
        // stays within 0 to 100, as p = 3 gives 111 % 101 = 10.
        points[2 * p + 1] = static_cast<float>((p * 37) % 101);
      }
      obj->StoreAttribute(35, std::make_shared<WBFloatVectorAttr>(std::move(points)));
      obj->StoreAttribute(34, std::make_shared<WBUint32Attr>(2));
      obj->StoreAttribute(36, std::make_shared<WBFloatAttr>(3.f));
    } else if (kind == 1) {
      obj->StoreAttribute(27, std::make_shared<WBUint32Attr>(4));
      obj->StoreAttribute(38, std::make_shared<WBStringAttr>("shape label"));
    } else {
      obj->StoreAttribute(38, std::make_shared<WBStringAttr>("A text box with a line of text\nand another"));
      obj->StoreAttribute(39, std::make_shared<WBUint32PairAttr>(std::pair<uint32_t, uint32_t>{1, 2}));
      obj->StoreAttribute(42, std::make_shared<WBFloatAttr>(14.f));
    }
    objs.push_back(std::move(obj));
  }
  return objs;
}

inline std::shared_ptr<CWBPage> MakePageElement(const std::vector<std::shared_ptr<CWBObj>>& objs) {
  auto page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  page->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
  page->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(0x9000));
  std::list<uint64_t> children;
  for (const auto& obj : objs) children.push_back(obj->GetID());
  page->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(children));
  return page;
}

struct Package {
  // Must stay declared before `page`: members are initialised in declaration order, and the page
  // reads these ids.
  std::vector<std::shared_ptr<CWBObj>> objs = MakePage();
  std::shared_ptr<CWBPage> page = MakePageElement(objs);
  std::vector<const CWBElement*> elements;

  Package() {
    // The raw pointers own nothing; `objs` keeps their targets alive.
    for (const auto& obj : objs) elements.push_back(obj.get());
  }
  std::string Write() const {
    return proto::WBDataProto::WritePagePackage(nullptr, "doc-1", page.get(), elements);
  }
};

}  // namespace wbsdk::bench
