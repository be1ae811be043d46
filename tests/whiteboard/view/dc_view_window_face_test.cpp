// The whiteboard view as its canvas window's observer: window events that switch tools or become
// host events, the window's moves, resizes and screen changes, and the face's small operations.
#include <optional>

#include "port/ui/screen.h"
#include "tests/whiteboard/view/dc_view_test_support.h"

namespace dc_view_test {
namespace {

using anno_view_test::ViewEventRecord;

constexpr uint32_t kPenType = 1;
constexpr uint32_t kEraserType = 7;
constexpr uint32_t kPickerType = 9;
constexpr uint32_t kThicknessPensType = 30;
constexpr uint64_t kWindowNumber = static_cast<uint64_t>(FakeWindow::kWindowNumber);

class DCViewWindowFaceTest : public DCViewTest {
 protected:
  // The canvas made, the user allowed to change tools and the tool of that type current.
  void BuildWithTool(uint32_t type) {
    // The canvas and the user's permission come first, so the tool switch finds both in place.
    // Forget comes last and leaves only what the test itself causes in the journals.
    BuildWithCanvas();
    SetLocalUserWithShortcuts();
    ASSERT_EQ(View().SetCurrentTool(&ToolOfType(type)), 0u);
    Forget();
  }
  std::vector<uint64_t> SelectedTools() const {
    std::vector<uint64_t> types;
    // Event 1 carries the selected tool's type in its data word.
    for (const auto& event : observer_.Of(1)) types.push_back(event.data);
    return types;
  }
  // The frames reported to the bundle's main object (its set-up operation).
  size_t FrameReports() const {
    size_t count = 0;
    for (const BridgeCall& call : bridge_.CallsTo(AnnoWBBridgePart::kMain)) {
      // The main object receives other operations too, such as 12 for a redraw, so the calls are
      // filtered by operation.
      if (call.op == kBridgeMainSetUp) ++count;
    }
    return count;
  }
  // Finds the entry anywhere in the journal; it says nothing about order or number.
  bool Journalled(const std::string& what) const {
    return std::find(journal_.begin(), journal_.end(), what) != journal_.end();
  }
};

// ---- Window events ------------------------------------------------------------------------------

TEST_F(DCViewWindowFaceTest, TheEraserToggleGoesToTheEraserAndBack) {
  BuildWithTool(kPenType);
  // The same event goes both ways: from the pen (1) to the eraser (7), then back to the tool that
  // was in use before it. Each step is also announced to the application through event 1.
  EXPECT_EQ(View().OnWindowEvent(4), 0u);
  EXPECT_EQ(View().GetToolType(), kEraserType);
  EXPECT_EQ(View().OnWindowEvent(4), 0u);
  EXPECT_EQ(View().GetToolType(), kPenType);
  EXPECT_EQ(SelectedTools(), (std::vector<uint64_t>{kEraserType, kPenType}));
}

TEST_F(DCViewWindowFaceTest, ThePensStandInForEachOtherKeepingTheSavedTool) {
  // Starting from the picker makes 9 the saved type once the thickness pens are taken up.
  BuildWithTool(kPickerType);
  ASSERT_EQ(View().SetCurrentTool(&ToolOfType(kThicknessPensType)), 0u);

  EXPECT_EQ(View().OnWindowEvent(2), 0u);
  EXPECT_EQ(View().GetToolType(), kPenType);
  // An ordinary switch would have saved the type put away, 30. The exchange between the pens
  // leaves 9 in place.
  EXPECT_EQ(View().SavedToolType(), kPickerType);

  EXPECT_EQ(View().OnWindowEvent(3), 0u);
  EXPECT_EQ(View().GetToolType(), kThicknessPensType);
  EXPECT_EQ(View().SavedToolType(), kPickerType);

  // Each only for the other pen.
  EXPECT_EQ(View().OnWindowEvent(3), 0u);
  EXPECT_EQ(View().GetToolType(), kThicknessPensType);
  // Event 5 brings back the saved tool. It reaches the picker only because the two exchanges above
  // left the saved type alone; had they saved each other, it would have ended at the pen.
  EXPECT_EQ(View().OnWindowEvent(5), 0u);
  EXPECT_EQ(View().GetToolType(), kPickerType);
}

TEST_F(DCViewWindowFaceTest, WindowEventsBecomeHostEventsOrAreRefused) {
  BuildWithTool(kPenType);
  EXPECT_EQ(View().OnWindowEvent(1), 0u);
  EXPECT_EQ(View().OnWindowEvent(6), 0u);
  EXPECT_EQ(View().OnWindowEvent(9), 0u);
  // In these three cases the host event is the window event plus 9: 1 gives 10, 6 gives 15 and 9
  // gives 18. Both words stay 0.
  EXPECT_EQ(observer_.events,
            (std::vector<ViewEventRecord>{{10, 0, 0}, {15, 0, 0}, {18, 0, 0}}));
  observer_.events.clear();
  // Numbers with no meaning to the view, here 0 and 11, return 1 and send nothing.
  EXPECT_EQ(View().OnWindowEvent(0), 1u);
  EXPECT_EQ(View().OnWindowEvent(11), 1u);
  // Without an observer even a known event fails, as there is nobody to receive it.
  View().SetAppObserver(nullptr);
  EXPECT_EQ(View().OnWindowEvent(1), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewWindowFaceTest, TheRedrawEventRedrawsAndTellsTheBundle) {
  BuildWithTool(kPenType);
  ConnectBridge();
  // Gives the page something to draw; on an empty page the redraw would leave no trace in the
  // maker's journal.
  const auto shape = AddObj(1, {10, 10, 60, 40});
  Forget();

  EXPECT_EQ(View().OnWindowEvent(7), 0u);

  EXPECT_FALSE(maker_.journal.empty());  // the page's object drawn again
  const auto calls = bridge_.CallsTo(AnnoWBBridgePart::kMain);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().op, 12u);
}

// ---- Window geometry ----------------------------------------------------------------------------

TEST_F(DCViewWindowFaceTest, OnlyAMovedOriginCountsAsAPlacementChange) {
  BuildWithTool(kPenType);
  ConnectBridge();
  const auto shape = AddObj(1, {10, 10, 60, 40});
  Forget();

  // Neither of these two calls finds a moved origin: the first sees the rectangle as it was, the
  // second a new size still at 0, 0. Both succeed without a redraw, a report or an event.
  EXPECT_EQ(View().OnWindowPlacementChanged(true), 0u);
  window_->content_rect = {0, 0, 900, 700};  // a new size alone is the resize's
  EXPECT_EQ(View().OnWindowPlacementChanged(false), 0u);
  EXPECT_TRUE(observer_.events.empty());
  EXPECT_EQ(FrameReports(), 0u);
  EXPECT_TRUE(maker_.journal.empty());
  // The stored frame still has its old width, not 900; taking over a size is left to
  // OnWindowResized.
  EXPECT_EQ(View().ViewState().rect.right, kFrameWidth);

  // The rectangle holds edges, not sizes: from 20 to 820 and from 30 to 630 is 800 by 600, now at
  // a new origin.
  window_->content_rect = {20, 30, 820, 630};
  EXPECT_EQ(View().OnWindowPlacementChanged(false), 0u);

  const tagAnnoRect& frame = View().ViewState().rect;
  EXPECT_EQ(frame.left, 20);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.right, 820);
  EXPECT_EQ(frame.bottom, 630);
  EXPECT_TRUE(Journalled("tool1.EndEditing none"));
  EXPECT_FALSE(maker_.journal.empty());  // the page drawn again at the new place
  EXPECT_EQ(FrameReports(), 1u);
  // Event 20 covers the window notices, told apart by the data word: 4 for a move, 5 for a resize
  // and 6 for closing. The value is the window's number.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{20, 4, kWindowNumber}}));
}

TEST_F(DCViewWindowFaceTest, AResizeStoresTheFrameAndResizesTheLayers) {
  BuildWithTool(kPenType);
  ConnectBridge();
  // The window and the argument give the same size, so the test does not fix which of them the
  // view reads.
  window_->content_rect = {0, 0, 400, 300};

  EXPECT_EQ(View().OnWindowResized({400, 300}), 0u);

  EXPECT_EQ(View().ViewState().Width(), 400);
  EXPECT_EQ(View().ViewState().Height(), 300);
  EXPECT_TRUE(Journalled("tool1.EndEditing none"));
  ASSERT_NE(ContentLayer(), nullptr);
  // At a backing scale of 1 the layer has the frame's size; the screen test below shows it doubled
  // at scale 2.
  EXPECT_EQ(ContentLayer()->Size().width, 400);
  EXPECT_EQ(ContentLayer()->Size().height, 300);
  EXPECT_EQ(FrameReports(), 1u);
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{20, 5, kWindowNumber}}));
}

