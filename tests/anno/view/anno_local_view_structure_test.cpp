// The local view's structure: what opening the canvas makes for each role, the steps of a tool
// switch and the global hook, the view geometry at display scales 1 and 2, layer removal, the
// page background, the title, the page and draw-request reports, and teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/anno_bitmap.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

using View = CAnnoLocalViewImpl;

// Matches a whole journal entry, argument included, so "window.SetVisible 1" is not satisfied by
// "window.SetVisible 0". It says nothing about order or repeats; tests that depend on those
// compare the complete journal.
bool Contains(const Journal& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// A missing layer yields a value-initialized size, so a test that expects real dimensions fails on
// the comparison instead of dereferencing null.
tagAnnoSize SizeOf(CAnnoLayer* layer) { return layer != nullptr ? layer->Size() : tagAnnoSize{}; }

// ---- Opening the canvas -------------------------------------------------------------------------

TEST_F(LocalViewTest, ConstructionKeepsTheDefaultFrameAndMakesNoWindow) {
  Build();
  EXPECT_EQ(View().canvas_frame.rect.right, 10);
  EXPECT_EQ(View().canvas_frame.rect.bottom, 10);
  EXPECT_EQ(View().canvas_frame.scale, 1.0f);
  EXPECT_EQ(View().window, nullptr);
  EXPECT_FALSE(View().HasCompositor());
  for (uint32_t id : View().layer_ids) EXPECT_EQ(id, View::kNoLayer);
  EXPECT_NE(View().file_saver, nullptr);
  EXPECT_EQ(View().GetViewType(), CAnnoDocObserver::kViewTypeLocal);
}

TEST_F(LocalViewTest, APresenterCanvasHasFeedbackAndMainLayersAndReportsItsView) {
  Build();
  ASSERT_EQ(View().CreateWindow(false), 0u);
  // Order matters here: the canvas exists before the compositor starts, and event 0, which hands
  // the canvas view to the host, comes last.
  EXPECT_EQ(journal_,
            (Journal{"window.made", "window.CreateCanvas", "compositor.Start", "event 0"}));
  ASSERT_EQ(observer_.events.size(), 1u);
  EXPECT_EQ(observer_.events[0],
            (ViewEventRecord{0, 0, reinterpret_cast<uint64_t>(window_->CanvasView())}));
  EXPECT_EQ(window_->observer, static_cast<CAnnoWindowObserver*>(&View()));
  // The compositor takes the canvas rectangle, the layers the window's pixels.
  EXPECT_EQ(compositor_->sizes, std::vector<uint64_t>{AnnoPackSize(10, 10)});
  CAnnoLayer* feedback = Layer(View::kFeedbackLayer);
  CAnnoLayer* main = Layer(View::kMainLayer);
  ASSERT_NE(feedback, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Layer(View::kFadeLayer), nullptr);  // made with the first fading object
  EXPECT_EQ(feedback->ZOrder(), 4u);
  EXPECT_EQ(main->ZOrder(), 2u);
  EXPECT_EQ(SizeOf(main).width, kCanvasWidth);
  EXPECT_EQ(SizeOf(main).height, kCanvasHeight);
  EXPECT_FALSE(main->IsHidden());
  EXPECT_EQ(main->Observer(), static_cast<CAnnoLayerObserver*>(&View()));
  EXPECT_NE(name_tags_, nullptr);

  Forget();
  EXPECT_EQ(View().CreateWindow(false), 0u);  // a window exists: nothing more
  EXPECT_TRUE(journal_.empty());
}

TEST_F(LocalViewTest, AnAttendeeCanvasHasOnlyTheFeedbackLayerAndAsksForTheDrawing) {
  Build({.sharer = false});
  // The queue length is taken after Build as a baseline, so the check below counts just what
  // CreateWindow adds.
  const size_t queued = remote_->QueuedToSend();
  ASSERT_EQ(View().CreateWindow(true), 0u);
  EXPECT_TRUE(Contains(journal_, "window.StopInput"));
  EXPECT_NE(Layer(View::kFeedbackLayer), nullptr);
  EXPECT_EQ(Layer(View::kMainLayer), nullptr);
  // Event 0 is a presenter's report; an attendee's canvas opens without it.
  EXPECT_TRUE(observer_.Of(0).empty());
  EXPECT_EQ(remote_->QueuedToSend(), queued + 1);  // the draw request to the presenter
}

TEST_F(LocalViewTest, WithoutAWindowNothingElseIsMade) {
  Build({.make_window = false});
  // The failure code stops the sequence early: neither the compositor nor the name tags are made,
  // and Refresh then succeeds as a no-op.
  EXPECT_EQ(View().CreateWindow(false), 1u);
  EXPECT_FALSE(View().HasCompositor());
  EXPECT_EQ(View().name_tags, nullptr);
  EXPECT_EQ(View().Refresh(), 0u);  // nothing to draw into
}

TEST_F(LocalViewTest, ACanvasWithoutPixelsGetsItsLayersLater) {
  // Left and right are both 0, so the canvas has height but no width. The window and compositor
  // are still made, yet no layer can be sized, which CreateWindow reports as 1.
  Build({.content_rect = {0, 0, 0, kCanvasHeight}});
  EXPECT_EQ(View().CreateWindow(false), 1u);
  EXPECT_TRUE(View().HasCompositor());
  for (uint32_t id : View().layer_ids) EXPECT_EQ(id, View::kNoLayer);
  EXPECT_EQ(View().Refresh(), 1u);  // no main layer

  // Once the rectangle has an area, the next transient object is enough to create the fade layer
  // at the full canvas width; CreateWindow is not called again.
  window_->content_rect = {0, 0, kCanvasWidth, kCanvasHeight};
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}}, AnnoObjKind::kFadePen);
  tagAnnoDocEvent event;
  event.object = stroke.Get();
  EXPECT_EQ(View().OnDocEvent(AnnoDocEventKind::kAddTransientObj, event), 0u);
  EXPECT_EQ(SizeOf(Layer(View::kFadeLayer)).width, kCanvasWidth);
}

