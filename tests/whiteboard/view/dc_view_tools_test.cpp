// Switching the view's current tool: what the tool put away and the tool taken up hear, what the
// canvas window and the application see, and the format report to the bundle's toolbar.
#include "tests/whiteboard/view/dc_view_test_support.h"
#include "whiteboard/text/dc_text_input.h"

namespace dc_view_test {
namespace {

// The type number also names a tool in the journal: type 9 logs as tool9 and type 1 as tool1.
constexpr uint32_t kPickerType = 9;
constexpr uint32_t kPenType = 1;

// The process-wide text input for one test.
class StandInTextInput final : public CDCTextInput {
 public:
  // Registering in the constructor and clearing in the destructor keeps the process-wide pointer
  // from outliving the test. As a member of the derived fixture this object is destroyed before
  // the base fixture's view, so the view is torn down with no current text input.
  StandInTextInput() { SetCurrentTextInput(this); }
  ~StandInTextInput() override { SetCurrentTextInput(nullptr); }
  uint32_t UpdateMagnification(const DCViewState&) override { return 0; }
  uint32_t DrawText(CAnnoDeviceContext*, const tagWBTextEditInfo&) override { return 0; }
};

class DCViewToolsTest : public DCViewTest {
 protected:
  // Owner() is compared with the view as a CAnnoCmdObserver, so the tests convert the view to that
  // base once, here.
  CAnnoCmdObserver* ViewFace() { return view_.get(); }
  // The tool types the toolbar was told, in order.
  std::vector<uint64_t> ReportedToolTypes() const {
    std::vector<uint64_t> types;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kToolbar)) {
      if (call.op == kBridgeToolbarToolType) types.push_back(call.args.at(0));
    }
    return types;
  }
  StandInTextInput text_input_;
};

TEST_F(DCViewToolsTest, SwitchingPutsThePreviousToolAwayAndTakesUpTheNext) {
  Build();
  ConnectBridge();
  RecordingWBTool& picker = Tool(kPickerType);
  RecordingWBTool& pen = Tool(kPenType);
  ASSERT_EQ(View().SetCurrentTool(&picker), 0u);
  // Pressed by hand so that the later check shows the switch itself released the tool.
  picker.SetPressedForTest();
  ASSERT_TRUE(picker.IsPressed());
  Forget();

  EXPECT_EQ(View().SetCurrentTool(&pen), 0u);

  const std::vector<std::string> put_away = {"tool9.EndEditing 1", "tool9.Deactivate",
                                             "tool9.Reset"};
  // Guards the slice below: with fewer than three entries, begin() + 3 would run past the end.
  ASSERT_GE(journal_.size(), put_away.size());
  EXPECT_EQ(std::vector<std::string>(journal_.begin(), journal_.begin() + 3), put_away);
  EXPECT_FALSE(picker.IsPressed());
  EXPECT_EQ(picker.Owner(), nullptr);
  // The saved type is that of the tool just put away, 9, not of the new one.
  EXPECT_EQ(View().SavedToolType(), kPickerType);
  EXPECT_EQ(View().CurrentTool(), &pen);
  EXPECT_EQ(pen.Owner(), ViewFace());
  EXPECT_EQ(text_input_.Owner(), ViewFace());
  EXPECT_EQ(ReportedToolTypes(), std::vector<uint64_t>{kPenType});
}

TEST_F(DCViewToolsTest, TheCanvasIsShownAndTakesInputBeforeTheToolIsActivated) {
  Build();
  RecordingWBTool& pen = Tool(kPenType);

  EXPECT_EQ(View().SetCurrentTool(&pen), 0u);

  ASSERT_NE(window_, nullptr);
  // Only the end of the journal is compared, because making the canvas may log entries first. The
  // order is the point: the window is visible and running input, and the application has heard
  // events 6 and 0, before the tool is activated.
  const std::vector<std::string> tail = {"window.SetVisible 1", "window.RunInput", "event 6",
                                         "event 0",             "tool1.Activate",
                                         "window.SetToolCursor 1"};
  ASSERT_GE(journal_.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(journal_.end() - static_cast<long>(tail.size()),
                                     journal_.end()),
            tail);
  const auto input = observer_.Of(6);
  ASSERT_EQ(input.size(), 1u);
  EXPECT_EQ(input[0].data, 1u);
  EXPECT_EQ(input[0].value, 0u);
  const auto canvas = observer_.Of(0);
  // Event 0 may come more than once while the canvas is made, so only the last one has to carry
  // the final canvas view.
  ASSERT_FALSE(canvas.empty());
  EXPECT_EQ(canvas.back().data, 0u);
  EXPECT_EQ(canvas.back().value, AnnoWBBridgeWord(window_->CanvasView()));
}

