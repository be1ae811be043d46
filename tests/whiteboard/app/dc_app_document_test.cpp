// The application's operations that reach its document: the document the parts make, undo and
// redo and the two grouping commands, the page background and the user id it keeps, and the data
// model's events it is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "tests/whiteboard/app/wb_app_test_context.h"

namespace dc_app_test {
namespace {

using wbsdk::data::WBDataEventType;

class DCAppDocumentTest : public DCAppTest {
 protected:
  WbAppTestContext context_;
};

// ---- The document the parts make -----------------------------------------------------------------

// The built-in parts make the real view and document, linked both ways, and a join hands the
// document the SDK document.
TEST_F(DCAppDocumentTest, TheBuiltInPartsMakeTheViewAndTheDocumentThatAJoinBinds) {
  app_ = std::make_unique<CDCApp>(WhiteboardSettings(kAppId), port::rt::current_thread_id());
  app_->SetObserver(&observer_);
  ASSERT_EQ(app_->StartRtpCommunicator(&sink_, &sink_, &sink_), 0u);
  EXPECT_EQ(app_->StartWhiteboard(), 0u);
  CDCView* view = app_->View();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->HasFileSaver());
  EXPECT_EQ(view->CanvasWindow(), nullptr);  // made when the bridge opens or a tool is chosen
  CDCDoc* document = app_->Document();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->UserId(), kAppId);
  EXPECT_EQ(document->Observer(), view);
  EXPECT_EQ(view->Document(), document);
  EXPECT_EQ(document->SDKDocument(), nullptr);

  JoinRequest join(7, "doc-1");
  EXPECT_EQ(app_->JoinDoc(join.Bytes()), 0u);
  EXPECT_EQ(view->Controller().DocId(), "doc-1");
  EXPECT_EQ(GetWBDocId(document->SDKDocument()), "doc-1");
  EXPECT_EQ(document->SDKClient(), app_->SdkClient());
  EXPECT_EQ(app_->LeaveDoc(), 0u);
  EXPECT_EQ(document->SDKDocument(), nullptr);
  EXPECT_EQ(document->SDKClient(), nullptr);
}

// ---- Commands ------------------------------------------------------------------------------------

// A page the local user added and committed is undone and redone through the document, which
// tells the view the undo state after each.
TEST_F(DCAppDocumentTest, UndoAndRedoGoThroughTheDocumentAndReportTheUndoState) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  const std::shared_ptr<wbsdk::data::CWBDoc> document = DataDoc();
  uint32_t pages = 0;
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    std::shared_ptr<wbsdk::data::IWBPage> page;
    ASSERT_EQ(document->CreateAndAddPage(page), 0u);
    ASSERT_EQ(document->CommitOperations(), 0u);
    document->GetPageCount(pages);
  }
  ASSERT_EQ(pages, 1u);
  TapDocEvents();

  EXPECT_EQ(app.Undo(), 0u);
  document->GetPageCount(pages);
  EXPECT_EQ(pages, 0u);
  auto told = Told(kDCDocEventUndoState);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]->data.value_a, 0u);  // nothing left to undo
  EXPECT_EQ(told[0]->data.value_b, 1u);  // the page can come back

  EXPECT_EQ(app.Redo(), 0u);
  document->GetPageCount(pages);
  EXPECT_EQ(pages, 1u);
  told = Told(kDCDocEventUndoState);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1]->data.value_a, 1u);
  EXPECT_EQ(told[1]->data.value_b, 0u);
}

// Grouping needs two selected objects and ungrouping one selected group: with nothing selected
// on the page shown both fail. An unbound document takes no command and answers 0; without a
// document the application answers 1.
TEST_F(DCAppDocumentTest, TheGroupingCommandsNeedASelection) {
  CDCApp& app = StartApp();
  EXPECT_EQ(app.DocCommand55(), 0u);  // unbound
  EXPECT_EQ(app.DocCommand56(), 0u);
  EXPECT_EQ(app.Undo(), 0u);
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  AddDataObj(kShapeObjType, 18);
  EXPECT_EQ(app.DocCommand55(), 1u);
  EXPECT_EQ(app.DocCommand56(), 1u);

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag),
               port::rt::current_thread_id(), parts_);
  EXPECT_EQ(relay.DocCommand55(), 1u);
  EXPECT_EQ(relay.DocCommand56(), 1u);
  EXPECT_EQ(relay.Redo(), 1u);
}

