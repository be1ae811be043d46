// The annotation application's life over recording parts: what Start and BeginAnnotate build and
// attach, the order in which Stop and destruction tear it down, and hiding and showing (also when
// the call comes from another thread and is finished on the main queue).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "port/rt/main_queue.h"
#include "tests/engine/anno_app_fixture.h"

namespace anno_test {
namespace {

using AnnoAppLifecycleTest = AnnoAppFixture;
using Event = RecordingAppObserver::Event;

// ---- Start and Init -----------------------------------------------------------------------------

TEST_F(AnnoAppLifecycleTest, StartBuildsAndAttachesEverythingForASharer) {
  // The observer has to be in place before Start, because the started event checked at the end is
  // reported during Start. The fixture's StartApp would not do here: it clears the events and the
  // journal that this test reads.
  app_.SetObserver(&observer_);
  // The id differs from CreateRecord's default 0x1C00, so the LocalUserId check below can only
  // pass if the document took its id from this record.
  const tagAnnoCreateRecord record = CreateRecord(0, true, 0x1C05);
  ASSERT_EQ(app_.Start(&record, 0), 0u);

  CAnnoDoc* document = app_.Document();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(app_.ViewerDocument(), nullptr);  // a sharer keeps no viewer document
  ASSERT_EQ(app_.LocalView(), parts_.view);
  ASSERT_EQ(app_.RemoteView(), parts_.remote);
  EXPECT_EQ(document->Observers(),
            (std::vector<CAnnoDocObserver*>{parts_.view, parts_.remote}));  // local view first
  EXPECT_EQ(document->LocalUserId(), 0x1C05u);
  EXPECT_NE(document->CurrentPage(), nullptr);
  EXPECT_EQ(parts_.view->document, document);
  EXPECT_EQ(parts_.remote->document, document);
  EXPECT_EQ(parts_.view->remote_view, parts_.remote);
  // The application is the observer of both views, which is how view events find their way back to
  // it. The cast picks its CAnnoViewObserver base, the pointer type the views hold.
  EXPECT_EQ(parts_.view->observer, static_cast<CAnnoViewObserver*>(&app_));
  EXPECT_EQ(parts_.remote->observer, static_cast<CAnnoViewObserver*>(&app_));

  // Every tool is built, a sharer's tools take the display scale, and tool 0 is current.
  EXPECT_EQ(parts_.tools->ToolCount(), parts_.tool_codes.size());
  // A single entry means the whole set was given the scale once, not once per tool.
  EXPECT_EQ(parts_.tools->scales, std::vector<float>{1.0f});
  ASSERT_NE(parts_.view->current_tool, nullptr);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 0u);
  // All recording parts write to one journal, so this also fixes the order between parts: the
  // tools are made first, then tool 0 is activated, and only then does the view receive it.
  EXPECT_EQ(parts_.journal,
            (Journal{"tools.CreateTools", "tool0.Activate", "view.SetCurrentTool 0"}));
  EXPECT_EQ(observer_.events, (std::vector<Event>{{CAnnoApp::kHostEventStarted, 0, 0}}));
}

// An attendee has a second document, wired like the first: the local view observes it before the
// remote view, and both views also hold a pointer to it. The application of a sharer answers null
// for it.
TEST_F(AnnoAppLifecycleTest, AnAttendeeGetsAViewerDocumentOnBothViews) {
  StartApp(0, false);
  CAnnoScreenShareViewerDoc* viewer = app_.ViewerDocument();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->Observers(), (std::vector<CAnnoDocObserver*>{parts_.view, parts_.remote}));
  EXPECT_EQ(parts_.view->viewer_document, viewer);
  EXPECT_EQ(parts_.remote->viewer_document, viewer);
  EXPECT_NE(viewer->CurrentPage(), nullptr);
  EXPECT_TRUE(parts_.tools->scales.empty());  // an attendee's scale comes from the view
}

