// The host operations of a started annotation application over recording parts: view commands,
// tool formats and properties, tool selection, users, received data, window and page background,
// view events that reach the tools, and finding the page to render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "port/sys/platform_facts.h"
#include "tests/engine/anno_app_fixture.h"

namespace anno_test {
namespace {

using AnnoAppOperationsTest = AnnoAppFixture;
using Event = RecordingAppObserver::Event;

// This is for tests that care that a step happened but not where in the journal it stands. The
// whole line has to match, not a part of it.
bool Contains(const Journal& journal, const std::string& line) {
  return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// ---- View commands ------------------------------------------------------------------------------

TEST_F(AnnoAppOperationsTest, ViewCommandsEndTheToolsInputFirst) {
  struct Case {
    const char* name;
    // Each call takes the application as an argument, so the same table can be run twice: before
    // the start, where each call must fail, and after it.
    std::function<uint32_t(CAnnoApp&)> call;
    uint32_t code;
    uint32_t argument;
  };
  const std::vector<Case> cases = {
      {"RemoveUserAnnoObj", [](CAnnoApp& app) { return app.RemoveUserAnnoObj(0x1C09, 0); }, 25,
       0x1C09},
      {"RemoveOthersAnnoObj", [](CAnnoApp& app) { return app.RemoveOthersAnnoObj(0x1C0A, 0); },
       26, 0x1C0A},
      {"AddPage", [](CAnnoApp& app) { return app.AddPage(); }, 38, 0},
      {"RemovePage", [](CAnnoApp& app) { return app.RemovePage(0x1C03); }, 39, 0x1C03},
      {"PrevPage", [](CAnnoApp& app) { return app.PrevPage(); }, 40, 0},
      {"NextPage", [](CAnnoApp& app) { return app.NextPage(); }, 41, 0},
      {"GotoPage", [](CAnnoApp& app) { return app.GotoPage(0x1C02); }, 42, 0x1C02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(app_), 1u);  // no local view yet
  }
  StartApp(0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied on each turn, so the single command and the single journal line
    // below belong to this case.
    parts_.view->commands.clear();
    parts_.journal.clear();
    EXPECT_EQ(c.call(app_), 0u);
    ASSERT_EQ(parts_.view->commands.size(), 1u);
    EXPECT_EQ(parts_.view->commands[0].code, c.code);
    EXPECT_EQ(parts_.view->commands[0].argument, c.argument);
    EXPECT_EQ(parts_.view->commands[0].flag, 0u);
    // The view keeps commands in a list of its own, so the journal shows just what the tool was
    // asked: to end its editing, and not to deactivate or reset. Tool 0 is the one the start
    // selected.
    EXPECT_EQ(parts_.journal, Journal{"tool0.EndEditing"});
  }
}

TEST_F(AnnoAppOperationsTest, RemoveAllSendsCommand27ForASharerAnd28ForAnAttendee) {
  const std::vector<std::pair<bool, uint32_t>> cases = {{true, 27}, {false, 28}};
  for (const auto& [sharer, code] : cases) {
    SCOPED_TRACE(sharer ? "sharer" : "attendee");
    RecordingPartsFactory parts;
    CAnnoApp app(parts);
    const tagAnnoCreateRecord record = CreateRecord(0, sharer);
    // Init builds the parts without reporting anything, so these applications need no observer to
    // get the answer 0.
    ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);
    // This makes sure that there is a current tool whose editing the command can end. The lines it
    // writes are cleared before the command is sent.
    ASSERT_EQ(app.SelectTool(0, nullptr), 0u);
    parts.journal.clear();
    EXPECT_EQ(app.RemoveAllAnnoObj(), 0u);
    ASSERT_EQ(parts.view->commands.size(), 1u);
    EXPECT_EQ(parts.view->commands[0].code, code);
    EXPECT_EQ(parts.view->commands[0].argument, 0u);
    EXPECT_EQ(parts.journal, Journal{"tool0.EndEditing"});
  }
}

TEST_F(AnnoAppOperationsTest, AFailingToolEndStillSendsTheCommand) {
  StartApp(0, true);
  // Setting the result makes the calls to the tool fail. The failure shows in the answer of
  // AddPage but does not hold the command back, so a 1 from a view command does not mean that the
  // page was not asked for.
  parts_.tools->Tool(0)->result = 1;
  EXPECT_EQ(app_.AddPage(), 1u);
  EXPECT_EQ(parts_.view->commands.size(), 1u);
}

TEST_F(AnnoAppOperationsTest, DocumentCommandsNeedADocument) {
  EXPECT_EQ(app_.Undo(), 1u);
  EXPECT_EQ(app_.Redo(), 1u);
  EXPECT_EQ(app_.DocCommand56(), 1u);
  EXPECT_EQ(app_.DocCommand55(), 1u);
}

// ---- Tool formats and properties ----------------------------------------------------------------

tagAnnoToolFormat FormatWith(uint32_t line_color, uint32_t fill_color, uint32_t font_word,
                             uint8_t font_size, float fill_alpha, int32_t fill_kind,
                             uint32_t width) {
  tagAnnoToolFormat format;
  // The tests compare whole formats with memcmp, which also looks at any padding between fields.
  // Clearing all the bytes first makes two formats with equal fields equal in memory too.
  std::memset(&format, 0, sizeof(format));
  // The header lengths are the same in every format made here, so a difference found by memcmp
  // comes from one of the parameters or from a header that the application changed.
  format.line.header_length = 44;
  format.fill.header_length = 28;
  format.line.color_line.color = line_color;
  format.fill.color_fill.color = fill_color;
  format.font.descriptor.field12 = font_word;
  format.font.descriptor.size = font_size;
  format.fill.color_fill.alpha = fill_alpha;
  format.fill.kind = fill_kind;
  format.line.color_line.width = width;
  return format;
}

TEST_F(AnnoAppOperationsTest, SetToolPropertyTakesOnlyTheSelectedParts) {
  StartApp(0, true);
  // The two formats differ in each of the seven parameters, so a field taken from the wrong one
  // cannot go unnoticed.
  const tagAnnoToolFormat current = FormatWith(0x111111, 0x222222, 0x333, 9, 0.25f, 0, 2);
  const tagAnnoToolFormat given = FormatWith(0xAAAAAA, 0xBBBBBB, 0xCCC, 30, 0.75f, 1, 7);
  parts_.tools->stored_format = current;
  parts_.tools->stored_size = {0, 0, 40, 30};

  struct Case {
    uint32_t selector;
    tagAnnoToolFormat expected;
  };
  // Selector 0 takes the given format whole. The others replace a part of the current one: 1 both
  // colors, 2 the font word, 3 the font size, 4 the fill's alpha and kind together, 5 the line
  // width. With selector 5 the width goes from 2 to 7 and the rest keeps the current values.
  const std::vector<Case> cases = {
      {0, given},
      {1, FormatWith(0xAAAAAA, 0xBBBBBB, 0x333, 9, 0.25f, 0, 2)},
      {2, FormatWith(0x111111, 0x222222, 0xCCC, 9, 0.25f, 0, 2)},
      {3, FormatWith(0x111111, 0x222222, 0x333, 30, 0.25f, 0, 2)},
      {4, FormatWith(0x111111, 0x222222, 0x333, 9, 0.75f, 1, 2)},
      {5, FormatWith(0x111111, 0x222222, 0x333, 9, 0.25f, 0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    parts_.tools->set_calls.clear();
    tagAnnoToolProperty property{given, c.selector};
    EXPECT_EQ(app_.SetToolProperty(2, &property), 0u);
    ASSERT_EQ(parts_.tools->set_calls.size(), 1u);
    const RecordingToolSet::FormatCall& call = parts_.tools->set_calls[0];
    EXPECT_EQ(call.code, 2);
    // A property carries no size, so the one stored with the tool, 40 by 30, has to be read and
    // handed back unchanged. Otherwise changing a color would also lose the size.
    EXPECT_EQ(call.size.right, 40);
    EXPECT_EQ(call.size.bottom, 30);
    EXPECT_EQ(std::memcmp(&call.format, &c.expected, sizeof(tagAnnoToolFormat)), 0);
  }
}

TEST_F(AnnoAppOperationsTest, SetToolPropertyRefusesUnknownSelectorsAndMissingRecords) {
  StartApp(0, true);
  // Selector 6 is the first one past the known range of 0 to 5.
  tagAnnoToolProperty property{FormatWith(1, 2, 3, 4, 0.5f, 1, 6), 6};
  EXPECT_EQ(app_.SetToolProperty(2, &property), 0u);  // the format could be read
  EXPECT_TRUE(parts_.tools->set_calls.empty());
  EXPECT_EQ(app_.SetToolProperty(2, nullptr), 1u);
}

TEST_F(AnnoAppOperationsTest, SetToolPropertyForACodeWithoutToolStartsFromAnEmptyFormat) {
  StartApp(0, true);
  // The stored format is filled on purpose: if it were used as the base for a code without a tool,
  // its font and width would show up in the comparison.
  parts_.tools->stored_format = FormatWith(0x111111, 0x222222, 0x333, 9, 0.25f, 0, 2);
  tagAnnoToolProperty property{FormatWith(0xAAAAAA, 0xBBBBBB, 0, 0, 0.0f, 0, 0), 1};
  // The set refuses code 8 (no tool), which the answer does not show.
  EXPECT_EQ(app_.SetToolProperty(8, &property), 0u);
  // The recording set notes the call even though it refuses the code, which lets the test see the
  // format that was put together.
  ASSERT_EQ(parts_.tools->set_calls.size(), 1u);
  // Empty here means zero except for the two header lengths, 44 and 28, which FormatWith also puts
  // into the expected format. On top of that come the two colors of selector 1.
  const tagAnnoToolFormat expected = FormatWith(0xAAAAAA, 0xBBBBBB, 0, 0, 0.0f, 0, 0);
  EXPECT_EQ(std::memcmp(&parts_.tools->set_calls[0].format, &expected, sizeof(expected)), 0);
}

TEST_F(AnnoAppOperationsTest, SetToolAndGetToolFormatGoThroughTheToolSet) {
  tagAnnoRect size{1, 2, 3, 4};
  tagAnnoToolFormat format = FormatWith(5, 6, 7, 8, 0.5f, 1, 3);
  // The tool set is made during the start, so until then both calls fail even with good arguments.
  EXPECT_EQ(app_.SetTool(1, &size, &format), 1u);  // no tool set before the start
  EXPECT_EQ(app_.GetToolFormat(1, &size, &format), 1u);
  StartApp(0, true);
  EXPECT_EQ(app_.SetTool(1, &size, &format), 0u);
  ASSERT_EQ(parts_.tools->set_calls.size(), 1u);
  EXPECT_EQ(parts_.tools->set_calls[0].size.bottom, 4);
  EXPECT_EQ(parts_.tools->set_calls[0].format.line.color_line.width, 3u);
  EXPECT_EQ(app_.SetTool(8, &size, &format), 1u);
  // The largest 32-bit code has to be refused like any other code without a tool, and must not be
  // taken as an index.
  EXPECT_EQ(app_.SetTool(0xFFFFFFFF, &size, &format), 1u);
  EXPECT_EQ(app_.SetTool(1, nullptr, &format), 1u);
  EXPECT_EQ(app_.SetTool(1, &size, nullptr), 1u);

  // The recording set answers reads from these two fields, so the values read back for code 5 do
  // not come from the SetTool calls above.
  parts_.tools->stored_size = {0, 0, 16, 16};
  parts_.tools->stored_format = FormatWith(0xABCDEF, 0, 0, 12, 0, 0, 4);
  tagAnnoRect read_size{};
  tagAnnoToolFormat read_format{};
  EXPECT_EQ(app_.GetToolFormat(5, &read_size, &read_format), 0u);
  EXPECT_EQ(read_size.right, 16);
  EXPECT_EQ(read_format.line.color_line.color, 0xABCDEFu);
  EXPECT_EQ(app_.GetToolFormat(5, nullptr, &read_format), 1u);
  EXPECT_EQ(app_.GetToolFormat(5, &read_size, nullptr), 1u);
}

// ---- Tool selection -----------------------------------------------------------------------------

TEST_F(AnnoAppOperationsTest, SelectToolSwitchesTheViewsTool) {
  EXPECT_EQ(app_.SelectTool(2, nullptr), 1u);  // no local view
  StartApp(0, true);
  EXPECT_EQ(app_.SelectTool(2, nullptr), 0u);
  // The old tool is let go before the new one is activated, and the view learns of the new tool
  // last. So two tools are never active at once.
  EXPECT_EQ(parts_.journal,
            (Journal{"tool0.Deactivate", "tool2.Activate", "view.SetCurrentTool 2"}));
  EXPECT_EQ(app_.SelectTool(8, nullptr), 1u);  // no tool of that type
  // A refused type leaves the earlier choice in place, so the view is not left without a tool.
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 2u);
}

TEST_F(AnnoAppOperationsTest, TheSpotlightNeedsAccessibilityTrustOverASharedScreen) {
  struct Case {
    const char* name;
    uint32_t mode;
    port::sys::OperatingSystemVersion version;
    bool trusted;
    uint32_t expected_tool;
    size_t prompts;
  };
  // The first two cases differ only in trust: without it the view stays on tool 0 although
  // SelectTool answers 0. The prompt count shows when trust is asked for at all: in mode 0 on
  // system 10.14.0, but not on 10.13.6, nor in mode 3 even on 15.0.0.
  const std::vector<Case> cases = {
      {"trusted", 0, {10, 14, 0}, true, 3, 1},
      {"not trusted", 0, {10, 14, 0}, false, 0, 1},
      {"older system", 0, {10, 13, 6}, false, 3, 0},
      {"other mode", 3, {15, 0, 0}, false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The system version stays set until reset_platform_facts, so the loop overrides it in each
    // case and the reset after the loop keeps it out of later tests.
    ASSERT_TRUE(port::sys::set_operating_system_version(c.version));
    RecordingPartsFactory parts;
    parts.trusted = c.trusted;
    CAnnoApp app(parts);
    const tagAnnoCreateRecord record = CreateRecord(c.mode, true);
    ASSERT_EQ(app.Init(&record, 0, 0, 0), 0u);
    EXPECT_EQ(app.SelectTool(3, nullptr), 0u);
    EXPECT_EQ(parts.view->current_tool->ToolType(), c.expected_tool);
    EXPECT_EQ(parts.trust_prompts.size(), c.prompts);
    if (!parts.trust_prompts.empty()) {
      EXPECT_TRUE(parts.trust_prompts[0]);  // asked with prompt
    }
  }
  port::sys::reset_platform_facts();
}

TEST_F(AnnoAppOperationsTest, AccessibilityTrustOnlyConcernsTheSpotlight) {
  // With trust switched off, the answers below can only be 0 because the question was not asked,
  // which the empty prompt list confirms.
  parts_.trusted = false;
  uint32_t tool_type = 2;
  EXPECT_EQ(app_.IsAccessibilityTrusted(&tool_type), 0u);
  EXPECT_EQ(tool_type, 2u);
  EXPECT_EQ(app_.IsAccessibilityTrusted(nullptr), 0u);
  EXPECT_TRUE(parts_.trust_prompts.empty());
}

TEST_F(AnnoAppOperationsTest, CurrentToolTypeAndSubType) {
  // The 9 is neither a type nor a sub type expected here, so a call that left the output untouched
  // would be noticed.
  uint32_t out = 9;
  EXPECT_EQ(app_.GetCurrentToolType(&out), 0u);  // no tool: type 0
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(app_.GetToolSubType(0, &out), 1u);
  StartApp(0, true);
  ASSERT_EQ(app_.SelectTool(1, nullptr), 0u);
  EXPECT_EQ(app_.GetCurrentToolType(&out), 0u);
  EXPECT_EQ(out, 1u);
  // Each pair is a tool's sub mode and the sub type expected for it. Several modes share one
  // answer: 1 and 2 both give 2, while 0 and 4 both give 1.
  const std::vector<std::pair<uint32_t, uint32_t>> sub_types = {
      {0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 1}};
  for (const auto& [sub_mode, expected] : sub_types) {
    SCOPED_TRACE(sub_mode);
    parts_.tools->Tool(1)->sub_mode = sub_mode;
    out = 9;
    EXPECT_EQ(app_.GetToolSubType(1, &out), 0u);
    EXPECT_EQ(out, expected);
  }
  out = 9;
  EXPECT_EQ(app_.GetToolSubType(2, &out), 1u);  // not the current tool's type
  // The output is set to 0 even though the call fails, so a caller's old value does not survive a
  // refused question.
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(app_.GetToolSubType(1, nullptr), 1u);
  EXPECT_EQ(app_.GetCurrentToolType(nullptr), 1u);
}

// ---- View events that reach the tools -----------------------------------------------------------

TEST_F(AnnoAppOperationsTest, ViewEventsSelectToolsAndSetProperties) {
  StartApp(0, true);
  // For event 1 the first field is the tool type itself. Event 14 below carries the address of the
  // type in the same field, so the two must not be mixed up.
  tagAnnoViewEvent select{2, 0};
  EXPECT_EQ(app_.OnViewEvent(1, &select), 0u);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 2u);

  uint32_t tool_type = 5;
  tagAnnoViewEvent select_by_pointer{reinterpret_cast<uint64_t>(&tool_type), 0};
  EXPECT_EQ(app_.OnViewEvent(14, &select_by_pointer), 0u);
  EXPECT_EQ(parts_.view->current_tool->ToolType(), 5u);
  // A null address is passed over and still answered with 0, since there is no type to read.
  tagAnnoViewEvent no_pointer{0, 0};
  EXPECT_EQ(app_.OnViewEvent(14, &no_pointer), 0u);

  // Selector 5 takes the line width alone, so of this format just the 9 matters. The event carries
  // the tool code 7 in its first field and the property's address in its second.
  tagAnnoToolProperty property{FormatWith(0, 0, 0, 0, 0.0f, 0, 9), 5};
  tagAnnoViewEvent set_property{7, reinterpret_cast<uint64_t>(&property)};
  EXPECT_EQ(app_.OnViewEvent(29, &set_property), 0u);
  ASSERT_EQ(parts_.tools->set_calls.size(), 1u);
  EXPECT_EQ(parts_.tools->set_calls[0].code, 7);
  EXPECT_EQ(parts_.tools->set_calls[0].format.line.color_line.width, 9u);
}

TEST_F(AnnoAppOperationsTest, AnAttendeesDisplayScaleReachesToolsAndWindow) {
  StartApp(0, false);
  float scale = 2.0f;
  // Event 7 carries the address of a float, not the number itself, so the variable has to live as
  // long as the call.
  tagAnnoViewEvent event{reinterpret_cast<uint64_t>(&scale), 0};
  EXPECT_EQ(app_.OnViewEvent(7, &event), 0u);
  EXPECT_EQ(parts_.tools->scales, std::vector<float>{2.0f});
  EXPECT_EQ(parts_.window->display_scales, std::vector<float>{2.0f});

  // A scale that cannot be used is passed over (logged); the event still answers 0.
  float not_a_number = std::numeric_limits<float>::quiet_NaN();
  event.data = reinterpret_cast<uint64_t>(&not_a_number);
  EXPECT_EQ(app_.OnViewEvent(7, &event), 0u);
  event.data = 0;
  EXPECT_EQ(app_.OnViewEvent(7, &event), 0u);
  // Both lists still hold the one good scale, so neither the NaN nor the null address reached the
  // tools or the window.
  EXPECT_EQ(parts_.tools->scales.size(), 1u);
  EXPECT_EQ(parts_.window->display_scales.size(), 1u);
}

TEST_F(AnnoAppOperationsTest, ASharerIgnoresDisplayScaleEvents) {
  StartApp(0, true);
  // The start has already given a sharer's tools their scale. That entry is removed so that the
  // list shows only what the event does.
  parts_.tools->scales.clear();
  float scale = 2.0f;
  tagAnnoViewEvent event{reinterpret_cast<uint64_t>(&scale), 0};
  EXPECT_EQ(app_.OnViewEvent(7, &event), 0u);
  EXPECT_TRUE(parts_.tools->scales.empty());
  EXPECT_TRUE(parts_.window->display_scales.empty());
}

// ---- Users --------------------------------------------------------------------------------------

TEST_F(AnnoAppOperationsTest, SetUserIdReownsTheMainDocumentsPagesOnly) {
  // An attendee is used because that role has both documents, and the test is about which of them
  // follows the new id.
  StartApp(0, false);
  constexpr uint32_t kNewUser = 0x5400;
  CAnnoPage* page = app_.Document()->CurrentPage();
  ASSERT_NE(page, nullptr);
  // An id joins the user's bits with counter bits. A change of user must swap the former and keep
  // the latter: with the counter at 1, page 0x1C01 becomes 0x5401. The old values are read here
  // because the change is made in place.
  const uint32_t counter_bits = page->GetPageId() & CAnnoPageId::kCounterMask;
  const uint32_t viewer_page_id = app_.ViewerDocument()->CurrentPageId();
  const uint32_t doc_counter_bits = app_.Document()->GetDocId() & CAnnoDocId::kCounterMask;
  const uint32_t viewer_doc_id = app_.ViewerDocument()->GetDocId();

  EXPECT_EQ(app_.SetUserId(kNewUser), 0u);
  // The document, its factories and its pages follow the new user; the viewer document does not.
  EXPECT_EQ(app_.Document()->LocalUserId(), kNewUser);
  EXPECT_EQ(app_.Document()->GetDocId(), kNewUser | doc_counter_bits);
  EXPECT_EQ(app_.Document()->ObjFactory().LocalUserId(), kNewUser);
  EXPECT_EQ(app_.Document()->ArrowFactory().LocalUserId(), kNewUser);
  EXPECT_EQ(app_.ViewerDocument()->GetDocId(), viewer_doc_id);
  EXPECT_EQ(app_.GetId(), static_cast<int32_t>(kNewUser));
  EXPECT_EQ(app_.Settings().user_id, kNewUser);
  // This is the same page object as before the call: it is given a new id, not replaced, so
  // pointers to it stay good.
  EXPECT_EQ(page->GetPageId(), kNewUser | counter_bits);
  EXPECT_EQ(page->UserId(), kNewUser);
  EXPECT_EQ(app_.ViewerDocument()->CurrentPageId(), viewer_page_id);
}

TEST_F(AnnoAppOperationsTest, SetUserIdWithoutDocumentStillKeepsTheId) {
  // The 1 reports that there was no document to change. The id is still stored in the settings.
  EXPECT_EQ(app_.SetUserId(0x800), 1u);
  EXPECT_EQ(app_.GetId(), 0x800);
  EXPECT_EQ(app_.Settings().user_id, 0x800u);
}

TEST_F(AnnoAppOperationsTest, SetUserNameReachesBothDocuments) {
  EXPECT_EQ(app_.SetUserName(L"Lin"), 1u);  // no document
  EXPECT_EQ(app_.Settings().user_name, L"Lin");
  StartApp(0, false);
  // The name set before the start is not carried over. CreateRecord gives no name, and the
  // document falls back to "Attendee", as it does for the null name further down.
  EXPECT_EQ(app_.Document()->LocalUserName(), L"Attendee");
  EXPECT_EQ(app_.SetUserName(L"Mo"), 0u);
  EXPECT_EQ(app_.Document()->LocalUserName(), L"Mo");
  EXPECT_EQ(app_.ViewerDocument()->LocalUserName(), L"Mo");
  EXPECT_EQ(app_.SetUserName(nullptr), 0u);
  EXPECT_EQ(app_.Document()->LocalUserName(), L"Attendee");
}

TEST_F(AnnoAppOperationsTest, SetAttendeeNameFillsTheNameTags) {
  const std::wstring name = L"Ann";
  EXPECT_EQ(app_.SetAttendeeName(5, &name), 1u);  // no local view
  StartApp(0, true);
  EXPECT_EQ(app_.SetAttendeeName(5, &name), 0u);
  // The recorder keeps the names by user id, so this also checks that the id arrived with the
  // right name.
  EXPECT_EQ(parts_.name_tags->names.at(5), L"Ann");
  EXPECT_EQ(app_.SetAttendeeName(6, nullptr), 1u);
}

TEST_F(AnnoAppOperationsTest, RequestDrawAsksTheViewerDocumentOfAnAttendee) {
  EXPECT_EQ(app_.RequestDraw(), 0u);  // a fresh application counts as the sharer
  StartApp(0, true);
  EXPECT_EQ(app_.RequestDraw(), 0u);
  EXPECT_TRUE(parts_.remote->doc_events.empty());

  // The fixture's application is already running as a sharer and cannot be started again in the
  // other role, so the attendee needs one of its own.
  RecordingPartsFactory parts;
  CAnnoApp attendee(parts);
  const tagAnnoCreateRecord record = CreateRecord(0, false);
  ASSERT_EQ(attendee.Init(&record, 0, 0, 0), 0u);
  parts.remote->doc_events.clear();
  EXPECT_EQ(attendee.RequestDraw(), 0u);
  // The request travels from the application to the viewer document and from there to the remote
  // view, which observes it. The list was cleared after Init, so this one event is due to
  // RequestDraw.
  EXPECT_EQ(parts.remote->doc_events,
            std::vector<AnnoDocEventKind>{AnnoDocEventKind::kDocRequestDraw});
}

// ---- Received data ------------------------------------------------------------------------------

TEST_F(AnnoAppOperationsTest, ReceivedBytesGoToTheRemoteView) {
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_EQ(app_.ReceiveData(bytes, 3), 1u);  // no views
  StartApp(0, true);
  EXPECT_EQ(app_.ReceiveData(bytes, 3), 0u);
  ASSERT_EQ(parts_.remote->received.size(), 1u);
  EXPECT_EQ(parts_.remote->received[0], (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(app_.ReceiveData(nullptr, 3), 1u);
  // The null call is refused before the remote view sees it, so the count stays at one.
  EXPECT_EQ(parts_.remote->received.size(), 1u);
}

TEST_F(AnnoAppOperationsTest, SentBytesGoToTheObserver) {
  const uint8_t bytes[4] = {};
  EXPECT_EQ(app_.SendData(3, bytes, 4), 1u);
  // Sending needs only an observer, not a start: the same call fails before this line and succeeds
  // after it.
  app_.SetObserver(&observer_);
  EXPECT_EQ(app_.SendData(3, bytes, 4), 0u);
  EXPECT_EQ(observer_.sent, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 4}}));
}

// ---- Window, page background, title, share rectangle --------------------------------------------

TEST_F(AnnoAppOperationsTest, WindowRequestsWithoutAViewAnswerAsTheHostExpects) {
  uint32_t color = 0;
  float value = 0;
  const CAnnoTitleCopy title{1, L"Notes"};
  const uint8_t share[kShareRectRecordSize] = {};
  EXPECT_EQ(app_.SetWindowFlag(true), 0u);
  EXPECT_EQ(app_.SetPageBackground(0x10, 0, 0, 0.5f), 0u);
  EXPECT_EQ(app_.GetPageBackground(&color, &value), 0u);
  EXPECT_EQ(app_.SetWindowTitle(&title), 0u);
  EXPECT_EQ(app_.SetShareRect(share), 0u);
  EXPECT_EQ(app_.MarkCanvasPlaced(1, 2), 0u);
  // The placing is remembered by the application itself, even with no view or window to tell about
  // it.
  EXPECT_TRUE(app_.CanvasPlaced());
}

TEST_F(AnnoAppOperationsTest, PageBackgroundsWithAnOpacityOutsideZeroToOneAreRefused) {
  // The list goes just past both ends of the range as well as far beyond them. NaN needs its own
  // entry because every ordered comparison with it is false, so a test for "below 0 or above 1"
  // alone would let it through.
  const float bad[] = {-1e30f, -0.01f, 1.01f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()};
  for (float opacity : bad) {  // refused even before there is a view to take them
    EXPECT_EQ(app_.SetPageBackground(0x10, 0, 0, opacity), 1u) << opacity;
  }
  StartApp(0, true);
  for (float opacity : bad) {
    SCOPED_TRACE(opacity);
    // The log is emptied on each turn, so the line found below was written for this value and not
    // for an earlier one.
    logs().clear();
    EXPECT_EQ(app_.SetPageBackground(0x123456, 1, 2, opacity), 1u);
    EXPECT_TRUE(logs().contains("[CAnnoApp::SetPageBackground]")) << logs().text();
  }
  EXPECT_TRUE(parts_.view->opacities.empty());
  // Both ends of the range are allowed. The list checked below holds exactly these two values, so
  // none of the refused ones reached the view.
  EXPECT_EQ(app_.SetPageBackground(0x123456, 1, 2, 0.0f), 0u);
  EXPECT_EQ(app_.SetPageBackground(0x123456, 1, 2, 1.0f), 0u);
  EXPECT_EQ(parts_.view->opacities,
            (std::vector<std::pair<uint32_t, float>>{{0x123456, 0.0f}, {0x123456, 1.0f}}));
}

TEST_F(AnnoAppOperationsTest, WindowRequestsReachWindowAndView) {
  StartApp(0, true);
  EXPECT_EQ(app_.SetWindowFlag(true), 0u);
  EXPECT_EQ(app_.SetWindowFlag(false), 0u);
  // The caller's true reaches the window as false and its false as true, so code that reads the
  // window's flag has to turn it round again.
  EXPECT_EQ(parts_.window->flags, (std::vector<bool>{false, true}));  // negated

  EXPECT_EQ(app_.MarkCanvasPlaced(4, 5), 0u);
  EXPECT_EQ(parts_.window->placed, (std::vector<std::pair<uint64_t, uint64_t>>{{4, 5}}));

  EXPECT_EQ(app_.SetPageBackground(0x123456, 1, 2, 0.5f), 0u);
  EXPECT_EQ(parts_.view->opacities, (std::vector<std::pair<uint32_t, float>>{{0x123456, 0.5f}}));

  const CAnnoTitleCopy title{1, L"Notes"};
  EXPECT_EQ(app_.SetWindowTitle(&title), 0u);
  ASSERT_EQ(parts_.view->titles.size(), 1u);
  EXPECT_EQ(parts_.view->titles[0].second, L"Notes");
  EXPECT_EQ(app_.SetWindowTitle(nullptr), 1u);

  uint8_t share[kShareRectRecordSize] = {};
  // A mark well inside the record shows that more than its first bytes are passed on.
  share[47] = 0x7E;
  EXPECT_EQ(app_.SetShareRect(share), 0u);
  // The size is asserted first because the next line reads the byte at index 47.
  ASSERT_EQ(parts_.view->share_rect.size(), kShareRectRecordSize);
  EXPECT_EQ(parts_.view->share_rect[47], 0x7E);
  EXPECT_EQ(app_.SetShareRect(nullptr), 1u);
}

TEST_F(AnnoAppOperationsTest, WindowRequestsWithoutAWindowFail) {
  parts_.make_window = false;
  StartApp(0, true);
  EXPECT_EQ(app_.SetWindowFlag(true), 1u);
  EXPECT_EQ(app_.MarkCanvasPlaced(1, 2), 1u);
  // The report succeeds because there is a view. The missing window and canvas are reported as 0
  // in the usual three events, so a receiver has to expect a window number of 0.
  EXPECT_EQ(app_.ReportCanvasWindow(), 0u);
  EXPECT_EQ(observer_.events, (std::vector<Event>{{7, 0, 0}, {7, 1, 0}, {7, 8, 0}}));
}

TEST_F(AnnoAppOperationsTest, GetPageBackgroundReadsTheCurrentPage) {
  StartApp(0, true);
  CAnnoPage* page = app_.Document()->CurrentPage();
  ASSERT_NE(page, nullptr);
  // The background is set on the page directly, past SetPageBackground, so the values read back
  // must come from the document's current page.
  page->SetBackground(0x00FF00, 0.75f);
  uint32_t color = 0;
  float value = 0;
  EXPECT_EQ(app_.GetPageBackground(&color, &value), 0u);
  EXPECT_EQ(color, 0x00FF00u);
  EXPECT_EQ(value, 0.75f);
  EXPECT_EQ(app_.GetPageBackground(nullptr, &value), 1u);
}

// ---- Pages to render ----------------------------------------------------------------------------

TEST_F(AnnoAppOperationsTest, RenderPageImageCountsOnlyPagesNotRemoved) {
  uint32_t page_id = 0;
  uint32_t color = 0;
  EXPECT_EQ(app_.RenderPageImage(1, &page_id, &color, nullptr), 1u);  // no local view
  StartApp(0, true);
  CAnnoDoc& document = *app_.Document();
  ASSERT_EQ(document.AddNewPage(), 0u);
  ASSERT_EQ(document.AddNewPage(), 0u);
  std::vector<CAnnoPage*> pages;
  document.Pages()->ForEachPage([&](CAnnoPage& page) { pages.push_back(&page); });
  // The start makes one page and the two calls above add two more. The pointers are collected
  // before the middle page is marked as removed.
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(document.Pages()->MarkRemoved(pages[1]->GetPageId(), 1), 0u);
  pages[2]->SetBackground(0x0000FF, 1.0f);
  // The journal is emptied after the pages are set up, so the single line expected below comes
  // from the rendering call.
  parts_.journal.clear();

  // The second page shown is the third one listed. The recording saver has no observer to render
  // for, so the rendering itself fails.
  EXPECT_EQ(app_.RenderPageImage(2, &page_id, &color, nullptr), 1u);
  // The page's id and color are filled in although the call answers 1. The page is found first,
  // and only the rendering after it fails.
  EXPECT_EQ(page_id, pages[2]->GetPageId());
  EXPECT_EQ(color, 0x0000FFu);
  EXPECT_EQ(parts_.journal, Journal{"tool0.EndEditing"});
  // The id is put back to 0 so that the last check can show that the two failed searches wrote
  // nothing to it.
  page_id = 0;
  // Pages are counted from 1, so 0 names none. The 3 on the next line is one too many, because the
  // removed page leaves two to count.
  EXPECT_EQ(app_.RenderPageImage(0, &page_id, &color, nullptr), 1u);
  EXPECT_EQ(app_.RenderPageImage(3, &page_id, &color, nullptr), 1u);
  EXPECT_EQ(page_id, 0u);
}

TEST_F(AnnoAppOperationsTest, RenderAnnotationsNeedsViewAndFileSaver) {
  EXPECT_EQ(app_.RenderAnnotations(nullptr, nullptr), 1u);
  StartApp(0, true);
  EXPECT_EQ(app_.RenderAnnotations(nullptr, nullptr), 1u);
  // StartApp cleared the journal, so this line was written by RenderAnnotations: the tool's
  // editing is ended even when the rendering then fails.
  EXPECT_TRUE(Contains(parts_.journal, "tool0.EndEditing"));
}

}  // namespace
}  // namespace anno_test
