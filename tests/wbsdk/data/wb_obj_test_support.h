// Objects on a page for the object-base tests: a plain object kind, a page that records what
// its spatial index is told, and a fixture that places objects and groups on it.
#pragma once

#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/wbsdk/data/wb_test_element.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_page.h"

namespace wbsdk::data::test {

class PlainObj : public CWBObj {
 public:
  PlainObj() = default;
};

class IndexRecordingPage : public CWBPage {
 public:
  struct Reindex {
    uint64_t id;
    uint32_t result;
    WBObjRect bounds;
  };
  void UpdateObjInIndex(IWBObj& obj) override {
    Reindex entry{dynamic_cast<CWBElement&>(obj).GetID(), 0, {}};
    entry.result = obj.GetTransformedBounds(entry.bounds);
    reindexed.push_back(entry);
  }
  std::vector<Reindex> reindexed;
};

inline WBMatrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
inline std::vector<WBObjPoint> Pts(std::initializer_list<WBObjPoint> points) { return points; }

class WBObjTest : public WBDataTest {
 protected:
  static constexpr uint64_t kPageId = 0x9000;

  WBObjTest() {
    page_->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(1));
    page_->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(kPageId));
    page_->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>());
    page_->SetDocument(doc_);
  }

  // An object registered on the page, without events: type, id, transform and size as given
  // (no transform or size for an empty optional), its parent the page unless one is named.
  template <typename Kind = PlainObj>
  std::shared_ptr<Kind> Make(uint64_t id, std::optional<WBMatrix> local = kWBIdentity,
                             std::optional<std::pair<float, float>> size = std::pair{10.f, 10.f},
                             CWBElement* parent = nullptr) {
    auto obj = std::make_shared<Kind>();
    obj->StoreAttribute(WBAttr::kElementType, std::make_shared<WBUint32Attr>(2));
    obj->StoreAttribute(WBAttr::kElementID, std::make_shared<WBUint64Attr>(id));
    if (local) {
      obj->StoreAttribute(WBAttr::kTransform,
                          std::make_shared<WBFloatVectorAttr>(std::vector<float>(local->begin(), local->end())));
    }
    if (size) obj->StoreAttribute(WBAttr::kSize, std::make_shared<WBFloatPairAttr>(*size));
    CWBElement* holder = parent != nullptr ? parent : page_.get();
    obj->StoreAttribute(WBAttr::kParentID, std::make_shared<WBUint64Attr>(holder->GetID()));
    std::list<uint64_t> children;
    holder->GetChildren(children);
    children.push_back(id);
    holder->StoreAttribute(WBAttr::kElementChildren, std::make_shared<WBListUint64Attr>(children));
    EXPECT_EQ(page_->RegisterObj(obj), 0u);
    return obj;
  }

  static std::list<uint64_t> ChildrenOf(const CWBElement& element) {
    std::list<uint64_t> ids;
    element.GetChildren(ids);
    return ids;
  }
  static WBMatrix Local(const CWBObj& obj) {
    WBMatrix m{};
    EXPECT_EQ(obj.GetTransform(m), 0u);
    return m;
  }
  static WBMatrix World(CWBObj& obj) {
    WBMatrix m = kWBIdentity;
    EXPECT_EQ(obj.GetWorldTransform(m), 0u);
    return m;
  }
  // The events that reached the document (the page drops the others while forwarding is off).
  std::vector<std::shared_ptr<CWBData_Event>> DocEvents() const {
    std::vector<std::shared_ptr<CWBData_Event>> events;
    for (const auto& event : doc_->events) {
      if (event) events.push_back(event);
    }
    return events;
  }
  bool Logged(const std::string& text) const {
    for (const auto& [level, line] : logger_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::shared_ptr<RecordingElement> doc_ = MakeElement(0x100);
  std::shared_ptr<IndexRecordingPage> page_ = std::make_shared<IndexRecordingPage>();
};

// Matrices compared entry by entry within a float's rounding.
#define EXPECT_MATRIX_NEAR(actual, ...)                              \
  do {                                                               \
    const WBMatrix expected_matrix = __VA_ARGS__;                    \
    const WBMatrix actual_matrix = (actual);                         \
    for (size_t i = 0; i < 6; ++i) {                                 \
      EXPECT_NEAR(actual_matrix[i], expected_matrix[i], 1e-4) << i;  \
    }                                                                \
  } while (0)

}  // namespace wbsdk::data::test
