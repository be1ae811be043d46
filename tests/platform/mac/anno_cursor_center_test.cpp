// The tool cursors a canvas shows: the image and hot spot for each tool type, the types without
// a cursor, the fallback to the arrow for missing or broken images, the switch to the arrow as
// the pointer leaves or the window loses key status, and the resource look-up's name checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mac/anno_bundle_resources.h"
#include "platform/mac/anno_canvas_view.h"
#include "platform/mac/anno_cursor_center.h"
#include "port/test/port_test.h"
#include "port/ui/cursor.h"
#include "port/ui/window.h"
#include "tests/platform/mac/scratch_resources.h"

namespace {

using port::gfx::Point;
using port::ui::Cursor;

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

TEST_F(CursorCenterTest, EachToolTypeShowsItsCursorWithItsHotSpot) {
  struct Case {
    int32_t tool_type;
    const char* name;
    Point hot_spot;
  };
  const Case kCases[] = {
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
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tool_type);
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
  EXPECT_EQ(cursors_->SetIntrinsicAndVisible(8), 1u);
  EXPECT_EQ(cursors_->SetIntrinsicAndVisible(10), 1u);
  EXPECT_TRUE(Cursor::history().empty());
  EXPECT_EQ(cursors_->intrinsic_cursor_name(), "anno_cursor_pen");
}

TEST_F(CursorCenterTest, MissingOrBrokenImagesFallBackToTheArrowUnderTheirName) {
  ScratchResources sparse("cursor_center_sparse");
  sparse.AddBrokenPng("anno_cursor_pen");
  CAnnoCursorCenter cursors(view_.get(), 0);
  EXPECT_EQ(cursors.SetIntrinsicAndVisible(1), 0u);
  EXPECT_EQ(Cursor::current().name(), "arrow");
  EXPECT_EQ(cursors.intrinsic_cursor_name(), "anno_cursor_pen");
  EXPECT_TRUE(logs().contains("is no readable PNG"));
  EXPECT_EQ(cursors.SetIntrinsicAndVisible(7), 0u);  // no file at all
  EXPECT_EQ(Cursor::current().name(), "arrow");
}

TEST_F(CursorCenterTest, ArrowUnlessTheCanvasWindowIsKeyOrForced) {
  std::shared_ptr<port::ui::Window> window = port::ui::Window::create({0, 0, 200, 100});
  window->set_style_mask(port::ui::kWindowStyleMaskTitled);
  window->set_content_view(view_);
  cursors_->SetIntrinsicAndVisible(7);
  Cursor::clear_history();
  cursors_->SetVisibleCursorToArrow(false);  // not key
  window->make_key_and_order_front();
  cursors_->SetVisibleCursorToArrow(false);  // key: the tool's own
  cursors_->SetVisibleCursorToArrow(true);
  EXPECT_EQ(Cursor::history(),
            (std::vector<std::string>{"arrow", "anno_cursor_eraser", "arrow"}));
}

class ResourceNamesTest : public port::test::PortTest {};

TEST_F(ResourceNamesTest, RefusesNamesThatLeaveTheResourceFolder) {
  ScratchResources resources("resource_names");
  resources.AddPng("plain", 2, 2);
  EXPECT_FALSE(AnnoResourcePath("plain", "png").empty());
  EXPECT_TRUE(AnnoImage("plain").has_value());
  for (const char* name : {"", "../Resources/plain", "/etc/passwd", "..", "."}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AnnoResourcePath(name, "png").empty());
    EXPECT_FALSE(AnnoImage(name).has_value());
  }
  EXPECT_TRUE(AnnoResourcePath("plain", "../png").empty());
  EXPECT_FALSE(AnnoImage("missing").has_value());
}

}  // namespace