TEST_F(AnnoAppLifecycleTest, AMissingPartLeavesTheApplicationUnbuilt) {
  struct Case {
    const char* missing;
    // A pointer to one of the factory's bool members lets the same loop body switch a different
    // part off, and later on again, through parts.*c.make.
    bool RecordingPartsFactory::*make;
  };
  const std::vector<Case> cases = {{"tool set", &RecordingPartsFactory::make_tool_set},
                                   {"local view", &RecordingPartsFactory::make_local_view},
                                   {"remote view", &RecordingPartsFactory::make_remote_view}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    // Each case needs a new application, since the last step of the loop leaves it started and a
    // second Start would be refused. The factory and the observer are declared first so that they
    // outlive the application using them.
    RecordingPartsFactory parts;
    parts.*c.make = false;
    RecordingAppObserver observer;
    CAnnoApp app(parts);
    app.SetObserver(&observer);
    const tagAnnoCreateRecord record = CreateRecord(0, true);
    EXPECT_EQ(app.Start(&record, 0), 1u);
    // Whichever part is missing, nothing half built stays behind: parts that could be made are not
    // kept either. That is what lets the same object be started again below.
    EXPECT_EQ(app.LocalView(), nullptr);
    EXPECT_EQ(app.RemoteView(), nullptr);
    EXPECT_EQ(app.Document(), nullptr);
    EXPECT_TRUE(observer.events.empty());
    // Once the part can be made, the same application starts.
    parts.*c.make = true;
    EXPECT_EQ(app.Start(&record, 0), 0u);
    EXPECT_NE(app.Document(), nullptr);
    // Destroying an application reports a stop to its observer. With the observer removed, the end
    // of this loop body reports nothing.
    app.RemoveObserver();
  }
}

// Here the answer 1 means that the started event could not be delivered, not that building failed.
// The document and tool 0 are in place, so a caller cannot read 1 as "nothing was built", as it
// can when a part is missing.
TEST_F(AnnoAppLifecycleTest, StartWithoutObserverBuildsEverythingButCannotReportIt) {
  const tagAnnoCreateRecord record = CreateRecord(0, true);
  EXPECT_EQ(app_.Start(&record, 0), 1u);
  EXPECT_NE(app_.Document(), nullptr);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 0u);
}

TEST_F(AnnoAppLifecycleTest, StartingTwiceIsRefused) {
  StartApp(0, true);
  CAnnoDoc* document = app_.Document();
  const tagAnnoCreateRecord record = CreateRecord(0, true);
  EXPECT_EQ(app_.Start(&record, 0), 1u);
  // The same pointer as before shows that the refused call did not replace the running document.
  // StartApp had emptied the event list, so its staying empty shows that no second start was
  // reported.
  EXPECT_EQ(app_.Document(), document);
  EXPECT_TRUE(observer_.events.empty());
}

// ---- Stop, Uninit and destruction ---------------------------------------------------------------

// What tearing down the local view of a started sharer does after its remote view has gone.
Journal SharerCanvasTeardown() {
  // The order runs from the user of a thing to the thing itself. The current tool finishes its
  // editing while the view and window still exist, the layers go before their compositor, and the
  // window and the file saver lose their observer before they are destroyed. The tool set is
  // cleared only after the view, which held one of its tools, is gone.
  return {"tool0.EndEditing",   "tool0.Deactivate",      "tool0.Reset",
          "tool0.ClearEditingFields", "text_input.ClearOwner", "name_tags.Clear",
          "name_tags.destroyed", "view.RemoveLayer 21",   "view.RemoveLayer 22",
          "view.RemoveLayer 23", "view.DisposeCompositor", "window.DisposeCanvas",
          "window.ClearObserver", "window.destroyed",     "file_saver.ClearObserver",
          "file_saver.destroyed", "view.destroyed",       "tools.Clear"};
}

// The tools are expected to go in the order of the codes passed in: codes 0 and 1 give
// "tool0.destroyed" and then "tool1.destroyed".
Journal ToolsDestroyed(const std::vector<uint32_t>& codes) {
  Journal lines;
  for (uint32_t code : codes) lines.push_back("tool" + std::to_string(code) + ".destroyed");
  return lines;
}

TEST_F(AnnoAppLifecycleTest, StopTearsDownInOrderAndReportsStopped) {
  StartApp(0, true);
  EXPECT_EQ(app_.Stop(), 0u);

  Journal expected{"remote.destroyed"};  // with its documents already taken away
  for (const std::string& line : SharerCanvasTeardown()) expected.push_back(line);
  for (const std::string& line : ToolsDestroyed(parts_.tool_codes)) expected.push_back(line);
  // The comparison covers the whole journal, so an extra, missing or moved step fails as well:
  // first the remote view, then the local canvas, and last the tools one by one.
  EXPECT_EQ(parts_.journal, expected);
  // The sharer's canvas view is gone (host event 2 without view), then the stop.
  EXPECT_EQ(observer_.events, (std::vector<Event>{{CAnnoApp::kHostEventCanvasView, 0, 0},
                                                  {CAnnoApp::kHostEventStopped, 0, 0}}));
  EXPECT_EQ(app_.LocalView(), nullptr);
  EXPECT_EQ(app_.RemoteView(), nullptr);
  EXPECT_EQ(app_.Document(), nullptr);
  EXPECT_NE(app_.Tools(), nullptr);  // kept, empty, for the next start
  // With no local view there is no window to report and the answer is 1. A started application
  // whose window could not be made answers 0 instead and reports zeros.
  EXPECT_EQ(app_.ReportCanvasWindow(), 1u);
}

