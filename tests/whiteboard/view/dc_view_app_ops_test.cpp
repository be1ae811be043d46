// What the application's own operations ask of the view: the file saver and saving, refreshing
// and clearing the content layer, leaving a document's users, the controller link and the set-up
// mark, the capturer's parameter, and the state the application reads back.
#include <optional>

#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using wbsdk::user::UserInfo_s;

class DCViewAppOpsTest : public DCViewTest {};

// ---- The file saver and saving ------------------------------------------------------------------

TEST_F(DCViewAppOpsTest, TheFileSaverReportsToTheViewUntilItGoes) {
  Build();
  EXPECT_FALSE(View().HasFileSaver());
  ASSERT_EQ(View().CreateFileSaver(), 0u);
  CAnnoFileSaver* saver = View().FileSaver();
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->Observer(), &View());
  EXPECT_EQ(View().CreateFileSaver(), 0u);  // the one there stays
  EXPECT_EQ(View().FileSaver(), saver);
  View().DestroyFileSaver();
  EXPECT_FALSE(View().HasFileSaver());
  View().DestroyFileSaver();  // nothing left: nothing happens
}

// The saver numbers the document's pages from 1 (two here) and reports the PNG bytes.
TEST_F(DCViewAppOpsTest, SavingRendersTheDocumentsPagesThroughTheSaver) {
  Build();
  AddPage();
  tagAnnoSaveRequest request;
  request.save_kind = 3;
  EXPECT_EQ(View().SaveToFile(request, doc_.get()), 1u);  // no saver yet
  EXPECT_EQ(request.page_count, 0u);
  ASSERT_EQ(View().CreateFileSaver(), 0u);
  EXPECT_EQ(View().SaveToFile(request, nullptr), 1u);
  View().SaveToFile(request, doc_.get());
  EXPECT_EQ(request.page_count, 2u);
}

// ---- The content layer --------------------------------------------------------------------------

TEST_F(DCViewAppOpsTest, TheContentLayerIsClearedToTheColourGiven) {
  Build();
  EXPECT_EQ(View().ClearContentLayer(0x00112233, 1.0f), 1u);  // no layer yet
  View().CreateLayers();
  ASSERT_EQ(View().ClearContentLayer(0x00112233, 1.0f), 0u);
  // 0x00BBGGRR in memory order blue, green, red, alpha.
  EXPECT_EQ(PixelOf(ContentLayer(), 5, 5), (Pixel{0x11, 0x22, 0x33, 0xFF}));
}

TEST_F(DCViewAppOpsTest, ARefreshRedrawsTheContentAtOnceAndPresents) {
  Build();
  EXPECT_EQ(View().Refresh(), 0u);  // nothing shown yet
  View().CreateLayers();
  doc_->GetActivePage()->SetBackground(0x00445566, 1.0f);
  EXPECT_EQ(View().Refresh(), 0u);
  EXPECT_EQ(PixelOf(ContentLayer(), 5, 5), (Pixel{0x44, 0x55, 0x66, 0xFF}));
}

// ---- The users and the controller ---------------------------------------------------------------

TEST_F(DCViewAppOpsTest, LeavingForgetsTheUsersAndTheFollowing) {
  Build();
  UserInfo_s local;
  local.user_index = 1;
  View().SetLocalUser(local);
  View().OnUsersAdded({std::make_shared<const UserInfo_s>(UserInfo_s{})});
  View().PendingUserIndices().insert(4);
  View().SetLastRosterIndex(5);
  UserInfo_s followed;
  followed.user_index = 9;
  View().EnterFollowMode(&followed);
  ASSERT_EQ(View().FollowedUserIndex(), std::optional<uint32_t>{9});

  View().ClearUsers();
  EXPECT_FALSE(View().HasLocalUser());
  EXPECT_TRUE(View().Controller().Users().empty());
  EXPECT_TRUE(View().PendingUserIndices().empty());
  EXPECT_EQ(View().Controller().PendingRosterValue(), 0u);
  EXPECT_EQ(View().FollowState(), kDCFollowNone);
  EXPECT_EQ(View().FollowedUserIndex(), std::nullopt);
}

TEST_F(DCViewAppOpsTest, LinkingTheControllerMarksTheCanvasSetUp) {
  Build();
  EXPECT_EQ(View().Controller().Observer(), nullptr);
  EXPECT_FALSE(View().CanvasSetUp());
  View().LinkControllerObserver();
  EXPECT_EQ(View().Controller().Observer(), &View());
  EXPECT_TRUE(View().CanvasSetUp());
}

// Attribute 62 of the document, read through the controller's observer; none without one.
TEST_F(DCViewAppOpsTest, TheControllerObserversFlagIsTheDocumentsAttribute62) {
  Build();
  EXPECT_EQ(View().ControllerObserverFlag(), std::nullopt);
  View().LinkControllerObserver();
  EXPECT_EQ(View().ControllerObserverFlag(), std::optional<uint8_t>{0});
}

TEST_F(DCViewAppOpsTest, TheDocumentIdIsTheControllers) {
  Build();
  View().SetDocId("doc-9");
  EXPECT_EQ(View().Controller().DocId(), "doc-9");
}

// ---- The capturer and what the application reads ------------------------------------------------

TEST_F(DCViewAppOpsTest, TheCaptureParameterNeedsACapturer) {
  Build();
  EXPECT_EQ(View().SetCaptureParameter(1, 2), 1u);
  View().SetCapturer(std::make_unique<CAnnoCapturer>(true));
  EXPECT_EQ(View().SetCaptureParameter(1, 2), 0u);
}

TEST_F(DCViewAppOpsTest, TheCanvasGeometryIsTheViewStatesOffsetFrameAndScale) {
  Build();
  SeeAt(2, -100, -50);
  View().SetMagnificationValue(3);  // the magnification is the window's, not the page's
  const DCCanvasGeometry geometry = View().CanvasGeometry();
  EXPECT_EQ(geometry.offset_x, -100.0f);
  EXPECT_EQ(geometry.offset_y, -50.0f);
  EXPECT_EQ(geometry.width, 800.0f);
  EXPECT_EQ(geometry.height, 600.0f);
  EXPECT_EQ(geometry.scale, 2.0f);
}

TEST_F(DCViewAppOpsTest, TheLoadingMarkIsTheControllers) {
  Build();
  EXPECT_FALSE(View().IsDocLoading());
  View().Controller().NotifyDocLoading();
  EXPECT_TRUE(View().IsDocLoading());
  View().EndDocLoading(0);
  EXPECT_FALSE(View().IsDocLoading());
}

}  // namespace
}  // namespace dc_view_test
