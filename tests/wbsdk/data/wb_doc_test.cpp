// The document: pages, the active page, the send switch around secondary changes, and undo and
// redo through the recorder.
#include <gtest/gtest.h>

#include "tests/wbsdk/data/wb_doc_test_support.h"

namespace wbsdk::data::test {
namespace {

using WBDocPagesTest = WBDocTest;

TEST_F(WBDocPagesTest, AddPageRefusesADuplicateIdAndAnEmptyPage) {
  EXPECT_EQ(doc_->AddPage(page_, true), 6u);
  EXPECT_EQ(doc_->Pages().size(), 1u);
  EXPECT_EQ(Children(*doc_), std::list<uint64_t>{page_->GetID()});
  EXPECT_EQ(doc_->AddPage(nullptr, true), 2u);
  EXPECT_TRUE(client_.send_);
}

TEST_F(WBDocPagesTest, APageIdThatAnObjectCarriesIsRefused) {
  auto box = Box(10, {0, 0, 5, 5});
  auto intruder = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  intruder->UpdateUint64Attr(WBAttr::kElementID, box->GetID(), false);
  EXPECT_EQ(doc_->AddPage(intruder, false), 6u);
  EXPECT_EQ(doc_->FindElementInDoc(box->GetID()).get(), static_cast<CWBElement*>(box.get()));
  // Nor can an object take the id of the page that holds it.
  auto obj = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(10));
  obj->UpdateUint64Attr(WBAttr::kElementID, page_->GetID(), false);
  EXPECT_EQ(page_->AddObj(obj), 1u);
  EXPECT_EQ(page_->FindElement(page_->GetID()).get(), static_cast<CWBElement*>(page_.get()));
}

TEST_F(WBDocPagesTest, AddPageAnnouncesThePageThenItsObjects) {
  auto page = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  auto a = Prepared<CWBObjGeneric>(10, {0, 0, 5, 5});
  ASSERT_EQ(page->AddObj(a), 0u);
  observer_.events.clear();
  ASSERT_EQ(doc_->AddPage(page, true), 0u);
  ASSERT_GE(observer_.events.size(), 2u);
  EXPECT_EQ(observer_.events[observer_.events.size() - 2]->type_, WBDataEventType::kAddPage);
  EXPECT_EQ(observer_.events.back()->type_, WBDataEventType::kAddObj);
  EXPECT_EQ(observer_.events.back()->doc_id_, "doc-1");
  EXPECT_TRUE(client_.send_);
}

TEST_F(WBDocPagesTest, RemovingTheActivePageThenDeletingItActivatesThePageBefore) {
  std::shared_ptr<IWBPage> second;
  std::shared_ptr<IWBPage> third;
  doc_->CreateAndAddPage(second);
  doc_->CreateAndAddPage(third);
  const uint64_t third_id = dynamic_cast<CWBElement&>(*third->QueryElement()).GetID();
  const uint64_t second_id = dynamic_cast<CWBElement&>(*second->QueryElement()).GetID();
  doc_->SetActivePage(third_id);
  ASSERT_EQ(doc_->RemovePage(third_id, true), 0u);
  EXPECT_EQ(doc_->ActivePageId(), third_id);
  EXPECT_EQ(doc_->Pages().size(), 3u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{page_->GetID(), second_id}));
  ASSERT_EQ(doc_->DeletePage(third_id), 0u);
  EXPECT_EQ(doc_->ActivePageId(), second_id);
  EXPECT_EQ(doc_->RemovedPages().size(), 1u);
  EXPECT_EQ(doc_->RemovePage(third_id, true), 6u);
}

TEST_F(WBDocPagesTest, DeletingTheOnlyPageLeavesActivePageZero) {
  EXPECT_EQ(CWBDoc(&data_).ActivePageId(), CWBDoc::kNoActivePage);
  ASSERT_EQ(doc_->DeletePageByID(page_->GetID(), true), 0u);
  EXPECT_EQ(doc_->ActivePageId(), 0u);
  EXPECT_TRUE(client_.send_);
  std::shared_ptr<IWBPage> active;
  EXPECT_EQ(doc_->GetActivePage(active), 6u);
}

