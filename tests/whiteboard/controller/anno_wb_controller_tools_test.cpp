// The bundle's tool and page commands through the faces it holds: the events they post, the
// recent shape tools, the pens' size, the current family's colour, and the page questions the
// view answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "anno/tools/anno_tool.h"
#include "anno/tools/anno_tool_format.h"
#include "tests/platform/mac/fake_wb_bridge.h"
#include "tests/whiteboard/controller/anno_wb_controller_test_support.h"
#include "whiteboard/doc/dc_doc.h"

namespace {

using wb_bridge_test::FakeWBBridge;
using wb_controller_test::FakeControllerObserver;
using wb_controller_test::Pointed;
using wb_controller_test::SlotRecordingObserver;

// A tool choice is posted under this code, with the chosen type in the event's word a.
constexpr uint32_t kEventSetTool = 3;
// A bundle colour (0x00RRGGBB) and the same colour in a tool format (0x00BBGGRR).
constexpr uint32_t kRgb = 0x00123456;
// Going from one order to the other swaps the outer bytes and keeps the middle one: 12 34 56
// becomes 56 34 12. The three bytes differ on purpose; with a grey such as 0x777777 a missing swap
// would pass unnoticed.
constexpr uint32_t kBgr = 0x00563412;

// Calls go in through the bundle's faces and come out at the fake observer, which stands for the
// view. It records the posted events and tool formats, and its event_result is what a posted
// command should answer. A test therefore sets up the observer, calls a face, then reads the
// observer's lists.
class AnnoWBControllerToolsTest : public ::testing::Test {
 protected:
  // Commands fail with 1 while no observer is set, so one is registered before each test body.
  // Tests that need another view replace it, and the one about a missing view clears it.
  void SetUp() override { controller_.SetObserver(&observer_); }

  // The faces as the bundle holds them: the handle face it is registered with hands out the
  // other two.
  IAnnoWBHandleAPI& Handle() { return controller_; }
  IAnnoToolPageAPI& Tools() { return *Handle().GetToolPageAPI(); }
  IAnnoUserPermissionAPI& Permissions() { return *Handle().GetUserPermissionAPI(); }

  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const auto& e : observer_.events) codes.push_back(e.code);
    return codes;
  }

  // The current tool type is the one last reported to the toolbar.
  void ReportCurrentTool(uint32_t type) {
    // Makes `type` the current tool by reporting a tool's format, not by choosing it with SetTool,
    // so the recent list and its event stay out of the colour tests. Reading the type back
    // matters: with another current type those tests would check the wrong family.
    controller_.SetBridgeProxy(bridge_.Proxy());
    // The tool is gone when this helper returns, so the controller has to keep the type itself and
    // not the tool's address. A later SetToolColor relies on that.
    CAnnoTool tool(type, nullptr);
    ASSERT_EQ(controller_.ReportToolFormat(&tool), 0u);
    ASSERT_EQ(controller_.CurrentToolType(), type);
  }

  FakeWBBridge bridge_;
  // Members are built in this order and destroyed in reverse, so the settings exist before the
  // controller receives their address and outlive it.
  CAnnoAppSettings settings_;
  CAnnoWBController controller_{&settings_};
  FakeControllerObserver observer_;
};

// A record with every size field as a tool format has them, nothing else but `fill` set.
AnnoToolFormatChange ExpectedChange(AnnoToolFormatGroup group,
                                    const std::function<void(tagAnnoToolFormat&)>& fill) {
  // The expectation starts from the empty format and lets `fill` change it, so a test names just
  // the fields it expects to differ. The group is stored beside the format and tells which part of
  // it is meant.
  AnnoToolFormatChange change;
  change.format = AnnoEmptyToolFormat();
  fill(change.format);
  change.group = static_cast<uint32_t>(group);
  return change;
}

