// The view's drawing: the coalesced refresh, the page into the content layer (background and the
// objects meeting the visible rectangle) and the selection's marks into the feedback layer.
#include <algorithm>

#include "tests/whiteboard/view/dc_view_test_support.h"
#include "wbsdk/src/data/wb_obj_group.h"

namespace dc_view_test {
namespace {

using wbsdk::data::IWBObj;
using wbsdk::data::WBObjRect;

// Memory order of the layers' pixels: blue, green, red, alpha.
constexpr Pixel kRed{0, 0, 255, 255};
constexpr Pixel kBlue{255, 0, 0, 255};
constexpr uint32_t kBlueRgb = 0xFF0000;  // 0x00BBGGRR

class DCViewRedrawTest : public DCViewTest {
 protected:
  size_t DrawCount() const {
    return static_cast<size_t>(std::count_if(
        maker_.journal.begin(), maker_.journal.end(),
        [](const std::string& entry) { return entry.rfind("draw ", 0) == 0; }));
  }
  std::string DrawOf(const std::shared_ptr<IWBObj>& obj) const {
    return "draw " + std::to_string(IdOf(obj)) + " 0 0";
  }
  std::string MarksOf(const std::shared_ptr<IWBObj>& obj, bool decorations_only) const {
    return "marks " + std::to_string(IdOf(obj)) + (decorations_only ? " 1" : " 0");
  }
  static void Select(const std::shared_ptr<IWBObj>& obj) {
    ASSERT_EQ(obj->SetSelectState(3, false), 0u);
  }
  // A group on the active page holding the objects.
  std::shared_ptr<IWBObj> GroupOf(const std::list<std::shared_ptr<IWBObj>>& members) {
    std::shared_ptr<IWBObj> group;
    EXPECT_EQ(ActiveDataPage()->CreateAndAddObj(5, group), 0u);
    EXPECT_EQ(group->QueryGroup()->Group(members), 0u);
    return group;
  }
  // Paints the whole layer in one colour, as something drawn before would have left it.
  static void Paint(CAnnoLayer* layer, uint32_t rgb) {
    CAnnoLayerDrawSession session(layer);
    session.DeviceContext()->ClearAndInvalidate(&rgb, 1.0f);
  }
  // The highest alpha on the feedback layer.
  int MaxFeedbackAlpha() const {
    int alpha = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        alpha = std::max(alpha, int{PixelOf(FeedbackLayer(), x, y)[3]});
      }
    }
    return alpha;
  }
  static DCViewState Scrolled(float offset_x, float offset_y) {
    DCViewState state(0, 0, kFrameWidth, kFrameHeight);
    state.offset = {offset_x, offset_y};
    return state;
  }
};

// ---- The coalesced refresh --------------------------------------------------------------------