TEST_F(WBDocPagesTest, SetActivePageRefusesAllOnesAndStoresUnknownIds) {
  EXPECT_EQ(doc_->SetActivePage(CWBDoc::kNoActivePage), 6u);
  EXPECT_EQ(doc_->ActivePageId(), page_->GetID());
  EXPECT_EQ(doc_->SetActivePage(42), 0u);
  std::shared_ptr<IWBPage> active;
  EXPECT_EQ(doc_->GetActivePage(active), 6u);
}

TEST_F(WBDocPagesTest, PageByIndexPastTheEndLogsBothLines) {
  std::shared_ptr<IWBPage> page;
  EXPECT_EQ(doc_->GetPageByIndex(1, page), 6u);
  EXPECT_TRUE(Logged("[CWBDoc::GetChildByIndex] Failed to get child by index. index:1 childlist size:1"));
  EXPECT_TRUE(Logged("[CWBDoc::GetPageByIndex] failed with GetChildByIndex"));
  EXPECT_EQ(doc_->GetPageByIndex(0, page), 0u);
  int32_t index = 5;
  auto other = CWBPage::CreatePage();
  EXPECT_EQ(doc_->GetPageIndex(other, index), 0u);
  EXPECT_EQ(index, -1);
}

using WBDocUndoTest = WBDocTest;

TEST_F(WBDocUndoTest, CreatingAPageLeavesOnePendingGroupWithItsRecord) {
  std::shared_ptr<IWBPage> page;
  doc_->CreateAndAddPage(page);
  const auto* pending = doc_->GetActionManager()->Pending();
  ASSERT_NE(pending, nullptr);
  const uint64_t id = dynamic_cast<CWBElement&>(*page->QueryElement()).GetID();
  ASSERT_TRUE(pending->operations.count(id));
  EXPECT_TRUE(pending->operations.at(id)->added);
  ASSERT_TRUE(pending->operations.count(doc_->GetID()));  // the document's children
}

TEST_F(WBDocUndoTest, UndoingTheOnlyPagesCreationIsRefused) {
  // A fresh document whose only page is created in one group.
  DocMeta_s meta;
  meta.doc_id = "doc-2";
  auto doc = std::dynamic_pointer_cast<CWBDoc>(data_.CreateWBDoc(meta));
  std::shared_ptr<IWBPage> page;
  doc->CreateAndAddPage(page);
  doc->SetActivePage(page);
  doc->CommitOperations();
  EXPECT_EQ(doc->Undo(), 6u);
  EXPECT_EQ(doc->Pages().size(), 1u);
  EXPECT_EQ(doc->GetActionManager()->UndoCount(), 1u);
  EXPECT_EQ(doc->GetActionManager()->RedoCount(), 0u);
}

TEST_F(WBDocUndoTest, UndoOfAnAddedObjectRemovesItAndRedoFilesItAgain) {
  auto box = Box(10, {100, 100, 200, 200});
  doc_->CommitOperations();
  std::list<std::shared_ptr<IWBObj>> hits;
  page_->HitTestPoint({150, 150}, hits, 0);
  ASSERT_EQ(hits.size(), 1u);
  observer_.events.clear();

  ASSERT_EQ(doc_->Undo(), 0u);
  std::shared_ptr<IWBObj> found;
  EXPECT_EQ(page_->GetObjByID(box->GetID(), found), 3u);
  EXPECT_TRUE(page_->HoldsRemoved(box->GetID()));
  EXPECT_TRUE(Children(*page_).empty());
  page_->HitTestPoint({150, 150}, hits, 0);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(observer_.Count(WBDataEventType::kDeleteElement), 1u);
  bool can = false;
  doc_->CanRedo(can);
  EXPECT_TRUE(can);

  ASSERT_EQ(doc_->Redo(), 0u);
  EXPECT_EQ(page_->GetObjByID(box->GetID(), found), 0u);
  EXPECT_EQ(Children(*page_), std::list<uint64_t>{box->GetID()});
  page_->HitTestPoint({150, 150}, hits, 0);
  EXPECT_EQ(hits.size(), 1u);
  EXPECT_EQ(observer_.Count(WBDataEventType::kAddObj), 1u);
}