// ---- Tool switching -----------------------------------------------------------------------------

TEST_F(LocalViewTest, SwitchingToolsOpensTheWindowReportsAndHooksForTheSpotlight) {
  Build();
  // No window exists yet, so the switch opens one first. That is why event 0 appears twice: once
  // from opening the canvas and once more after the window is shown and its input runs.
  ASSERT_EQ(View().SetCurrentTool(&Tool(1)), 0u);
  EXPECT_EQ(journal_, (Journal{"window.made", "window.CreateCanvas", "compositor.Start", "event 0",
                               "window.SetVisible 1", "window.RunInput", "event 6", "event 0",
                               "tool1.Activate", "window.SetToolCursor 1", "event 2"}));
  const uint64_t canvas = reinterpret_cast<uint64_t>(window_->CanvasView());
  EXPECT_EQ(observer_.events,
            (std::vector<ViewEventRecord>{{0, 0, canvas}, {6, 1, 0}, {0, 0, canvas}, {2, 1, 0}}));
  EXPECT_EQ(Tool(1).Owner(), static_cast<CAnnoCmdObserver*>(&View()));

  Forget();
  // The old tool is ended, deactivated and reset before the new one is activated. The hook follows
  // the cursor change, and event 2 closes the sequence, so the host hears of the switch when it is
  // complete.
  ASSERT_EQ(View().SetCurrentTool(&Tool(3)), 0u);
  EXPECT_EQ(journal_,
            (Journal{"tool1.EndEditing", "tool1.Deactivate", "tool1.Reset", "window.SetVisible 1",
                     "window.RunInput", "event 6", "event 0", "tool3.Activate",
                     "window.SetToolCursor 3", "window.HookInput 15", "event 2"}));
  EXPECT_EQ(Tool(1).Owner(), nullptr);
  EXPECT_EQ(View().PreviousToolType(), 1u);

  // Type 0 hides no window: it unhooks, stops the input and ends the tool's edit.
  Forget();
  // Two tools get EndEditing here: tool 3 as the one being left, then tool 0 itself after input
  // stops and before it is activated. Event 6 carries 0 this time, where the switch to tool 1 sent
  // 1.
  ASSERT_EQ(View().SetCurrentTool(&Tool(0)), 0u);
  EXPECT_EQ(journal_, (Journal{"tool3.EndEditing", "tool3.Deactivate", "tool3.Reset",
                               "window.UnhookInput", "window.StopInput", "tool0.EndEditing",
                               "event 6", "tool0.Activate", "window.SetToolCursor 0", "event 2"}));
  EXPECT_EQ(observer_.Of(6), (std::vector<ViewEventRecord>{{6, 0, 0}}));
  EXPECT_EQ(View().PreviousToolType(), 3u);

  Forget();
  EXPECT_EQ(View().SetCurrentTool(&Tool(0)), 0u);  // already current
  EXPECT_TRUE(journal_.empty());
}