TEST_F(AnnoAppLifecycleTest, AnAttendeeLosesBothDocumentsAndReportsNoCanvasView) {
  StartApp(0, false);
  EXPECT_EQ(app_.Stop(), 0u);
  EXPECT_EQ(app_.ViewerDocument(), nullptr);
  EXPECT_EQ(parts_.journal.front(), "remote.destroyed");
  // The mode is the same as in the sharer's stop above, so the role alone makes the difference:
  // there is no canvas view event, just the stop.
  EXPECT_EQ(observer_.Codes(), std::vector<uint32_t>{CAnnoApp::kHostEventStopped});
}

TEST_F(AnnoAppLifecycleTest, TheSecondApplicationReportsItsWindowGoneAndDropsItsMenu) {
  BeginApp(true);
  EXPECT_EQ(app_.Stop(), 0u);
  const Journal& journal = parts_.journal;
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "remote.destroyed");
  EXPECT_EQ(journal[1], "menu.destroyed");
  // Ending the editing is the first step of the canvas teardown, so finding it at index 2 shows
  // that both the remote view and the menu are gone before the canvas is touched.
  EXPECT_EQ(journal[2], "tool1.EndEditing");  // the pen BeginAnnotate selected
  ASSERT_GE(observer_.events.size(), 1u);
  // The event still carries the window's number although the window is torn down in the same call.
  // Checking the first and the last event leaves room for others between them.
  EXPECT_EQ(observer_.events.front(),
            (Event{CAnnoApp::kHostEventCanvasWindow, 3, RecordingWindow::kWindowNumber}));
  EXPECT_EQ(observer_.events.back().code, CAnnoApp::kHostEventStopped);
}

TEST_F(AnnoAppLifecycleTest, WithoutAWindowTheToolIsLeftAloneAndAMissingSaverFails) {
  // Both switches must be set before StartApp, because the parts are made during the start.
  parts_.make_window = false;
  parts_.make_file_saver = false;
  StartApp(0, true);
  EXPECT_EQ(app_.Stop(), 1u);  // no file saver to take down
  // Without a window the canvas steps drop out: no tool is ended, no layer removed, no compositor
  // disposed of. The name tags now go after the view, while in the full teardown they go before
  // it.
  Journal expected{"remote.destroyed", "view.destroyed", "name_tags.destroyed", "tools.Clear"};
  for (const std::string& line : ToolsDestroyed(parts_.tool_codes)) expected.push_back(line);
  EXPECT_EQ(parts_.journal, expected);
  // A sharer in mode 0 normally reports the canvas view gone. Without a window that event is left
  // out, but the stop is still reported although Stop answered 1.
  EXPECT_EQ(observer_.Codes(), std::vector<uint32_t>{CAnnoApp::kHostEventStopped});
}

// The tool set survives a teardown and is only emptied. So Uninit writes nothing before the first
// start, but a repeated Uninit after one clears the already empty set again and still answers 0.
TEST_F(AnnoAppLifecycleTest, UninitWithoutViewsOnlyClearsTheTools) {
  EXPECT_EQ(app_.Uninit(), 0u);
  EXPECT_TRUE(parts_.journal.empty());  // not even a tool set yet
  StartApp(0, true);
  ASSERT_EQ(app_.Uninit(), 0u);
  Forget();
  EXPECT_EQ(app_.Uninit(), 0u);
  EXPECT_EQ(parts_.journal, Journal{"tools.Clear"});
}

TEST_F(AnnoAppLifecycleTest, AStoppedApplicationStartsAgain) {
  StartApp(0, true);
  ASSERT_EQ(app_.Stop(), 0u);
  // StartApp asserts that Start answers 0, so this call shows that the refusal of a second start
  // ends with Stop.
  StartApp(0, true);
  EXPECT_NE(app_.Document(), nullptr);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 0u);
}

