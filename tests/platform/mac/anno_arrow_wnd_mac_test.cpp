// The remote-pointer arrow window and the window arrows that share it: one window per process,
// counted by its arrows; the rectangles the window asks for; drawing places the window at the
// frame's left and bottom on the canvas and hides it for a removed arrow; drags move the arrow;
// the close button takes the arrow off its page; the window's own pixels, title and close button.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "anno/doc/anno_obj_arrow.h"
#include "anno/doc/anno_obj_factory.h"
#include "anno/doc/anno_objs.h"
#include "anno/doc/anno_page.h"
#include "platform/mac/anno_arrow_wnd_mac.h"
#include "platform/mac/anno_canvas_view.h"
#include "port/test/input_injection.h"
#include "port/test/port_test.h"
#include "port/ui/window.h"

namespace {

using port::gfx::Point;
using port::ui::ScreenRect;

constexpr ScreenRect kCanvasFrame{100, 200, 640, 480};
constexpr uint32_t kGreen = 0x008000;

bool RectIs(const tagAnnoRect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom;
}

tagAnnoArrowRecord Record(int32_t x, int32_t y, uint32_t color = kGreen) {
  tagAnnoArrowRecord record;
  record.tip = {x, y};
  record.width = 82;
  record.height = 16;
  record.color = color;
  record.alpha = 127;
  record.name = L"Bob";
  return record;
}

class ArrowWindowTest : public port::test::PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    canvas_window_ = port::ui::Window::create(kCanvasFrame);
    ASSERT_NE(canvas_window_, nullptr);
    canvas_view_ = CAnnoCanvasView::Create({0, 0, kCanvasFrame.width, kCanvasFrame.height});
    ASSERT_NE(canvas_view_, nullptr);
    canvas_window_->set_content_view(canvas_view_);
    canvas_window_->order_front();
  }
  void TearDown() override {
    canvas_window_->close();
    canvas_window_.reset();
    canvas_view_.reset();
    EXPECT_EQ(CAnnoArrowWnd::Shared(), nullptr) << "a window arrow outlived its test";
    PortTest::TearDown();
  }

  CAnnoRefPtr<CAnnoObjWindowArrow> NewWindowArrow(CAnnoCanvasView* view) {
    const CAnnoArrowFactory factory(1, 0, 0);
    CAnnoRefPtr<CAnnoObj> made = CreateAnnoObjFromDesc(factory, view);
    return CAnnoRefPtr<CAnnoObjWindowArrow>::AddRef(
        dynamic_cast<CAnnoObjWindowArrow*>(made.Get()));
  }
  CAnnoRefPtr<CAnnoObjWindowArrow> NewWindowArrow() { return NewWindowArrow(canvas_view_.get()); }

  static CAnnoArrowWndController& Controller() {
    return *static_cast<CAnnoArrowWndMac*>(CAnnoArrowWnd::Shared())->Controller();
  }
  static port::ui::Window& ArrowWindow() { return *Controller().Window(); }
  // A screen point of the arrow window, from its bottom-left corner.
  static Point OnWindow(double x, double y) {
    return {ArrowWindow().frame().x + x, ArrowWindow().frame().y + y};
  }

  std::shared_ptr<port::ui::Window> canvas_window_;
  std::shared_ptr<CAnnoCanvasView> canvas_view_;
};

// The object observer a page would be: hears the arrow ask to be taken away.
class RecordingObjObserver final : public CAnnoObjObserver {
 public:
  uint32_t OnObjChanged(uint32_t event, CAnnoObj* object) override {
    events.push_back({event, object});
    return 0;
  }
  std::vector<std::pair<uint32_t, CAnnoObj*>> events;
};