TEST_F(LocalViewTest, TheGlobalHookFollowsModeAndFlags) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t flags;
    // Put into the fake window as its present hook value. 15 is the value the spotlight hooks
    // with, so finding it there means no call at all, while a different nonzero value such as 2
    // has to be unhooked first.
    uint32_t hooked_before;
    Journal hook_calls;
  };
  const std::vector<Case> cases = {
      {"over the shared screen", 0, 0, 0, {"window.HookInput 15"}},
      {"mode 3", 3, 0, 0, {"window.HookInput 15"}},
      {"another hook first goes", 0, 0, 2, {"window.UnhookInput", "window.HookInput 15"}},
      {"already hooked for the spotlight", 0, 0, 15, {}},
      {"second annotation", 1, 0, 0, {}},
      {"hook left to the host", 0, 4, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs its own mode and flags, which are given to Build, so the previous view is
    // torn down first.
    Destroy();
    Build({.mode = c.mode, .flags = c.flags});
    ASSERT_EQ(View().CreateWindow(false), 0u);
    // The window has to exist before its hook state can be preset, and the journal is cleared
    // afterwards so that it holds the tool switch alone.
    window_->hooked = c.hooked_before;
    Forget();
    View().SetCurrentTool(&Tool(3));
    Journal hook_calls;
    for (const std::string& entry : journal_) {
      // The first letter is left out on purpose: "ookInput" is found in both "HookInput" and
      // "UnhookInput", whose h differs in case.
      if (entry.find("ookInput") != std::string::npos) hook_calls.push_back(entry);
    }
    EXPECT_EQ(hook_calls, c.hook_calls);
  }
}

