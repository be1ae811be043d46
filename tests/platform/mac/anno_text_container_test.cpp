// The inline editor's floating container on the one system range that uses it: the panel and its
// set-up, where it lies over the canvas window, keys reaching the editor in it, a click beside
// the editor ending the edit, the teardown, the choice by system version, and a canvas view
// without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mac/anno_platform_facts.h"
#include "platform/mac/anno_text_container.h"
#include "port/sys/platform_facts.h"
#include "port/test/input_injection.h"
#include "port/ui/input_injection.h"
#include "port/ui/key_codes.h"
#include "tests/platform/mac/text_input_fixtures.h"

namespace {

using anno_text_input_test::DisposingObserver;
using anno_text_input_test::EditorTest;
using port::gfx::Point;
using port::sys::OperatingSystemVersion;

class TextContainerTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    UseSystem({10, 13, 6});
  }
  void TearDown() override {
    EditorTest::TearDown();
    port::sys::reset_platform_facts();
    ResetPlatformFactsForTesting();
  }

  // The system the next editor asks about (the answer is otherwise kept for the process).
  static void UseSystem(OperatingSystemVersion version) {
    ResetPlatformFactsForTesting();
    ASSERT_TRUE(port::sys::set_operating_system_version(version));
  }
  CAnnoTextContainerWindow* Panel() { return Controller().annoTextContainerWindow(); }
  // The screen point at the middle of the editor (the panel lies exactly over the canvas).
  Point OnEditor() {
    const port::gfx::Rect f = Editor()->frame();
    return OnScreen({f.x + f.width / 2, f.y + f.height / 2});
  }
  // Everything of the container is gone and the canvas window has no child window left.
  void ExpectTornDown(const std::shared_ptr<port::ui::Window>& panel,
                      const std::shared_ptr<port::ui::View>& container) {
    EXPECT_FALSE(panel->is_visible());
    EXPECT_EQ(panel->parent_window(), nullptr);
    EXPECT_TRUE(window_->child_windows().empty());
    EXPECT_EQ(static_cast<CAnnoTextContainerView&>(*container).annoTextInputController(), nullptr);
    EXPECT_TRUE(container->subviews().empty());
  }
};

TEST_F(TextContainerTest, TheEditorOpensInAClearPanelOverTheCanvasWindow) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  CAnnoTextContainerWindow* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->title(), "PelkAnnoTextInputContainer");
  EXPECT_EQ(panel->level(), 96);
  EXPECT_EQ(panel->style_mask(), 128u);
  EXPECT_EQ(panel->collection_behavior(), 257u);
  EXPECT_FALSE(panel->is_opaque());
  EXPECT_EQ(panel->background_color().alpha, 0);
  EXPECT_FALSE(panel->has_shadow());
  EXPECT_FALSE(panel->ignores_mouse_events());
  EXPECT_TRUE(panel->accepts_mouse_moved_events());
  EXPECT_FALSE(panel->is_released_when_closed());
  EXPECT_FALSE(panel->hides_on_deactivate());
  EXPECT_FALSE(panel->can_become_main_window());

  // Over the canvas window's content, attached directly in front of it, and key.
  EXPECT_EQ(panel->frame(), window_->content_rect_for_frame_rect(window_->frame()));
  EXPECT_EQ(panel->parent_window(), window_.get());
  EXPECT_EQ(window_->child_windows(), (std::vector<port::ui::Window*>{panel}));
  const std::vector<std::shared_ptr<port::ui::Window>> list = port::ui::Window::window_list();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].get(), panel);
  EXPECT_EQ(list[1].get(), window_.get());
  EXPECT_TRUE(panel->is_key_window());

  // The editor lies in the flipped container view, where it would lie in the canvas view.
  CAnnoTextContainerView* container = Controller().annoTextContainerView();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(panel->content_view(), container);
  EXPECT_TRUE(container->is_flipped());
  EXPECT_TRUE(container->accepts_first_responder());
  EXPECT_EQ(container->annoTextInputController(), &Controller());
  EXPECT_EQ(Editor()->superview(), container);
  EXPECT_TRUE(canvas_->subviews().empty());
  EXPECT_EQ(panel->first_responder(), Editor());
  EXPECT_EQ(Editor()->frame().x, 100);
}

TEST_F(TextContainerTest, KeysReachTheEditorInThePanelAndEscTakesThePanelDown) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  const std::shared_ptr<port::ui::Window> panel = Panel()->shared_from_this();
  const std::shared_ptr<port::ui::View> container =
      Controller().annoTextContainerView()->shared_from_this();
  ASSERT_EQ(port::test::type_text("abc"), 0);
  EXPECT_EQ(input_->GetTextLength(), 3u);
  // The press ends the edit; the release then finds no key window.
  ASSERT_EQ(port::ui::inject_key(true, port::ui::kVirtualKeyEscape, "\x1b"), 0);
  EXPECT_EQ(observer_.texts, (std::vector<std::u16string>{u"abc"}));
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(Controller().annoTextContainerView(), nullptr);
  ExpectTornDown(panel, container);
  EXPECT_EQ(input_->EndEditing(), 1u);
}