TEST_F(ArrowWindowTest, ModeZeroWithACanvasViewMakesAWindowArrow) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->Kind(), AnnoObjKind::kWindowArrow);
  EXPECT_TRUE(RectIs(arrow->GetLocalBounds(), -82, -16, 0, 16));
  EXPECT_TRUE(RectIs(arrow->WindowFrame(), -82, -16, 0, 16));
  const std::vector<tagAnnoPoint> expected{{82, 16}, {66, 32}, {66, 24}, {0, 24},
                                           {0, 8},   {66, 8},  {66, 0},  {82, 16}};
  ASSERT_EQ(arrow->GetArrowPoints()->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*arrow->GetArrowPoints())[i].x, expected[i].x) << i;
    EXPECT_EQ((*arrow->GetArrowPoints())[i].y, expected[i].y) << i;
  }
  EXPECT_TRUE(RectIs(*arrow->GetXButtonRect(), 3, 11, 13, 21));
  EXPECT_TRUE(RectIs(*arrow->GetTitleRect(), 4, 9, 70, 23));
  // The window is made as large as an arrow's bounds, hidden, with the arrow as its observer.
  ASSERT_NE(CAnnoArrowWnd::Shared(), nullptr);
  EXPECT_EQ(arrow->ArrowWindow(), CAnnoArrowWnd::Shared());
  EXPECT_EQ(CAnnoArrowWnd::Shared()->Observer(), arrow.Get());
  EXPECT_EQ(CAnnoArrowWnd::Shared()->ShownArrow(), CAnnoArrowWnd::kNoShownArrow);
  EXPECT_EQ(ArrowWindow().frame().width, 82);
  EXPECT_EQ(ArrowWindow().frame().height, 32);
  EXPECT_FALSE(ArrowWindow().is_visible());
  EXPECT_EQ(ArrowWindow().title(), kAnnoArrowWindowTitle);
  EXPECT_EQ(ArrowWindow().level(), kAnnoArrowWindowLevel);
  EXPECT_FALSE(ArrowWindow().is_opaque());
}

TEST_F(ArrowWindowTest, ModeZeroWithoutCanvasViewMakesNothing) {
  EXPECT_FALSE(CreateAnnoObjFromDesc(CAnnoArrowFactory(1, 0, 0), nullptr));
  EXPECT_EQ(CAnnoArrowWnd::Shared(), nullptr);
}

TEST_F(ArrowWindowTest, WindowArrowsShareOneWindowCountedByThem) {
  CAnnoRefPtr<CAnnoObjWindowArrow> first = NewWindowArrow();
  CAnnoRefPtr<CAnnoObjWindowArrow> second = NewWindowArrow();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->ArrowWindow(), second->ArrowWindow());
  EXPECT_EQ(CAnnoArrowWnd::Shared()->RefCount(), 2u);
  first.Reset();
  ASSERT_NE(CAnnoArrowWnd::Shared(), nullptr);
  EXPECT_EQ(CAnnoArrowWnd::Shared()->RefCount(), 1u);
  const long number = ArrowWindow().window_number();
  second.Reset();
  EXPECT_EQ(CAnnoArrowWnd::Shared(), nullptr);
  EXPECT_EQ(port::ui::Window::with_number(number), nullptr);
}

TEST_F(ArrowWindowTest, AnArrowGoingLeavesTheWindowToTheArrowThatDrewLast) {
  CAnnoRefPtr<CAnnoObjWindowArrow> older = NewWindowArrow();
  CAnnoRefPtr<CAnnoObjWindowArrow> newer = NewWindowArrow();
  ASSERT_EQ(CAnnoArrowWnd::Shared()->Observer(), newer.Get());
  older.Reset();
  EXPECT_EQ(CAnnoArrowWnd::Shared()->Observer(), newer.Get());
  // The window still asks the remaining arrow.
  EXPECT_TRUE(RectIs(*Controller().GetTitleRect(), 4, 9, 70, 23));
  newer->Draw(nullptr);
  older = NewWindowArrow();
  older->Draw(nullptr);
  newer.Reset();
  EXPECT_EQ(CAnnoArrowWnd::Shared()->Observer(), older.Get());
  older.Reset();
}