TEST_F(LocalViewTest, AToolSwitchWithoutWindowOrObserverFails) {
  Build({.make_window = false});
  // The return value reports that no window could be opened, but the tool is taken over all the
  // same. A caller must not read 1 as "the old tool is still current".
  EXPECT_EQ(View().SetCurrentTool(&Tool(1)), 1u);
  EXPECT_EQ(View().current_tool, &Tool(1));  // still current, and owned by the view
  EXPECT_EQ(Tool(1).Owner(), static_cast<CAnnoCmdObserver*>(&View()));
  View().observer = nullptr;
  EXPECT_EQ(View().SetCurrentTool(&Tool(0)), 1u);
  // Clearing the tool succeeds even with neither window nor observer, and it releases the
  // ownership that the failed switch had taken.
  EXPECT_EQ(View().SetCurrentTool(nullptr), 0u);
  EXPECT_EQ(View().current_tool, nullptr);
  EXPECT_EQ(Tool(0).Owner(), nullptr);
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST_F(LocalViewTest, PointMappingsFollowTheViewScaleAndOffset) {
  Build();
  // With scale 2 and no offset yet, ViewToDoc halves: 10 becomes 5 and 7 becomes 3.5, rounded to
  // 4. Below, -3 gives -1.5 and then -2, and -7 gives -3.5 and then -4.
  View().canvas_frame.scale = 2.0f;
  tagAnnoPoint point{10, 7};
  View().ViewToDoc(point);
  EXPECT_EQ(point, (tagAnnoPoint{5, 4}));  // 3.5 rounds away from zero
  point = {-3, -7};
  View().ViewToDoc(point);
  EXPECT_EQ(point, (tagAnnoPoint{-2, -4}));
  View().canvas_frame.offset = {1.5f, -2.0f};
  point = {5, 4};
  // Scale first, then offset: 5 * 2 + 1.5 = 11.5 and 4 * 2 - 2 = 6. The integer mapping truncates
  // where ViewToDoc rounds, so a round trip need not return the starting point.
  View().DocToView(point);
  EXPECT_EQ(point, (tagAnnoPoint{11, 6}));  // 11.5 truncates
  // The floating-point variant keeps fractions: 2.25 * 2 + 1.5 = 6 and 1 * 2 - 2 = 0.
  const tagAnnoPointF mapped = View().DocPointToView({2.25f, 1.0f});
  EXPECT_FLOAT_EQ(mapped.x, 6.0f);
  EXPECT_FLOAT_EQ(mapped.y, 0.0f);

  // A scale that counts as zero divides nothing.
  View().canvas_frame.scale = 0.0000005f;
  point = {10, 7};
  View().ViewToDoc(point);
  EXPECT_EQ(point, (tagAnnoPoint{10, 7}));
  View().DocToView(point);
  EXPECT_EQ(point, (tagAnnoPoint{10, 7}));
  // The two integer mappings leave their point as it was, even with the offset still set; this one
  // returns the origin instead.
  const tagAnnoPointF unmapped = View().DocPointToView({2.0f, 3.0f});
  EXPECT_EQ(unmapped.x, 0.0f);
  EXPECT_EQ(unmapped.y, 0.0f);
}

TEST_F(LocalViewTest, TheViewTransformFlipsIntoDevicePixelsAtEachDisplayScale) {
  struct Case {
    double backing;
    // The y axis is flipped about the canvas height, then everything is multiplied by the display
    // scale. At scale 2: a = 1.5 * 2 = 3, tx = 4 * 2 = 8 and ty = (48 - 6) * 2 = 84.
    tagAnnoTransform expected;  // view scale 1.5, offset (4, 6), canvas 64 x 48 points
  };
  for (const Case& c :
       {Case{1.0, {1.5f, 0, 0, -1.5f, 4.0f, 42.0f}}, Case{2.0, {3.0f, 0, 0, -3.0f, 8.0f, 84.0f}}}) {
    SCOPED_TRACE(c.backing);
    Destroy();
    // Done after Destroy and before Build, so a case does not start with the display scale of the
    // one before it.
    ResetDpiScaleForTesting();
    Build({.backing_scale = c.backing});
    View().canvas_frame.scale = 1.5f;
    View().canvas_frame.offset = {4.0f, 6.0f};
    // Without a window only the view scale and offset count.
    const tagAnnoTransform plain = View().GetTransform();
    EXPECT_EQ(plain.a, 1.5f);
    EXPECT_EQ(plain.d, 1.5f);
    EXPECT_EQ(plain.ty, 6.0f);
    ASSERT_EQ(View().CreateWindow(false), 0u);
    const tagAnnoTransform transform = View().GetTransform();
    EXPECT_FLOAT_EQ(transform.a, c.expected.a);
    EXPECT_FLOAT_EQ(transform.d, c.expected.d);
    EXPECT_FLOAT_EQ(transform.tx, c.expected.tx);
    EXPECT_FLOAT_EQ(transform.ty, c.expected.ty);
    EXPECT_EQ(transform.b, 0.0f);
    EXPECT_EQ(transform.c, 0.0f);
  }
}

TEST_F(LocalViewTest, AtDisplayScaleTwoTheLayersHaveTwiceThePixelsAndStrokesLandScaled) {
  Build({.backing_scale = 2.0});
  ASSERT_EQ(View().CreateWindow(false), 0u);
  CAnnoLayer* main = Layer(View::kMainLayer);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(SizeOf(main).width, 2 * kCanvasWidth);
  EXPECT_EQ(SizeOf(main).height, 2 * kCanvasHeight);
  uint32_t width = 0;
  uint32_t height = 0;
  EXPECT_EQ(View().GetCanvasPixelSize(width, height), 0u);
  EXPECT_EQ(width, 128u);
  EXPECT_EQ(height, 96u);
  // A stroke along document y = 20 from x = 10 to 50 lies along pixel row 40, columns 20 to 100.
  CAnnoRefPtr<CAnnoObj> stroke = Stroke({{10, 20}, {50, 20}});
  ASSERT_EQ(document_->InsertObj(*document_->CurrentPage(), stroke.Get()), 0u);
  EXPECT_EQ(View().Refresh(), 0u);
  // The samples bracket the stroke: 60 is near its middle, 24 just inside the left end at 20, and
  // 110 past the right end at 100.
  EXPECT_TRUE(Painted(main, 60, 40));
  EXPECT_TRUE(Painted(main, 24, 40));
  EXPECT_FALSE(Painted(main, 60, 20));  // where it would lie unscaled
  EXPECT_FALSE(Painted(main, 110, 40));
}

// ---- Layers -------------------------------------------------------------------------------------

TEST_F(LocalViewTest, RemoveLayerDestroysOnlyALayerThatExists) {
  BuildWithCanvas();
  const size_t before = compositor_->Layers().Count();
  // The "no layer" id and an unknown id are both ignored, so callers need not check before
  // removing.
  View().RemoveLayer(View::kNoLayer);
  View().RemoveLayer(0x12345);
  EXPECT_EQ(compositor_->Layers().Count(), before);
  // Copied first because RemoveLayer also resets the slot in layer_ids; the lookup by the old id
  // would otherwise have nothing to search for.
  const uint32_t main_id = View().layer_ids[View::kMainLayer];
  View().RemoveLayer(main_id);
  EXPECT_EQ(compositor_->Layers().Count(), before - 1);
  EXPECT_EQ(compositor_->FindLayer(main_id), nullptr);
  EXPECT_EQ(View().layer_ids[View::kMainLayer], View::kNoLayer);
  EXPECT_EQ(View().GetLayer(2, 0), nullptr);
}

TEST_F(LocalViewTest, ToolsFindTheViewLayersByNumberAndTheirOwnById) {
  BuildWithCanvas();
  const tagAnnoLayerDesc desc{{0, 0, 8, 8}, kAnnoPixelFormatBgra, 6, 0, 0, 0, 0};
  CAnnoLayer* own = View().CreateLayer(desc);
  ASSERT_NE(own, nullptr);
  // Numbers 2, 3 and 4 select the view's main, fade and feedback layers, and the id is ignored for
  // them. With 12 the id decides; 5 finds nothing even with a valid id.
  EXPECT_EQ(View().GetLayer(2, 0), Layer(View::kMainLayer));
  EXPECT_EQ(View().GetLayer(4, own->LayerId()), Layer(View::kFeedbackLayer));
  EXPECT_EQ(View().GetLayer(3, 0), nullptr);  // no fade layer yet
  EXPECT_EQ(View().GetLayer(12, own->LayerId()), own);
  EXPECT_EQ(View().GetLayer(12, own->LayerId() + 1000), nullptr);
  EXPECT_EQ(View().GetLayer(5, own->LayerId()), nullptr);
}

// ---- Host requests ------------------------------------------------------------------------------

TEST_F(LocalViewTest, AnOpacityOfZeroMakesTheWindowClearAndStillSetsTheBackground) {
  BuildWithCanvas();
  EXPECT_EQ(View().SetWindowOpacity(0x0000FF, 0, 0, 0.0f), 0u);
  EXPECT_TRUE(Contains(journal_, "window.SetOpaqueness 0"));
  // The colour goes to the current page and to the page collection, even though the zero opacity
  // leaves the main layer unpainted.
  EXPECT_EQ(document_->CurrentPage()->Color(), 0x0000FFu);
  EXPECT_EQ(document_->Pages()->Color(), 0x0000FFu);
  EXPECT_FALSE(Painted(Layer(View::kMainLayer), 5, 5));

  // An opaque background is what the main layer clears to.
  Forget();
  EXPECT_EQ(View().SetWindowOpacity(0x0000FF, 0, 0, 1.0f), 0u);
  EXPECT_TRUE(Contains(journal_, "window.SetOpaqueness 1"));
  EXPECT_EQ(document_->CurrentPage()->FloatValue(), 1.0f);
  const Pixel pixel = PixelOf(Layer(View::kMainLayer), 5, 5);
  EXPECT_EQ(pixel, (Pixel{0, 0, 255, 255}));

  View().document = nullptr;
  EXPECT_EQ(View().SetWindowOpacity(0, 0, 0, 1.0f), 1u);
}

TEST_F(LocalViewTest, OnlyTheCanvasTitleReachesTheWindowAndTheHost) {
  BuildWithCanvas();
  const std::wstring title = L"Zeichnung";
  View().SetWindowTitle(2, title);
  EXPECT_TRUE(window_->title.empty());
  EXPECT_TRUE(observer_.events.empty());
  View().SetWindowTitle(1, title);
  EXPECT_EQ(window_->title, title);
  ASSERT_EQ(observer_.Of(22).size(), 1u);
  // Addresses are compared, not text: the event carries a pointer into the caller's own string, so
  // an observer that wants the title later has to copy it.
  EXPECT_EQ(observer_.Of(22)[0].data, reinterpret_cast<uint64_t>(title.c_str()));
}

TEST_F(LocalViewTest, TheShareRectangleLaysTheLayersOutAgain) {
  BuildWithCanvas();
  window_->content_rect = {0, 0, 32, 24};
  // The record's bytes do not describe the new size. The layers become 32 x 24 because the
  // window's content rectangle was changed above.
  uint8_t record[kShareRectRecordSize] = {1, 2, 3};
  View().SetShareRect(record);
  EXPECT_EQ(SizeOf(Layer(View::kMainLayer)).width, 32);
  EXPECT_EQ(SizeOf(Layer(View::kFeedbackLayer)).height, 24);
}

// ---- Page and draw-request reports --------------------------------------------------------------

TEST_F(LocalViewTest, APageThatIsNoLongerEmptyOpensAndShowsTheCanvas) {
  Build();
  EXPECT_EQ(View().OnPageEmptyChanged(true, 0), 0u);
  EXPECT_EQ(View().window, nullptr);
  // The second field says whether the page counts as shown. The third is 1 when the second
  // argument is 0, and 0 when that argument is 1, as in the last check of this test.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{4, 0, 1}}));

  Forget();
  EXPECT_EQ(View().OnPageEmptyChanged(false, 0), 0u);
  // The canvas is opened for display, so its input is stopped.
  EXPECT_TRUE(Contains(journal_, "window.StopInput"));
  EXPECT_TRUE(Contains(journal_, "window.SetVisible 1"));
  EXPECT_EQ(observer_.Of(4), (std::vector<ViewEventRecord>{{4, 1, 1}}));

  // While the spotlight is current the page counts as shown even when empty.
  View().SetCurrentTool(&Tool(3));
  Forget();
  View().OnPageEmptyChanged(true, 1);
  EXPECT_EQ(observer_.Of(4), (std::vector<ViewEventRecord>{{4, 1, 0}}));
}

TEST_F(LocalViewTest, ADrawRequestShowsTheCanvasUnlessTheHostHidIt) {
  struct Case {
    uint32_t mode;
    // Hiding by the host counts in mode 0 and is overridden in mode 3. Event 9 is reported once in
    // either case, whatever the visibility.
    bool hidden;
    const char* visibility;
  };
  for (const Case& c : {Case{0, false, "window.SetVisible 1"}, Case{0, true, "window.SetVisible 0"},
                        Case{3, true, "window.SetVisible 1"}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.hidden ? " hidden" : " shown"));
    Destroy();
    Build({.mode = c.mode});
    View().hidden = c.hidden;
    EXPECT_EQ(View().OnDrawRequested(), 0u);
    EXPECT_TRUE(Contains(journal_, "window.StopInput"));
    EXPECT_TRUE(Contains(journal_, c.visibility));
    EXPECT_EQ(observer_.Of(9).size(), 1u);
  }
}