// The formats are compared byte for byte, so a field the controller sets beyond the expected ones
// fails as well. Padding between fields takes part too, which means both sides have to be
// initialised alike before a field is written.
void ExpectSameChange(const AnnoToolFormatChange& actual, const AnnoToolFormatChange& expected) {
  EXPECT_EQ(actual.group, expected.group);
  EXPECT_EQ(std::memcmp(&actual.format, &expected.format, sizeof(tagAnnoToolFormat)), 0);
}

// ---- Events ------------------------------------------------------------------------------------

TEST_F(AnnoWBControllerToolsTest, EachCommandPostsItsEventAndAnswersWhatTheViewAnswered) {
  struct Case {
    const char* name;
    std::function<uint32_t(IAnnoToolPageAPI&)> call;
    uint32_t code;
  };
  // The codes do not follow the order of the methods: the single steps BringForward and
  // SendBackward are 19 and 20, the full moves BringToFront and SendToBack 21 and 22. SetTool is
  // absent because it also changes the recent list and has tests of its own.
  const Case cases[] = {
      {"Undo", [](IAnnoToolPageAPI& t) { return t.Undo(); }, 5},
      {"Redo", [](IAnnoToolPageAPI& t) { return t.Redo(); }, 6},
      {"AddPage", [](IAnnoToolPageAPI& t) { return t.AddPage(); }, 7},
      {"RemovePage", [](IAnnoToolPageAPI& t) { return t.RemovePage(1); }, 8},
      {"GotoPage", [](IAnnoToolPageAPI& t) { return t.GotoPage(1); }, 9},
      {"ScaleUp", [](IAnnoToolPageAPI& t) { return t.ScaleUp(); }, 10},
      {"ScaleDown", [](IAnnoToolPageAPI& t) { return t.ScaleDown(); }, 11},
      {"ResetView", [](IAnnoToolPageAPI& t) { return t.ResetView(); }, 12},
      {"CopySelection", [](IAnnoToolPageAPI& t) { return t.CopySelection(); }, 15},
      {"PasteSelection", [](IAnnoToolPageAPI& t) { return t.PasteSelection(); }, 16},
      {"DuplicateSelection", [](IAnnoToolPageAPI& t) { return t.DuplicateSelection(); }, 17},
      {"DeleteSelection", [](IAnnoToolPageAPI& t) { return t.DeleteSelection(); }, 18},
      {"BringForward", [](IAnnoToolPageAPI& t) { return t.BringForward(); }, 19},
      {"BringToFront", [](IAnnoToolPageAPI& t) { return t.BringToFront(); }, 21},
      {"SendBackward", [](IAnnoToolPageAPI& t) { return t.SendBackward(); }, 20},
      {"SendToBack", [](IAnnoToolPageAPI& t) { return t.SendToBack(); }, 22},
      {"GroupSelection", [](IAnnoToolPageAPI& t) { return t.GroupSelection(); }, 13},
      {"UngroupSelection", [](IAnnoToolPageAPI& t) { return t.UngroupSelection(); }, 14},
  };
  // The controller's own answers in these tests are 0 and 1. A 7 can therefore come from nowhere
  // but the observer, which proves that the result is passed through.
  observer_.event_result = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer_.events.clear();
    EXPECT_EQ(c.call(Tools()), 7u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, c.code);
  }
}

TEST_F(AnnoWBControllerToolsTest, PageCommandsPassThePageByAddress) {
  std::vector<uint64_t> seen;
  // Word b holds the address of the page id, not the id. It is read inside the callback because
  // the value behind the address need not outlive the command that posted it.
  observer_.on_event = [&seen](uint32_t, const AnnoWBControllerEvent& event) {
    seen.push_back(*Pointed<const uint64_t>(event.b));
  };
  Tools().RemovePage(7);
  // The upper and lower halves differ, so an id cut to 32 bits would arrive as 0x55667788 and
  // fail.
  Tools().GotoPage(0x1122334455667788);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{8, 9}));
  EXPECT_EQ(observer_.events[0].event.a, 0u);
  EXPECT_EQ(seen, (std::vector<uint64_t>{7, 0x1122334455667788}));
}