TEST_F(DCViewWindowFaceTest, WithoutAWindowGeometryChangesAreRefused) {
  Build();
  EXPECT_EQ(View().OnWindowPlacementChanged(false), 1u);
  EXPECT_EQ(View().OnWindowResized({400, 300}), 1u);
  EXPECT_EQ(View().OnWindowWillClose(), 1u);
  // The screen is null here as well, so this refusal does not depend on the missing window alone.
  EXPECT_EQ(View().OnScreenChanged(nullptr), 1u);
  EXPECT_TRUE(observer_.events.empty());
}

TEST_F(DCViewWindowFaceTest, TheWindowNoticeNamesTheWindow) {
  BuildWithTool(kPenType);
  EXPECT_EQ(View().OnWindowWillClose(), 0u);
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{20, 6, kWindowNumber}}));
}

TEST_F(DCViewWindowFaceTest, MovingToAScreenOfTwiceTheScaleRescalesTheLayers) {
  BuildWithTool(kPenType);
  const uint32_t screen_number =
      port::ui::add_screen({1920, 0, 1000, 800}, {1920, 0, 1000, 775}, 2.0);
  ASSERT_NE(screen_number, 0u);
  // Holds a copy of the matching screen, so the pointer given to the view does not point into the
  // list being looped over.
  std::optional<port::ui::Screen> wide;
  for (const port::ui::Screen& screen : port::ui::Screen::screens()) {
    if (screen.screen_number() == screen_number) wide = screen;
  }
  ASSERT_TRUE(wide.has_value());

  EXPECT_EQ(View().OnScreenChanged(&*wide), 0u);

  EXPECT_EQ(GetDpiScale().BackingScale(), 2.0f);
  ASSERT_NE(ContentLayer(), nullptr);
  // The layers are sized in pixels, frame times backing scale, so both double while the frame
  // itself stays the same.
  EXPECT_EQ(ContentLayer()->Size().width, 2 * kFrameWidth);
  EXPECT_EQ(FeedbackLayer()->Size().height, 2 * kFrameHeight);
  EXPECT_TRUE(Journalled("tool1.EndEditing none"));
}

