// A registry in client mode with a stand-in SDK client (the send switch) and observers that keep
// what they are told, and helpers that place boxes of a given kind on a page.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_data.h"
#include "wbsdk/src/data/wb_doc.h"
#include "wbsdk/src/data/wb_element_id.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_kinds.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data::test {

class FakeSdkClient : public IWBSDKClientLink {
 public:
  uint32_t SetSendLocalEvents(bool send, bool& previous) override {
    previous = send_;
    send_ = send;
    return 0;
  }
  bool send_ = true;
};

class RecordingObserver : public IWBDocObserver {
 public:
  RecordingObserver(std::vector<int>* order = nullptr, int tag = 0) : order_(order), tag_(tag) {}
  void OnDocumentEvent(const std::shared_ptr<CWBData_Event>& event) override {
    events.push_back(event);
    if (order_ != nullptr) order_->push_back(tag_);
  }
  void OnDocSizeLimit(uint64_t value) override { limits.push_back(value); }
  size_t Count(WBDataEventType type) const {
    size_t n = 0;
    for (const auto& e : events) n += e->type_ == type;
    return n;
  }

  std::vector<std::shared_ptr<CWBData_Event>> events;
  std::vector<uint64_t> limits;

 private:
  std::vector<int>* order_;
  int tag_;
};

// Registry: CWBData, or a subclass that records what it is handed.
template <typename Registry>
class WBDocTestOf : public WBDataTest {
 protected:
  WBDocTestOf() {
    data_.SetSDKClient(&client_);
    data_.AddDocObserver(&observer_);
    DocMeta_s meta;
    meta.doc_id = "doc-1";
    meta.user_index = 7;
    doc_ = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
    std::shared_ptr<IWBPage> page;
    doc_->CreateAndAddPage(page);
    page_ = std::dynamic_pointer_cast<CWBPage>(page);
    doc_->SetActivePage(page_->GetID());
    doc_->CommitOperations();
    observer_.events.clear();
  }

  // Sets an object's type, size and transform so that its box spans the rectangle.
  static void Shape(CWBObj& obj, const WBObjRect& r) {
    obj.UpdateFloatPairAttr(WBAttr::kSize, {r.right - r.left, r.bottom - r.top}, false);
    obj.SetTransformEx({1, 0, 0, 1, (r.left + r.right) / 2, (r.top + r.bottom) / 2}, false);
  }
  // An object of the type from the factory, spanning the rectangle, added to the page.
  // Shapes, lines, rich text, scribbles and notes are hit by their own geometry (outlines,
  // points, layout sizes), which a box does not give them: a generic object of their type stands
  // in, so that the page's tests see what the page does with each type.
  std::shared_ptr<CWBObj> Box(uint32_t type, const WBObjRect& r, CWBPage* page = nullptr) {
    const bool has_own_geometry = type == 1 || type == 2 || type == 4 || type == 6 || type == 7;
    std::shared_ptr<CWBObj> obj =
        has_own_geometry ? Prepared<CWBObjGeneric>(type, r)
                         : std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(type));
    if (!has_own_geometry) Shape(*obj, r);
    EXPECT_EQ((page != nullptr ? page : page_.get())->AddObj(obj), 0u);
    return obj;
  }
  // An object of a test kind, made as the factory makes objects.
  template <typename Kind>
  std::shared_ptr<Kind> Prepared(uint32_t type, const WBObjRect& r) {
    auto obj = std::make_shared<Kind>();
    obj->SetObjType(type);
    obj->SetElementType(static_cast<uint32_t>(WBElementType::kObj));
    obj->SetElementID(GenerateElementID());
    obj->SetParentID(0);
    Shape(*obj, r);
    return obj;
  }
  static std::list<uint64_t> Children(const CWBElement& element) {
    std::list<uint64_t> ids;
    element.GetChildren(ids);
    return ids;
  }
  static std::vector<uint64_t> Ids(const std::list<std::shared_ptr<IWBObj>>& objs) {
    std::vector<uint64_t> ids;
    for (const auto& obj : objs) ids.push_back(dynamic_cast<CWBElement&>(*obj).GetID());
    return ids;
  }
  bool Logged(const std::string& text) const {
    for (const auto& [level, line] : logger_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  FakeSdkClient client_;
  RecordingObserver observer_;
  Registry data_;
  std::shared_ptr<CWBDoc> doc_;
  std::shared_ptr<CWBPage> page_;
};

using WBDocTest = WBDocTestOf<CWBData>;

}  // namespace wbsdk::data::test