TEST_F(AnnoWBControllerToolsTest, FollowSessionStepsPostTheirEvents) {
  struct Case {
    const char* name;
    std::function<uint32_t(IAnnoUserPermissionAPI&)> call;
    uint32_t code;
    uint64_t a;
  };
  // These steps carry their argument by value in word a, unlike the page commands, which use an
  // address in b. Steps without an argument send 0 there.
  const Case cases[] = {
      {"RequestSession", [](IAnnoUserPermissionAPI& p) { return p.RequestSession(4); }, 30, 4},
      {"StopFollowing", [](IAnnoUserPermissionAPI& p) { return p.StopFollowing(); }, 31, 0},
      {"StopLeading", [](IAnnoUserPermissionAPI& p) { return p.StopLeading(); }, 32, 0},
      {"RespondToUser", [](IAnnoUserPermissionAPI& p) { return p.RespondToUser(9); }, 33, 9},
      {"RespondWithFlag", [](IAnnoUserPermissionAPI& p) { return p.RespondWithFlag(1); }, 34, 1},
  };
  observer_.event_result = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    observer_.events.clear();
    EXPECT_EQ(c.call(Permissions()), 3u);
    ASSERT_EQ(observer_.events.size(), 1u);
    EXPECT_EQ(observer_.events[0].code, c.code);
    EXPECT_EQ(observer_.events[0].event.a, c.a);
  }
}

TEST_F(AnnoWBControllerToolsTest, TheSecondEntryOfRequest3IsRequest3) {
  std::vector<uint64_t> kinds;
  // All host requests share code 23, so the code alone cannot show which request was made. The
  // kind in word a does, and both entries have to give 3.
  observer_.on_event = [&kinds](uint32_t, const AnnoWBControllerEvent& event) {
    kinds.push_back(event.a);
  };
  Permissions().Request3();
  Permissions().Request3Again();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{23, 23}));
  EXPECT_EQ(kinds, (std::vector<uint64_t>{3, 3}));
}

TEST_F(AnnoWBControllerToolsTest, WithoutObserverCommandsFailButAPageStateIsZero) {
  // GetPageState returns the state itself instead of a result code, so its answer without a view
  // is 0 where the other calls answer 1. A caller cannot take that 0 for a failure.
  controller_.ClearObserver();
  EXPECT_EQ(Tools().Undo(), 1u);
  EXPECT_EQ(Tools().SetTool(50), 1u);
  EXPECT_EQ(Tools().SetPenSize(1), 1u);
  std::vector<uint64_t> ids;
  EXPECT_EQ(Tools().GetPageIds(&ids), 1u);
  EXPECT_EQ(Tools().RequestPage(3), 1u);
  EXPECT_EQ(Tools().GetPageState(3), 0u);
  EXPECT_TRUE(observer_.events.empty());
  // The list follows the choice even when the view does not hear of it.
  EXPECT_EQ(controller_.RecentTools(), std::vector<uint32_t>{50});
}

// ---- The view's page questions -----------------------------------------------------------------