TEST_F(WBDocUndoTest, UndoOfAnAttributeChangeWritesTheFirstBeforeValue) {
  auto box = Box(10, {100, 100, 200, 200});
  box->SetFillColor(1);
  doc_->CommitOperations();
  box->SetFillColor(2);
  box->SetFillColor(3);
  doc_->CommitOperations();
  ASSERT_EQ(doc_->Undo(), 0u);
  uint32_t color = 0;
  box->GetFillColor(color);
  EXPECT_EQ(color, 1u);
  ASSERT_EQ(doc_->Redo(), 0u);
  box->GetFillColor(color);
  EXPECT_EQ(color, 3u);
}

TEST_F(WBDocUndoTest, ARecordOfAnotherPageSwitchesToItAndPutsTheGroupBack) {
  auto box = Box(10, {100, 100, 200, 200});
  box->SetFillColor(1);
  doc_->CommitOperations();
  box->SetFillColor(2);
  doc_->CommitOperations();
  std::shared_ptr<IWBPage> other;
  doc_->CreateAndAddPage(other);
  doc_->CommitOperations();
  // The page's creation is undone first and ends on the first page; show the new one instead.
  const uint64_t other_id = dynamic_cast<CWBElement&>(*other->QueryElement()).GetID();
  doc_->SetActivePage(other_id);
  auto* manager = doc_->GetActionManager();
  auto group = manager->PopUndo();  // the page creation: take it aside
  ASSERT_NE(group, nullptr);
  const size_t undo_before = manager->UndoCount();

  ASSERT_EQ(doc_->Undo(), 0u);  // the colour change, recorded on the first page
  EXPECT_EQ(doc_->ActivePageId(), page_->GetID());
  EXPECT_EQ(manager->UndoCount(), undo_before);  // the group is back where it was
  uint32_t color = 0;
  box->GetFillColor(color);
  EXPECT_EQ(color, 2u);  // not applied yet
  ASSERT_EQ(doc_->Undo(), 0u);  // now on its page
  box->GetFillColor(color);
  EXPECT_EQ(color, 1u);
}

TEST_F(WBDocUndoTest, UndoingAPageDeletionBringsItBackLastAndActive) {
  std::shared_ptr<IWBPage> second;
  doc_->CreateAndAddPage(second);
  doc_->CommitOperations();
  const uint64_t second_id = dynamic_cast<CWBElement&>(*second->QueryElement()).GetID();
  doc_->DeletePageByID(page_->GetID(), true);
  doc_->CommitOperations();
  ASSERT_EQ(doc_->Undo(), 0u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{second_id, page_->GetID()}));
  EXPECT_EQ(doc_->ActivePageId(), page_->GetID());
}

// A peer's page of the same id arrived after the deletion (the peer brought the page back): the
// undo of the deletion, or the rollback of its refusal, has nothing to bring back, and the
// document keeps one page of that id.
TEST_F(WBDocUndoTest, UndoingAPageDeletionAfterAPeerAddedThatPageKeepsOnePage) {
  std::shared_ptr<IWBPage> second;
  doc_->CreateAndAddPage(second);
  doc_->CommitOperations();
  const uint64_t second_id = dynamic_cast<CWBElement&>(*second->QueryElement()).GetID();
  doc_->DeletePageByID(second_id, true);
  doc_->CommitOperations();
  auto received = CWBPage::CreatePage();
  std::dynamic_pointer_cast<CWBPage>(received)->SetElementID(second_id);
  ASSERT_EQ(doc_->AddPage(received, false), 0u);
  ASSERT_EQ(doc_->Undo(), 0u);
  size_t held = 0;
  for (const auto& page : doc_->Pages()) held += page->GetID() == second_id;
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{page_->GetID(), second_id}));
  std::shared_ptr<IWBPage> found;
  ASSERT_EQ(doc_->GetPageByID(second_id, found), 0u);
  EXPECT_EQ(found, received);
}