TEST_F(TextContainerTest, AClickBesideTheEditorEndsTheEditAndOneOnItDoesNot) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  const std::shared_ptr<port::ui::Window> panel = Panel()->shared_from_this();
  const std::shared_ptr<port::ui::View> container =
      Controller().annoTextContainerView()->shared_from_this();
  ASSERT_EQ(port::test::type_text("hi"), 0);
  ASSERT_EQ(port::test::click(OnEditor()), 0);
  EXPECT_TRUE(observer_.texts.empty());
  EXPECT_EQ(panel->first_responder(), Editor());

  ASSERT_EQ(port::test::click(OnScreen({600, 500})), 0);
  EXPECT_EQ(observer_.texts, (std::vector<std::u16string>{u"hi"}));
  EXPECT_EQ(Panel(), nullptr);
  ExpectTornDown(panel, container);
}

TEST_F(TextContainerTest, TheObserverMayDisposeOfTheInputWhenAClickEndsTheEdit) {
  DisposingObserver disposing(input_);
  input_->SetObserver(&disposing);
  ASSERT_EQ(BeginAt(100, 80), 0u);
  ASSERT_EQ(port::test::type_text("bye"), 0);
  // The press ends the edit; the release then finds the panel and its view gone.
  ASSERT_EQ(port::test::press(OnScreen({600, 500})), 0);
  EXPECT_EQ(port::test::release(OnScreen({600, 500})), port::ui::kInputUnclaimed);
  EXPECT_EQ(input_, nullptr);
  EXPECT_EQ(disposing.text, u"bye");
  EXPECT_TRUE(window_->child_windows().empty());
}

TEST_F(TextContainerTest, ASecondEditReplacesThePanelAndDeletingTheInputTakesItDown) {
  ASSERT_EQ(BeginAt(100, 80), 0u);
  const std::shared_ptr<port::ui::Window> first = Panel()->shared_from_this();
  ASSERT_EQ(BeginAt(300, 200), 0u);
  EXPECT_TRUE(observer_.texts.empty());
  EXPECT_FALSE(first->is_visible());
  EXPECT_NE(Panel(), first.get());
  EXPECT_EQ(window_->child_windows(), (std::vector<port::ui::Window*>{Panel()}));

  const std::shared_ptr<port::ui::Window> second = Panel()->shared_from_this();
  input_->SetObserver(nullptr);
  input_.reset();
  EXPECT_FALSE(second->is_visible());
  EXPECT_TRUE(window_->child_windows().empty());
  EXPECT_TRUE(observer_.texts.empty());
}

TEST_F(TextContainerTest, WithoutAWindowTheEditorIsMadeButShownNowhere) {
  const std::shared_ptr<CAnnoCanvasView> lone = CAnnoCanvasView::Create({0, 0, 400, 300});
  ASSERT_NE(lone, nullptr);
  const tagAnnoWindow where{lone.get(), {50, 40, 50, 40}, {0, 0}, 1.0f, 0};
  ASSERT_EQ(input_->BeginEditing(&where, &format_, 0), 0u);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->superview(), nullptr);
  EXPECT_EQ(Editor()->window(), nullptr);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(Controller().annoTextContainerView(), nullptr);
  EXPECT_TRUE(lone->subviews().empty());
  EXPECT_TRUE(window_->child_windows().empty());
  // Still editing until the edit ends.
  EXPECT_EQ(input_->EndEditing(), 0u);
  EXPECT_EQ(observer_.texts.size(), 1u);
}

TEST_F(TextContainerTest, ThePanelIsUsedOnlyFromTenThirteenSixUpToTenFourteen) {
  struct Case {
    OperatingSystemVersion system;
    bool in_panel;
  };
  const Case cases[] = {
      {{10, 13, 5}, false}, {{10, 13, 6}, true}, {{10, 13, 9}, true},
      {{10, 14, 0}, false}, {{15, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.system.major_version << "." << c.system.minor_version
                                    << "." << c.system.patch_version);
    UseSystem(c.system);
    NewInput();
    ASSERT_EQ(BeginAt(100, 80), 0u);
    EXPECT_EQ(Panel() != nullptr, c.in_panel);
    EXPECT_EQ(Editor()->superview() == canvas_.get(), !c.in_panel);
    EXPECT_EQ(window_->child_windows().size(), c.in_panel ? 1u : 0u);
  }
}

}  // namespace
