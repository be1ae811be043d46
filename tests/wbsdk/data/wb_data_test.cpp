// The registry: object factory and element ids, document creation, lookups, copies, closing and
// the observers.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"
#include "wbsdk/src/data/wb_obj_tree.h"

namespace wbsdk::data::test {
namespace {

uint64_t Counter(uint64_t id) { return (id >> 16) & 0xFFFFFFFFu; }
uint64_t Prefix(uint64_t id) { return id >> 48; }

using WBDataRegistryTest = WBDocTest;

TEST_F(WBDataRegistryTest, FactoryMakesNothingForTypeZeroAndGenericObjectsForUnknownTypes) {
  EXPECT_EQ(WBDataFactory::CreateWBObj(0), nullptr);
  std::shared_ptr<IWBObj> obj;
  EXPECT_EQ(data_.CreateWBObj(0, obj), 6u);
  ASSERT_EQ(data_.CreateWBObj(1000, obj), 0u);
  const IWBObj& made = *obj;
  EXPECT_NE(dynamic_cast<const CWBObjGeneric*>(&made), nullptr);
  uint32_t type = 0;
  EXPECT_EQ(obj->GetObjType(type), 0u);
  EXPECT_EQ(type, 1000u);
  uint64_t parent = 7;
  EXPECT_EQ(obj->QueryElement()->GetParentID(parent), 0u);
  EXPECT_EQ(parent, 0u);
  uint32_t element_type = 9;
  obj->QueryElement()->GetElementType(element_type);
  EXPECT_EQ(element_type, 2u);
  // The kinds with classes of their own.
  auto group = WBDataFactory::CreateWBObj(5);
  const IWBObj& group_face = *group;
  EXPECT_NE(dynamic_cast<const CWBObjGroup*>(&group_face), nullptr);
  auto comment = WBDataFactory::CreateWBObj(9);
  const IWBObj& comment_face = *comment;
  EXPECT_NE(dynamic_cast<const CWBObjComment*>(&comment_face), nullptr);
}

TEST_F(WBDataRegistryTest, ObjectsUseTwoIdsEachAndPagesOne) {
  std::shared_ptr<IWBObj> a;
  std::shared_ptr<IWBObj> b;
  data_.CreateWBObj(1, a);
  data_.CreateWBObj(1, b);
  const uint64_t ia = dynamic_cast<CWBElement&>(*a).GetID();
  const uint64_t ib = dynamic_cast<CWBElement&>(*b).GetID();
  EXPECT_EQ(Counter(ib) - Counter(ia), 2u);
  EXPECT_EQ(ia & 0xFFFF, 0u);
  std::shared_ptr<IWBPage> p;
  std::shared_ptr<IWBPage> q;
  data_.CreateWBPage(p);
  data_.CreateWBPage(q);
  const uint64_t ip = dynamic_cast<CWBElement&>(*p->QueryElement()).GetID();
  const uint64_t iq = dynamic_cast<CWBElement&>(*q->QueryElement()).GetID();
  EXPECT_EQ(Counter(iq) - Counter(ip), 1u);
}

TEST_F(WBDataRegistryTest, DocumentIdCarriesUserOneAndLaterIdsTheMetaIndex) {
  EXPECT_EQ(Prefix(doc_->GetID()), 1u);  // the element id, not the text id of key 9
  std::string text;
  EXPECT_EQ(doc_->GetDocID(text), 0u);
  EXPECT_EQ(text, "doc-1");
  std::shared_ptr<IWBObj> obj;
  data_.CreateWBObj(1, obj);
  EXPECT_EQ(Prefix(dynamic_cast<CWBElement&>(*obj).GetID()), 7u);
  EXPECT_EQ(GetMyUserIndex(), 7u);
}

// A document opened after the join, from a meta that names no user index, keeps the joined
// user's index for the ids made afterwards; its own id is still made under user 1.
TEST_F(WBDataRegistryTest, ADocumentWhoseMetaNamesNoUserKeepsTheJoinedUsersIndex) {
  SetMyUserIndex(12);
  DocMeta_s meta;
  meta.doc_id = "doc-2";
  auto doc = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Prefix(doc->GetID()), 1u);
  EXPECT_EQ(GetMyUserIndex(), 12u);
  std::shared_ptr<IWBObj> obj;
  data_.CreateWBObj(1, obj);
  EXPECT_EQ(Prefix(dynamic_cast<CWBElement&>(*obj).GetID()), 12u);
}

TEST_F(WBDataRegistryTest, SecondCreationOfTheSameDocumentRewritesIt) {
  const uint64_t first = doc_->GetID();
  DocMeta_s meta;
  meta.doc_id = "doc-1";
  meta.user_index = 3;
  auto again = data_.CreateWBDoc(meta);
  EXPECT_EQ(again.get(), static_cast<IWBDoc*>(doc_.get()));
  EXPECT_NE(doc_->GetID(), first);
  EXPECT_TRUE(client_.send_);  // the send switch is back
  std::shared_ptr<IWBDoc> got;
  EXPECT_EQ(data_.GetDoc("doc-1", got), 0u);
  EXPECT_EQ(data_.GetDoc("doc-2", got), 3u);
}

TEST_F(WBDataRegistryTest, LookupsFindDocumentsPagesAndObjects) {
  auto box = Box(1, {10, 10, 20, 20});
  std::shared_ptr<IWBElement> element;
  EXPECT_EQ(data_.GetElement(doc_->GetID(), element), 0u);
  EXPECT_EQ(data_.GetElement(box->GetID(), element), 0u);
  EXPECT_EQ(element.get(), static_cast<IWBElement*>(box.get()));
  EXPECT_EQ(data_.GetElement(12345, element), 3u);
  std::shared_ptr<IWBPage> page;
  EXPECT_EQ(data_.GetPage(page_->GetID(), page), 0u);
  std::shared_ptr<IWBObj> obj;
  EXPECT_EQ(data_.GetObj(page_->GetID(), obj), 3u);  // a page is no object
  EXPECT_EQ(data_.GetObj(box->GetID(), obj), 0u);
}

TEST_F(WBDataRegistryTest, CopyHasSameAttributesNewIdNoParentAndNoPage) {
  auto box = Box(10, {10, 10, 20, 20});
  box->SetFillColor(0x11223344);
  std::shared_ptr<IWBObj> copy;
  ASSERT_EQ(data_.CopyWBObj(box, copy), 0u);
  auto& c = dynamic_cast<CWBObj&>(*copy);
  EXPECT_NE(c.GetID(), box->GetID());
  uint64_t parent = 1;
  c.GetParentID(parent);
  EXPECT_EQ(parent, 0u);
  uint32_t color = 0;
  c.GetFillColor(color);
  EXPECT_EQ(color, 0x11223344u);
  EXPECT_EQ(c.PageElement(), nullptr);
  observer_.events.clear();
  c.SetFillColor(1);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(WBDataRegistryTest, TreeCopyLinksNewChildrenInOrder) {
  auto group = std::dynamic_pointer_cast<CWBObjGroup>(WBDataFactory::CreateWBObj(5));
  ASSERT_EQ(page_->AddObj(group), 0u);
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  ASSERT_EQ(group->Group({a, b}, true), 0u);
  std::shared_ptr<IWBObjTree> tree;
  ASSERT_EQ(data_.CopyWBObjTree(tree, group), 0u);
  std::shared_ptr<IWBObj> root;
  tree->GetRoot(root);
  auto& copy = dynamic_cast<CWBObj&>(*root);
  std::list<std::shared_ptr<IWBObj>> below;
  tree->GetObjs(below);
  ASSERT_EQ(below.size(), 2u);
  const auto ids = Ids(below);
  EXPECT_EQ(Children(copy), (std::list<uint64_t>{ids[0], ids[1]}));
  for (const auto& child : below) {
    uint64_t parent = 0;
    dynamic_cast<CWBObj&>(*child).GetParentID(parent);
    EXPECT_EQ(parent, copy.GetID());
  }
  // A child id that resolves to nothing.
  group->AddChild(999, false);
  std::shared_ptr<IWBObjTree> broken;
  EXPECT_EQ(data_.CopyWBObjTree(broken, group), 2u);
}

TEST_F(WBDataRegistryTest, TreeCopyOfAChildListThatLeadsBackIsRefused) {
  auto a = Box(10, {0, 0, 5, 5});
  auto b = Box(10, {10, 0, 15, 5});
  // Lists from a peer: a holds b and b holds a again.
  a->UpdateListUint64Attr(WBAttr::kElementChildren, {b->GetID()}, false);
  b->UpdateListUint64Attr(WBAttr::kElementChildren, {a->GetID()}, false);
  std::shared_ptr<IWBObjTree> tree;
  EXPECT_EQ(data_.CopyWBObjTree(tree, a), 2u);
  EXPECT_TRUE(Logged("lies inside itself"));
  a->UpdateListUint64Attr(WBAttr::kElementChildren, {a->GetID()}, false);
  EXPECT_EQ(data_.CopyWBObjTree(tree, a), 2u);
}

TEST_F(WBDataRegistryTest, ObserversAreToldInRegistrationOrderOnce) {
  std::vector<int> order;
  RecordingObserver observers[2] = {RecordingObserver(&order, 0), RecordingObserver(&order, 1)};
  data_.RemoveDocObserver(&observer_);
  data_.AddDocObserver(&observers[1]);
  data_.AddDocObserver(&observers[0]);
  data_.AddDocObserver(&observers[1]);
  data_.AddDocObserver(nullptr);
  doc_->SetAttr12(5);
  EXPECT_EQ(order, (std::vector<int>{1, 0}));
  data_.NotifyDocSizeLimit(77);
  EXPECT_EQ(observers[1].limits, std::vector<uint64_t>{77});
  order.clear();
  data_.SetDocSizeNotify(false);
  doc_->SetAttr12(6);
  data_.NotifyDocSizeLimit(78);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(observers[0].limits.size(), 1u);
}

TEST_F(WBDataRegistryTest, ClosingAndFirstDocument) {
  EXPECT_EQ(data_.CloseDoc("nope"), 3u);
  std::string id;
  EXPECT_EQ(data_.GetFirstDocID(id), 0u);
  EXPECT_EQ(id, "doc-1");
  doc_.reset();
  page_.reset();
  EXPECT_EQ(data_.CloseDoc("doc-1"), 0u);
  std::shared_ptr<IWBDoc> first;
  EXPECT_EQ(data_.GetFirstDoc(first), 0u);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(data_.GetFirstDocID(id), 6u);
  data_.SetSDKServer(nullptr);
  EXPECT_TRUE(Logged("[CWBData::SetSDKServer] should not be called."));
}

}  // namespace
}  // namespace wbsdk::data::test
