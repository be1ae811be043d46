// The shared application operations as the whiteboard application answers them: tool sub-types,
// the canvas-window report, stop, page commands, tool formats and tool selection, and the
// document's size-limit event.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/whiteboard/app/dc_app_fixture.h"
#include "whiteboard/objs/dc_obj.h"

namespace dc_app_test {
namespace {

using Event = RecordingObserver::Event;

bool SameEvent(const Event& a, const Event& b) {
  return a.code == b.code && a.data == b.data && a.value == b.value;
}

TEST_F(DCAppTest, SubTypesMapOneToThreeThroughTheTableAndAllElseToOne) {
  CDCApp& app = StartApp();
  MakeLocalUser();
  app.SelectTool(1, nullptr);  // the view's events are not answered yet
  struct Case {
    uint32_t sub_mode;
    uint32_t expected;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 2}, Case{3, 3}, Case{4, 1}}) {
    SCOPED_TRACE(c.sub_mode);
    EXPECT_EQ(app.MapToolSubType(c.sub_mode), c.expected);
    parts_.tools->Tool(1)->sub_mode = c.sub_mode;
    uint32_t out = 0;
    EXPECT_EQ(app.GetToolSubType(1, &out), 0u);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(DCAppTest, TheCanvasWindowReportNamesWindowTwiceThenTheCanvasView) {
  CDCApp& app = StartApp();
  parts_.view->CreateLayers();
  ASSERT_NE(parts_.Window(), nullptr);
  observer_.events.clear();  // the layers' own news of the canvas view (host event 2)
  EXPECT_EQ(app.ReportCanvasWindow(), 0u);
  const uint64_t number = FakeWindow::kWindowNumber;
  const std::vector<Event> expected = {
      {7, 0, number, 0}, {7, 1, number, 0},
      {7, 8, reinterpret_cast<uint64_t>(parts_.Window()->CanvasView()), 0}};
  ASSERT_EQ(observer_.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(SameEvent(observer_.events[i], expected[i])) << i;
  }
  app.RemoveObserver();
  EXPECT_EQ(app.ReportCanvasWindow(), 1u);
}

TEST_F(DCAppTest, StopUninitialisesThenReportsTheStop) {
  CDCApp& app = StartApp();
  observer_.on_event = [&](uint32_t code) { parts_.journal.push_back("event " + std::to_string(code)); };
  parts_.journal.clear();
  EXPECT_EQ(app.Stop(), 0u);
  ASSERT_FALSE(parts_.journal.empty());
  EXPECT_EQ(parts_.journal.back(), "event 1");
  EXPECT_NE(std::find(parts_.journal.begin(), parts_.journal.end(), "view.destroyed"),
            parts_.journal.end());
  EXPECT_EQ(app.View(), nullptr);
  EXPECT_EQ(app.Document(), nullptr);
}

// Pages 18 and 19, 19 shown: the page operations reach the document's page commands.
TEST_F(DCAppTest, PageOperationsEndTheToolsInputThenGoThroughTheViewsCommands) {
  CDCApp& app = StartApp();
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  ShowPage(19);
  MakeLocalUser();
  app.SelectTool(1, nullptr);  // the view's events are not answered yet
  parts_.journal.clear();
  EXPECT_EQ(app.GotoPage(18), 0u);
  EXPECT_EQ(parts_.doc->GetActivePageID(), 18u);
  EXPECT_EQ(app.RemovePage(19), 0u);
  EXPECT_EQ(parts_.doc->GetPageByID(19), nullptr);
  EXPECT_EQ(app.AddPage(), 0u);
  uint32_t pages = 0;
  DataDoc()->GetPageCount(pages);
  EXPECT_EQ(pages, 2u);
  EXPECT_NE(parts_.doc->GetActivePageID(), 18u);  // the new page is shown
  app.PrevPage();
  app.NextPage();
  EXPECT_EQ(std::count(parts_.journal.begin(), parts_.journal.end(), "tool1.EndEditing"), 5);
}

TEST_F(DCAppTest, PageOperationsWithoutAViewAnswerOne) {
  CDCApp& app = MakeApp();
  EXPECT_EQ(app.AddPage(), 1u);
  EXPECT_EQ(app.GotoPage(1), 1u);
}

// The format the tool set reads back, and one whose every group differs from it.
tagAnnoToolFormat StoredFormat() {
  tagAnnoToolFormat format{};
  format.line.color_line.color = 0x111111;
  format.line.color_line.width = 3;
  format.fill.kind = 0;
  format.fill.color_fill.color = 0x222222;
  format.fill.color_fill.alpha = 0.25f;
  format.font.descriptor.size = 10;
  format.font.descriptor.field12 = 0x333333;
  return format;
}

tagAnnoToolProperty ChangeRecord(uint32_t selector) {
  tagAnnoToolProperty record{};
  record.format.line.color_line.color = 0xAAAAAA;
  record.format.line.color_line.width = 9;
  record.format.fill.kind = 1;
  record.format.fill.color_fill.color = 0xBBBBBB;
  record.format.fill.color_fill.alpha = 0.75f;
  record.format.font.descriptor.size = 30;
  record.format.font.descriptor.field12 = 0xCCCCCC;
  record.selector = selector;
  return record;
}

TEST_F(DCAppTest, UpdateToolFormatTakesOnlyTheSelectedGroup) {
  CDCApp& app = StartApp();
  parts_.tools->stored_format = StoredFormat();
  struct Case {
    uint32_t selector;
    std::function<void(tagAnnoToolFormat&)> change;  // what the selector takes from the record
  };
  const Case cases[] = {
      {6, [](tagAnnoToolFormat& f) { f.line.color_line.color = 0xAAAAAA; }},
      {1, [](tagAnnoToolFormat& f) {
         f.line.color_line.color = 0xAAAAAA;
         f.fill.color_fill.color = 0xBBBBBB;
       }},
      {2, [](tagAnnoToolFormat& f) { f.font.descriptor.field12 = 0xCCCCCC; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    const tagAnnoToolProperty record = ChangeRecord(c.selector);
    EXPECT_EQ(app.SetToolProperty(1, &record), 0u);
    ASSERT_FALSE(parts_.tools->set_calls.empty());
    tagAnnoToolFormat expected = StoredFormat();
    c.change(expected);
    EXPECT_EQ(std::memcmp(&parts_.tools->set_calls.back().format, &expected, sizeof expected), 0);
  }
  // A selector beyond the groups changes nothing.
  const tagAnnoToolProperty none = ChangeRecord(8);
  EXPECT_EQ(app.SetToolProperty(1, &none), 0u);
  EXPECT_EQ(parts_.tools->set_calls.size(), 3u);
}

// The right to change tools is bit 1 of the local user's fourth privilege value; without a local
// user there is none.
TEST_F(DCAppTest, ASelectionThePrivilegesRefuseMakesToolZeroCurrent) {
  CDCApp& app = StartApp();
  app.SelectTool(9, nullptr);
  ASSERT_NE(parts_.view->CurrentTool(), nullptr);
  EXPECT_EQ(parts_.view->CurrentTool()->ToolType(), 0u);
  MakeLocalUser(true);
  app.SelectTool(9, nullptr);
  EXPECT_EQ(parts_.view->CurrentTool()->ToolType(), 9u);
  MakeLocalUser(false);
  app.SelectTool(9, nullptr);
  EXPECT_EQ(parts_.view->CurrentTool()->ToolType(), 0u);
  // A type without tool is refused and changes nothing.
  MakeLocalUser(true);
  EXPECT_EQ(app.SelectTool(40, nullptr), 1u);
  EXPECT_EQ(parts_.view->CurrentTool()->ToolType(), 0u);
}

TEST_F(DCAppTest, TheDocumentSizeLimitReachesTheViewInMebibytes) {
  StartApp();
  DocEventTap& tap = TapDocEvents();
  app_->OnDocSizeLimit(524'288'000);
  ASSERT_EQ(tap.events.size(), 1u);
  EXPECT_EQ(tap.events[0].kind, 19u);
  EXPECT_EQ(tap.events[0].data.flag, 1u);
  EXPECT_EQ(tap.events[0].data.value_a, 500u);
}

// Two objects whose pictures are made outside ask for them in turn; the clock hands the oldest
// request to the view, which the document then forgets.
TEST_F(DCAppTest, TheClockHandsTheOldestQueuedEntryToTheViewAsEventSeventeen) {
  CDCApp& app = StartApp();
  EXPECT_FALSE(app.ApplyNextQueuedDocEntry());
  ASSERT_TRUE(OpenDocument(app));
  ShowPage(18);
  const auto first = AddFallbackDrawnObj(18);
  const auto second = AddFallbackDrawnObj(18);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    const wbsdk::ScopedWBSdkContext scope = SdkScope();
    for (const auto& object : {first, second}) {
      const std::shared_ptr<CDCObj> drawable = CreateDCObjFromElement(object);
      ASSERT_NE(drawable, nullptr);
      parts_.doc->CaptureObjectTransform(drawable.get());
    }
  }
  ASSERT_EQ(parts_.doc->QueuedRenderRequestCount(), 2u);
  const DCRenderRequest* oldest = parts_.doc->OldestRenderRequest();
  EXPECT_EQ(oldest->object_id, first->GetID());
  DocEventTap& tap = TapDocEvents();

  EXPECT_TRUE(app.ApplyNextQueuedDocEntry());
  ASSERT_EQ(tap.events.size(), 1u);
  EXPECT_EQ(tap.events[0].kind, 17u);
  EXPECT_EQ(tap.events[0].data.id, ~uint64_t{0});
  EXPECT_EQ(tap.events[0].data.entry, oldest);
  ASSERT_EQ(parts_.doc->QueuedRenderRequestCount(), 1u);
  EXPECT_EQ(parts_.doc->OldestRenderRequest()->object_id, second->GetID());
}

}  // namespace
}  // namespace dc_app_test