// A page deleted here, brought back by a peer and drawn on, then deleted here again: undoing
// the second deletion brings back the page as it stood then, not the copy kept from the first.
TEST_F(WBDocUndoTest, UndoingASecondDeletionOfAPageBringsBackItsLatestContent) {
  std::shared_ptr<IWBPage> second;
  doc_->CreateAndAddPage(second);
  doc_->CommitOperations();
  const uint64_t id = dynamic_cast<CWBElement&>(*second->QueryElement()).GetID();
  doc_->DeletePageByID(id, true);
  doc_->CommitOperations();
  auto received = std::dynamic_pointer_cast<CWBPage>(CWBPage::CreatePage());
  received->SetElementID(id);
  ASSERT_EQ(doc_->AddPage(received, false), 0u);
  auto drawn = std::dynamic_pointer_cast<CWBObj>(WBDataFactory::CreateWBObj(1));
  ASSERT_EQ(received->AddObj(drawn), 0u);
  doc_->CommitOperations();
  doc_->DeletePageByID(id, true);
  doc_->CommitOperations();
  ASSERT_EQ(doc_->Undo(), 0u);
  std::shared_ptr<IWBPage> back;
  ASSERT_EQ(doc_->GetPageByID(id, back), 0u);
  EXPECT_EQ(back, received);
  EXPECT_NE(received->FindObj(drawn->GetID()), nullptr);
}

// Undoing an own page add writes the document's page list back: a page a peer added since
// stays listed, and the page list and the children keep one order.
TEST_F(WBDocUndoTest, UndoingAPageAddKeepsAPageAPeerAddedSince) {
  std::shared_ptr<IWBPage> mine;
  doc_->CreateAndAddPage(mine);
  doc_->CommitOperations();
  const uint64_t mine_id = dynamic_cast<CWBElement&>(*mine->QueryElement()).GetID();
  auto received = CWBPage::CreatePage();
  std::dynamic_pointer_cast<CWBPage>(received)->SetElementID(0x7777);
  ASSERT_EQ(doc_->AddPage(received, false), 0u);
  ASSERT_EQ(doc_->Undo(), 0u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{page_->GetID(), 0x7777}));
  std::list<uint64_t> pages;
  for (const auto& page : doc_->Pages()) pages.push_back(page->GetID());
  EXPECT_EQ(pages, (std::list<uint64_t>{page_->GetID(), 0x7777}));
  ASSERT_EQ(doc_->Redo(), 0u);
  EXPECT_EQ(Children(*doc_), (std::list<uint64_t>{page_->GetID(), 0x7777, mine_id}));
}

TEST_F(WBDocUndoTest, WithoutClientModeNothingIsRecorded) {
  WBSdkContext plain;
  ScopedWBSdkContext scope(plain);
  CWBData data;
  DocMeta_s meta;
  meta.doc_id = "plain";
  auto doc = std::dynamic_pointer_cast<CWBDoc>(data.CreateWBDoc(meta));
  EXPECT_EQ(doc->GetActionManager(), nullptr);
  EXPECT_EQ(doc->Undo(), 6u);
  std::shared_ptr<IWBPage> page;
  doc->CreateAndAddPage(page);
  EXPECT_EQ(std::dynamic_pointer_cast<CWBPage>(page)->SpatialIndex(), nullptr);
}

}  // namespace
}  // namespace wbsdk::data::test