TEST_F(ArrowWindowTest, DrawingShowsTheWindowAtTheFramesLeftAndBottom) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  arrow->SetOwner(0x1C00, 1, 1);
  arrow->SetArrow(Record(100, 50));
  EXPECT_TRUE(RectIs(arrow->WindowFrame(), 18, 34, 100, 66));
  EXPECT_EQ(arrow->Draw(nullptr), 0u);
  // The canvas view is flipped: canvas y 66 lies 480 - 66 points above the canvas's bottom.
  EXPECT_TRUE(ArrowWindow().is_visible());
  EXPECT_EQ(ArrowWindow().frame().x, kCanvasFrame.x + 18);
  EXPECT_EQ(ArrowWindow().frame().y, kCanvasFrame.y + 480 - 66);
  EXPECT_EQ(ArrowWindow().frame().width, 82);
  EXPECT_EQ(CAnnoArrowWnd::Shared()->ShownArrow(), 0x1C00);
  // Removed: drawing hides the window where it stands.
  arrow->SetRemovedFlag(1);
  EXPECT_EQ(arrow->Draw(nullptr), 0u);
  EXPECT_FALSE(ArrowWindow().is_visible());
  EXPECT_FALSE(Controller().IsVisible());
}

TEST_F(ArrowWindowTest, AViewInNoWindowOrNoViewLeavesTheWindowWhereItWas) {
  std::shared_ptr<CAnnoCanvasView> loose = CAnnoCanvasView::Create({0, 0, 100, 100});
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow(loose.get());
  const ScreenRect before = ArrowWindow().frame();
  EXPECT_EQ(arrow->Draw(nullptr), 1u);
  EXPECT_EQ(ArrowWindow().frame().x, before.x);
  EXPECT_FALSE(ArrowWindow().is_visible());
  // A canvas view gone since is never reached.
  loose.reset();
  EXPECT_EQ(arrow->Draw(nullptr), 1u);
  const int32_t point[2] = {0, 0};
  EXPECT_EQ(CAnnoArrowWnd::Shared()->DrawArrowAt(nullptr, point, true), 1u);
}

TEST_F(ArrowWindowTest, DraggingTheWindowMovesTheArrowOnRelease) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  arrow->SetArrow(Record(100, 50));
  arrow->Draw(nullptr);
  const ScreenRect start = ArrowWindow().frame();
  // Press on the head, well away from the close button; 10 right and 5 down on the screen.
  const Point press = OnWindow(75, 16);
  port::test::move_mouse(press);
  port::test::press(press);
  port::ui::inject_mouse_drag(port::ui::MouseButton::kLeft, {press.x + 4, press.y - 2});
  // The window follows the pointer during the drag; the arrow has not moved yet.
  EXPECT_EQ(ArrowWindow().frame().x, start.x + 4);
  EXPECT_EQ(ArrowWindow().frame().y, start.y - 2);
  EXPECT_EQ(arrow->Record().tip.x, 100);
  port::ui::inject_mouse_drag(port::ui::MouseButton::kLeft, {press.x + 10, press.y - 5});
  port::test::release({press.x + 10, press.y - 5});
  EXPECT_EQ(arrow->Record().tip.x, 110);
  EXPECT_EQ(arrow->Record().tip.y, 55);
  EXPECT_TRUE(RectIs(arrow->WindowFrame(), 28, 39, 110, 71));
  // The next redraw puts the window where the drag left it.
  arrow->Draw(nullptr);
  EXPECT_EQ(ArrowWindow().frame().x, start.x + 10);
  EXPECT_EQ(ArrowWindow().frame().y, start.y - 5);
  // A click without motion moves nothing.
  port::test::click(OnWindow(75, 16));
  EXPECT_EQ(arrow->Record().tip.x, 110);
  EXPECT_EQ(arrow->Record().tip.y, 55);
}

TEST_F(ArrowWindowTest, TheCloseButtonAsksThePageToTakeTheArrowAway) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  arrow->SetOwner(0x1C00, 1, 1);
  arrow->SetObjId(0x1C000001);
  auto page = MakeAnnoRef<CAnnoPage>();
  ASSERT_EQ(page->Arrows()->AddObj(arrow.Get()), 0u);
  arrow->SetObserver(page.Get());
  arrow->SetArrow(Record(100, 50));
  arrow->Draw(nullptr);
  ASSERT_TRUE(ArrowWindow().is_visible());
  // Two points outside the button's square still hit it: press and release there.
  const Point corner = OnWindow(13 + 2, 21 + 2);
  port::test::move_mouse(corner);
  port::test::click(corner);
  EXPECT_TRUE(arrow->IsRemoved());
  EXPECT_FALSE(arrow->IsShown());
  EXPECT_EQ(page->Arrows()->LiveCount(), 0u);
  EXPECT_FALSE(ArrowWindow().is_visible());
  EXPECT_EQ(arrow->Record().tip.x, 100);  // no movement reported
  page->Arrows()->Clear();
}