TEST_F(AnnoAppLifecycleTest, DestroyingUninitsThenReportsStoppedThenDropsTheTools) {
  // The test has to destroy the application midway, which it cannot do with the fixture's member.
  // The factory and the observer are locals declared earlier because the destructor still writes
  // to both.
  RecordingPartsFactory parts;
  RecordingAppObserver observer;
  auto app = std::make_unique<CAnnoApp>(parts);
  app->SetObserver(&observer);
  const tagAnnoCreateRecord record = CreateRecord(0, false);
  ASSERT_EQ(app->Start(&record, 0), 0u);
  app.reset();
  EXPECT_EQ(observer.Codes(), (std::vector<uint32_t>{CAnnoApp::kHostEventStarted,
                                                     CAnnoApp::kHostEventStopped}));
  ASSERT_FALSE(parts.journal.empty());
  // Stop keeps the tool set for a later start, so the set itself goes only with the application,
  // as the very last step.
  EXPECT_EQ(parts.journal.back(), "tools.destroyed");
}

// ---- BeginAnnotate and EndAnnotate --------------------------------------------------------------

TEST_F(AnnoAppLifecycleTest, BeginAnnotateShowsThePenTheWindowAndThePageMenu) {
  // BeginApp is not used because it forgets the events and journal lines examined here.
  app_.SetObserver(&observer_);
  const tagAnnoCreateRecord record = CreateRecord(1, true);
  uint32_t second_flags = 0x44;
  ASSERT_EQ(app_.BeginAnnotate(&record, &second_flags), 0u);
  EXPECT_EQ(app_.Settings().second_flags, 0x44u);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 1u);
  EXPECT_EQ(parts_.window->visible, std::vector<bool>{true});
  ASSERT_NE(parts_.menu, nullptr);
  EXPECT_EQ(parts_.menu->placement.canvas_view, FakeCanvasView());
  const Journal& journal = parts_.journal;
  // Building the parts writes lines of its own first. Comparing from "menu.made" to the end checks
  // the menu's three steps and also that nothing follows them.
  const auto made = std::find(journal.begin(), journal.end(), "menu.made");
  ASSERT_NE(made, journal.end());
  EXPECT_EQ(Journal(made, journal.end()), (Journal{"menu.made", "menu.Init", "menu.Show"}));

  const uint64_t window = RecordingWindow::kWindowNumber;
  const uint64_t canvas = reinterpret_cast<uint64_t>(FakeCanvasView());
  // Event 7 is reported three times, told apart by its data: 0 and 1 carry the window's number, 8
  // carries the canvas view's address as a 64-bit integer.
  EXPECT_EQ(observer_.events, (std::vector<Event>{{7, 0, window}, {7, 1, window}, {7, 8, canvas}}));

  // The local views hear that this whiteboard page is shown now.
  CAnnoDoc* document = app_.Document();
  ASSERT_NE(document, nullptr);
  // The loop below checks only events of one kind and would pass if there were none, so this mark
  // proves that at least one was seen.
  bool switched = false;
  for (const auto& [kind, event] : parts_.view->doc_events) {
    if (kind != AnnoDocEventKind::kSwitchWhiteboard) continue;
    switched = true;
    EXPECT_EQ(event.user_id, document->LocalUserId());
    EXPECT_EQ(event.doc_id, document->GetDocId());
    EXPECT_EQ(event.page_id, document->CurrentPageId());
    EXPECT_EQ(event.scale, 1.0f);
  }
  EXPECT_TRUE(switched);
  // The remote view must not hear of the switch. Its recorder keeps only the kinds of the events,
  // so the search compares kinds alone.
  EXPECT_TRUE(parts_.remote->doc_events.empty() ||
              std::find(parts_.remote->doc_events.begin(), parts_.remote->doc_events.end(),
                        AnnoDocEventKind::kSwitchWhiteboard) == parts_.remote->doc_events.end());
}

TEST_F(AnnoAppLifecycleTest, BeginAnnotateAgainKeepsTheMenuAndShowsItOnly) {
  BeginApp(true);
  const tagAnnoCreateRecord record = CreateRecord(1, true);
  EXPECT_EQ(app_.BeginAnnotate(&record, nullptr), 0u);
  // BeginApp emptied the journal, so the counts cover the second call alone: no menu made, one
  // shown. Unlike Start, BeginAnnotate may be repeated, and it takes a null second argument.
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "menu.made"), 0);
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "menu.Show"), 1);
}

