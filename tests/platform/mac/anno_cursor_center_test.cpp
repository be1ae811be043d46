// The tool cursors a canvas shows: the image and hot spot for each tool type, the types without
// a cursor, the fallback to the arrow for missing or broken images, the switch to the arrow as
// the pointer leaves or the window loses key status, the shape-editing cursors a whiteboard
// canvas shows on notification, the images the plug-in ships, and the resource look-up's name
// checks.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/mac/anno_bundle_resources.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_cursor_center.h"
#include "port/rt/notification_center.h"
#include "port/test/port_test.h"
#include "port/ui/cursor.h"
#include "port/ui/window.h"
#include "tests/platform/mac/scratch_resources.h"

namespace {

using port::gfx::Point;
using port::ui::Cursor;

// Each test starts with a scratch resource folder holding eight tool images of 32 by 32, a canvas
// view in no window, and a cursor centre made with mode 0 for that view. The tests change the
// cursor through the centre or by notification and then read the result from Cursor::current() and
// Cursor::history(). Both are shared by the whole process, so a test that checks the history
// clears it after its own preparation.
class CursorCenterTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    resources_ = std::make_unique<ScratchResources>("cursor_center");
    for (const char* name : {"anno_cursor_pen", "anno_cursor_highlighter", "anno_cursor_arrow",
                             "anno_cursor_text", "anno_cursor_rectangle", "anno_cursor_eraser",
                             "anno_cursor_note", "anno_cursor_pan"}) {
      resources_->AddPng(name, 32, 32);
    }
    // The centre gets a plain pointer to the view, so the view is made first here and released
    // after the centre in TearDown.
    view_ = CAnnoCanvasView::Create({0, 0, 200, 100});
    cursors_ = std::make_unique<CAnnoCursorCenter>(view_.get(), 0);
    Cursor::clear_history();
  }
  void TearDown() override {
    cursors_.reset();
    view_.reset();
    resources_.reset();
    PortTest::TearDown();
  }

  std::unique_ptr<ScratchResources> resources_;
  std::shared_ptr<CAnnoCanvasView> view_;
  std::unique_ptr<CAnnoCursorCenter> cursors_;
};

// One expected result of SetIntrinsicAndVisible: the shown cursor's name, which is "arrow" for
// types that have no image of their own, and its hot spot.
struct ToolCase {
  int32_t tool_type;
  const char* name;
  Point hot_spot;
};

// The tool types with an image of their own come first.
constexpr size_t kToolsWithImages = 14;
// The shipped-image test takes the first kToolsWithImages rows, so a new row with an image belongs
// before the arrow rows and raises that count. Several types share one image: 2 and 36 both show
// the highlighter.
const ToolCase kToolCases[] = {
    {1, "anno_cursor_pen", {6, 25}},        {2, "anno_cursor_highlighter", {9, 23}},
    {36, "anno_cursor_highlighter", {9, 23}}, {4, "anno_cursor_arrow", {29, 16}},
    {5, "anno_cursor_text", {15, 15}},      {6, "anno_cursor_rectangle", {15, 15}},
    {11, "anno_cursor_rectangle", {15, 15}}, {24, "anno_cursor_rectangle", {15, 15}},
    {41, "anno_cursor_rectangle", {15, 15}}, {47, "anno_cursor_rectangle", {15, 15}},
    {67, "anno_cursor_rectangle", {15, 15}}, {7, "anno_cursor_eraser", {12, 20}},
    {40, "anno_cursor_note", {15, 15}},     {43, "anno_cursor_pan", {15, 15}},
    // Everything else is the arrow.
    {0, "arrow", {0, 0}},  {3, "arrow", {0, 0}},  {9, "arrow", {0, 0}}, {25, "arrow", {0, 0}},
    {68, "arrow", {0, 0}}, {-1, "arrow", {0, 0}},
};