TEST_F(LocalViewTest, UndoStateAndModificationAreReported) {
  Build();
  EXPECT_EQ(View().OnUndoStateChanged(true, false), 0u);
  EXPECT_EQ(View().OnDocModified(), 0u);
  // Event 3 carries the two undo flags in the order they were passed; event 8 has no data. Neither
  // report opens a window.
  EXPECT_EQ(observer_.events, (std::vector<ViewEventRecord>{{3, 1, 0}, {8, 0, 0}}));
  View().observer = nullptr;
  EXPECT_EQ(View().OnDocModified(), 1u);
}

// ---- Teardown -----------------------------------------------------------------------------------

TEST_F(LocalViewTest, DestroyingTheViewReleasesWhatTheApplicationLeftAndFreesTheTool) {
  Build();
  View().SetCurrentTool(&Tool(1));
  // The document is detached while view_ still holds the pointer to pass.
  document_->RemoveObserver(view_.get());
  Forget();
  view_.reset();
  // Teardown runs from the dependents down to the window: name tags, compositor, canvas, window.
  // The current tool has no entry, as it is not ended, deactivated or reset here; it just loses
  // its owner.
  EXPECT_EQ(journal_, (Journal{"name_tags.destroyed", "compositor.Stop", "window.DisposeCanvas",
                               "window.destroyed"}));
  EXPECT_EQ(Tool(1).Owner(), nullptr);
}

}  // namespace
}  // namespace anno_view_test