TEST_F(AnnoAppLifecycleTest, AnAttendeesSecondApplicationHasNoPageMenu) {
  BeginApp(false);
  EXPECT_EQ(parts_.menu, nullptr);
}

TEST_F(AnnoAppLifecycleTest, BeginAnnotateIsRefusedOffTheCreatingThreadOrInAnotherMode) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool other_thread;
  };
  const std::vector<Case> cases = {{"mode 0", 0, false}, {"mode 3", 3, false},
                                   {"other thread", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagAnnoCreateRecord record = CreateRecord(c.mode, true);
    // Both results start at the value that would fail the test, so a call that never ran cannot
    // pass. The two calls share one lambda because their answers depend on the calling thread.
    uint32_t result = 0;
    bool took_effect = true;
    const auto begin = [&] {
      result = app_.BeginAnnotate(&record, nullptr);
      took_effect = app_.BeginAnnotateTookEffect(&record);
    };
    if (c.other_thread) {
      std::thread other(begin);
      // Joining before the results are read keeps the two threads from touching them at the same
      // time.
      other.join();
    } else {
      begin();
    }
    EXPECT_EQ(result, 1u);
    EXPECT_FALSE(took_effect);
    EXPECT_EQ(app_.LocalView(), nullptr);
    EXPECT_TRUE(parts_.journal.empty());
  }
  // And once begun, a call from elsewhere still changes nothing, and did not take effect there.
  BeginApp(true);
  const tagAnnoCreateRecord record = CreateRecord(1, true);
  // Asked on the creating thread the answer is true, so the false from the other thread below is
  // due to the thread and not to the record.
  EXPECT_TRUE(app_.BeginAnnotateTookEffect(&record));
  uint32_t result = 0;
  bool took_effect = true;
  std::thread other([&] {
    result = app_.BeginAnnotate(&record, nullptr);
    took_effect = app_.BeginAnnotateTookEffect(&record);
  });
  other.join();
  EXPECT_EQ(result, 1u);
  EXPECT_FALSE(took_effect);
  EXPECT_TRUE(parts_.journal.empty());
}

TEST_F(AnnoAppLifecycleTest, EndAnnotateStopsHidesAndReportsTheWindowEnded) {
  BeginApp(true);
  EXPECT_EQ(app_.EndAnnotate(), 0u);
  EXPECT_TRUE(parts_.view->stopped);
  // BeginAnnotate had selected the pen, type 1, and ending goes back to tool 0.
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 0u);
  EXPECT_EQ(parts_.window->visible.back(), false);
  EXPECT_EQ(observer_.events,
            (std::vector<Event>{{7, 2, RecordingWindow::kWindowNumber}}));
  // The menu is hidden and not destroyed, so a later BeginAnnotate can show the same one again.
  EXPECT_EQ(parts_.journal.back(), "menu.Hide");
  // Beginning again clears the stopped mark.
  const tagAnnoCreateRecord record = CreateRecord(1, true);
  EXPECT_EQ(app_.BeginAnnotate(&record, nullptr), 0u);
  EXPECT_FALSE(parts_.view->stopped);
}

TEST_F(AnnoAppLifecycleTest, EndAnnotateWithoutViewIsNothingAndWithoutObserverFails) {
  EXPECT_EQ(app_.EndAnnotate(), 0u);
  BeginApp(true);
  app_.RemoveObserver();
  // The 1 stands for the report that had nobody to go to.
  EXPECT_EQ(app_.EndAnnotate(), 1u);
  EXPECT_TRUE(parts_.view->stopped);  // the other steps still ran
  EXPECT_EQ(parts_.window->visible.back(), false);
}

// ---- Hide and Show ------------------------------------------------------------------------------

TEST_F(AnnoAppLifecycleTest, HideAndShowWithoutAViewDoNothing) {
  EXPECT_EQ(app_.Hide(), 0u);
  EXPECT_EQ(app_.Show(), 0u);
}