TEST_F(CursorCenterTest, EachToolTypeShowsItsCursorWithItsHotSpot) {
  for (const ToolCase& c : kToolCases) {
    SCOPED_TRACE(c.tool_type);
    // The arrow rows return 0 as well: for those types the arrow counts as a cursor that was set,
    // unlike types 8 and 10 in the next test.
    EXPECT_EQ(cursors_->SetIntrinsicAndVisible(c.tool_type), 0u);
    const Cursor current = Cursor::current();
    EXPECT_EQ(current.name(), c.name);
    EXPECT_EQ(current.hot_spot(), c.hot_spot);
  }
}

TEST_F(CursorCenterTest, ToolTypesWithoutCursorChangeNothing) {
  EXPECT_EQ(cursors_->MakeIntrinsicVisible(), 1u);  // no tool yet
  EXPECT_EQ(cursors_->SetIntrinsicAndVisible(1), 0u);
  Cursor::clear_history();
  // Types 8 and 10 return 1 and leave everything alone: no cursor is set, and the pen stays the
  // remembered tool. Type 9, between them, does show the arrow.
  EXPECT_EQ(cursors_->SetIntrinsicAndVisible(8), 1u);
  EXPECT_EQ(cursors_->SetIntrinsicAndVisible(10), 1u);
  EXPECT_TRUE(Cursor::history().empty());
  EXPECT_EQ(cursors_->intrinsic_cursor_name(), "anno_cursor_pen");
}

TEST_F(CursorCenterTest, MissingOrBrokenImagesFallBackToTheArrowUnderTheirName) {
  // This folder takes the place of the fixture's while it lives. The eraser shows it: the
  // fixture's folder has that image, yet type 7 ends up with the arrow below.
  ScratchResources sparse("cursor_center_sparse");
  sparse.AddBrokenPng("anno_cursor_pen");
  CAnnoCursorCenter cursors(view_.get(), 0);
  EXPECT_EQ(cursors.SetIntrinsicAndVisible(1), 0u);
  EXPECT_EQ(Cursor::current().name(), "arrow");
  // The remembered name is the one the tool asked for, even though the arrow is what appears. Code
  // that needs the visible cursor has to ask Cursor::current().
  EXPECT_EQ(cursors.intrinsic_cursor_name(), "anno_cursor_pen");
  EXPECT_TRUE(logs().contains("is no readable PNG"));
  EXPECT_EQ(cursors.SetIntrinsicAndVisible(7), 0u);  // no file at all
  EXPECT_EQ(Cursor::current().name(), "arrow");
}

TEST_F(CursorCenterTest, ArrowUnlessTheCanvasWindowIsKeyOrForced) {
  std::shared_ptr<port::ui::Window> window = port::ui::Window::create({0, 0, 200, 100});
  window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  // The centre knows only its view, so the view must sit in a window before key status can matter.
  window->set_content_view(view_);
  cursors_->SetIntrinsicAndVisible(7);
  // Drops the eraser entry just made, so that the three calls below account for the whole history.
  Cursor::clear_history();
  cursors_->SetVisibleCursorToArrow(false);  // not key
  window->make_key_and_order_front();
  cursors_->SetVisibleCursorToArrow(false);  // key: the tool's own
  cursors_->SetVisibleCursorToArrow(true);
  EXPECT_EQ(Cursor::history(),
            (std::vector<std::string>{"arrow", "anno_cursor_eraser", "arrow"}));
}

