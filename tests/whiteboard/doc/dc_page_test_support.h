// Helpers of the page, page-switching and capture tests: groups, connectors and fallback-drawn
// objects built in the data model of the document fixture, and readers of their state.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj.h"

namespace dc_doc_test {

class DCPageTest : public DCDocTest {
 protected:
  static wbsdk::data::CWBObj& Data(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return dynamic_cast<wbsdk::data::CWBObj&>(*obj);
  }
  using DCDocTest::Data;

  // A group on the page holding the objects (each keeps where it is).
  std::shared_ptr<wbsdk::data::IWBObj> GroupOf(
      const std::list<std::shared_ptr<wbsdk::data::IWBObj>>& members,
      std::shared_ptr<wbsdk::data::CWBPage> page = nullptr) {
    if (!page) page = ActiveDataPage();
    std::shared_ptr<wbsdk::data::IWBObj> group;
    EXPECT_EQ(page->CreateAndAddObj(5, group), 0u);
    EXPECT_EQ(group->QueryGroup()->Group(members), 0u);
    return group;
  }
  // Loaded with attributes this client does not know: shown from a picture made outside.
  static void MakeFallback(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    Data(obj).SetLocalFlagA(false);
  }
  // A straight connector on the active page from the middle of one box to the other's.
  std::shared_ptr<wbsdk::data::IWBObj> AddConnector(const std::shared_ptr<wbsdk::data::IWBObj>& from,
                                                    const std::shared_ptr<wbsdk::data::IWBObj>& to,
                                                    wbsdk::data::WBObjPoint a,
                                                    wbsdk::data::WBObjPoint b) {
    std::shared_ptr<wbsdk::data::IWBObj> line;
    EXPECT_EQ(Data().CreateWBObj(2, line), 0u);
    Data(line).SetTransformEx(wbsdk::data::kWBIdentity, false);
    auto face = line->QueryLine();
    face->SetLineType(1);
    face->SetAttr32(1);  // plain ends: a connector the drawables draw
    face->SetAttr33(1);
    face->SetPoints({a, b});
    if (from) face->SetStartObj(from);
    if (to) face->SetEndObj(to);
    EXPECT_EQ(ActiveDataPage()->AddObj(line), 0u);
    return line;
  }
  std::shared_ptr<CDCPage> ActivePage() { return doc_.GetActivePage(); }
  bool OnPage(const std::shared_ptr<wbsdk::data::IWBObj>& obj,
              std::shared_ptr<wbsdk::data::CWBPage> page = nullptr) {
    if (!page) page = ActiveDataPage();
    std::shared_ptr<wbsdk::data::IWBObj> found;
    return page->GetObjByID(ObjId(obj), found) == 0 && found != nullptr;
  }
  static std::list<uint64_t> Children(const std::shared_ptr<wbsdk::data::IWBElement>& element) {
    std::list<uint64_t> ids;
    element->GetChildren(ids);
    return ids;
  }
  static wbsdk::data::WBMatrix World(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    wbsdk::data::WBMatrix m{};
    EXPECT_EQ(obj->GetWorldTransform(m), 0u);
    return m;
  }
  static uint32_t TransformState(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    uint32_t state = 0;
    obj->GetTransformState(state);
    return state;
  }
  static std::vector<uint64_t> IdsOf(const std::list<std::shared_ptr<wbsdk::data::IWBObj>>& objs) {
    std::vector<uint64_t> ids;
    for (const auto& obj : objs) ids.push_back(ObjId(obj));
    return ids;
  }
};

}  // namespace dc_doc_test