TEST_F(AnnoWBControllerToolsTest, PageQuestionsReachTheViewsSlotsUnchanged) {
  // This observer takes the place of the fixture's. It notes the slot number and the argument
  // words of each call and answers 6, so a 6 below shows that the view was really asked.
  SlotRecordingObserver view;
  controller_.SetObserver(&view);
  std::vector<uint64_t> ids;
  std::vector<DCPageState> states;
  uint64_t page_id = 0;
  uint32_t colour = 0;

  EXPECT_EQ(Tools().GetPageIds(&ids), 6u);
  EXPECT_EQ(Tools().GetPageStates(&states), 6u);
  EXPECT_EQ(Tools().GetPageState(0x51), 6u);
  EXPECT_EQ(Tools().RenderPageByIndex(2, &page_id, &colour, 0x99), 6u);
  EXPECT_EQ(Tools().RenderPageById(0x52, &colour, 0x98), 6u);
  EXPECT_EQ(Tools().RequestPage(0x53), 6u);

  using Call = SlotRecordingObserver::Call;
  // Pointers are compared as addresses: the view has to receive the caller's own variables, not
  // locals the controller would copy from afterwards. RequestPage is the exception to passing the
  // arguments as they are, since slot 8 gets a second word, 0, after the page id.
  EXPECT_EQ(view.calls,
            (std::vector<Call>{
                {2, {AnnoWBBridgeWord(&ids)}},
                {3, {AnnoWBBridgeWord(&states)}},
                {4, {0x51}},
                {5, {2, AnnoWBBridgeWord(&page_id), AnnoWBBridgeWord(&colour), 0x99}},
                {6, {0x52, AnnoWBBridgeWord(&colour), 0x98}},
                {8, {0x53, 0}},
            }));
}

