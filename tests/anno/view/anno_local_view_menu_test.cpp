// The local view and its page menu: page numbers reach the menu, the second annotation's window
// moves and resizes place it on the window's current canvas view, and the menu's clicks turn
// pages through the menu face.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/mac/anno_menu.h"
#include "tests/anno/view/anno_local_view_fixture.h"

namespace anno_view_test {
namespace {

// Stands in for the real menu and keeps the page numbers and placements the view sends. The
// remaining calls just succeed, and there is no menu window.
class RecordingPageMenu final : public CAnnoMenu {
 public:
  uint32_t Init(const tagAnnoMenuPlacement&) override { return 0; }
  uint32_t Uninit() override { return 0; }
  uint32_t Show() override { return 0; }
  uint32_t Hide() override { return 0; }
  uint32_t SetAnnoWindowAsync(const tagAnnoMenuPlacement& placement) override {
    placements.push_back(placement);
    return 0;
  }
  port::ui::Window* GetMenuWindow() override { return nullptr; }
  uint32_t SetPageNumber(uint32_t current, uint32_t total) override {
    pages.emplace_back(current, total);
    // Refuses a page beyond the last one, which lets a test see whether the view passes a failure
    // back. The pair is recorded before that.
    return current > total ? 1 : 0;
  }

  std::vector<std::pair<uint32_t, uint32_t>> pages;
  std::vector<tagAnnoMenuPlacement> placements;
};

class LocalViewMenuTest : public LocalViewTest {
 protected:
  RecordingPageMenu& GiveMenu() {
    auto made = std::make_unique<RecordingPageMenu>();
    // The reference is taken before ownership goes to the view. Moving the pointer does not move
    // the menu, so the reference stays good until the view drops the menu or is destroyed.
    RecordingPageMenu& menu = *made;
    View().menu = std::move(made);
    return menu;
  }
};

TEST_F(LocalViewMenuTest, PageNumbersReachTheMenu) {
  Build();
  EXPECT_EQ(View().OnPageNumberChanged(2, 3), 0u);  // no menu yet
  RecordingPageMenu& menu = GiveMenu();
  EXPECT_EQ(View().OnPageNumberChanged(2, 3), 0u);
  EXPECT_EQ(View().OnPageNumberChanged(3, 2), 1u);  // the menu's refusal comes back
  EXPECT_EQ(menu.pages, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {3, 2}}));

  // A page added through the document reaches the menu too.
  uint8_t flag = 0;
  EXPECT_EQ(View().DoCommand(38, 0, flag), 0u);
  ASSERT_FALSE(menu.pages.empty());
  // The list ended with (3, 2) before the command, so (2, 2) at its end can only come from the
  // added page.
  EXPECT_EQ(menu.pages.back(), (std::pair<uint32_t, uint32_t>{2, 2}));
}

TEST_F(LocalViewMenuTest, TheSecondAnnotationPlacesTheMenuWhereTheCanvasWent) {
  for (uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    Destroy();
    BuildWithCanvas({.mode = mode});
    RecordingPageMenu& menu = GiveMenu();
    // A marker that is compared and not dereferenced; it shows that the frame's handle is passed
    // on as it is.
    View().canvas_frame.native_window = reinterpret_cast<void*>(0x5A);
    window_->content_rect = {100, 50, 164, 98};
    EXPECT_EQ(View().OnWindowPlacementChanged(false), 0u);
    window_->content_rect = {100, 50, 180, 120};
    // 80 x 70 matches the rectangle set above: 180 - 100 and 120 - 50.
    EXPECT_EQ(View().OnWindowResized({80, 70}), 0u);
    if (mode != 1) {
      EXPECT_TRUE(menu.placements.empty());
      continue;
    }
    ASSERT_EQ(menu.placements.size(), 2u);
    for (const tagAnnoMenuPlacement& placement : menu.placements) {
      EXPECT_EQ(placement.canvas_view, window_->GetCanvasView());
      EXPECT_EQ(placement.native_handle, reinterpret_cast<void*>(0x5A));
    }
    // Each placement carries the rectangle of its own call, so the resize must store the new one
    // before it places the menu.
    EXPECT_EQ(menu.placements[0].frame.right, 164);
    EXPECT_EQ(menu.placements[1].frame.right, 180);
    EXPECT_EQ(menu.placements[1].frame.bottom, 120);
  }
}

TEST_F(LocalViewMenuTest, TheMenuFaceTurnsPagesAndSaysWhetherItActed) {
  Build();
  // The clicks go through the observer interface, the face a menu knows, rather than through the
  // view's own type.
  CAnnoMenuObserver& face = View();
  bool handled = false;
  EXPECT_EQ(face.OnMenuButtonClick(kAnnoMenuButtonAddPage, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(document_->Pages()->PagesShown(), 2u);
  // Cleared before the next click, or the true left by the last one would hide a click that did
  // not act.
  handled = false;
  EXPECT_EQ(face.OnMenuButtonClick(kAnnoMenuButtonPrevPage, &handled), 0u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(document_->CurrentPage()->PageNumber(), 1u);
  handled = false;
  // An unknown button also returns 0, so the flag alone tells the menu that nothing happened.
  EXPECT_EQ(face.OnMenuButtonClick(7, &handled), 0u);  // no such button
  EXPECT_FALSE(handled);
  // The flag is optional: with a null pointer the page still turns, from 1 back to 2.
  EXPECT_EQ(face.OnMenuButtonClick(kAnnoMenuButtonNextPage, nullptr), 0u);
  EXPECT_EQ(document_->CurrentPage()->PageNumber(), 2u);
}

}  // namespace
}  // namespace anno_view_test