// Whiteboard (mode 2) and classic canvases as the canvas view makes their cursor centres.
class ShapeEditingCursorTest : public CursorCenterTest {
 protected:
  // The last posted index outlives the fixture. Without the reset, a 108 left by an earlier test
  // would turn the first PostShapeEditingCursor(108) here into a repeat that posts nothing.
  void SetUp() override {
    CursorCenterTest::SetUp();
    ResetShapeEditingCursorForTesting();
    for (const char* name : {"anno_cursor_move", "anno_cursor_size_h"}) {
      resources_->AddPng(name, 32, 32);
    }
    // Listens to the same notification as the whiteboard canvas, so posted_ shows what went out
    // apart from what the canvas made of it.
    port::rt::NotificationCenter::default_center().add_observer(
        kAnnoShapeEditingCursorNotification, nullptr,
        [this](const port::rt::Notification& notification) {
          posted_.push_back(notification.user_info.at(kAnnoCursorImageIndexKey));
        });
    whiteboard_ = CAnnoCanvasView::Create({0, 0, 200, 100});
    // This canvas has a cursor centre of its own, reached through cursor_center(). The inherited
    // cursors_ stays a separate one with mode 0.
    whiteboard_->SetDelegate({}, 2);
  }
  void TearDown() override {
    // The canvas goes before the base class removes the image folder and ends the port test.
    whiteboard_.reset();
    ResetShapeEditingCursorForTesting();
    CursorCenterTest::TearDown();
  }
  // A notification as a tool would post it, bypassing the repeat filter.
  static void Notify(const std::string& index) {
    // The index travels as text, which lets a test send values that are no number at all.
    port::rt::NotificationCenter::default_center().post(kAnnoShapeEditingCursorNotification,
                                                        nullptr, {{kAnnoCursorImageIndexKey, index}});
  }

  std::vector<std::string> posted_;
  std::shared_ptr<CAnnoCanvasView> whiteboard_;
};

TEST_F(ShapeEditingCursorTest, PostingTheSameIndexAgainPostsNothing) {
  // Traced: 108 is posted, the second 108 is a repeat, 0 is neither posted nor remembered, the
  // third 108 is therefore still a repeat, and 109 is new. The index comes back each time, so the
  // return value does not tell whether anything was posted.
  EXPECT_EQ(PostShapeEditingCursor(108), 108);
  EXPECT_EQ(PostShapeEditingCursor(108), 108);
  EXPECT_EQ(PostShapeEditingCursor(0), 0);  // not posted, and 108 stays the last one
  EXPECT_EQ(PostShapeEditingCursor(108), 108);
  EXPECT_EQ(PostShapeEditingCursor(109), 109);
  EXPECT_EQ(posted_, (std::vector<std::string>{"108", "109"}));
  EXPECT_EQ(Cursor::history(), (std::vector<std::string>{"anno_cursor_move", "anno_cursor_size_h"}));
}