// The bundle's outs and lists may be null: refused before the view is asked.
TEST_F(AnnoWBControllerToolsTest, NullPointersFromTheBundleAreRefusedUnread) {
  SlotRecordingObserver view;
  controller_.SetObserver(&view);
  uint64_t page_id = 0;
  uint32_t colour = 0;
  struct Case {
    const char* name;
    std::function<uint32_t()> call;
  };
  // RenderPageByIndex appears twice, with one pointer null at a time, so a check that covers just
  // one of its two outs fails here.
  const Case cases[] = {
      {"GetPageIds", [this] { return Tools().GetPageIds(nullptr); }},
      {"GetPageStates", [this] { return Tools().GetPageStates(nullptr); }},
      {"RenderPageByIndex page id",
       [&, this] { return Tools().RenderPageByIndex(0, nullptr, &colour, 0); }},
      {"RenderPageByIndex colour",
       [&, this] { return Tools().RenderPageByIndex(0, &page_id, nullptr, 0); }},
      {"RenderPageById", [this] { return Tools().RenderPageById(1, nullptr, 0); }},
      {"GetCanvasInfo", [this] { return Handle().GetCanvasInfo(nullptr, nullptr); }},
      {"SetDocumentAttr10", [this] { return Handle().SetDocumentAttr10(nullptr); }},
      {"GetModeFlag", [this] { return Handle().GetModeFlag(nullptr); }},
      {"GetBridgeFlag", [this] { return Handle().GetBridgeFlag(nullptr); }},
      {"GetShowIndicators", [this] { return Handle().GetShowIndicators(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), 1u);
  }
  // Nothing is compared for this call; it has to return without writing through the null list. The
  // empty call list then shows that none of the refused calls got as far as the view.
  Handle().GetRecentTools(nullptr);
  EXPECT_TRUE(view.calls.empty());
}

// ---- Recent tools ------------------------------------------------------------------------------

TEST_F(AnnoWBControllerToolsTest, RecentToolsKeepTheLastTwelveShapesMostRecentFirst) {
  // Five types and the eight from 47 to 54 make thirteen choices, one more than the list holds.
  // The oldest, 14, drops off the end and twelve remain.
  std::vector<uint32_t> chosen = {14, 16, 18, 24, 41};
  for (uint32_t type = 47; type <= 54; ++type) chosen.push_back(type);
  for (uint32_t type : chosen) Tools().SetTool(type);
  EXPECT_EQ(controller_.RecentTools(),
            (std::vector<uint32_t>{54, 53, 52, 51, 50, 49, 48, 47, 41, 24, 18, 16}));

  // Choosing a type already in the list moves it to the front instead of adding it again. The
  // length stays twelve, so 16 at the end is not pushed out, and choosing 50 once more changes
  // nothing.
  Tools().SetTool(50);
  const std::vector<uint32_t> after_50 = {50, 54, 53, 52, 51, 49, 48, 47, 41, 24, 18, 16};
  EXPECT_EQ(controller_.RecentTools(), after_50);
  Tools().SetTool(50);
  EXPECT_EQ(controller_.RecentTools(), after_50);

  // The old content shows that GetRecentTools replaces the caller's list and does not append to
  // it.
  std::vector<uint32_t> got = {7, 7, 7};
  Handle().GetRecentTools(&got);
  EXPECT_EQ(got, after_50);
  // Every choice was told to the view.
  EXPECT_EQ(observer_.events.size(), chosen.size() + 2);
}

TEST_F(AnnoWBControllerToolsTest, ToolsOutsideTheShapesArePostedButNotKept) {
  Tools().SetTool(16);
  // Type 15 lies between the shapes 14 and 16, so a plain range check would wrongly keep it.
  for (uint32_t type : {1u, 15u}) {
    SCOPED_TRACE(type);
    observer_.events.clear();
    observer_.event_result = 4;
    EXPECT_EQ(Tools().SetTool(type), 4u);
    ASSERT_EQ(Codes(), std::vector<uint32_t>{kEventSetTool});
    EXPECT_EQ(observer_.events[0].event.a, type);
    EXPECT_EQ(controller_.RecentTools(), std::vector<uint32_t>{16});
  }
}

// The application's list (the bundle's data) is the one the choices update and the bundle reads.
TEST_F(AnnoWBControllerToolsTest, TheApplicationsListIsTheOneChoicesUpdate) {
  // 50 starts in the middle of the given list. Choosing it moves it to the front and leaves 16 and
  // 14 in their order.
  controller_.SetRecentTools({16, 50, 14});
  Tools().SetTool(50);
  std::vector<uint32_t> got;
  Handle().GetRecentTools(&got);
  EXPECT_EQ(got, (std::vector<uint32_t>{50, 16, 14}));
}

// ---- The pens' size ----------------------------------------------------------------------------

TEST_F(AnnoWBControllerToolsTest, PenSizeSetsEachPensWidthByLevel) {
  struct Case {
    uint32_t level;
    uint32_t pen_width;
    uint32_t highlighter_width;
  };
  // The pen's width doubles with each level from 0 to 2, and the highlighter's is four times as
  // much: level 2 gives 4 and 16. Level 3 has no width, yet it is not refused: both tools are sent
  // width 0 and the answer is still 0.
  const Case cases[] = {{0, 1, 4}, {1, 2, 8}, {2, 4, 16}, {3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    observer_.tool_formats.clear();
    EXPECT_EQ(Tools().SetPenSize(c.level), 0u);
    ASSERT_EQ(observer_.tool_formats.size(), 2u);
    const uint32_t widths[2] = {c.pen_width, c.highlighter_width};
    for (size_t i = 0; i < 2; ++i) {
      // The pen, type 1, is posted before the highlighter, type 2.
      EXPECT_EQ(observer_.tool_formats[i].tool_type, i + 1);
      ExpectSameChange(observer_.tool_formats[i].change,
                       ExpectedChange(AnnoToolFormatGroup::kLineWidth, [&](tagAnnoToolFormat& f) {
                         f.line.color_line.width = widths[i];
                       }));
    }
  }
}

TEST_F(AnnoWBControllerToolsTest, PenSizeOrsTheViewsAnswers) {
  // The pen's post answers 1, the highlighter's 2.
  int posts = 0;
  // The callback changes event_result while the post is under way, so each of the two posts gets
  // its own answer. 1 and 2 share no bit, hence 1 | 2 = 3 shows that neither is lost; keeping the
  // last answer alone would give 2. The count below shows that a nonzero first answer does not
  // stop the second post.
  observer_.on_event = [&](uint32_t, const AnnoWBControllerEvent&) {
    observer_.event_result = ++posts == 1 ? 1 : 2;
  };
  EXPECT_EQ(Tools().SetPenSize(1), 3u);
  EXPECT_EQ(posts, 2);
}

// ---- The current family's colour ---------------------------------------------------------------

TEST_F(AnnoWBControllerToolsTest, ToolColourGoesToTheCurrentToolsFamily) {
  const auto colours = [](tagAnnoToolFormat& f) {
    f.line.color_line.color = kBgr;
    f.fill.color_fill.color = kBgr;
  };
  struct Case {
    uint32_t current;
    std::vector<uint32_t> types;
    AnnoToolFormatChange change;
  };
  // The whole family is posted in a fixed order, whichever of its members is current: with 42
  // current the posts still begin at 11. Type 5 stands alone and takes the colour in its font
  // descriptor under another group, so its line and fill colours have to stay empty.
  const Case cases[] = {
      {1, {1, 2}, ExpectedChange(AnnoToolFormatGroup::kColors, colours)},
      {2, {1, 2}, ExpectedChange(AnnoToolFormatGroup::kColors, colours)},
      {5, {5}, ExpectedChange(AnnoToolFormatGroup::kFontWord,
                              [](tagAnnoToolFormat& f) { f.font.descriptor.field12 = kBgr; })},
      {11, {11, 12, 20, 42}, ExpectedChange(AnnoToolFormatGroup::kColors, colours)},
      {42, {11, 12, 20, 42}, ExpectedChange(AnnoToolFormatGroup::kColors, colours)},
      {40, {40}, ExpectedChange(AnnoToolFormatGroup::kColors, colours)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    ReportCurrentTool(c.current);
    // Cleared after the report, so that the count below covers SetToolColor's posts alone.
    observer_.tool_formats.clear();
    EXPECT_EQ(Tools().SetToolColor(kRgb), 0u);
    ASSERT_EQ(observer_.tool_formats.size(), c.types.size());
    for (size_t i = 0; i < c.types.size(); ++i) {
      EXPECT_EQ(observer_.tool_formats[i].tool_type, c.types[i]);
      ExpectSameChange(observer_.tool_formats[i].change, c.change);
    }
  }
}

TEST_F(AnnoWBControllerToolsTest, ToolColourOfAShapeGoesToEveryShapeAsLineColour) {
  // The list is 5 single types, 23 from 47 to 69, then 71, 72 and 70, then 20 from 73 to 92: 51 in
  // all. The order is compared too, so 70 has to come after 72.
  std::vector<uint32_t> expected_types = {14, 16, 18, 24, 41};
  for (uint32_t type = 47; type <= 69; ++type) expected_types.push_back(type);
  for (uint32_t type : {71u, 72u, 70u}) expected_types.push_back(type);
  for (uint32_t type = 73; type <= 92; ++type) expected_types.push_back(type);
  ASSERT_EQ(expected_types.size(), 51u);
  const AnnoToolFormatChange expected = ExpectedChange(
      AnnoToolFormatGroup::kLineColor,
      [](tagAnnoToolFormat& f) { f.line.color_line.color = kBgr; });

  ReportCurrentTool(70);
  EXPECT_EQ(Tools().SetToolColor(kRgb), 0u);
  ASSERT_EQ(observer_.tool_formats.size(), 51u);
  std::vector<uint32_t> types;
  for (const auto& posted : observer_.tool_formats) {
    types.push_back(posted.tool_type);
    ExpectSameChange(posted.change, expected);
  }
  EXPECT_EQ(types, expected_types);
}

TEST_F(AnnoWBControllerToolsTest, ToolColourOfATypeOfNoFamilyPostsNothing) {
  // Before any report the current type is 0.
  EXPECT_EQ(Tools().SetToolColor(kRgb), 0u);
  // Type 13 belongs to no family, and the answer is 0 although nothing is posted. The event list
  // is not cleared after the report, so the last check covers the report as well as both colour
  // calls.
  ReportCurrentTool(13);
  EXPECT_EQ(Tools().SetToolColor(kRgb), 0u);
  EXPECT_TRUE(observer_.events.empty());
}

}  // namespace