TEST_F(DCViewToolsTest, ThePanToolNeedsNoCanvasButIsStillActivatedAndReported) {
  Build();
  ConnectBridge();
  RecordingWBTool& pan = Tool(CDCView::kPanToolType);

  EXPECT_EQ(View().SetCurrentTool(&pan), 0u);

  // The pan type is 43, as its journal name shows. For it the switch skips the window and both
  // window events but keeps ownership, activation and the report.
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "window.made"), 0);
  EXPECT_EQ(View().CanvasWindow(), nullptr);
  EXPECT_TRUE(observer_.Of(6).empty());
  EXPECT_TRUE(observer_.Of(0).empty());
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "tool43.Activate"), 1);
  EXPECT_EQ(pan.Owner(), ViewFace());
  EXPECT_EQ(ReportedToolTypes(), std::vector<uint64_t>{CDCView::kPanToolType});
}

TEST_F(DCViewToolsTest, TheCurrentToolAgainChangesNothing) {
  Build();
  ConnectBridge();
  RecordingWBTool& pen = Tool(kPenType);
  ASSERT_EQ(View().SetCurrentTool(&pen), 0u);
  Forget();

  EXPECT_EQ(View().SetCurrentTool(&pen), 0u);

  EXPECT_TRUE(journal_.empty());
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_TRUE(bridge_.calls.empty());
  // The first switch had no tool to save, so this is 0. Running the whole switch again would have
  // saved the pen's own type, 1.
  EXPECT_EQ(View().SavedToolType(), 0u);
}

TEST_F(DCViewToolsTest, NoToolPutsThePreviousAwayAndTakesNothingUp) {
  Build();
  RecordingWBTool& pen = Tool(kPenType);
  ASSERT_EQ(View().SetCurrentTool(&pen), 0u);
  Forget();

  EXPECT_EQ(View().SetCurrentTool(nullptr), 0u);

  // The journal is compared whole, so it also shows that no canvas window is shown for a null
  // tool.
  EXPECT_EQ(journal_, (std::vector<std::string>{"tool1.EndEditing none", "tool1.Deactivate",
                                                "tool1.Reset"}));
  EXPECT_EQ(View().CurrentTool(), nullptr);
  EXPECT_EQ(View().SavedToolType(), kPenType);
  EXPECT_EQ(pen.Owner(), nullptr);
  EXPECT_EQ(text_input_.Owner(), nullptr);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewToolsTest, WithoutACanvasTheToolIsStillTakenUpAndTheFailureReported) {
  Build({.make_window = false});
  RecordingWBTool& pen = Tool(kPenType);

  // The 1 reports the missing canvas only. The tool is current all the same, so a caller must not
  // take a nonzero result to mean that the old tool is still in use.
  EXPECT_EQ(View().SetCurrentTool(&pen), 1u);

  EXPECT_EQ(View().CurrentTool(), &pen);
  EXPECT_EQ(pen.Owner(), ViewFace());
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "tool1.Activate"), 1);
  EXPECT_TRUE(observer_.Of(6).empty());
}

TEST_F(DCViewToolsTest, WithoutTheBundleTheSwitchStillSucceeds) {
  Build();
  RecordingWBTool& pan = Tool(CDCView::kPanToolType);

  EXPECT_EQ(View().SetCurrentTool(&pan), 0u);

  EXPECT_EQ(View().CurrentTool(), &pan);
  // The controller's type stays 0 while the view's current tool is of type 43, so the two can
  // differ until a bundle is connected.
  EXPECT_EQ(View().Controller().CurrentToolType(), 0u);
}

}  // namespace
}  // namespace dc_view_test