TEST_F(ArrowWindowTest, WithoutObserverTheCloseRequestGoesNowhere) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  RecordingObjObserver observer;
  arrow->SetObserver(&observer);
  EXPECT_EQ(arrow->OnArrowClose(1, 2), 0u);
  ASSERT_EQ(observer.events.size(), 1u);
  EXPECT_EQ(observer.events[0].first, CAnnoObjObserver::kEventRemoveMe);
  EXPECT_EQ(observer.events[0].second, arrow.Get());
  arrow->SetObserver(nullptr);
  EXPECT_EQ(arrow->RequestRemoval(), 0u);
  // The window without an observer answers 1 and nothing.
  CAnnoArrowWnd::Shared()->SetObserver(nullptr);
  EXPECT_EQ(static_cast<CAnnoArrowWndMac*>(CAnnoArrowWnd::Shared())->OnArrowMoved(1, 1), 1u);
  EXPECT_EQ(Controller().GetArrowPoints(), nullptr);
  EXPECT_EQ(arrow->Record().tip.x, 0);
}

// ---- The window's pixels ----------------------------------------------------------------------

std::optional<std::array<uint8_t, 4>> ViewPixel(const port::ui::View& view, int x, int y) {
  const std::optional<port::gfx::Image> image = view.backing_image();
  if (!image.has_value()) return std::nullopt;
  return image->pixel_bytes(x, image->height() - 1 - y);
}

TEST_F(ArrowWindowTest, TheViewFillsTheArrowAndShowsTheCloseButtonOnlyOverTheTitle) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  arrow->SetArrow(Record(100, 50, 0x0000FF));  // red, red in the low byte
  arrow->Draw(nullptr);
  CAnnoArrowView& view = *Controller().View();
  // Inside the head, clear of the title: the colour at alpha 0.66 (premultiplied B, G, R, A).
  const auto head = ViewPixel(view, 74, 16);
  ASSERT_TRUE(head.has_value());
  EXPECT_NEAR((*head)[3], 168, 2);
  EXPECT_NEAR((*head)[2], 168, 2);
  EXPECT_NEAR((*head)[1], 0, 2);
  // Outside the outline: clear.
  const auto outside = ViewPixel(view, 80, 30);
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ((*outside)[3], 0);
  // No close button until the pointer rests on the title.
  const auto button = ViewPixel(view, 8, 16);
  ASSERT_TRUE(button.has_value());
  EXPECT_FALSE(view.IsMouseHover());
  port::test::move_mouse(OnWindow(40, 16));
  EXPECT_TRUE(view.IsMouseHover());
  const auto hovered = ViewPixel(view, 4, 12);  // in the square, off the cross
  ASSERT_TRUE(hovered.has_value());
  // Red × 0.7, opaque.
  EXPECT_NEAR((*hovered)[2], 178, 3);
  EXPECT_EQ((*hovered)[3], 255);
  port::test::move_mouse(OnWindow(78, 16));  // the head: off the title
  EXPECT_FALSE(view.IsMouseHover());
  const auto left = ViewPixel(view, 4, 12);
  ASSERT_TRUE(left.has_value());
  EXPECT_NEAR((*left)[3], 168, 2);
}

TEST_F(ArrowWindowTest, ControlHeldPressesDoNotDragTheWindow) {
  CAnnoRefPtr<CAnnoObjWindowArrow> arrow = NewWindowArrow();
  arrow->Draw(nullptr);
  const ScreenRect start = ArrowWindow().frame();
  const Point press = OnWindow(75, 16);
  const std::vector<Point> path{press, {press.x + 10, press.y}};
  port::test::drag_along(path, port::ui::MouseButton::kLeft, port::ui::kEventModifierFlagControl);
  EXPECT_EQ(ArrowWindow().frame().x, start.x);
}

}  // namespace
