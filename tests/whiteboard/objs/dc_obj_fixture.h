// Drawables over a real data model: the document fixture's client and active page, with helpers
// that make groups, fallback-drawn objects and the drawables of data objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "tests/whiteboard/app/wb_app_test_context.h"
#include "tests/whiteboard/doc/dc_doc_test_support.h"
#include "wbsdk/src/data/wb_obj.h"
#include "wbsdk/src/data/wb_obj_group.h"
#include "wbsdk/src/data/wb_obj_line.h"
#include "whiteboard/objs/dc_obj_group.h"
#include "whiteboard/objs/dc_obj_kinds.h"
#include "whiteboard/objs/dc_objs.h"

namespace dc_obj_test {

using ObjList = std::list<std::shared_ptr<wbsdk::data::IWBObj>>;

// ---- base helper's own ----
// A fresh application context (so an empty registry of drawables) for each test. A base of the
// fixture, so that it is current before the document makes its first drawable and outlives them.
class DCObjAppContext {
 protected:
  WbAppTestContext app_context_;
};

class DCObjTest : protected DCObjAppContext, public dc_doc_test::DCDocTest {
 protected:
  static constexpr wbsdk::data::WBObjRect kBox{0, 0, 100, 50};

  // A shape on the active page.
  std::shared_ptr<wbsdk::data::IWBObj> AddShape(const wbsdk::data::WBObjRect& r = kBox) {
    return AddObj(1, r);
  }
  // A straight connector on the active page with plain ends, attached to nothing.
  std::shared_ptr<wbsdk::data::IWBObj> AddLine() {
    auto line = AddObj(2, kBox);
    auto face = line->QueryLine();
    face->SetLineType(1);
    face->SetAttr32(1);
    face->SetAttr33(1);
    return line;
  }
  // A group on the active page holding the objects (already on the page).
  std::shared_ptr<wbsdk::data::IWBObj> AddGroup(const ObjList& children) {
    auto group = AddObj(5, kBox);
    EXPECT_EQ(group->QueryGroup()->Group(children), 0u);
    return group;
  }
  // Marks the object as loaded with attributes this client does not know: drawn from a picture.
  static void MakeFallback(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    dynamic_cast<wbsdk::data::CWBObj&>(*obj).SetLocalFlagA(false);
  }
  static wbsdk::data::CWBElement& Element(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return dynamic_cast<wbsdk::data::CWBElement&>(*obj);
  }
  static std::shared_ptr<CDCObj> Wrap(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return CreateDCObjFromElement(obj);
  }
  static std::shared_ptr<CDCObjGroup> WrapGroup(const std::shared_ptr<wbsdk::data::IWBObj>& obj) {
    return std::dynamic_pointer_cast<CDCObjGroup>(CreateDCObjFromElement(obj));
  }
  static std::vector<uint64_t> MemberIds(const CDCObjs& objs) {
    std::vector<uint64_t> ids;
    for (const auto& member : objs.Members()) ids.push_back(member->GetObjID());
    return ids;
  }
  // The lines the drawables logged (skipped repeats in peer data).
  size_t DrawableLogLines() const {
    size_t n = 0;
    for (const auto& [level, line] : logger_.lines) n += line.find("[CDCObj]") != std::string::npos;
    return n;
  }
  // The page's objects in stacking order (back first).
  std::vector<uint64_t> ZOrder() {
    std::list<uint64_t> children;
    ActiveDataPage()->GetChildren(children);
    return {children.begin(), children.end()};
  }

  // ---- geometry helper's own ----
  // S: a shape 100 x 60 centred on (100, 100), corners (50, 70) to (150, 130), stroke width 2.
  std::shared_ptr<wbsdk::data::IWBObj> AddS() {
    auto s = AddShape({50, 70, 150, 130});
    EXPECT_EQ(s->SetAttr23(2, 0x000000FF, 0, 1, 1, 0), 0u);
    return s;
  }
};

}  // namespace dc_obj_test