// ---- The face's small operations ----------------------------------------------------------------

TEST_F(DCViewWindowFaceTest, TheFaceReportsTheToolSelectionAndClipboard) {
  Build();
  EXPECT_EQ(View().GetToolType(), 0u);
  EXPECT_EQ(View().GetTextInput(), nullptr);
  ASSERT_EQ(View().SetCurrentTool(&ToolOfType(kPenType)), 0u);
  EXPECT_EQ(View().GetToolType(), kPenType);
  // The current tool itself is handed out as the text input, so the pointer is good only as long
  // as that tool is.
  EXPECT_EQ(View().GetTextInput(), &ToolOfType(kPenType));

  EXPECT_EQ(View().SelectedCount(), 0u);
  const auto shape = AddObj(1, {10, 10, 60, 40});
  ASSERT_EQ(shape->SetSelectState(3, false), 0u);
  EXPECT_EQ(View().SelectedCount(), 1u);
  // Selecting alone does not fill the clipboard; the copy below does.
  EXPECT_FALSE(View().HasClipboardObjects());
  ASSERT_EQ(doc_->CopySelection(), 0u);
  EXPECT_TRUE(View().HasClipboardObjects());

  const uint32_t record[4] = {1, 2, 3, 4};
  EXPECT_EQ(View().SetToolRecord(record), 0u);
}

TEST_F(DCViewWindowFaceTest, ADocumentThatCannotCountHasNothingSelected) {
  Build();
  CDCDoc unbound(0x12345400);  // no data-model document, so no active page
  // The document is a local object, so the view has to let go of it before the test returns;
  // setting null below does that too.
  View().SetDocument(&unbound);
  // A count that cannot be made reads as 0, so callers see an empty selection and not an error.
  EXPECT_EQ(View().SelectedCount(), 0u);
  View().SetDocument(nullptr);
  EXPECT_EQ(View().SelectedCount(), 0u);
  EXPECT_FALSE(View().HasClipboardObjects());
}

TEST_F(DCViewWindowFaceTest, ViewEventsAreRelayedUnchanged) {
  Build();
  // The first word becomes the event's data and the second its value.
  const uint64_t words[2] = {7, 8};
  EXPECT_EQ(View().ForwardViewEvent(17, words), 0u);
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{17, 7, 8}}));
  observer_.result = 5;
  // The observer's own result is passed back as it is, while 1 stands for having no observer.
  EXPECT_EQ(View().ForwardViewEvent(17, words), 5u);
  View().SetAppObserver(nullptr);
  EXPECT_EQ(View().ForwardViewEvent(17, words), 1u);
}

TEST_F(DCViewWindowFaceTest, CompositingOnTheWindowsRequestNeedsACompositor) {
  Build();
  // Before the layers exist a draw request is refused, but presenting and event 8 succeed: having
  // nothing to present is not an error.
  EXPECT_FALSE(View().CanDrawInGLContext());
  EXPECT_EQ(View().OnDrawInGLContext(nullptr), 1u);
  EXPECT_EQ(View().PresentNow(), 0u);
  EXPECT_EQ(View().OnWindowEvent(8), 0u);

  ASSERT_EQ(View().CreateLayers(), 0u);
  const auto shape = AddObj(1, {10, 10, 60, 40});
  // The order matters: layers first, then an object, then the redraw. The view reports that it can
  // draw once the content layer has been drawn.
  ASSERT_EQ(View().RedrawContent(), 0u);
  EXPECT_TRUE(View().CanDrawInGLContext());  // the content layer was drawn
  EXPECT_EQ(View().OnDrawInGLContext(nullptr), 0u);
  // Only a lower bound, since the redraw above may present as well as the request.
  EXPECT_GT(compositor_->presents, 0);
}

}  // namespace
}  // namespace dc_view_test