TEST_F(AnnoAppLifecycleTest, HideOverASharedScreenHidesTheWindowAndRefreshes) {
  StartApp(0, true);
  EXPECT_EQ(app_.Hide(), 0u);
  EXPECT_TRUE(parts_.view->hidden);
  EXPECT_EQ(parts_.window->visible, std::vector<bool>{false});
  EXPECT_EQ(parts_.view->refreshes, 1);
  // A hidden view takes no tool changes.
  EXPECT_EQ(app_.SelectTool(2, nullptr), 0u);
  // SelectTool answered 0 all the same, so the answer does not tell a caller whether the tool
  // changed.
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 0u);

  EXPECT_EQ(app_.Show(), 0u);
  EXPECT_FALSE(parts_.view->hidden);
  EXPECT_EQ(parts_.window->visible, (std::vector<bool>{false, true}));
}

TEST_F(AnnoAppLifecycleTest, HideInOtherModesOnlyMarksTheView) {
  StartApp(3, true);
  EXPECT_EQ(app_.Hide(), 0u);
  EXPECT_TRUE(parts_.view->hidden);
  // In mode 3 the window is never told to hide and the view is not refreshed. Only the mark on the
  // view changes.
  EXPECT_TRUE(parts_.window->visible.empty());
  EXPECT_EQ(parts_.view->refreshes, 0);
}

TEST_F(AnnoAppLifecycleTest, HideAndShowWithoutAWindowFail) {
  parts_.make_window = false;
  StartApp(0, true);
  EXPECT_EQ(app_.Hide(), 1u);
  EXPECT_EQ(parts_.view->refreshes, 1);  // the remaining steps still ran
  EXPECT_EQ(app_.Show(), 1u);
  EXPECT_FALSE(parts_.view->hidden);
}

TEST_F(AnnoAppLifecycleTest, HideAndShowFromAnotherThreadFinishOnTheMainQueue) {
  StartApp(0, true);
  uint32_t hide_result = 9;
  std::thread worker([&] { hide_result = app_.Hide(); });
  // The join would never return if Hide waited for the main thread, which is blocked here. Its
  // answer 0 therefore means that the work was accepted, not that the view is hidden.
  worker.join();
  EXPECT_EQ(hide_result, 0u);
  EXPECT_FALSE(parts_.view->hidden);  // not yet: the work waits for the main thread
  EXPECT_TRUE(pump());
  EXPECT_TRUE(parts_.view->hidden);
  EXPECT_EQ(parts_.window->visible, std::vector<bool>{false});

  std::thread shower([&] { app_.Show(); });
  shower.join();
  EXPECT_TRUE(parts_.view->hidden);
  EXPECT_TRUE(pump());
  EXPECT_FALSE(parts_.view->hidden);
}

TEST_F(AnnoAppLifecycleTest, HidesAndShowsFromAnotherThreadWaitOnTheMainQueueOnceNewestFirst) {
  StartApp(0, true);
  // The count is taken first so that anything already waiting on the queue does not disturb the
  // comparison.
  const size_t before = port::rt::MainQueue::instance().pending();
  std::thread worker([&] {
    // Even turns hide and odd turns show. The last turn, i = 999, is a show, and its state is the
    // one that must win.
    for (int i = 0; i < 1000; ++i) i % 2 == 0 ? app_.Hide() : app_.Show();
  });
  worker.join();
  // A thousand calls add a single entry to the queue, so a busy caller cannot fill it up.
  EXPECT_EQ(port::rt::MainQueue::instance().pending(), before + 1);
  EXPECT_TRUE(pump());
  EXPECT_FALSE(parts_.view->hidden);
  EXPECT_EQ(parts_.window->visible, std::vector<bool>{true});  // the last, a show, alone
  EXPECT_EQ(parts_.view->refreshes, 0);                        // no hide ran
}

TEST_F(AnnoAppLifecycleTest, AHideQueuedForTheMainThreadIsDroppedWithItsApplication) {
  RecordingPartsFactory parts;
  auto app = std::make_unique<CAnnoApp>(parts);
  const tagAnnoCreateRecord record = CreateRecord(0, true);
  // Init is called directly because there is no observer: Start would build everything and then
  // answer 1 for the report it could not make.
  ASSERT_EQ(app->Init(&record, 0, 0, 0), 0u);
  std::thread worker([&] { app->Hide(); });
  worker.join();
  app.reset();
  // The lines are counted after the destruction, which writes to the journal itself. Only lines
  // added by the queued hide could change the number from here on.
  const size_t lines = parts.journal.size();
  EXPECT_TRUE(pump());
  EXPECT_EQ(parts.journal.size(), lines);  // nothing of the dead application ran
}

}  // namespace
}  // namespace anno_test