TEST_F(DCViewRedrawTest, RequestsWithinOnePeriodRedrawOnceAtTheNextTick) {
  BuildWithCanvas();
  AddObj(1, {100, 100, 200, 150});
  maker_.journal.clear();

  EXPECT_EQ(View().RequestRefresh(), 0u);
  advance(20);
  EXPECT_EQ(View().RequestRefresh(), 0u);
  advance(20);
  EXPECT_EQ(View().RequestRefresh(), 0u);
  pump();
  EXPECT_EQ(DrawCount(), 0u);  // nothing before the tick
  advance(20);
  pump();
  EXPECT_EQ(DrawCount(), 1u);
  advance(CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_EQ(DrawCount(), 1u);
}

TEST_F(DCViewRedrawTest, NoRequestNoRedraw) {
  BuildWithCanvas();
  AddObj(1, {100, 100, 200, 150});
  maker_.journal.clear();
  advance(3 * CDCView::kRefreshPeriodMs);
  pump();
  EXPECT_EQ(DrawCount(), 0u);
}

// ---- RedrawContent -------------------------------------------------------------------------------

TEST_F(DCViewRedrawTest, ContentIsThePageBackgroundAndTheObjectsInView) {
  BuildWithCanvas();
  doc_->GetActivePage()->SetBackground(kBlueRgb, 1.0f);
  auto inside = AddObj(1, {100, 100, 200, 150});
  auto outside = AddObj(1, {1000, 700, 1100, 800});
  maker_.journal.clear();

  EXPECT_EQ(View().RedrawContent(), 0u);
  EXPECT_EQ(maker_.journal, (Journal{DrawOf(inside)}));
  // Scale 1, backing scale 1: page points are the layer's pixels, rows from the top.
  EXPECT_EQ(PixelOf(ContentLayer(), 150, 125), kRed);
  EXPECT_EQ(PixelOf(ContentLayer(), 400, 400), kBlue);
  EXPECT_EQ(PixelOf(ContentLayer(), 150, 90), kBlue);
  EXPECT_TRUE(ContentLayer()->IsDirty());

  // Scrolled to the other object: only it is drawn, at its place in the frame.
  View().SetViewState(Scrolled(-900, -650));
  View().SetLayerTransform(View().ContentLayerId(), View().GetDeviceTransform());
  maker_.journal.clear();
  EXPECT_EQ(View().RedrawContent(), 0u);
  EXPECT_EQ(maker_.journal, (Journal{DrawOf(outside)}));
  EXPECT_EQ(PixelOf(ContentLayer(), 150, 100), kRed);  // (1000, 700)-(1100, 800) less the scroll
  EXPECT_EQ(PixelOf(ContentLayer(), 150, 160), kBlue);
  EXPECT_EQ(PixelOf(ContentLayer(), 50, 50), kBlue);
}

TEST_F(DCViewRedrawTest, ContentWithoutActivePageIsTheDocumentsDefaultBackground) {
  BuildWithCanvas();
  doc_->SetDefaultPageBackground(kBlueRgb, 1.0f);
  doc_->ForgetSDKDocument();
  Paint(ContentLayer(), 0x0000FF);
  EXPECT_EQ(View().RedrawContent(), 0u);
  EXPECT_EQ(PixelOf(ContentLayer(), 10, 10), kBlue);
  EXPECT_EQ(DrawCount(), 0u);
}

TEST_F(DCViewRedrawTest, ContentWithoutTheDocumentsObserverIsClearedAndFails) {
  BuildWithCanvas();
  doc_->GetActivePage()->SetBackground(kBlueRgb, 1.0f);
  AddObj(1, {100, 100, 200, 150});
  maker_.journal.clear();
  doc_->SetObserver(nullptr);
  EXPECT_EQ(View().RedrawContent(), 1u);
  EXPECT_EQ(DrawCount(), 0u);
  EXPECT_EQ(PixelOf(ContentLayer(), 150, 125), kBlue);
}

TEST_F(DCViewRedrawTest, ContentNeedsCompositorDocumentAndLayer) {
  Build();
  EXPECT_EQ(View().RedrawContent(), 0u);  // no compositor: nothing to draw on yet
  ASSERT_EQ(View().CreateLayers(), 0u);
  View().SetDocument(nullptr);
  EXPECT_EQ(View().RedrawContent(), 1u);
  View().SetDocument(doc_.get());
  uint32_t content = View().ContentLayerId();
  View().RemoveLayer(&content);
  EXPECT_EQ(View().RedrawContent(), 1u);  // the layer the view names is gone
}

// ---- RedrawSelection -----------------------------------------------------------------------------

TEST_F(DCViewRedrawTest, NothingSelectedLeavesTheFeedbackLayerAlone) {
  BuildWithCanvas();
  ConnectBridge();
  AddObj(1, {100, 100, 200, 150});
  Paint(FeedbackLayer(), 0x0000FF);
  maker_.journal.clear();
  EXPECT_EQ(View().RedrawSelection(), 0u);
  EXPECT_EQ(PixelOf(FeedbackLayer(), 10, 10), kRed);
  EXPECT_TRUE(maker_.journal.empty());
  EXPECT_TRUE(bridge_.CallsTo(AnnoWBBridgePart::kObjectPanel).empty());
}

TEST_F(DCViewRedrawTest, OneSelectedObjectGetsItsMarksOnACleanFeedbackLayer) {
  BuildWithCanvas();
  ConnectBridge();
  auto shape = AddObj(1, {100, 100, 200, 150});
  Select(shape);
  Paint(FeedbackLayer(), 0x0000FF);
  maker_.journal.clear();
  bridge_.calls.clear();

  EXPECT_EQ(View().RedrawSelection(), 0u);
  EXPECT_EQ(maker_.journal, (Journal{MarksOf(shape, true)}));
  EXPECT_EQ(PixelOf(FeedbackLayer(), 10, 10)[3], 0);  // cleared to transparent
  const auto panel = bridge_.CallsTo(AnnoWBBridgePart::kObjectPanel);
  ASSERT_FALSE(panel.empty());
  EXPECT_EQ(panel[0].op, kBridgePanelClose);  // the old report goes first
}

TEST_F(DCViewRedrawTest, TheSelectionIsReportedAtTheViewsFactorAndOffset) {
  BuildWithCanvas();
  ConnectBridge();
  constexpr uint32_t kShapePanel = 4;
  const uint32_t panel_part = static_cast<uint32_t>(AnnoWBBridgePart::kObjectPanel);
  bridge_.MarkRect(panel_part, kShapePanel, 0);
  auto shape = AddObj(1, {100, 100, 200, 150});
  Select(shape);
  DCViewState state(0, 0, kFrameWidth, kFrameHeight);
  state.scale = 2;
  state.offset = {10, 20};
  View().SetViewState(state);
  View().SetMagnificationValue(1.5f);
  bridge_.calls.clear();

  EXPECT_EQ(View().RedrawSelection(), 0u);
  const auto panel = bridge_.CallsTo(AnnoWBBridgePart::kObjectPanel);
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(panel[0].op, kBridgePanelClose);
  EXPECT_EQ(panel[1].op, kShapePanel);
  // The decorated box at display scale 2: (100, 100)-(200, 150) padded by 6 and grown by the
  // connection points' margin of 64, (30, 30)-(270, 220); times 2 × 1.5, then the offset.
  ASSERT_EQ(panel[1].rects.size(), 1u);
  EXPECT_EQ(panel[1].rects[0].second, (std::array<float, 4>{100, 110, 820, 680}));
  ASSERT_NE(View().Controller().SelectedObject(), nullptr);
  EXPECT_EQ(View().Controller().SelectedObject()->GetObjID(), IdOf(shape));
}

TEST_F(DCViewRedrawTest, ASelectedGroupMemberGetsTheGroupsFrameFirst) {
  BuildWithCanvas();
  auto member = AddObj(1, {100, 100, 200, 150});
  auto other = AddObj(1, {300, 100, 400, 150});
  GroupOf({member, other});
  Select(member);
  maker_.journal.clear();

  EXPECT_EQ(View().RedrawSelection(), 0u);
  // The group gets the thin pending frame (blue at alpha 0.4) and no marks of its own; then the
  // member draws its marks (journalled only: all ink on the layer is the group's frame).
  EXPECT_EQ(maker_.journal, (Journal{MarksOf(member, true)}));
  EXPECT_GT(MaxFeedbackAlpha(), 0);
  EXPECT_LE(MaxFeedbackAlpha(), 103);
}

// The group's frame runs around its padded outline: the children's outlines united, widened by
// the group margin.
TEST_F(DCViewRedrawTest, TheGroupsFrameRunsAroundItsPaddedOutline) {
  BuildWithCanvas();
  auto member = AddObj(1, {100, 100, 200, 150});
  auto other = AddObj(1, {300, 100, 400, 150});
  GroupOf({member, other});
  Select(member);
  EXPECT_EQ(View().RedrawSelection(), 0u);
  // The members padded by 3, the group by 13.5 more: x 83.5 and 416.5, truncated to whole
  // pixels and stroked 1 wide across the pixel line.
  for (const int x : {83, 416}) {
    const int alpha = std::max(PixelOf(FeedbackLayer(), x - 1, 125)[3],
                               PixelOf(FeedbackLayer(), x, 125)[3]);
    EXPECT_GT(alpha, 0) << x;
    EXPECT_LE(alpha, 103) << x;
  }
  EXPECT_EQ(PixelOf(FeedbackLayer(), 250, 125)[3], 0);
}

TEST_F(DCViewRedrawTest, SeveralSelectedObjectsGetTheCollectionsFrameOnly) {
  BuildWithCanvas();
  auto first = AddObj(1, {100, 100, 200, 150});
  auto second = AddObj(1, {300, 100, 400, 150});
  Select(first);
  Select(second);
  maker_.journal.clear();
  View().RedrawSelection();
  // The collection draws its own frame; no member draws marks of its own.
  for (const std::string& entry : maker_.journal) EXPECT_NE(entry.rfind("marks ", 0), 0u) << entry;
}

TEST_F(DCViewRedrawTest, SelectionNeedsDocumentAndFeedbackLayer) {
  Build();
  Select(AddObj(1, {100, 100, 200, 150}));
  EXPECT_EQ(View().RedrawSelection(), 1u);  // no layers yet
  View().SetDocument(nullptr);
  EXPECT_EQ(View().RedrawSelection(), 1u);
}

}  // namespace
}  // namespace dc_view_test