// ---- What the document keeps for the application -------------------------------------------------

TEST_F(DCAppDocumentTest, ThePageBackgroundIsTheDocumentsDefault) {
  CDCApp& app = StartApp();
  uint32_t color = 0;
  float alpha = 0;
  ASSERT_EQ(app.GetPageBackground(&color, &alpha), 0u);
  EXPECT_EQ(std::pair(color, alpha), std::pair(0x00FFFFFFu, 1.0f));  // white, opaque at first

  EXPECT_EQ(app.SetPageBackground(0x00336699, 0, 0, 0.25f), 0u);  // nothing shown yet
  ASSERT_EQ(app.GetPageBackground(&color, &alpha), 0u);
  EXPECT_EQ(std::pair(color, alpha), std::pair(0x00336699u, 0.25f));
  EXPECT_EQ(app.GetPageBackground(nullptr, &alpha), 1u);

  // A page made after it takes the default as its own.
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  color = 0;
  alpha = 0;
  ASSERT_EQ(app.GetPageBackground(&color, &alpha), 0u);
  EXPECT_EQ(std::pair(color, alpha), std::pair(0x00336699u, 0.25f));

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag),
               port::rt::current_thread_id(), parts_);
  EXPECT_EQ(relay.GetPageBackground(&color, &alpha), 1u);  // no document
  CDCApp unstarted(WhiteboardSettings(kAppId + 2), port::rt::current_thread_id(), parts_);
  EXPECT_EQ(unstarted.SetPageBackground(0, 0, 0, 1.0f), 0u);  // no view: nothing to do
}

// Once the canvas shows, a new background is drawn into the content layer at once.
TEST_F(DCAppDocumentTest, ANewPageBackgroundIsShownAtOnce) {
  CDCApp& app = StartApp();
  parts_.view->CreateLayers();
  parts_.journal.clear();
  EXPECT_EQ(app.SetPageBackground(0x00336699, 0, 0, 1.0f), 0u);
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "window.SetOpaqueness 1"), 1);
  EXPECT_EQ(ContentPixel(3, 3), (std::array<uint8_t, 4>{0x33, 0x66, 0x99, 0xFF}));
}

// The document's id keeps its own low ten bits and takes the rest from the new user id.
TEST_F(DCAppDocumentTest, ANewUserIdRebuildsTheDocumentsIdBase) {
  CDCApp& app = StartApp();
  const uint32_t counter = parts_.doc->GetDocId() & CAnnoDocId::kCounterMask;
  EXPECT_EQ(app.SetUserId(0x12345678), 0u);
  EXPECT_EQ(app.AppId(), 0x12345678u);
  EXPECT_EQ(parts_.doc->UserId(), 0x12345678u);
  EXPECT_EQ(parts_.doc->GetDocId(), (0x12345678u & ~CAnnoDocId::kCounterMask) | counter);

  CDCApp relay(WhiteboardSettings(kAppId + 1, CDCApp::kRelayModeFlag),
               port::rt::current_thread_id(), parts_);
  EXPECT_EQ(relay.SetUserId(9), 1u);  // no document
  EXPECT_EQ(relay.AppId(), 9u);
}

// ---- The data model's events ---------------------------------------------------------------------

TEST_F(DCAppDocumentTest, TheDataModelsEventsReachTheDocumentAndThroughItTheView) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  TapDocEvents();
  HandRemoteEvent(WBDataEventType::kAddPage, 9);
  EXPECT_EQ(parts_.doc->LoadedPages().count(9), 1u);
  const auto told = Told(kDCDocEventPageAdded);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]->data.id, 9u);

  // Once the document is gone, events are dropped.
  app.StopWhiteboard();
  app.OnDocumentEvent(std::make_shared<wbsdk::data::CWBData_Event>(WBDataEventType::kAddPage, 10,
                                                                   nullptr, 0));
  app.OnDocSizeLimit(1u << 20);
}

}  // namespace
}  // namespace dc_app_test