TEST_F(ShapeEditingCursorTest, IndexesShowTheirImageOrTheArrow) {
  struct Case {
    const char* index;
    const char* shown;
  };
  // An index without a usable image still changes the cursor: 105 comes right after 120 and
  // replaces the note with the arrow.
  const Case kCases[] = {
      {"103", "anno_cursor_pen"},  {"108", "anno_cursor_move"}, {"118", "anno_cursor_pan"},
      {"120", "anno_cursor_note"}, {"105", "arrow"},            {"116", "arrow"},
      {"200", "arrow"},            {"101", "arrow"},            {"-3", "arrow"},
      {"12x", "arrow"},            {"", "arrow"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    Notify(c.index);
    EXPECT_EQ(Cursor::current().name(), c.shown);
  }
  EXPECT_FALSE(AnnoIsCursorSetByAnno());
}

TEST_F(ShapeEditingCursorTest, TheToolCursorStaysAndComesBack) {
  CAnnoCursorCenter& cursors = *whiteboard_->cursor_center();
  EXPECT_EQ(cursors.SetIntrinsicAndVisible(7), 0u);
  Notify("113");
  EXPECT_EQ(Cursor::current().name(), "arrow");  // no rotate image in this bundle
  Notify("108");
  EXPECT_EQ(Cursor::current().name(), "anno_cursor_move");
  // A shape-editing cursor replaces only what is visible. The tool's name stays, which is how
  // MakeIntrinsicVisible can bring the eraser back.
  EXPECT_EQ(cursors.intrinsic_cursor_name(), "anno_cursor_eraser");
  EXPECT_EQ(cursors.MakeIntrinsicVisible(), 0u);
  EXPECT_EQ(Cursor::current().name(), "anno_cursor_eraser");
}

TEST_F(ShapeEditingCursorTest, TheClassicCanvasAndAGoneCanvasIgnoreTheNotification) {
  whiteboard_.reset();  // stops observing
  // Gives the classic canvas a tool, then clears the history, so that any reaction to 108 from
  // either canvas would leave an entry.
  cursors_->SetIntrinsicAndVisible(7);  // the fixture's classic canvas
  Cursor::clear_history();
  Notify("108");
  EXPECT_TRUE(Cursor::history().empty());
}

TEST_F(ShapeEditingCursorTest, TheFirstRequestForANameFixesItsHotSpot) {
  Notify("103");  // the pen without a hot spot: the image's centre
  EXPECT_EQ(Cursor::current().hot_spot(), (Point{16, 16}));
  // The pen tool asks for the hot spot (6, 25), as in kToolCases, but gets the cursor already kept
  // under that name with (16, 16), the centre of a 32 by 32 image. The order of requests therefore
  // decides the hot spot.
  ASSERT_EQ(whiteboard_->cursor_center()->SetIntrinsicAndVisible(1), 0u);
  EXPECT_EQ(Cursor::current().name(), "anno_cursor_pen");
  EXPECT_EQ(Cursor::current().hot_spot(), (Point{16, 16}));
}

TEST_F(ShapeEditingCursorTest, AMissingImageIsTheArrowCachedUnderItsName) {
  Notify("113");
  resources_->AddPng("anno_cursor_rotate", 32, 32);  // too late: the arrow is cached
  // Moves away from the arrow first, so the last 113 has to set it again for the check to hold.
  Notify("108");
  Notify("113");
  EXPECT_EQ(Cursor::current().name(), "arrow");
}

// The images the plug-in carries beside its code, as the build copies them there.
class ShippedCursorImagesTest : public port::test::PortTest {};

TEST_F(ShippedCursorImagesTest, EveryToolAndEditingCursorHasItsImage) {
  const std::shared_ptr<CAnnoCanvasView> view = CAnnoCanvasView::Create({0, 0, 200, 100});
  // No scratch folder is made in this test, so the images come from the plug-in's own resources.
  CAnnoCursorCenter cursors(view.get(), 2);
  for (const ToolCase& c : std::span(kToolCases).first(kToolsWithImages)) {
    SCOPED_TRACE(c.tool_type);
    EXPECT_EQ(cursors.SetIntrinsicAndVisible(c.tool_type), 0u);
    const Cursor current = Cursor::current();
    EXPECT_EQ(current.name(), c.name);
    EXPECT_EQ(current.hot_spot(), c.hot_spot);
    ASSERT_TRUE(current.image().has_value());
    // The hot spot lies inside the image, so the cursor was not moved.
    EXPECT_GT(current.image()->width(), c.hot_spot.x);
    EXPECT_GT(current.image()->height(), c.hot_spot.y);
  }
  // Indexes whose name is the arrow are skipped, as they need no file. Any other name in this
  // range must load, so a new index with an image also needs its PNG shipped.
  for (int64_t index = 102; index <= 120; ++index) {
    SCOPED_TRACE(index);
    const std::string name = AnnoCursorImageName(index);
    if (name != kAnnoArrowCursorName) {
      EXPECT_TRUE(AnnoImage(name).has_value());
    }
  }
  EXPECT_FALSE(logs().contains("moved into"));
}

class ResourceNamesTest : public port::test::PortTest {};

TEST_F(ResourceNamesTest, RefusesNamesThatLeaveTheResourceFolder) {
  ScratchResources resources("resource_names");
  resources.AddPng("plain", 2, 2);
  // The plain name has to work first. Only then do the refusals below come from the form of the
  // name and not from a missing folder.
  EXPECT_FALSE(AnnoResourcePath("plain", "png").empty());
  EXPECT_TRUE(AnnoImage("plain").has_value());
  for (const char* name : {"", "../Resources/plain", "/etc/passwd", "..", "."}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AnnoResourcePath(name, "png").empty());
    EXPECT_FALSE(AnnoImage(name).has_value());
  }
  // The extension is checked as well as the name, since it too becomes part of the path.
  EXPECT_TRUE(AnnoResourcePath("plain", "../png").empty());
  // A well-formed name without a file gives no image either, so callers meet one kind of failure
  // for both.
  EXPECT_FALSE(AnnoImage("missing").has_value());
}

}  // namespace
